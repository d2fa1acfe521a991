// The editing core of the text boxes (parts types 4 and 7, and the value
// field of the spin box): the Shift-JIS character walks, the edit text split
// at the caret, the selection anchor, insertion under a maximum character
// count, deletion and text of a range, the clipboard and the input-method
// service of the main window.
//
// Text is Shift-JIS.  A byte 0x81-0x9F or 0xE0-0xEF starts a two-byte
// character; every other byte is a character of its own.  Caret positions,
// selection ends and maximum counts are counted in characters.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/textsurface.h"

class IInputString;

namespace partsengine {

class CTextSprite;

// ---- keys (virtual-key codes; 1 is the left mouse button) ---------------------------
inline constexpr int32_t kTextEditKeyLeftButton = 1;
inline constexpr int32_t kTextEditKeyBackspace = 8;
inline constexpr int32_t kTextEditKeyEnter = 13;
inline constexpr int32_t kTextEditKeyShift = 16;
inline constexpr int32_t kTextEditKeyControl = 17;
inline constexpr int32_t kTextEditKeyEnd = 35;
inline constexpr int32_t kTextEditKeyHome = 36;
inline constexpr int32_t kTextEditKeyLeft = 37;
inline constexpr int32_t kTextEditKeyUp = 38;
inline constexpr int32_t kTextEditKeyRight = 39;
inline constexpr int32_t kTextEditKeyDown = 40;
inline constexpr int32_t kTextEditKeyDelete = 46;
inline constexpr int32_t kTextEditKeyA = 65;
inline constexpr int32_t kTextEditKeyC = 67;
inline constexpr int32_t kTextEditKeyV = 86;
inline constexpr int32_t kTextEditKeyX = 88;

// The editing and caret keys whose hold shows the caret at once (Up and
// Down only in the multi-line box).
bool IsTextEditBlinkKey(int32_t key, bool multiLine);

// ---- character walks ---------------------------------------------------------------
// A lead byte at the end counts as one character.
int32_t CountSJISChars(const std::string& text);
// Takes the last character off the end and answers it; a text ending in a
// lone lead byte keeps that byte and answers "".
std::string PopLastSJISChar(std::string& text);
// Takes the first character off the front and answers it; a lone lead byte
// is dropped and answers "".
std::string PopFirstSJISChar(std::string& text);
// Cut after the n-th character; empty for n <= 0.
void TruncateSJISString(std::string& text, int32_t count);
// The byte offset of character `index` (the text's size past the end).
size_t SJISCharOffset(const std::string& text, int32_t index);
// What a paste inserts: tab becomes a space; a line feed becomes a space
// (single line) or stays (multi-line); every other byte 0x00-0x1F and 0x7F
// is dropped.
std::string FilterPastedText(const std::string& text, bool keepLineFeeds);

// ---- measuring ----------------------------------------------------------------------
// A character's drawn width from the glyph source the text sprites use; 0
// when it cannot be measured.
int32_t TextEditCharWidth(const textsurface::CTextSurfaceProperty& property, const std::string& character);
// The size of a text of lines: the widest line (each character its width
// plus the spacing) less one spacing, by lines × (cell + line spacing) less
// one line spacing; 0 x 0 when empty.
void MeasureTextEditLines(const textsurface::CTextSurfaceProperty& property, const std::string& text,
                          int32_t charSpacing, int32_t lineSpacing, int32_t& width, int32_t& height);

// ---- the clipboard -------------------------------------------------------------------
// Shift-JIS text on a clipboard.
class ITextEditClipboard {
public:
  virtual bool SetText(const std::string& text) = 0;
  // Empty when there is no text.
  virtual std::string GetText() = 0;

protected:
  ~ITextEditClipboard() = default;
};

// The clipboard the text boxes use: the system's unless one was installed.
ITextEditClipboard& GetTextEditClipboard();
// Installs a clipboard (null: the system's again); answers the previous one.
ITextEditClipboard* SetTextEditClipboard(ITextEditClipboard* clipboard);

// ---- the input-method service --------------------------------------------------------
// The main window's text input, asked of the main system until it answers
// and then kept; null while there is none.
class CTextEditInput {
public:
  IInputString* Service();
  // Open candidate list or composition in progress.
  bool IsBusy();
  // Switches the input method on (through the script library's opener when
  // the text is empty, as a fresh box does).
  void Open(bool textEmpty);
  // Composition cancelled and the input method off.
  void Close();
  // The composition font: the face by font type, the height given.
  void SetFont(int32_t fontType, int32_t height);
  void SetPosition(int32_t x, int32_t y);
  // Starts collecting typed text (emptied).
  void BeginCollect();
  void EndCollect();
  // The text collected since it was last emptied.
  std::string TakeCollected();
  void ClearCollected();
  // The composition in progress (Shift-JIS), empty when none.
  std::string Composition();

private:
  IInputString* m_service = nullptr;
};

// The composition font's face for a font type.
std::string CompositionFaceName(int32_t fontType);

// ---- the edit text ---------------------------------------------------------------------
// Text before and after the caret, the selection anchor (-1: none) and the
// caret index the highlight was last set for.  The owner keeps its model's
// text in step through CommitEditText and learns of removed text through
// OnRangeRemoved.
class CTextEditCore {
public:
  std::string EditText() const { return m_before + m_after; }
  int32_t CaretIndex() const { return CountSJISChars(m_before); }
  bool HasSelection() const { return m_anchor != -1; }
  const std::string& Before() const { return m_before; }
  const std::string& After() const { return m_after; }
  int32_t GetAnchor() const { return m_anchor; }

  // The whole text before the caret, everything selected (anchor 0).
  void ResetEdit(const std::string& text);
  // The whole text after the caret, no selection.
  void MoveEditToStart(const std::string& text);
  // The characters between the two positions (a != b, b inside the text).
  std::string GetRangeText(int32_t a, int32_t b) const;
  // Removes the characters between a and b (when a != b and b lies inside
  // the text) and leaves the caret where they began; commits the edit text;
  // the selection ends.
  void DeleteRange(int32_t a, int32_t b);
  // Replaces the selection, then inserts as much of the text as the
  // maximum leaves room for; commits.
  void InsertText(std::string text, int32_t maxChars);
  void ClearSelection() {
    m_anchor = -1;
    m_lastHighlight = -1;
  }

  // Caret moves; each answers whether the caret could move.
  bool CaretLeft();
  bool CaretRight();
  void CaretHome();
  void CaretEnd();

  // Key actions shared by the boxes.
  void DeleteBackward();
  void DeleteForward();
  void Copy(bool crlf) const;
  void Cut(bool crlf);
  void Paste(bool keepLineFeeds, int32_t maxChars);
  void SelectAll();

protected:
  virtual ~CTextEditCore() = default;
  // The model's text becomes the edit text (cut to the maximum).
  virtual void CommitEditText(const std::string& text) = 0;
  // The text removed by DeleteRange.
  virtual void OnRangeRemoved(const std::string& removed) { (void)removed; }
  // Shows the selection on the box's text sprite in the colour given while
  // the box has the focus, else no highlight; set again only when the caret
  // moved since it was last set.
  void ShowSelectionHighlight(CTextSprite* sprite, bool focused, int32_t red, int32_t green, int32_t blue);

  std::string m_before;
  std::string m_after;
  std::string m_lastReported;
  int32_t m_anchor = -1;
  int32_t m_lastHighlight = -1;
  int32_t m_blink = 0;
  bool m_shift = false;
  bool m_control = false;
  CTextEditInput m_input;
};

}  // namespace partsengine
