// Calls into a real plug-in module (tests/plugins/hll26.cpp): every argument
// count path up to 26, every result kind, the argument words by declared
// type, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/istring.h"
#include "platform/dynlib.h"
#include "tests/support/buildpaths.h"
#include "tests/support/hllharness.h"
#include "tests/support/pagefixtures.h"
#include "vm/program/ainfile.h"
#include "vm/program/calldll.h"

namespace {

using hllharness::CHLLHarness;
using qeb43vm::CCallDLL;
using qeb43vm::CHLLArg;
using qeb43vm::CObjType;
namespace pf = pagefixtures;

class CallDLLTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test opens the hll26 plug-in module from the build's plug-in folder and resolves three
    // exports it reads back: a call counter, the argument count of the module's last call, and one
    // argument word of that call by position.
    ASSERT_TRUE(m_library.Open(std::string(TAZRE_PLUGIN_DIR) + "/hll26.so")) << m_library.LastError();
    m_calls = reinterpret_cast<int (*)()>(m_library.Symbol("Hll26CallCount"));
    m_lastCount = reinterpret_cast<int (*)()>(m_library.Symbol("Hll26LastCount"));
    m_lastWord = reinterpret_cast<uint64_t (*)(int)>(m_library.Symbol("Hll26LastWord"));
    // Without all three, the later checks would call through a null pointer, so the test stops
    // here.
    ASSERT_TRUE(m_calls && m_lastCount && m_lastWord);
  }

  // A missing export is reported with its name but is not fatal, so each failed lookup in a test
  // reports separately.
  void* Export(const char* name) {
    void* address = m_library.Symbol(name);
    EXPECT_NE(address, nullptr) << name;
    return address;
  }

  // The float's bit pattern lands in the low 32 bits with the upper half zero, which is the form a
  // float takes in a 64-bit argument or result word; 1.5f, for example, becomes 0x3FC00000.
  static uint64_t FloatWord(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
  }

  platform::CDynamicLibrary m_library;
  int (*m_calls)() = nullptr;
  int (*m_lastCount)() = nullptr;
  uint64_t (*m_lastWord)(int) = nullptr;
};

TEST_F(CallDLLTest, TwentySixWordsArriveInOrderForEveryResultKind) {
  uint64_t words[26];
  int32_t expected = 0;
  for (int i = 0; i < 26; ++i) {
    // Odd positions hold negatives: i = 1 gives -2, sign-extended to 0xFFFFFFFFFFFFFFFE, so the
    // module must see the full 64-bit word and not only its low half.
    words[i] = uint64_t(int64_t(i % 2 ? -(i + 1) : i + 1));
    // The expectation weights each argument by its 1-based position: 1*1 + 2*(-2) + 3*3 and so on
    // up to 26.
    expected += (i + 1) * int32_t(int64_t(words[i]));
  }
  // Only the low 32 bits of the returned word carry an int result.
  EXPECT_EQ(int32_t(CCallDLL::DynaCall(26, Export("Sum26"), words, qeb43vm::kTypeInt)), expected);
  ASSERT_EQ(m_lastCount(), 26);
  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(m_lastWord(i), words[i]) << i;

  words[0] = FloatWord(1.5f);
  // With a float result kind the returned word is compared as raw bits against FloatWord, so any
  // conversion through double or int would fail the check.
  const uint64_t floatResult = CCallDLL::DynaCall(26, Export("Float26"), words, qeb43vm::kTypeFloat);
  EXPECT_EQ(floatResult, FloatWord(1.75f)) << "the float's bits, unchanged";

  words[25] = 0;
  EXPECT_EQ(CCallDLL::DynaCall(26, Export("Bool26"), words, qeb43vm::kTypeBool), 0u);
  words[25] = 1;
  EXPECT_EQ(CCallDLL::DynaCall(26, Export("Bool26"), words, qeb43vm::kTypeBool), 1u);

  common::CStringWrapper text("hi");
  // The word holds the address of the IString base rather than of the wrapper, since the string
  // argument is passed as that interface pointer.
  words[0] = reinterpret_cast<uintptr_t>(static_cast<IString*>(&text));
  const char* result =
      reinterpret_cast<const char*>(uintptr_t(CCallDLL::DynaCall(26, Export("String26"), words, qeb43vm::kTypeString)));
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result, "hi!");

  const int before = m_calls();
  EXPECT_EQ(CCallDLL::DynaCall(26, Export("Void26"), words, qeb43vm::kTypeVoid), 0u);
  EXPECT_EQ(m_calls(), before + 1);
  // A zero count still calls the export, and its recorded argument count drops to 0.
  EXPECT_EQ(CCallDLL::DynaCall(0, Export("Nothing"), words, qeb43vm::kTypeVoid), 0u);
  EXPECT_EQ(m_lastCount(), 0);
}

TEST_F(CallDLLTest, UnacceptedResultTypesAndCountsAreNotCalled) {
  globals::ConsoleMode() = true;
  CDebugOutputCapture capture;
  uint64_t words[26] = {};
  const int before = m_calls();
  // Both refusals return 0 before the export runs, which the unchanged counter confirms.
  EXPECT_EQ(CCallDLL::DynaCall(0, Export("Nothing"), words, qeb43vm::kTypeStruct), 0u);
  EXPECT_EQ(CCallDLL::DynaCall(27, Export("Void26"), words, qeb43vm::kTypeVoid), 0u);
  EXPECT_EQ(m_calls(), before);
  const std::vector<std::string> lines = capture.Lines();
  auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
  // The bracket shows the rejected type code, and in the next line the rejected count.
  EXPECT_TRUE(has("CCallDLL::DynaCall() Couldn't receive result object type [13]"));
  EXPECT_TRUE(has("CCallDLL::DynaCall() Couldn't receive number of args [27]"));
  globals::ConsoleMode() = false;
}

TEST_F(CallDLLTest, ArgumentWordsFollowTheDeclaredTypes) {
  CHLLHarness h;
  qeb43vm::SHLLFunction mixed;
  mixed.name = "Mixed";
  mixed.returnType = CObjType(qeb43vm::kTypeInt);
  mixed.procedure = Export("Mixed");
  auto builder = h.Args().Int(-3).Float(2.5f).Bool(true);
  mixed.argumentTypes = builder.Function().argumentTypes;
  std::vector<CHLLArg> args = builder.Build();
  uint64_t result = 0;
  std::string refused;
  // CallModuleFunction turns each argument into a word by its declared type and returns true when
  // the call was made.
  ASSERT_TRUE(qeb43vm::CallModuleFunction(mixed, args, result, refused));
  EXPECT_EQ(int32_t(result), -7);
  EXPECT_EQ(m_lastWord(0), uint64_t(int64_t(-3))) << "ints are sign-extended";
  EXPECT_EQ(m_lastWord(1), FloatWord(2.5f));
  EXPECT_EQ(m_lastWord(2), 1u);
}

TEST_F(CallDLLTest, RefIntWritesAreSeenAtOnceAndMissingVariablesPassNull) {
  CHLLHarness h;
  qeb43vm::SHLLFunction setFive;
  setFive.name = "SetFive";
  setFive.returnType = CObjType(qeb43vm::kTypeInt);
  setFive.argumentTypes = {pf::RefInt()};
  setFive.procedure = Export("SetFive");

  const hllharness::SSlot slot = h.NewIntVariable(0);
  // A ref int argument passes the address of the variable's slot, so the module writes straight
  // into it with no copy-back step.
  std::vector<CHLLArg> args = h.Args().RefInt(slot).Build();
  uint64_t result = 0;
  std::string refused;
  ASSERT_TRUE(qeb43vm::CallModuleFunction(setFive, args, result, refused));
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(h.ReadSlot(slot), 5);

  // The pair {-1, 0} names no variable, so the module receives null and, for this export, answers
  // 0.
  args = h.Args().RefInt({-1, 0}).Build();
  ASSERT_TRUE(qeb43vm::CallModuleFunction(setFive, args, result, refused));
  EXPECT_EQ(result, 0u) << "the module saw a null pointer";
}

TEST_F(CallDLLTest, ParametersWithoutAWordFormAreRefused) {
  CHLLHarness h;
  qeb43vm::SHLLFunction function;
  function.name = "Nothing";
  function.returnType = CObjType(qeb43vm::kTypeVoid);
  function.argumentTypes = {pf::Int(), pf::Delegate(0)};
  function.procedure = Export("Nothing");
  // The delegate argument has no word form, so the whole call is refused before any word is
  // passed.
  std::vector<CHLLArg> args = h.Args().Int(1).Page(pf::Delegate(0), -1).Build();
  const int before = m_calls();
  uint64_t result = 0;
  std::string refused;
  EXPECT_FALSE(qeb43vm::CallModuleFunction(function, args, result, refused));
  EXPECT_EQ(m_calls(), before);
  // refused holds the text of the refused type, and result is set to all ones.
  EXPECT_EQ(refused, pf::Delegate(0).ToText());
  EXPECT_EQ(result, uint64_t(-1));
}

}  // namespace
