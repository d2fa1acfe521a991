// Shift-JIS text through the system clipboard.
#include <gtest/gtest.h>

#include <string>

#include "base/sjis.h"
#include "platform/clipboard.h"
#include "system/hostapi/clipboard.h"

namespace {

// Writes "probe" and reads it back; the read runs only if the write succeeded, so a driver that
// accepts text but loses it also makes the tests skip instead of fail.
bool HasClipboard() {
  return platform::SetClipboardText("probe") && [] {
    std::string text;
    return platform::GetClipboardText(text) && text == "probe";
  }();
}

TEST(WinsetClipboard, ShiftJISTextRoundTrips) {
  if (!HasClipboard())
    GTEST_SKIP() << "this video driver has no clipboard";
  const std::string texts[] = {
      SJIS("スクリーンショット ｶﾀｶﾅ 表示"),  // 0x5C as a second byte, half-width kana
      "plain ASCII",
      SJIS("改行\r\nを含む"),
  };
  // Each SetText leaves the board closed again, and clipboard::GetText hands back the Shift-JIS
  // bytes that were written.
  win32only::CClipboard board;
  for (const std::string& text : texts) {
    board.SetText(text);
    EXPECT_FALSE(board.IsOpen());
    EXPECT_EQ(clipboard::GetText(), text);
  }
  // The last text written was the one with CR LF, so the UTF-8 reader sees it converted with the
  // line break kept.
  std::string utf8;
  ASSERT_TRUE(platform::GetClipboardText(utf8));
  EXPECT_EQ(utf8, "改行\r\nを含む");
}

TEST(WinsetClipboard, TextStopsAtItsFirstZeroAndForeignCharactersReadAsStars) {
  if (!HasClipboard())
    GTEST_SKIP() << "this video driver has no clipboard";
  win32only::CClipboard board;
  // Seven bytes are written, but reading stops at the zero, giving "abc".
  board.SetText(std::string("abc\0def", 7));
  EXPECT_EQ(clipboard::GetText(), "abc");

  ASSERT_TRUE(platform::SetClipboardText("a한z"));  // Hangul has no Shift-JIS form
  EXPECT_EQ(clipboard::GetText(), "a*z");
}

TEST(WinsetClipboard, AnEmptyClipboardReadsAsEmpty) {
  if (!HasClipboard())
    GTEST_SKIP() << "this video driver has no clipboard";
  ASSERT_TRUE(platform::SetClipboardText(""));
  EXPECT_EQ(clipboard::GetText(), "");
  // The output is preset so the test proves a failed read on an empty clipboard clears it.
  std::string utf8 = "stale";
  EXPECT_FALSE(platform::GetClipboardText(utf8));
  EXPECT_TRUE(utf8.empty());
}

}  // namespace
