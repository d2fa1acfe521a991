// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// The clipboard for plain text.  Texts are Shift-JIS inside the engine and
// UTF-8 on the system clipboard.
#pragma once

#include <string>

namespace win32only {

class CClipboard {
public:
  CClipboard() = default;
  virtual ~CClipboard() = default;

  // Puts the text, up to its first zero byte, on the clipboard; gives up
  // silently when the clipboard cannot take it (the answer is then false).
  bool SetText(const std::string& text);
  // Whether this object holds the clipboard open (never between calls).
  bool IsOpen() const { return m_open; }

private:
  bool m_open = false;
};

}  // namespace win32only

namespace clipboard {

// The clipboard's text in Shift-JIS; empty when there is none.  Characters
// without a Shift-JIS form read as "*".
std::string GetText();

}  // namespace clipboard
