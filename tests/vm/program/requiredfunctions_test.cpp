/*
 * Tests CRequiredFunctions, which looks up functions a loaded program must provide and checks
 * their return type and parameter words, together with the parameter query helpers. The fixture
 * assembles kProgram before each test. Each registration reports through a CRecordingNoticeSink,
 * so every mismatch message can be compared exactly. One test edits an assembled program by hand
 * to reach the checks that follow the signature lookup.
 */
#include "vm/program/requiredfunctions.h"

#include <gtest/gtest.h>

#include "tests/vm/program/programfixtures.h"

namespace qeb43vm {
namespace {

using testing::Sjis;

// Function "0" has a digit for a name, Wrong returns int so a float request mismatches, and Mixed
// combines ref, wrapped and struct parameters.
const char* const kProgram = R"(
struct Point
end
func message void
  arg int a
  arg int b
  arg string text
  Return
end
func OnRef void
  arg ref int value
  Return
end
func Mixed int
  arg int a
  arg ref float b
  arg float& c
  arg Point p
  Return
end
func Wrong int
  arg int a
  Return
end
func "0" void
  Return
end
)";

class RequiredFunctions : public ::testing::Test {
protected:
  void SetUp() override {
    m_loaded = testing::LoadSource(kProgram);
    ASSERT_TRUE(m_loaded.ok);
  }
  const CAinFile& Image() const { return *m_loaded.image; }

  testing::SLoaded m_loaded;
};

TEST_F(RequiredFunctions, RegistersInOrderAndChecksWordByWord) {
  CRequiredFunctions table;
  CRecordingNoticeSink errors;
  // Parameters are given as type codes: 10, 10, 12 are int, int, string, as in the type table of
  // the ObjType tests.
  EXPECT_TRUE(table.Register(Image(), "message", kTypeVoid, {10, 10, 12}, errors));
  EXPECT_TRUE(table.Register(Image(), "OnRef", kTypeVoid, {kTypeRefInt}, errors));
  EXPECT_TRUE(table.Register(Image(), "0", kTypeVoid, {}, errors));
  EXPECT_TRUE(errors.Texts().empty());
  // Entries are indexed in registration order.
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table.Get(0), Image().FindFunction("message"));
  EXPECT_EQ(table.Get(1), Image().FindFunction("OnRef"));
  // Index 3 is one past the last of three entries and yields null.
  EXPECT_EQ(table.Get(3), nullptr);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  // Ref int expands to 18 followed by a 0 word, int stays the single word 10, and the wrap code
  // also gains a trailing 0 word.
  EXPECT_EQ(ExpandParameterWords({kTypeRefInt, kTypeInt, kTypeWrap}), (std::vector<int32_t>{18, 0, 10, 82, 0}));
}

TEST_F(RequiredFunctions, MismatchesReportTheirMessage) {
  struct SRow {
    const char* what;
    const char* name;
    int32_t returnType;
    std::vector<int32_t> parameters;
    std::string message;
  };
  // Asking for message with two ints fails exactly like an unknown name, since the lookup goes by
  // the whole signature. The return-type message gives the requested code 11 and the implemented
  // code 10.
  const SRow rows[] = {
      {"one parameter more is a different signature",
       "message",
       kTypeVoid,
       {10, 10},
       Sjis("関数【 message 】の情報取得に失敗しました")},
      {"unknown name", "Nowhere", kTypeVoid, {}, Sjis("関数【 Nowhere 】の情報取得に失敗しました")},
      {"return type",
       "Wrong",
       kTypeFloat,
       {10},
       Sjis("関数【 Wrong 】の戻り値の型が一致しません\n要求型 = 11, 実装型 = 10")},
  };
  for (const SRow& row : rows) {
    CRequiredFunctions table;
    CRecordingNoticeSink errors;
    EXPECT_FALSE(table.Register(Image(), row.name, row.returnType, row.parameters, errors)) << row.what;
    ASSERT_EQ(errors.Texts().size(), 1u) << row.what;
    EXPECT_EQ(errors.Texts()[0], row.message) << row.what;
    // A failed registration adds no entry.
    EXPECT_EQ(table.Count(), 0) << row.what;
  }
}

// Checks past the signature lookup need a function whose signature text
// matches while its words differ; a file can hold such a function.
TEST(RequiredFunctionWords, WordCountAndTypeMismatchesAfterTheLookup) {
  // Three one-int functions, to be edited into shapes that assembly alone does not produce.
  ainwriter::SProgram p = testing::Assemble(
      "func F void\n arg int a\n Return\nend\nfunc G void\n arg int a\n Return\nend\n"
      "func H void\n arg int a\n Return\nend\n");
  // F: "F(int)" but two argument words (the second a placeholder).
  p.functions[0].variables.push_back(ainwriter::MakeVariable("<void>", CObjType(kTypeVoid)));
  p.functions[0].argumentCount = 2;
  // G: "G(int)" where the parameter is a struct that happens to be named int.
  qeb43vm::SStruct named;
  named.name = "int";
  p.structs.push_back(named);
  p.functions[1].variables[0].type = CObjType(kTypeStruct, 0);
  // H: "H(unknown_type?)", which an expected option parameter's text matches.
  CObjType option(kTypeOption);
  option.AddSubType(CObjType(kTypeVoid));
  p.functions[2].variables[0].type = option;
  // The edited program is written and loaded directly, so no assembly step interferes with these
  // shapes.
  const auto loaded = testing::LoadBytes(ainwriter::WriteFile(p));
  ASSERT_TRUE(loaded.ok);
  struct SRow {
    const char* name;
    std::vector<int32_t> parameters;
    std::string message;
  };
  // The argument count compares 1 against the 2 words of F. The first argument of G is numbered
  // from 1 and compares int 10 with struct 13. An option in the expected list is refused even
  // though the text of H matches.
  const SRow rows[] = {
      {"F", {10}, Sjis("関数【 F 】の引数の数が一致しません\n要求数 = 1, 実装数 = 2")},
      {"G", {10}, Sjis("関数【 G 】の第1引数の型が一致しません\n要求型 = 10, 実装型 = 13")},
      {"H", {kTypeOption}, Sjis("関数【 H 】の引数の型にnull許容型が指定されましたが、この型は利用できません")},
  };
  for (const SRow& row : rows) {
    CRequiredFunctions table;
    CRecordingNoticeSink errors;
    EXPECT_FALSE(table.Register(*loaded.image, row.name, kTypeVoid, row.parameters, errors)) << row.name;
    ASSERT_EQ(errors.Texts().size(), 1u) << row.name;
    EXPECT_EQ(errors.Texts()[0], row.message) << row.name;
  }
}

TEST_F(RequiredFunctions, ParameterQueriesWalkParametersNotWords) {
  std::vector<int32_t> types;
  ASSERT_TRUE(GetParameterTypes(Image(), "Mixed", types));
  // There is one entry per parameter: ref float and float& both report 19, and the struct reports
  // 13.
  EXPECT_EQ(types, (std::vector<int32_t>{10, 19, 19, 13}));
  EXPECT_FALSE(GetParameterTypes(Image(), "Missing", types));

  const SVariable* p = GetParameter(Image(), "Mixed", 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "p");
  // Index 2 names c even though the ref parameter before it spans more than one word.
  EXPECT_EQ(GetParameter(Image(), "Mixed", 2)->name, "c");
  EXPECT_EQ(GetParameter(Image(), "Mixed", 4), nullptr);
  // Indexes past the end, negative indexes and unknown functions all yield null.
  EXPECT_EQ(GetParameter(Image(), "Mixed", -1), nullptr);
  EXPECT_EQ(GetParameter(Image(), "Missing", 0), nullptr);
}

}  // namespace
}  // namespace qeb43vm
