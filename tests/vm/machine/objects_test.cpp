// Structs, arrays, delegates, strings and switches as running programs see
// them.
#include "tests/vm/machine/machinetest.h"

#include "base/sjis.h"
#include "vm/pages/arraypage.h"

namespace {

using machinetest::Build;
using machinetest::Int;
using machinetest::Str;

// Structs: Shape 0, Counted 1 (implementing Shape at offset 4), Other 2.
// Global 0 counts constructor runs, global 1 destructor runs, global 2 the
// member value the constructor with an argument stored.
const char* kCounted =
    "global int constructed\nglobal int destroyed\nglobal int seen\n"
    "struct Shape\n  member int z\nend\n"
    "struct Counted\n  member int v\n  implements Shape 4\n  constructor Counted@0\n  destructor Counted@1\nend\n"
    "func Counted@0 void\n  PushGlobalPage\n  Push 0\n  VariableInc\n  Return\nend\n"
    "func Counted@1 void\n  PushGlobalPage\n  Push 1\n  VariableInc\n  Return\nend\n"
    "func Counted@Init void\n  arg int value\n"
    "  PushStructPage\n  Push 0\n  PushLocalPage\n  Push 0\n  Ref 1\n  Assign 1\n  Pop\n"
    "  PushGlobalPage\n  Push 0\n  VariableInc\n  Return\nend\n";

// NewStruct with -1 names no constructor function, so only the struct's own constructor
// (Counted@0) runs. PageDec then drops the only reference, which runs the destructor once and
// frees the page, so the page count falls back to the figure taken before running.
TEST(Structs, ConstructorAndDestructorRunOncePerPage) {
  fakevmhost::CFakeVMHost host;
  auto vm = Build(host, kCounted,
                  "  NewStruct Counted -1\n  PageDec\n"
                  "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  // Counted after building but before any step runs, so any page the program allocates and fails
  // to free shows up as a difference at the end.
  const int32_t pages = vm->Pages().CountPages();
  fakevmhost::RunSteps(*vm.Get(), 1000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Int(vm, "constructed"), 1);
  EXPECT_EQ(Int(vm, "destroyed"), 1);
  EXPECT_EQ(vm->Pages().CountPages(), pages);
}

TEST(Structs, ConstructorCallLeavesTheNewPageOnTheStack) {
  fakevmhost::CFakeVMHost host;
  // NewStruct with a constructor function: the constructor runs as a frame on
  // top of the new page and returns behind NewStruct; then the member is read.
  auto vm = Build(host, kCounted,
                  "  Push 17\n  NewStruct Counted Counted@Init\n  Duplicate 1\n  Push 0\n  Ref 1\n" +
                      machinetest::StoreGlobal(2) + "  PageDec\nDone:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 1000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  // 17 is Counted@Init's argument, which it stores in member 0; Main reads it back through the
  // duplicated page number.
  EXPECT_EQ(Int(vm, "seen"), 17);
  EXPECT_EQ(Int(vm, "constructed"), 1) << "only the named constructor ran";
  EXPECT_EQ(Int(vm, "destroyed"), 1);
  // NewStruct leaves one page number and Duplicate makes two. Ref consumes one to read member 0
  // and PageDec consumes the other, so nothing is left.
  EXPECT_EQ(vm->StackSize(), 0u);
  EXPECT_EQ(vm->GetStructPage(), -1) << "the constructor's frame gave its object back";
}

TEST(Structs, ConstructorRunInsideAMethodGivesTheObjectBack) {
  // A method makes and drops a struct whose constructor runs as a nested run;
  // afterwards the method's own object is the current struct again.
  fakevmhost::CFakeVMHost host;
  // Global 3 (same) first holds Main's object page number, stored from the Duplicate copy. After
  // its nested NewStruct and PageDec, Counted@Make compares the current struct page with that
  // number and overwrites the slot with the IntEqual result, so 1 means the method's own object
  // was current again.
  auto vm = Build(host,
                  std::string(kCounted) +
                      "global int same\n"
                      "func Counted@Make void\n"
                      "  NewStruct Counted -1\n  PageDec\n"
                      "  PushStructPage\n  PushGlobalPage\n  Push 3\n  Ref 1\n  IntEqual\n" +
                      machinetest::StoreGlobal(3) + "  Return\nend\n",
                  "  NewStruct Counted -1\n  Duplicate 1\n" + machinetest::StoreGlobal(3) +
                      "  Push 6\n  CallMethod 0\n"  // Counted@Make: after the 3 required, @0, @1 and @Init
                      "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 1000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Int(vm, "same"), 1);
  // Back in Main after the method returns, no struct is current.
  EXPECT_EQ(vm->GetStructPage(), -1);
}

TEST(Structs, AsChecksTheObjectsType) {
  struct SCase {
    std::string object;  // code pushing the object
    int32_t st;
    std::vector<int32_t> words;  // object replaced by 1 when it stays, offset, failure flag
  };
  // As leaves three words with the failure flag on top: StoreGlobal(5) takes the flag into c,
  // StoreGlobal(4) takes the offset into b, and IntNotEqual against -1 turns the remaining object
  // word into a. The globals are slots 3 to 5 because kCounted declares three first. Struct 1 is
  // Counted and succeeds at offset 0, struct 0 (Shape) succeeds at offset 4, and struct 2 (Other)
  // fails, as does a -1 object.
  const SCase cases[] = {
      {"  Push -1\n", 0, {-1, 0, 1}},
      {"  NewStruct Counted -1\n", 1, {1, 0, 0}},
      {"  NewStruct Counted -1\n", 0, {1, 4, 0}},
      {"  NewStruct Counted -1\n", 2, {-1, 0, 1}},
  };
  for (const SCase& c : cases) {
    fakevmhost::CFakeVMHost host;
    auto vm = Build(host,
                    std::string(kCounted) +
                        "global int a\nglobal int b\nglobal int c\n"
                        "struct Other\n  member int w\nend\n",
                    c.object + "  As " + std::to_string(c.st) + "\n" + machinetest::StoreGlobal(5) +
                        machinetest::StoreGlobal(4) + "  Push -1\n  IntNotEqual\n" + machinetest::StoreGlobal(3) +
                        "Done:\n  Jump Done\n");
    ASSERT_TRUE(vm);
    fakevmhost::RunSteps(*vm.Get(), 1000);
    EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
    EXPECT_EQ(Int(vm, "a"), c.words[0] == -1 ? 0 : 1) << c.object << c.st;
    EXPECT_EQ(Int(vm, "b"), c.words[1]) << c.object << c.st;
    EXPECT_EQ(Int(vm, "c"), c.words[2]) << c.object << c.st;
  }
}

TEST(Arrays, AllocLeavesThePageOnTheStackAndInTheVariable) {
  for (int mode : {0, 1}) {
    fakevmhost::CFakeVMHost host;
    // In both modes ArrayAlloc takes the variable (global page, slot 0) and the count 5. The page
    // it leaves is duplicated: one copy goes into onStack and ArrayNumof consumes the other.
    // Element 4, the last of five, is then read through the variable.
    auto vm = Build(host, "global array<int> xs\nglobal int onStack\nglobal int count\nglobal int word\n",
                    "  PushGlobalPage\n  Push 0\n  Push 5\n  ArrayAlloc " + std::to_string(mode) + "\n" +
                        "  Duplicate 1\n" + machinetest::StoreGlobal(1) + "  ArrayNumof\n" +
                        machinetest::StoreGlobal(2) + "  PushGlobalPage\n  Push 0\n  Ref 1\n  Push 4\n  Ref 1\n" +
                        machinetest::StoreGlobal(3) + "Done:\n  Jump Done\n");
    ASSERT_TRUE(vm);
    fakevmhost::RunSteps(*vm.Get(), 1000);
    EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
    int32_t held = -2;
    // Reads global slot 0 through the page table rather than the script, so onStack is checked
    // against the page number the variable really holds.
    ASSERT_TRUE(vm->Pages().GetPageSlot(vm->Pages().GetGlobalPageNumber(), 0, held));
    EXPECT_EQ(Int(vm, "onStack"), held) << mode;
    EXPECT_EQ(Int(vm, "count"), 5) << mode;
    EXPECT_EQ(Int(vm, "word"), 0) << "mode " << mode << " leaves no stale element word";
  }
}

TEST(Arrays, StorageOnlyAllocOfPagesHoldsNoPage) {
  // Elements of a storage-only array of strings name no page: releasing the
  // array must not release page 0 (the globals) or any other page.
  fakevmhost::CFakeVMHost host;
  // The fourth argument declares texts as Main's local 0. The page ArrayAlloc leaves is popped and
  // the array is released through the variable; storing 5 into global 0 afterwards fails if the
  // global page was released with it.
  auto vm = Build(host, "global int keep\n",
                  "  PushLocalPage\n  Push 0\n  Push 3\n  ArrayAlloc 0\n  Pop\n"
                  "  PushLocalPage\n  Push 0\n  Ref 1\n  PageDec\n"
                  "  Push 5\n" +
                      machinetest::StoreGlobal(0) + "Done:\n  Jump Done\n",
                  "  local array<string> texts\n");
  ASSERT_TRUE(vm);
  const int32_t pages = vm->Pages().CountPages();
  fakevmhost::RunSteps(*vm.Get(), 1000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Int(vm, "keep"), 5) << "the global page survived";
  // An equal count means the array page itself was freed and no other page was.
  EXPECT_EQ(vm->Pages().CountPages(), pages);
}

TEST(Arrays, AllocOfANonArrayVariableReports) {
  fakevmhost::CFakeVMHost host;
  // ArrayAlloc 1 on an int slot must report once; 100 steps are enough because the program then
  // spins on Done.
  auto vm = Build(host, "global int n\n", "  PushGlobalPage\n  Push 0\n  Push 5\n  ArrayAlloc 1\nDone:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 100);
  EXPECT_EQ(vm->GetReportCount(), 1);
  EXPECT_NE(vm->GetLastReport().find(SJIS("を配列として初期化しようとしました")), std::string::npos);
  // In place of an array page, the instruction leaves -1 as the only stack word.
  ASSERT_EQ(vm->StackSize(), 1u);
  EXPECT_EQ(vm->StackData()[0], -1);
}

// Calls every entry of global delegate 0 with no arguments; each entry
// appends its digit to global 1 ("order = order * 10 + digit").
std::string Digit(const char* name, int digit, const std::string& extra = "") {
  // Multiplying before adding shifts earlier digits left: with order 12, digit 3 gives 12 * 10 + 3
  // = 123, so the final value spells the call order.
  return std::string("func ") + name +
         " void\n  PushGlobalPage\n  Push 1\n  Push 10\n  IntMultipliesAssign\n  Pop\n"
         "  PushGlobalPage\n  Push 1\n  Push " +
         std::to_string(digit) + "\n  IntPlusAssign\n  Pop\n" + extra + "  Return\nend\n";
}

// Function numbers: the three required functions come first, then the
// declarations in order (A = 3, B = 4, C = 5).
std::string AddEntry(int function, const char* op = "DelegatePlusAssign") {
  // Pushes the variable (global slot 0), -1 for no object and the function number.
  // NewDelegateFromMethod makes a one-entry delegate, which op adds to d or erases from it, and
  // PageDec releases the page that remains on the stack.
  return std::string("  PushGlobalPage\n  Push 0\n  Push -1\n  Push ") + std::to_string(function) +
         "\n  NewDelegateFromMethod\n  " + op + "\n  PageDec\n";
}

// PrepareCallDelegate takes d's page and starts a pass. Each CallDelegate calls the next entry,
// which returns to Jump Loop; once no entry is left, CallDelegate jumps to End, and the stack must
// then be empty.
const char* kCallLoop =
    "  PushGlobalPage\n  Push 0\n  Ref 1\n  PrepareCallDelegate Action\n"
    "Loop:\n  CallDelegate Action End\n  Jump Loop\nEnd:\n";

TEST(Delegates, CallLoopWithErasureDuringTheCalls) {
  struct SCase {
    const char* what;
    std::string functions;
    std::string setup;
    int32_t order;
  };
  // Expected orders traced through Digit: A erasing B gives 1 then 3, so 13. B erasing itself
  // still lets C run, so 123. In the fourth case only A and C are declared, so C is function 4;
  // added mid-pass it is not called, leaving 1. With no entries, order keeps its start value 0.
  const SCase cases[] = {
      {"all in order", Digit("A", 1) + Digit("B", 2) + Digit("C", 3), AddEntry(3) + AddEntry(4) + AddEntry(5), 123},
      {"A erases B: B is not called, C still is",
       Digit("A", 1, AddEntry(4, "DelegateMinusAssign")) + Digit("B", 2) + Digit("C", 3),
       AddEntry(3) + AddEntry(4) + AddEntry(5), 13},
      {"B erases itself: C is not skipped",
       Digit("A", 1) + Digit("B", 2, AddEntry(4, "DelegateMinusAssign")) + Digit("C", 3),
       AddEntry(3) + AddEntry(4) + AddEntry(5), 123},
      {"A adds C during the pass: C waits for the next pass", Digit("A", 1, AddEntry(4)) + Digit("C", 3), AddEntry(3),
       1},
      {"empty delegate", Digit("A", 1), "", 0},
  };
  for (const SCase& c : cases) {
    fakevmhost::CFakeVMHost host;
    auto vm = Build(host, "global Action d\nglobal int order\ndelegate Action void\nend\n" + c.functions,
                    c.setup + kCallLoop + "Done:\n  Jump Done\n");
    ASSERT_TRUE(vm) << c.what;
    fakevmhost::RunSteps(*vm.Get(), 10000);
    EXPECT_EQ(vm->GetReportCount(), 0) << c.what << ": " << vm->GetLastReport();
    EXPECT_EQ(Int(vm, "order"), c.order) << c.what;
    EXPECT_EQ(vm->StackSize(), 0u) << c.what;
  }
}

TEST(Delegates, ArgumentsAreCopiedPerCallAndReleasedAtTheEnd) {
  fakevmhost::CFakeVMHost host;
  // Each entry appends "!" to its own copy of the string argument and stores
  // the copy's text; the loop's own string is released when the loop ends.
  const std::string append =
      "  arg string s\n"
      "  PushLocalPage\n  Push 0\n  NewString \"!\"\n  StringPlusAssign\n  PageDec\n"
      "  PushGlobalPage\n  Push 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  StringAssign\n  Pop\n";
  // B is added after A, so it runs second; last holding "hey!" rather than "hey!!" shows that B's
  // argument was not A's changed string.
  auto vm = Build(host,
                  "global Shout d\nglobal string last\n"
                  "delegate Shout void\n  arg string s\nend\n"
                  "func A void\n" +
                      append +
                      "  Return\nend\n"
                      "func B void\n" +
                      append + "  Return\nend\n",
                  AddEntry(3) + AddEntry(4) +
                      "  PushGlobalPage\n  Push 0\n  Ref 1\n  NewString \"hey\"\n  PrepareCallDelegate Shout\n"
                      "Loop:\n  CallDelegate Shout End\n  Jump Loop\nEnd:\nDone:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  // Taken before running; the per-entry copies and the string made for the loop must all be gone
  // by the end for the counts to match.
  const int32_t pages = vm->Pages().CountPages();
  fakevmhost::RunSteps(*vm.Get(), 10000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Str(vm, "last"), "hey!") << "B got a fresh copy, not A's changed one";
  EXPECT_EQ(vm->Pages().CountPages(), pages) << "every copy and the loop's own string were released";
}

// An optional page argument that holds a value (string? here) is copied for
// each entry as a plain string is, and the loop's own page is released at
// the end: both entries read "hey", and no page is left over.
TEST(Delegates, OptionalPageArgumentsAreCopiedPerCallAndReleasedAtTheEnd) {
  fakevmhost::CFakeVMHost host;
  const std::string read =
      "  arg string? s\n"
      "  PushGlobalPage\n  Push 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  PageCopy\n  StringPlusAssign\n  PageDec\n"
      "  Return\nend\n";
  auto vm = Build(host,
                  "global Shout d\nglobal string seen\n"
                  "delegate Shout void\n  arg string? s\nend\n"
                  "func A void\n" +
                      read + "func B void\n" + read,
                  AddEntry(3) + AddEntry(4) +
                      "  PushGlobalPage\n  Push 0\n  Ref 1\n  NewString \"hey\"\n  Push 0\n"
                      "  PrepareCallDelegate Shout\n"
                      "Loop:\n  CallDelegate Shout End\n  Jump Loop\nEnd:\nDone:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  const int32_t pages = vm->Pages().CountPages();
  fakevmhost::RunSteps(*vm.Get(), 10000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Str(vm, "seen"), "heyhey");
  EXPECT_EQ(vm->Pages().CountPages(), pages) << "every copy and the loop's own string were released";
}

TEST(Switches, IntAndStringTables) {
  struct SCase {
    std::string push;
    const char* table;
    int32_t result;
  };
  // NoDefault with 99 matches no case and has no default, so execution falls through to Jump Out
  // and r keeps 0. The last case runs plain Switch against the string table and also leaves 0
  // without a report.
  const SCase cases[] = {
      {"  Push 1\n", "Ints", 10},      {"  Push 2\n", "Ints", 20},           {"  Push 99\n", "Ints", 30},
      {"  Push 99\n", "NoDefault", 0}, {"  NewString \"b\"\n", "Texts", 20}, {"  NewString \"zz\"\n", "Texts", 30},
      {"  Push 1\n", "Texts", 0},
  };
  const char* tables =
      "global int r\n"
      "switch Ints int default Other\n  case 1 One\n  case 2 Two\nend\n"
      "switch NoDefault int\n  case 1 One\nend\n"
      "switch Texts string default Other\n  case \"a\" One\n  case \"b\" Two\nend\n";
  for (const SCase& c : cases) {
    fakevmhost::CFakeVMHost host;
    // StringSwitch is chosen only when a string is pushed against Texts; Push 1 against Texts
    // stays Switch.
    const std::string op =
        std::string(c.table) == "Texts" && c.push.find("NewString") != std::string::npos ? "StringSwitch" : "Switch";
    auto vm = Build(host, tables,
                    c.push + "  " + op + " " + c.table +
                        "\n  Jump Out\n"
                        "One:\n  Push 10\n" +
                        machinetest::StoreGlobal(0) +
                        "  Jump Out\n"
                        "Two:\n  Push 20\n" +
                        machinetest::StoreGlobal(0) +
                        "  Jump Out\n"
                        "Other:\n  Push 30\n" +
                        machinetest::StoreGlobal(0) + "Out:\nDone:\n  Jump Done\n");
    ASSERT_TRUE(vm);
    fakevmhost::RunSteps(*vm.Get(), 1000);
    EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
    EXPECT_EQ(Int(vm, "r"), c.result) << c.push << c.table;
  }
}

TEST(Strings, BuildingAndCharacters) {
  fakevmhost::CFakeVMHost host;
  // s becomes "ab" followed by one two-byte character. CharRef at index 2 reads that character,
  // since a and b take indexes 0 and 1.
  auto vm = Build(host, "global string s\nglobal int code\nglobal int fromToString\n",
                  "  PushGlobalPage\n  Push 0\n  NewString \"ab\"\n  NewString \"\\x82\\xA0\"\n  StringPlus\n"
                  "  StringAssign\n  PageDec\n"
                  "  PushGlobalPage\n  Push 0\n  Ref 1\n  Push 2\n  CharRef\n" +
                      machinetest::StoreGlobal(1) +
                      "  Push 0x82A0\n  ToString 1\n  PushGlobalPage\n  Push 0\n  Ref 1\n  PageCopy\n  StringEqual\n" +
                      machinetest::StoreGlobal(2) + "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 1000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Str(vm, "s"), "ab\x82\xA0");
  // The two bytes come back as one code with the first byte in the high half: 0x82 and 0xA0 give
  // 0x82A0.
  EXPECT_EQ(Int(vm, "code"), 0x82A0);
  EXPECT_EQ(Int(vm, "fromToString"), 0) << "ToString 1 gives the one character, not the whole text";
}

}  // namespace
