// Keeps one bad file from flooding the user: of one kind of notice from one
// file, the first kShown are shown and the rest only counted; Finish (or the
// destructor) then shows one closing line with the number left out.  Console
// mode and message boxes see the same notices.
#pragma once

#include <string>

namespace mainsystem {

class CNoticeLimiter {
public:
  static constexpr int kShown = 20;

  // The file the notices are about, named in the closing line.
  explicit CNoticeLimiter(std::string fileName) : m_fileName(std::move(fileName)) {}
  ~CNoticeLimiter() { Finish(); }
  CNoticeLimiter(const CNoticeLimiter&) = delete;
  CNoticeLimiter& operator=(const CNoticeLimiter&) = delete;

  // Shows the text through usernotice::Error, or counts it once kShown were
  // shown.  Always false, as usernotice::Error.
  bool Error(const std::string& text);
  // The closing line, once, when notices were left out.
  void Finish();
  int LeftOut() const { return m_leftOut; }

private:
  std::string m_fileName;
  int m_shown = 0;
  int m_leftOut = 0;
};

}  // namespace mainsystem
