/*
 * Tests the delegate page, an ordered list of (object, function) entries. It covers adding,
 * erasing and merging entries, iterating during a call, and the reference bookkeeping on struct
 * and call pages. SetUp registers functions A, B and C in the heap host. EntriesOf reads the list
 * back as (GetObject, GetFunction) pairs in list order, which is the order a call takes them in.
 */
#include "vm/pages/delegatepage.h"

#include <gtest/gtest.h>

#include "base/istring.h"

#include "tests/support/pagefixtures.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/structpage.h"
#include "vm/pages/varlistpage.h"

namespace {

using namespace pagefixtures;
using qeb43vm::CDelegatePage;
using qeb43vm::CPageTable;
using qeb43vm::SDelegateEntry;

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

Pairs EntriesOf(CDelegatePage* d) {
  Pairs entries;
  for (int32_t i = 0; i < d->Numof(); ++i)
    entries.emplace_back(d->GetObject(i), d->GetFunction(i));
  return entries;
}

class DelegatePageTest : public ::testing::Test {
protected:
  void SetUp() override {
    f = host.AddFunction("A");
    g = host.AddFunction("B");
    h = host.AddFunction("C");
  }
  CDelegatePage* Make() { return table.GetDelegatePage(table.CreateDelegate()); }
  CFakeHeapHost host;
  CPageTable table{&host};
  int32_t f = 0, g = 0, h = 0;
};

TEST_F(DelegatePageTest, AddingKeepsEntriesUniqueAndMovesRepeatsToTheEnd) {
  CDelegatePage* d = Make();
  // Entries with function 0 or a negative function are accepted but not stored.
  ASSERT_TRUE(d->Add(-1, 0));
  ASSERT_TRUE(d->Add(-1, -5));
  EXPECT_EQ(d->Numof(), 0);
  ASSERT_TRUE(d->Add(1, f));
  ASSERT_TRUE(d->Add(2, g));
  // Re-adding an existing entry moves it to the end rather than duplicating it: {1f,2g} becomes
  // {2g,1f}.
  ASSERT_TRUE(d->Add(1, f));
  EXPECT_EQ(EntriesOf(d), (Pairs{{2, g}, {1, f}}));
  // Set replaces all entries with the single given one.
  ASSERT_TRUE(d->Set(3, h));
  EXPECT_EQ(EntriesOf(d), (Pairs{{3, h}}));
  EXPECT_TRUE(d->Erase(9, f));  // absent: still true
  EXPECT_TRUE(d->Exist(3, h));
  // Indexes outside the list give object -1.
  EXPECT_EQ(d->GetObject(5), -1);
}

TEST_F(DelegatePageTest, AppendAllPutsTheSourceLast) {
  CDelegatePage* d = Make();
  CDelegatePage* source = Make();
  d->Add(1, f);
  d->Add(2, g);
  source->Add(1, f);
  // The source's (1,f) is added as if by Add, so it moves to the end. Appending a delegate to
  // itself leaves the order unchanged.
  ASSERT_TRUE(d->AppendAll(source));
  EXPECT_EQ(EntriesOf(d), (Pairs{{2, g}, {1, f}}));
  ASSERT_TRUE(d->AppendAll(d));
  EXPECT_EQ(EntriesOf(d), (Pairs{{2, g}, {1, f}}));
  ASSERT_TRUE(d->EraseAll(source));
  EXPECT_EQ(EntriesOf(d), (Pairs{{2, g}}));
}

TEST_F(DelegatePageTest, ErasingDuringACallKeepsTheCursor) {
  struct Case {
    const char* name;
    int32_t erase;              // index erased after the first entry was taken
    std::vector<int32_t> rest;  // functions the pass still takes
  };
  const Case cases[] = {
      {"the running entry itself", 0, {g, h}},
      {"the next entry", 1, {h}},
      {"the last entry", 2, {g}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDelegatePage* d = Make();
    d->Add(1, f);
    d->Add(1, g);
    d->Add(1, h);
    // BeginCall fixes the end of the pass at three entries, and NextEntry advances a cursor up to
    // that end.
    d->BeginCall();
    SDelegateEntry entry;
    ASSERT_TRUE(d->NextEntry(entry));
    EXPECT_EQ(entry.function, f);
    ASSERT_TRUE(d->Erase(1, d->GetFunction(c.erase)));
    // Erasing the running entry pulls the cursor back to 0 and the end to 2, so g is taken next
    // and nothing is skipped.
    if (c.erase == 0) {
      EXPECT_EQ(d->GetCursor(), 0);
      EXPECT_EQ(d->GetEnd(), 2);
    }
    // An entry added during the pass lies beyond its end.
    d->Add(2, f);
    std::vector<int32_t> taken;
    while (d->NextEntry(entry))
      taken.push_back(entry.function);
    EXPECT_EQ(taken, c.rest);
  }
}

TEST_F(DelegatePageTest, CapturedPagesAreCountedPerEntry) {
  // The third argument marks the function as nested. Nested entries capture host.currentLocalPage
  // and take one reference on it each: 1 from creation plus 2 makes 3.
  const int32_t nested = host.AddFunction("lambda", {}, true);
  const int32_t nested2 = host.AddFunction("lambda2", {}, true);
  const int32_t call = table.CreateFuncPage(f);
  ASSERT_GE(call, 0);
  host.currentLocalPage = call;
  CDelegatePage* d = Make();
  ASSERT_TRUE(d->Add(-1, nested));
  ASSERT_TRUE(d->Add(-1, nested2));
  ASSERT_TRUE(d->Add(-1, g));  // not nested: captures nothing
  EXPECT_EQ(d->GetCaptured(0), call);
  EXPECT_EQ(d->GetCaptured(2), -1);
  EXPECT_EQ(table.GetPage(call)->GetRefCount(), 3);
  // The call returns; its page lives on for the nested functions.
  ASSERT_TRUE(table.PageDec(call));
  // The page survives with one reference left after the erase; Clear drops the last one, frees the
  // page and resets the cursor.
  ASSERT_TRUE(d->Erase(-1, nested));
  EXPECT_TRUE(table.IsPage(call));
  ASSERT_TRUE(d->Clear());
  EXPECT_FALSE(table.IsPage(call));
  EXPECT_EQ(d->GetCursor(), 0);
}

TEST_F(DelegatePageTest, StructDelegateListsFollowTheEntries) {
  const int32_t s = host.AddStruct("S", Vars({{"n", Int()}}));
  const int32_t object = table.CreateStruct(s, false);
  CDelegatePage* d = Make();
  // The struct keeps one delegate page number per entry bound to it. The repeated Add moves the
  // entry, so the list holds two numbers, not three.
  const int32_t dn = d->GetOwnPageNumber();
  d->Add(object, f);
  d->Add(object, g);
  d->Add(object, f);  // moved: still one occurrence per entry
  EXPECT_EQ(table.GetStructPage(object)->GetDelegateList(), (std::vector<int32_t>{dn, dn}));
  d->Erase(object, f);
  EXPECT_EQ(table.GetStructPage(object)->GetDelegateList(), (std::vector<int32_t>{dn}));
  // Releasing the struct removes its entries from the delegate.
  d->Add(5, h);
  // This is the struct's only reference, so the struct is released, and its two entries leave the
  // delegate while (5,h) stays.
  ASSERT_TRUE(table.PageDec(object));
  EXPECT_EQ(EntriesOf(d), (Pairs{{5, h}}));
}

TEST_F(DelegatePageTest, DuplicateAndRemoveBindings) {
  CDelegatePage* d = Make();
  d->Add(1, f);
  d->Add(2, g);
  d->Add(1, h);
  // Each entry of object 1 is copied, in order, to object 7 and appended at the end.
  ASSERT_TRUE(d->DuplicateBindings(7, 1));
  EXPECT_EQ(EntriesOf(d), (Pairs{{1, f}, {2, g}, {1, h}, {7, f}, {7, h}}));
  ASSERT_TRUE(d->RemoveObject(1));
  EXPECT_EQ(EntriesOf(d), (Pairs{{2, g}, {7, f}, {7, h}}));
}

TEST_F(DelegatePageTest, FunctionNames) {
  CDelegatePage* d = Make();
  d->Add(1, f);
  d->SetEntry(0, 1, f, -1);
  // SetEntry and AddEntry write entries directly. The name list joins known functions with ", " in
  // entry order and skips function 999.
  d->AddEntry(1, 999, -1);  // outside the function table: skipped
  d->Add(2, g);
  common::CStringWrapper names;
  d->GetFunctionNames(&names);
  EXPECT_EQ(names.str(), "A, B");
}

}  // namespace
