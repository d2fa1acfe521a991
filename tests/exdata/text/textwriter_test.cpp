// The EX text writer: the exact text it writes, that the analyser reads it
// back into the same set (also for random sets), and where files go.
#include "exdata/text/textwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "base/sjis.h"
#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/text/textanalyser.h"
#include "tests/exdata/exfixture.h"
#include "tests/exdata/setdump.h"

namespace {

using exfile::CDefineData;
using exfile::CDefineDataFactory;
using exfile::CDefineDataTree;
using exfile::WriteEXText;
using extest::DumpSet;

// The text analysed into a new set; `log` gets the analysis log.
std::unique_ptr<CDefineDataFactory> ReadBack(const std::string& text, std::string* log = nullptr) {
  // The analysis log is handed back even on failure, and a failed analysis gives nullptr so that
  // callers can test the pointer.
  auto set = std::make_unique<CDefineDataFactory>();
  std::string lines;
  exfile::CEXTextAnalyser analyser(&lines);
  const bool ok = analyser.AnalyseImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), *set, nullptr);
  if (log)
    *log = lines;
  if (!ok)
    return nullptr;
  return set;
}

// Writes the set, reads it back and expects the same dump.
void ExpectRoundTrip(const CDefineDataFactory& set, const std::string& what) {
  // The two sets are compared by their dumps. On failure the label, the written text and the log
  // are printed.
  const std::string text = WriteEXText(set);
  std::string log;
  const std::unique_ptr<CDefineDataFactory> back = ReadBack(text, &log);
  ASSERT_TRUE(back) << what << "\n" << text << "\n" << log;
  EXPECT_EQ(DumpSet(*back), DumpSet(set)) << what << "\n" << text;
}

// Creates or reuses a record with no source line and gives it a type but no value, for content the
// factory setters cannot make.
CDefineData& Record(CDefineDataFactory& set, const std::string& name, int type) {
  CDefineData& record = *set.GetOrCreate(name, exfile::kNoLine);
  record.SetType(type);
  return record;
}

// ---- the text ----------------------------------------------------------------------------

TEST(EXTextWriter, Values) {
  CDefineDataFactory set;
  ASSERT_TRUE(set.SetIntValue("a", 5));
  // Each definition ends in "\r\n" followed by an empty line.
  EXPECT_EQ(WriteEXText(set), "a = 5\r\n\r\n");
  set.Clear();
  ASSERT_TRUE(set.SetFloatValue("f", 1.5f));
  ASSERT_TRUE(set.SetIntValue("n", -7));
  ASSERT_TRUE(set.SetStringValue("s", "say \"hi\"\n\\ " + SJIS("表")));
  set.Find("n")->SetPartial(true);  // not written for values
  // Floats are written with six decimals. In strings a quote, a newline and a backslash are
  // escaped, while the two-byte character is written unchanged.
  EXPECT_EQ(WriteEXText(set),
            "f = 1.500000\r\n\r\nn = -7\r\n\r\ns = \"say \\\"hi\\\"\\n\\\\ " + SJIS("表") + "\"\r\n\r\n");
}

TEST(EXTextWriter, NamesAreBareOnlyWhenTheyReadBackAsOneName) {
  // A name is written bare only when the lexer would read it back as that one name; otherwise it
  // is quoted with the string escapes. A leading digit, a blank, a dot, a dash, a keyword, true or
  // a directive forces the quotes.
  struct SCase {
    std::string name;
    std::string written;
  } cases[] = {
      {"abc_D9", "abc_D9"},
      {"_", "_"},
      {SJIS("名前ｱｲ"), SJIS("名前ｱｲ")},
      {"", "\"\""},
      {"9lives", "\"9lives\""},
      {"a b", "\"a b\""},
      {"a.b", "\"a.b\""},
      {"a-b", "\"a-b\""},
      {SJIS("名　前"), "\"" + SJIS("名　前") + "\""},  // a full-width space ends a name
      {"int", "\"int\""},
      {"key", "\"key\""},
      {"true", "\"true\""},
      {"#EX", "\"#EX\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"a\nb", "\"a\\nb\""},
      {"\x81", "\"\""},  // a lone lead byte has no text form
  };
  for (const SCase& c : cases)
    EXPECT_EQ(exfile::WriteEXName(c.name), c.written) << c.name;
}

TEST(EXTextWriter, GroupsArraysTablesAndTrees) {
  // Partial tables and trees are marked with "@" and a key column with "key". Rows are indented by
  // a tab, their cells joined by ", " and each row ended by ";". A table without rows is closed by
  // a lone ";" with no braces.
  CDefineDataFactory set;
  ASSERT_TRUE(set.SetIntValue("tr.g.x", 1));
  ASSERT_TRUE(set.AppendArrayInt("tr.y", 1));
  ASSERT_TRUE(set.AddIntColumn("tr.tab", "a", false));
  ASSERT_TRUE(set.AppendTableInt("tr.tab", 4));
  set.Find("tr")->SetPartial(true);
  ASSERT_TRUE(set.AddIntColumn("t", "id", true));
  ASSERT_TRUE(set.AddStringColumn("t", "na me", false));
  ASSERT_TRUE(set.AppendTableInt("t", 1));
  ASSERT_TRUE(set.AppendTableString("t", "one"));
  ASSERT_TRUE(set.AppendTableInt("t", 2));
  ASSERT_TRUE(set.AppendTableString("t", "two"));
  set.Find("t")->SetPartial(true);
  ASSERT_TRUE(set.AddFloatColumn("e", "w"));
  ASSERT_TRUE(set.AppendArrayInt("l", 1));
  ASSERT_TRUE(set.AppendArrayFloat("l", 2.5f));
  ASSERT_TRUE(set.AppendArrayString("l", "s"));
  set.Find("l")->SetPartial(true);  // not written for arrays
  ASSERT_TRUE(set.SetIntValue("n", 1));
  // The children of "@tr" get one "*\t" per level: g is a node holding only x. The table inside
  // the tree keeps its braces and rows without the prefix.
  EXPECT_EQ(WriteEXText(set),
            "n = 1\r\n\r\n"
            "l = [1, 2.500000, \"s\"]\r\n\r\n"
            "@t(key int id, string \"na me\")\r\n{\r\n\t1, \"one\";\r\n\t2, \"two\";\r\n}\r\n\r\n"
            "e(float w)\r\n;\r\n\r\n"
            "@tr\r\n*\tg\r\n*\t*\tx = 1\r\n*\ty = [1]\r\n*\ttab(int a)\r\n{\r\n\t4;\r\n}\r\n\r\n");
  ExpectRoundTrip(set, "groups");
}

// What the text has no form for is left out or adjusted so that the rest of
// the text still reads.
TEST(EXTextWriter, ContentWithoutATextFormLeavesTheRestReadable) {
  // Only kept, the floats, the text and tree come back. The typeless record, the empty array, the
  // table without columns and the empty tree are left out, while bare, whose array is empty,
  // returns as a node without a value.
  CDefineDataFactory set;
  ASSERT_TRUE(set.SetIntValue("kept", 1));
  Record(set, "none", exfile::kTypeNone);
  Record(set, "emptyArray", exfile::kTypeArray).GetOrCreateArray();
  Record(set, "noColumns", exfile::kTypeTable).GetOrCreateTable();
  Record(set, "emptyTree", exfile::kTypeTree).GetTree();
  CDefineData& tree = Record(set, "tree", exfile::kTypeTree);
  tree.GetTree()->AddChild("bare")->GetOrCreateDefinition(exfile::kNoLine)->SetType(exfile::kTypeArray);
  ASSERT_TRUE(set.SetStringValue("text", "a\r\nb\x81"));
  ASSERT_TRUE(set.SetFloatValue("nan", std::numeric_limits<float>::quiet_NaN()));
  ASSERT_TRUE(set.SetFloatValue("inf", -std::numeric_limits<float>::infinity()));
  const std::string text = WriteEXText(set);
  const std::unique_ptr<CDefineDataFactory> back = ReadBack(text);
  ASSERT_TRUE(back) << text;
  // The string loses its "\r" and its trailing lone lead byte. NaN reads back as 0, and minus
  // infinity reads back as -FLT_MAX.
  EXPECT_EQ(DumpSet(*back), "inf float " + extest::DumpFloat(-FLT_MAX) +
                                "\nkept int 1\nnan float 0\ntext string \"a\nb\"\ntree tree\n  bare\n");
}

TEST(EXTextWriter, FloatsReadBackExactly) {
  // The values cover negative zero, values with no short decimal form, the largest float, the
  // smallest normal float and a subnormal one.
  CDefineDataFactory set;
  const float values[] = {1.5f,        -2.25f,  0.1f,    -0.0f,  1e-7f,       1.2345678f,
                          123456.789f, FLT_MAX, FLT_MIN, 1e-45f, 16777217.0f, 3.0e9f};
  for (size_t i = 0; i < std::size(values); ++i)
    ASSERT_TRUE(set.SetFloatValue("f" + std::to_string(i), values[i]));
  ExpectRoundTrip(set, "floats");
  // The "%f" form stays wherever it reads back.
  EXPECT_NE(WriteEXText(set).find("f3 = -0.000000\r\n"), std::string::npos);
  // For 1e-7 "%f" would give only zeros, so a seventh decimal is written to make the value read
  // back.
  EXPECT_NE(WriteEXText(set).find("f4 = 0.0000001\r\n"), std::string::npos);
}

TEST(EXTextWriter, ExtremeIntegersAndADefinitionNamedDb) {
  CDefineDataFactory set;
  // The lowest and the highest 32-bit ints must read back unchanged.
  ASSERT_TRUE(set.SetIntValue("min", INT32_MIN));
  ASSERT_TRUE(set.SetIntValue("max", INT32_MAX));
  ASSERT_TRUE(set.AppendArrayInt("db", 1));  // after "max = 2147483647" it would be a decibel suffix
  ExpectRoundTrip(set, "integers");
}

TEST(EXTextWriter, ALastShortRowClosesTheTable) {
  CDefineDataFactory set;
  ASSERT_TRUE(set.AddIntColumn("t", "a", false));
  ASSERT_TRUE(set.AddStringColumn("t", "b", false));
  ASSERT_TRUE(set.AppendTableInt("t", 1));
  ASSERT_TRUE(set.AppendTableString("t", "x"));
  ASSERT_TRUE(set.AppendTableInt("t", 2));
  // The last row holds only its first cell, and "}" follows it directly without a ";".
  EXPECT_EQ(WriteEXText(set), "t(int a, string b)\r\n{\r\n\t1, \"x\";\r\n\t2, }\r\n\r\n");
  ExpectRoundTrip(set, "short row");
}

// Content the text cannot hold: the analysis refuses it, or a number cell
// takes its column's type.
TEST(EXTextWriter, WhatTheTextCannotCarry) {
  // Only the int in a float column reads back, as the float 1; the other three texts are refused.
  // In the first case both rows are filled before column b exists, so the row before the last is
  // short, and the text can express a short row only as the last one.
  struct SCase {
    const char* what;
    void (*build)(CDefineDataFactory&);
    bool reads;
  } cases[] = {
      {"a short row before the last",
       [](CDefineDataFactory& s) {
         (void)s.AddIntColumn("t", "a", false);
         (void)s.AppendTableInt("t", 1);
         (void)s.AppendTableInt("t", 2);
         (void)s.AddIntColumn("t", "b", false);
       },
       false},
      {"a string in an int column",
       [](CDefineDataFactory& s) {
         (void)s.AddIntColumn("t", "a", false);
         (void)s.AppendTableString("t", "x");
       },
       false},
      {"a repeated key",
       [](CDefineDataFactory& s) {
         (void)s.AddIntColumn("t", "id", true);
         (void)s.AppendTableInt("t", 1);
         (void)s.AppendTableInt("t", 1);
       },
       false},
      {"an int in a float column",
       [](CDefineDataFactory& s) {
         (void)s.AddFloatColumn("t", "a");
         (void)s.AppendTableInt("t", 1);
       },
       true},
  };
  for (const SCase& c : cases) {
    CDefineDataFactory set;
    c.build(set);
    const std::unique_ptr<CDefineDataFactory> back = ReadBack(WriteEXText(set));
    EXPECT_EQ(back != nullptr, c.reads) << c.what;
    if (back) {
      EXPECT_EQ(DumpSet(*back), "t table (float a)\n  {float 1}\n") << c.what;
    }
  }
}

// ---- random sets ----------------------------------------------------------------------------

class CRandomSet {
public:
  // Every choice comes from an mt19937 seeded by the caller, so a failing seed builds the same set
  // again.
  explicit CRandomSet(uint32_t seed) : m_random(seed) {}

  // Adds up to eight definitions and skips any name already taken. Each is a single value, a list,
  // a table or a tree with even odds, and about one in three is marked partial.
  void Fill(CDefineDataFactory& set) {
    const int count = Below(9);
    for (int i = 0; i < count; ++i) {
      const std::string name = Name(false);
      if (set.Find(name))
        continue;
      CDefineData& record = *set.GetOrCreate(name, exfile::kNoLine);
      switch (Below(4)) {
        case 0:
          SingleValue(record);
          break;
        case 1:
          List(record);
          break;
        case 2:
          Table(record);
          break;
        default:
          record.SetType(exfile::kTypeTree);
          Nodes(*record.GetTree(), 1);
          break;
      }
      record.SetPartial(Below(3) == 0);
    }
  }

private:
  // Returns a uniform int in [0, n - 1]; n must be at least 1.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

  // Names from pieces that need quoting and pieces that do not.
  std::string Name(bool nodeName) {
    static const std::vector<std::string> kPieces = {"a",  "Z",   "_",        "x9",   "7",        " ",  "-",
                                                     "\\", "int", "true",     "db",   "#",        "/*", "//",
                                                     "\n", "\t",  SJIS("名"), "\xB1", SJIS("　"), "::", "@"};
    std::string name;
    const int pieces = 1 + Below(3);
    for (int i = 0; i < pieces; ++i)
      name += kPieces[static_cast<size_t>(Below(static_cast<int>(kPieces.size())))];
    if (nodeName && Below(5) == 0)
      name += ".";  // node names may hold a point
    return name;
  }

  // Builds up to eleven characters. One pick in six is a two-byte character, one in six is one of
  // eight marks that need escaping or open comments, and the rest are printable ASCII from 0x20 to
  // 0x7E.
  std::string Text() {
    std::string text;
    const int length = Below(12);
    for (int i = 0; i < length; ++i) {
      switch (Below(6)) {
        case 0:  // a two-byte character, also with a quote or backslash second
        {
          static const char kTrails[] = {0x40, 0x5C, 0x22, 0x7E, static_cast<char>(0x80), static_cast<char>(0xFC)};
          // Lead bytes come from 0x81 to 0x9F or from 0xE0 to 0xEF.
          text += static_cast<char>(Below(2) ? 0x81 + Below(0x1F) : 0xE0 + Below(0x10));
          text += kTrails[Below(static_cast<int>(sizeof kTrails))];
          break;
        }
        case 1:
          text += "\"\\\n\t/*#."[Below(8)];
          break;
        default:
          text += static_cast<char>(0x20 + Below(0x5F));
          break;
      }
    }
    return text;
  }

  // Random bit patterns are drawn until one is finite, so subnormals and extremes occur. Half of
  // the results are replaced by a multiple of 1/8 between -125 and 125.
  float AnyFloat() {
    for (;;) {
      const uint32_t bits = static_cast<uint32_t>(m_random());
      float value;
      std::memcpy(&value, &bits, sizeof value);
      if (std::isfinite(value))
        return Below(2) ? value : static_cast<float>(Below(2001) - 1000) / 8.0f;
    }
  }

  // Type 1 gets a random int over the whole 32-bit range, type 2 gets a float, and any other type
  // gets a string.
  void Value(CDefineData& record, int type) {
    record.SetType(type);
    if (type == exfile::kTypeInt)
      record.SetInt(static_cast<int32_t>(m_random()));
    else if (type == exfile::kTypeFloat)
      record.SetFloat(AnyFloat());
    else
      record.SetString(Text());
  }
  void SingleValue(CDefineData& record) { Value(record, 1 + Below(3)); }

  // Makes one to five elements of mixed types, never an empty list, since an empty array is not
  // written.
  void List(CDefineData& record) {
    record.SetType(exfile::kTypeArray);
    const int count = 1 + Below(5);
    for (int i = 0; i < count; ++i)
      Value(*record.GetOrCreateArray()->AddElement(exfile::kNoLine), 1 + Below(3));
  }

  // Makes one to four columns, and half of the tables get a key column of type int or string. A
  // repeated column name grows "_" until it is new.
  void Table(CDefineData& record) {
    record.SetType(exfile::kTypeTable);
    exfile::CDefineDataTable& table = *record.GetOrCreateTable();
    const int columns = 1 + Below(4);
    const int keyColumn = Below(2) ? Below(columns) : -1;
    for (int c = 0; c < columns; ++c) {
      std::string name = Name(false);
      while (table.Columns().Contains(name))
        name += "_";
      exfile::CFormatData& column = *table.Columns().GetOrAdd(name);
      column.SetType(c == keyColumn ? (Below(2) ? exfile::kTypeInt : exfile::kTypeString) : 1 + Below(3));
      column.SetKey(c == keyColumn);
    }
    const int rows = Below(5);
    for (int r = 0; r < rows; ++r) {
      exfile::CDefineDataArray& row = *table.AddRow();
      // The last row may stop early (after its key, when there is one).
      const int cells = r + 1 == rows && Below(3) == 0 ? std::max(keyColumn + 1, 1 + Below(columns)) : columns;
      for (int c = 0; c < cells; ++c) {
        CDefineData& cell = *row.AddElement(exfile::kNoLine);
        const int type = table.Columns().At(c)->GetType();
        // A key cell gets both an int and a string, so its value stays distinct whichever one its
        // column reads: row 2 holds 2 and "k2".
        if (c == keyColumn) {  // keys stay distinct
          cell.SetType(type);
          cell.SetInt(r * 3 - 4);
          cell.SetString("k" + std::to_string(r));
        } else {
          // A string column may hold numbers: they keep their own type.
          Value(cell, type == exfile::kTypeString && Below(3) == 0 ? 1 + Below(2) : type);
        }
      }
    }
  }

  // Adds one to four children and skips any name already present. Kind 0 is a group, which gets
  // children of its own three times in four; kinds 1 to 3 are a value, a list or a table.
  void Nodes(CDefineDataTree& node, int depth) {
    const int count = 1 + Below(4);
    for (int i = 0; i < count; ++i) {
      const std::string name = Name(true);
      if (node.FindChild(name))
        continue;
      CDefineDataTree& child = *node.AddChild(name);
      // Fill starts at depth 1, so only nodes at depths 1 to 3 can be groups, and nesting stops at
      // four levels.
      const int kind = depth < 4 ? Below(5) : 1 + Below(3);
      if (kind == 0) {
        if (Below(4))
          Nodes(child, depth + 1);  // else a node that holds nothing
        continue;
      }
      CDefineData& definition = *child.GetOrCreateDefinition(exfile::kNoLine);
      if (kind == 1)
        SingleValue(definition);
      else if (kind == 2)
        List(definition);
      else
        Table(definition);
    }
  }

  std::mt19937 m_random;
};

TEST(EXTextWriter, RandomSetsReadBackEqual) {
  // Tries three hundred seeds and stops at the first failing one, so a single seed is reported.
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    CDefineDataFactory set;
    CRandomSet(seed).Fill(set);
    ExpectRoundTrip(set, "seed " + std::to_string(seed));
    if (HasFailure())
      break;
  }
}

// ---- files -------------------------------------------------------------------------------

class EXTextFileTest : public extest::CEXFolderTest {
protected:
  // The global save folder is replaced by the test folder's "save", written with a trailing
  // backslash. TearDown restores it before the base fixture tears down.
  void SetUp() override {
    CEXFolderTest::SetUp();
    m_savedFolder = globals::SaveFolder();
    MakeFolder("save");
    globals::SaveFolder() = EnginePath("save") + "\\";
  }
  void TearDown() override {
    globals::SaveFolder() = m_savedFolder;
    CEXFolderTest::TearDown();
  }

  std::string m_savedFolder;
};

TEST_F(EXTextFileTest, WritesFilesInsideAndOutsideTheSaveFolder) {
  CDefineDataFactory set;
  ASSERT_TRUE(set.SetIntValue("a", 5));
  EXPECT_TRUE(exfile::WriteEXTextFile(set, EnginePath("out.txtex")));
  EXPECT_EQ(Read("out.txtex"), "a = 5\r\n\r\n");
  // In the save folder, named in another letter case.
  EXPECT_TRUE(exfile::WriteEXTextFile(set, EnginePath("SAVE\\in.txtex")));
  EXPECT_EQ(Read("save/in.txtex"), "a = 5\r\n\r\n");
  // A missing folder is not created, whether inside or outside the save folder, and the write
  // fails.
  EXPECT_FALSE(exfile::WriteEXTextFile(set, EnginePath("missing\\out.txtex")));
  EXPECT_FALSE(exfile::WriteEXTextFile(set, EnginePath("save\\missing\\out.txtex")));
}

}  // namespace
