// The parts data record loaders.  Input: the words of a packed record, as a
// script int array holds them (little-endian; a last partial word is
// dropped): word 0 is the inflated size (0: not compressed).  The words load
// as a scene and as one parts.
//
// Any input loads or fails without a crash, a hang or memory its counts
// claim.  A record that loaded saves, and that save loads back and saves to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exdata/mainexfile.h"
#include "media/archive/afacomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/engine.h"

namespace {

partsengine::CGUIEngine& PartsDataFuzzEngine() {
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
  if (size > 65536)
    return 0;
  std::vector<int32_t> words(size / 4);
  if (!words.empty())
    std::memcpy(words.data(), data, words.size() * 4);
  partsengine::CGUIEngine& engine = PartsDataFuzzEngine();
  if (engine.LoadAll(words)) {
    std::vector<int32_t> saved;
    std::vector<int32_t> resaved;
    if (engine.SaveAll(saved, false) && (!engine.LoadAll(saved) || !engine.SaveAll(resaved, false) || resaved != saved))
      std::abort();
  }
  // One parts, into number 5 of whatever scene the engine holds.
  constexpr int32_t kParts = 5;
  if (engine.LoadParts(words, kParts)) {
    std::vector<int32_t> saved;
    std::vector<int32_t> resaved;
    if (engine.SaveParts(kParts, saved) &&
        (!engine.LoadParts(saved, kParts) || !engine.SaveParts(kParts, resaved) || resaved != saved))
      std::abort();
  }
  return 0;
}
