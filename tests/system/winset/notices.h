// Collects what user notices and debug output write while it lives, with
// console mode on so no notice waits for a user.
#pragma once

#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"

namespace winsettest {

class CNoticeCapture {
public:
  CNoticeCapture() : m_console(globals::ConsoleMode().exchange(true)) {
    m_listener = AddDebugOutputListener([this](const std::string& text) { m_text += text; });
  }
  ~CNoticeCapture() {
    RemoveDebugOutputListener(m_listener);
    globals::ConsoleMode() = m_console;
  }
  CNoticeCapture(const CNoticeCapture&) = delete;
  CNoticeCapture& operator=(const CNoticeCapture&) = delete;

  // True when the Shift-JIS text was written.
  bool Saw(const std::string& sjis) const { return m_text.find(sjis) != std::string::npos; }
  bool SawNothing() const { return m_text.empty(); }
  void Clear() { m_text.clear(); }

private:
  bool m_console;
  int m_listener = 0;
  std::string m_text;
};

}  // namespace winsettest
