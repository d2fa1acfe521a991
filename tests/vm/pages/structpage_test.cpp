/*
 * Tests CStructPage and the variable-list pages beside it: struct copying, native accessors that
 * check member index and type, global pages and function-call pages. A struct keeps a list of the
 * delegate pages bound to it. Copying rebinds the destination's own delegate members to the
 * destination and adds the destination to outside delegates bound to the source. Releasing a
 * struct removes it from those delegates. Function-call arguments add references only for
 * parameters passed by reference.
 */
#include "vm/pages/structpage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/istring.h"
#include "tests/support/pagefixtures.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/delegatepage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/valueops.h"
#include "vm/pages/varlistpage.h"

namespace {

using namespace pagefixtures;
using qeb43vm::CDelegatePage;
using qeb43vm::CPageTable;
using qeb43vm::CStructPage;

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Lists each entry as (object page, function) in stored order, so whole lists can be compared.
Pairs EntriesOf(CDelegatePage* d) {
  Pairs entries;
  for (int32_t i = 0; i < d->Numof(); ++i)
    entries.emplace_back(d->GetObject(i), d->GetFunction(i));
  return entries;
}

// Sorting lets delegate lists compare without depending on their order.
std::vector<int32_t> Sorted(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class StructPageTest : public ::testing::Test {
protected:
  CFakeHeapHost host;
  CPageTable table{&host};
};

TEST_F(StructPageTest, CopyRebindsTheDestinationsOwnDelegates) {
  const int32_t m = host.AddFunction("S@m");
  const int32_t n = host.AddFunction("S@n");
  const int32_t s = host.AddStruct("S", Vars({{"onEvent", Delegate()}, {"count", Int()}}));
  const int32_t a = table.CreateStruct(s, false);
  const int32_t b = table.CreateStruct(s, false);
  CStructPage* pa = table.GetStructPage(a);
  CStructPage* pb = table.GetStructPage(b);
  CDelegatePage* aMember = table.GetDelegatePage(pa->GetData()[0]);
  CDelegatePage* bMember = table.GetDelegatePage(pb->GetData()[0]);
  CDelegatePage* global = table.GetDelegatePage(table.CreateDelegate());
  aMember->Add(a, m);
  global->Add(a, n);
  pa->SetInt(1, 5);

  ASSERT_TRUE(pb->CopyFrom(pa));
  EXPECT_EQ(*pb->GetIntPointer(1), 5);
  // b's own member delegate names b, not a, after the copy.
  EXPECT_EQ(EntriesOf(bMember), (Pairs{{b, m}}));
  // The source's member delegate is unchanged.
  EXPECT_EQ(EntriesOf(aMember), (Pairs{{a, m}}));
  // The outside delegate bound to a gains a matching entry for b.
  EXPECT_EQ(EntriesOf(global), (Pairs{{a, n}, {b, n}}));
  // Each struct's delegate list names exactly the delegates bound to it.
  EXPECT_EQ(Sorted(pa->GetDelegateList()), Sorted({aMember->GetOwnPageNumber(), global->GetOwnPageNumber()}));
  EXPECT_EQ(Sorted(pb->GetDelegateList()), Sorted({bMember->GetOwnPageNumber(), global->GetOwnPageNumber()}));

  // Releasing the copy unbinds it everywhere.
  ASSERT_TRUE(table.PageDec(b));
  // Only b's entry goes; a's stays.
  EXPECT_EQ(EntriesOf(global), (Pairs{{a, n}}));
}

TEST_F(StructPageTest, CopyNeedsTheSameLayout) {
  const int32_t s = host.AddStruct("S", Vars({{"n", Int()}}));
  const int32_t t = host.AddStruct("T", Vars({{"n", Int()}, {"m", Int()}}));
  CStructPage* a = table.GetStructPage(table.CreateStruct(s, false));
  CStructPage* b = table.GetStructPage(table.CreateStruct(t, false));
  // A different layout (one member vs two) and a null source both fail; copying onto itself
  // succeeds.
  EXPECT_FALSE(b->CopyFrom(a));
  EXPECT_FALSE(b->CopyFrom(nullptr));
  EXPECT_TRUE(a->CopyFrom(a));
}

TEST_F(StructPageTest, NativeViewChecksIndicesAndMemberTypes) {
  const int32_t inner = host.AddStruct("Inner", Vars({{"n", Int()}}));
  const int32_t s = host.AddStruct(
      "S", Vars({{"i", Int()}, {"f", Float()}, {"t", String()}, {"child", Struct(inner)}, {"list", Array(Int())}}));
  CStructPage* page = table.GetStructPage(table.CreateStruct(s, false));
  EXPECT_STREQ(page->GetStructName(), "S");
  EXPECT_EQ(page->GetMemberCount(), 5);
  // Indices -1 and 5 are out of range for five members: each returns -1 and reports one error to
  // the host, two in all.
  EXPECT_EQ(page->GetMemberType(-1), -1);
  EXPECT_EQ(page->GetMemberType(5), -1);
  EXPECT_EQ(host.errors, (std::vector<std::string>(2, "データ範囲外のアクセス【 CStructPage 】")));
  EXPECT_EQ(page->GetMemberType(3), 13);
  EXPECT_TRUE(page->SetInt(0, 3));
  // SetInt refuses member 1, a float, and the int getter on it returns null.
  EXPECT_FALSE(page->SetInt(1, 3));
  EXPECT_TRUE(page->SetFloat(1, 1.5f));
  EXPECT_EQ(*page->GetFloatPointer(1), 1.5f);
  EXPECT_EQ(page->GetIntPointer(1), nullptr);
  EXPECT_TRUE(page->SetString(2, "text"));
  EXPECT_STREQ(page->GetString(2)->c_str(), "text");
  EXPECT_EQ(page->GetString(0), nullptr);
  ASSERT_NE(page->GetStruct(3), nullptr);
  EXPECT_STREQ(page->GetStruct(3)->GetStructName(), "Inner");
  ASSERT_NE(page->GetArray(4), nullptr);
  EXPECT_EQ(page->GetArray(4)->Numof(), 0);
}

TEST_F(StructPageTest, GlobalsThroughTheNativeView) {
  const int32_t s = host.AddStruct("S", Vars({{"n", Int()}}));
  host.SetGlobals(Vars({{"count", Int()}, {"title", String()}, {"player", Struct(s)}}));
  const int32_t g = table.CreateGlobalPage();
  qeb43vm::CGlobalPage* globals = table.GetGlobalPage(g);
  globals->BindVariables(host.GetGlobals());
  // The globals' buffer is initialized from the host's variable list before slots 1 and 2 are set.
  ASSERT_TRUE(qeb43vm::InitLocals(host.globals, globals->Buffer(), table));
  globals->SetDataWord(1, table.CreateString("old"));
  globals->SetDataWord(2, table.CreateStruct(s, false));

  const int32_t value = 41;
  EXPECT_TRUE(globals->SetVariable(0, &value));
  EXPECT_EQ(*static_cast<int32_t*>(globals->GetVariablePointer(0)), 41);
  // A string global is set from a C string, replacing the old text.
  EXPECT_TRUE(globals->SetVariable(1, "new"));
  EXPECT_STREQ(static_cast<IString*>(globals->GetVariablePointer(1))->c_str(), "new");
  const int32_t before = globals->Words()[2];
  // A struct global cannot be set this way: the call fails, reports one error and keeps the same
  // page number.
  EXPECT_FALSE(globals->SetVariable(2, &value));
  EXPECT_EQ(host.errors, std::vector<std::string>{"このメンバには設定できない【 CGlobalPage 】"});
  EXPECT_EQ(globals->Words()[2], before);
  EXPECT_STREQ(globals->GetVariableName(1), "title");
  // Index 3 is past the three globals and reads as -1.
  EXPECT_EQ(globals->GetVariableType(3), -1);
  EXPECT_EQ(globals->GetGlobalCount(), 3);

  // Releasing the globals releases what they hold and forgets the number.
  ASSERT_TRUE(table.PageDec(g));
  // After release the table reports no global page, -1.
  EXPECT_EQ(table.GetGlobalPageNumber(), -1);
  EXPECT_EQ(table.CountPages(), 0);
}

TEST_F(StructPageTest, ArgumentsCountOnlyReferences) {
  const int32_t fn = host.AddFunction(
      "f", Vars({{"text", String()}, {"ref", RefInt()}, {"opt", Option(RefString())}, {"local", Int()}}));
  const int32_t call = table.CreateFuncPage(fn);
  ASSERT_GE(call, 0);
  const int32_t text = table.CreateString("t");
  const int32_t target = table.CreateString("target");
  const int32_t held = table.CreateString("held");
  // Stack order: the last argument word first.  Arguments: text, ref (page,
  // slot), opt holding a ref string (page, level 0).
  const int32_t stack[] = {0, held, 2, target, text};
  ASSERT_TRUE(table.GetFuncPage(call)->SetArguments(stack, 5));
  // text is passed by value, so the call adds no reference and its count stays 1; target and held
  // are held by reference and rise to 2.
  EXPECT_EQ(table.GetPage(text)->GetRefCount(), 1);
  EXPECT_EQ(table.GetPage(target)->GetRefCount(), 2);
  EXPECT_EQ(table.GetPage(held)->GetRefCount(), 2);
  int32_t word = 0;
  // Slot 1 holds the ref's page and slot 2 its slot number, 2, read next from the reversed stack.
  ASSERT_TRUE(table.GetPageSlot(call, 1, word));
  EXPECT_EQ(word, target);
  ASSERT_TRUE(table.GetPageSlot(call, 2, word));
  EXPECT_EQ(word, 2);
  // A count of 99 words is refused.
  EXPECT_FALSE(table.GetFuncPage(call)->SetArguments(stack, 99));
  EXPECT_EQ(table.CreateFuncPage(0), -1);
}

}  // namespace
