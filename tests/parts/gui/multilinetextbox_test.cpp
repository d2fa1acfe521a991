// The multi-line text box: the scroll bars' amounts from the measured text,
// the text area by padding and shown bars, caret moves by lines and within
// lines, Enter, the clipboard's line ends, the wheel, the input method on
// clicks and focus, no Fixed, and the scroll positions a load restores.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/gui/multilinetextbox.h"
#include "parts/gui/scrollbar.h"
#include "tests/parts/gui/textboxfixture.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// Each test builds its boxes through MakeBox, so every box starts focused, laid out by one Update
// and with the caret at index 0. The numbers below rest on the default 256-pixel box with 3-pixel
// paddings and 16-pixel bars.
class MultiTextBoxTest : public textboxtest::TextBoxFixture {
protected:
  // A focused box holding the text, updated once, caret at the start.
  std::shared_ptr<CGUIComponent> MakeBox(const std::string& text, int32_t number = 1) {
    auto parts = MakeParts(number, kPartsTypeMultiTextBox);
    ViewOf(*parts).Model().SetText(text);
    // The view's focus flag and the component's focus event are both set here; the input method
    // test expects the Enable and OpenIME that this creation records.
    ViewOf(*parts).SetFocus(true);
    parts->RaiseFocus();
    Update(*parts);
    return parts;
  }
  static CGUIMultiTextBoxView& ViewOf(CGUIComponent& parts) {
    return *static_cast<CGUIMultiTextBoxView*>(parts.GetView());
  }
  // Lines are joined with a line feed between them and none at the end, so ManyLines(30) gives 30
  // lines of 16 pixels, 480 pixels of text.
  static std::string ManyLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += (i ? "\n" : "") + std::string("line");
    return text;
  }
};

TEST_F(MultiTextBoxTest, TheScrollBarsMeasureTheTextAndTheBarsNarrowTheTextArea) {
  auto parts = MakeBox("a\nbb\nccc");
  CGUIMultiTextBoxView& view = ViewOf(*parts);
  view.Model().SetLineSpacing(4);
  Update(*parts);
  EXPECT_EQ(view.GetLineHeight(), 16);
  // Spacing is added only between lines: 3 lines give 3 x (16 + 4) - 4 = 56 pixels, while the line
  // height stays the font's 16.
  EXPECT_EQ(view.VScrollbar().Model().GetTotal(), 3 * 20 - 4);
  EXPECT_EQ(view.HScrollbar().Model().GetTotal(), 3 * 8) << "three 8-pixel characters";
  // The display span is 256 minus 3 + 3 of padding minus the 16-pixel horizontal bar, which is
  // 234.
  EXPECT_EQ(view.VScrollbar().Model().GetDisplay(), 256 - 6 - 16);
  EXPECT_EQ(view.GetVisibleWidth(), 256 - 6 - 16);
  EXPECT_EQ(view.VScrollbar().GetWidth(1), 16);
  EXPECT_EQ(view.VScrollbar().GetHeight(1), 256 - 16);
  // Index 1 is the horizontal bar: hiding it gives its 16 pixels back to the height (250), while
  // the width still loses the vertical bar.
  view.Model().SetScrollbarShown(1, false);
  Update(*parts);
  EXPECT_EQ(view.GetVisibleHeight(), 256 - 6);
  EXPECT_EQ(view.GetVisibleWidth(), 256 - 6 - 16);
  view.Model().SetScrollbarShown(0, false);
  Update(*parts);
  EXPECT_EQ(view.GetVisibleWidth(), 256 - 6);
  EXPECT_FALSE(view.VScrollbar().GetOwner().Model().shown);
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  view.GetTextArea(left, top, right, bottom);
  EXPECT_EQ(left, 3);
  // With both bars hidden, the text area runs 250 pixels down from the top padding.
  EXPECT_EQ(bottom, 3 + 250);
  // A box smaller than its paddings, empty, with hidden bars: a negative
  // text area draws nothing and overflows nothing.
  auto tiny = MakeBox("", 2);
  CGUIMultiTextBoxView& small = ViewOf(*tiny);
  small.Model().SetScrollbarShown(0, false);
  small.Model().SetScrollbarShown(1, false);
  small.Model().SetSize(4, 4);
  Update(*tiny);
  Update(*tiny);
  // 4 pixels minus 6 of padding leaves -2; the checks show that this negative width hides both
  // bars and the caret.
  EXPECT_EQ(small.GetVisibleWidth(), -2);
  EXPECT_FALSE(small.VScrollbar().GetOwner().Model().shown);
  EXPECT_FALSE(small.HScrollbar().GetOwner().Model().shown);
  EXPECT_FALSE(small.IsCaretShown());
}

// The draw parts: the sub-parts in order, then each shown scroll bar once
// more; a hidden or fully transparent bar is collected in neither pass.
TEST_F(MultiTextBoxTest, TheShownScrollBarsAreCollectedASecondTimeAtTheEnd) {
  // Thirty lines overflow the 234-pixel display, so both bars have parts to collect.
  auto parts = MakeBox(ManyLines(30));
  CGUIMultiTextBoxView& view = ViewOf(*parts);
  auto collected = [](CGUIView& v) {
    LLPartsList list;
    v.CollectDrawParts(list, true);
    return list;
  };
  auto joined = [](LLPartsList a, const LLPartsList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const LLPartsList vbar = collected(view.VScrollbar()), hbar = collected(view.HScrollbar());
  ASSERT_FALSE(vbar.empty());
  ASSERT_FALSE(hbar.empty());
  LLPartsList drawn = collected(view);
  // The list must be longer than both bar passes together, or the tail check below would prove
  // nothing.
  ASSERT_GT(drawn.size(), 2 * (vbar.size() + hbar.size()));
  const LLPartsList bars = joined(vbar, hbar);
  // The last entries must be the vertical then the horizontal parts twice in a row: the end of the
  // sub-part pass, then the extra pass.
  EXPECT_EQ(LLPartsList(drawn.end() - std::ptrdiff_t(2 * bars.size()), drawn.end()), joined(bars, bars));

  view.Model().SetScrollbarShown(1, false);
  Update(*parts);
  drawn = collected(view);
  EXPECT_EQ(LLPartsList(drawn.end() - std::ptrdiff_t(2 * vbar.size()), drawn.end()), joined(vbar, vbar));
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), hbar.front()), 0);
  // No Update runs before the next collection, so the zero alpha on the bar's owner model takes
  // effect at collection alone.
  view.VScrollbar().GetOwner().Model().alpha = 0;
  drawn = collected(view);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), vbar.front()), 0);
}

TEST_F(MultiTextBoxTest, UpAndDownKeepTheByteColumn) {
  auto parts = MakeBox("A\nBB\nCCCC");
  CGUIMultiTextBoxView& view = ViewOf(*parts);
  CGUIComponent& face = view.Background();
  CtrlTap(face, 35);
  // 9 is the byte length of "A\nBB\nCCCC", so the caret sits at the very end of the text.
  EXPECT_EQ(view.CaretIndex(), 9);
  Tap(face, 38);
  EXPECT_EQ(view.Before(), "A\nBB") << "the end of the shorter line above";
  Tap(face, 40);
  // From column 2 of "BB" the move down lands at column 2 of "CCCC", not at column 4 where the
  // caret started.
  EXPECT_EQ(view.Before(), "A\nBB\nCC") << "the new column, not the old one";
  Tap(face, 38);
  Tap(face, 38);
  EXPECT_EQ(view.Before(), "A");
  // On the first line Up moves nothing but ends the selection.
  Tap(face, 36);
  // Holding key 16 around the press makes a selection, so the next move can show that it drops it.
  Hold(face, 16);
  InputOf(face).Notify(SKeyPressEventArgs(39));
  Release(face, 16);
  ASSERT_TRUE(view.HasSelection());
  Tap(face, 38);
  EXPECT_EQ(view.Before(), "A");
  EXPECT_FALSE(view.HasSelection());
  // At the very start Up changes nothing at all, the selection included.
  Hold(face, 16);
  // The held press moves the caret from index 1 to 0 and selects "A"; the move up at index 0 must
  // keep both.
  InputOf(face).Notify(SKeyPressEventArgs(37));
  Release(face, 16);
  ASSERT_EQ(view.CaretIndex(), 0);
  ASSERT_TRUE(view.HasSelection());
  Tap(face, 38);
  EXPECT_TRUE(view.HasSelection());
  EXPECT_EQ(view.CaretIndex(), 0);
  // Down on the last line moves nothing.
  CtrlTap(face, 35);
  // On the last line the caret stays at 9.
  Tap(face, 40);
  EXPECT_EQ(view.CaretIndex(), 9);
}

TEST_F(MultiTextBoxTest, AColumnInsideATwoByteCharacterMovesOneByteRight) {
  const std::string a = ToSJIS("あ");
  // Each "あ" is two bytes in SJIS, so the second line's bytes run from index 2 to 5.
  auto parts = MakeBox("x\n" + a + a);
  CGUIMultiTextBoxView& view = ViewOf(*parts);
  CGUIComponent& face = view.Background();
  Tap(face, 39);  // after "x": byte column 2 from the start of the text
  Tap(face, 40);
  EXPECT_EQ(view.Before(), "x\n" + a) << "byte 3 splits the first character, so the caret passes it";
  Tap(face, 38);
  // Moving up from index 4 returns to the end of "x", the shorter line.
  EXPECT_EQ(view.Before(), "x");
}

TEST_F(MultiTextBoxTest, HomeAndEndWorkOnTheLineAndWithCtrlOnTheText) {
  auto parts = MakeBox("ab\ncd\nef");
  CGUIMultiTextBoxView& view = ViewOf(*parts);
  CGUIComponent& face = view.Background();
  // Four single steps cross the line feed and leave the caret after "c", at index 4.
  for (int i = 0; i < 4; ++i)
    Tap(face, 39);
  ASSERT_EQ(view.Before(), "ab\nc");
  Tap(face, 36);
  EXPECT_EQ(view.Before(), "ab\n");
  Tap(face, 35);
  EXPECT_EQ(view.Before(), "ab\ncd");
  CtrlTap(face, 36);
  EXPECT_EQ(view.Before(), "");
  CtrlTap(face, 35);
  EXPECT_EQ(view.Before(), "ab\ncd\nef");
}

TEST_F(MultiTextBoxTest, EnterInsertsALineFeedUnlessReadOnlyOrFull) {
  auto parts = MakeBox("ab");
  CGUIMultiTextBoxView& view = ViewOf(*parts);
  CGUIComponent& face = view.Background();
  textboxtest::CTextBoxEventLog log;
  parts->AddObserver(&log);
  Tap(face, 39);
  Tap(face, 13);
  EXPECT_EQ(view.Model().GetText(), "a\nb");
  Update(*parts);
  // Take empties the log, so the later check sees only events raised after this point; Enter
  // raised Changed alone.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Changed"})) << "no Fixed";
  // "a\nb" already holds 3 characters, so a limit of 3 rejects another line feed.
  view.Model().SetMaxChars(3);
  Tap(face, 13);
  EXPECT_EQ(view.Model().GetText(), "a\nb");
  view.Model().SetMaxChars(10);
  // The limit is raised again, so only the read-only flag blocks the next Enter.
  view.Model().SetReadOnly(true);
  Tap(face, 13);
  EXPECT_EQ(view.Model().GetText(), "a\nb");
  parts->RaiseLostFocus();
  Update(*parts);
  EXPECT_TRUE(log.Take().empty()) << "losing the focus raises no Fixed";
  parts->RemoveObserver(&log);
}

TEST_F(MultiTextBoxTest, CopiesWriteCarriageReturnsAndPastesDropThem) {
  auto parts = MakeBox("a\nb");
  CGUIMultiTextBoxView& view = ViewOf(*parts);
  CGUIComponent& face = view.Background();
  // Select all, then copy: the stored line feed is written to the clipboard as CR LF.
  CtrlTap(face, 65);
  CtrlTap(face, 67);
  EXPECT_EQ(clipboard.text, "a\r\nb");
  // Left and Right end the selection and leave the caret at the end.
  Tap(face, 37);
  // The caret ends after "b" at index 3 with no selection, so the paste appends.
  Tap(face, 39);
  ASSERT_FALSE(view.HasSelection());
  CtrlTap(face, 86);
  EXPECT_EQ(view.Model().GetText(), "a\nba\nb");
  // The expected text shows the tab turned into a space and the CR LF reduced to one line feed.
  clipboard.text = "x\ty\r\n";
  CtrlTap(face, 86);
  EXPECT_EQ(view.Model().GetText(), "a\nba\nbx y\n");
}

TEST_F(MultiTextBoxTest, TheWheelScrollsThreeLinesANotchAndKeysScrollToTheCaret) {
  auto parts = MakeBox(ManyLines(30));
  CGUIMultiTextBoxView& view = ViewOf(*parts);
  CGUIScrollbarModel& vertical = view.VScrollbar().Model();
  // 480 pixels of text less the 234-pixel display leaves 246 pixels to scroll.
  const int32_t range = 30 * 16 - (256 - 6 - 16);
  ASSERT_EQ(vertical.GetRange(), range);
  CGUIComponent& face = view.Background();
  InputOf(face).Notify(SMouseWheelEventArgs(0, 1));
  // One notch scrolls 3 lines of 16 pixels, 48 pixels.
  EXPECT_EQ(vertical.GetScrollPos(), 48);
  InputOf(face).Notify(SMouseWheelEventArgs(0, 20));
  // Twenty notches overshoot, and the position is clamped at the range.
  EXPECT_EQ(vertical.GetScrollPos(), range);
  InputOf(face).Notify(SMouseWheelEventArgs(1, 0));
  EXPECT_EQ(vertical.GetScrollPos(), range - 48);
  // Ctrl+Home scrolls back to the top at once; Ctrl+End to the bottom.
  CtrlTap(face, 36);
  EXPECT_EQ(vertical.GetScrollPos(), 0);
  CtrlTap(face, 35);
  // The last line's bottom, 29 x 16 + 16 = 480, minus 234 is 246, which is the whole range again.
  EXPECT_EQ(vertical.GetScrollPos(), 29 * 16 + 16 - (256 - 6 - 16));
  Update(*parts);
  EXPECT_TRUE(view.IsCaretShown());
  int32_t x = 0, y = 0;
  view.GetCaretOffset(x, y);
  EXPECT_EQ(view.Caret().Model().y, float(y));
  // 3 + 234 = 237: the caret's 16-pixel line ends exactly at the text area's bottom.
  EXPECT_EQ(y + 16, 3 + 256 - 6 - 16) << "the caret's line ends at the text area's bottom";
  // Typed text scrolls at the update that takes it.
  CtrlTap(face, 36);
  // The view is scrolled to the bottom while the caret sits at index 0; the update that inserts
  // "z" there must scroll back to 0.
  vertical.SetScrollPos(range);
  ime.typed = "z";
  Update(*parts);
  EXPECT_EQ(vertical.GetScrollPos(), 0);
  EXPECT_EQ(view.Model().GetText().substr(0, 5), "zline");
}

TEST_F(MultiTextBoxTest, AClickOpensTheInputMethodAndOnlyTheLostFocusClosesIt) {
  auto parts = MakeBox("");
  CGUIMultiTextBoxView& view = ViewOf(*parts);
  // The filter drops font, composition position and text-clearing calls, which leaves the Enable
  // and OpenIME recorded by MakeBox.
  EXPECT_EQ(ime.Take({"SetFont", "SetCompositionPos", "ClearText"}), (std::vector<std::string>{"Enable", "OpenIME"}));
  Tap(view.Background(), 1);
  Tap(view.Background(), 13);
  Update(*parts);
  // A click and Enter on the face open the input method again but never close it.
  EXPECT_EQ(ime.Take({"SetFont", "SetCompositionPos", "ClearText"}), (std::vector<std::string>{"OpenIME"}));
  parts->RaiseLostFocus();
  EXPECT_EQ(ime.Take(), (std::vector<std::string>{"CloseIME", "Disable", "ClearText"}));
  // Left-button events of the scroll bars are not the box's.
  view.Model().SetText("abc");
  Update(*parts);
  CtrlTap(view.Background(), 35);
  // A button-1 trigger on the vertical bar's background must leave the caret at the end, index 3.
  InputOf(view.VScrollbar().Background()).Notify(SKeyTriggerEventArgs(1));
  EXPECT_EQ(view.CaretIndex(), 3);
}

TEST_F(MultiTextBoxTest, ALoadedBoxShowsItsStoredScrollPositionsFromItsFirstUpdate) {
  auto source = MakeBox(ManyLines(30));
  CGUIMultiTextBoxView& view = ViewOf(*source);
  view.Model().SetCGName("memo");
  view.Model().SetPadding(1, 2, 3, 4);
  Update(*source);
  // Set through the bar, the position reaches the model's scroll position 0 after the next Update.
  view.VScrollbar().Model().SetScrollPos(100);
  Update(*source);
  EXPECT_EQ(view.Model().GetScrollPos(0), 100);
  // The bar's CG name is derived from the box's "memo" name.
  EXPECT_EQ(view.Model().GetVScrollbarCGName(), ToSJIS("memo／縦スクロール"));
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(source->GetView()->Save(saved));
  auto loaded = MakeParts(2, kPartsTypeMultiTextBox);
  textboxtest::CTextBoxEventLog log;
  loaded->AddObserver(&log);
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded->GetView()->Load(kPartsDataVersion, reader));
  // Load has to consume every byte the save wrote.
  EXPECT_TRUE(reader.IsAtEnd());
  Update(*loaded);
  CGUIMultiTextBoxView& back = ViewOf(*loaded);
  EXPECT_EQ(back.VScrollbar().Model().GetScrollPos(), 100);
  EXPECT_TRUE(log.Take().empty()) << "neither Created nor Changed";
  EXPECT_EQ(back.Model().GetPadding(3), 4);
  fileimage::CFileImageMaker again;
  back.Save(again);
  // Saving the loaded box again must give the same bytes as the first save.
  EXPECT_EQ(again.GetBytes(), saved.GetBytes());
  loaded->RemoveObserver(&log);

  std::string dump;
  back.Model().Dump("", dump);
  // The dump shows scroll positions, bar visibility and paddings as bracketed arrays.
  for (const char* line : {"スクロール位置 = [100, 0]", "スクロールバー表示 = [1, 1]", "パディング = [1, 2, 3, 4]"})
    EXPECT_NE(dump.find(ToSJIS(line)), std::string::npos) << line;
  // A shown value of 2 reads as hidden, the same as 0. Text longer than the limit of 2 is kept
  // whole, and unset keys fall back to width 256, font size 16 and padding 3.
  auto tree = textboxtest::ReadBoxEX({"スクロールバー表示 = [0, 2]", "テキスト = \"abcdef\"", "最大文字数 = 2"});
  ASSERT_TRUE(tree);
  CGUIMultiTextBoxModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(tree->GetNode("S"))));
  EXPECT_FALSE(read.IsScrollbarShown(0));
  EXPECT_FALSE(read.IsScrollbarShown(1));
  EXPECT_EQ(read.GetText(), "abcdef") << "not cut";
  EXPECT_EQ(read.GetWidth(), 256);
  EXPECT_EQ(read.GetTextProperty().fontSize, 16);
  EXPECT_EQ(read.GetPadding(0), 3);
}

}  // namespace
