/*
 * Cuts a Shift-JIS byte range into tokens, one read at a time. The constructor records where each
 * line starts. Next then alternates comment and white-space skipping until neither moves, places
 * the token by line and column, and picks a reader by the first byte: lead bytes and other text go
 * to ReadWord, quotes to ReadQuoted, digits to ReadNumber, and single punctuation becomes its own
 * token. m_tokenStart keeps where the last read began for PutBack, while Push, Restore and Drop
 * keep a stack of positions. ColumnAt remembers its last walk, so forward reads on one line resume
 * from there.
 */
#include "scriptlibs/scenario/token.h"

#include <algorithm>

#include "base/path.h"

namespace advengine {

namespace {

bool IsLead(char c) { return common::IsSJISLeadByte(static_cast<uint8_t>(c)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The one-character tokens.
int PunctuationKind(char c) {
  switch (c) {
    case '(':
      return kTokenOpenParen;
    case ')':
      return kTokenCloseParen;
    case ',':
      return kTokenComma;
    case '-':
      return kTokenMinus;
    case '.':
      return kTokenPoint;
    case ';':
      return kTokenSemicolon;
    case '=':
      return kTokenEquals;
    case '[':
      return kTokenOpenBracket;
    case ']':
      return kTokenCloseBracket;
    case '{':
      return kTokenOpenBrace;
    case '}':
      return kTokenCloseBrace;
    default:
      return kTokenNone;
  }
}

constexpr char kFullWidthSpaceLead = '\x81';
constexpr char kFullWidthSpaceTrail = '\x40';

}  // namespace

CTokenAnalyser::CTokenAnalyser(const char* begin, const char* end)
    : m_tokenStart(begin), m_position(begin), m_begin(begin), m_end(end) {
  m_lineStarts.push_back(0);
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\n')
      m_lineStarts.push_back(static_cast<size_t>(p + 1 - begin));
  }
}

void CTokenAnalyser::Restore() {
  if (m_saved.empty())
    return;
  m_position = m_saved.back();
  m_saved.pop_back();
}

void CTokenAnalyser::Drop() {
  if (!m_saved.empty())
    m_saved.pop_back();
}

const char* CTokenAnalyser::NextChar(const char* p) const {
  if (p >= m_end)
    return m_end;
  // A lead byte that is the last byte of the text has no trail to pair with, so it steps one byte
  // alone.
  return IsLead(*p) && p + 1 < m_end ? p + 2 : p + 1;
}

bool CTokenAnalyser::IsDelimiterAt(const char* p) const {
  if (p >= m_end)
    return true;
  switch (*p) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '"':
    case '\'':
    case '(':
    case ')':
    case ',':
    case '.':
    case ';':
    case '[':
    case ']':
    case '{':
    case '}':
    case '-':
    case '/':
      return true;
    default:
      return *p == kFullWidthSpaceLead && p + 1 < m_end && p[1] == kFullWidthSpaceTrail;
  }
}

bool CTokenAnalyser::SkipComment() {
  const char* p = m_position;
  if (p >= m_end)
    return false;
  const bool hasNext = p + 1 < m_end;
  // The "." form holds only as a line's first byte or right after a NUL; a "." anywhere else is
  // read as the point token.
  const bool lineComment = (hasNext && ((p[0] == '/' && p[1] == '/') || (p[0] == '#' && p[1] == '#'))) ||
                           (p[0] == '.' && (p == m_begin || p[-1] == '\n' || p[-1] == '\0'));
  if (lineComment) {
    const char* lineFeed = std::find(p, m_end, '\n');
    // The LF is consumed with the comment; a comment on a last line without an LF ends at the end
    // of the text.
    m_position = lineFeed < m_end ? lineFeed + 1 : m_end;
    return true;
  }
  if (!hasNext || p[0] != '/' || p[1] != '*')
    return false;
  // Nesting: every "/*" inside opens one more level.
  p += 2;
  int depth = 1;
  while (p < m_end && depth > 0) {
    if (p + 1 < m_end && p[0] == '/' && p[1] == '*') {
      ++depth;
      p += 2;
    } else if (p + 1 < m_end && p[0] == '*' && p[1] == '/') {
      --depth;
      p += 2;
    } else {
      p = NextChar(p);
    }
  }
  m_position = p;
  return true;
}

bool CTokenAnalyser::SkipWhiteSpace() {
  const char* start = m_position;
  while (m_position < m_end) {
    const char c = *m_position;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++m_position;
    } else if (c == kFullWidthSpaceLead && m_position + 1 < m_end && m_position[1] == kFullWidthSpaceTrail) {
      m_position += 2;
    } else {
      break;
    }
  }
  return m_position != start;
}

int CTokenAnalyser::LineAt(const char* p) const {
  if (p < m_begin || p >= m_end)
    return -1;
  const auto offset = static_cast<size_t>(p - m_begin);
  return static_cast<int>(std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset) - m_lineStarts.begin());
}

int CTokenAnalyser::ColumnAt(const char* p) {
  // The first byte after the nearest LF before p.
  const auto offset = static_cast<size_t>(p - m_begin);
  const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
  // The entry before upper_bound always exists, because the first line start is 0 and no offset is
  // below it.
  const char* lineStart = m_begin + *(after - 1);
  const char* q = lineStart;
  int column = 1;
  // The cached walk is reused only on the same line and only when it stopped at or before p;
  // otherwise counting restarts at column 1 from the line start.
  if (m_columnFrom == lineStart && m_columnAt && m_columnAt <= p) {
    q = m_columnAt;
    column = m_column;
  }
  // Each character adds one, two-byte ones included: in a line of one lead-byte pair followed by
  // "x", the "x" is column 2.
  while (q < p) {
    q = NextChar(q);
    ++column;
  }
  m_columnFrom = lineStart;
  m_columnAt = q;
  m_column = column;
  return column;
}

CToken CTokenAnalyser::Next() {
  m_tokenStart = m_position;
  // Comments and white space may alternate, so the loop goes on until neither skips anything.
  // m_tokenStart was set before the skipping, so PutBack also gives back the skipped text.
  while (SkipComment() || SkipWhiteSpace()) {}
  const int line = LineAt(m_position);
  const int column = ColumnAt(m_position);
  if (m_position >= m_end)
    return CToken(kTokenEnd, std::string(), line, column);

  const char c = *m_position;
  // A lead byte is tested first, so its trail byte is never taken for a quote, punctuation or a
  // digit.
  if (IsLead(c))
    return ReadWord(line, column);
  if (c == '"')
    return ReadQuoted(kTokenString, line, column);
  if (c == '\'')
    return ReadQuoted(kTokenMessage, line, column);
  // A "-" is always its own token, so "-3" reads as minus and then integer 3. An "=" is a token
  // only when it starts one; inside a word it is no delimiter.
  if (const int kind = PunctuationKind(c); kind != kTokenNone) {
    ++m_position;
    return CToken(kind, std::string(1, c), line, column);
  }
  if (IsDigit(c))
    return ReadNumber(line, column);
  return ReadWord(line, column);
}

bool CTokenAnalyser::AtEnd() {
  // Peeks by reading one token and putting it back, so the position returns to where it was,
  // skipped white space included.
  const bool end = Next().kind == kTokenEnd;
  PutBack();
  return end;
}

CToken CTokenAnalyser::ReadWord(int line, int column) {
  const char* start = m_position;
  const char* p = start;
  while (!IsDelimiterAt(p))
    p = NextChar(p);
  // A delimiter that starts no token of its own (a lone "/") is a word of
  // one character, so that every read moves on.
  if (p == start)
    p = NextChar(p);
  m_position = p;
  return CToken(kTokenWord, std::string(start, p), line, column);
}

CToken CTokenAnalyser::ReadNumber(int line, int column) {
  const char* start = m_position;
  const char* p = start;
  bool point = false;
  while (p < m_end) {
    if (IsDigit(*p)) {
      ++p;
    } else if (*p == '.' && !point) {
      point = true;
      ++p;
    } else {
      break;
    }
  }
  std::string text(start, p);
  // The f is stepped over only after a real and only when a delimiter follows it: "1.5f" gives
  // real "1.5", while in "1.5fx" the f stays to start the next word. A second point ends the
  // number, so "1.2.3" reads as real "1.2", a point, then integer 3.
  if (point && p < m_end && *p == 'f' && IsDelimiterAt(p + 1))
    ++p;
  m_position = p;
  return CToken(point ? kTokenReal : kTokenInteger, std::move(text), line, column);
}

CToken CTokenAnalyser::ReadQuoted(int kind, int line, int column) {
  const char quote = *m_position;
  const char* p = m_position + 1;
  std::string text;
  while (p < m_end) {
    const char c = *p;
    if (c == quote) {
      ++p;
      break;
    }
    // A line break ends the text and stays for the next read.
    if (c == '\r' || c == '\n')
      break;
    // A backslash before the quote gives the quote alone. Before any other character the backslash
    // is kept and that character is appended after it unchecked, so a backslash before a line
    // break carries the break into the text.
    if (c == '\\') {
      if (p + 1 < m_end && p[1] == quote) {
        text += quote;
        p += 2;
        continue;
      }
      text += c;
      ++p;
      if (p >= m_end)
        break;
    }
    const char* next = NextChar(p);
    text.append(p, next);
    p = next;
  }
  // A text without its closing quote still gives a token of what was read; the position then stays
  // on the line break or at the end of the text.
  m_position = p;
  return CToken(kind, std::move(text), line, column);
}

}  // namespace advengine
