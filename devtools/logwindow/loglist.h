// The lines of the script's log window.
//
// Text is added as Shift-JIS bytes: a line feed ends the last line and
// starts a new one (it is not stored); a lead byte takes the byte after it,
// even a line feed, so a character is never split; every other byte,
// carriage returns included, is kept.  Text without a line feed continues
// the last line.  The list is never empty: made and cleared, it holds one
// empty line.  It remembers the byte length of its longest line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace crayfish {

class CLogLine {
public:
  explicit CLogLine(std::string text = {}) : m_text(std::move(text)) {}
  virtual ~CLogLine() = default;
  const std::string& GetText() const { return m_text; }
  void Append(const std::string& text) { m_text += text; }

private:
  std::string m_text;
};

class CLogList {
public:
  CLogList();
  virtual ~CLogList() = default;

  void AddText(const std::string& text);
  // One empty line, longest length 0.
  void Clear();
  // Writes every line followed by CR LF to the engine path, replacing the
  // file; false when it cannot be written (the old file then stays).
  bool SaveText(const std::string& path) const;

  size_t GetCount() const { return m_lines.size(); }
  const std::string& GetLine(size_t index) const { return m_lines[index].GetText(); }
  size_t GetLongestLength() const { return m_longest; }

private:
  void AppendToLast(std::string& pending);

  std::vector<CLogLine> m_lines;
  size_t m_longest = 0;
};

}  // namespace crayfish
