// Console mode for one scope: notices go to the debug output between marker
// lines instead of blocking in a box, and tests read them there.
#pragma once

#include "base/globals/globals.h"

namespace scriptlibstest {

class CConsoleMode {
public:
  CConsoleMode() : m_previous(globals::ConsoleMode().exchange(true)) {}
  ~CConsoleMode() { globals::ConsoleMode() = m_previous; }
  CConsoleMode(const CConsoleMode&) = delete;
  CConsoleMode& operator=(const CConsoleMode&) = delete;

private:
  bool m_previous;
};

}  // namespace scriptlibstest
