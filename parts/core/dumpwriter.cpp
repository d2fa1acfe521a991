/*
 * Turns single values into the text of the EX dump and appends them as whole lines. The free
 * functions format a value: they escape Shift-JIS strings, make floats finite before formatting
 * them, and quote strings. CDumpWriter holds a borrowed indent and a borrowed output string, and
 * each of its Write methods builds a complete "key = value" text and passes it through WriteLine,
 * which adds the indent and CR LF.
 */
#include "parts/core/dumpwriter.h"

#include <cmath>
#include <limits>

#include "base/path.h"
#include "base/utility.h"

namespace partsengine {

std::string EscapeDumpString(const std::string& text) {
  // One left-to-right scan over whole Shift-JIS characters: a two-byte
  // character goes as it stands, whatever its trail byte.
  std::string out;
  // Escapes can only make the output longer, so the input size is a lower bound.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (common::IsSJISLeadByte(static_cast<uint8_t>(c))) {
      // A lead byte without its trail would take the closing quote as its
      // trail: it is left out.
      if (i + 1 < text.size())
        out.append(text, i, 2);
      // This skips the trail byte. When the lead byte is last, it moves i past the end and the
      // loop stops.
      ++i;
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c != '\r') {  // no escape carries a carriage return: it is left out
      out.push_back(c);
    }
  }
  return out;
}

std::string DumpIntText(int32_t value) { return common::IntToString(value); }

float FiniteDumpFloat(float value) {
  if (std::isnan(value))
    return 0.0f;
  if (std::isinf(value))
    return value > 0.0f ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
  return value;
}

std::string DumpFloatText(float value) { return common::FloatToString(FiniteDumpFloat(value)); }

std::string DumpQuotedText(const std::string& text) { return "\"" + EscapeDumpString(text) + "\""; }

// m_indent is a reference, so a change the caller makes to its indent string shows up in every
// later line.
void CDumpWriter::WriteLine(const std::string& text) {
  m_out += m_indent;
  m_out += text;
  m_out += "\r\n";
}

void CDumpWriter::WriteInt(const std::string& key, int32_t value) { WriteLine(key + " = " + DumpIntText(value)); }

// Any nonzero value writes 1, so -5 gives "key = 1".
void CDumpWriter::WriteBool(const std::string& key, int32_t value) { WriteLine(key + (value != 0 ? " = 1" : " = 0")); }

void CDumpWriter::WriteFloat(const std::string& key, float value) { WriteLine(key + " = " + DumpFloatText(value)); }

void CDumpWriter::WriteString(const std::string& key, const std::string& text) {
  WriteLine(key + " = " + DumpQuotedText(text));
}

// An empty list still writes "key = []", unlike WriteReferences.
void CDumpWriter::WriteInts(const std::string& key, std::initializer_list<int32_t> values) {
  std::string line = key + " = [";
  bool first = true;
  for (int32_t value : values) {
    if (!first)
      line += ", ";
    line += DumpIntText(value);
    first = false;
  }
  WriteLine(line + "]");
}

void CDumpWriter::WriteFloats(const std::string& key, std::initializer_list<float> values) {
  std::string line = key + " = [";
  bool first = true;
  for (float value : values) {
    if (!first)
      line += ", ";
    line += DumpFloatText(value);
    first = false;
  }
  WriteLine(line + "]");
}

void CDumpWriter::WriteReferences(const std::string& key, const std::vector<int32_t>& numbers,
                                  const PartsNameOf& nameOf) {
  if (numbers.empty())
    return;
  std::string line = key + " = [";
  for (int32_t number : numbers)
    line += DumpQuotedText(nameOf ? nameOf(number) : std::string()) + ", ";
  WriteLine(line + "]");
}

}  // namespace partsengine
