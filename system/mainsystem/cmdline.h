// The command line cut into switches ("-X=value" or "/X=value") and plain
// arguments.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mainsystem {

class CCmdLineCutter {
public:
  virtual ~CCmdLineCutter() = default;
  // Cuts the Shift-JIS text; false when it is malformed (a switch letter not
  // followed by "=", a missing switch letter, an unclosed double quote).  The
  // entries cut before a failure stay, but callers ignore them.
  bool Cut(const std::string& text);
  // (key, value) in command-line order; a plain argument has an empty key.
  const std::vector<std::pair<std::string, std::string>>& Entries() const { return m_entries; }

private:
  std::vector<std::pair<std::string, std::string>> m_entries;
};

// The engine's command line from a program's arguments (UTF-8, without the
// program name): arguments joined by spaces, each one that holds a space
// quoted (for a switch, its value), converted to Shift-JIS.
std::string JoinArguments(const std::vector<std::string>& arguments);

}  // namespace mainsystem
