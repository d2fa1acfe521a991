/*
 * Splits a Shift-JIS command line into (key, value) entries, and builds such a line from separate
 * UTF-8 arguments. Cut walks the text once and skips spaces. It hands each quoted or bare stretch
 * to ReadQuoted or ReadBare, which copy a lead byte together with the byte after it. JoinArguments
 * quotes the arguments that hold a space, in the form Cut reads back.
 */
#include "system/mainsystem/cmdline.h"

#include "base/sjis.h"
#include "system/mainsystem/pathtext.h"

namespace mainsystem {
namespace {

// Reads a quoted text starting after the opening quote; false without a
// closing quote.  The position ends after the closing quote.
bool ReadQuoted(const std::string& text, size_t& at, std::string& value) {
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '"') {
      ++at;
      return true;
    }
    // A lead byte is copied together with the byte after it, as one character. A lead byte in the
    // last position falls through and is copied alone.
    if (IsLeadByte(c) && at + 1 < text.size()) {
      value.append(text, at, 2);
      at += 2;
      continue;
    }
    value += text[at++];
  }
  return false;
}

// Reads up to the next space or the end; the space is consumed.
void ReadBare(const std::string& text, size_t& at, std::string& value) {
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == ' ') {
      ++at;
      return;
    }
    if (IsLeadByte(c) && at + 1 < text.size()) {
      value.append(text, at, 2);
      at += 2;
      continue;
    }
    value += text[at++];
  }
}

}  // namespace

bool CCmdLineCutter::Cut(const std::string& text) {
  m_entries.clear();
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ') {
      ++at;
      continue;
    }
    // Example: -G="a b" c gives ("G", "a b") and then ("", "c"). An opening quote starts a plain
    // argument, and an opening "-" or "/" must start a switch.
    std::string value;
    if (c == '"') {
      ++at;
      if (!ReadQuoted(text, at, value))
        return false;
      m_entries.emplace_back(std::string(), value);
      continue;
    }
    if (c == '-' || c == '/') {
      // The key byte and the "=" after it must both be there.
      if (at + 2 >= text.size() || text[at + 2] != '=')
        return false;
      const std::string key(1, text[at + 1]);
      // Steps over the sign, the key byte and "=". A bare value then ends at the next space, so
      // "-G= x" gives an empty value for G and a plain "x".
      at += 3;
      if (at < text.size() && text[at] == '"') {
        ++at;
        if (!ReadQuoted(text, at, value))
          return false;
      } else {
        ReadBare(text, at, value);
      }
      m_entries.emplace_back(key, value);
      continue;
    }
    ReadBare(text, at, value);
    m_entries.emplace_back(std::string(), value);
  }
  return true;
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty())
      line += ' ';
    // Arguments without a space, or that already start with a quote, go in unchanged. An empty one
    // adds at most a separator, which Cut then skips.
    if (argument.find(' ') == std::string::npos || (!argument.empty() && argument[0] == '"')) {
      line += argument;
    } else if (argument.size() >= 3 && (argument[0] == '-' || argument[0] == '/') && argument[2] == '=') {
      // Only the switch's value is quoted: "-G=a b" becomes -G="a b".
      line += argument.substr(0, 3) + '"' + argument.substr(3) + '"';
    } else {
      line += '"' + argument + '"';
    }
  }
  // The whole line is converted once, after all quoting is done on the UTF-8 text.
  std::string sjis;
  common::UTF8ToSJIS(sjis, line);
  return sjis;
}

}  // namespace mainsystem
