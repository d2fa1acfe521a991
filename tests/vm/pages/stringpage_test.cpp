/*
 * Tests CStringPage's character handling, where a lead byte and its following byte count as one
 * character. GetChar and SetChar index by character, using a 16-bit code for a two-byte one.
 * AssignText and Set replace the text; a shorter text keeps the larger buffer. ReleaseContents
 * leaves the page with no text at all.
 */
#include "vm/pages/stringpage.h"

#include <gtest/gtest.h>

#include "tests/support/pagefixtures.h"
#include "vm/pages/pagetable.h"

namespace {

using namespace pagefixtures;
using qeb43vm::CPageTable;
using qeb43vm::CStringPage;

// "あ" in Shift-JIS, then "A".
const std::string kWideThenA =
    "\x82\xA0"
    "A";

class StringPageTest : public ::testing::Test {
protected:
  // Make goes through the table, so each page has a number like any other.
  CStringPage* Make(const std::string& text) { return table.GetStringPage(table.CreateString(text)); }
  CFakeHeapHost host;
  CPageTable table{&host};
};

TEST_F(StringPageTest, GetCharCountsTwoByteCharacters) {
  CStringPage* page = Make(kWideThenA);
  struct Case {
    int32_t index;
    int32_t code;
  };
  // A negative index reads character 0, and an index at or past the count (2 here) gives 0.
  for (const Case c : {Case{-3, 0x82A0}, Case{0, 0x82A0}, Case{1, 'A'}, Case{2, 0}, Case{50, 0}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(page->GetChar(c.index), c.code);
  }
  // A lead byte at the very end is a one-byte character, never a read past the zero.
  EXPECT_EQ(Make("a\x82")->GetChar(1), 0x82);
}

TEST_F(StringPageTest, SetCharReplacesOneCharacter) {
  struct Case {
    const char* name;
    std::string text;
    int32_t index;
    int32_t code;
    std::string expected;
  };
  const Case cases[] = {
      {"two by one", kWideThenA, 0, 'B', "BA"},
      {"two by two", kWideThenA, 0, 0x82A2,
       "\x82\xA2"
       "A"},
      {"one by one", "abc", 1, 'X', "aXc"},
      {"one by two", "abc", 1, 0x82A0,
       "a\x82\xA0"
       "c"},
      {"one by two at end", "ab", 1, 0x82A0, "a\x82\xA0"},
      {"only low 16 bits count", "abc", 0, 0x10041, "Abc"},
      {"at the character count", kWideThenA, 2, 'Z', kWideThenA},
      {"past the end", "ab", 9, 'Z', "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStringPage* page = Make(c.text);
    // SetChar returns true even at or past the character count, where the text stays unchanged.
    ASSERT_TRUE(page->SetChar(c.index, c.code));
    EXPECT_EQ(std::string(page->Text()), c.expected);
    // The data size is the text length plus its zero, so a one-byte character replaced by a pair
    // grows it by one.
    EXPECT_EQ(page->GetDataSize(), int32_t(c.expected.size()) + 1);
  }
}

TEST_F(StringPageTest, ShorterTextKeepsTheBufferAndSavesItAsHeld) {
  CStringPage* page = Make("sixsix");
  ASSERT_TRUE(page->AssignText("ab"));
  // The data size follows the text: 3 for "ab" and its zero.
  EXPECT_EQ(page->GetDataSize(), 3);
  EXPECT_STREQ(page->c_str(), "ab");
  memory::CMemoryStream stream;
  ASSERT_TRUE(page->Save(stream));
  ASSERT_TRUE(stream.SetPosition(8));  // kind, count
  int32_t bytes = 0;
  ASSERT_TRUE(stream.ReadInt(bytes));
  // The saved byte count is 7, the buffer held for "sixsix" and its zero, not the 3 in use.
  EXPECT_EQ(bytes, 7);
}

TEST_F(StringPageTest, AssigningFromItsOwnTextIsSafe) {
  CStringPage* page = Make("abcdef");
  // The source lies inside the page's own buffer, yet the result is "cdef".
  ASSERT_TRUE(page->AssignText(page->Text() + 2, 4));
  EXPECT_STREQ(page->Text(), "cdef");
  // Setting null leaves empty text, not a null pointer.
  page->Set(nullptr);
  EXPECT_STREQ(page->c_str(), "");
}

TEST_F(StringPageTest, ReleasedPageHasNoText) {
  CStringPage* page = Make("abc");
  ASSERT_TRUE(page->ReleaseContents());
  EXPECT_EQ(page->c_str(), nullptr);
  EXPECT_EQ(page->GetDataSize(), 0);
  EXPECT_EQ(page->GetChar(0), 0);
  // SetChar on a released page still returns true.
  EXPECT_TRUE(page->SetChar(0, 'x'));
}

}  // namespace
