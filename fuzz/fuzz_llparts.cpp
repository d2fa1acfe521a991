// The low-level parts' block of the parts data: the fallback flag, the slot
// count (an int32 before version 39) and the slots' type codes and sprite
// blocks.  Input: one byte choosing the data version (34 + byte % 12), then
// the block.
//
// Every block loads or fails without a crash and never addresses a slot past
// the four; a block that loaded saves to a form that loads back and saves to
// the same bytes, and dumps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/fileimage.h"
#include "base/interfaceptr.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/llparts.h"
#include "parts/core/partsnumber.h"

namespace {

common::CInterfacePtr<partsengine::CLLParts> NewParts() {
  return common::AdoptInterface(new partsengine::CLLParts(1, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  static const bool started = [] {
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    return true;
  }();
  (void)started;
  const int32_t version = 34 + data[0] % 12;
  fileimage::CFileImageAnalyser reader(data + 1, size - 1);
  auto parts = NewParts();
  if (!parts->Load(version, reader))
    return 0;
  fileimage::CFileImageMaker saved;
  if (!parts->Save(saved))
    std::abort();
  fileimage::CFileImageAnalyser again(saved.GetData(), saved.GetSize());
  auto reloaded = NewParts();
  if (!reloaded->Load(partsengine::kPartsDataVersion, again) || !again.IsAtEnd())
    std::abort();
  fileimage::CFileImageMaker resaved;
  reloaded->Save(resaved);
  if (resaved.GetBytes() != saved.GetBytes())
    std::abort();
  for (int32_t state = -1; state <= 4; ++state) {
    (void)parts->ResolveState(state);
    (void)parts->GetSpriteWidth(state);
  }
  std::string text;
  parts->Dump("", text);
  return 0;
}
