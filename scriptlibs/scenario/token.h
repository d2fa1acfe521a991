// The scenario tokeniser: cuts Shift-JIS scenario text into tokens, one at a
// time, skipping white space and comments.
//
// Characters.  A lead byte (0x81-0x9F, 0xE0-0xEF) and the byte after it are
// one character wherever they are met, so a trail byte never counts as "/",
// "*", a quote or a backslash.  Columns count characters, lines count LF.
//
// Comments: "//" and "##" to the end of the line; a line whose first byte is
// "." (also after a NUL byte); "/*" to the matching "*/", nesting.  A lone
// "/" or "#" starts no comment.
//
// Delimiters end a word: the end of the text, space, TAB, CR, LF, the double
// quote, the apostrophe, ( ) , . ; [ ] { } - / and the full-width space
// (0x81 0x40).  "=" and "#" are no delimiters, so "foo=bar" is one word.
//
// Every read of a token advances the position: a lone "/" (a delimiter that
// starts no comment) is read as a one-character word.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace advengine {

// Token kinds; the statement parser and the function loader share them.
enum ETokenKind : int {
  kTokenEnd = -3,  // end of the text
  kTokenNone = 0,  // the default token; nothing was read
  kTokenWord = 1,
  kTokenInteger = 2,     // the digits
  kTokenReal = 3,        // digits with one point; a trailing letter f is not kept
  kTokenString = 4,      // "..." without the quotes
  kTokenMessage = 5,     // '...' without the quotes
  kTokenOpenParen = 6,   // (
  kTokenCloseParen = 7,  // )
  kTokenComma = 8,
  kTokenPoint = 9,
  kTokenSemicolon = 12,
  kTokenOpenBracket = 13,   // [
  kTokenCloseBracket = 14,  // ]
  kTokenOpenBrace = 15,     // {
  kTokenCloseBrace = 16,    // }
  kTokenMinus = 18,
  kTokenEquals = 28,
};

class CToken {
public:
  CToken() = default;
  CToken(int tokenKind, std::string tokenText, int tokenLine, int tokenColumn)
      : kind(tokenKind), text(std::move(tokenText)), line(tokenLine), column(tokenColumn) {}
  virtual ~CToken() = default;

  int kind = kTokenNone;
  std::string text;
  int line = 0;    // 1-based line of the first byte; 0 when not set
  int column = 0;  // 1-based, in characters; 0 when not set
};

// Reads tokens from a byte range the caller keeps alive.
class CTokenAnalyser {
public:
  CTokenAnalyser(const char* begin, const char* end);
  virtual ~CTokenAnalyser() = default;

  // The next token; kind kTokenEnd at the end of the text.
  CToken Next();
  // Whether the next token is the end (the position does not move).
  bool AtEnd();
  // Undoes the last Next: the position goes back to where that read began.
  void PutBack() { m_position = m_tokenStart; }

  // Saved positions for backtracking.  Restore and Drop do nothing on an
  // empty stack.
  void Push() { m_saved.push_back(m_position); }
  void Restore();
  void Drop();

private:
  bool SkipComment();
  bool SkipWhiteSpace();
  int LineAt(const char* p) const;
  int ColumnAt(const char* p);
  // Steps over one character: two bytes for a lead byte with a byte after it.
  const char* NextChar(const char* p) const;
  bool IsDelimiterAt(const char* p) const;

  CToken ReadWord(int line, int column);
  CToken ReadNumber(int line, int column);
  CToken ReadQuoted(int kind, int line, int column);

  const char* m_tokenStart;
  const char* m_position;
  const char* m_begin;
  const char* m_end;
  std::vector<const char*> m_saved;
  // Offsets of the first byte of every line; line n (1-based) starts at
  // m_lineStarts[n - 1].
  std::vector<size_t> m_lineStarts;
  // The last column walk: where it stopped and the column there.  Tokens
  // are mostly read forward, so the next walk on the same line resumes here.
  const char* m_columnFrom = nullptr;
  const char* m_columnAt = nullptr;
  int m_column = 0;
};

}  // namespace advengine
