// Text input through the input method.
#include "system/mainwindow/textinput.h"

#include <algorithm>
#include <cstdint>

#include "base/sjis.h"
#include "platform/textinput.h"

namespace mainwindow {

namespace {

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray
// byte, which then converts to nothing).
size_t SequenceLength(uint8_t lead) {
  if (lead < 0xC0)
    return 1;
  if (lead < 0xE0)
    return 2;
  if (lead < 0xF0)
    return 3;
  return 4;
}

// The characters a window passes on as typed text: printable ASCII, and
// every byte from 0x80 (half-width kana and the bytes of double-byte
// characters).
bool IsTypedCharacter(uint8_t c) { return c >= 0x80 || (c > 31 && c != 127); }

}  // namespace

CInputString::CInputString(platform::ITextInput* input) : m_input(input ? *input : platform::SystemTextInput()) {}

void CInputString::AddText(const char* text) {
  if (m_enabled && text != nullptr)
    m_text += text;
}

void CInputString::OnTextInput(const std::string& utf8) {
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t length = std::min(SequenceLength(static_cast<uint8_t>(utf8[at])), utf8.size() - at);
    std::string character;
    const bool converted = common::UTF8ToSJIS(character, std::string_view(utf8).substr(at, length));
    at += length;
    if (!converted || character.empty() || !IsTypedCharacter(static_cast<uint8_t>(character[0])))
      continue;
    AddText(character.c_str());
  }
}

void CInputString::OnTextEditing(const std::string& utf8) {
  m_composing = !utf8.empty();
  // Characters Shift-JIS cannot hold are left out of what is drawn.
  m_composition.clear();
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t length = std::min(SequenceLength(static_cast<uint8_t>(utf8[at])), utf8.size() - at);
    std::string character;
    if (common::UTF8ToSJIS(character, std::string_view(utf8).substr(at, length)) && !character.empty() &&
        IsTypedCharacter(static_cast<uint8_t>(character[0])))
      m_composition += character;
    at += length;
  }
}

void CInputString::SyncTextInput() {
  const bool wanted = m_enabled || m_imeOpen;
  if (wanted == m_input.IsActive())
    return;
  if (wanted) {
    m_input.Start();
  } else {
    m_input.Stop();
    m_composing = false;
    m_composition.clear();
  }
}

void CInputString::Enable() {
  m_enabled = true;
  m_text.clear();
  SyncTextInput();
}

void CInputString::Disable() {
  m_enabled = false;
  SyncTextInput();
}

void CInputString::OpenIME() {
  m_input.Start();
  m_imeOpen = true;
}

// Closing cannot switch the input method itself off: the player's own
// toggle key does that.  While text is still collected, text input stays
// on, because stopping it would also stop plain typed characters, which a
// closed input method still delivers; otherwise it goes off.
void CInputString::CloseIME() {
  m_input.CancelComposition();
  m_composing = false;
  m_composition.clear();
  m_imeOpen = false;
  SyncTextInput();
}

bool CInputString::IsIMEOpen() { return m_imeOpen && m_input.IsActive(); }

bool CInputString::UpdateCandidates() {
  // The system's candidate list is drawn by the input method itself and is
  // not readable, so the list stays empty.
  m_candidates.clear();
  return false;
}

void CInputString::SetViewTransform(int offsetX, int offsetY, float scaleX, float scaleY) {
  if (offsetX == m_offsetX && offsetY == m_offsetY && scaleX == m_scaleX && scaleY == m_scaleY)
    return;
  m_offsetX = offsetX;
  m_offsetY = offsetY;
  m_scaleX = scaleX;
  m_scaleY = scaleY;
  ReapplyRequests();
}

void CInputString::SetFont(int size, const char* face, int weight) {
  const std::string faceText = face ? face : "";
  if (m_hasFont && size == m_fontSize && faceText == m_fontFace && weight == m_fontWeight)
    return;
  m_hasFont = true;
  m_fontSize = size;
  m_fontFace = faceText;
  m_fontWeight = weight;
  ApplyFont();
}

void CInputString::SetCompositionPos(int x, int y) {
  if (m_hasPosition && x == m_positionX && y == m_positionY)
    return;
  m_hasPosition = true;
  m_positionX = x;
  m_positionY = y;
  ApplyPosition();
}

void CInputString::ReapplyRequests() {
  if (m_hasFont)
    ApplyFont();
  else if (m_hasPosition)
    ApplyPosition();
}

void CInputString::ApplyFont() {
  // The input method cannot be given a face or weight here; the height in
  // client pixels sizes the composition area instead.
  const int height = m_scaleX == 1.0f ? m_fontSize : static_cast<int>(static_cast<float>(m_fontSize) * m_scaleX);
  m_appliedFontHeight = height < 0 ? -height : height;
  if (m_hasPosition)
    ApplyPosition();
}

void CInputString::ApplyPosition() {
  const int x = static_cast<int>(static_cast<float>(m_positionX) * m_scaleX) + m_offsetX;
  const int y = static_cast<int>(static_cast<float>(m_positionY) * m_scaleY) + m_offsetY;
  const int height = m_appliedFontHeight > 0 ? m_appliedFontHeight : 1;
  m_input.SetCompositionArea(x, y, height, height);
}

}  // namespace mainwindow
