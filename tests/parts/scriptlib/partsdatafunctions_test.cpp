// "PartsEngine" parts data in script int arrays through the dispatcher: the
// main scene and the engine's ids saved and loaded back, the save-data form
// into the sub scene, one parts, and damaged or missing arrays refused with
// the scene, or the one parts, left as it was.  Also the loading test of a
// state's sprite.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/debugoutput.h"
#include "interfaces/imainsystem.h"
#include "parts/core/partsdata.h"
#include "parts/core/partsnumber.h"
#include "tests/parts/scriptlib/scriptengine.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/partsdatawriter.h"

namespace partstest {
namespace {

using namespace partsengine;

class PartsDataFunctionsTest : public ScriptEngineTest {
protected:
  int32_t Alpha(int32_t parts) { return Int("GetPartsAlpha", h.Args().Int(parts)); }
  void SetAlpha(int32_t parts, int32_t alpha) { Call("SetPartsAlpha", h.Args().Int(parts).Int(alpha)); }
  // Passes the script int array on page page; a nonzero result counts as success.
  bool WithArray(std::string_view name, int32_t page) {
    return Int(name, h.Args().Page(RefArrayOf(qeb43vm::kTypeInt), page)) != 0;
  }
  // Like WithArray, with the compress flag as the second argument.
  bool Save(int32_t page, bool compress) {
    return Int("SavePartsData", h.Args().Page(RefArrayOf(qeb43vm::kTypeInt), page).Bool(compress)) != 0;
  }
  // For the one-parts functions, the parts number comes before the array.
  bool WithParts(std::string_view name, int32_t parts, int32_t page) {
    return Int(name, h.Args().Int(parts).Page(RefArrayOf(qeb43vm::kTypeInt), page)) != 0;
  }
};

TEST_F(PartsDataFunctionsTest, TheMainSceneAndTheEngineIdsComeBack) {
  // Each pass starts a fresh component, so engine ids start again at 1 in both passes.
  for (const bool compress : {true, false}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    ASSERT_TRUE(partsengine::CreateComponent());
    SetAlpha(10, 100);
    SetAlpha(11, 50);
    EXPECT_EQ(Int("AllocateEngineId"), 1);
    EXPECT_EQ(Int("AllocateEngineId"), 2);
    // An empty array that the save fills.
    const int32_t saved = h.NewIntArray({});
    ASSERT_TRUE(Save(saved, compress));
    const std::vector<int32_t> words = IntElements(h, saved);
    ASSERT_GE(words.size(), 2u);
    // A plain save starts with a zero word; a compressed one starts with the record's size.
    EXPECT_EQ(words[0] == 0, !compress) << "word 0: the record's size when compressed";

    // Every change after the save (alpha, a removal, a new parts, a released id) must be undone by
    // the load.
    SetAlpha(10, 5);
    Call("RemoveParts", h.Args().Int(11));
    SetAlpha(12, 7);
    Call("ReleaseEngineId", h.Args().Int(1));
    ASSERT_TRUE(WithArray("LoadPartsData", saved));
    EXPECT_EQ(Alpha(10), 100);
    EXPECT_TRUE(Exists(11));
    EXPECT_EQ(Alpha(11), 50);
    EXPECT_FALSE(Exists(12));
    // The loaded data holds ids 1 and 2 again even though 1 was released after the save, so the
    // next id is 3.
    EXPECT_EQ(Int("AllocateEngineId"), 3) << "ids 1 and 2 are in use again";
  }
}

TEST_F(PartsDataFunctionsTest, DamagedOrMissingDataIsRefusedAndTheSceneStays) {
  SetAlpha(10, 100);
  const int32_t good = h.NewIntArray({});
  ASSERT_TRUE(Save(good, true));
  const std::vector<int32_t> words = IntElements(h, good);
  // The first half of the words.
  std::vector<int32_t> cut(words.begin(), words.begin() + long(words.size() / 2));
  std::vector<int32_t> flipped = words;
  // One middle word with its bits flipped.
  flipped[flipped.size() / 2] ^= 0x5A5A5A5A;
  std::vector<int32_t> huge = words;
  // A size word far beyond what follows it.
  huge[0] = 0x7fffffff;
  std::vector<int32_t> wordAfterStream = words;
  wordAfterStream.push_back(0);

  struct SCase {
    const char* what;
    int32_t page;
  };
  // Page -1 stands for no array at all; every case must be refused by all three loaders with alpha
  // left at 100.
  const SCase cases[] = {
      {"no array", -1},
      {"a float array", NewFloatArray(h, std::vector<float>(words.size(), 1.0f))},
      {"empty", h.NewIntArray({})},
      {"one word", h.NewIntArray({0})},
      {"a version and nothing after it", h.NewIntArray({0, 45})},
      {"plain garbage", h.NewIntArray({0, 45, -1, -1, -1, 0x7fffffff, 3})},
      {"compressed stream cut", h.NewIntArray(cut)},
      {"compressed stream damaged", h.NewIntArray(flipped)},
      {"a size past what the stream holds", h.NewIntArray(huge)},
      {"a zero word after the compressed stream", h.NewIntArray(wordAfterStream)},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(WithArray("LoadPartsData", c.page));
    EXPECT_FALSE(WithArray("LoadPartsDataIntoSubScene", c.page));
    EXPECT_FALSE(WithParts("LoadPartsTreeData", 10, c.page));
    EXPECT_EQ(Alpha(10), 100);
  }
  // Saving needs an array of ints too.
  EXPECT_FALSE(Save(-1, true));
  // A float array is refused for the sub scene save as well.
  EXPECT_FALSE(Int("SavePartsDataForSubScene", h.Args().Page(RefArrayOf(qeb43vm::kTypeFloat),
                                                             NewFloatArray(h, {1.0f}))));
}

TEST_F(PartsDataFunctionsTest, DataBelowVersion34IsRefusedWithTheMessage) {
  // A main system without a machine: the message goes to the debug output.
  testsupport::CFakeMainSystem system;
  // Installed for the duration of the test and removed at its end so later tests run without it.
  mainsystem::SetMainSystem(&system);
  SetAlpha(10, 100);
  for (const int32_t version : {33, 1, -1}) {
    SCOPED_TRACE(version);
    CDebugOutputCapture capture;
    // A plain record of the version and nothing after it.
    EXPECT_FALSE(WithArray("LoadPartsData", h.NewIntArray({0, version})));
    EXPECT_FALSE(WithParts("LoadPartsTreeData", 10, h.NewIntArray({0, version})));
    const std::vector<std::string> texts = capture.Texts();
    // Each of the two refused loads writes the message once.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) {
                              return text.find(PartsDataTooOldMessage()) != std::string::npos;
                            }),
              2);
    EXPECT_EQ(Alpha(10), 100);
  }
  mainsystem::SetMainSystem(nullptr);
}

TEST_F(PartsDataFunctionsTest, TheSaveDataFormLoadsIntoTheSubSceneWithoutExcludedParts) {
  SetAlpha(10, 100);
  SetAlpha(20, 60);
  SetAlpha(21, 61);
  // Parts 20 is excluded from saving, and 21 is made its child, so 21 is excluded with it.
  Stack().GetOrCreateComponent(20)->Model().saveTarget = false;
  Call("SetPartsParent", h.Args().Int(21).Int(20));
  const int32_t page = h.NewIntArray({});
  ASSERT_TRUE(WithArray("SavePartsDataForSubScene", page));
  // Word 0 is nonzero, so this form is compressed.
  EXPECT_NE(IntElements(h, page).at(0), 0) << "always compressed";

  ASSERT_TRUE(WithArray("LoadPartsDataIntoSubScene", page));
  ASSERT_NE(Engine().FindSubSceneComponent(10), nullptr);
  EXPECT_EQ(Engine().FindSubSceneComponent(10)->Model().alpha, 100);
  EXPECT_EQ(Engine().FindSubSceneComponent(20), nullptr) << "not a save target";
  EXPECT_EQ(Engine().FindSubSceneComponent(21), nullptr) << "its parent is not";
  EXPECT_TRUE(Exists(20)) << "the main scene is untouched";
}

TEST_F(PartsDataFunctionsTest, OneParts) {
  SetAlpha(10, 100);
  const int32_t page = h.NewIntArray({});
  // Saving a parts that does not exist fails and does not create it.
  EXPECT_FALSE(WithParts("SavePartsTreeData", 99, page));
  EXPECT_FALSE(Exists(99)) << "none is made";
  ASSERT_TRUE(WithParts("SavePartsTreeData", 10, page));
  EXPECT_NE(IntElements(h, page).at(0), 0) << "compressed";
  SetAlpha(10, 3);
  ASSERT_TRUE(WithParts("LoadPartsTreeData", 10, page));
  EXPECT_EQ(Alpha(10), 100);
  // Data saved from parts 10 is refused for parts 77, and 77 is not created.
  EXPECT_FALSE(WithParts("LoadPartsTreeData", 77, page));
  EXPECT_FALSE(Exists(77));
}

TEST_F(PartsDataFunctionsTest, ARefusedOnePartsLoadLeavesThePartsAsItWas) {
  // Saved at alpha 99, live at 55: a record refused anywhere changes
  // nothing of the parts.
  SetAlpha(10, 99);
  Call("SetPartsPos", h.Args().Int(10).Float(30.0f).Float(40.0f));
  const int32_t page = h.NewIntArray({});
  ASSERT_TRUE(WithParts("SavePartsTreeData", 10, page));
  const std::vector<int32_t> saved = IntElements(h, page);
  std::vector<uint8_t> record;
  // Unpacks the saved words to the raw record so it can be altered and packed again.
  ASSERT_TRUE(UnpackPartsData(saved, record));
  SetAlpha(10, 55);
  Call("SetPartsPos", h.Args().Int(10).Float(1.0f).Float(2.0f));

  std::vector<uint8_t> longer = record;
  longer.push_back(0);
  std::vector<uint8_t> longerByAWord = record;
  longerByAWord.resize(record.size() + 4, 0);
  // Cut halfway, at a whole word: no padding stands in for what was cut.
  const std::vector<uint8_t> cut(record.begin(), record.begin() + long(record.size() / 8 * 4));
  std::vector<int32_t> wordAfterStream = saved;
  wordAfterStream.push_back(0);
  struct SCase {
    const char* what;
    std::vector<int32_t> words;
  };
  const SCase cases[] = {
      {"a byte past the record", partsdatawriter::Pack(longer, true)},
      {"a word past the plain record", partsdatawriter::Pack(longerByAWord, false)},
      {"the plain record cut short", partsdatawriter::Pack(cut, false)},
      {"the compressed record cut short", partsdatawriter::Pack(cut, true)},
      {"a zero word after the compressed stream", wordAfterStream},
  };
  // Each altered record is refused, and both alpha and position keep their live values.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(WithParts("LoadPartsTreeData", 10, h.NewIntArray(c.words)));
    EXPECT_EQ(Alpha(10), 55);
    EXPECT_EQ(Float("GetPartsPosX", h.Args().Int(10)), 1.0f);
  }
  // The unaltered record still loads after the refusals.
  ASSERT_TRUE(WithParts("LoadPartsTreeData", 10, page));
  EXPECT_EQ(Alpha(10), 99);
  EXPECT_EQ(Float("GetPartsPosX", h.Args().Int(10)), 30.0f);
}

TEST_F(PartsDataFunctionsTest, TheLoadingTestKeepsTheSlotsKind) {
  // State 1 of parts 10 becomes a rectangle detection.
  EXPECT_EQ(Int("SetPartsDetectionRectSize", h.Args().Int(10).Int(5).Int(5).Int(1)), 1);
  // The loading test answers 0 and leaves state 1's type unchanged.
  EXPECT_EQ(Int("IsPartsSpriteLoading", h.Args().Int(10).Int(1)), 0);
  EXPECT_EQ(Int("GetPartsType", h.Args().Int(10).Int(1)), kPartsTypeRectangleDetection);
  // Asking about the untouched state 2 leaves it typed as a CG.
  EXPECT_EQ(Int("IsPartsSpriteLoading", h.Args().Int(10).Int(2)), 0);
  EXPECT_EQ(Int("GetPartsType", h.Args().Int(10).Int(2)), kPartsTypeCG);
  // For parts 30, which does not exist, the answer is 0 and no parts is created.
  EXPECT_EQ(Int("IsPartsSpriteLoading", h.Args().Int(30).Int(7)), 0);
  EXPECT_FALSE(Exists(30));
}

}  // namespace
}  // namespace partstest
