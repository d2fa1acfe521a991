// The MainEXFile component and its script library.
#include "exdata/mainexfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "exdata/definedata.h"
#include "exdata/exfile.h"
#include "tests/exdata/exfixture.h"
#include "tests/exdata/exprogram.h"
#include "tests/support/extfwriter.h"
#include "tests/support/hllharness.h"
#include "tests/support/notices.h"
#include "tests/support/pagefixtures.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"

namespace {

namespace pf = pagefixtures;
using extfwriter::Array;
using extfwriter::Branch;
using extfwriter::Float;
using extfwriter::Int;
using extfwriter::Leaf;
using extfwriter::SColumn;
using extfwriter::String;
using extfwriter::Table;
using extfwriter::Tree;
using qeb43vm::CHLLArg;

// Moves the records into one SFile and serializes it with extfwriter::WriteFile, giving the bytes
// the tests write to disk as .ex files.
extfwriter::Bytes MainFileBytes(std::vector<extfwriter::SRecord> records) {
  extfwriter::SFile file;
  file.records = std::move(records);
  return extfwriter::WriteFile(file);
}

// The main data the later tests read: one record of each kind. The expected counts elsewhere come
// from here: List holds three elements, Table two rows of three columns, and Tree.group the two
// children a and b.
extfwriter::Bytes MainData() {
  return MainFileBytes({
      {"Title", String("Hello")},
      {"Count", Int(7)},
      {"Rate", Float(0.5f)},
      {"List", Array({Int(10), String("s"), Float(1.5f)})},
      {"Table", Table({{exfile::kTypeInt, "id", 0, 1}, {exfile::kTypeString, "name"}, {exfile::kTypeFloat, "w"}},
                      {{Int(1), String("one"), Float(0.25f)}, {Int(2), String("two"), Float(0.75f)}})},
      {"Tree", Tree(Branch({{"group", Branch({{"a", Leaf(Int(1))}, {"b", Leaf(String("x"))}})}, {"c", Leaf(Int(2))}}))},
  });
}

// Each test starts from a freshly created component and destroys it at the end. Calling
// CreateComponent again within a test gives an empty component, so a later LoadMain starts over
// instead of adding to the earlier state.
class MainEXFileTest : public extest::CEXFolderTest {
protected:
  void SetUp() override {
    CEXFolderTest::SetUp();
    ASSERT_TRUE(mainexfile::CreateComponent());
  }
  // Tears down in the reverse order of SetUp: the component goes first, then the folder fixture.
  void TearDown() override {
    mainexfile::DestroyComponent();
    CEXFolderTest::TearDown();
  }

  // Reads the main file through the base fixture's m_host, so the host's code name, debug flag and
  // missing interfaces decide what is loaded.
  bool LoadMain() { return mainexfile::LoadMainEXFile(&m_host); }

  // Calls a library function by its MainEXFileDispatcher index, as a script would. The expected
  // results in the tests below are what pin down what each index does.
  qeb43vm::CHLLValue Call(int index, std::vector<CHLLArg> args) {
    return m_h.Call(mainexfile::MainEXFileDispatcher, index, args);
  }
  // The int and text helpers only unwrap the returned value. CallText converts it to text through
  // the harness.
  int32_t CallInt(int index, std::vector<CHLLArg> args) { return Call(index, std::move(args)).GetValue(); }
  std::string CallText(int index, std::vector<CHLLArg> args) { return m_h.ResultText(Call(index, std::move(args))); }
  // Index 1 loads a file by engine path. It returns the reader number it handed out, or -1 when
  // nothing was loaded.
  int32_t LoadFile(const std::string& name) { return CallInt(1, m_h.Args().String(EnginePath(name)).Build()); }

  // A script int array the test holds, passed by reference.
  std::vector<CHLLArg> ArrayArg(int32_t page) {
    // Each by-reference page argument in these tests gets one PageInc right before the call that
    // takes it, and this helper does the same.
    m_h.Pages().PageInc(page);
    return m_h.Args().Page(pf::Array(pf::Int()), page).Build();
  }
  // Reads the array as it stands after a call, which may have resized it. An eight-element array
  // comes back with four elements after a save.
  std::vector<int32_t> IntsOf(int32_t page) {
    std::vector<int32_t> values;
    qeb43vm::CArrayPage* array = m_h.Pages().GetArrayPage(page);
    for (int32_t i = 0; i < array->Numof(); ++i)
      values.push_back(*array->GetIntPointer(i));
    return values;
  }

  // Holds the page table and builds the argument lists for every Call.
  hllharness::CHLLHarness m_h;
};

// The code name "game.ain" selects gameEX.ex even though codeEX.ex is also present. Reader number
// 0 is the main reader list itself.
TEST_F(MainEXFileTest, TheMainFileIsNamedAfterTheProgram) {
  m_host.SetCodeName("game.ain");
  Write("gameEX.ex", MainFileBytes({{"Which", String("game")}}));
  Write("codeEX.ex", MainFileBytes({{"Which", String("code")}}));
  ASSERT_TRUE(LoadMain());
  EXPECT_EQ(mainexfile::GetString("Which", "none"), "game");
  EXPECT_EQ(mainexfile::GetEXReaderByID(0), mainexfile::GetMainEXReaderList().Get());
}

// Four start-ups in a row, each after a fresh CreateComponent. A missing file still loads, with
// every getter falling back to its default.
TEST_F(MainEXFileTest, LoadingTheMainData) {
  // Missing: the game runs on defaults.
  ASSERT_TRUE(LoadMain());
  EXPECT_EQ(mainexfile::GetString("Title", "dflt"), "dflt");
  EXPECT_EQ(mainexfile::GetArrayInt("List", 0, -1), -1);

  // No start-up settings: nothing can be named.
  ASSERT_TRUE(mainexfile::CreateComponent());
  // The host reports this interface as absent, so LoadMain fails. Clearing the set restores it for
  // the sections that follow.
  m_host.missing.insert("IQeb40Ini2");
  EXPECT_FALSE(LoadMain());
  m_host.missing.clear();

  // Damaged: the failure dialog, and the start ends.
  ASSERT_TRUE(mainexfile::CreateComponent());
  // Twelve bytes that the parser rejects. LoadMain returns false and logs both failure lines.
  Write("codeEX.ex", std::string("HEAD\x04\x00\x00\x00EXTF", 12));
  EXPECT_FALSE(LoadMain());
  EXPECT_TRUE(HasLine(SJIS("外部定義の解析に失敗しました。")));
  EXPECT_TRUE(HasLine(SJIS("外部定義バイナリファイルの解析に失敗しました。")));

  // Sound, in debug mode without text folders.
  ASSERT_TRUE(mainexfile::CreateComponent());
  Write("codeEX.ex", MainData());
  m_host.debugMode = true;
  ASSERT_TRUE(LoadMain());
  EXPECT_EQ(mainexfile::GetString("Title", "dflt"), "Hello");
  EXPECT_EQ(mainexfile::GetArrayInt("List", 0, -1), 10);
  // The third argument picks reader 5, which was never handed out, so the default comes back.
  EXPECT_EQ(mainexfile::GetString("Title", "dflt", 5), "dflt");
}

TEST_F(MainEXFileTest, InDebugModeTheTextFoldersOverrideAndExtendTheMainFile) {
  Write("codeEX.ex", MainData());
  Write("DebugData/01_First/EX/over.txtex", std::string("Title = \"debug\"\n"));
  Write("DebugData/02_Last/EX/sub/more.txt", std::string("Title = \"last\"\nExtra = 5\n"));
  Write("DebugData/02_Last/EX/notes.csv", std::string("not EX at all"));
  ASSERT_TRUE(LoadMain());  // without debug mode the folders are not read
  EXPECT_EQ(mainexfile::GetString("Title", "d"), "Hello");
  // Index 15 reads an int by name, default and reader. The default -1 here shows that Extra is not
  // defined anywhere.
  EXPECT_EQ(CallInt(15, m_h.Args().String("Extra").Int(-1).Int(0).Build()), -1);

  ASSERT_TRUE(mainexfile::CreateComponent());
  m_host.debugMode = true;
  ASSERT_TRUE(LoadMain());
  // Both texts set Title, and the one under 01_First wins over 02_Last.
  EXPECT_EQ(mainexfile::GetString("Title", "d"), "debug");
  EXPECT_EQ(CallInt(15, m_h.Args().String("Extra").Int(-1).Int(0).Build()), 5);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Count").Int(-1).Int(0).Build()), 7);

  // A failing text ends the start, with the file named in the dialog.
  ASSERT_TRUE(mainexfile::CreateComponent());
  // A definition with nothing after "=" fails to parse. The dialog line is "■" followed by the
  // text file's path.
  Write("DebugData/01_First/EX/broken.txt", std::string("Broken = \n"));
  EXPECT_FALSE(LoadMain());
  EXPECT_TRUE(HasLine(SJIS("■") + EnginePath("DebugData/01_First/EX/broken.txt")));
}

// Index 4 puts a text file in front of the main list and returns 1, or 0 on failure. Adding the
// same path again replaces its earlier reading, so Count goes from 8 to 9.
TEST_F(MainEXFileTest, AddedTextFilesGoInFront) {
  Write("codeEX.ex", MainData());
  ASSERT_TRUE(LoadMain());
  Write("extra.txt", std::string("Count = 8\n"));
  EXPECT_EQ(CallInt(4, m_h.Args().String(EnginePath("extra.txt")).Build()), 1);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Count").Int(-1).Int(0).Build()), 8);
  Write("extra.txt", std::string("Count = 9\n"));
  EXPECT_EQ(CallInt(4, m_h.Args().String(EnginePath("extra.txt")).Build()), 1);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Count").Int(-1).Int(0).Build()), 9);
  Write("bad.txt", std::string("Count = \n"));
  EXPECT_EQ(CallInt(4, m_h.Args().String(EnginePath("bad.txt")).Build()), 0);
  // Files loaded by path may be text as well.
  Write("loaded.txt", std::string("Loaded = 300\n"));  // more than 11 bytes
  // The first number a fresh component hands out is 2, matching the 0 and 1 that the restore test
  // refuses.
  EXPECT_EQ(LoadFile("loaded.txt"), 2);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Loaded").Int(-1).Int(2).Build()), 300);
}

// Reader numbers only ever go up. A failed load uses up no number, since the next success is 4,
// not 5. Number 2, freed by index 2, is not reused.
TEST_F(MainEXFileTest, ReaderNumbersAreHandedOutOnce) {
  Write("a.ex", MainFileBytes({{"Count", Int(99)}}));
  EXPECT_EQ(LoadFile("a.ex"), 2);
  EXPECT_EQ(LoadFile("a.ex"), 3);
  EXPECT_EQ(LoadFile("missing.ex"), -1);
  Call(2, m_h.Args().Int(2).Build());
  EXPECT_EQ(LoadFile("a.ex"), 4);
  // Reader 2 was freed by index 2, so reads on it return the default.
  EXPECT_EQ(CallInt(15, m_h.Args().String("Count").Int(-1).Int(2).Build()), -1);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Count").Int(-1).Int(3).Build()), 99);
  // Storing directly counts as handing out.
  mainexfile::SetEXReaderByID(5, mainexfile::GetEXReaderByID(3));
  EXPECT_EQ(LoadFile("a.ex"), 6);
  // Data too short to be anything makes no reader.
  Write("tiny.ex", std::string("HEAD"));
  // The four bytes of "HEAD" make no reader. The text file above, at more than 11 bytes, did.
  EXPECT_EQ(LoadFile("tiny.ex"), -1);
}

// Each case gives a dispatcher index, its arguments ending with a reader number, and the expected
// int. A reader that was never handed out, such as 9, gives back the passed default or -1.
TEST_F(MainEXFileTest, ReadingFunctionsByNumber) {
  Write("codeEX.ex", MainData());
  ASSERT_TRUE(LoadMain());
  Write("other.ex", MainFileBytes({{"Count", Int(99)}}));
  ASSERT_EQ(LoadFile("other.ex"), 2);
  // Each call gets a fresh argument builder.
  auto a = [&] { return m_h.Args(); };
  struct SIntCase {
    int index;
    std::vector<CHLLArg> args;
    int32_t expected;
  };
  SIntCase ints[] = {
      {7, a().String("Table").Int(0).Build(), 2},
      {7, a().String("List").Int(0).Build(), 0},
      {8, a().String("List").Int(0).Build(), 3},
      {8, a().String("Table").Int(0).Build(), 3},
      {8, a().String("Count").Int(0).Build(), 0},
      {9, a().String("Tree.group").Int(0).Build(), 7},
      {9, a().String("Table").Int(0).Build(), 4},
      {10, a().String("List").Int(1).Int(0).Build(), 3},
      {11, a().String("Table").Int(0).Int(1).Int(0).Build(), 3},
      {12, a().String("Tree.group").Int(0).Build(), 1},
      {13, a().String("List").Int(3).Int(0).Build(), 0},
      {14, a().String("Table").Int(1).Int(2).Int(0).Build(), 1},
      {15, a().String("Count").Int(-1).Int(0).Build(), 7},
      {15, a().String("Count").Int(-1).Int(2).Build(), 99},
      {15, a().String("Count").Int(-1).Int(9).Build(), -1},
      {18, a().String("List").Int(0).Int(-1).Int(0).Build(), 10},
      {18, a().String("List").Int(7).Int(-1).Int(0).Build(), -1},
      {21, a().String("Table").Int(1).Int(0).Int(-1).Int(0).Build(), 2},
      {24, a().String("Table").Int(2).Int(0).Build(), 1},
      {24, a().String("Table").Int(2).Int(9).Build(), -1},
      {25, a().String("Table").String("two").Int(0).Build(), -1},  // an int key column has no string keys
      {26, a().String("Table").String("w").Int(0).Build(), 2},
      {26, a().String("Table").String("w").Int(9).Build(), -1},
      {27, a().String("Tree").Int(0).Build(), 1},
      {28, a().String("Tree").Int(0).Build(), 1},
      {28, a().String("Tree.group").Int(0).Build(), 2},
      {28, a().String("Tree.none").Int(0).Build(), 0},
  };
  // Each case's arguments are moved into its one call. The streamed index names the case when it
  // fails.
  for (SIntCase& c : ints)
    EXPECT_EQ(CallInt(c.index, std::move(c.args)), c.expected) << c.index;

  // The expected floats 0.5, 1.5, 0.25 and 3.0 are exact in binary, so EXPECT_EQ compares them
  // exactly.
  auto floatOf = [&](int index, std::vector<CHLLArg> args) { return Call(index, std::move(args)).GetFloatValue(); };
  EXPECT_EQ(floatOf(16, a().String("Rate").Float(3.0f).Int(0).Build()), 0.5f);
  // Reader 7 does not exist, so the 3.0 default is returned.
  EXPECT_EQ(floatOf(16, a().String("Rate").Float(3.0f).Int(7).Build()), 3.0f);
  EXPECT_EQ(floatOf(19, a().String("List").Int(2).Float(0).Int(0).Build()), 1.5f);
  EXPECT_EQ(floatOf(22, a().String("Table").Int(0).Int(2).Float(0).Int(0).Build()), 0.25f);

  EXPECT_EQ(CallText(17, a().String("Title").String("d").Int(0).Build()), "Hello");
  EXPECT_EQ(CallText(17, a().String("Title").String("d").Int(9).Build()), "d");
  EXPECT_EQ(CallText(20, a().String("List").Int(1).String("d").Int(0).Build()), "s");
  EXPECT_EQ(CallText(23, a().String("Table").Int(1).Int(1).String("d").Int(0).Build()), "two");
  // Index 23 asked about List, which is not a table, returns the default "d".
  EXPECT_EQ(CallText(23, a().String("List").Int(1).Int(1).String("d").Int(0).Build()), "d");

  // An out-parameter string page. Index 29 writes Tree's child at position 0, "group", and returns
  // 1. Index 30 on Tree.group writes "b" at position 1 and returns 0 at position 2, past its two
  // children.
  const int32_t name = m_h.NewString("");
  m_h.Pages().PageInc(name);
  EXPECT_EQ(CallInt(29, a().String("Tree").Int(0).Page(pf::RefString(), name).Int(0).Build()), 1);
  EXPECT_EQ(m_h.PageText(name), "group");
  m_h.Pages().PageInc(name);
  EXPECT_EQ(CallInt(30, a().String("Tree.group").Int(1).Page(pf::RefString(), name).Int(0).Build()), 1);
  EXPECT_EQ(m_h.PageText(name), "b");
  m_h.Pages().PageInc(name);
  EXPECT_EQ(CallInt(30, a().String("Tree.group").Int(2).Page(pf::RefString(), name).Int(0).Build()), 0);

  // The array is only checked after both calls, so the expected Tree, a, b is what index 31 and
  // index 32 leave in it together. Reader 8 gives 0.
  const int32_t names = m_h.NewStringArray({});
  m_h.Pages().PageInc(names);
  EXPECT_EQ(CallInt(31, a().String("").Page(pf::Array(pf::String()), names).Int(0).Build()), 1);
  m_h.Pages().PageInc(names);
  EXPECT_EQ(CallInt(32, a().String("Tree.group").Page(pf::Array(pf::String()), names).Int(0).Build()), 1);
  EXPECT_EQ(m_h.ArrayTexts(names), (std::vector<std::string>{"Tree", "a", "b"}));
  m_h.Pages().PageInc(names);
  EXPECT_EQ(CallInt(32, a().String("").Page(pf::Array(pf::String()), names).Int(8).Build()), 0);

  // Index 0 reloads the main list and returns 1, and the main data is still readable afterwards.
  // Index 33 returns no value.
  EXPECT_EQ(CallInt(0, {}), 1);  // reload of the main list
  EXPECT_EQ(mainexfile::GetString("Title", "dflt"), "Hello");
  EXPECT_TRUE(Call(33, {}).IsNone());
}

// Index 3 is given extra.txt while only extra.ex is on disk, and Count 50 from extra.ex is read.
// Adding the path again replaces the earlier reader, so Count becomes 60. A path with nothing
// behind it gives 0.
TEST_F(MainEXFileTest, AddedFilesGoInFrontAndReplaceTheirEarlierSelves) {
  Write("codeEX.ex", MainData());
  ASSERT_TRUE(LoadMain());
  Write("extra.ex", MainFileBytes({{"Count", Int(50)}}));
  EXPECT_EQ(CallInt(3, m_h.Args().String(EnginePath("extra.txt")).Build()), 1);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Count").Int(-1).Int(0).Build()), 50);
  Write("extra.ex", MainFileBytes({{"Count", Int(60)}}));
  EXPECT_EQ(CallInt(3, m_h.Args().String(EnginePath("extra.txt")).Build()), 1);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Count").Int(-1).Int(0).Build()), 60);
  EXPECT_EQ(mainexfile::GetMainEXReaderList()->GetValueCount(), 5 + 1);  // one extra reader, not two
  EXPECT_EQ(CallInt(3, m_h.Args().String(EnginePath("none.txt")).Build()), 0);
}

// Index 5 saves the state into the int array, and index 6 restores from it. Twelve zero bytes
// padded as StateWithLoadedFile does (12/4*4+4 = 16) make four ints, which replace the eight
// fives.
TEST_F(MainEXFileTest, AnEmptyStateSavesAsTwelveZeroBytes) {
  const int32_t page = m_h.NewIntArray({5, 5, 5, 5, 5, 5, 5, 5});
  EXPECT_EQ(CallInt(5, ArrayArg(page)), 1);
  EXPECT_EQ(IntsOf(page), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(CallInt(6, ArrayArg(page)), 1);
  EXPECT_EQ(mainexfile::GetEXReaderByID(2), nullptr);
}

// The saved state brings back both the added .ex file and the file loaded under number 2 in a new
// component. The restored number counts as handed out, so the next load gets 3.
TEST_F(MainEXFileTest, SavedFilesComeBackInAFreshComponent) {
  Write("codeEX.ex", MainData());
  Write("extra.ex", MainFileBytes({{"Count", Int(50)}}));
  Write("other.ex", MainFileBytes({{"Other", Int(99)}}));
  ASSERT_TRUE(LoadMain());
  ASSERT_EQ(CallInt(3, m_h.Args().String(EnginePath("extra.ex")).Build()), 1);
  ASSERT_EQ(LoadFile("other.ex"), 2);
  const int32_t page = m_h.NewIntArray({});
  ASSERT_EQ(CallInt(5, ArrayArg(page)), 1);

  ASSERT_TRUE(mainexfile::CreateComponent());
  ASSERT_TRUE(LoadMain());
  // A fresh component knows no reader 2 until the state is restored.
  EXPECT_EQ(mainexfile::GetEXReaderByID(2), nullptr);
  ASSERT_EQ(CallInt(6, ArrayArg(page)), 1);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Count").Int(-1).Int(0).Build()), 50);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Other").Int(-1).Int(2).Build()), 99);
  Write("another.ex", MainFileBytes({}));
  EXPECT_EQ(LoadFile("another.ex"), 3);

  // Saving again gives the same files; an added file deleted since is skipped.
  const int32_t again = m_h.NewIntArray({});
  ASSERT_EQ(CallInt(5, ArrayArg(again)), 1);
  ASSERT_TRUE(mainexfile::CreateComponent());
  ASSERT_TRUE(LoadMain());
  std::filesystem::remove(HostPath("extra.ex"));
  // extra.ex no longer exists, yet the restore still returns 1. Count falls back to the main
  // file's 7, while reader 2 comes back as before.
  EXPECT_EQ(CallInt(6, ArrayArg(again)), 1);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Count").Int(-1).Int(0).Build()), 7);
  EXPECT_EQ(CallInt(15, m_h.Args().String("Other").Int(-1).Int(2).Build()), 99);
}

// The saved state of one file loaded by path under `number`.
std::vector<int32_t> StateWithLoadedFile(int32_t number, const std::string& path) {
  // Builds the state as bytes: zero counts for the two kinds of added files, then the count 1 and
  // the number as little-endian 32-bit words, then the path and its terminating NUL.
  std::vector<uint8_t> bytes(8, 0);  // no added files of either kind
  const int32_t words[] = {1, number};
  for (int32_t word : words)
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> shift));
  bytes.insert(bytes.end(), path.begin(), path.end());
  bytes.push_back(0);
  // The rounding always adds at least one zero byte. For a 9-character path, 8 + 8 + 10 = 26 bytes
  // become 28, or seven ints, and 24 would become 28 as well.
  bytes.resize(bytes.size() / 4 * 4 + 4, 0);
  std::vector<int32_t> ints(bytes.size() / 4);
  for (size_t k = 0; k < ints.size(); ++k)
    ints[k] = static_cast<int32_t>(bytes[4 * k] | bytes[4 * k + 1] << 8 | bytes[4 * k + 2] << 16 |
                                   static_cast<uint32_t>(bytes[4 * k + 3]) << 24);
  return ints;
}

// Restore returns 0 for numbers 0 and 1 and for negative numbers, and leaves reader 0, reader 1
// and the main Title as they were. A number such as 7 is accepted and reads through other.ex.
TEST_F(MainEXFileTest, RestoreRefusesTheEngineOwnNumbersAndShortStates) {
  Write("codeEX.ex", MainData());
  Write("other.ex", MainFileBytes({{"Title", String("replaced")}}));
  ASSERT_TRUE(LoadMain());
  IEXReader* mainList = mainexfile::GetEXReaderByID(0);
  for (int32_t number : {0, 1, -5}) {
    const int32_t page = m_h.NewIntArray(StateWithLoadedFile(number, EnginePath("other.ex")));
    EXPECT_EQ(CallInt(6, ArrayArg(page)), 0) << number;
  }
  EXPECT_EQ(mainexfile::GetEXReaderByID(0), mainList);
  EXPECT_EQ(mainexfile::GetEXReaderByID(1), nullptr);
  EXPECT_EQ(mainexfile::GetString("Title", "d"), "Hello");

  const int32_t good = m_h.NewIntArray(StateWithLoadedFile(7, EnginePath("other.ex")));
  EXPECT_EQ(CallInt(6, ArrayArg(good)), 1);
  EXPECT_EQ(mainexfile::GetString("Title", "d", 7), "replaced");

  // Restore also returns 0 for a state cut short before its third count and for a loaded file that
  // no longer exists.
  const int32_t cut = m_h.NewIntArray({0, 0});  // the third count is missing
  EXPECT_EQ(CallInt(6, ArrayArg(cut)), 0);
  const int32_t missingFile = m_h.NewIntArray(StateWithLoadedFile(8, EnginePath("gone.ex")));
  EXPECT_EQ(CallInt(6, ArrayArg(missingFile)), 0);
}

// With no component, each entry point gives its default or failure. The final SetEXReaderByID has
// no expectation and only has to return.
TEST(MainEXFileComponent, NothingAnswersWithoutTheComponent) {
  mainexfile::DestroyComponent();
  EXPECT_FALSE(mainexfile::ComponentExists());
  EXPECT_TRUE(mainexfile::GetMainEXReaderList().IsNull());
  EXPECT_EQ(mainexfile::GetString("x", "d"), "d");
  EXPECT_EQ(mainexfile::LoadEXFileByPath("x"), -1);
  fakevmhost::CFakeVMHost host;
  EXPECT_FALSE(mainexfile::LoadMainEXFile(&host));
  EXPECT_FALSE(mainexfile::AddMainEXFile("x.ex"));
  mainexfile::SetEXReaderByID(2, nullptr);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// A program reads the main data through the library in a running machine.

TEST(MainEXFileProgram, ReadsEveryKindOfValue) {
  // The code name code.ain makes codeEX.ex the main file, written into the host's game folder
  // before LoadMainEXFile reads it.
  fakevmhost::CFakeVMHost host;
  host.SetCodeName("code.ain");
  const extfwriter::Bytes bytes = extest::ReadingData();
  std::ofstream(host.GameFolder() / "codeEX.ex", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ASSERT_TRUE(mainexfile::CreateComponent());
  ASSERT_TRUE(mainexfile::LoadMainEXFile(&host));
  // The main data is already loaded when the library is registered and the machine is made.
  qeb43vm::RegisterHLLLibrary(mainexfile::MainEXFileLibrary());  // as the engine does before loading a program

  testsupport::CNoticeCapture notices;
  std::string error;
  bool initialized = false;
  auto vm = fakevmhost::MakeMachine(host, extest::ReadingProgram(), error, &initialized);
  ASSERT_TRUE(vm) << error;
  ASSERT_TRUE(initialized) << vm->GetLastReport();
  // Runs at most 300 steps. The program must finish them without any report, and the notices it
  // shows must equal extest::ReadingShown().
  fakevmhost::RunSteps(*vm.Get(), 300);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(notices.Errors(), extest::ReadingShown());
  // The machine is released before the component is destroyed, the reverse of the order they were
  // set up in.
  vm.Release();
  mainexfile::DestroyComponent();
}

}  // namespace
