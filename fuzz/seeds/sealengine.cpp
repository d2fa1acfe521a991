// Seeds of the "SealEngine" fuzz target: for a spread of functions, the
// records their declaration asks for (scene and instance 0, variables and
// short arrays), with and without application; a number on each side of
// the table.
#include "fuzz/partsenginefuzz.h"
#include "fuzz/seeds/registry.h"
#include "scene3d/scene/sealenginelibrary.h"

namespace {

using namespace partsenginefuzz;
using sealengine::ESealKind;

// Encodes one call of a table row: the row's index as a word, one byte for whether an application
// is passed, then a kind tag and a sample value for each declared argument. Scene and instance
// arguments become integer 0, so they name scene and instance 0, and kinds not listed add nothing.
fuzzseeds::Bytes SealCallOf(const sealengine::SSealSignature& row, bool withApplication) {
  fuzzseeds::Bytes bytes;
  PutWord(bytes, uint32_t(row.index));
  bytes.push_back(withApplication ? 1 : 0);
  for (size_t k = 0; k < row.argumentCount; ++k) {
    switch (row.arguments[k]) {
      case ESealKind::Scene:
      case ESealKind::Instance:
        bytes.push_back(kInt);
        PutWord(bytes, 0);
        break;
      case ESealKind::Int:
        bytes.push_back(kInt);
        PutWord(bytes, 1);
        break;
      case ESealKind::Bool:
        bytes.insert(bytes.end(), {kBool, 1});
        break;
      case ESealKind::Float:
        bytes.push_back(kFloat);
        PutWord(bytes, 0x3fc00000);  // 1.5
        break;
      case ESealKind::String:
        // The 3 matches the three characters that follow it.
        bytes.insert(bytes.end(), {kString, 3, 'a', 'b', 'c'});
        break;
      case ESealKind::RefInt:
        bytes.insert(bytes.end(), {kRefInt, 7});
        break;
      case ESealKind::RefBool:
        bytes.insert(bytes.end(), {kRefBool, 1});
        break;
      case ESealKind::RefFloat:
        bytes.insert(bytes.end(), {kRefFloat, 2});
        break;
      case ESealKind::RefString:
        bytes.insert(bytes.end(), {kRefString, 3});
        break;
      case ESealKind::IntArray:
        bytes.insert(bytes.end(), {kIntArray, 2});
        break;
      case ESealKind::FloatArray:
        bytes.insert(bytes.end(), {kFloatArray, 2});
        break;
      case ESealKind::StringArray:
        bytes.insert(bytes.end(), {kStringArray, 2});
        break;
      default:
        break;
    }
  }
  return bytes;
}

}  // namespace

TAZRE_FUZZ_SEEDS(sealengine) {
  const auto rows = sealengine::SealEngineSignatures();
  // Every 17th row is seeded, alternating the application byte: (i / 17) % 2 is 0 for row 0, 1 for
  // row 17 and 0 for row 34, so rows 0 and 34 get an application and row 17 does not.
  for (size_t i = 0; i < rows.size(); i += 17)
    Add(rows[i].name, SealCallOf(rows[i], (i / 17) % 2 == 0));
  // These rows are seeded again with an application, under the row name plus "-app".
  for (int index : {4, 9, 13, 15, 174, 219, 222, 235, 237, 244, 246, 247})
    Add(std::string(rows[size_t(index)].name) + "-app", SealCallOf(rows[size_t(index)], true));
  fuzzseeds::Bytes outside;
  PutWord(outside, 248);
  // After the index word come an application byte of 1, a kOtherRef tag and the bytes after it.
  outside.insert(outside.end(), {1, kOtherRef, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  Add("outside", outside);
  fuzzseeds::Bytes negative;
  // 0xffffffff reads as -1 as a signed word; this seed holds the index word and nothing else.
  PutWord(negative, 0xffffffffu);
  Add("negative", negative);
}
