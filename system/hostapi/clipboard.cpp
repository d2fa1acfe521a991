// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// The clipboard for plain text.
#include "system/hostapi/clipboard.h"

#include <cstring>

#include "base/sjis.h"
#include "platform/clipboard.h"

namespace win32only {

bool CClipboard::SetText(const std::string& text) {
  std::string utf8;
  common::SJISToUTF8(utf8, std::string_view(text.c_str(), std::strlen(text.c_str())));
  m_open = true;
  const bool copied = platform::SetClipboardText(utf8);
  m_open = false;
  return copied;
}

}  // namespace win32only

namespace clipboard {

std::string GetText() {
  std::string utf8;
  if (!platform::GetClipboardText(utf8))
    return {};
  std::string text;
  common::UTF8ToSJIS(text, std::string_view(utf8.c_str(), std::strlen(utf8.c_str())));
  return text;
}

}  // namespace clipboard
