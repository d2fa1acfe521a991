// Collects what user notices and debug output write while it lives, with
// console mode on so that no notice waits for a user: the texts of the error
// notices (as UTF-8), the debug-output lines, and a search in everything
// written.
#pragma once

#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"

namespace testsupport {

class CNoticeCapture {
public:
  CNoticeCapture() : m_oldConsole(globals::ConsoleMode().exchange(true)) {}
  ~CNoticeCapture() { globals::ConsoleMode() = m_oldConsole; }
  CNoticeCapture(const CNoticeCapture&) = delete;
  CNoticeCapture& operator=(const CNoticeCapture&) = delete;

  // The text of each error notice, in order.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    const std::vector<std::string> texts = m_capture.Texts();
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
      if (texts[i].rfind(SJIS(".============== usernotice::Error"), 0) == 0 &&
          texts[i].find(SJIS("出力開始")) != std::string::npos) {
        std::string text = texts[i + 1];
        if (!text.empty() && text.back() == '\n')
          text.pop_back();
        std::string utf8;
        common::SJISToUTF8(utf8, text);
        errors.push_back(utf8);
      }
    }
    return errors;
  }
  std::vector<std::string> Lines() const { return m_capture.Lines(); }
  // True when the Shift-JIS text was written.
  bool Saw(const std::string& sjis) const {
    std::string all;
    for (const std::string& text : m_capture.Texts())
      all += text;
    return all.find(sjis) != std::string::npos;
  }
  bool SawNothing() const { return m_capture.Texts().empty(); }
  void Clear() { m_capture.Clear(); }

private:
  bool m_oldConsole;
  CDebugOutputCapture m_capture;
};

}  // namespace testsupport
