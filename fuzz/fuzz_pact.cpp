// Activity building from a document.  Input: one flag byte (bit 0: hidden
// parts included), then the document bytes (EX text or compiled data).
//
// Any document builds or fails without a crash, a hang or memory its counts
// claim; an activity that built dumps, saves a block that loads back whole,
// and merges with its own document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/fileimage.h"
#include "exdata/mainexfile.h"
#include "media/archive/afacomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/activitydata.h"
#include "parts/core/engine.h"

namespace {

partsengine::CGUIEngine& PactFuzzEngine() {
  static partsengine::CGUIEngine* engine = [] {
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    afafactory::CreateComponent();
    mainexfile::CreateComponent();
    return new partsengine::CGUIEngine;
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384)
    return 0;
  partsengine::CGUIEngine& engine = PactFuzzEngine();
  engine.RecreateSubScene();
  partsengine::CGUIScene& scene = engine.SubScene();
  const bool includeHidden = (data[0] & 1) != 0;
  partsengine::CActivityData activity;
  if (!activity.ReadEX(data + 1, size - 1, &scene, includeHidden))
    return 0;
  std::string text;
  activity.DumpText(text, scene);
  fileimage::CFileImageMaker writer;
  activity.Save(writer);
  fileimage::CFileImageAnalyser reader(writer.GetData(), writer.GetSize());
  partsengine::CActivityData restored;
  if (!restored.Load(reader) || !reader.IsAtEnd() || restored.Parts() != activity.Parts())
    std::abort();
  restored.MergeFile(data + 1, size - 1, &scene);
  return 0;
}
