// The "Clipboard" library over the system clipboard, headless (SDL's
// offscreen video driver keeps a clipboard of its own).
#include "scriptlibs/stores/clipboard.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "platform/clipboard.h"
#include "tests/support/hllharness.h"

namespace {

using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;

class ClipboardLibrary : public testing::Test {
protected:
  void SetUp() override {
    // An overwrite flag of 0 keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(clipboard::CreateClipboard());
  }
  void TearDown() override { clipboard::DestroyClipboard(); }

  // Function 0 takes the text and returns void; function 1 takes nothing and returns the clipboard
  // text.
  CHLLValue SetText(const std::string& text) {
    auto args = h.Args().String(text).Build();
    return h.Call(ClipboardDispatcher, 0, args);
  }
  std::string GetText() {
    std::vector<CHLLArg> none;
    const CHLLValue result = h.Call(ClipboardDispatcher, 1, none);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeString);
    return h.ResultText(result);
  }

  hllharness::CHLLHarness h;
};

TEST_F(ClipboardLibrary, JapaneseTextRoundTripsAsShiftJIS) {
  const std::string text = SJIS("日本語のテキスト ｶﾀｶﾅ 表示\r\n二行目");
  EXPECT_EQ(SetText(text).GetType(), qeb43vm::kTypeVoid);
  // SetText leaves the clipboard closed again once done.
  EXPECT_FALSE(clipboard::GetClipboard()->IsOpen());
  // Other programs see UTF-8.
  std::string utf8;
  ASSERT_TRUE(platform::GetClipboardText(utf8));
  EXPECT_EQ(utf8, "日本語のテキスト ｶﾀｶﾅ 表示\r\n二行目");
  EXPECT_EQ(GetText(), text);

  // A character with no Shift-JIS form comes back as '*'.
  ASSERT_TRUE(platform::SetClipboardText("外から来た文字 한"));
  EXPECT_EQ(GetText(), SJIS("外から来た文字 *"));

  // An empty string clears the text.
  SetText("");
  EXPECT_EQ(GetText(), "");
}

TEST_F(ClipboardLibrary, WithoutTheComponentNothingIsCopied) {
  SetText("kept");
  // Once the component is destroyed, the library neither writes nor reads the system clipboard,
  // which keeps "kept"; index 2 is no function.
  clipboard::DestroyClipboard();
  SetText("lost");
  EXPECT_EQ(GetText(), "");
  std::string utf8;
  ASSERT_TRUE(platform::GetClipboardText(utf8));
  EXPECT_EQ(utf8, "kept");
  std::vector<CHLLArg> none;
  EXPECT_TRUE(h.Call(ClipboardDispatcher, 2, none).IsNone());
}

}  // namespace
