// The EX definition grammar and value expressions: what texts give, and the
// exact log lines of the texts that fail.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/exdata/text/textfixture.h"

namespace {

using extest::AnalyseText;
using extest::PlainLine;
using extest::SAnalysed;
using extest::TokenLine;

// Analyses the text and requires both success and an empty log. On failure the message shows the
// text and the log, and the result is returned for value checks.
SAnalysed Ok(const std::string& text) {
  SAnalysed analysed = AnalyseText(text);
  EXPECT_TRUE(analysed.ok) << text << "\n" << analysed.log;
  EXPECT_EQ(analysed.log, "") << text;
  return analysed;
}

// ---- values and expressions -------------------------------------------------------------

TEST(EXTextValues, LiteralsSignsCastsAndExpressions) {
  // Worked results: Div 7/2 is the int 3, and CastAfter casts after that integer division, giving
  // 3.0. Shifts are written as two separated tokens, so (2 < < 3) is 16 and (-16 > > 2) is -4. Mix
  // is (1+6-4)^1|8 = 10. Mod truncates toward zero to -1. Wrap overflows to INT32_MIN. CastIn
  // casts only 2.5, giving 2 + 1.
  const SAnalysed a =
      Ok("I = 12\nF = 2.5f\nS = \"text\"\nN = -3\nP = +4\nH = 0x10\nB = true\n"
         "CastInt = int 2.9\nCastFloat = float 3\n"
         "Div = (7 / 2)\nCastAfter = float (7 / 2)\nRealDiv = (7 / 2.0)\nTrunc = int (3.9)\nNeg = -(3.9)\n"
         "Unary = (- - 5)\nShift = (2 < < 3)\nRight = (-16 > > 2)\nMix = (1 + 2 * 3 - (4 & 6) ^ 1 | 8)\n"
         "Mod = (-7 % 3)\nNot = (~0)\nHalf = (7 / 0.5)\nWrap = (2147483647 + 1)\nCastIn = (int 2.5 + 1)\n");
  // Type 1 is int and 2 is float. asInt and asFloat are the same record read as each type.
  struct SCase {
    const char* name;
    int type;
    int32_t asInt;
    float asFloat;
  } cases[] = {
      {"I", 1, 12, 12.0f},       {"F", 2, 2, 2.5f},         {"N", 1, -3, -3.0f},
      {"P", 1, 4, 4.0f},         {"H", 1, 16, 16.0f},       {"B", 1, 1, 1.0f},
      {"CastInt", 1, 2, 2.0f},   {"CastFloat", 2, 3, 3.0f}, {"Div", 1, 3, 3.0f},
      {"CastAfter", 2, 3, 3.0f}, {"RealDiv", 2, 3, 3.5f},   {"Trunc", 1, 3, 3.0f},
      {"Neg", 2, -3, -3.9f},     {"Unary", 1, 5, 5.0f},     {"Shift", 1, 16, 16.0f},
      {"Right", 1, -4, -4.0f},   {"Mix", 1, 10, 10.0f},     {"Mod", 1, -1, -1.0f},
      {"Not", 1, -1, -1.0f},     {"Half", 2, 14, 14.0f},    {"Wrap", 1, INT32_MIN, -2147483648.0f},
      {"CastIn", 1, 3, 3.0f},
  };
  // Each record is read both ways, so float records must read as truncated ints (Neg -3.9 gives
  // -3) and int records as floats.
  for (const SCase& c : cases) {
    EXPECT_EQ(a.Type(c.name), c.type) << c.name;
    EXPECT_EQ(a.Int(c.name), c.asInt) << c.name;
    EXPECT_FLOAT_EQ(a.Float(c.name), c.asFloat) << c.name;
  }
  EXPECT_EQ(a.Text("S"), "text");
  // Lines count from 1, one per definition.
  EXPECT_EQ(a.Find("I")->GetLine(), 1);
  EXPECT_EQ(a.Find("F")->GetLine(), 2);
}

// A value followed by db becomes a float gain. -6 db is 10^(-6/20) ≈ 0.501187, while 3 db and 0 db
// both give 1.0 and -100 db gives exactly 0.
TEST(EXTextValues, Decibels) {
  const SAnalysed a = Ok("Quiet = -6 db\nLoud = 3 db\nSilent = -100 db\nZero = 0 db\n");
  EXPECT_EQ(a.Type("Quiet"), 2);
  EXPECT_NEAR(a.Float("Quiet"), 0.501187f, 1e-5f);
  EXPECT_EQ(a.Float("Loud"), 1.0f);
  EXPECT_EQ(a.Float("Silent"), 0.0f);
  EXPECT_EQ(a.Float("Zero"), 1.0f);
}

// Each failing value logs its own message, then the line naming definition A. A single "<", a zero
// divisor and (5 % 0.5) all fail as calculation errors at the closing parenthesis.
TEST(EXTextValues, BadValuesAndTheirLines) {
  extest::ExpectFailures({
      {"A = string 5", TokenLine(1, "string", "【string】【key】への明示的型変換は行えません") +
                           TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = -", PlainLine("符号のみは定義できません") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = int", TokenLine(1, "int", "型のみは定義できません") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = (1 / 0)", TokenLine(1, ")", "式の計算に失敗しました") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = (5 % 0.5)", TokenLine(1, ")", "式の計算に失敗しました") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = (2 < 3)", TokenLine(1, ")", "式の計算に失敗しました") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = (1 + 2", PlainLine("式の構文が正しくありません") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = name", TokenLine(1, "name", "定義の右辺が不正です") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A =", PlainLine("ファイルが=で終了しています") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = ::X", TokenLine(1, "X", "定義の右辺が不正です") + TokenLine(1, "A", "定義の解析に失敗しました")},
  });
}

// ---- definitions --------------------------------------------------------------------------

TEST(EXTextDefinitions, NamesDirectivesAndTheirErrors) {
  // The #gamename, #EX and #EOF directives create no records. Quoted names may hold spaces, and
  // Shift-JIS names are found by their converted bytes.
  const SAnalysed a = Ok("#gamename \"Game\"\n#EX\n\"quoted name\" = 1\n名前 = 2\n#EOF\n");
  EXPECT_EQ(a.Int("quoted name"), 1);
  EXPECT_EQ(a.Int(extest::ToSJIS("名前")), 2);
  EXPECT_EQ(Ok("#gamename anything").set->Size(), 0u);

  // Unlike bad values, these name errors log a single line with no second "definition failed"
  // line.
  extest::ExpectFailures({
      {"A = 1\nA = 2", TokenLine(2, "A", "定義名が重複しています")},
      {"1 = 2", TokenLine(1, "1", "定義データは 必ず定義名から記述してください")},
      {"@", PlainLine("定義データは 必ず定義名から記述してください")},
      {"A", TokenLine(1, "A", "定義名の後が書かれていません")},
      {"A B", TokenLine(1, "A", "定義名の後は【=】【(】【*】のみ有効です")},
      {"@A = 1", TokenLine(1, "A", "@属性を付加できるのはツリー定義と２次元配列定義のみです")},
      {"\"a.b\" = 1", TokenLine(1, "a.b", "定義名にはドット【.】を含めないでください")},
      {"@T * a = 1\nT(int x) {\n1\n}", TokenLine(2, "T", "@属性の同名定義がありますが定義タイプが異なっています")},
  });
  // Definitions before the failing one stay.
  EXPECT_EQ(AnalyseText("A = 1\nB = x").Int("A"), 1);
}

// A trailing comma is accepted, and elements keep their own types: A is type 5, its element 1 is a
// string (3) and its element 2 the float 3.5.
TEST(EXTextDefinitions, Arrays) {
  const SAnalysed a = Ok("A = [1, \"two\", 3.5, ]\nB = [-1]\n");
  ASSERT_EQ(a.Type("A"), 5);
  exfile::CDefineDataArray* array = a.Find("A")->AsArray();
  ASSERT_EQ(array->GetCount(), 3);
  EXPECT_EQ(array->GetType(1), 3);
  EXPECT_EQ(array->GetFloat(2, 0), 3.5f);
  EXPECT_EQ(a.Find("B")->AsArray()->GetInt(0, 0), -1);

  extest::ExpectFailures({
      {"A = []", TokenLine(1, "[", "配列にデータが記入されていません") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = [1 2]",
       TokenLine(1, "[", "配列定義の最後は]で終わらせてください") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = [1,", TokenLine(1, "[", "配列定義が不正です") + TokenLine(1, "A", "定義の解析に失敗しました")},
      {"A = [x]",
       TokenLine(1, "x", "配列にデータが記入されていません") + TokenLine(1, "A", "定義の解析に失敗しました")},
  });
}

// Omitted cells take their column's default. Row "2" gets "none", 0.5 and 7, and the empty cell in
// row 3 gets "none". FindRowByInt returns the 0-based row, so key 3 is row 2. A table ending in
// ";" has zero rows.
TEST(EXTextDefinitions, TablesWithDefaultsAndKeys) {
  const SAnalysed a =
      Ok("T(key int id, string name = \"none\", float w = 0.5, int n = 7)\n"
         "{\n"
         "  1, \"one\", 1.5, 2\n"
         "  2\n"
         "  3, , 2, ;\n"
         "  4, \"four\",\n"
         "}\n"
         "Empty(int a) ;\n");
  exfile::CDefineDataTable* table = a.Find("T")->AsTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetRowCount(), 4);
  EXPECT_EQ(table->GetColumnCount(), 4);
  common::CStringWrapper text;
  table->GetString(&text, 1, 1, "");
  EXPECT_EQ(text.str(), "none");
  EXPECT_EQ(table->GetFloat(1, 2, 0), 0.5f);
  EXPECT_EQ(table->GetInt(1, 3, 0), 7);
  table->GetString(&text, 2, 1, "");
  EXPECT_EQ(text.str(), "none");
  EXPECT_EQ(table->GetType(2, 2), 2);  // a number in a float column becomes a float
  EXPECT_EQ(table->GetFloat(2, 2, 0), 2.0f);
  EXPECT_EQ(table->GetInt(3, 3, 0), 7);
  EXPECT_EQ(table->FindRowByInt(3), 2);
  EXPECT_EQ(table->Columns().At(1)->GetType(), 3);
  EXPECT_TRUE(table->Columns().At(0)->IsKey());
  EXPECT_EQ(a.Find("T")->GetLine(), 1);
  EXPECT_EQ(table->GetRow(2)->GetElement(0)->GetLine(), 5);
  ASSERT_NE(a.Find("Empty")->AsTable(), nullptr);
  EXPECT_EQ(a.Find("Empty")->AsTable()->GetRowCount(), 0);

  // Defaults decide a column's type: a string default makes a string column,
  // a number given to a string column keeps its own type.
  const SAnalysed typed = Ok("T(int a = \"s\", string b = 5, int c)\n{\n,,1\n}\n");
  const exfile::CDefineDataTable* t = typed.Find("T")->AsTable();
  EXPECT_EQ(t->Columns().At(0)->GetType(), 3);
  EXPECT_EQ(t->Columns().At(1)->GetType(), 1);
  EXPECT_EQ(t->Columns().At(1)->GetIntDefault(), 5);
}

TEST(EXTextDefinitions, TableErrors) {
  const std::string fail = "２次元配列定義の解析に失敗しました";
  extest::ExpectFailures({
      {"T(int a, int b) {\n1, 2; 3, 4\n}", TokenLine(2, "3",
                                                     "指定されたフォーマット数以上の値が１行に記述されています。テーブ"
                                                     "ル定義は１行に１フォーマット列単位で記述して下さい。") +
                                               TokenLine(1, "T", fail)},
      {"T(int a) {\n1, 2\n}", TokenLine(2, "2",
                                        "指定されたフォーマット数以上の値が１行に記述されています。テーブル定義は１行に"
                                        "１フォーマット列単位で記述して下さい。") +
                                  TokenLine(1, "T", fail)},
      {"T(int a = 1, int b = 2) {\n1\n}",
       TokenLine(1, ")", "テーブル定義のフォーマット全てにデフォルト値を設定することはできません") +
           TokenLine(1, "T", fail)},
      {"T(key int a = 1, int b) {\n1\n}",
       TokenLine(1, "=", "キーに初期値を与えることはできません") + TokenLine(1, "T", fail)},
      {"T(int a, int b) {\n1\n}",
       TokenLine(2, ";",
                 "2列目が省略されていますが、デフォルト値が設定されていません。値／デフォルト値を設定してください。") +
           TokenLine(1, "T", fail)},
      {"T(int a) {\n\"s\"\n}",
       TokenLine(2, "s", "stringにstring以外の型を代入しようとしています") + TokenLine(1, "T", fail)},
      {"T(int a) {\n}", PlainLine("テーブル定義のデータがありませんでした") + TokenLine(1, "T", fail)},
      {"T(int a)", PlainLine("テーブル定義のデータがありませんでした") + TokenLine(1, "T", fail)},
      {"T(int a) {\n1", PlainLine("テーブル定義の構文が正しくありません") + TokenLine(1, "T", fail)},
      {"T(int a) {\n1 2\n}", TokenLine(2, "2", "テーブル定義の構文が正しくありません") + TokenLine(1, "T", fail)},
      {"T() {\n1\n}", TokenLine(1, ")", "フォーマットの宣言が不正です") + TokenLine(1, "T", fail)},
      {"T(int a, int a) {\n1\n}",
       TokenLine(1, "a", "２次元配列のフォーマット名が重複しています") + TokenLine(1, "T", fail)},
      {"T(key int a, key int b) {\n1\n}",
       TokenLine(1, "b", "２次元配列のフォーマットに２つ目のキーが出現しました") + TokenLine(1, "T", fail)},
      {"T(int 5) {\n1\n}", TokenLine(1, "5", "フォーマット名がありませんでした") + TokenLine(1, "T", fail)},
      {"T(int a b) {\n1\n}", TokenLine(1, "b", "フォーマットの宣言が不正です") + TokenLine(1, "T", fail)},
      {"T(int a = 1 b) {\n1\n}",
       TokenLine(1, "b", "フォーマット定義の構文が正しくありません【,】【)】のみ有効です") + TokenLine(1, "T", fail)},
      {"T(int", PlainLine("フォーマットに定義名がありませんでした") + TokenLine(1, "T", fail)},
      {"T(key", PlainLine("２次元配列のkeyに型を割り当ててください") + TokenLine(1, "T", fail)},
  });
  // Duplicate keys name the line of each cell, without a written text.
  const SAnalysed keys = AnalyseText("T(key int a) {\n5\n5\n}");
  EXPECT_FALSE(keys.ok);
  const std::string line = SJIS("テーブルのキー値が重複しています【値：5】");
  EXPECT_EQ(keys.log,
            SJIS("　   2行目: ") + line + "\n" + SJIS("　   3行目: ") + line + "\n" + TokenLine(1, "T", fail));
}

TEST(EXTextDefinitions, PartialTables) {
  const SAnalysed a = Ok("@T(key int id, int v = 0) {\n1\n}\n@T(key int id, int v = 0) {\n2, 5\n}\n");
  exfile::CDefineDataTable* table = a.Find("T")->AsTable();
  ASSERT_EQ(table->GetRowCount(), 2);
  EXPECT_EQ(table->GetInt(1, 1, -1), 5);
  EXPECT_EQ(table->FindRowByInt(2), 1);

  const SAnalysed differs = AnalyseText("@T(int a, int v = 0) {\n1\n}\n@T(int a, int v = 1) {\n2\n}\n");
  EXPECT_FALSE(differs.ok);
  EXPECT_EQ(differs.log, PlainLine("パーシャル２次元配列のフォーマットが一致していません") +
                             TokenLine(4, "T", "２次元配列定義の解析に失敗しました"));
  // Continued without "@": the second occurrence of a table fails.
  const SAnalysed plain = AnalyseText("@T(int a) {\n1\n}\nT(int a) {\n2\n}\n");
  EXPECT_FALSE(plain.ok);
  EXPECT_EQ(plain.log, PlainLine("パーシャルでない２次元配列が重複しています") +
                           TokenLine(4, "T", "２次元配列定義の解析に失敗しました"));
}

// The number of asterisks gives a node's depth. A node written without "=" groups others and holds
// no definition. Quoted segments in a path keep their dot, as in R."g.h".
TEST(EXTextDefinitions, Trees) {
  const SAnalysed a =
      Ok("R * a = 1\n"
         "  * b\n"
         "  ** c = \"x\"\n"
         "  ** d (key int v)\n"
         "  {\n"
         "    5\n"
         "  }\n"
         "  * f = [1, 2]\n"
         "  * \"g.h\" = 3\n"
         "Next = 4\n");
  EXPECT_EQ(a.Type("R"), 6);
  EXPECT_EQ(a.Int("R.a"), 1);
  EXPECT_EQ(a.Type("R.b"), -1);  // a grouping node holds no definition
  EXPECT_NE(a.set->FindNode("R.b"), nullptr);
  EXPECT_EQ(a.Text("R.b.c"), "x");
  ASSERT_NE(a.Find("R.b.d"), nullptr);
  EXPECT_EQ(a.Find("R.b.d")->AsTable()->FindRowByInt(5), 0);
  EXPECT_EQ(a.Type("R.f"), 5);
  EXPECT_EQ(a.Int("R.\"g.h\""), 3);
  EXPECT_EQ(a.Int("Next"), 4);
  EXPECT_EQ(a.Find("R.a")->GetLine(), 1);  // the line of its "="

  const std::string fail = "ツリー定義の解析に失敗しました";
  // A node may go only one level deeper than the one above it. A node that already holds a value
  // cannot take children, and names must be unique within a level.
  extest::ExpectFailures({
      {"R ** a = 1", TokenLine(1, "a", "ツリー定義は一度に２階層以上深く設定できません") + TokenLine(1, "R", fail)},
      {"R * a = 1\n** b = 2",
       TokenLine(2, "b", "ツリー定義のノードは定義データを宣言することができません") + TokenLine(1, "R", fail)},
      {"R * a = 1\n* a = 2", TokenLine(2, "a", "ツリー定義のノードは、同階層で同じ名前を使用することができません。") +
                                 TokenLine(1, "R", fail)},
      {"R * 5",
       TokenLine(1, "5", "ツリー定義のノードは 必ず【定義名】【文字列】にしてください") + TokenLine(1, "R", fail)},
      {"R * a *", PlainLine("ツリー定義の階層計算に失敗しました") + TokenLine(1, "R", fail)},
      {"R * a = ", PlainLine("ファイルが=で終了しています") + TokenLine(1, "=", "右辺の取得に失敗しました") +
                       TokenLine(1, "R", fail)},
  });
}

TEST(EXTextDefinitions, PartialTreesMergeAndTheirContinuationsCountOnce) {
  const SAnalysed a = Ok("@R * a = 1\n* g\n** x = 1\n@R * b = 2\n* g\n** y = 2\nR * c = 3\n");
  EXPECT_EQ(a.Int("R.a"), 1);
  EXPECT_EQ(a.Int("R.b"), 2);
  EXPECT_EQ(a.Int("R.g.x"), 1);
  EXPECT_EQ(a.Int("R.g.y"), 2);
  EXPECT_EQ(a.Int("R.c"), 3);
  EXPECT_FALSE(a.Find("R")->IsPartial());

  const SAnalysed third = AnalyseText("@R * a = 1\nR * b = 2\nR * c = 3\n");
  EXPECT_FALSE(third.ok);
  EXPECT_EQ(third.log, TokenLine(3, "R", "定義名が重複しています"));

  const SAnalysed clash = AnalyseText("@R * a = 1\n@R * a = 2\n");
  EXPECT_FALSE(clash.ok);
  EXPECT_EQ(clash.log, PlainLine("ツリー内に同名の定義名【a】が存在します") +
                           PlainLine("ツリー定義【R】のマージに失敗しました") +
                           TokenLine(2, "R", "ツリー定義の解析に失敗しました"));
}

TEST(EXTextDefinitions, TreeNestingIsBounded) {
  // nested(2) gives "R\n* n1\n** n2 = 1\n": each level adds one asterisk and a node name.
  auto nested = [](int depth) {
    std::string text = "R";
    for (int d = 1; d <= depth; ++d)
      text += "\n" + std::string(static_cast<size_t>(d), '*') + " n" + std::to_string(d);
    return text + " = 1\n";
  };
  const int limit = exfile::CEXTextAnalyser::kMaxTreeDepth;
  // Exactly kMaxTreeDepth levels parse, and one more fails with the depth-calculation message.
  EXPECT_TRUE(AnalyseText(nested(limit)).ok);
  const SAnalysed deep = AnalyseText(nested(limit + 1));
  EXPECT_FALSE(deep.ok);
  EXPECT_NE(deep.log.find(extest::ToSJIS("ツリー定義の階層計算に失敗しました")), std::string::npos);
}

}  // namespace
