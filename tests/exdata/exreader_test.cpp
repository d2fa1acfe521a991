// EX readers: making them from files and images, the failure dialog, reload,
// and reader lists searched in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "exdata/exfile.h"
#include "exdata/exreaderimpl.h"
#include "tests/exdata/exfixture.h"
#include "tests/support/extfwriter.h"
#include "tests/support/hllharness.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"

namespace {

using extfwriter::Branch;
using extfwriter::Int;
using extfwriter::Leaf;
using extfwriter::String;
using extfwriter::Tree;
using ReaderPtr = common::CInterfacePtr<IEXReader>;

// FileBytes wraps the records in an SFile and serializes them with extfwriter::WriteFile. The
// tests write these bytes to disk or build readers from them.
extfwriter::Bytes FileBytes(std::vector<extfwriter::SRecord> records) {
  extfwriter::SFile file;
  file.records = std::move(records);
  return extfwriter::WriteFile(file);
}

// ReaderOf builds a binary reader from bytes in memory, so the reader has no source file.
ReaderPtr ReaderOf(std::vector<extfwriter::SRecord> records) {
  const extfwriter::Bytes bytes = FileBytes(std::move(records));
  return exfile::CreateBinaryEXReader(bytes.data(), bytes.size());
}

// StringAt passes "dflt" as the default. A missing path or a value that is no string therefore
// reads as "dflt".
std::string StringAt(IEXTreeReader& reader, const char* path) {
  common::CStringWrapper text;
  reader.GetString(&text, path, "dflt");
  return text.str();
}

// The folder fixture lets these tests write files below the game folder and inspect the captured
// notice lines.
class EXReaderTest : public extest::CEXFolderTest {};

TEST_F(EXReaderTest, ImagesOfElevenBytesOrLessMakeNoReader) {
  // This image is eleven bytes long. The reader must be null, and exactly one notice line appears.
  const std::string image = "HEADxxxxEXT";
  const ReaderPtr reader =
      exfile::CreateEXReaderFromImage(reinterpret_cast<const uint8_t*>(image.data()), image.size());
  EXPECT_TRUE(reader.IsNull());
  EXPECT_EQ(Lines(), std::vector<std::string>{SJIS("空の外部定義バイナリファイルです")});
}

TEST_F(EXReaderTest, ImagesChooseCompiledDataByTheirTags) {
  const extfwriter::Bytes bytes = FileBytes({{"A", Int(4)}});
  const ReaderPtr binary = exfile::CreateEXReaderFromImage(bytes.data(), bytes.size());
  ASSERT_TRUE(binary.IsNotNull());
  // FileBytes output carries the compiled tags, so the image reader reads it as binary data.
  EXPECT_EQ(binary->GetInt("A", 0), 4);

  // "HEAD" without "EXTF" at byte 8 is text; this one is no valid text.
  const std::string notCompiled = "HEADxxxxEXTX";
  // This image is twelve bytes long, with "HEAD" but no "EXTF" at byte 8. It goes down the text
  // path, fails to parse, yields a null reader and logs a failure line.
  const ReaderPtr text =
      exfile::CreateEXReaderFromImage(reinterpret_cast<const uint8_t*>(notCompiled.data()), notCompiled.size());
  EXPECT_TRUE(text.IsNull());
  EXPECT_TRUE(HasLine(SJIS("外部定義ファイル【バイナリ】の解析に失敗しました。")));
}

TEST_F(EXReaderTest, AMissingCompiledFileGivesAnEmptyReaderThatReloadFills) {
  // A missing file still gives a non-null, empty reader, which answers defaults.
  const ReaderPtr reader = exfile::LoadBinaryEXReader(EnginePath("later.ex"));
  ASSERT_TRUE(reader.IsNotNull());
  EXPECT_EQ(reader->GetInt("Width", 640), 640);
  EXPECT_EQ(reader->GetValueCount(), 0);
  Write("later.ex", FileBytes({{"Width", Int(800)}}));
  // Reload reads the file written since the reader was made.
  EXPECT_TRUE(reader->Reload());
  EXPECT_EQ(reader->GetInt("Width", 640), 800);
  // A reload empties the reader first: what the file no longer holds is gone.
  Write("later.ex", FileBytes({{"Height", Int(600)}}));
  EXPECT_TRUE(reader->Reload());
  EXPECT_FALSE(reader->Exists("Width"));
  EXPECT_EQ(reader->GetInt("Height", 0), 600);
  // Neither the missing file nor the reloads produced any notice text.
  EXPECT_TRUE(m_output.Texts().empty());

  // A folder of that name counts as missing, too.
  MakeFolder("folder.ex");
  // A folder with the file's name counts as missing too, so the reader is non-null.
  EXPECT_TRUE(exfile::LoadBinaryEXReader(EnginePath("folder.ex")).IsNotNull());
}

TEST_F(EXReaderTest, ADamagedFileShowsTheFailureDialogWithItsLog) {
  extfwriter::SRecord damaged{"A", Int(1), 0x10000};  // its size passes the end of the data
  Write("bad.ex", FileBytes({damaged}));
  // A damaged file gives a null reader plus a dialog that carries the log.
  const ReaderPtr reader = exfile::LoadBinaryEXReader(EnginePath("bad.ex"));
  EXPECT_TRUE(reader.IsNull());
  const std::vector<std::string> dialog = {
      SJIS(".============== usernotice::Error 出力開始"),
      SJIS("外部定義の解析に失敗しました。"),
      "===== " + SJIS("ログ") + " =====",
      SJIS("外部定義バイナリファイルの解析に失敗しました。"),
      SJIS("■") + EnginePath("bad.ex"),
      SJIS("外部定義ファイル"),
      SJIS("データの読み込みに失敗しました。"),
      "",
      SJIS(".============== usernotice::Error 出力終了"),
  };
  // Only the last dialog.size() lines are compared, because the log lines come first in the
  // output.
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), dialog.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(dialog.size()), lines.end()), dialog);
  // The same log went to the debug output before the dialog.
  EXPECT_EQ(lines.front(), SJIS("外部定義バイナリファイルの解析に失敗しました。"));
}

TEST_F(EXReaderTest, AReaderFromAnImageRemembersNoSource) {
  const ReaderPtr reader = ReaderOf({{"A", Int(1)}});
  ASSERT_TRUE(reader.IsNotNull());
  // A reader built from an image has no source. Reload answers true but empties it, so A is gone.
  EXPECT_TRUE(reader->Reload());
  EXPECT_FALSE(reader->Exists("A"));
}

TEST_F(EXReaderTest, TextFilesOfOtherExtensionsAreSkipped) {
  Write("data.csv", std::string("A = 1\n"));
  // A .csv file is skipped: the reader is non-null but empty.
  const ReaderPtr file = exfile::LoadEXReader(EnginePath("data.csv"));
  ASSERT_TRUE(file.IsNotNull());
  EXPECT_EQ(file->GetValueCount(), 0);
  // The folder scan finds nothing readable in the game folder, which holds the skipped .csv, and a
  // missing folder still gives a non-null reader.
  const ReaderPtr folder = exfile::LoadEXReaderFromFolder(GameFolder());
  ASSERT_TRUE(folder.IsNotNull());
  EXPECT_EQ(folder->GetValueCount(), 0);
  EXPECT_TRUE(exfile::LoadEXReaderFromFolder(EnginePath("no such folder")).IsNotNull());
}

TEST_F(EXReaderTest, ReaderAnswersKindsAndObjectsByPath) {
  const ReaderPtr reader = ReaderOf({
      {"I", Int(3)},
      {"S", String("text")},
      {"Tab", extfwriter::Table({{exfile::kTypeInt, "c"}}, {{Int(1)}})},
      {"Arr", extfwriter::Array({Int(1)})},
      {"Tree", Tree(Branch({{"group", Branch({{"leaf", Leaf(Int(9))}})}, {"a.b", Leaf(Int(2))}}))},
  });
  ASSERT_TRUE(reader.IsNotNull());
  // The table pairs each path with the GetType code the reader must give. For example, Tab gives
  // 4, Tree gives 6, the grouping node Tree.group gives 7, and a missing path or a path through a
  // value gives 0.
  struct SCase {
    const char* path;
    int type;
  } kinds[] = {
      {"I", 1},    {"S", 3},         {"Tab", 4}, {"Arr", 5}, {"Tree", 6}, {"Tree.group", 7}, {"Tree.group.leaf", 1},
      {"Nope", 0}, {"Tree.nope", 0}, {"I.x", 0}};
  for (const SCase& c : kinds)
    EXPECT_EQ(reader->GetType(c.path), c.type) << c.path;
  // GetTable and GetArray answer null when the path holds another kind of value.
  EXPECT_EQ(reader->GetTable("I"), nullptr);
  EXPECT_NE(reader->GetTable("Tab"), nullptr);
  EXPECT_NE(reader->GetArray("Arr"), nullptr);
  EXPECT_EQ(reader->GetArray("Tab"), nullptr);
  EXPECT_EQ(StringAt(*reader.Get(), "S"), "text");
  EXPECT_EQ(StringAt(*reader.Get(), "I"), "dflt");
  EXPECT_TRUE(reader->Exists("Tree.group"));
  // The reader's GetNode walks a path; a node's GetNode takes one child name.
  IEXTreeReader* group = reader->GetNode("Tree.group");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetInt("leaf", 0), 9);
  IEXTreeReader* root = reader->GetNode("Tree");
  ASSERT_NE(root, nullptr);
  // A node's GetNode takes "a.b" as one child name. The reader's GetNode splits "Tree.a.b" at
  // every dot and finds nothing, while the quoted path reaches the value.
  EXPECT_NE(root->GetNode("a.b"), nullptr);
  EXPECT_EQ(reader->GetNode("Tree.a.b"), nullptr);
  EXPECT_EQ(reader->GetInt("Tree.\"a.b\"", 0), 2);
  // The counts cover top-level entries only: the tree counts as a node, and I, S, Tab and Arr
  // count as four values.
  EXPECT_EQ(reader->GetNodeCount(), 1);
  EXPECT_EQ(reader->GetValueCount(), 4);
}

TEST_F(EXReaderTest, NameListsAppendToScriptArrays) {
  hllharness::CHLLHarness h;
  // The array starts with "kept", and each listing appends after what is already there.
  const int32_t page = h.NewStringArray({"kept"});
  qeb43vm::IVMArray* array = h.Pages().GetArrayPage(page);
  const ReaderPtr reader = ReaderOf({
      {"V", Int(1)},
      {"T", Tree(Branch({{"n", Branch({})}, {"v", Leaf(Int(1))}, {"m", Branch({})}}))},
  });
  // The empty path lists the top-level node names, which gives T.
  EXPECT_TRUE(reader->ListNodeNames(array, ""));
  EXPECT_TRUE(reader->ListValueNames(array, "T"));
  // T's value name v comes first from the earlier call. Its node names n and m follow in file
  // order.
  EXPECT_TRUE(reader->ListNodeNames(array, "T"));
  EXPECT_EQ(h.ArrayTexts(page), (std::vector<std::string>{"kept", "T", "v", "n", "m"}));
  // A missing path fails, and so does a null array.
  EXPECT_FALSE(reader->ListNodeNames(array, "missing"));
  EXPECT_FALSE(reader->ListNodeNames(nullptr, ""));
}

// ---- reader lists --------------------------------------------------------------------

class EXReaderListTest : public extest::CEXFolderTest {
protected:
  void SetUp() override {
    CEXFolderTest::SetUp();
    // The front and back readers overlap on A and G, and G.B has a different kind in each. This
    // lets the tests see which reader answers.
    m_front = ReaderOf({{"A", Int(1)},
                        {"OnlyFront", String("f")},
                        {"G", Tree(Branch({{"B", Branch({{"x", Leaf(Int(0))}})}}))},
                        {"T1", Tree(Branch({}))}});
    m_back = ReaderOf({{"A", Int(2)},
                       {"OnlyBack", Int(5)},
                       {"G", Tree(Branch({{"B", Leaf(Int(42))}}))},
                       {"T2", Tree(Branch({}))},
                       {"T3", Tree(Branch({}))}});
    m_list = exfile::CreateEXReaderList();
    // The back reader is added first and the front reader is then put before it, so the front is
    // searched first whatever the order of the calls.
    ASSERT_TRUE(m_list->AddBack(m_back.Get()));
    ASSERT_TRUE(m_list->AddFront(m_front.Get()));
  }

  ReaderPtr m_front;
  ReaderPtr m_back;
  common::CInterfacePtr<IEXReaderList> m_list;
};

TEST_F(EXReaderListTest, TheReaderNearerTheFrontAnswersAndCountsRunOverAll) {
  // A exists in both readers, and the front answers 1.
  EXPECT_EQ(m_list->GetInt("A", 0), 1);
  EXPECT_EQ(m_list->GetInt("OnlyBack", 0), 5);
  EXPECT_EQ(StringAt(*m_list.Get(), "OnlyFront"), "f");
  EXPECT_EQ(m_list->GetInt("Missing", -3), -3);
  EXPECT_EQ(m_list->GetType("Missing"), 0);
  // G.B is a grouping node in the front reader: that reader holds the path
  // and answers it, so the integer behind it stays hidden.
  EXPECT_EQ(m_list->GetInt("G.B", -1), -1);
  EXPECT_EQ(m_list->GetType("G.B"), 7);
  // The counts add up over both readers. Values: A and OnlyFront, then A and OnlyBack, four in
  // all. Nodes: G and T1, then G, T2 and T3, five in all.
  EXPECT_EQ(m_list->GetValueCount(), 4);  // A twice
  EXPECT_EQ(m_list->GetNodeCount(), 5);
  common::CStringWrapper name;
  ASSERT_TRUE(m_list->GetNodeName(&name, 3));  // front has G and T1; index 3 is back's second tree
  EXPECT_EQ(name.str(), "T2");
  // Node indexes run from 0 to 4, so 5 is past the end.
  EXPECT_FALSE(m_list->GetNodeName(&name, 5));
  EXPECT_EQ(m_list->GetTable("Nope"), nullptr);
  // The list hands out the front reader's own node object.
  EXPECT_EQ(m_list->GetNode("G.B"), m_front->GetNode("G.B"));
}

TEST_F(EXReaderListTest, NameListsOfTheEmptyPathRunOverEveryReader) {
  hllharness::CHLLHarness h;
  const int32_t page = h.NewStringArray({});
  qeb43vm::IVMArray* array = h.Pages().GetArrayPage(page);
  // With the empty path, each reader's top-level value names are appended in list order,
  // duplicates kept.
  EXPECT_TRUE(m_list->ListValueNames(array, ""));
  EXPECT_EQ(h.ArrayTexts(page), (std::vector<std::string>{"A", "OnlyFront", "A", "OnlyBack"}));
  // With a path, the first reader that has the node answers alone.
  const int32_t second = h.NewStringArray({});
  // With a path, only the front reader answers, because it is the first to hold G.
  EXPECT_TRUE(m_list->ListNodeNames(h.Pages().GetArrayPage(second), "G"));
  EXPECT_EQ(h.ArrayTexts(second), std::vector<std::string>{"B"});
  EXPECT_FALSE(m_list->ListNodeNames(h.Pages().GetArrayPage(second), "Nope"));
}

TEST_F(EXReaderListTest, EntriesHoldTheirOwnReferences) {
  EXPECT_FALSE(m_list->AddFront(nullptr));
  EXPECT_FALSE(m_list->AddBack(nullptr));
  // Once the front reader is removed, A comes from the back reader.
  m_list->Remove(m_front.Get());
  EXPECT_EQ(m_list->GetInt("A", 0), 2);
  // The list keeps its reader alive after every other holder let go.
  IEXReader* back = m_back.Get();
  // After m_back lets go, the list's own reference keeps the reader usable through the raw
  // pointer.
  m_back.Release();
  EXPECT_EQ(back->GetInt("OnlyBack", 0), 5);
}

TEST_F(EXReaderListTest, AFailedReloadIsReportedPerReaderAndTheOthersGoOn) {
  Write("first.ex", FileBytes({{"A", Int(1)}}));
  Write("second.ex", FileBytes({{"B", Int(2)}}));
  common::CInterfacePtr<IEXReaderList> list = exfile::CreateEXReaderList();
  list->AddBack(exfile::LoadBinaryEXReader(EnginePath("first.ex")).Get());
  list->AddBack(exfile::LoadBinaryEXReader(EnginePath("second.ex")).Get());
  // first.ex is overwritten with a damaged file, while second.ex gets a new value.
  Write("first.ex", std::string("HEAD\x01\x00\x00\x00", 8));  // damaged now
  Write("second.ex", FileBytes({{"B", Int(3)}}));
  // The output is cleared first, so only lines from this reload are counted.
  m_output.Clear();
  // The list's Reload still answers true, and the second reader picks up its new value.
  EXPECT_TRUE(list->Reload());
  EXPECT_EQ(list->GetInt("B", 0), 3);
  const std::vector<std::string> lines = Lines();
  // The failed reader produces the parse-failure line exactly once.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), SJIS("外部定義ファイルの解析に失敗しました。")), 1);
}

}  // namespace
