// The interpreter's fast paths (fused instruction sequences, plain-value
// calls and returns) against the plain instructions: every program runs once
// without hooks, where the fast paths apply, and once under a trace
// callback, which makes the machine run every instruction on its own.  Both
// runs must end in the same state: result, reports, code offset, stacks and
// pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/fakevmhost.h"
#include "vm/machine/opcodes.h"
#include "vm/machine/predecode.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/program/ainfile.h"

namespace {

using VM = common::CInterfacePtr<qeb43vm::CJaffaVM>;

struct SOutcome {
  bool ok = false;
  std::vector<int32_t> words;
  int reports = 0;
  std::string lastReport;
  int32_t codeOffset = -1;
  int32_t pages = -1;
  size_t stack = 0;
  int32_t depth = -1;
  size_t traced = 0;
  // The heap's numbering: slots, free numbers in order, idle page objects.
  int32_t slots = -1;
  std::vector<int32_t> freeNumbers;
  std::vector<int32_t> idle;
  std::string text;  // the result's text when the function returns a string

  bool operator==(const SOutcome& o) const {
    return ok == o.ok && words == o.words && reports == o.reports && lastReport == o.lastReport &&
           codeOffset == o.codeOffset && pages == o.pages && stack == o.stack && depth == o.depth && slots == o.slots &&
           freeNumbers == o.freeNumbers && idle == o.idle && text == o.text;
  }
};

std::ostream& operator<<(std::ostream& out, const SOutcome& o) {
  out << "ok=" << o.ok << " words=[";
  for (int32_t w : o.words)
    out << w << " ";
  out << "] slots=" << o.slots << " free=" << o.freeNumbers.size() << " text=\"" << o.text << "\"";
  return out << " reports=" << o.reports << " offset=" << o.codeOffset << " pages=" << o.pages << " stack=" << o.stack
             << " depth=" << o.depth << " last=\"" << o.lastReport << "\"";
}

const char* const kMain = "func Main void\nDone:\n  Jump Done\nend\nmain Main\n";

SOutcome RunOnce(const std::string& declarations, const char* function, const std::vector<int32_t>& arguments,
                 bool plain) {
  SOutcome outcome;
  fakevmhost::CFakeVMHost host;
  std::string error;
  bool initialized = false;
  VM vm = fakevmhost::MakeMachine(host, declarations + kMain, error, &initialized);
  EXPECT_TRUE(vm && initialized) << error;
  if (!vm || !initialized)
    return outcome;
  fakevmhost::CTraceRecorder trace;
  auto* hook = common::Query<qeb43vm::IVMSetTraceCallback>(vm.Get());
  if (plain)
    hook->SetTraceCallback(&trace);
  const qeb43vm::SFunction* f = vm->Image().FindFunction(function);
  EXPECT_NE(f, nullptr) << function;
  if (!f)
    return outcome;
  qeb43vm::SRunResult result = vm->RunSubroutine(f, -1, arguments);
  hook->SetTraceCallback(nullptr);
  outcome.ok = result.ok;
  outcome.words = result.words;
  outcome.reports = vm->GetReportCount();
  outcome.lastReport = vm->GetLastReport();
  outcome.codeOffset = vm->GetCodeOffset();
  outcome.pages = vm->Pages().CountPages();
  outcome.stack = vm->StackSize();
  outcome.depth = vm->GetCallDepth();
  outcome.traced = trace.offsets.size();
  outcome.slots = vm->Pages().GetSlotCount();
  outcome.freeNumbers = vm->Pages().GetFreeNumbers();
  for (int32_t kind = 0; kind < qeb43vm::kPageKindCount; ++kind)
    outcome.idle.push_back(vm->Pages().GetIdleCount(kind));
  if (result.ok && result.type == qeb43vm::kTypeString && !result.words.empty())
    if (qeb43vm::CStringPage* page = vm->Pages().GetStringPage(result.words[0]))
      outcome.text = page->Text();
  return outcome;
}

// Runs both ways and compares; returns the fast run's outcome.
SOutcome RunBoth(const std::string& declarations, const char* function, const std::vector<int32_t>& arguments) {
  const SOutcome fast = RunOnce(declarations, function, arguments, false);
  const SOutcome plain = RunOnce(declarations, function, arguments, true);
  EXPECT_GT(plain.traced, 0u) << "the plain run went instruction by instruction";
  EXPECT_EQ(fast, plain) << function;
  return fast;
}

const char* const kFib =
    "func Fib int\n  arg int n\n"
    "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 2\n  IntLess\n  JumpIfZero Recurse\n"
    "  PushLocalPage\n  Push 0\n  Ref 1\n  Return\n"
    "Recurse:\n"
    "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 1\n  IntMinus\n  CallFunc Fib\n"
    "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 2\n  IntMinus\n  CallFunc Fib\n"
    "  IntPlus\n  Return\nend\n";

TEST(FastPaths, RecursionAndLoopsComputeWhatThePlainInstructionsDo) {
  EXPECT_EQ(RunBoth(kFib, "Fib", {15}).words, std::vector<int32_t>{610});
  // Sum of i for i < n with a local-local branch, a local += local, an
  // increment, a local += constant and a decrement.
  const std::string loop =
      "func Sum int\n  arg int n\n  local int i\n  local int s\n  local int down\n"
      "Top:\n"
      "  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  IntLess\n  JumpIfZero End\n"
      "  PushLocalPage\n  Push 2\n  PushLocalPage\n  Push 1\n  Ref 1\n  IntPlusAssign\n  Pop\n"
      "  PushLocalPage\n  Push 3\n  Push 5\n  IntPlusAssign\n  Pop\n"
      "  PushLocalPage\n  Push 3\n  PushLocalPage\n  Push 1\n  Ref 1\n  IntMinusAssign\n  Pop\n"
      "  PushLocalPage\n  Push 3\n  VariableDec\n"
      "  PushLocalPage\n  Push 1\n  VariableInc\n  Jump Top\n"
      "End:\n  PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 3\n  Ref 1\n  IntPlus\n  Return\nend\n";
  // s = 0 + 1 + ... + 99 = 4950; down = 4 * 100 - 4950.
  EXPECT_EQ(RunBoth(loop, "Sum", {100}).words, std::vector<int32_t>{400});
}

TEST(FastPaths, ArrayLoopsAndEarlyReturnsComputeWhatThePlainInstructionsDo) {
  // a[i] = i for i < n, then s += a[i]; both loops step with their jump.
  const std::string arrays =
      "global int g\n"
      "func Arrays int\n  arg int n\n  local array<int> a\n  local int i\n  local int s\n"
      "  PushLocalPage\n  Push 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  ArrayAlloc 1\n  Pop\n"
      "FillTop:\n"
      "  PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  IntLess\n  JumpIfZero FillEnd\n"
      "  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 2\n  Ref 1\n"
      "  Assign 1\n  Pop\n"
      "  PushLocalPage\n  Push 2\n  VariableInc\n  Jump FillTop\n"
      "FillEnd:\n  PushLocalPage\n  Push 2\n  Push 0\n  Assign 1\n  Pop\n"
      // a global looked up between the element reads changes no answer
      "SumTop:\n  PushGlobalPage\n  Push 0\n  Ref 1\n  Pop\n"
      "  PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  IntLess\n  JumpIfZero SumEnd\n"
      "  PushLocalPage\n  Push 3\n  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 2\n  Ref 1\n  Ref 1\n"
      "  IntPlusAssign\n  Pop\n"
      "  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 2\n  Ref 1\n  Ref 1\n  Pop\n"
      "  PushLocalPage\n  Push 2\n  VariableInc\n  Jump SumTop\n"
      "SumEnd:\n  PushLocalPage\n  Push 3\n  Ref 1\n  Return\nend\n"
      // n down to 0 by steps of one with a decrement and its jump
      "func Down int\n  arg int n\n  local int steps\n"
      "DownTop:\n  PushLocalPage\n  Push 0\n  Ref 1\n  Push 0\n  IntGreater\n  JumpIfZero DownEnd\n"
      "  PushLocalPage\n  Push 1\n  VariableInc\n"
      "  PushLocalPage\n  Push 0\n  VariableDec\n  Jump DownTop\n"
      "DownEnd:\n  PushLocalPage\n  Push 1\n  Ref 1\n  Return\nend\n"
      // if (n <= 1) return n in every comparison's form
      "func Early int\n  arg int n\n  arg int other\n"
      "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 1\n  IntLessEqual\n  JumpIfZero Later\n"
      "  PushLocalPage\n  Push 1\n  Ref 1\n  Return\n"
      "Later:\n  PushLocalPage\n  Push 0\n  Ref 1\n  Push 1\n  IntEqual\n  JumpIfNotZero Later\n"
      "  PushLocalPage\n  Push 0\n  Ref 1\n  Return\nend\n";
  EXPECT_EQ(RunBoth(arrays, "Arrays", {100}).words, std::vector<int32_t>{4950});
  EXPECT_EQ(RunBoth(arrays, "Down", {37}).words, std::vector<int32_t>{37});
  EXPECT_EQ(RunBoth(arrays, "Early", {1, 7}).words, std::vector<int32_t>{7});
  EXPECT_EQ(RunBoth(arrays, "Early", {5, 7}).words, std::vector<int32_t>{5});
}

TEST(FastPaths, EveryFusedBranchTakesTheSameWay) {
  const char* const compares[] = {"IntLess",         "IntGreater",  "IntLessEqual",
                                  "IntGreaterEqual", "IntNotEqual", "IntEqual"};
  const char* const jumps[] = {"JumpIfZero", "JumpIfNotZero"};
  for (const char* compare : compares) {
    for (const char* jump : jumps) {
      // Three forms: two locals, a local and a constant, two computed words.
      // Labels are the program's own: each function names its own.
      const auto tail = [&](const std::string& label) {
        return std::string("  ") + compare + "\n  " + jump + " " + label + "\n  Push 0\n  Return\n" + label +
               ":\n  Push 1\n  Return\nend\n";
      };
      const std::string source =
          "func LL int\n  arg int a\n  arg int b\n"
          "  PushLocalPage\n  Push 0\n  Ref 1\n  PushLocalPage\n  Push 1\n  Ref 1\n" +
          tail("TakenLL") +
          "func LC int\n  arg int a\n  arg int b\n"
          "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 0\n" +
          tail("TakenLC") +
          "func WW int\n  arg int a\n  arg int b\n"
          "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 0\n  IntPlus\n  PushLocalPage\n  Push 1\n  Ref 1\n  Push 0\n  "
          "IntMinus\n" +
          tail("TakenWW");
      for (const int32_t a : {-1, 0, 1}) {
        const std::string label = std::string(compare) + " " + jump + " " + std::to_string(a);
        SCOPED_TRACE(label);
        const int32_t b = 0;
        bool truth = false;
        const std::string c = compare;
        if (c == "IntLess")
          truth = a < b;
        if (c == "IntGreater")
          truth = a > b;
        if (c == "IntLessEqual")
          truth = a <= b;
        if (c == "IntGreaterEqual")
          truth = a >= b;
        if (c == "IntNotEqual")
          truth = a != b;
        if (c == "IntEqual")
          truth = a == b;
        const int32_t taken = (std::string(jump) == "JumpIfZero") ? !truth : truth;
        EXPECT_EQ(RunBoth(source, "LL", {a, b}).words, std::vector<int32_t>{taken});
        EXPECT_EQ(RunBoth(source, "LC", {a, b}).words, std::vector<int32_t>{taken});
        EXPECT_EQ(RunBoth(source, "WW", {a, b}).words, std::vector<int32_t>{taken});
      }
    }
  }
}

TEST(FastPaths, SequencesThatCannotRunFusedReportAsThePlainInstructions) {
  // Each function fails inside a sequence that the loader fused; the fast
  // run must stop at the same instruction with the same report.
  const std::string source =
      // a slot outside the page in every local form
      "func RefOut int\n  arg int a\n  PushLocalPage\n  Push 3\n  Ref 1\n  Return\nend\n"
      "func IncOut int\n  arg int a\n  PushLocalPage\n  Push -1\n  VariableInc\n  Push 0\n  Return\nend\n"
      "func PlusOut int\n  arg int a\n  PushLocalPage\n  Push 7\n  Ref 1\n  Push 1\n  IntMinus\n  Return\nend\n"
      "func AssignOut int\n  arg int a\n  PushLocalPage\n  Push 2\n  Push 1\n  IntPlusAssign\n  Pop\n  Push 0\n  "
      "Return\nend\n"
      "func AssignLocalOut int\n  arg int a\n  PushLocalPage\n  Push 0\n  PushLocalPage\n  Push 9\n  Ref 1\n"
      "  IntPlusAssign\n  Pop\n  Push 0\n  Return\nend\n"
      "func BranchOut int\n  arg int a\n  PushLocalPage\n  Push 0\n  Ref 1\n  PushLocalPage\n  Push 4\n  Ref 1\n"
      "  IntEqual\n  JumpIfZero X1\nX1:\n  Push 0\n  Return\nend\n"
      "func ConstBranchOut int\n  arg int a\n  PushLocalPage\n  Push 4\n  Ref 1\n  Push 0\n"
      "  IntEqual\n  JumpIfZero X2\nX2:\n  Push 0\n  Return\nend\n"
      "func CallOut int\n  arg int a\n  PushLocalPage\n  Push 6\n  Ref 1\n  Push 1\n  IntPlus\n  CallFunc RefOut\n"
      "  Return\nend\n"
      // too few words for a sum before a return, a comparison or an assignment
      "func PlusUnderflow int\n  Push 1\n  IntPlus\n  Return\nend\n"
      "func BranchUnderflow int\n  IntLess\n  JumpIfNotZero X3\nX3:\n  Push 0\n  Return\nend\n"
      "func AssignUnderflow int\n  Push 1\n  Assign 1\n  Pop\n  Push 0\n  Return\nend\n"
      "func AssignNoPage int\n  Push 12345\n  Push 0\n  Push 1\n  Assign 1\n  Pop\n  Push 0\n  Return\nend\n"
      // an element past the end, read, stored and summed; a local that names
      // no page (-1) right after another page was looked up; a returned
      // local outside the page behind a constant test
      "func ElementOut int\n  arg int a\n  local array<int> xs\n  local int s\n"
      "  PushLocalPage\n  Push 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  ArrayAlloc 1\n  Pop\n"
      "  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  Ref 1\n  Return\nend\n"
      "func ElementStoreOut int\n  arg int a\n  local array<int> xs\n"
      "  PushLocalPage\n  Push 1\n  Push 2\n  ArrayAlloc 1\n  Pop\n"
      "  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n"
      "  Assign 1\n  Pop\n  Push 0\n  Return\nend\n"
      "func ElementSumOut int\n  arg int a\n  local array<int> xs\n  local int s\n"
      "  PushLocalPage\n  Push 2\n  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  Ref 1\n"
      "  IntPlusAssign\n  Pop\n  Push 0\n  Return\nend\n"
      "global int g0\n"
      "func ElementNoPage int\n  arg int a\n  local int none\n  local int zero\n"
      "  PushLocalPage\n  Push 1\n  Push -1\n  Assign 1\n  Pop\n"
      "  PushGlobalPage\n  Push 0\n  Ref 1\n  Pop\n"
      "  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n"
      "  Assign 1\n  Pop\n  Push 0\n  Return\nend\n"
      "func ReturnLocalOut int\n  arg int a\n  PushLocalPage\n  Push 0\n  Ref 1\n  Push 9\n  IntLess\n"
      "  JumpIfZero X4\n  PushLocalPage\n  Push 8\n  Ref 1\n  Return\nX4:\n  Push 0\n  Return\nend\n";
  for (const char* function :
       {"RefOut", "IncOut", "PlusOut", "AssignOut", "AssignLocalOut", "BranchOut", "ConstBranchOut", "CallOut",
        "PlusUnderflow", "BranchUnderflow", "AssignUnderflow", "AssignNoPage", "ElementOut", "ElementStoreOut",
        "ElementSumOut", "ElementNoPage", "ReturnLocalOut"}) {
    SCOPED_TRACE(function);
    const SOutcome fast = RunBoth(source, function, {5});
    EXPECT_GE(fast.reports, 1);
  }
}

TEST(FastPaths, JumpsIntoTheMiddleOfASequenceRunWhatIsThere) {
  // Ref 1 reached by a jump from code that pushed a global slot, and a
  // JumpIfZero reached on its own: neither is part of the sequence the
  // fall-through path runs fused.
  const std::string source =
      "global int g\n"
      "func Middle int\n  arg int a\n"
      "  PushLocalPage\n  Push 0\n  Ref 1\n  JumpIfZero Global\n"
      "  PushLocalPage\n  Push 0\n"
      "Read:\n  Ref 1\n"
      "  Push 3\n"
      "Compare:\n  IntLess\n"
      "Branch:\n  JumpIfZero Big\n  Push 1\n  Return\n"
      "Big:\n  Push 2\n  Return\n"
      "Global:\n  PushGlobalPage\n  Push 0\n  Push 7\n  Assign 1\n  Pop\n"
      "  PushGlobalPage\n  Push 0\n  Jump Read\n"
      "end\n"
      "func BranchAlone int\n  arg int a\n  PushLocalPage\n  Push 0\n  Ref 1\n  Jump Branch2\n"
      "  Push 9\n  Push 9\n  IntEqual\n"
      "Branch2:\n  JumpIfZero Zero\n  Push 1\n  Return\nZero:\n  Push 0\n  Return\nend\n";
  EXPECT_EQ(RunBoth(source, "Middle", {1}).words, std::vector<int32_t>{1});
  EXPECT_EQ(RunBoth(source, "Middle", {5}).words, std::vector<int32_t>{2});
  EXPECT_EQ(RunBoth(source, "Middle", {0}).words, std::vector<int32_t>{2}) << "global 7 is not below 3";
  EXPECT_EQ(RunBoth(source, "BranchAlone", {0}).words, std::vector<int32_t>{0});
  EXPECT_EQ(RunBoth(source, "BranchAlone", {4}).words, std::vector<int32_t>{1});
}

TEST(FastPaths, CallsAndReturnsKeepPagesAndLimits) {
  const std::string source =
      // a function with a string local (no fast path) calling plain ones
      "func Plain int\n  arg int a\n  local int b\n  PushLocalPage\n  Push 0\n  Ref 1\n  Return\nend\n"
      "func WithString int\n  arg int a\n  local string s\n"
      "  PushLocalPage\n  Push 1\n  NewString \"x\"\n  Assign 1\n  Pop\n"
      "  PushLocalPage\n  Push 0\n  Ref 1\n  CallFunc Plain\n  Return\nend\n"
      "func Mixed int\n  arg int a\n  PushLocalPage\n  Push 0\n  Ref 1\n  CallFunc WithString\n"
      "  PushLocalPage\n  Push 0\n  Ref 1\n  CallFunc Plain\n  IntPlus\n  Return\nend\n"
      // a page the script keeps a reference to outlives its call
      "func Kept int\n  PushLocalPage\n  PageInc\n  Push 1\n  Return\nend\n"
      "func KeepOne int\n  CallFunc Kept\n  Return\nend\n"
      // recursion past the depth limit
      "func Deep int\n  arg int n\n  PushLocalPage\n  Push 0\n  Ref 1\n  Push 1\n  IntPlus\n  CallFunc Deep\n  "
      "Return\nend\n"
      // a damaged program releases its own page, whose number the callee
      // then takes over; the local read after the call must not find it
      "func SelfRelease int\n  local int a\n  PushLocalPage\n  Push 0\n  Push 41\n  Assign 1\n  Pop\n"
      "  PushLocalPage\n  PageDec\n  Push 99\n  CallFunc Plain\n  Pop\n  PushLocalPage\n  Push 0\n  Ref 1\n  "
      "Return\nend\n"
      // too few argument words
      "func Two int\n  arg int a\n  arg int b\n  Push 0\n  Return\nend\n"
      "func Short int\n  Push 1\n  Pop\n  CallFunc Two\n  Return\nend\n";
  EXPECT_EQ(RunBoth(source, "Mixed", {21}).words, std::vector<int32_t>{42});
  const SOutcome kept = RunBoth(source, "KeepOne", {});
  EXPECT_EQ(kept.words, std::vector<int32_t>{1});
  const SOutcome deep = RunBoth(source, "Deep", {0});
  EXPECT_FALSE(deep.ok);
  // The depth report, the calling instruction's, then the run's missing result.
  EXPECT_EQ(deep.reports, 3);
  EXPECT_EQ(deep.depth, 256);
  const SOutcome selfRelease = RunBoth(source, "SelfRelease", {});
  EXPECT_GE(selfRelease.reports, 1);
  EXPECT_NE(selfRelease.words, std::vector<int32_t>{99}) << "the callee's page was read as the caller's";
  const SOutcome shortCall = RunBoth(source, "Short", {});
  EXPECT_GE(shortCall.reports, 1);
}

TEST(FastPaths, AppendingAConstantAsAStatementLeavesTheHeapAsThePlainSequence) {
  const std::string source =
      "global string g\n"
      "func Local string\n  arg int n\n  local int i\n  local string s\n"
      "  PushLocalPage\n  Push 2\n  NewString \"\"\n  Assign 1\n  Pop\n"
      "Top:\n  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  IntLess\n  JumpIfZero End\n"
      "  PushLocalPage\n  Push 2\n  NewString \"ab\"\n  StringPlusAssign\n  PageDec\n"
      "  PushLocalPage\n  Push 1\n  VariableInc\n  Jump Top\n"
      "End:\n  PushLocalPage\n  Push 2\n  Ref 1\n  PageCopy\n  Return\nend\n"
      // the global string, with a temporary string alive across the append
      "func Global string\n"
      "  NewString \"keep\"\n"
      "  PushGlobalPage\n  Push 0\n  NewString \"x\"\n  StringPlusAssign\n  PageDec\n"
      "  PushGlobalPage\n  Push 0\n  NewString \"y\"\n  StringPlusAssign\n  PageDec\n"
      "  PageDec\n  PushGlobalPage\n  Push 0\n  Ref 1\n  PageCopy\n  Return\nend\n"
      // the slot holds no string page: reported as StringPlusAssign does
      "func NotAString int\n  local int v\n"
      "  PushLocalPage\n  Push 0\n  NewString \"x\"\n  StringPlusAssign\n  PageDec\n  Push 0\n  Return\nend\n"
      "func OutOfRange int\n  local string s\n"
      "  PushLocalPage\n  Push 4\n  NewString \"x\"\n  StringPlusAssign\n  PageDec\n  Push 0\n  Return\nend\n";
  EXPECT_EQ(RunBoth(source, "Local", {3}).text, "ababab");
  EXPECT_EQ(RunBoth(source, "Local", {0}).text, "");
  EXPECT_EQ(RunBoth(source, "Global", {}).text, "xy");
  EXPECT_GE(RunBoth(source, "NotAString", {}).reports, 1);
  EXPECT_GE(RunBoth(source, "OutOfRange", {}).reports, 1);
}

TEST(FastPaths, ExecutionCopyChangesOnlyOpcodesAtSequenceStarts) {
  fakevmhost::CFakeVMHost host;
  std::string error;
  VM vm = fakevmhost::MakeMachine(host, std::string(kFib) + kMain, error);
  ASSERT_TRUE(vm) << error;
  const qeb43vm::CAinFile& image = vm->Image();
  std::vector<bool> starts;
  const std::vector<uint8_t> copy = qeb43vm::BuildExecutionCode(image.GetCodeData(), image.GetCodeSize(), &starts);
  ASSERT_EQ(starts.size(), image.GetCodeSize());
  ASSERT_EQ(copy.size(), image.GetCodeSize());
  const uint8_t* code = image.GetCodeData();
  size_t fused = 0;
  for (size_t pos = 0; pos < copy.size();) {
    const int plain = code[pos] | code[pos + 1] << 8;
    const int exec = copy[pos] | copy[pos + 1] << 8;
    const qeb43vm::SOpcodeInfo* info = qeb43vm::FindOpcode(plain);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(starts[pos] && vm->IsInstructionStart(int32_t(pos)));
    for (int inside = 1; inside < info->Size(); ++inside)
      EXPECT_FALSE(starts[pos + size_t(inside)] || vm->IsInstructionStart(int32_t(pos) + inside));
    if (exec != plain) {
      ++fused;
      EXPECT_GE(exec, qeb43vm::kOpcodeLimit);
      EXPECT_LT(exec, qeb43vm::kExecOpcodeLimit);
      EXPECT_LE(pos + size_t(qeb43vm::FusedLength(exec)), copy.size());
    }
    EXPECT_TRUE(std::equal(code + pos + 2, code + pos + info->Size(), copy.begin() + long(pos) + 2))
        << "operands stay as they are";
    pos += size_t(info->Size());
  }
  // Fib: the local-constant branch, two "local minus constant", and the
  // local reads inside them and before the first Return.
  EXPECT_GE(fused, 4u);
  // A code that does not decode is left as it is.
  const uint8_t broken[] = {0x05, 0x00, 0xFF, 0x7F};
  EXPECT_EQ(qeb43vm::BuildExecutionCode(broken, sizeof(broken)), std::vector<uint8_t>(broken, broken + 4));
}

}  // namespace
