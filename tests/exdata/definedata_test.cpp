// The EX data model: masking, typed reading, key paths, table finishing and
// tree merging.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/exmask.h"

namespace {

using exfile::CDefineData;
using exfile::CDefineDataFactory;
using exfile::CDefineDataTable;
using exfile::CDefineDataTree;

TEST(EXMask, StringsKeepTheirTailPlainAndMaskingIsItsOwnInverse) {
  const std::string five = "abcde";
  const std::string masked = exfile::MaskString(five);
  ASSERT_EQ(masked.size(), 5u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NE(masked[i], five[i]) << i;
  EXPECT_EQ(masked[4], 'e');
  EXPECT_EQ(exfile::MaskString(masked), five);
  EXPECT_EQ(exfile::MaskString(""), "");
  EXPECT_EQ(exfile::MaskFloat(exfile::MaskFloat(2.5f)), 2.5f);
  EXPECT_EQ(exfile::MaskInt(exfile::MaskInt(-7)), -7);

  CDefineData record("Name", 3);
  EXPECT_NE(record.GetMaskedName(), "Name");
  EXPECT_EQ(record.GetName(), "Name");
}

TEST(EXDefineData, TypedReadingConvertsNumbersButNeverMakesText) {
  struct SCase {
    const char* name;
    int32_t type;
    int32_t intValue;
    float floatValue;
    int32_t asInt;
    float asFloat;
    const char* asString;
  } cases[] = {
      {"float 2.9", exfile::kTypeFloat, 0, 2.9f, 2, 2.9f, "d"},
      {"float -2.9", exfile::kTypeFloat, 0, -2.9f, -2, -2.9f, "d"},
      {"float too large", exfile::kTypeFloat, 0, 3.0e9f, std::numeric_limits<int32_t>::min(), 3.0e9f, "d"},
      {"int 3", exfile::kTypeInt, 3, 0.0f, 3, 3.0f, "d"},
      {"none", exfile::kTypeNone, 5, 5.0f, -1, -1.0f, "d"},
      {"table", exfile::kTypeTable, 5, 5.0f, -1, -1.0f, "d"},
  };
  for (const SCase& c : cases) {
    CDefineData record("x", 1);
    record.SetType(c.type);
    record.SetInt(c.intValue);
    record.SetFloat(c.floatValue);
    EXPECT_EQ(record.ReadInt(-1), c.asInt) << c.name;
    EXPECT_EQ(record.ReadFloat(-1.0f), c.asFloat) << c.name;
    EXPECT_EQ(record.GetString("d"), c.asString) << c.name;
  }
  CDefineData text("t", 1);
  text.SetType(exfile::kTypeString);
  text.SetString("hello");
  EXPECT_EQ(text.GetString("d"), "hello");
  EXPECT_EQ(text.ReadInt(9), 9);
}

TEST(EXDefineData, SwapExchangesContentButKeepsNamesAndLines) {
  CDefineData a("a", 1);
  CDefineData b("b", 2);
  a.SetType(exfile::kTypeArray);
  a.GetOrCreateArray()->AddElement(4);
  b.SetType(exfile::kTypeInt);
  b.SetInt(7);
  b.SetPartial(true);
  ASSERT_TRUE(a.Swap(&b));
  EXPECT_FALSE(a.Swap(nullptr));
  EXPECT_EQ(a.GetName(), "a");
  EXPECT_EQ(a.GetLine(), 1);
  EXPECT_EQ(a.ReadInt(0), 7);
  EXPECT_TRUE(a.IsPartial());
  EXPECT_EQ(b.GetType(), exfile::kTypeArray);
  ASSERT_NE(b.AsArray(), nullptr);
  EXPECT_EQ(b.AsArray()->GetCount(), 1);
}

// ---- key paths ----------------------------------------------------------------------

TEST(EXKeyPath, SplitsAtDotsOutsideQuotesAndKeepsTwoByteCharacters) {
  const std::string sjisWithDotByte = SJIS("表");  // 0x95 0x5C: a lead byte and a backslash
  struct SCase {
    std::string path;
    std::vector<std::string> parts;
  } cases[] = {
      {"A.B.C", {"A", "B", "C"}},
      {"A.\"x.y\"", {"A", "x.y"}},
      {"\"a\\\".b\".c", {"a\\\".b", "c"}},  // a backslash-quote pair does not end the quoted run
      {"A.\"open", {"A", "open"}},          // unclosed quote runs to the end
      {"", {""}},
      {"A..B", {"A", "", "B"}},
      {sjisWithDotByte + ".x", {sjisWithDotByte, "x"}},
      {std::string("\x81"), {std::string("\x81")}},  // a lead byte as the last byte
  };
  for (const SCase& c : cases) {
    std::vector<std::string> parts;
    exfile::SplitKeyPath(c.path, parts);
    EXPECT_EQ(parts, c.parts) << c.path;
  }
  EXPECT_EQ(exfile::UnquoteName("plain"), "plain");
  EXPECT_EQ(exfile::UnquoteName("\"x.y\""), "x.y");
  EXPECT_EQ(exfile::UnquoteName("\"a\\\"b\""), "a\\\"b");
}

// A set with A (tree: B grouping node holding C = 5, and "x.y" = 1), a plain
// value V, and a record literally named "x.y" holding a tree with child z.
class EXPathResolution : public ::testing::Test {
protected:
  void SetUp() override {
    CDefineData* a = m_set.GetOrCreate("A", 1);
    a->SetType(exfile::kTypeTree);
    CDefineDataTree* b = a->GetTree()->AddChild("B");
    CDefineData* c = b->AddChild("C")->GetOrCreateDefinition(2);
    c->SetType(exfile::kTypeInt);
    c->SetInt(5);
    CDefineData* xy = a->GetTree()->AddChild("x.y")->GetOrCreateDefinition(3);
    xy->SetType(exfile::kTypeInt);
    xy->SetInt(1);
    CDefineData* v = m_set.GetOrCreate("V", 4);
    v->SetType(exfile::kTypeString);
    CDefineData* dotted = m_set.GetOrCreate("x.y", 5);
    dotted->SetType(exfile::kTypeTree);
    dotted->GetTree()->AddChild("z")->GetOrCreateDefinition(6)->SetType(exfile::kTypeInt);
  }
  CDefineDataFactory m_set;
};

TEST_F(EXPathResolution, FindsDefinitionsAndNodes) {
  ASSERT_NE(m_set.Find("A.B.C"), nullptr);
  EXPECT_EQ(m_set.Find("A.B.C")->ReadInt(0), 5);
  // B is a grouping node: it exists as a node, but holds no definition.
  ASSERT_NE(m_set.FindNode("A.B"), nullptr);
  EXPECT_EQ(m_set.FindNode("A.B")->GetName(), "B");
  EXPECT_EQ(m_set.Find("A.B"), nullptr);
  EXPECT_TRUE(m_set.Exists("A.B"));
  // A itself: the record (type 6) and its root.
  ASSERT_NE(m_set.Find("A"), nullptr);
  EXPECT_EQ(m_set.Find("A")->GetType(), exfile::kTypeTree);
  EXPECT_EQ(m_set.FindNode("A"), m_set.Find("A")->GetTreeObject());
  // Quoting protects a dot after the first part.
  ASSERT_NE(m_set.Find("A.\"x.y\""), nullptr);
  EXPECT_EQ(m_set.Find("A.\"x.y\"")->ReadInt(0), 1);
  // A quoted first part is resolved as a path of its own: "x.y".z looks for
  // x, not for the record named x.y.
  EXPECT_EQ(m_set.FindNode("\"x.y\".z"), nullptr);
  // A value record is no node; unknown names are nothing.
  EXPECT_EQ(m_set.FindNode("V"), nullptr);
  EXPECT_EQ(m_set.FindNode("V.x"), nullptr);
  EXPECT_FALSE(m_set.Exists("Missing"));
  EXPECT_TRUE(m_set.Exists("\"V\""));
}

TEST_F(EXPathResolution, DeeplyNestedQuotesEndTheSearchInsteadOfTheStack) {
  // Each backslash-quote pair before a dot makes one more level of path
  // resolution (a first part that keeps its dot is resolved as a path of
  // its own); a name from a script with a hundred thousand of them finds
  // nothing and returns instead of recursing that deep.
  std::string path;
  for (int i = 0; i < 100000; ++i)
    path += "\\\"";
  path += "A.B";
  EXPECT_EQ(m_set.FindNode(path), nullptr);
  EXPECT_EQ(m_set.Find(path), nullptr);
}

TEST(EXDefineDataFactory, ListsAndCountsSplitTreesFromValues) {
  CDefineDataFactory set;
  set.GetOrCreate("t1", 1)->SetType(exfile::kTypeTree);
  set.GetOrCreate("v1", 2)->SetType(exfile::kTypeInt);
  set.GetOrCreate("t2", 3)->SetType(exfile::kTypeTree);
  EXPECT_EQ(set.GetOrCreate("v1", 9)->GetLine(), 2);  // an existing record keeps its line
  EXPECT_EQ(set.CountNodes(), 2);
  EXPECT_EQ(set.CountValues(), 1);
  std::string name;
  ASSERT_TRUE(set.GetNodeName(1, name));
  EXPECT_EQ(name, "t2");
  EXPECT_FALSE(set.GetNodeName(2, name));
  EXPECT_FALSE(set.GetValueName(-1, name));
  std::vector<std::string> names{"stale"};
  set.ListValueNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"v1"});
  ASSERT_TRUE(set.Remove("t1"));
  EXPECT_FALSE(set.Remove("t1"));
  set.ListAllNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"v1", "t2"}));
  EXPECT_NE(set.Find("t2"), nullptr);  // the index follows the records that moved up
}

// ---- tables ------------------------------------------------------------------------

void FillTable(CDefineDataTable& table, int32_t keyType, const std::vector<int32_t>& keys, bool stringCells = false) {
  exfile::CFormatData* key = table.Columns().GetOrAdd("id");
  key->SetType(keyType);
  key->SetKey(true);
  table.Columns().GetOrAdd("value")->SetType(exfile::kTypeInt);
  for (size_t r = 0; r < keys.size(); ++r) {
    CDefineData* cell = table.AddRow()->AddElement(static_cast<int>(10 + r));
    if (stringCells) {
      cell->SetType(exfile::kTypeString);
      cell->SetString("k" + std::to_string(keys[r]));
    } else {
      cell->SetType(exfile::kTypeInt);
      cell->SetInt(keys[r]);
    }
  }
}

TEST(EXDefineDataTable, FinishIndexesKeysAndNamesEveryCellOfARepeatedKey) {
  CDefineDataTable table;
  FillTable(table, exfile::kTypeInt, {5, 7, 5});
  std::string log;
  EXPECT_FALSE(table.Finish(log));
  const std::string line = SJIS("テーブルのキー値が重複しています【値：5】");
  EXPECT_EQ(log, SJIS("　  10行目: ") + line + "\n" + SJIS("　  12行目: ") + line + "\n");
  EXPECT_EQ(table.FindRowByInt(5), 0);  // the first row with a key wins
  EXPECT_EQ(table.FindRowByInt(7), 1);
  EXPECT_EQ(table.FindRowByInt(6), -1);
  EXPECT_EQ(table.FindRowByString("5"), -1);

  CDefineDataTable strings;
  FillTable(strings, exfile::kTypeString, {1, 2}, true);
  log.clear();
  EXPECT_TRUE(strings.Finish(log));
  EXPECT_EQ(log, "");
  EXPECT_EQ(strings.FindRowByString("k2"), 1);
  EXPECT_EQ(strings.FindRowByInt(2), -1);
}

// Keys in no order (negative, extreme, repeated, and texts that share a
// beginning) each find the first row that holds them; keys nobody holds,
// also those between or beyond the held ones, find none.
TEST(EXDefineDataTable, EveryKeyFindsItsFirstRowWhateverTheOrder) {
  const std::vector<int32_t> keys = {40,  -3,  7,       std::numeric_limits<int32_t>::min(),
                                     0,   7,   1000000, std::numeric_limits<int32_t>::max(),
                                     -3,  12,  11,      255,
                                     256, -256};
  for (const bool strings : {false, true}) {
    CDefineDataTable table;
    FillTable(table, strings ? exfile::kTypeString : exfile::kTypeInt, keys, strings);
    std::string log;
    EXPECT_FALSE(table.Finish(log));  // 7 and -3 repeat
    for (size_t r = 0; r < keys.size(); ++r) {
      const size_t first = static_cast<size_t>(std::find(keys.begin(), keys.end(), keys[r]) - keys.begin());
      const int found =
          strings ? table.FindRowByString(("k" + std::to_string(keys[r])).c_str()) : table.FindRowByInt(keys[r]);
      EXPECT_EQ(found, static_cast<int>(first)) << keys[r] << (strings ? " as text" : "");
    }
    for (const int32_t absent : {-4, 1, 8, 39, 41, 257, std::numeric_limits<int32_t>::max() - 1}) {
      const int found =
          strings ? table.FindRowByString(("k" + std::to_string(absent)).c_str()) : table.FindRowByInt(absent);
      EXPECT_EQ(found, -1) << absent << (strings ? " as text" : "");
    }
    if (strings) {
      EXPECT_EQ(table.FindRowByString("k"), -1);
      EXPECT_EQ(table.FindRowByString("k2560"), -1);
      EXPECT_EQ(table.FindRowByString(nullptr), -1);
    }
  }
}

TEST(EXDefineDataTable, DuplicateLinesNameTheScriptConstant) {
  CDefineDataTable table;
  FillTable(table, exfile::kTypeInt, {3, 3});
  table.GetRow(1)->GetElement(0)->SetSourceText("KEY_A");
  std::string log;
  EXPECT_FALSE(table.Finish(log));
  EXPECT_NE(log.find(SJIS("【値：3】【Orvo変数名：KEY_A】")), std::string::npos);
}

TEST(EXDefineDataTable, FinishFailsQuietlyForAFloatKeyOrRowsWithoutAKeyCell) {
  std::string log;
  CDefineDataTable floats;
  FillTable(floats, exfile::kTypeFloat, {1, 2});
  EXPECT_FALSE(floats.Finish(log));
  CDefineDataTable shortRows;
  shortRows.Columns().GetOrAdd("pad")->SetType(exfile::kTypeInt);
  exfile::CFormatData* key = shortRows.Columns().GetOrAdd("id");
  key->SetType(exfile::kTypeInt);
  key->SetKey(true);
  shortRows.AddRow()->AddElement(1)->SetType(exfile::kTypeInt);  // no cell at the key column
  EXPECT_FALSE(shortRows.Finish(log));
  EXPECT_EQ(log, "");
  CDefineDataTable noKey;
  noKey.Columns().GetOrAdd("a");
  noKey.AddRow();
  EXPECT_TRUE(noKey.Finish(log));
}

TEST(EXDefineDataTable, ReadersAnswerDefaultsOutsideTheCells) {
  CDefineDataTable table;
  FillTable(table, exfile::kTypeInt, {4});
  common::CStringWrapper text;
  EXPECT_EQ(table.GetInt(0, 0, -1), 4);
  EXPECT_EQ(table.GetInt(0, 1, -1), -1);  // the row is shorter than the columns
  EXPECT_EQ(table.GetInt(1, 0, -1), -1);
  EXPECT_EQ(table.GetType(0, 0), exfile::kTypeInt);
  EXPECT_EQ(table.GetType(-1, 0), exfile::kTypeNone);
  EXPECT_FALSE(table.Exists(0, 1));
  table.GetString(&text, 5, 0, "dflt");
  EXPECT_EQ(text.str(), "dflt");
  table.GetString(nullptr, 0, 0, "dflt");
  EXPECT_EQ(table.GetColumnIndex("value"), 1);
  EXPECT_EQ(table.GetColumnIndex("nope"), -1);
  EXPECT_EQ(table.GetColumnCount(), 2);
}

// ---- trees ---------------------------------------------------------------------------

TEST(EXDefineDataTree, ReaderPathsAreRelativeAndGetNodeTakesOneName) {
  CDefineDataTree root("R");
  CDefineDataTree* group = root.AddChild("g");
  CDefineData* leaf = group->AddChild("n")->GetOrCreateDefinition(1);
  leaf->SetType(exfile::kTypeFloat);
  leaf->SetFloat(1.5f);
  root.AddChild("a.b");
  root.AddChild("dup")->GetOrCreateDefinition(2)->SetType(exfile::kTypeInt);
  root.AddChild("dup");

  EXPECT_EQ(root.GetType("g"), exfile::kTypeBranch);
  EXPECT_EQ(root.GetType("g.n"), exfile::kTypeFloat);
  EXPECT_EQ(root.GetType("g.x"), exfile::kTypeNone);
  EXPECT_EQ(root.GetInt("g.n", 0), 1);
  EXPECT_EQ(root.GetFloat("g", 9.0f), 9.0f);
  EXPECT_EQ(root.GetNode("a.b"), root.FindChild("\"a.b\""));  // one name, not a path
  EXPECT_NE(root.GetNode("a.b"), nullptr);
  EXPECT_EQ(root.GetNode("g.n"), nullptr);
  // Two children of one name stay in order; the name finds the first.
  ASSERT_EQ(root.Children().size(), 4u);
  EXPECT_EQ(root.FindChild("dup"), root.Children()[2].get());
  EXPECT_EQ(root.GetNodeCount(), 3);
  EXPECT_EQ(root.GetValueCount(), 1);
  common::CStringWrapper name;
  EXPECT_TRUE(root.GetNodeName(&name, 2));
  EXPECT_EQ(name.str(), "dup");
  EXPECT_FALSE(root.GetValueName(&name, 1));
  EXPECT_FALSE(root.GetValueName(nullptr, 0));
  // Removing the first of two same-named children makes the second reachable.
  EXPECT_TRUE(root.RemoveChild("dup"));
  ASSERT_EQ(root.Children().size(), 3u);
  EXPECT_EQ(root.FindChild("dup"), root.Children()[2].get());
  EXPECT_TRUE(root.RemoveChild("dup"));
  EXPECT_FALSE(root.RemoveChild("dup"));
}

TEST(EXDefineDataTree, MergeMovesDefinitionsAndRefusesConflicts) {
  CDefineDataTree target("T");
  target.AddChild("g")->AddChild("a")->GetOrCreateDefinition(1)->SetType(exfile::kTypeInt);
  CDefineDataTree part("T");
  CDefineDataTree* partGroup = part.AddChild("g");
  CDefineData* b = partGroup->AddChild("b")->GetOrCreateDefinition(2);
  b->SetType(exfile::kTypeInt);
  b->SetInt(8);
  part.AddChild("h")->AddChild("c")->GetOrCreateDefinition(3)->SetType(exfile::kTypeString);

  std::string log;
  ASSERT_TRUE(target.Merge(&part, log)) << log;
  EXPECT_EQ(log, "");
  EXPECT_EQ(target.GetInt("g.b", 0), 8);
  EXPECT_EQ(target.GetType("g.a"), exfile::kTypeInt);
  EXPECT_EQ(target.GetType("h.c"), exfile::kTypeString);
  EXPECT_EQ(target.FindNode({"g", "b"})->GetParent(), target.FindChild("g"));

  CDefineDataTree clash("T");
  clash.AddChild("g")->AddChild("a")->GetOrCreateDefinition(4)->SetType(exfile::kTypeInt);
  EXPECT_FALSE(target.Merge(&clash, log));
  EXPECT_EQ(log, SJIS("ツリー内に同名の定義名【a】が存在します\n"));

  log.clear();
  CDefineDataTree other("B");
  EXPECT_FALSE(target.Merge(&other, log));
  EXPECT_EQ(log, SJIS("ノード名が一致していません\n"));
}

TEST(EXDefineDataTree, SwapMovesChildrenAndTheirParents) {
  CDefineDataTree a("a");
  CDefineDataTree b("b");
  a.AddChild("x");
  b.GetOrCreateDefinition(1)->SetType(exfile::kTypeInt);
  ASSERT_TRUE(a.Swap(&b));
  EXPECT_EQ(a.Children().size(), 0u);
  ASSERT_NE(a.GetDefinition(), nullptr);
  ASSERT_NE(b.FindChild("x"), nullptr);
  EXPECT_EQ(b.FindChild("x")->GetParent(), &b);
  EXPECT_FALSE(a.Swap(nullptr));
}

}  // namespace
