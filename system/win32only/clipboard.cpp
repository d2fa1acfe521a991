// The clipboard for plain text.
#include "system/win32only/clipboard.h"

#include <cstring>

#include "base/sjis.h"
#include "platform/clipboard.h"

namespace win32only {

void CClipboard::SetText(const std::string& text) {
  std::string utf8;
  // Only the text up to its first zero byte is converted from Shift-JIS to UTF-8; m_open is true
  // only while the platform call runs.
  common::SJISToUTF8(utf8, std::string_view(text.c_str(), std::strlen(text.c_str())));
  m_open = true;
  platform::SetClipboardText(utf8);
  m_open = false;
}

}  // namespace win32only

namespace clipboard {

std::string GetText() {
  std::string utf8;
  // A failed read gives an empty string; the UTF-8 text is cut at its first zero byte before
  // conversion back to Shift-JIS.
  if (!platform::GetClipboardText(utf8))
    return {};
  std::string text;
  common::UTF8ToSJIS(text, std::string_view(utf8.c_str(), std::strlen(utf8.c_str())));
  return text;
}

}  // namespace clipboard
