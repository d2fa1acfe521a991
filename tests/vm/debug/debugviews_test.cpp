/*
 * Tests CVMDebugViews over a fake machine and over programs assembled from source: run control,
 * the three stack views, the program view, the page view, and which interface ids are answered in
 * and out of debug mode. The views are built on a target and read it on each call. Attach hands
 * them a program image and a page table, and these can later be replaced or cleared. Views taken
 * earlier then read what was attached last.
 */
#include "vm/debug/debugviews.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/imemory.h"
#include "tests/support/pagefixtures.h"
#include "tests/vm/program/programfixtures.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/varlistpage.h"

namespace {

using qeb43vm::CVMDebugViews;
using qeb43vm::EVMStack;

// The machine as its views see it: flags, run state and three stacks kept
// bottom first.
class CFakeTarget final : public qeb43vm::IVMDebugTarget {
public:
  int32_t GetCodeOffset() override { return codeOffset; }
  bool GetGo() override { return go; }
  void SetGo(bool value) override { go = value; }
  void SetSingleStep(bool value) override { singleStep = value; }
  int32_t GetRunState() override { return state; }
  void SetRunState(int32_t value) override { state = value; }
  bool IsDebugMode() override { return debugMode; }
  int32_t GetStackDepth(EVMStack stack) override { return static_cast<int32_t>(Stack(stack).size()); }
  // The EXPECTs fail the test if the view passes on any index outside the stack, and at() would
  // throw for it. The views must therefore check bounds themselves, and the stack tests depend on
  // this.
  int32_t GetStackEntry(EVMStack stack, int32_t index) override {
    const std::vector<int32_t>& items = Stack(stack);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, static_cast<int32_t>(items.size()));
    return items.at(static_cast<size_t>(index));
  }

  // The local page and struct page kinds each have their own vector; every other kind reads the
  // return stack.
  std::vector<int32_t>& Stack(EVMStack stack) {
    return stack == EVMStack::kLocalPage ? locals : stack == EVMStack::kStructPage ? structs : returns;
  }

  int32_t codeOffset = 0;
  // Go starts true, which every run-control case relies on.
  bool go = true;
  bool singleStep = false;
  int32_t state = 0;
  bool debugMode = true;
  std::vector<int32_t> locals;
  std::vector<int32_t> structs;
  std::vector<int32_t> returns;
};

// Going by the case names, state 0 is the fast state, 1 the slow state and 2 stopped. Pause clears
// go and moves fast to slow only in debug mode. Resume sets go and is the only operation that
// clears single step. Leaving or entering the slow state never changes a stopped machine, and
// entering it needs debug mode.
TEST(DebugViews, RunControl) {
  struct SCase {
    const char* name;
    bool debugMode;
    int32_t state;
    void (*operation)(qeb43vm::IVMDebug&);
    bool go;
    bool singleStep;
    int32_t stateAfter;
  };
  // Every case starts with go set and single step set.
  const SCase cases[] = {
      {"pause in the fast state", true, 0, [](qeb43vm::IVMDebug& d) { d.Pause(); }, false, true, 1},
      {"pause outside debug mode", false, 0, [](qeb43vm::IVMDebug& d) { d.Pause(); }, false, true, 0},
      {"pause when stopped", true, 2, [](qeb43vm::IVMDebug& d) { d.Pause(); }, false, true, 2},
      {"resume keeps the slow state", true, 1, [](qeb43vm::IVMDebug& d) { d.Resume(); }, true, false, 1},
      {"step", true, 1, [](qeb43vm::IVMDebug& d) { d.Step(); }, true, true, 1},
      {"leave the slow state", true, 1, [](qeb43vm::IVMDebug& d) { d.LeaveSlowState(); }, true, true, 0},
      {"leave when stopped", true, 2, [](qeb43vm::IVMDebug& d) { d.LeaveSlowState(); }, true, true, 2},
      {"enter the slow state", true, 0, [](qeb43vm::IVMDebug& d) { d.EnterSlowState(); }, true, true, 1},
      {"enter outside debug mode", false, 0, [](qeb43vm::IVMDebug& d) { d.EnterSlowState(); }, true, true, 0},
  };
  for (const SCase& c : cases) {
    CFakeTarget target;
    target.debugMode = c.debugMode;
    target.state = c.state;
    // Single step is set before the views are built, so each case shows whether its operation
    // cleared it.
    target.singleStep = true;
    CVMDebugViews views(&target);
    c.operation(views.Debug());
    EXPECT_EQ(target.go, c.go) << c.name;
    EXPECT_EQ(target.singleStep, c.singleStep) << c.name;
    EXPECT_EQ(target.state, c.stateAfter) << c.name;
    EXPECT_EQ(views.Debug().IsRunning(), c.go) << c.name;
  }
  // A fresh target checks that the code offset is passed through unchanged.
  CFakeTarget target;
  target.codeOffset = 0x1234;
  CVMDebugViews views(&target);
  EXPECT_EQ(views.Debug().GetCodeOffset(), 0x1234);
}

TEST(DebugViews, StacksCountFromTheirEnds) {
  CFakeTarget target;
  target.locals = {-1, 5, 9};  // bottom first: 9 is the current local page
  target.returns = {100, 200};
  CVMDebugViews views(&target);
  qeb43vm::IVMDebugPage& page = views.Page();

  EXPECT_EQ(page.GetLocalStackDepth(), 3);
  EXPECT_EQ(page.GetCurrentLocalPage(), 9);
  // Local entries count from the top: index 0 is the last element, 9, and index 2 is the first,
  // -1. Indices 3, -1 and INT32_MIN are out of range and read -1 without reaching the fake.
  const std::pair<int32_t, int32_t> locals[] = {{0, 9}, {1, 5}, {2, -1}, {3, -1}, {-1, -1}, {INT32_MIN, -1}};
  for (const auto& [index, entry] : locals)
    EXPECT_EQ(page.GetLocalStackEntry(index), entry) << index;

  // The return-address stack counts from the bottom.
  EXPECT_EQ(page.GetReturnStackDepth(), 2);
  // Unlike the locals, index 0 here is the bottom entry, 100.
  EXPECT_EQ(page.GetReturnStackEntry(0), 100);
  EXPECT_EQ(page.GetReturnStackEntry(1), 200);
  EXPECT_EQ(page.GetReturnStackEntry(2), -1);
  EXPECT_EQ(page.GetReturnStackEntry(-1), -1);

  // An empty struct stack is never read.
  EXPECT_EQ(page.GetStructStackDepth(), 0);
  // With no struct pages, the current page reads -1 and the fake is never asked for an entry.
  EXPECT_EQ(page.GetCurrentStructPage(), -1);
  EXPECT_EQ(page.GetStructStackEntry(0), -1);
  // The view reads the target on each call, so the change shows at once: the current page is the
  // top, 8, and entry 1 counts down to 4.
  target.structs = {4, 8};
  EXPECT_EQ(page.GetCurrentStructPage(), 8);
  EXPECT_EQ(page.GetStructStackEntry(1), 4);
}

// Pad has no members and comes first, so Point is struct 1. Main holds two messages, and Helper
// has one int argument.
const char* const kProgram = R"(
main Main
global int score
global string title
struct Pad
end
struct Point
  member int x
  member float y
end
func Main void
  local int count
  local Point where
  Message "one"
  Message "two"
  Return
end
func Helper int
  arg int a
  Return
end
)";

TEST(DebugViews, ProgramView) {
  const auto loaded = qeb43vm::testing::LoadSource(kProgram);
  ASSERT_TRUE(loaded.ok);
  const qeb43vm::CAinFile& image = *loaded.image;
  CFakeTarget target;
  CVMDebugViews views(&target);
  views.Attach(&image, nullptr);
  qeb43vm::IVMDebugAinFile& ain = views.AinFile();

  ASSERT_EQ(image.GetFunctions().size(), 2u);
  // The name is returned without its signature, and indices outside the two functions give null.
  EXPECT_STREQ(ain.GetFunctionName(1), "Helper");  // the name, not the signature
  EXPECT_EQ(ain.GetFunctionName(2), nullptr);
  EXPECT_EQ(ain.GetFunctionName(-1), nullptr);
  EXPECT_STREQ(ain.GetStructName(1), "Point");
  EXPECT_EQ(ain.GetStructName(2), nullptr);

  const int32_t main = image.GetMainFunction();
  ASSERT_GE(main, 0);
  // The test does not assume which index Main takes: with two functions numbered 0 and 1, Helper
  // is the other one, 1 - main.
  const int32_t helper = 1 - main;
  EXPECT_EQ(ain.GetLocalCount(helper), 1);
  EXPECT_STREQ(ain.GetLocalName(helper, 0), "a");
  // The int argument reads the same type code that the int member x gets below.
  EXPECT_EQ(ain.GetLocalType(helper, 0)->GetType(), 10);
  EXPECT_EQ(ain.GetLocalType(helper, 1), nullptr);
  EXPECT_EQ(ain.GetLocalName(helper, -1), nullptr);
  // A missing function gives -1 locals, where a missing struct gives 0 members.
  EXPECT_EQ(ain.GetLocalCount(5), -1);

  EXPECT_EQ(ain.GetGlobalCount(), 2);
  EXPECT_STREQ(ain.GetGlobalName(1), "title");
  EXPECT_EQ(ain.GetGlobalType(1)->GetType(), 12);
  EXPECT_EQ(ain.GetGlobalType(-1), nullptr);
  EXPECT_EQ(ain.GetGlobalName(2), nullptr);

  // Pad's empty member list and the missing struct 7 both read 0.
  EXPECT_EQ(ain.GetMemberCount(1), 2);
  EXPECT_EQ(ain.GetMemberCount(0), 0);
  EXPECT_EQ(ain.GetMemberCount(7), 0);
  EXPECT_STREQ(ain.GetMemberName(1, 1), "y");
  EXPECT_EQ(ain.GetMemberType(1, 0)->GetType(), 10);
  EXPECT_EQ(ain.GetMemberType(1, 2), nullptr);

  // The two Message instructions in Main count as two messages.
  EXPECT_EQ(views.GameMsg().GetMessageCount(), 2);

  // A function whose code offset is 0 has no locals to show.
  ainwriter::SProgram program = qeb43vm::testing::Assemble(kProgram);
  // The program is assembled into writable form, Helper's code offset is zeroed, and the result is
  // written and loaded again as a new image.
  for (auto& function : program.functions)
    if (function.name == "Helper")
      function.codeOffset = 0;
  const auto patched = qeb43vm::testing::LoadBytes(ainwriter::WriteFile(program));
  ASSERT_TRUE(patched.ok);
  // Attaching again replaces the image behind the ain view taken earlier, so that reference stays
  // usable.
  views.Attach(patched.image.get(), nullptr);
  EXPECT_EQ(ain.GetLocalCount(helper), -1);

  // Without a program every answer is empty.
  views.Attach(nullptr, nullptr);
  EXPECT_EQ(ain.GetFunctionName(0), nullptr);
  EXPECT_EQ(ain.GetGlobalCount(), 0);
  EXPECT_EQ(views.GameMsg().GetMessageCount(), 0);
}

TEST(DebugViews, PageView) {
  using namespace pagefixtures;
  const auto loaded = qeb43vm::testing::LoadSource(kProgram);
  ASSERT_TRUE(loaded.ok);
  // The heap numbers its structs its own way: the view finds the program's
  // number by the struct's name.
  CFakeHeapHost host;
  // Other is added first and takes heap number 0, as AllocStruct(0) below relies on. Point's heap
  // number differs from its program number 1, which GetStructNumber must find by name.
  host.AddStruct("Other", {});
  const int32_t point = host.AddStruct("Point", Vars({{"x", Int()}, {"y", Float()}}));
  const int32_t function = host.AddFunction("Helper", Vars({{"a", Int()}}));
  host.SetGlobals(Vars({{"score", Int()}}));
  qeb43vm::CPageTable table(&host);
  const int32_t global = table.CreateGlobalPage();
  table.SetGlobalPageNumber(global);
  const int32_t call = table.CreateFuncPage(function);
  const int32_t object = table.AllocStruct(point);
  const int32_t other = table.AllocStruct(0);
  // The call page's object is the Point struct, which GetThisPage reads back.
  table.GetFuncPage(call)->SetObjectPage(object);
  const int32_t ints = table.CreateArray(Int());
  // Three elements give a count of 3 and the 12 bytes of memory checked below, 4 per element.
  ASSERT_TRUE(table.GetArrayPage(ints)->Alloc(3));
  // An array of int arrays has depth 1, where the flat int array has depth 0.
  const int32_t nested = table.CreateArray(Array(Int()));
  const int32_t text = table.CreateString("hi");
  // One PageInc raises the string's count from 1 to the 2 that GetRefCount expects.
  ASSERT_TRUE(table.PageInc(text));

  CFakeTarget target;
  CVMDebugViews views(&target);
  views.Attach(loaded.image.get(), &table);
  qeb43vm::IVMDebugPage& page = views.Page();

  EXPECT_EQ(page.GetPageSlotCount(), table.GetSlotCount());
  EXPECT_EQ(page.GetGlobalPage(), global);
  // The kinds are global 0, function 1, string 2, array 3 and struct 4, and a missing page number
  // reads -1.
  const std::pair<int32_t, int32_t> kinds[] = {{global, 0}, {call, 1}, {text, 2}, {ints, 3},
                                               {object, 4}, {-1, -1},  {999, -1}};
  for (const auto& [number, kind] : kinds)
    EXPECT_EQ(page.GetPageKind(number), kind) << number;

  EXPECT_EQ(page.GetFunctionNumber(call), function);
  EXPECT_EQ(page.GetFunctionNumber(object), -1);  // not a function page
  EXPECT_EQ(page.GetThisPage(call), object);
  EXPECT_EQ(page.GetThisPage(ints), -1);
  EXPECT_EQ(page.GetStructNumber(object), 1);  // "Point" in the program
  EXPECT_EQ(page.GetStructNumber(other), -1);  // "Other" is not there
  EXPECT_EQ(page.GetStructNumber(call), -1);

  EXPECT_EQ(page.GetArrayDepth(ints), 0);
  EXPECT_EQ(page.GetArrayDepth(nested), 1);
  EXPECT_EQ(page.GetArrayDepth(text), -1);
  EXPECT_EQ(page.GetArrayElementType(nested)->GetType(), 79);
  EXPECT_EQ(page.GetArrayElementType(call), nullptr);
  EXPECT_EQ(page.GetArrayCount(ints), 3);
  EXPECT_EQ(page.GetArrayCount(object), -1);

  EXPECT_EQ(page.GetRefCount(text), 2);
  EXPECT_EQ(page.GetRefCount(-5), -1);

  // The memory view is made once per page and kept, so a second call returns the same pointer.
  IMemory* memory = page.GetPageMemory(ints);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(page.GetPageMemory(ints), memory);  // made once, kept with the page
  EXPECT_EQ(memory->GetSize(), 12);
  EXPECT_EQ(page.GetPageMemory(999), nullptr);
}

// The second QueryInterface argument is debug mode. The three page ids all answer with the one
// page view, and every debug id answers null outside debug mode. The game message view answers in
// both modes, while an unknown id and a default id get null.
TEST(DebugViews, AnsweredOnlyInDebugMode) {
  CFakeTarget target;
  CVMDebugViews views(&target);
  void* const page = static_cast<qeb43vm::IVMDebugPage*>(&views.Page());
  struct SCase {
    common::SInterfaceId id;
    void* debugAnswer;
  };
  const SCase cases[] = {
      {CVMDebugViews::kDebugPageIds[0], page},
      {CVMDebugViews::kDebugPageIds[1], page},
      {CVMDebugViews::kDebugPageIds[2], page},
      {CVMDebugViews::kDebugId, static_cast<qeb43vm::IVMDebug*>(&views.Debug())},
      {CVMDebugViews::kDebugAinFileId, static_cast<qeb43vm::IVMDebugAinFile*>(&views.AinFile())},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(views.QueryInterface(c.id, true), c.debugAnswer) << c.id.ToString();
    EXPECT_EQ(views.QueryInterface(c.id, false), nullptr) << c.id.ToString();
  }
  void* const gameMsg = static_cast<qeb43vm::IVMGameMsg*>(&views.GameMsg());
  EXPECT_EQ(views.QueryInterface(CVMDebugViews::kGameMsgId, false), gameMsg);
  EXPECT_EQ(views.QueryInterface(CVMDebugViews::kGameMsgId, true), gameMsg);
  const auto other = common::SInterfaceId::Parse("{C9EB442C-0BBD-4431-BCAE-9C5423A66D61}");
  EXPECT_EQ(views.QueryInterface(other, true), nullptr);
  EXPECT_EQ(views.QueryInterface(common::SInterfaceId{}, true), nullptr);
}

// In debug mode, the count from the debug information must equal the program's two functions
// exactly, and 1, 3 and -1 fail. Outside debug mode, any count passes.
TEST(DebugViews, FunctionCountMustMatchTheDebugInformation) {
  const auto loaded = qeb43vm::testing::LoadSource(kProgram);
  ASSERT_TRUE(loaded.ok);
  EXPECT_TRUE(qeb43vm::DebugInfoMatchesProgram(true, 2, *loaded.image));
  EXPECT_FALSE(qeb43vm::DebugInfoMatchesProgram(true, 1, *loaded.image));
  EXPECT_FALSE(qeb43vm::DebugInfoMatchesProgram(true, 3, *loaded.image));
  EXPECT_FALSE(qeb43vm::DebugInfoMatchesProgram(true, -1, *loaded.image));
  EXPECT_TRUE(qeb43vm::DebugInfoMatchesProgram(false, 7, *loaded.image));  // outside debug mode
}

}  // namespace
