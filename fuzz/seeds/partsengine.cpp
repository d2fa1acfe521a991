// Seeds of the "PartsEngine" fuzz target: for a spread of functions, the
// records their declaration asks for, with variables and short arrays; an
// index on each side of the table.
#include "fuzz/partsenginefuzz.h"
#include "fuzz/seeds/registry.h"
#include "parts/scriptlib/partslibrary.h"

namespace {

using namespace partsenginefuzz;

// Builds a call record: the row's index as a word, then for each declared argument a kind byte and
// a sample. Ints are 1000 for the first argument and 1 after it, bools 1, floats 1.5, and strings
// "abc" behind a length byte of 3. Reference and array kinds get one further byte. A kind not
// listed adds nothing, so that record then holds fewer arguments than the row declares.
fuzzseeds::Bytes CallOf(const partsengine::SScriptSignature& row) {
  fuzzseeds::Bytes bytes;
  PutWord(bytes, uint32_t(row.index));
  for (size_t k = 0; k < row.argumentCount; ++k) {
    switch (row.arguments[k]) {
      case partsengine::kInt:
        bytes.push_back(kInt);
        PutWord(bytes, k == 0 ? 1000 : 1);
        break;
      case partsengine::kBool:
        bytes.insert(bytes.end(), {kBool, 1});
        break;
      case partsengine::kFloat:
        bytes.push_back(kFloat);
        PutWord(bytes, 0x3fc00000);  // 1.5
        break;
      case partsengine::kString:
        bytes.insert(bytes.end(), {kString, 3, 'a', 'b', 'c'});
        break;
      case partsengine::kRefInt:
        bytes.insert(bytes.end(), {kRefInt, 7});
        break;
      case partsengine::kRefBool:
        bytes.insert(bytes.end(), {kRefBool, 1});
        break;
      case partsengine::kRefFloat:
        bytes.insert(bytes.end(), {kRefFloat, 2});
        break;
      case partsengine::kRefString:
        bytes.insert(bytes.end(), {kRefString, 3});
        break;
      case partsengine::kIntArray:
        bytes.insert(bytes.end(), {kIntArray, 2});
        break;
      case partsengine::kFloatArray:
        bytes.insert(bytes.end(), {kFloatArray, 2});
        break;
      case partsengine::kStringArray:
        bytes.insert(bytes.end(), {kStringArray, 2});
        break;
      default:
        break;
    }
  }
  return bytes;
}

}  // namespace

TAZRE_FUZZ_SEEDS(partsengine) {
  const auto rows = partsengine::PartsEngineSignatures();
  // Every 37th row, starting at row 0, so rows 0, 37, 74 and on are seeded.
  for (size_t i = 0; i < rows.size(); i += 37)
    Add(rows[i].name, CallOf(rows[i]));
  // Extra rows chosen by index. They are read without a bounds check, so each must lie inside the
  // table.
  for (int index : {4, 219, 706, 780, 781, 801, 807})
    Add(rows[size_t(index)].name, CallOf(rows[size_t(index)]));
  fuzzseeds::Bytes outside;
  // Index 808 lies past every row index seeded above, and it is followed by an other-ref argument.
  PutWord(outside, 808);
  outside.insert(outside.end(), {kOtherRef, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  Add("outside", outside);
  fuzzseeds::Bytes negative;
  // The word 0xffffffff reads as -1 when taken as signed, and no arguments follow.
  PutWord(negative, 0xffffffffu);
  Add("negative", negative);
}
