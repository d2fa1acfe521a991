// Writes the EX source texts of 3D definitions (".txtex" files of the 3D
// data folder and texts handed over at run time) for tests and fuzz seeds:
// one top-level value a line, in the order added, as Shift-JIS.
//
//   std::string text = sealdefinitionwriter::CDefinitionText()
//                          .Int("offset", 12).String("名前", "hero").Build();
#pragma once

#include <string>
#include <vector>

namespace sealdefinitionwriter {

class CDefinitionText {
public:
  // Names and texts are UTF-8.
  CDefinitionText& Int(const std::string& name, int value);
  CDefinitionText& Float(const std::string& name, float value);
  CDefinitionText& String(const std::string& name, const std::string& text);
  // A raw line, as written (for damaged texts).
  CDefinitionText& Line(const std::string& utf8);
  // The text in Shift-JIS.
  std::string Build() const;

private:
  std::vector<std::string> m_lines;
};

}  // namespace sealdefinitionwriter
