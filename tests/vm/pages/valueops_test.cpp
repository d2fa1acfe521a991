/*
 * Tests the operations that start, release and copy the 32-bit words a typed value occupies, each
 * test against a fresh page table over a fake heap host. InitValue writes a type's starting words
 * and makes a page only for types that own one. ReleaseValue frees what those words hold, and
 * CopyValue copies between two values of one type, reusing, sharing or releasing pages as the type
 * needs. InitLocals lays a whole variable list into one memory block for ReleaseLocals to undo,
 * and FindVariable searches the same list. Most tests check CountPages at the end so that no page
 * is left behind.
 */
#include "vm/pages/valueops.h"

#include <gtest/gtest.h>

#include "tests/support/pagefixtures.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"

namespace {

using namespace pagefixtures;
using qeb43vm::CPageTable;

// host is declared before table because members are built in declaration order and the table is
// built with the host's address.
class ValueOpsTest : public ::testing::Test {
protected:
  CFakeHeapHost host;
  CPageTable table{&host};
};

TEST_F(ValueOpsTest, InitValueWordsByType) {
  struct Case {
    const char* name;
    CObjType type;
    std::vector<int32_t> words;
  };
  const Case cases[] = {
      {"int", Int(), {0}},
      {"float", Float(), {0}},
      {"ref int", RefInt(), {-1, 0}},
      {"ref string", RefString(), {-1}},
      {"int?", Option(Int()), {-1, 1}},
      {"int??", Option(Option(Int())), {-1, 2}},
      {"float&", Wrap(Float()), {-1, 0}},
      {"string&", Wrap(String()), {-1}},
      {"void", Void(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each vector gets one word more than the case expects, all set to 77, so a word the call
    // leaves alone is easy to tell apart.
    std::vector<int32_t> words(c.words.size() + 1, 77);
    ASSERT_TRUE(qeb43vm::InitValue(words.data(), c.type, table, false));
    // The spare word is dropped before the comparison.
    words.pop_back();
    EXPECT_EQ(words, c.words);
  }
  // Not even the string reference made a page at init.
  EXPECT_EQ(table.CountPages(), 0);
  int32_t word = 77;
  // An unknown type code fails and leaves the word untouched.
  EXPECT_FALSE(qeb43vm::InitValue(&word, CObjType(55), table, false));
  EXPECT_EQ(word, 77);
}

TEST_F(ValueOpsTest, InitValueMakesOwnedPages) {
  int32_t words[4] = {-1, -1, -1, -1};
  // Owning types replace the word with the number of a new page.
  ASSERT_TRUE(qeb43vm::InitValue(&words[0], String(), table, false));
  ASSERT_TRUE(qeb43vm::InitValue(&words[1], Delegate(), table, false));
  ASSERT_TRUE(qeb43vm::InitValue(&words[2], Array(Int()), table, false));
  EXPECT_NE(table.GetStringPage(words[0]), nullptr);
  EXPECT_NE(table.GetDelegatePage(words[1]), nullptr);
  EXPECT_NE(table.GetArrayPage(words[2]), nullptr);
  // A struct outside the program's table cannot be made.
  EXPECT_FALSE(qeb43vm::InitValue(&words[3], Struct(3), table, false));
  // Each value is released as the type it was made with, which empties the table again.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(qeb43vm::ReleaseValue(&words[i], i == 0 ? String() : i == 1 ? Delegate() : Array(Int()), table));
  EXPECT_EQ(table.CountPages(), 0);
}

TEST_F(ValueOpsTest, ReleaseValue) {
  int32_t none = -1;
  // A -1 word holds no page, so releasing it succeeds with nothing to do.
  EXPECT_TRUE(qeb43vm::ReleaseValue(&none, String(), table));
  int32_t freed = 12;
  // 12 is not a page in this empty table, so the release fails.
  EXPECT_FALSE(qeb43vm::ReleaseValue(&freed, String(), table));
  int32_t emptyOption[2] = {5, 1};  // the level says empty: the word is not a page
  EXPECT_TRUE(qeb43vm::ReleaseValue(emptyOption, Option(String()), table));
  // An unknown type fails even for a word that holds no page.
  EXPECT_FALSE(qeb43vm::ReleaseValue(&none, CObjType(55), table));
}

TEST_F(ValueOpsTest, CopyingStringsCopiesTextIntoTheDestinationsPage) {
  int32_t source = table.CreateString("hello");
  int32_t destination = table.CreateString("x");
  // Kept to show that the destination still has the same page number after the copy.
  const int32_t destinationPage = destination;
  ASSERT_TRUE(qeb43vm::CopyValue(&destination, &source, String(), table));
  EXPECT_EQ(destination, destinationPage);
  EXPECT_STREQ(table.GetStringPage(destination)->Text(), "hello");
  // No destination page: nothing is made.
  int32_t missing = -1;
  const int32_t pages = table.CountPages();
  // A destination word of -1 has no page to copy into, so the copy fails and makes none.
  EXPECT_FALSE(qeb43vm::CopyValue(&missing, &source, String(), table));
  EXPECT_EQ(missing, -1);
  EXPECT_EQ(table.CountPages(), pages);
  // A null destination fails too.
  EXPECT_FALSE(qeb43vm::CopyValue(nullptr, &source, String(), table));
}

TEST_F(ValueOpsTest, CopyingReferencesSharesAndCounts) {
  const int32_t a = table.CreateString("a");
  const int32_t b = table.CreateString("b");
  // Each reference is a page word and a second word, here 3 and 4.
  int32_t ref[2] = {a, 3};
  int32_t other[2] = {b, 4};
  // Both words are copied, the source's page gains a count, and the destination's old page loses
  // one.
  ASSERT_TRUE(qeb43vm::CopyValue(other, ref, RefInt(), table));
  EXPECT_EQ(other[0], a);
  EXPECT_EQ(other[1], 3);
  // a was counted once by CreateString and is now held by both ref and other.
  EXPECT_EQ(table.GetPage(a)->GetRefCount(), 2);
  EXPECT_FALSE(table.IsPage(b));  // its only reference was overwritten
  // Onto itself: the count goes up and down again, the page survives.
  ASSERT_TRUE(qeb43vm::CopyValue(ref, ref, RefInt(), table));
  EXPECT_EQ(table.GetPage(a)->GetRefCount(), 2);
  // A reference to a page that does not exist fails the copy.
  int32_t dangling[2] = {b, 0};
  // b was freed above, so the source names no page and the copy fails.
  EXPECT_FALSE(qeb43vm::CopyValue(other, dangling, RefInt(), table));
}

TEST_F(ValueOpsTest, OptionCopies) {
  const CObjType optString = Option(String());
  // Empty onto a string-holding option: the string is released.
  int32_t holding[2] = {table.CreateString("held"), 0};
  // The page number is kept to check afterwards that the page is gone.
  const int32_t heldPage = holding[0];
  const int32_t empty[2] = {-1, 1};
  // The held string is released and both words of the empty option, -1 and level 1, are taken.
  ASSERT_TRUE(qeb43vm::CopyValue(holding, empty, optString, table));
  EXPECT_EQ(holding[0], -1);
  EXPECT_EQ(holding[1], 1);
  EXPECT_FALSE(table.IsPage(heldPage));

  // int? holding 5 onto an empty int?.
  const int32_t five[2] = {5, 0};
  int32_t target[2] = {-1, 1};
  // An int option copies both words as they are: the value 5 and level 0.
  ASSERT_TRUE(qeb43vm::CopyValue(target, five, Option(Int()), table));
  EXPECT_EQ(target[0], 5);
  EXPECT_EQ(target[1], 0);

  // A holding string option onto an empty one makes a page of its own.
  int32_t source[2] = {table.CreateString("text"), 0};
  int32_t fresh[2] = {-1, 1};
  ASSERT_TRUE(qeb43vm::CopyValue(fresh, source, optString, table));
  // The new page differs from the source's, so the two options do not share text.
  ASSERT_NE(fresh[0], source[0]);
  EXPECT_STREQ(table.GetStringPage(fresh[0])->Text(), "text");
  // Empty onto empty stays empty.
  int32_t bothEmpty[2] = {-1, 1};
  ASSERT_TRUE(qeb43vm::CopyValue(bothEmpty, empty, optString, table));
  EXPECT_EQ(bothEmpty[0], -1);
}

TEST_F(ValueOpsTest, LocalsStartWithoutOwnedPagesAndReleaseBackToFront) {
  // Vars gives one entry per word. s takes 1, r and o take 2 each through a placeholder entry, and
  // n takes 1, which makes six in all.
  const HeapVariables list = Vars({{"s", String()}, {"r", RefInt()}, {"o", Option(Int())}, {"n", Int()}});
  ASSERT_EQ(list.size(), 6u);
  memory::CFastMemory data;
  ASSERT_TRUE(qeb43vm::InitLocals(list, data, table));
  // Six words of four bytes each.
  ASSERT_EQ(int32_t(data.Size()), 24);
  const int32_t* w = reinterpret_cast<const int32_t*>(data.Data());
  // s is -1, r is -1 and 0, o is empty at level 1, and n is 0.
  EXPECT_EQ(std::vector<int32_t>(w, w + 6), (std::vector<int32_t>{-1, -1, 0, -1, 1, 0}));
  EXPECT_EQ(table.CountPages(), 0);
  EXPECT_TRUE(qeb43vm::ReleaseLocals(data, list, table));

  // A two-word value in the last slot does not fit: refused, not overrun.
  HeapVariables truncated = list;
  // Four entries keep s, r with its placeholder, and only o's first word.
  truncated.resize(4);
  memory::CFastMemory other;
  EXPECT_FALSE(qeb43vm::InitLocals(truncated, other, table));
  // o sits at entry 3, behind s, r and r's placeholder. An empty or unknown name gives -1.
  EXPECT_EQ(qeb43vm::FindVariable(list, "o"), 3);
  EXPECT_EQ(qeb43vm::FindVariable(list, ""), -1);
  EXPECT_EQ(qeb43vm::FindVariable(list, "missing"), -1);
}

}  // namespace
