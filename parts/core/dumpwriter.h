// The EX text dump: every parts model, sprite, widget model, construction
// step and flat sprite writes its settings as "key = value" lines that the EX
// text reader reads back (activity files and the script's activity text).
//
// A line is the indent, the text and CR LF.  A group is a line holding its
// name, followed by its members one nesting unit ("*" TAB) deeper; the EX
// text reader places a line by the units that begin it.  Value forms:
//   integer / one-byte enumeration   "%d"
//   boolean                          "%d" of 0 or 1 (any nonzero value is 1)
//   float                            "%f" (six decimals) of the finite
//                                    value (FiniteDumpFloat)
//   string                           the escaped text between double quotes
//   fixed tuple                      "[a, b, c]"
//   parts references                 "[" then "\"name\", " per parts, "]";
//                                    an empty list is left out, since the
//                                    reader refuses "[]"
// Text is Shift-JIS.  Values are appended whole: a string value of any length
// is written as it stands.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace partsengine {

// The name by which a dump refers to a parts number, and the number an EX
// reading finds for such a name (both supplied by the activity code).
using PartsNameOf = std::function<std::string(int32_t number)>;
using PartsNumberOf = std::function<int32_t(const std::string& name)>;

// One nesting unit: an asterisk and a horizontal tab.
inline constexpr const char* kDumpNestUnit = "*\t";

// The text with backslash, line feed and double quote escaped as the EX text
// reader undoes them.  The trail byte of a two-byte character is never
// examined.  What no EX string can carry is left out: a carriage return (the
// reader refuses a line end inside a string and has no escape for it) and a
// lead byte that ends the text without its trail (it would take the closing
// quote as its trail).
std::string EscapeDumpString(const std::string& text);

class CDumpWriter {
public:
  // Both are borrowed for the writer's life.
  CDumpWriter(const std::string& indent, std::string& out) : m_indent(indent), m_out(out) {}

  // The indent, the text and CR LF; nothing else is added.
  void WriteLine(const std::string& text);

  // "key = value" lines in the forms above.
  void WriteInt(const std::string& key, int32_t value);
  void WriteBool(const std::string& key, int32_t value);
  void WriteFloat(const std::string& key, float value);
  void WriteString(const std::string& key, const std::string& text);
  void WriteInts(const std::string& key, std::initializer_list<int32_t> values);
  void WriteFloats(const std::string& key, std::initializer_list<float> values);
  // Nothing for an empty list.
  void WriteReferences(const std::string& key, const std::vector<int32_t>& numbers, const PartsNameOf& nameOf);

  // The indent of a member group's lines.
  std::string NestedIndent() const { return m_indent + kDumpNestUnit; }
  const std::string& GetIndent() const { return m_indent; }
  std::string& GetOutput() { return m_out; }

private:
  const std::string& m_indent;
  std::string& m_out;
};

// The float as dumps write it and widget loads and setters keep it: NaN as
// 0, an infinity as the largest finite value of its sign (the EX text
// reader refuses "nan" and "inf", and with them the whole text).
float FiniteDumpFloat(float value);

// Texts of single values, as the lines write them.
std::string DumpIntText(int32_t value);
std::string DumpFloatText(float value);
// The escaped text between double quotes.
std::string DumpQuotedText(const std::string& text);

}  // namespace partsengine
