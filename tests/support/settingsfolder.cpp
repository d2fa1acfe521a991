/*
 * Keeps settings texts in a map keyed by ASCII-lowercased names and serves them to the settings
 * reader in place of a game folder. Put and Unpack fill the map, and Read counts every call. Pack
 * joins texts with a two-zero-byte separator, and Unpack splits such a string back in kPackedNames
 * order.
 */
#include "tests/support/settingsfolder.h"

#include <iterator>

namespace testsupport {

// The length argument is required: built from the literal alone, the string would stop at the
// first NUL and be empty.
const std::string CMemorySettingsFolder::kPackSeparator("\0\0", 2);

bool CMemorySettingsFolder::Read(const std::string& name, uint32_t maxBytes, std::string& text) {
  // Counted before the lookup, so refused reads count as well.
  ++m_reads;
  const auto found = m_files.find(Fold(name));
  // A text longer than maxBytes is refused as if it were absent, and text is then left unchanged.
  if (found == m_files.end() || found->second.size() > maxBytes)
    return false;
  text = found->second;
  return true;
}

std::string CMemorySettingsFolder::Pack(const std::vector<std::string>& texts) {
  std::string packed;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0)
      packed += kPackSeparator;
    packed += texts[i];
  }
  return packed;
}

void CMemorySettingsFolder::Unpack(const std::string& bytes) {
  // Names beyond the pieces found stay absent; for example, "x\0\0y" gives TazreStart.ini "x" and
  // a.inc "y", and nothing else.
  m_files.clear();
  size_t start = 0;
  for (const char* name : kPackedNames) {
    const size_t end = bytes.find(kPackSeparator, start);
    Put(name, bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // The last piece runs to the end of the bytes; after the sixth name, any further bytes are
    // dropped.
    if (end == std::string::npos)
      return;
    start = end + kPackSeparator.size();
  }
}

std::string CMemorySettingsFolder::Fold(const std::string& name) {
  // Only A to Z change, so Shift-JIS bytes and other non-ASCII bytes pass unchanged.
  std::string folded = name;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

}  // namespace testsupport
