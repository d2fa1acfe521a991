// Seeds of the low-level parts' block, written by CLLParts::Save and by the
// tests' block writer.
#include "base/fileimage.h"
#include "fuzz/seeds/registry.h"
#include "parts/core/llparts.h"
#include "parts/sprites/rectangledetectionsprite.h"
#include "tests/support/llpartsblockwriter.h"
#include "tests/support/spriteblockwriter.h"

namespace {

// The version byte of fuzz_llparts (34 + byte % 12), then the block.
fuzzseeds::Bytes Input(int32_t version, const fuzzseeds::Bytes& block) {
  // Version 38 becomes byte 4 and version 45 becomes byte 11.
  fuzzseeds::Bytes input{static_cast<uint8_t>(version - 34)};
  input.insert(input.end(), block.begin(), block.end());
  return input;
}

}  // namespace

TAZRE_FUZZ_SEEDS(llparts) {
  using llpartsblockwriter::SSlot;
  const int32_t area[4] = {0, 0, 0, 0};
  const float corners[8] = {0, 0, 8, 0, 0, 9, 8, 9};
  for (int32_t version : {38, 39, 45}) {
    // The same cg slot fills four of the five places in the five-slot seed, next to one detection
    // slot.
    const SSlot cg{17, spriteblockwriter::WriteCGSpriteBlock("", 0, area, version)};
    const SSlot detection{23, spriteblockwriter::WriteRectangleDetectionBlock(1, corners, area)};
    const std::string v = std::to_string(version);
    Add("default " + v, Input(version, llpartsblockwriter::WriteDefaultLLPartsBlock(version)));
    Add("two slots " + v, Input(version, llpartsblockwriter::WriteLLPartsBlock(version, 0, {cg, detection})));
    Add("five slots " + v,
        Input(version, llpartsblockwriter::WriteLLPartsBlock(version, 1, {cg, detection, cg, cg, cg})));
  }
  Add("placeholder kind", Input(45, llpartsblockwriter::WriteLLPartsBlock(45, 1, {SSlot{19, {}}}, 1)));

  // The parts object is built with null collaborators. Only SetSpriteType and Save are called on
  // it before its bytes are taken.
  common::CInterfacePtr<partsengine::CLLParts> parts(new partsengine::CLLParts(1, nullptr, nullptr, nullptr, nullptr),
                                                     common::AdoptRef);
  parts->SetSpriteType(23, 2);
  fileimage::CFileImageMaker saved;
  parts->Save(saved);
  // CLLParts::Save's output is fed to the target as version 45, with lead byte 11.
  Add("saved", Input(45, saved.GetBytes()));
}
