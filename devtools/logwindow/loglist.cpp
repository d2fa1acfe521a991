/*
 * Splits added Shift-JIS text into lines at line feeds and keeps the byte length of the longest
 * line, which is updated only when bytes are appended. Saving writes each line followed by CR LF.
 */
#include "devtools/logwindow/loglist.h"

#include <algorithm>
#include <cstdint>

#include "base/file.h"
#include "base/path.h"

namespace crayfish {

CLogList::CLogList() { Clear(); }

void CLogList::Clear() {
  m_lines.clear();
  m_lines.emplace_back();
  m_longest = 0;
}

void CLogList::AppendToLast(std::string& pending) {
  if (pending.empty())
    return;
  m_lines.back().Append(pending);
  m_longest = std::max(m_longest, m_lines.back().GetText().size());
  pending.clear();
}

void CLogList::AddText(const std::string& text) {
  std::string pending;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (common::IsSJISLeadByte(c)) {
      // At the end of the text this takes only the lone lead byte, and i passes the size, which
      // ends the loop.
      pending.append(text, i, 2);  // the lead byte and the one after it
      i += 2;
      continue;
    }
    ++i;
    // For "ab\ncd" on a list holding one empty line: "ab" goes to that line, a new line starts,
    // "cd" fills it, and the longest length becomes 2.
    if (c == '\n') {
      AppendToLast(pending);
      m_lines.emplace_back();
      continue;
    }
    pending += static_cast<char>(c);
  }
  AppendToLast(pending);
}

bool CLogList::SaveText(const std::string& path) const {
  filesystem::CFile file;
  if (!file.OpenWrite(path))
    return false;
  bool written = true;
  for (const CLogLine& line : m_lines) {
    const std::string& text = line.GetText();
    // An empty line writes only CR LF; the first failed write stops the loop, and the file is
    // still closed.
    written = (text.empty() || file.Write(text.data(), static_cast<uint32_t>(text.size()))) && file.Write("\r\n", 2);
    if (!written)
      break;
  }
  return file.Close() && written;
}

}  // namespace crayfish
