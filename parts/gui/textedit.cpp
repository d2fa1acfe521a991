/*
 * Text-editing support shared by the text boxes: Shift-JIS character walks, line measuring with
 * glyph widths, a replaceable clipboard, a wrapper over the main system's input-string service,
 * and the edit core. The core keeps the text split at the caret into the part before it and the
 * part after it, plus a selection anchor as a character index. Caret moves shift characters
 * between the two parts. Edits go through DeleteRange and InsertText, which rebuild the parts and
 * hand the whole text back through CommitEditText; DeleteRange also passes the removed bytes to
 * OnRangeRemoved.
 */
#include "parts/gui/textedit.h"

#include <algorithm>

#include "base/interfaceptr.h"
#include "base/path.h"
#include "base/sjis.h"
#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/glyphsource.h"
#include "scriptlibs/stores/clipboard.h"
#include "scriptlibs/system/inputstring.h"

namespace partsengine {

namespace {

// Gives 2 for a Shift-JIS lead byte and 1 otherwise, without checking that a trail byte follows,
// so callers clamp to the remaining size where that matters.
size_t SJISCharLengthAt(const std::string& text, size_t at) {
  return common::IsSJISLeadByte(uint8_t(text[at])) ? 2 : 1;
}

// The system clipboard through the clipboard component (or a private
// object while there is none).
class CSystemTextEditClipboard final : public ITextEditClipboard {
public:
  bool SetText(const std::string& text) override {
    if (clipboard::CClipboardText* shared = clipboard::GetClipboard())
      return shared->SetText(text);
    clipboard::CClipboardText own;
    return own.SetText(text);
  }
  std::string GetText() override {
    if (clipboard::CClipboardText* shared = clipboard::GetClipboard())
      return shared->GetText();
    clipboard::CClipboardText own;
    return own.GetText();
  }
};

CSystemTextEditClipboard g_systemTextEditClipboard;
// While this is null, GetTextEditClipboard hands out the system clipboard above.
ITextEditClipboard* g_textEditClipboard = nullptr;

// Every line feed not already after a carriage return gets one.
std::string TextEditToCRLF(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // For example "a\nb\r\nc" becomes "a\r\nb\r\nc", because the second line feed already has its
    // carriage return.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

// Up and Down count only for a multi-line box; any key other than the nine listed gives false.
bool IsTextEditBlinkKey(int32_t key, bool multiLine) {
  switch (key) {
    case kTextEditKeyBackspace:
    case kTextEditKeyEnter:
    case kTextEditKeyEnd:
    case kTextEditKeyHome:
    case kTextEditKeyLeft:
    case kTextEditKeyRight:
    case kTextEditKeyDelete:
      return true;
    case kTextEditKeyUp:
    case kTextEditKeyDown:
      return multiLine;
    default:
      return false;
  }
}

// ===========================================================================
// Character walks
// ===========================================================================

int32_t CountSJISChars(const std::string& text) {
  int32_t count = 0;
  // A lone lead byte at the end still counts as one character, because its step of 2 passes the
  // end and stops the loop.
  for (size_t i = 0; i < text.size(); i += SJISCharLengthAt(text, i))
    ++count;
  return count;
}

// Walks forward from the start, because a Shift-JIS trail byte can look like an ASCII or lead
// byte, so character starts can't be found by walking backwards.
std::string PopLastSJISChar(std::string& text) {
  size_t last = 0;
  size_t i = 0;
  while (i < text.size()) {
    last = i;
    i += SJISCharLengthAt(text, i);
  }
  // When the last character is a lead byte with no trail byte, the walk ends past the size, so
  // nothing is popped and the text stays as it was; CaretLeft handles that case.
  if (text.empty() || i > text.size())
    return std::string();
  std::string popped = text.substr(last);
  text.erase(last);
  return popped;
}

std::string PopFirstSJISChar(std::string& text) {
  if (text.empty())
    return std::string();
  const size_t length = SJISCharLengthAt(text, 0);
  // A text that is only a lone lead byte is cleared, and nothing is returned.
  if (length > text.size()) {
    text.clear();
    return std::string();
  }
  std::string popped = text.substr(0, length);
  text.erase(0, length);
  return popped;
}

// Index 2 in "a", a two-byte character, "b" gives byte offset 3; an index of 0 or below gives 0,
// and one past the end gives the byte size.
size_t SJISCharOffset(const std::string& text, int32_t index) {
  size_t i = 0;
  for (int32_t n = 0; n < index && i < text.size(); ++n)
    i += SJISCharLengthAt(text, i);
  return std::min(i, text.size());
}

void TruncateSJISString(std::string& text, int32_t count) {
  if (count <= 0) {
    text.clear();
    return;
  }
  // Each character takes at least one byte, so a count at or above the byte size can't cut
  // anything.
  if (text.empty() || size_t(count) >= text.size())
    return;
  text.erase(SJISCharOffset(text, count));
}

// Given "a\tb\r\nc", this yields "a b c" without keepLineFeeds and "a b\nc" with it. Carriage
// returns, other control bytes and 0x7F are dropped, while bytes from 0x80 up pass, so Shift-JIS
// characters survive.
std::string FilterPastedText(const std::string& text, bool keepLineFeeds) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const uint8_t byte = uint8_t(c);
    if (byte == '\t' || (byte == '\n' && !keepLineFeeds))
      out += ' ';
    else if (byte == '\n')
      out += '\n';
    else if (byte >= 0x20 && byte != 0x7F)
      out += c;
  }
  return out;
}

// ===========================================================================
// Measuring
// ===========================================================================

int32_t TextEditCharWidth(const textsurface::CTextSurfaceProperty& property, const std::string& character) {
  int32_t width = 0;
  // A character the glyph source can't measure counts as width 0.
  if (!GetGlyphSource().GetCharWidth(property, character, width))
    return 0;
  return width;
}

// Each character adds its width plus charSpacing, and one spacing is taken off the widest line.
// With widths of 10, spacing 2, cell 20 and line spacing 4, "ab\nc" gives line widths 24 and 12,
// so the width is 22 and the height is 2 * 24 - 4 = 44. Empty text gives 0 by 0.
void MeasureTextEditLines(const textsurface::CTextSurfaceProperty& property, const std::string& text,
                          int32_t charSpacing, int32_t lineSpacing, int32_t& width, int32_t& height) {
  width = height = 0;
  if (text.empty())
    return;
  int64_t widest = 0, line = 0, lines = 1;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      ++i;
      continue;
    }
    // Clamped so that a final lone lead byte is measured as a single byte.
    const size_t length = std::min(SJISCharLengthAt(text, i), text.size() - i);
    line += int64_t(charSpacing) + TextEditCharWidth(property, text.substr(i, length));
    i += length;
  }
  widest = std::max(widest, line);
  // The sums are kept in 64 bits and clamped into int32 range.
  width = int32_t(std::clamp<int64_t>(widest - charSpacing, INT32_MIN, INT32_MAX));
  height = int32_t(
      std::clamp<int64_t>(lines * (int64_t(property.GetCellSize()) + lineSpacing) - lineSpacing, INT32_MIN, INT32_MAX));
}

// ===========================================================================
// The clipboard
// ===========================================================================

ITextEditClipboard& GetTextEditClipboard() {
  return g_textEditClipboard != nullptr ? *g_textEditClipboard : g_systemTextEditClipboard;
}

// Returns the previous replacement so that a caller can put it back; passing nullptr goes back to
// the system clipboard.
ITextEditClipboard* SetTextEditClipboard(ITextEditClipboard* clipboard) {
  ITextEditClipboard* previous = g_textEditClipboard;
  g_textEditClipboard = clipboard;
  return previous;
}

// ===========================================================================
// The input-method service
// ===========================================================================

IInputString* CTextEditInput::Service() {
  // Looked up on first use and kept afterwards; a null result is looked up again on the next call.
  if (m_service == nullptr)
    m_service = common::Query<IInputString>(mainsystem::GetMainSystem());
  return m_service;
}

bool CTextEditInput::IsBusy() {
  IInputString* input = Service();
  return input != nullptr && (input->UpdateCandidates() || input->IsComposing());
}

void CTextEditInput::Open(bool textEmpty) {
  IInputString* input = Service();
  if (input == nullptr)
    return;
  if (textEmpty)
    inputstring::OpenIME();
  else
    input->OpenIME();
}

void CTextEditInput::Close() {
  if (IInputString* input = Service())
    input->CloseIME();
}

// Types 256 and up get the external-font name, and 1 to 3 get the three listed faces. Every other
// value, including 0 and negative values, gets the last face.
std::string CompositionFaceName(int32_t fontType) {
  if (fontType >= 256)
    return SJIS("外部フォント");
  switch (fontType) {
    case 1:
      return SJIS("ＭＳ 明朝");
    case 2:
      return SJIS("@ＭＳ ゴシック");
    case 3:
      return SJIS("@ＭＳ 明朝");
    default:
      return SJIS("ＭＳ ゴシック");
  }
}

void CTextEditInput::SetFont(int32_t fontType, int32_t height) {
  if (IInputString* input = Service())
    input->SetFont(height, CompositionFaceName(fontType).c_str(), 0);
}

void CTextEditInput::SetPosition(int32_t x, int32_t y) {
  if (IInputString* input = Service())
    input->SetCompositionPos(x, y);
}

void CTextEditInput::BeginCollect() {
  if (IInputString* input = Service())
    input->Enable();
}

void CTextEditInput::EndCollect() {
  if (IInputString* input = Service())
    input->Disable();
}

// Doesn't call ClearText on the service; ClearCollected does that. A null text from the service
// becomes an empty string.
std::string CTextEditInput::TakeCollected() {
  IInputString* input = Service();
  if (input == nullptr)
    return std::string();
  const char* text = input->GetText();
  return text != nullptr ? text : "";
}

void CTextEditInput::ClearCollected() {
  if (IInputString* input = Service())
    input->ClearText();
}

std::string CTextEditInput::Composition() {
  IInputString* input = Service();
  // Empty unless the service reports that it is composing.
  const char* text = input != nullptr && input->IsComposing() ? input->GetComposition() : nullptr;
  return text != nullptr ? text : "";
}

// ===========================================================================
// The edit text
// ===========================================================================

void CTextEditCore::ResetEdit(const std::string& text) {
  // The anchor is at 0 and the caret is after the whole text, so everything is selected; the -1
  // forces the next highlight draw.
  m_before = text;
  m_after.clear();
  m_anchor = 0;
  m_lastHighlight = -1;
}

// Puts the caret at the start without touching the anchor.
void CTextEditCore::MoveEditToStart(const std::string& text) {
  m_before.clear();
  m_after = text;
}

std::string CTextEditCore::GetRangeText(int32_t a, int32_t b) const {
  const std::string text = EditText();
  // Empty when a equals b, when either is negative, or when b is past the character count. The
  // order of a and b doesn't matter, and an a past the end is clamped by SJISCharOffset.
  if (a == b || b > CountSJISChars(text) || a < 0 || b < 0)
    return std::string();
  const size_t lo = SJISCharOffset(text, std::min(a, b));
  const size_t hi = SJISCharOffset(text, std::max(a, b));
  return text.substr(lo, hi - lo);
}

void CTextEditCore::DeleteRange(int32_t a, int32_t b) {
  const std::string text = EditText();
  // After a valid delete the caret sits where the range started. An invalid range leaves both
  // parts as they were, but the text is still committed and the selection cleared.
  if (a != b && a >= 0 && b >= 0 && b <= CountSJISChars(text)) {
    const size_t lo = SJISCharOffset(text, std::min(a, b));
    const size_t hi = SJISCharOffset(text, std::max(a, b));
    m_before = text.substr(0, lo);
    m_after = text.substr(hi);
    OnRangeRemoved(text.substr(lo, hi - lo));
  }
  CommitEditText(EditText());
  ClearSelection();
}

void CTextEditCore::InsertText(std::string text, int32_t maxChars) {
  if (HasSelection())
    DeleteRange(std::min(m_anchor, CaretIndex()), std::max(m_anchor, CaretIndex()));
  const int64_t existing = CountSJISChars(m_before) + int64_t(CountSJISChars(m_after));
  // With maxChars 10, 8 characters present and 5 typed, the room is 2, so only the first 2 typed
  // characters are kept. The sums use 64 bits so a large maxChars can't overflow.
  if (existing + CountSJISChars(text) > int64_t(maxChars)) {
    const int64_t room = int64_t(maxChars) - existing;
    if (room <= 0)
      text.clear();
    else
      TruncateSJISString(text, int32_t(room));
  }
  // The text goes in at the caret, which ends up after it.
  m_before += text;
  CommitEditText(EditText());
}

bool CTextEditCore::CaretLeft() {
  if (m_before.empty())
    return false;
  std::string moved = PopLastSJISChar(m_before);
  if (moved.empty()) {
    // A lone lead byte at the end moves as one character.
    moved = m_before.substr(m_before.size() - 1);
    m_before.pop_back();
  }
  m_after.insert(0, moved);
  return true;
}

bool CTextEditCore::CaretRight() {
  if (m_after.empty())
    return false;
  // Clamped so that a lone lead byte at the end moves by itself.
  const size_t length = std::min(SJISCharLengthAt(m_after, 0), m_after.size());
  m_before += m_after.substr(0, length);
  m_after.erase(0, length);
  return true;
}

void CTextEditCore::CaretHome() {
  // The anchor is not changed by any caret move, so a later selection check decides whether the
  // move extended a selection.
  m_after.insert(0, m_before);
  m_before.clear();
}

void CTextEditCore::CaretEnd() {
  m_before += m_after;
  m_after.clear();
}

void CTextEditCore::DeleteBackward() {
  if (HasSelection()) {
    DeleteRange(m_anchor, CaretIndex());
  } else if (!m_before.empty()) {
    const int32_t caret = CaretIndex();
    DeleteRange(caret - 1, caret);
  }
  ClearSelection();
}

void CTextEditCore::DeleteForward() {
  if (HasSelection()) {
    DeleteRange(m_anchor, CaretIndex());
  } else if (!m_after.empty()) {
    const int32_t caret = CaretIndex();
    DeleteRange(caret, caret + 1);
  }
  ClearSelection();
}

void CTextEditCore::Copy(bool crlf) const {
  if (!HasSelection())
    return;
  const std::string text = GetRangeText(m_anchor, CaretIndex());
  // With crlf, line feeds are sent to the clipboard as carriage return plus line feed.
  GetTextEditClipboard().SetText(crlf ? TextEditToCRLF(text) : text);
}

void CTextEditCore::Cut(bool crlf) {
  if (!HasSelection())
    return;
  // Copies before deleting, because the delete changes the text the range is read from.
  Copy(crlf);
  DeleteRange(m_anchor, CaretIndex());
}

void CTextEditCore::Paste(bool keepLineFeeds, int32_t maxChars) {
  const std::string text = GetTextEditClipboard().GetText();
  if (text.empty())
    return;
  // Going through InsertText means a selection is replaced and the maximum character count is
  // kept.
  InsertText(FilterPastedText(text, keepLineFeeds), maxChars);
}

void CTextEditCore::SelectAll() {
  m_anchor = 0;
  CaretEnd();
  CommitEditText(EditText());
}

void CTextEditCore::ShowSelectionHighlight(CTextSprite* sprite, bool focused, int32_t red, int32_t green,
                                           int32_t blue) {
  if (sprite == nullptr)
    return;
  // The highlights are cleared only if some are present, which avoids needless sprite changes
  // while there is no selection or no focus.
  if (!HasSelection() || !focused) {
    if (!sprite->GetHighlights().empty())
      sprite->ClearHighlights();
    return;
  }
  const int32_t caret = CaretIndex();
  // Redraws only when the caret index has changed since the last draw; ResetEdit sets the stored
  // index to -1 so the next call always draws.
  if (caret == m_lastHighlight)
    return;
  const int32_t lo = std::min(m_anchor, caret);
  const int32_t hi = std::max(m_anchor, caret);
  sprite->ClearHighlights();
  if (lo != hi)
    sprite->AddHighlight(lo, hi - lo, red, green, blue);
  m_lastHighlight = caret;
}

}  // namespace partsengine
