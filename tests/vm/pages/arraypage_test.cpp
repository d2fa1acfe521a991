/*
 * Tests the array page of the page heap: indexed element access, growing and shrinking, copies,
 * swaps and null levels. Results are checked against the heap host's record of notices and method
 * calls, and against the page table's page and reference counts. Make creates each array in the
 * table and returns its page. Elements of string, struct or nested array type are pages of their
 * own, so page counts show what an operation created or released.
 */
#include "vm/pages/arraypage.h"

#include <gtest/gtest.h>

#include "tests/support/pagefixtures.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"

namespace {

using namespace pagefixtures;
using qeb43vm::CArrayPage;
using qeb43vm::CPageTable;

// Each out-of-range element access appends this notice to host.errors.
const char kRange[] = "データ範囲外のアクセス【 CArrayPage 】";

class ArrayPageTest : public ::testing::Test {
protected:
  CArrayPage* Make(const CObjType& element) { return table.GetArrayPage(table.CreateArray(element)); }
  // Ints dereferences every element pointer, so it only suits int arrays.
  std::vector<int32_t> Ints(CArrayPage* array) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < array->Numof(); ++i)
      values.push_back(*array->GetIntPointer(i));
    return values;
  }
  CFakeHeapHost host;
  // The table is built with the host's address, so host has to be declared first and constructed
  // before it.
  CPageTable table{&host};
};

// Each failed access on the empty array adds one notice, two in all. Alloc(0) succeeds but leaves
// the array unallocated, and Free on an unallocated array still succeeds.
TEST_F(ArrayPageTest, UnallocatedArrayHasNoElements) {
  CArrayPage* array = Make(Int());
  EXPECT_EQ(array->Numof(), 0);
  EXPECT_EQ(array->GetIntPointer(0), nullptr);
  EXPECT_FALSE(array->SetInt(0, 1));
  EXPECT_EQ(host.errors, (std::vector<std::string>{kRange, kRange}));
  ASSERT_TRUE(array->Alloc(0));
  EXPECT_FALSE(array->IsAllocated());
  EXPECT_TRUE(array->Free());
}

TEST_F(ArrayPageTest, InsertAndErase) {
  CArrayPage* array = Make(Int());
  // Into an unallocated array: exactly one element, whatever the index.
  ASSERT_TRUE(array->Insert(17));
  EXPECT_EQ(Ints(array), std::vector<int32_t>{0});
  array->SetInt(0, 1);
  // Trace: {1}; Insert(1) appends and the set gives {1,3}; Insert(1) gives {1,0,3}, then {1,2,3};
  // Insert(0) gives {0,1,2,3}. Valid indexes run from 0 to Numof, so 5 and -1 fail.
  ASSERT_TRUE(array->Insert(1));
  array->SetInt(1, 3);
  ASSERT_TRUE(array->Insert(1));
  array->SetInt(1, 2);
  ASSERT_TRUE(array->Insert(0));
  EXPECT_EQ(Ints(array), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_FALSE(array->Insert(5));
  EXPECT_FALSE(array->Insert(-1));
  EXPECT_EQ(Ints(array), (std::vector<int32_t>{0, 1, 2, 3}));

  ASSERT_TRUE(array->Erase(1));
  EXPECT_EQ(Ints(array), (std::vector<int32_t>{0, 2, 3}));
  // Erasing past the end fails without a notice, unlike element reads. Erasing the last element
  // leaves the array unallocated.
  host.errors.clear();
  EXPECT_FALSE(array->Erase(3));
  EXPECT_TRUE(host.errors.empty());
  ASSERT_TRUE(array->Erase(2));
  ASSERT_TRUE(array->Erase(0));
  ASSERT_TRUE(array->Erase(0));
  EXPECT_FALSE(array->IsAllocated());
}

TEST_F(ArrayPageTest, ResizeReleasesFromTheEnd) {
  // S has a destructor method, so the host records one method call for each struct element
  // released.
  const int32_t dtor = host.AddFunction("S@1");
  const int32_t s = host.AddStruct("S", Vars({{"n", Int()}}), -1, dtor);
  CArrayPage* array = Make(Struct(s));
  ASSERT_TRUE(array->Resize(3));
  const int32_t e1 = array->GetPageNumber(1);
  const int32_t e2 = array->GetPageNumber(2);
  // Shrinking from 3 to 1 destroys element 2 before element 1, from the end backwards.
  ASSERT_TRUE(array->Resize(1));
  EXPECT_EQ(host.methodCalls, (std::vector<std::pair<int32_t, int32_t>>{{dtor, e2}, {dtor, e1}}));
  EXPECT_EQ(array->Numof(), 1);
  ASSERT_TRUE(array->Resize(2));
  EXPECT_NE(table.GetStructPage(array->GetPageNumber(1)), nullptr);
  // Resize(0) frees every element page, leaving only the array page itself in the table.
  ASSERT_TRUE(array->Resize(0));
  EXPECT_FALSE(array->IsAllocated());
  EXPECT_EQ(table.CountPages(), 1);
}

TEST_F(ArrayPageTest, MultiDimensionalArraysAreArraysOfArrayPages) {
  CArrayPage* outer = Make(Array(Int()));
  // Extra dimensions count the array nesting inside the element type: array of int is 1, array of
  // array of int is 2.
  EXPECT_EQ(outer->GetExtraDimensions(), 1);
  EXPECT_EQ(Make(Array(Array(Int())))->GetExtraDimensions(), 2);
  EXPECT_EQ(Make(Int())->GetExtraDimensions(), 0);
  ASSERT_TRUE(outer->Alloc(3));
  for (int32_t i = 0; i < 3; ++i) {
    qeb43vm::IVMArray* row = outer->GetArray(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Numof(), 0);
    // Row i gets i+1 elements, and element i is set to 10*i.
    ASSERT_TRUE(row->Alloc(i + 1));
    row->SetInt(i, 10 * i);
  }
  CArrayPage* copy = Make(Array(Int()));
  // CopyFrom copies deeply. Each row of the copy is a new page, so writing 99 into the original
  // leaves the copy at 20.
  ASSERT_TRUE(copy->CopyFrom(outer));
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NE(copy->GetPageNumber(i), outer->GetPageNumber(i));
    EXPECT_EQ(*copy->GetArray(i)->GetIntPointer(i), 10 * i);
  }
  outer->GetArray(2)->SetInt(2, 99);
  EXPECT_EQ(*copy->GetArray(2)->GetIntPointer(2), 20);
  const int32_t before = table.CountPages();
  ASSERT_TRUE(copy->Free());
  // Free releases the copy's three row pages but not the copy's own page.
  EXPECT_EQ(table.CountPages(), before - 3);
}

TEST_F(ArrayPageTest, CopyFromNeedsEqualElementTypes) {
  CArrayPage* ints = Make(Int());
  CArrayPage* floats = Make(Float());
  ASSERT_TRUE(ints->Alloc(2));
  ASSERT_TRUE(floats->Alloc(1));
  // A failed copy leaves the destination as it was, still with one element.
  EXPECT_FALSE(floats->CopyFrom(ints));
  EXPECT_EQ(floats->Numof(), 1);
  CArrayPage* empty = Make(Int());
  // Copying from an empty array empties the destination.
  ASSERT_TRUE(ints->CopyFrom(empty));
  EXPECT_FALSE(ints->IsAllocated());
}

TEST_F(ArrayPageTest, CopySelectedPicksSourceElements) {
  CArrayPage* source = Make(String());
  ASSERT_TRUE(source->Alloc(3));
  for (int32_t i = 0; i < 3; ++i)
    source->SetString(i, std::string(1, char('a' + i)).c_str());
  CArrayPage* picked = Make(String());
  // The picks come in the given order and may repeat. Each pick is a new string page, so both "c"
  // elements are distinct pages.
  ASSERT_TRUE(picked->CopySelected(source, {2, 0, 2}));
  ASSERT_EQ(picked->Numof(), 3);
  EXPECT_STREQ(picked->GetString(0)->c_str(), "c");
  EXPECT_STREQ(picked->GetString(1)->c_str(), "a");
  EXPECT_NE(picked->GetPageNumber(0), picked->GetPageNumber(2));
  // An out-of-range pick fails and keeps the previous three elements.
  EXPECT_FALSE(picked->CopySelected(source, {3}));
  EXPECT_EQ(picked->Numof(), 3);
}

TEST_F(ArrayPageTest, SwapAndSetPageNumberCounting) {
  CArrayPage* array = Make(String());
  ASSERT_TRUE(array->Alloc(2));
  const int32_t a = array->GetPageNumber(0);
  const int32_t b = array->GetPageNumber(1);
  // Swap only exchanges page numbers, so both reference counts stay at 1.
  ASSERT_TRUE(array->Swap(0, 1));
  EXPECT_EQ(array->GetPageNumber(0), b);
  EXPECT_EQ(array->GetPageNumber(1), a);
  EXPECT_EQ(table.GetPage(a)->GetRefCount(), 1);
  EXPECT_EQ(table.GetPage(b)->GetRefCount(), 1);
  EXPECT_FALSE(array->Swap(0, 2));

  const int32_t c = table.CreateString("c");
  // The new page gains the array's reference (2 with its creation). The old page b loses its only
  // reference and is freed.
  ASSERT_TRUE(array->SetPageNumber(0, c));
  EXPECT_EQ(table.GetPage(c)->GetRefCount(), 2);
  EXPECT_FALSE(table.IsPage(b));
  // An unknown page number is refused and the slot keeps a.
  EXPECT_FALSE(array->SetPageNumber(1, 999));
  EXPECT_EQ(array->GetPageNumber(1), a);
}

TEST_F(ArrayPageTest, TypedAccessByElementClass) {
  CArrayPage* options = Make(Option(Int()));
  ASSERT_TRUE(options->Alloc(1));
  // An empty int?: the value word then the null level.
  EXPECT_EQ(options->GetIntPointer(0), options->ElementWords(0));
  EXPECT_EQ(options->GetNullLevel(0), 1);
  EXPECT_EQ(options->GetFloatPointer(0), nullptr);
  EXPECT_EQ(options->GetString(0), nullptr);

  CArrayPage* refs = Make(RefInt());
  ASSERT_TRUE(refs->Alloc(1));
  // A reference element starts with no page (-1), and the int pointer stays null while no target
  // page is set.
  EXPECT_EQ(refs->GetPageNumber(0), -1);
  ASSERT_TRUE(refs->SetSecondWord(0, 4));
  EXPECT_EQ(refs->GetSecondWord(0), 4);
  EXPECT_EQ(refs->GetIntPointer(0), nullptr);

  CArrayPage* wraps = Make(Wrap(String()));
  EXPECT_EQ(wraps->GetElementTypeCode(), 20);
  // An array whose elements are not structs reports "struct" as its element struct name.
  EXPECT_EQ(Make(Int())->GetElementStructName(), std::string("struct"));
}

TEST_F(ArrayPageTest, NullLevelMakesAndDropsTheValue) {
  CArrayPage* array = Make(Option(String()));
  ASSERT_TRUE(array->Alloc(1));
  EXPECT_EQ(array->GetPageNumber(0), -1);
  // Lowering the null level to 0 creates a string page for the value; raising it to 1 frees that
  // page again.
  ASSERT_TRUE(array->SetNullLevel(0, 0));
  const int32_t made = array->GetPageNumber(0);
  EXPECT_NE(table.GetStringPage(made), nullptr);
  ASSERT_TRUE(array->SetNullLevel(0, 1));
  EXPECT_EQ(array->GetPageNumber(0), -1);
  EXPECT_FALSE(table.IsPage(made));
  // Arrays of non-option elements refuse null levels.
  EXPECT_FALSE(Make(Int())->SetNullLevel(0, 1));
}

TEST_F(ArrayPageTest, FailedAllocationGivesUpWhatItMade) {
  const int32_t ctor = host.AddFunction("S@0");
  const int32_t s = host.AddStruct("S", Vars({{"text", String()}}), ctor);
  int32_t calls = 0;
  // The constructor call succeeds twice and fails on the third call.
  host.onMethod = [&](int32_t, int32_t) { return ++calls < 3; };
  CArrayPage* array = Make(Struct(s));
  // After the third constructor fails, Alloc releases the two structs already built, with their
  // strings, and only the array page is left.
  EXPECT_FALSE(array->Alloc(5));
  EXPECT_FALSE(array->IsAllocated());
  EXPECT_EQ(table.CountPages(), 1);
}

}  // namespace
