/*
 * Tests CPageTable, which hands out page numbers for strings, arrays, delegates, structs, globals
 * and function calls. A CFakeHeapHost supplies struct and function definitions and records errors
 * and method calls. Released numbers go on one free stack for every kind and come back last in
 * first out. Invalid numbers are refused without change, and a limit caps how many pages live at
 * once. Releasing a struct runs its destructor while its members still exist, then cascades
 * through members, arrays and delegates; copies duplicate contents by kind.
 */
#include "vm/pages/pagetable.h"

#include <gtest/gtest.h>

#include "tests/support/pagefixtures.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/delegatepage.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"
#include "vm/pages/varlistpage.h"

namespace {

using namespace pagefixtures;
using qeb43vm::CPageTable;

// Members initialize in declaration order, so host exists before table is built with a pointer to
// it.
class PageTableTest : public ::testing::Test {
protected:
  CFakeHeapHost host;
  CPageTable table{&host};
};

TEST_F(PageTableTest, FreedNumbersComeBackLastInFirstOutForAnyKind) {
  const int32_t a = table.CreateString("a");
  const int32_t b = table.CreateString("b");
  const int32_t c = table.CreateString("c");
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  ASSERT_EQ(c, 2);
  // b is freed before a, so a ends on top of the free stack and comes back first.
  ASSERT_TRUE(table.PageDec(b));
  ASSERT_TRUE(table.PageDec(a));
  // The two released string objects stay idle for reuse by later strings.
  EXPECT_EQ(table.GetIdleCount(qeb43vm::kStringPage), 2);
  // Numbers come back whatever the kind: a delegate takes a, then an array takes b.
  EXPECT_EQ(table.CreateDelegate(), a);
  EXPECT_EQ(table.CreateArray(Int()), b);
  // The free stack is now empty, so a new number, 3, is used.
  EXPECT_EQ(table.CreateString("d"), 3);
  // A reused object starts over: count 1, new text.
  const int32_t e = table.CreateString("x");
  ASSERT_TRUE(table.PageDec(e));
  const int32_t f = table.CreateString("fresh");
  EXPECT_EQ(f, e);
  EXPECT_EQ(table.GetPage(f)->GetRefCount(), 1);
  EXPECT_STREQ(table.GetStringPage(f)->Text(), "fresh");
  // Both idle string objects were taken again before any new one was made.
  EXPECT_EQ(table.GetIdleCount(qeb43vm::kStringPage), 0);
}

TEST_F(PageTableTest, InvalidNumbersChangeNothing) {
  const int32_t s = table.CreateString("s");
  ASSERT_TRUE(table.PageDec(s));
  // -1 and the two extremes are out of range, 5 was never made, and s is free; each must be
  // refused.
  for (int32_t number : {-1, s, 5, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(number);
    EXPECT_FALSE(table.PageInc(number));
    EXPECT_FALSE(table.PageDec(number));
    EXPECT_FALSE(table.IsPage(number));
    EXPECT_EQ(table.GetPage(number), nullptr);
    EXPECT_EQ(table.GetVariableCount(number), -1);
    EXPECT_EQ(table.CopyPage(number), -1);
  }
  // Only s remains free, so no refused call pushed or popped a number.
  EXPECT_EQ(table.GetFreeNumbers(), std::vector<int32_t>{s});
}

TEST_F(PageTableTest, OccupiedFreeNumberIsReportedAndSkipped) {
  const int32_t a = table.CreateString("a");
  const int32_t b = table.CreateString("b");
  ASSERT_TRUE(table.PageDec(a));
  // Damage the bookkeeping: the occupied number b on top of the free stack.
  table.RebuildFreeNumbers();
  const_cast<std::vector<int32_t>&>(table.GetFreeNumbers()).push_back(b);
  // The create pops the occupied b, reports one error to the host, skips it and takes a instead.
  EXPECT_EQ(table.CreateString("c"), a);
  EXPECT_EQ(host.errors, std::vector<std::string>{"ページNULLチェックエラー"});
  // Skipping b leaves its page and text untouched.
  EXPECT_STREQ(table.GetStringPage(b)->Text(), "b");
}

// At most the limit of pages live at once; a creation beyond it fails like
// one without memory (every kind), and a release makes room again.
TEST_F(PageTableTest, LivePagesAreLimited) {
  // The limit counts live pages of every kind together.
  table.SetPageLimit(4);
  const int32_t s = table.CreateString("s");
  ASSERT_GE(s, 0);
  ASSERT_GE(table.CreateArray(Int()), 0);
  ASSERT_GE(table.CreateDelegate(), 0);
  ASSERT_GE(table.CreateString("t"), 0);
  // With four pages live, the fifth creation returns -1 whatever its kind.
  EXPECT_EQ(table.CreateString("u"), -1);
  EXPECT_EQ(table.CreateEmptyString(), -1);
  EXPECT_EQ(table.CreateArray(Int()), -1);
  EXPECT_EQ(table.CreateDelegate(), -1);
  // Copying creates a page, so it also fails at the limit.
  EXPECT_EQ(table.CopyPage(s), -1);
  EXPECT_EQ(table.CountPages(), 4);
  ASSERT_TRUE(table.PageDec(s));
  // Releasing s brings the count to 3, and the next string reuses s's number.
  EXPECT_EQ(table.CreateString("v"), s);
  EXPECT_TRUE(host.errors.empty()) << "the machine reports the failed creation, not the table";
}

TEST_F(PageTableTest, LookupsByKind) {
  const int32_t g = table.CreateGlobalPage();
  const int32_t s = table.CreateString("s");
  const int32_t arr = table.CreateArray(Int());
  const int32_t d = table.CreateDelegate();
  EXPECT_EQ(table.GetGlobalPageNumber(), g);
  EXPECT_NE(table.GetGlobalPage(g), nullptr);
  // GetGlobalPage returns null for a number that holds another kind.
  EXPECT_EQ(table.GetGlobalPage(s), nullptr);
  // Globals and arrays both hold variable lists; strings and delegates do not.
  EXPECT_TRUE(table.IsVarListPage(g));
  EXPECT_TRUE(table.IsVarListPage(arr));
  EXPECT_FALSE(table.IsVarListPage(s));
  EXPECT_FALSE(table.IsVarListPage(d));
  EXPECT_TRUE(table.IsArrayPage(arr));
  // Pages without variables report -1, while an unallocated array reports 0.
  EXPECT_EQ(table.GetVariableCount(s), -1);
  EXPECT_EQ(table.GetVariableCount(d), -1);
  EXPECT_EQ(table.GetVariableCount(arr), 0);
  int32_t word = 0;
  EXPECT_FALSE(table.GetPageSlot(s, 0, word));
  EXPECT_FALSE(table.GetPageSlot(arr, 0, word));  // unallocated: no words
  // After allocating 2 elements, slot 1 can be written and slot 2 is refused.
  ASSERT_TRUE(table.GetArrayPage(arr)->Alloc(2));
  EXPECT_TRUE(table.SetPageSlot(arr, 1, 42));
  EXPECT_TRUE(table.GetPageSlot(arr, 1, word));
  EXPECT_EQ(word, 42);
  EXPECT_FALSE(table.SetPageSlot(arr, 2, 0));
}

TEST_F(PageTableTest, MemoryInterfaceViewsThePagesBuffer) {
  const int32_t text = table.CreateString("abc");
  IMemory* view = table.GetPage(text)->GetMemoryInterface();
  ASSERT_NE(view, nullptr);
  // A second call returns the same view object.
  EXPECT_EQ(table.GetPage(text)->GetMemoryInterface(), view);
  // Size 4 counts the three letters plus the terminating zero.
  EXPECT_EQ(view->GetSize(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->GetData())), "abc");
  // Released and reused: the page starts without a view, and data size 0 means no data.
  ASSERT_TRUE(table.PageDec(text));
  const int32_t again = table.CreateEmptyString();
  ASSERT_EQ(again, text);
  // After resizing to 0, the view reports null data.
  table.GetPage(again)->Buffer().Resize(0);
  EXPECT_EQ(table.GetPage(again)->GetMemoryInterface()->GetData(), nullptr);
}

TEST_F(PageTableTest, StructReleaseRunsDestructorBeforeItsMembersGo) {
  const int32_t inner = host.AddStruct("Inner", Vars({{"name", String()}}));
  const int32_t dtor = host.AddFunction("Outer@2");
  const int32_t outer = host.AddStruct("Outer", Vars({{"label", String()}, {"child", Struct(inner)}}), -1, dtor);
  // Passing true makes CreateStruct run the type's constructor; here there is none, so the members
  // are made directly.
  const int32_t page = table.CreateStruct(outer, true);
  ASSERT_GE(page, 0);
  EXPECT_EQ(table.CountPages(), 4);  // outer, its label, the child, the child's name
  int32_t pagesDuringDestructor = 0;
  // The hook records how many pages exist while the destructor runs.
  host.onMethod = [&](int32_t, int32_t) {
    pagesDuringDestructor = table.CountPages();
    return true;
  };
  ASSERT_TRUE(table.PageDec(page));
  // Releasing runs the destructor exactly once, with the struct's own page.
  EXPECT_EQ(host.methodCalls, (std::vector<std::pair<int32_t, int32_t>>{{dtor, page}}));
  // All four pages still existed during the destructor, so members go only after it returns.
  EXPECT_EQ(pagesDuringDestructor, 4);
  EXPECT_EQ(table.CountPages(), 0);
}

TEST_F(PageTableTest, CreateStructRunsConstructorOrMakesMembers) {
  const int32_t ctor = host.AddFunction("S@0");
  const int32_t withCtor = host.AddStruct("S", Vars({{"text", String()}, {"n", Int()}}), ctor);
  const int32_t a = table.CreateStruct(withCtor, true);
  ASSERT_GE(a, 0);
  int32_t word = 0;
  // The constructor makes the members: none exists before it runs.
  ASSERT_TRUE(table.GetPageSlot(a, 0, word));
  EXPECT_EQ(word, -1);
  // One method call was recorded: the constructor.
  EXPECT_EQ(host.methodCalls.size(), 1u);

  // With false the constructor is skipped and members are made directly, so slot 0 holds a string
  // page and no call is added.
  const int32_t b = table.CreateStruct(withCtor, false);
  ASSERT_TRUE(table.GetPageSlot(b, 0, word));
  EXPECT_NE(table.GetStringPage(word), nullptr);
  EXPECT_EQ(host.methodCalls.size(), 1u);

  // 7 names no defined struct and -1 is negative; both return -1.
  EXPECT_EQ(table.CreateStruct(7, false), -1);
  EXPECT_EQ(table.CreateStruct(-1, false), -1);
}

TEST_F(PageTableTest, FailedConstructionLeavesNoPageBehind) {
  const int32_t ctor = host.AddFunction("S@0");
  const int32_t s = host.AddStruct("S", Vars({{"text", String()}}), ctor);
  host.onMethod = [&](int32_t, int32_t page) {
    // The constructor makes a member, then fails.
    table.SetPageSlot(page, 0, table.CreateString("made"));
    return false;
  };
  // The failed constructor makes CreateStruct return -1, and both the struct and the string it
  // made are gone.
  EXPECT_EQ(table.CreateStruct(s, true), -1);
  EXPECT_EQ(table.CountPages(), 0);
  // A struct type containing itself cannot be made, and nothing is left.
  host.structs.push_back(qeb43vm::SHeapStruct{"Loop", -1, -1, Vars({{"self", Struct(1)}})});
  // The pushed type is the one CreateStruct(1) names, and its only member is that same type, so
  // members would nest without end.
  EXPECT_EQ(table.CreateStruct(1, false), -1);
  EXPECT_EQ(table.CountPages(), 0);
}

TEST_F(PageTableTest, CopyPageByKind) {
  const int32_t text = table.CreateString("abc");
  // A string copy gets a new number and its own text, so changing the original leaves the copy as
  // "abc".
  const int32_t textCopy = table.CopyPage(text);
  ASSERT_GE(textCopy, 0);
  ASSERT_NE(textCopy, text);
  table.GetStringPage(text)->AssignText("changed");
  EXPECT_STREQ(table.GetStringPage(textCopy)->Text(), "abc");

  const int32_t empty = table.CreateArray(String());
  // An unallocated array copies as unallocated but keeps its element type.
  const int32_t emptyCopy = table.CopyPage(empty);
  ASSERT_GE(emptyCopy, 0);
  EXPECT_FALSE(table.GetArrayPage(emptyCopy)->IsAllocated());
  EXPECT_TRUE(table.GetArrayPage(emptyCopy)->GetElementTypeRef() == String());

  const int32_t s = host.AddStruct("S", Vars({{"text", String()}, {"n", Int()}}));
  const int32_t original = table.CreateStruct(s, false);
  table.GetStructPage(original)->SetString(0, "member");
  table.GetStructPage(original)->SetInt(1, 9);
  const int32_t structCopy = table.CopyPage(original);
  ASSERT_GE(structCopy, 0);
  qeb43vm::CStructPage* copy = table.GetStructPage(structCopy);
  EXPECT_STREQ(copy->GetString(0)->c_str(), "member");
  EXPECT_EQ(*copy->GetIntPointer(1), 9);
  // The string member is a separate page in the copy, not a shared number.
  EXPECT_NE(copy->GetData()[0], table.GetStructPage(original)->GetData()[0]);

  const int32_t f = host.AddFunction("f");
  const int32_t d = table.CreateDelegate();
  table.GetDelegatePage(d)->Add(original, f);
  const int32_t delegateCopy = table.CopyPage(d);
  ASSERT_GE(delegateCopy, 0);
  EXPECT_TRUE(table.GetDelegatePage(delegateCopy)->Exist(original, f));
  // Both delegates hold an entry bound to the struct.
  EXPECT_EQ(table.GetStructPage(original)->GetDelegateList().size(), 2u);

  host.SetGlobals({});
  const int32_t g = table.CreateGlobalPage();
  const int32_t call = table.CreateFuncPage(f);
  ASSERT_GE(call, 0);
  // Global and function-call pages cannot be copied: both return -1.
  EXPECT_EQ(table.CopyPage(g), -1);
  EXPECT_EQ(table.CopyPage(call), -1);
}

TEST_F(PageTableTest, ReleaseCascadesThroughNestedStructsArraysAndDelegates) {
  const int32_t leaf = host.AddStruct("Leaf", Vars({{"name", String()}, {"tags", Array(String())}}));
  const int32_t method = host.AddFunction("Leaf@tick");
  const int32_t node =
      host.AddStruct("Node", Vars({{"leaf", Struct(leaf)}, {"leaves", Array(Struct(leaf))}, {"onTick", Delegate()}}));
  const int32_t root = table.CreateStruct(node, false);
  ASSERT_GE(root, 0);
  qeb43vm::CStructPage* page = table.GetStructPage(root);
  // Allocating 3 elements of the struct array makes 3 Leaf structs, each with its own members.
  ASSERT_TRUE(page->GetArray(1)->Alloc(3));
  page->GetStruct(0)->GetArray(1)->Alloc(2);
  // The root's delegate calls a method of each leaf in its array.
  qeb43vm::CArrayPage* leaves = table.GetArrayPage(page->GetData()[1]);
  qeb43vm::CDelegatePage* onTick = table.GetDelegatePage(page->GetData()[2]);
  for (int32_t i = 0; i < 3; ++i)
    ASSERT_TRUE(onTick->Add(leaves->GetPageNumber(i), method));
  EXPECT_EQ(onTick->Numof(), 3);
  const int32_t peak = table.CountPages();
  EXPECT_GT(peak, 10);

  // Another reference keeps everything alive; the last one releases all.
  ASSERT_TRUE(table.PageInc(root));
  ASSERT_TRUE(table.PageDec(root));
  EXPECT_EQ(table.CountPages(), peak);
  ASSERT_TRUE(table.PageDec(root));
  EXPECT_EQ(table.CountPages(), 0);
  // Every released page returns its number to the free stack: peak numbers in all.
  EXPECT_EQ(table.GetFreeNumbers().size(), size_t(peak));
}

TEST_F(PageTableTest, ReleasingALongChainDoesNotRecurseWithoutBound) {
  // The member refers to struct index 0, the Node type just added to a fresh host, so nodes can
  // chain.
  const int32_t node = host.AddStruct("Node", Vars({{"next", RefStruct(0)}, {"text", String()}}));
  constexpr int32_t kLength = 200000;
  int32_t head = -1;
  for (int32_t i = 0; i < kLength; ++i) {
    const int32_t page = table.CreateStruct(node, false);
    ASSERT_GE(page, 0);
    // page.next = head; the chain holds the only reference to the old head.
    table.SetPageSlot(page, 0, head);
    head = page;
  }
  // Each node is two pages, itself and its text string: 2 × 200000 = 400000.
  EXPECT_EQ(table.CountPages(), 2 * kLength);
  // Dropping the head releases the whole chain, so the release must not need a call depth that
  // grows with the chain's length.
  ASSERT_TRUE(table.PageDec(head));
  EXPECT_EQ(table.CountPages(), 0);
}

TEST_F(PageTableTest, LargeGraphsBuiltCopiedAndDroppedLeaveNothing) {
  const int32_t tick = host.AddFunction("Item@tick");
  const int32_t item = host.AddStruct(
      "Item",
      Vars({{"name", String()}, {"values", Array(Int())}, {"listeners", Delegate()}, {"opt", Option(String())}}));
  const int32_t bag = host.AddStruct("Bag", Vars({{"items", Array(Struct(item))}, {"grid", Array(Array(String()))}}));
  std::vector<int32_t> roots;
  for (int32_t r = 0; r < 20; ++r) {
    const int32_t root = table.CreateStruct(bag, false);
    qeb43vm::CStructPage* page = table.GetStructPage(root);
    ASSERT_TRUE(page->GetArray(0)->Alloc(30));
    ASSERT_TRUE(page->GetArray(1)->Alloc(5));
    qeb43vm::CArrayPage* items = table.GetArrayPage(page->GetData()[0]);
    for (int32_t i = 0; i < items->Numof(); ++i) {
      qeb43vm::CStructPage* it = table.GetStructPage(items->GetPageNumber(i));
      it->SetString(0, "item");
      it->GetArray(1)->Alloc(10);
      qeb43vm::CDelegatePage* listeners = table.GetDelegatePage(it->GetData()[2]);
      listeners->Add(items->GetPageNumber(i), tick);
      // Each item's delegate binds itself and its neighbour, the last wrapping to item 0, so
      // delegates cross between structs.
      listeners->Add(items->GetPageNumber((i + 1) % items->Numof()), tick);
    }
    qeb43vm::CArrayPage* grid = table.GetArrayPage(page->GetData()[1]);
    for (int32_t i = 0; i < grid->Numof(); ++i)
      grid->GetArray(i)->Alloc(4);
    roots.push_back(root);
    // Each root is copied once, giving 40 roots whose graphs must all be released.
    roots.push_back(table.CopyPage(root));
    ASSERT_GE(roots.back(), 0);
  }
  EXPECT_GT(table.CountPages(), 5000);
  for (int32_t root : roots)
    ASSERT_TRUE(table.PageDec(root));
  EXPECT_EQ(table.CountPages(), 0);
  // A data size of 0 shows no page still holds buffer memory.
  EXPECT_EQ(table.TotalDataSize(), 0);
}

}  // namespace
