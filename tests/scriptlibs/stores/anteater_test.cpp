// The "AnteaterADVLogList" backlog through its library, and its saved form
// in a script int array.
#include "scriptlibs/stores/anteater.h"

#include <gtest/gtest.h>

#include "tests/scriptlibs/builtin/arraytest.h"
#include "tests/support/hllharness.h"
#include "tests/support/storewriter.h"

namespace {

using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;

// Function numbers passed to the dispatcher, counting from 0 in the order listed.
enum EFunction {
  kReset,
  kAddText,
  kNewLine,
  kCommit,
  kAddPair,
  kSetEnabled,
  kIsEnabled,
  kGetCount,
  kGetLineCount,
  kGetLine,
  kGetPairCount,
  kGetPairKey,
  kGetPairValue,
  kSaveToArray,
  kLoadFromArray,
};

// SetUp creates the component for each test and TearDown destroys it, so every test starts from an
// empty backlog.
class Backlog : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(anteater::CreateComponent()); }
  void TearDown() override { anteater::DestroyComponent(); }

  // The built arguments go through the harness to the dispatcher under the given function number.
  CHLLValue Call(int function, hllharness::CArgBuilder args) {
    std::vector<CHLLArg> built = args.Build();
    return h.Call(anteater::AnteaterADVLogListDispatcher, function, built);
  }
  void Add(const std::string& text, const std::string& key) { Call(kAddText, h.Args().String(text).String(key)); }
  void Do(int function) { Call(function, h.Args()); }
  int32_t Count() { return Call(kGetCount, h.Args()).GetValue(); }
  int32_t LineCount(int32_t entry) { return Call(kGetLineCount, h.Args().Int(entry)).GetValue(); }
  std::string Line(int32_t entry, int32_t line) { return h.ResultText(Call(kGetLine, h.Args().Int(entry).Int(line))); }
  std::string Text(int function, int32_t entry, int32_t index) {
    return h.ResultText(Call(function, h.Args().Int(entry).Int(index)));
  }
  // The entries' counted lines, one vector per entry.
  std::vector<std::vector<std::string>> Lines() {
    // Count and LineCount are asked again on each round through the dispatcher.
    std::vector<std::vector<std::string>> entries;
    for (int32_t e = 0; e < Count(); ++e) {
      entries.emplace_back();
      for (int32_t l = 0; l < LineCount(e); ++l)
        entries.back().push_back(Line(e, l));
    }
    return entries;
  }
  // The words go into a new int array; a nonzero answer means the load succeeded.
  bool Load(const std::vector<int32_t>& words) {
    return Call(kLoadFromArray, arraytest::IntArrayArg(h, h.NewIntArray(words))).GetValue() != 0;
  }

  hllharness::CHLLHarness h;
};

// A text with the current key joins the current line; NewLine starts a new line in the same entry,
// and a new key starts a new entry.
TEST_F(Backlog, TextsRunTogetherUntilANewLineAndAKeyChangeStartsAnEntry) {
  Add("A", "K");
  Add("B", "K");
  Do(kNewLine);
  Add("C", "K");
  Add("D", "L");
  EXPECT_EQ(Lines(), (std::vector<std::vector<std::string>>{{"AB", "C"}, {"D"}}));
  Do(kCommit);
  // Count was already 2 before the commit, as the filled "D" entry was counted.
  EXPECT_EQ(Count(), 2) << "an empty entry being filled is not counted";
  Do(kCommit);
  EXPECT_EQ(Count(), 2) << "a commit of an empty entry adds nothing";
}

TEST_F(Backlog, EmptyLinesAndEmptyEntries) {
  Do(kCommit);
  EXPECT_EQ(Count(), 0) << "right after a reset";
  Do(kNewLine);
  EXPECT_EQ(Count(), 1) << "two lines, the counted one empty";
  EXPECT_EQ(LineCount(0), 1);
  Do(kCommit);
  EXPECT_EQ(Count(), 1) << "a counted line that is empty adds no entry";
  Add("x", "");
  Do(kCommit);
  // The empty line made by NewLine stays ahead of "x" in the same entry.
  EXPECT_EQ(Lines(), (std::vector<std::vector<std::string>>{{"", "x"}}));
}

// While disabled, texts, new lines and pairs are all dropped: neither "ignored" nor the x/y pair
// shows up.
TEST_F(Backlog, PairsAndTheEnabledSwitch) {
  Call(kAddPair, h.Args().String("voice").String("v001"));
  Add("line", "k");
  Call(kSetEnabled, h.Args().Bool(false));
  EXPECT_EQ(Call(kIsEnabled, h.Args()).GetValue(), 0);
  Add("ignored", "other");
  Do(kNewLine);
  Call(kAddPair, h.Args().String("x").String("y"));
  Do(kCommit);
  Call(kSetEnabled, h.Args().Bool(true));
  EXPECT_EQ(Lines(), (std::vector<std::vector<std::string>>{{"line"}}));
  EXPECT_EQ(Call(kGetPairCount, h.Args().Int(0)).GetValue(), 1);
  EXPECT_EQ(Text(kGetPairKey, 0, 0), "voice");
  EXPECT_EQ(Text(kGetPairValue, 0, 0), "v001");
  // Indexes outside the list answer neutral values.
  EXPECT_EQ(Text(kGetPairKey, 0, 1), "");
  EXPECT_EQ(Text(kGetPairValue, 5, 0), "");
  EXPECT_EQ(Line(-1, 0), "");
  EXPECT_EQ(Line(0, 9), "");
  EXPECT_EQ(LineCount(3), 0);
}

// Each text has a new key, so each one starts an entry.
TEST_F(Backlog, AFullListDropsTheOldestFinishedEntry) {
  for (int i = 0; i < 1005; ++i)
    Add(std::to_string(i), std::to_string(i));
  Do(kCommit);
  // 1000 entries including the empty one being filled.
  EXPECT_EQ(Count(), 999);
  // The list holds 1000 entries, the empty one included, so 999 finished ones are left: 1004 - 999
  // + 1 = 6 is the oldest kept.
  EXPECT_EQ(Line(0, 0), "6");
  EXPECT_EQ(Line(998, 0), "1004");
}

TEST_F(Backlog, SaveAndLoadKeepEntriesFlagAndKey) {
  // The saved form holds both entries with their lines and pairs, the disabled flag and the
  // current key "b".
  Add("one", "a");
  Call(kAddPair, h.Args().String("p").String("q"));
  Do(kNewLine);
  Add("two", "a");
  Add("three", "b");
  Call(kSetEnabled, h.Args().Bool(false));
  // The array starts with 7s; the words after saving equal the form alone.
  const int32_t array = h.NewIntArray({7, 7, 7});
  EXPECT_EQ(Call(kSaveToArray, arraytest::IntArrayArg(h, array)).GetValue(), 1);
  const std::vector<int32_t> words = arraytest::IntWords(h, array);
  EXPECT_EQ(words, storewriter::AsWords(
                       storewriter::LogListForm({{{"one", "two"}, {{"p", "q"}}}, {{"three"}, {}}}, false, "b")));

  ASSERT_TRUE(anteater::CreateComponent());
  EXPECT_TRUE(Load(words));
  EXPECT_EQ(Call(kIsEnabled, h.Args()).GetValue(), 0);
  Call(kSetEnabled, h.Args().Bool(true));
  EXPECT_EQ(Lines(), (std::vector<std::vector<std::string>>{{"one", "two"}, {"three"}}));
  EXPECT_EQ(Text(kGetPairValue, 0, 0), "q");
  // The loaded key "b" carries over, so "four" joins "three".
  Add("four", "b");  // the same key as saved: no new entry
  EXPECT_EQ(Line(1, 0), "threefour");
}

TEST_F(Backlog, ALoadRestoresWithoutTrimmingAndTheNextCommitTrims) {
  // 1200 finished entries and one empty one being filled, more than a commit would keep.
  std::vector<storewriter::SLogEntry> entries(1200, storewriter::SLogEntry{{"x"}, {}});
  entries.push_back({{""}, {}});
  EXPECT_TRUE(Load(storewriter::AsWords(storewriter::LogListForm(entries, true, "k"))));
  // The load keeps all 1200 finished entries; the empty one being filled is not counted.
  EXPECT_EQ(Count(), 1200);
  Add("y", "k");
  // "y" joins the entry being filled; the new key "other" finishes it, and the trim leaves 999
  // finished entries.
  Add("z", "other");
  EXPECT_EQ(Count(), 1000) << "999 finished entries and the one being filled";
}

TEST_F(Backlog, LoadingEmptyOrDamagedForms) {
  using storewriter::CRecord;
  Add("kept", "k");
  // Three bad headers: another tag, version 2, and the tag alone with no fields after it.
  EXPECT_FALSE(Load(storewriter::AsWords(CRecord().Text("ADX").Int(1).Int(0).Get())));
  EXPECT_FALSE(Load(storewriter::AsWords(CRecord().Text("ADL").Int(2).Int(0).Get())));
  EXPECT_FALSE(Load(storewriter::AsWords(CRecord().Text("ADL").Get())));
  EXPECT_EQ(Lines(), (std::vector<std::vector<std::string>>{{"kept"}})) << "a bad header changes nothing";

  // A form that ends inside its second entry keeps the first.
  const storewriter::Bytes whole = storewriter::LogListForm({{{"a"}, {}}, {{"bbbbbbbbbbbb"}, {}}}, true, "");
  // 28 bytes end inside the second entry's long line.
  storewriter::Bytes cut(whole.begin(), whole.begin() + 28);
  EXPECT_FALSE(Load(storewriter::AsWords(cut)));
  EXPECT_EQ(Line(0, 0), "a");

  // Counts with the top bit set read as none; an entry without lines reads
  // as one empty line.
  const storewriter::Bytes odd =
      CRecord().Text("ADL").Int(1).Int(2).Int(-5).Int(-1).Int(1).Text("last").Int(0).Byte(1).Text("").Get();
  EXPECT_TRUE(Load(storewriter::AsWords(odd)));
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(LineCount(0), 0);
  EXPECT_EQ(Line(1, 0), "last");
  // The saved key is "", so "more" joins the loaded last entry instead of starting one.
  Add("more", "");
  EXPECT_EQ(Line(1, 0), "lastmore");

  // An empty array holds no form, and loading it empties the backlog.
  EXPECT_TRUE(Load({})) << "an empty array resets";
  EXPECT_EQ(Count(), 0);
  // For an argument that names no array, load and save both answer 0.
  EXPECT_EQ(Call(kLoadFromArray, h.Args().Int(3)).GetValue(), 0) << "no array";
  EXPECT_EQ(Call(kSaveToArray, h.Args().Int(3)).GetValue(), 0);
}

}  // namespace
