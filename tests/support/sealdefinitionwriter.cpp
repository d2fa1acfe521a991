/*
 * Collects definition lines as UTF-8. Build ends each line with a newline, joins them, and
 * converts the whole text to Shift-JIS.
 */
#include "tests/support/sealdefinitionwriter.h"

#include <cstdio>

#include "base/sjis.h"

namespace sealdefinitionwriter {

CDefinitionText& CDefinitionText::Int(const std::string& name, int value) {
  return Line(name + " = " + std::to_string(value));
}

CDefinitionText& CDefinitionText::Float(const std::string& name, float value) {
  char text[64];
  // Six decimals and a trailing f: 1.5 becomes "1.500000f".
  std::snprintf(text, sizeof text, "%.6ff", static_cast<double>(value));
  return Line(name + " = " + text);
}

CDefinitionText& CDefinitionText::String(const std::string& name, const std::string& text) {
  std::string quoted;
  // Quotes and backslashes get a backslash before them, so a"b becomes "a\"b".
  for (char c : text) {
    if (c == '"' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  return Line(name + " = \"" + quoted + "\"");
}

CDefinitionText& CDefinitionText::Line(const std::string& utf8) {
  m_lines.push_back(utf8);
  return *this;
}

std::string CDefinitionText::Build() const {
  std::string utf8;
  for (const std::string& line : m_lines)
    utf8 += line + "\n";
  std::string sjis;
  common::UTF8ToSJIS(sjis, utf8);
  return sjis;
}

}  // namespace sealdefinitionwriter
