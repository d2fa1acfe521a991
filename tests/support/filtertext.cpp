/*
 * Builds filter definitions as EX text for tests. Write lays out chains of filters as a
 * star-marked tree under the definition key and converts it to Shift-JIS, and Read parses such
 * text with the EX text reader. Nested builds the lines of one key holding numbered filters.
 */
#include "tests/support/filtertext.h"

#include <cstdint>

#include "base/sjis.h"
#include "exdata/exfile.h"

namespace filtertext {

namespace {

// "*" repeated `depth` times, a space, then the line without its own marks.
std::string Deeper(const std::string& line, size_t depth) {
  size_t marks = 0;
  while (marks < line.size() && line[marks] == '*')
    ++marks;
  size_t start = marks;
  while (start < line.size() && line[start] == ' ')
    ++start;
  // For "** a = 1" at depth 2 the two existing marks are kept and two added, giving "**** a = 1".
  // An unmarked "a = 1" at depth 3 gives "*** a = 1".
  return std::string(depth + marks, '*') + " " + line.substr(start);
}

}  // namespace

std::vector<std::string> Nested(const std::string& key, const std::vector<Filter>& filters) {
  std::vector<std::string> lines{key};
  for (size_t i = 0; i < filters.size(); ++i) {
    // Each filter becomes a node named n0, n1 and so on one level down, with its own lines two
    // levels deeper.
    lines.push_back("* n" + std::to_string(i));
    for (const std::string& line : filters[i])
      lines.push_back(Deeper(line, 2));
  }
  return lines;
}

std::string Kind(const char* kind) { return std::string(kiwi::filterkind::kKindKey) + " = \"" + kind + "\""; }

std::string Write(const std::vector<SChain>& chains) {
  std::string utf8 = std::string(kiwi::filterkind::kDefinitionTree) + "\r\n";
  for (const SChain& chain : chains) {
    utf8 += "* " + chain.name + "\r\n";
    for (size_t i = 0; i < chain.filters.size(); ++i) {
      // Each filter is a node named f0, f1 and so on under its chain, and its lines sit three
      // levels deeper.
      utf8 += "** f" + std::to_string(i) + "\r\n";
      for (const std::string& line : chain.filters[i])
        utf8 += Deeper(line, 3) + "\r\n";
    }
  }
  std::string sjis;
  // The tree is built as UTF-8 with CRLF line ends and only converted at the end, so callers pass
  // UTF-8 text in their lines.
  common::UTF8ToSJIS(sjis, utf8);
  return sjis;
}

common::CInterfacePtr<IEXReader> Read(const std::string& sjis) {
  return exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size());
}

}  // namespace filtertext
