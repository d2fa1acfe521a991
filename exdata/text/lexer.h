// The lexer of one EX text (Shift-JIS bytes): a short-lived object over one
// byte range that turns it into tokens.  A lead byte (0x81-0x9F, 0xE0-0xEF)
// and the byte after it are one character everywhere; no byte after the end
// is ever read.  Lines count from 1 and rise after every LF.
//
// Line ends are blanks, except inside braces, where each LF is a token of
// its own (kind 32) so that table rows end with their lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "exdata/text/token.h"

namespace exfile {

class CEXLexer {
public:
  CEXLexer(const uint8_t* data, size_t size, std::string* log);
  virtual ~CEXLexer() = default;

  // Appends every token of the text; false (with one log line) at the
  // first lexical error, the tokens of this text then being unusable.
  bool Tokenize(std::list<CToken>& out);

private:
  CToken ReadToken();
  // One comment at the position, if any; false for an unclosed block
  // comment (logged).
  bool SkipComment();
  void SkipBlanks();
  void SkipToLineEnd();

  CToken ReadName();
  CToken ReadString();
  CToken ReadScriptConstant();
  CToken ReadNumber();

  // The bytes of a word up to the next delimiter, two-byte characters whole.
  std::string TakeWord();
  bool IsDelimiterAt(size_t position) const;
  bool IsFullWidthSpaceAt(size_t position) const;
  bool IsLeadAt(size_t position) const;
  // The line of a position at or after the last one asked.
  int LineAt(size_t position);
  CToken Error(const std::string& message, const std::string& text = std::string());

  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
  int m_depth = 0;  // braces open
  int m_tokenLine = 1;
  size_t m_lineScan = 0;  // LineAt has counted the line ends before this position
  int m_lineAtScan = 1;
  std::string* m_log;
};

}  // namespace exfile
