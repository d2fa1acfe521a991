// The text box: the Shift-JIS walks, the size the text is drawn with, typed
// text and pastes under the maximum, caret keys and selections by Shift and
// by the mouse, the clipboard, read-only boxes, Changed and Fixed and when
// they go out, horizontal scrolling, the input method's calls, and the
// record, dump and EX reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/gui/multilinetextbox.h"
#include "parts/gui/spinbox.h"
#include "parts/gui/textbox.h"
#include "parts/gui/textedit.h"
#include "tests/parts/gui/textboxfixture.h"
#include "tests/support/textboxrecordwriter.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// Helpers that build a focused box, feed it typed text and place the mouse, on top of the shared
// fixture's layer, input service and clipboard.
class TextBoxTest : public textboxtest::TextBoxFixture {
protected:
  // A focused text box of the size, updated once.
  std::shared_ptr<CGUIComponent> MakeFocusedBox(int32_t number = 1, int32_t width = 200, int32_t height = 30) {
    // The parts hangs from the active layer's root, so typed text and the caret reach it only
    // while the fixture's stack reports that layer active.
    auto parts = MakeParts(number, kPartsTypeTextBox);
    ViewOf(*parts).Model().SetSize(width, height);
    // The view's focus flag and the raised focus event are both set, as in the focus test, where
    // the pair alone yields Enable and OpenIME from the input method.
    ViewOf(*parts).SetFocus(true);
    parts->RaiseFocus();
    // One update lets the box take in the size before any key or text arrives.
    Update(*parts);
    return parts;
  }
  static CGUITextBoxView& ViewOf(CGUIComponent& parts) { return *static_cast<CGUITextBoxView*>(parts.GetView()); }
  // Typed text reaches the box at its next update.
  void Type(CGUIComponent& parts, const std::string& sjis) {
    // The recording input service holds the text until the box drains it at the update, so the
    // string is not seen before Update runs.
    ime.typed = sjis;
    Update(parts);
  }
  // The mouse at x pixels right of the box's left edge.
  void MouseAt(CGUIComponent& parts, int32_t x) {
    input.x = int32_t(parts.GetScreenX()) + x;
    // Ten pixels down stays inside the 30-pixel-high box that MakeFocusedBox builds by default, so
    // only the x offset decides the hit.
    input.y = int32_t(parts.GetScreenY()) + 10;
  }
};

TEST(TextEditWalks, ShiftJISCharactersAndPasteFilter) {
  const std::string a2 = ToSJIS("あ");
  EXPECT_EQ(CountSJISChars("ab" + a2), 3);
  // The trailing 0x82 has no second byte yet still counts as a character, so the string of one
  // letter and a lone lead byte counts two.
  EXPECT_EQ(CountSJISChars(std::string("a\x82")), 2) << "a lead byte at the end counts as one";
  std::string text = "a" + a2;
  EXPECT_EQ(PopLastSJISChar(text), a2);
  EXPECT_EQ(text, "a");
  std::string lone = std::string("a\x82");
  // Popping refuses a lone trailing lead byte: it returns empty and leaves the string as it was.
  EXPECT_EQ(PopLastSJISChar(lone), "");
  EXPECT_EQ(lone, std::string("a\x82"));
  std::string first = a2 + "b";
  EXPECT_EQ(PopFirstSJISChar(first), a2);
  std::string onlyLead = "\x82";
  // At the front a lone lead byte is consumed and returned empty, which is unlike the back, where
  // it stays.
  EXPECT_EQ(PopFirstSJISChar(onlyLead), "");
  EXPECT_EQ(onlyLead, "");
  struct SCutCase {
    std::string text;
    int32_t count;
    std::string expected;
  } cuts[] = {{"abc", 0, ""},
              {"abc", -1, ""},
              {"abc", 3, "abc"},
              {"abc", 2, "ab"},
              {a2 + a2 + "x", 2, a2 + a2},
              {"a\x82", 5, "a\x82"},
              {a2 + "\x82", 2, a2 + "\x82"}};
  for (SCutCase& c : cuts) {
    TruncateSJISString(c.text, c.count);
    EXPECT_EQ(c.text, c.expected) << c.count;
  }
  // In single-line mode a tab becomes a space, CR LF becomes one space, and the control bytes 0x01
  // and 0x7F are dropped, while two-byte characters pass.
  EXPECT_EQ(FilterPastedText(std::string("a\tb\r\nc\x01\x7F") + a2, false), "a b c" + a2);
  // In multi-line mode CR LF becomes a bare line feed, but a tab still becomes a space.
  EXPECT_EQ(FilterPastedText("a\tb\r\nc", true), "a b\nc");
}

TEST_F(TextBoxTest, TheTextIsDrawnAtASizeFromTheHeight) {
  struct SSizeCase {
    int32_t height;
    float edge;
    int32_t size;
  } cases[] = {{30, 0.0f, 24}, {31, 0.0f, 26}, {31, 1.5f, 22}, {6, 0.0f, 0}};
  int32_t number = 1;
  for (const SSizeCase& c : cases) {
    CGUITextBoxView* view = static_cast<CGUITextBoxView*>(MakeParts(number++, kPartsTypeTextBox)->GetView());
    textsurface::CTextSurfaceProperty property = view->Model().GetTextProperty();
    EXPECT_EQ(property.fontSize, 24);
    property.fontSize = 50;
    property.edgeWidth = c.edge;
    view->Model().SetTextProperty(property);
    view->Model().SetSize(200, c.height);
    EXPECT_EQ(view->GetDrawProperty().fontSize, c.size) << c.height << " " << c.edge;
  }
}

TEST_F(TextBoxTest, TypedTextAndPastesStopAtTheMaximum) {
  auto parts = MakeFocusedBox();
  CGUITextBoxView& view = ViewOf(*parts);
  view.Model().SetMaxChars(3);
  // With a maximum of 3 the line feed is dropped first and "abcd" is then cut to its first three
  // characters.
  Type(*parts, "ab\ncd");
  EXPECT_EQ(view.Model().GetText(), "abc") << "line feeds are dropped, the rest cut";
  Type(*parts, "x");
  EXPECT_EQ(view.Model().GetText(), "abc");
  // Text typed at the maximum is still drained from the input service even though none of it is
  // taken.
  EXPECT_EQ(ime.typed, "") << "the collected text is emptied";

  auto other = MakeFocusedBox(2);
  CGUITextBoxView& box = ViewOf(*other);
  box.Model().SetMaxChars(2);
  clipboard.text = ToSJIS("あいう");
  // Ctrl+V, with key 86 under the Ctrl of CtrlTap; a maximum of 2 counts the two-byte characters
  // as one each, so two of the three go in and the caret lands after them.
  CtrlTap(box.Background(), 86);
  EXPECT_EQ(box.Model().GetText(), ToSJIS("あい"));
  EXPECT_EQ(box.CaretIndex(), 2);
}

TEST_F(TextBoxTest, AScriptLoweringTheMaximumCutsAtOnceAndMovesTheCaretToTheStart) {
  auto parts = MakeFocusedBox();
  CGUITextBoxView& view = ViewOf(*parts);
  Type(*parts, "abcdef");
  EXPECT_EQ(view.CaretIndex(), 6);
  view.Model().SetMaxChars(3);
  // The model cuts at once when the maximum drops, but the view's edit text and caret follow only
  // at the next update, and the caret then resets to 0 rather than clamping to 3.
  EXPECT_EQ(view.Model().GetText(), "abc");
  Update(*parts);
  EXPECT_EQ(view.EditText(), "abc");
  EXPECT_EQ(view.CaretIndex(), 0);
}

TEST_F(TextBoxTest, TwoByteCharactersMoveAndDeleteWhole) {
  auto parts = MakeFocusedBox();
  CGUITextBoxView& view = ViewOf(*parts);
  Type(*parts, ToSJIS("aあい"));
  // Key 37 moves left over the whole two-byte い, so the caret sits between あ and い and never
  // inside a character.
  Tap(view.Background(), 37);
  EXPECT_EQ(view.Before(), ToSJIS("aあ"));
  EXPECT_EQ(view.After(), ToSJIS("い"));
  // Backspace (8) removes the whole あ before the caret, leaving the caret at index 1, after "a".
  Tap(view.Background(), 8);
  EXPECT_EQ(view.Model().GetText(), ToSJIS("aい"));
  EXPECT_EQ(view.CaretIndex(), 1);
  // Delete (46) removes the whole い after the caret.
  Tap(view.Background(), 46);
  EXPECT_EQ(view.Model().GetText(), "a");
  // Nothing before the caret: Backspace deletes nothing.
  Tap(view.Background(), 36);
  Tap(view.Background(), 8);
  EXPECT_EQ(view.Model().GetText(), "a");
}

TEST_F(TextBoxTest, ShiftSelectsAndACaretKeyWithoutItEndsTheSelection) {
  auto parts = MakeFocusedBox();
  CGUITextBoxView& view = ViewOf(*parts);
  Type(*parts, "abcd");
  CGUIComponent& face = view.Background();
  Hold(face, 16);
  // Only the press event moves the caret here; with Shift held down, each press widens the
  // selection one character to the left, from 4 to 2.
  InputOf(face).Notify(SKeyPressEventArgs(37));
  InputOf(face).Notify(SKeyPressEventArgs(37));
  Release(face, 16);
  ASSERT_TRUE(view.HasSelection());
  EXPECT_EQ(view.GetRangeText(view.GetAnchor(), view.CaretIndex()), "cd");
  // Typing replaces the selection.
  Type(*parts, "X");
  EXPECT_EQ(view.Model().GetText(), "abX");
  EXPECT_FALSE(view.HasSelection());
  Hold(face, 16);
  InputOf(face).Notify(SKeyPressEventArgs(37));
  Release(face, 16);
  ASSERT_TRUE(view.HasSelection());
  // A Left tap without Shift drops the selection rather than extending it.
  Tap(face, 37);
  EXPECT_FALSE(view.HasSelection());
  // Shift pressed and released without a move leaves no selection.
  Hold(face, 16);
  Release(face, 16);
  EXPECT_FALSE(view.HasSelection());
}

TEST_F(TextBoxTest, AClickPlacesTheCaretAndADragSelects) {
  auto parts = MakeFocusedBox();
  CGUITextBoxView& view = ViewOf(*parts);
  Type(*parts, "abcd");  // 12 pixels a character at size 24
  CGUIComponent& face = view.Background();
  // The caret lands after every character whose left edge lies more than
  // 6 pixels left of the mouse.
  struct SClickCase {
    int32_t x;
    int32_t caret;
  } clicks[] = {{3, 0}, {9, 0}, {10, 1}, {3 + 12 + 7, 2}, {200, 4}};
  for (const SClickCase& c : clicks) {
    MouseAt(*parts, c.x);
    // Key 1 is the mouse button, sent through the same key events as the keyboard.
    Tap(face, 1);
    EXPECT_EQ(view.CaretIndex(), c.caret) << c.x;
    EXPECT_FALSE(view.HasSelection()) << c.x;
  }
  MouseAt(*parts, 10);
  Hold(face, 1);
  // The press at 10 anchors the caret at 1; at 44 the edges 3, 15 and 27 lie more than 6 left, so
  // the drag ends the caret at 3 and selects "bc".
  MouseAt(*parts, 3 + 36 + 5);
  InputOf(face).Notify(SKeyDownEventArgs(1));
  Release(face, 1);
  ASSERT_TRUE(view.HasSelection());
  EXPECT_EQ(view.GetRangeText(view.GetAnchor(), view.CaretIndex()), "bc");
}

TEST_F(TextBoxTest, CtrlACopiesTheWholeTextAndCutAndPasteEdit) {
  auto parts = MakeFocusedBox();
  CGUITextBoxView& view = ViewOf(*parts);
  Type(*parts, "abc");
  CGUIComponent& face = view.Background();
  Tap(face, 36);
  // Ctrl+A puts the anchor at 0 and the caret at the end, 3, even from a caret at Home.
  CtrlTap(face, 65);
  EXPECT_EQ(view.CaretIndex(), 3);
  EXPECT_EQ(view.GetAnchor(), 0);
  CtrlTap(face, 67);
  EXPECT_EQ(clipboard.text, "abc");
  // Ctrl+X copies the selection and deletes it, emptying the text.
  CtrlTap(face, 88);
  EXPECT_EQ(view.Model().GetText(), "");
  // Copy without a selection leaves the clipboard alone.
  const int sets = clipboard.sets;
  CtrlTap(face, 67);
  // The clipboard's set counter shows that a copy with no selection never writes, not even an
  // empty string.
  EXPECT_EQ(clipboard.sets, sets);
  clipboard.text = std::string("a\tb\r\nc");
  CtrlTap(face, 86);
  // A single-line paste goes through the filter: the tab and the CR LF pair each become one space.
  EXPECT_EQ(view.Model().GetText(), "a b c") << "tab and line feed become spaces, the carriage return goes";
  // An empty clipboard pastes nothing, the selection stays.
  CtrlTap(face, 65);
  clipboard.text.clear();
  CtrlTap(face, 86);
  EXPECT_EQ(view.Model().GetText(), "a b c");
}

TEST_F(TextBoxTest, AReadOnlyBoxCopiesAndMovesButNeverEdits) {
  auto parts = MakeFocusedBox();
  CGUITextBoxView& view = ViewOf(*parts);
  view.Model().SetText("abc");
  view.Model().SetReadOnly(true);
  Update(*parts);
  CGUIComponent& face = view.Background();
  // End (35) puts the caret at 3, so the Backspace and Delete taps that follow each have a
  // character they could remove.
  Tap(face, 35);
  for (int32_t key : {8, 46})
    Tap(face, key);
  clipboard.text = "zz";
  CtrlTap(face, 86);
  CtrlTap(face, 88);
  Type(*parts, "q");
  EXPECT_EQ(view.Model().GetText(), "abc");
  EXPECT_EQ(ime.typed, "") << "typed text is dropped";
  Tap(face, 37);
  // Caret keys still move in a read-only box, from 3 to 2 here.
  EXPECT_EQ(view.CaretIndex(), 2);
  CtrlTap(face, 65);
  CtrlTap(face, 67);
  // Selecting all and copying still works when read-only.
  EXPECT_EQ(clipboard.text, "abc");
}

TEST_F(TextBoxTest, ChangedFollowsTheTextAndFixedFollowsEnterAndTheFocus) {
  auto parts = MakeFocusedBox();
  CGUITextBoxView& view = ViewOf(*parts);
  textboxtest::CTextBoxEventLog log;
  parts->AddObserver(&log);
  // Enter without an edit: Fixed at the next update.
  Tap(view.Background(), 13);
  // Enter alone raises nothing at once; Fixed is queued for the next update.
  EXPECT_TRUE(log.Take().empty());
  Update(*parts);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Fixed"}));
  // Enter in the frame of an edit: Changed first, Fixed an update later.
  Tap(view.Background(), 13);
  // Enter and an edit in the same frame produce Changed at that update and Fixed only at the
  // update after it.
  Type(*parts, "a");
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Changed"}));
  Update(*parts);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Fixed"}));
  // The same text again from the script: nothing.
  view.Model().SetText("a");
  Update(*parts);
  EXPECT_TRUE(log.Take().empty());
  view.Model().SetText("b");
  Update(*parts);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Changed"}));
  // Enter while composing does not count.
  ime.composing = true;
  // Enter pressed while the input method is composing is taken by the composition and queues no
  // Fixed.
  Tap(view.Background(), 13);
  ime.composing = false;
  Update(*parts);
  EXPECT_TRUE(log.Take().empty());
  // Losing the focus: Fixed at once, without an edit.
  parts->RaiseLostFocus();
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Fixed"}));
  parts->RemoveObserver(&log);
}

TEST_F(TextBoxTest, ALongTextScrollsToKeepTheCaretInsideAndHomeShowsItsStart) {
  auto parts = MakeFocusedBox(1, 60, 30);
  CGUITextBoxView& view = ViewOf(*parts);
  Type(*parts, "abcdefghij");
  Update(*parts);
  // Ten one-byte characters at 12 pixels are 120 wide in a 60-pixel box; the offset -67 (60 - 7 -
  // 120) puts the caret at -67 + 3 + 120 = 56, 4 pixels inside the right edge.
  EXPECT_EQ(view.GetScrollOffset(), 60 - 7 - 120);
  EXPECT_EQ(view.Caret().Model().x, float(60 - 7 - 120 + 3 + 120));
  EXPECT_TRUE(view.IsCaretShown());
  // Home scrolls back to offset 0, so the caret returns to the 3-pixel inset.
  Tap(view.Background(), 36);
  Update(*parts);
  EXPECT_EQ(view.GetScrollOffset(), 0);
  EXPECT_EQ(view.Caret().Model().x, 3.0f);
  // The caret blinks: hidden from 500 ms after its last reset.
  Update(*parts, 600);
  EXPECT_FALSE(view.IsCaretShown());
}

TEST_F(TextBoxTest, FocusDrivesTheInputMethodAndTheFaceFollowsTheFontType) {
  auto parts = MakeParts(1, kPartsTypeTextBox);
  CGUITextBoxView& view = ViewOf(*parts);
  view.SetFocus(true);
  parts->RaiseFocus();
  EXPECT_EQ(ime.Take(), (std::vector<std::string>{"Enable", "OpenIME"}));
  struct SFaceCase {
    int32_t type;
    const char* face;
  } faces[] = {{300, "外部フォント"}, {5, "ＭＳ ゴシック"}, {1, "ＭＳ 明朝"}, {3, "@ＭＳ 明朝"}};
  for (const SFaceCase& c : faces) {
    textsurface::CTextSurfaceProperty property = view.Model().GetTextProperty();
    property.fontType = c.type;
    view.Model().SetTextProperty(property);
    Update(*parts);
    EXPECT_EQ(ime.Last("SetFont"), "SetFont(24," + ToSJIS(c.face) + ",0)") << c.type;
  }
  EXPECT_NE(ime.Last("SetCompositionPos"), "");
  parts->RaiseLostFocus();
  // The Take call filters out the font, position and ClearText calls, so only the
  // close-then-disable order is checked on focus loss.
  EXPECT_EQ(ime.Take({"SetFont", "SetCompositionPos", "ClearText"}), (std::vector<std::string>{"CloseIME", "Disable"}));
  // Input state off: the focus closes the input method.
  view.SetInputState(false);
  EXPECT_EQ(ime.Take(), (std::vector<std::string>{"CloseIME"}));
  parts->RaiseFocus();
  EXPECT_EQ(ime.Take(), (std::vector<std::string>{"Enable", "CloseIME"}));
  // Outside the active layer: no caret, no typed text.
  stack.active = false;
  Type(*parts, "z");
  EXPECT_EQ(view.Model().GetText(), "");
  EXPECT_FALSE(view.IsCaretShown());
}

TEST_F(TextBoxTest, ALoadedBoxRaisesNeitherCreatedNorChanged) {
  auto source = MakeParts(1, kPartsTypeTextBox);
  CGUITextBoxModel& model = ViewOf(*source).Model();
  model.SetText(ToSJIS("あいうえお"));
  model.SetMaxChars(3);
  model.SetColour(3, 1, 2, 3);
  model.SetCGName("frame");
  ViewOf(*source).SetInputState(false);
  // SetMaxChars cuts the model text right away, so the record saves three characters and not five.
  EXPECT_EQ(model.GetText(), ToSJIS("あいう"));
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(source->GetView()->Save(saved));

  auto loaded = MakeParts(2, kPartsTypeTextBox);
  textboxtest::CTextBoxEventLog log;
  loaded->AddObserver(&log);
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded->GetView()->Load(kPartsDataVersion, reader));
  EXPECT_TRUE(reader.IsAtEnd());
  Update(*loaded);
  // A box filled by Load raises neither Created nor Changed at its first update.
  EXPECT_TRUE(log.Take().empty());
  CGUITextBoxView& view = ViewOf(*loaded);
  EXPECT_EQ(view.Model().GetText(), ToSJIS("あいう"));
  EXPECT_EQ(view.CaretIndex(), 0);
  EXPECT_FALSE(view.Model().GetInputState());
  EXPECT_EQ(view.Model().GetColour(3), (STextBoxColour{{1, 2, 3}}));
  fileimage::CFileImageMaker again;
  view.Save(again);
  // Saving the loaded box gives the same bytes again, so every saved field is read back.
  EXPECT_EQ(again.GetBytes(), saved.GetBytes());
  // A short record fails.
  for (size_t cut : {size_t(3), saved.GetSize() - 1}) {
    auto shorter = MakeParts(3, kPartsTypeTextBox);
    fileimage::CFileImageAnalyser part(saved.GetData(), int(cut));
    EXPECT_FALSE(shorter->GetView()->Load(kPartsDataVersion, part)) << cut;
  }
  // A box made at run time raises Created once.
  auto fresh = MakeParts(4, kPartsTypeTextBox);
  fresh->AddObserver(&log);
  Update(*fresh);
  Update(*fresh);
  // Two updates yield one Created: it goes out only at the first update of a box made at run time.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Created"}));
  fresh->RemoveObserver(&log);
  loaded->RemoveObserver(&log);
}

TEST_F(TextBoxTest, TheDumpAndEXReading) {
  CGUITextBoxModel model;
  model.SetText("a\"b");
  std::string dump;
  model.Dump("", dump);
  // A default model dumps size 200 by 30, font 24, a maximum of 2000 and input state 1, with its
  // three colours.
  for (const char* line : {"サイズ = [200, 30]", "フォントサイズ = 24", "最大文字数 = 2000", "背景色 = [255, 255, 255]",
                           "読み取り専用背景色 = [150, 150, 150]", "選択色 = [200, 200, 200]", "入力状態 = 1"}) {
    EXPECT_NE(dump.find(ToSJIS(line)), std::string::npos) << line;
  }
  auto reader = textboxtest::ReadBoxEX(
      {"サイズ = [100, 40]", "テキスト = \"abcdef\"", "最大文字数 = 4", "枠色 = [1, 2]", "入力状態 = 0"});
  ASSERT_TRUE(reader);
  CGUITextBoxModel read;
  // The changed flag is cleared first, so the later IsChanged check shows that ReadEX sets it.
  read.SetChanged(false);
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(reader->GetNode("S"))));
  EXPECT_EQ(read.GetWidth(), 100);
  // The font size comes from the read height of 40, less 6, giving 34.
  EXPECT_EQ(read.GetTextProperty().fontSize, 34) << "the height less 6";
  EXPECT_EQ(read.GetText(), "abcd");
  // The two-value list sets only the first two components of colour 2; the third reads as 100.
  EXPECT_EQ(read.GetColour(2), (STextBoxColour{{1, 2, 100}}));
  EXPECT_EQ(read.GetColour(0), (STextBoxColour{{255, 255, 255}}));
  EXPECT_FALSE(read.GetInputState());
  EXPECT_TRUE(read.IsChanged());
  CGUITextBoxModel empty;
  // A node with only an unrelated key leaves the 200-by-30 size and the input state on.
  auto none = textboxtest::ReadBoxEX({"文字間隔 = 2"});
  ASSERT_TRUE(none);
  empty.ReadEX(common::CEXTreeReader(none->GetNode("S")));
  EXPECT_EQ(empty.GetWidth(), 200);
  EXPECT_EQ(empty.GetHeight(), 30);
  EXPECT_TRUE(empty.GetInputState());
}

// Records written field by field: the flags are true only for the byte 1,
// the text box cuts its text to the maximum, the multi-line box does not,
// and the spin box clamps its value.
TEST_F(TextBoxTest, HandWrittenRecordsOfTheThreeBoxesLoad) {
  textboxrecordwriter::STextBoxRecord box;
  // A flag byte of 2 reads as false; only the byte 1 gives true.
  box.readOnly = 2;
  box.inputState = 2;
  box.text = "abcdef";
  box.maxChars = 4;
  box.font.colour[0] = 9;
  const textboxrecordwriter::Bytes boxBytes = textboxrecordwriter::WriteTextBoxRecord(box);
  auto textBox = MakeParts(1, kPartsTypeTextBox);
  fileimage::CFileImageAnalyser boxReader(boxBytes.data(), int(boxBytes.size()));
  ASSERT_TRUE(textBox->GetView()->Load(kPartsDataVersion, boxReader));
  const CGUITextBoxModel& boxModel = ViewOf(*textBox).Model();
  EXPECT_FALSE(boxModel.IsReadOnly());
  EXPECT_FALSE(boxModel.GetInputState());
  EXPECT_EQ(boxModel.GetText(), "abcd");
  EXPECT_EQ(boxModel.GetTextProperty().color.r, 9);

  textboxrecordwriter::SMultiTextBoxRecord memo;
  memo.text = "a\nbcdef";
  memo.maxChars = 2;
  // The multi-line box keeps "a\nbcdef" despite a maximum of 2, and a flag of 2 hides scroll bar 0
  // while bar 1 stays shown.
  memo.scrollbarShown[0] = 2;
  memo.padding[3] = 7;
  const textboxrecordwriter::Bytes memoBytes = textboxrecordwriter::WriteMultiTextBoxRecord(memo);
  auto memoParts = MakeParts(2, kPartsTypeMultiTextBox);
  fileimage::CFileImageAnalyser memoReader(memoBytes.data(), int(memoBytes.size()));
  ASSERT_TRUE(memoParts->GetView()->Load(kPartsDataVersion, memoReader));
  const auto& memoModel = static_cast<CGUIMultiTextBoxView*>(memoParts->GetView())->Model();
  EXPECT_EQ(memoModel.GetText(), "a\nbcdef");
  EXPECT_FALSE(memoModel.IsScrollbarShown(0));
  EXPECT_TRUE(memoModel.IsScrollbarShown(1));
  EXPECT_EQ(memoModel.GetPadding(3), 7);

  textboxrecordwriter::SSpinBoxRecord spin;
  spin.value = 50.0f;
  // A stored value of 50 over a maximum of 10 loads clamped to 10.
  spin.maximum = 10.0f;
  spin.readOnly = 2;
  spin.decimals = 3;
  const textboxrecordwriter::Bytes spinBytes = textboxrecordwriter::WriteSpinBoxRecord(spin);
  auto spinParts = MakeParts(3, kPartsTypeSpinBox);
  fileimage::CFileImageAnalyser spinReader(spinBytes.data(), int(spinBytes.size()));
  ASSERT_TRUE(spinParts->GetView()->Load(kPartsDataVersion, spinReader));
  const auto& spinModel = static_cast<CGUISpinBoxView*>(spinParts->GetView())->Model();
  EXPECT_EQ(spinModel.GetValue(), 10.0f);
  EXPECT_FALSE(spinModel.IsReadOnly());
  EXPECT_EQ(spinModel.GetDecimals(), 3);
  // Zero bytes and one byte short both fail to load.
  for (size_t cut : {size_t(0), spinBytes.size() - 1}) {
    auto shorter = MakeParts(4, kPartsTypeSpinBox);
    fileimage::CFileImageAnalyser part(spinBytes.data(), int(cut));
    EXPECT_FALSE(shorter->GetView()->Load(kPartsDataVersion, part)) << cut;
  }
}

// A script can store any size; the extra room an owner hands down at an
// update then grows it only up to the int range.
TEST_F(TextBoxTest, ExtraRoomGrowsAHugeSizeOnlyToTheIntRange) {
  auto parts = MakeParts(1, kPartsTypeTextBox);
  ViewOf(*parts).Model().SetSize(INT32_MAX - 5, 30);
  // The last two arguments are the extra room: the width INT32_MAX - 5 plus 100 clamps at
  // INT32_MAX, and the height 30 minus 40 gives -10, because no lower bound applies.
  ViewOf(*parts).Update(16, drawState, 100, -40);
  EXPECT_EQ(ViewOf(*parts).Model().GetWidth(), INT32_MAX);
  EXPECT_EQ(ViewOf(*parts).Model().GetHeight(), -10);
}

// A script's frame time can be anything: the caret's blink clock keeps only
// its place in the 1000 ms period, so huge times in a row cannot overflow it
// and the blink phase is what the whole time gives.
TEST_F(TextBoxTest, HugeFrameTimesKeepTheCaretClockInItsPeriod) {
  struct SCase {
    int32_t blink;
    int32_t elapsed;
    int32_t expected;
  };
  // The result is (blink + elapsed) mod 1000, taken as if no overflow occurred: 990 + 16 gives 6,
  // 999 + 2147483647 = 2147484646 gives 646, and 500 + 2147483647 gives 147.
  const SCase cases[] = {{0, 16, 16}, {990, 16, 6}, {999, INT32_MAX, 646}, {500, INT32_MAX, 147}, {0, 0, 0}};
  for (const SCase& c : cases)
    EXPECT_EQ(AdvanceCaretBlink(c.blink, c.elapsed), c.expected) << c.blink << " + " << c.elapsed;

  auto parts = MakeParts(1, kPartsTypeTextBox);
  // Three updates in a row, each with the largest frame time, add up past the int range unless the
  // clock is reduced at each step.
  for (int i = 0; i < 3; ++i)
    ViewOf(*parts).Update(INT32_MAX, drawState, 0, 0);
}

}  // namespace
