// The row template the "PartsEngine" listing expands into, on a listing of
// its own: each argument kind read from the records a program passes
// (declared kinds that differ from the passed ones, missing arguments,
// references that name no variable, arrays of the wrong element kind or too
// short), bodies declared from the listing and results written by kind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/format/format.h"
#include "parts/scriptlib/scriptrow.h"
#include "tests/parts/scriptlib/partscall.h"

// clang-format off
#define TEST_ROWS(X)                                                              \
  X(0, TestScalars, kString, kInt, kFloat, kBool, kString)               \
  X(1, TestRefs,    kBool,   kRefInt, kRefBool, kRefFloat, kRefString)   \
  X(2, TestArrays,  kInt,    kIntArray, kFloatArray, kStringArray)       \
  X(3, TestNothing, kVoid)
// clang-format on

namespace partsengine::script {
TEST_ROWS(TAZRE_PARTS_DECLARE_BODY)
}  // namespace partsengine::script

namespace {

// What the array body saw before it wrote.
struct SArraySeen {
  bool intsExist = false;
  int32_t floatsCount = 0;
  bool stringsHaveTwo = false;
  int32_t firstInt = 0;
  int32_t intBeforeStart = -1;
  int32_t intPastEnd = -1;
  bool floatWritten = false;
  bool intsAssigned = false;
};
SArraySeen g_arrays;
int g_nothingCalls = 0;

}  // namespace

namespace partsengine::script {

std::string TestScalars(int32_t number, float real, bool flag, const std::string& text) {
  return common::FormatString("%d|%g|%d|%s", number, double(real), flag ? 1 : 0, text.c_str());
}

bool TestRefs(CRefInt number, CRefBool flag, CRefFloat real, CRefString text) {
  const bool all = number.Exists() && flag.Exists() && real.Exists() && text.Exists();
  number.Set(number.Get() + 1);
  flag.Set(!flag.Get());
  real.Set(real.Get() * 2.0f);
  text.Set(text.Get() + "!");
  return all;
}

int32_t TestArrays(CIntArray ints, CFloatArray floats, CStringArray strings) {
  g_arrays = SArraySeen{};
  g_arrays.intsExist = ints.Exists();
  g_arrays.floatsCount = floats.Count();
  g_arrays.stringsHaveTwo = strings.HasAtLeast(2);
  g_arrays.firstInt = ints.At(0);
  g_arrays.intBeforeStart = ints.At(-1);
  g_arrays.intPastEnd = ints.At(ints.Count());
  const int32_t count = ints.Count();
  g_arrays.intsAssigned = ints.Assign({7, 8, 9});
  g_arrays.floatWritten = floats.SetAt(0, 1.5f);
  std::vector<std::string> texts = strings.Values();
  strings.Assign(std::vector<std::string>(texts.rbegin(), texts.rend()));
  return count;
}

void TestNothing() { ++g_nothingCalls; }

}  // namespace partsengine::script

namespace partsengine {
namespace {

constexpr qeb43vm::SHLLRow kTestRows[] = {TEST_ROWS(TAZRE_PARTS_LIBRARY_ROW)};
constexpr SScriptSignature kTestSignatures[] = {TEST_ROWS(TAZRE_PARTS_SIGNATURE)};

qeb43vm::CHLLValue* TestRowDispatcher(qeb43vm::CHLLValue* result, int index, std::vector<qeb43vm::CHLLArg>* args) {
  return qeb43vm::DispatchHLLRow(kTestRows, result, index, args);
}

using namespace partstest;
using hllharness::CArgBuilder;
using qeb43vm::CHLLValue;

class ScriptRowTest : public ::testing::Test {
protected:
  CHLLValue Call(int index, CArgBuilder args) {
    std::vector<qeb43vm::CHLLArg> records = args.Build();
    return h.Call(&TestRowDispatcher, index, records);
  }

  CHLLHarness h;
};

TEST_F(ScriptRowTest, ScalarsAreReadAsTheListedKindsWhateverThePassedKind) {
  struct SCase {
    const char* what;
    std::function<CArgBuilder(CArgBuilder)> args;
    std::string seen;
  };
  const std::vector<SCase> cases = {
      {"as declared", [](CArgBuilder a) { return a.Int(7).Float(2.5f).Bool(true).String("abc"); }, "7|2.5|1|abc"},
      {"numbers of other kinds", [](CArgBuilder a) { return a.Float(-2.75f).Int(3).Int(0).Int(42); }, "-2|3|0|42"},
      {"texts", [](CArgBuilder a) { return a.String("12").String("1.5").String("x").Bool(true); }, "12|1.5|1|1"},
      {"declared short", [](CArgBuilder a) { return a.Int(5); }, "5|0|0|"},
  };
  for (const SCase& c : cases) {
    const CHLLValue result = Call(0, c.args(h.Args()));
    ASSERT_EQ(result.GetType(), qeb43vm::kTypeString) << c.what;
    EXPECT_EQ(h.ResultText(result), c.seen) << c.what;
  }
}

TEST_F(ScriptRowTest, ReferencesWriteTheirVariablesAndSkipWhatNamesNone) {
  const SSlot number = h.NewIntVariable(5);
  const SSlot flag = h.NewIntVariable(1);
  const SSlot real = h.NewFloatVariable(1.25f);
  const int32_t text = h.NewString("ab");
  CHLLValue result = Call(1, h.Args()
                                 .RefInt(number)
                                 .Ref(qeb43vm::kTypeRefBool, flag)
                                 .Ref(qeb43vm::kTypeRefFloat, real)
                                 .Page(RefStringType(), text));
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool);
  EXPECT_EQ(result.GetValue(), 1);
  EXPECT_EQ(h.ReadSlot(number), 6);
  EXPECT_EQ(h.ReadSlot(flag), 0);
  EXPECT_FLOAT_EQ(SlotFloat(h, real), 2.5f);
  EXPECT_EQ(h.PageText(text), "ab!");

  // A reference that names no variable, and ref ints where a ref bool and a
  // ref float are listed: nothing is written.
  const SSlot other = h.NewFloatVariable(4.0f);
  const SSlot otherInt = h.NewIntVariable(9);
  result = Call(1, h.Args().RefInt(NoVariable()).RefInt(otherInt).RefInt(other).Page(RefStringType(), -1));
  EXPECT_EQ(result.GetValue(), 0);
  EXPECT_EQ(h.ReadSlot(otherInt), 9);
  EXPECT_FLOAT_EQ(SlotFloat(h, other), 4.0f);

  result = Call(1, h.Args());
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool) << "no arguments declared";
  EXPECT_EQ(result.GetValue(), 0);
}

TEST_F(ScriptRowTest, ArraysAreUsedWithinTheirLengthAndOnlyOfTheirElementKind) {
  const int32_t ints = h.NewIntArray({4, 5});
  const int32_t floats = NewFloatArray(h, {0.5f, 0.25f});
  const int32_t strings = h.NewStringArray({"a", "b", "c"});
  CHLLValue result = Call(2, h.Args()
                                 .Page(RefArrayOf(qeb43vm::kTypeInt), ints)
                                 .Page(RefArrayOf(qeb43vm::kTypeFloat), floats)
                                 .Page(RefArrayOf(qeb43vm::kTypeString), strings));
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeInt);
  EXPECT_EQ(result.GetValue(), 2);
  EXPECT_TRUE(g_arrays.intsExist);
  EXPECT_EQ(g_arrays.floatsCount, 2);
  EXPECT_TRUE(g_arrays.stringsHaveTwo);
  EXPECT_EQ(g_arrays.firstInt, 4);
  EXPECT_EQ(g_arrays.intBeforeStart, 0);
  EXPECT_EQ(g_arrays.intPastEnd, 0);
  EXPECT_TRUE(g_arrays.intsAssigned);
  EXPECT_EQ(IntElements(h, ints), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(FloatElements(h, floats), (std::vector<float>{1.5f, 0.25f}));
  EXPECT_EQ(h.ArrayTexts(strings), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_TRUE(h.Host().errors.empty()) << "no access outside an array reached the page";

  // A string array where ints are listed, an empty float array, a string
  // array of one: the ints are missing and stay as they are, nothing is
  // written into the empty array, the short one is short.
  const int32_t notInts = h.NewStringArray({"x"});
  const int32_t empty = NewFloatArray(h, {});
  const int32_t one = h.NewStringArray({"only"});
  result = Call(2, h.Args()
                       .Page(RefArrayOf(qeb43vm::kTypeString), notInts)
                       .Page(RefArrayOf(qeb43vm::kTypeFloat), empty)
                       .Page(RefArrayOf(qeb43vm::kTypeString), one));
  EXPECT_EQ(result.GetValue(), 0);
  EXPECT_FALSE(g_arrays.intsExist);
  EXPECT_FALSE(g_arrays.intsAssigned);
  EXPECT_FALSE(g_arrays.floatWritten);
  EXPECT_FALSE(g_arrays.stringsHaveTwo);
  EXPECT_EQ(h.ArrayTexts(notInts), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(FloatElements(h, empty).empty());
  EXPECT_TRUE(h.Host().errors.empty());

  // No arrays at all: a page number of -1, and an int where an array is listed.
  result = Call(2, h.Args().Page(RefArrayOf(qeb43vm::kTypeInt), -1).Int(ints));
  EXPECT_EQ(result.GetValue(), 0);
  EXPECT_FALSE(g_arrays.intsExist);
  EXPECT_EQ(IntElements(h, ints), (std::vector<int32_t>{7, 8, 9}));
}

TEST_F(ScriptRowTest, AVoidRowAnswersTypeZeroAndTheSignaturesFollowTheListing) {
  g_nothingCalls = 0;
  const CHLLValue result = Call(3, h.Args());
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeVoid);
  EXPECT_EQ(g_nothingCalls, 1);
  EXPECT_EQ(Call(4, h.Args()).GetType(), qeb43vm::kTypeNone) << "past the table";

  EXPECT_STREQ(kTestSignatures[1].name, "TestRefs");
  EXPECT_EQ(kTestSignatures[1].result, kBool);
  EXPECT_EQ(kTestSignatures[1].argumentCount, 4);
  EXPECT_EQ(kTestSignatures[1].arguments[3], kRefString);
  EXPECT_EQ(kTestSignatures[3].argumentCount, 0);
}

}  // namespace
}  // namespace partsengine
