/*
 * Turns one Shift-JIS byte range into tokens. Tokenize calls ReadToken until it gets an end or
 * error token. ReadToken skips comments and blanks, takes the token's line from LineAt, then
 * dispatches on the first byte to the reader for names, strings, script constants, punctuation or
 * numbers. The readers share the cursor m_position. Tokenize keeps m_depth, which SkipBlanks reads
 * to decide whether an LF is a blank. Every error logs one line through m_log and returns an error
 * token, which stops Tokenize.
 */
#include "exdata/text/lexer.h"

#include <cstring>

#include "base/format/format.h"
#include "base/path.h"
#include "base/sjis.h"
#include "exdata/exlog.h"

namespace exfile {

namespace {

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFullWidthSpaceLead = 0x81;
constexpr uint8_t kFullWidthSpaceTrail = 0x40;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(uint8_t c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Only called on hex digits. Lowercase is tested first because 'a' sorts above 'A', so 'b' gives
// 11 and 'F' gives 15.
int HexValue(uint8_t c) { return IsDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' : c - 'A') + 10; }

// The one-byte tokens and their kinds; 0 for any other byte.
int OneByteKind(uint8_t c) {
  // Its nonzero results also serve as delimiter bytes, so ':', '.', '#' and the digits are not in
  // this set and stay inside words: "a:b" and "a1" are each one word.
  switch (c) {
    case '%':
      return kTokenPercent;
    case '&':
      return kTokenAmpersand;
    case '(':
      return kTokenOpenParen;
    case ')':
      return kTokenCloseParen;
    case '*':
      return kTokenAsterisk;
    case '+':
      return kTokenPlus;
    case ',':
      return kTokenComma;
    case '-':
      return kTokenMinus;
    case '/':
      return kTokenSlash;
    case ';':
      return kTokenSemicolon;
    case '<':
      return kTokenLess;
    case '>':
      return kTokenGreater;
    case '@':
      return kTokenAt;
    case '[':
      return kTokenOpenBracket;
    case ']':
      return kTokenCloseBracket;
    case '^':
      return kTokenCaret;
    case '{':
      return kTokenOpenBrace;
    case '|':
      return kTokenBar;
    case '}':
      return kTokenCloseBrace;
    case '~':
      return kTokenTilde;
    case '=':
      return kTokenAssign;
    default:
      return 0;
  }
}

// The bytes that end a word (besides the full-width space and the end).
bool IsDelimiterByte(uint8_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '"':
    // An apostrophe ends a word but starts no token, so ReadToken hands it to ReadName, which
    // meets it as an empty name.
    case '\'':
      return true;
    default:
      return OneByteKind(c) != 0;
  }
}

int WordKind(const std::string& word) {
  static const char* const kTypeWords[] = {"const", "int", "string", "float", "key"};
  static const char* const kDirectives[] = {"#EX", "#define", "#include", "#gamename", "#EOF"};
  // Type words are matched first. Directives are tried only when the word starts with '#', so
  // "#foo" is an ordinary name. "true" and "false" become number tokens for CCalcValue::Parse.
  for (const char* type : kTypeWords)
    if (word == type)
      return kTokenTypeWord;
  if (!word.empty() && word[0] == '#')
    for (const char* directive : kDirectives)
      if (word == directive)
        return kTokenDirective;
  if (word == "true" || word == "false")
    return kTokenNumber;
  return kTokenName;
}

}  // namespace

// A null data pointer gives size zero, so no byte is read and the first token is the end.
CEXLexer::CEXLexer(const uint8_t* data, size_t size, std::string* log)
    : m_data(data), m_size(data ? size : 0), m_log(log) {}

bool CEXLexer::IsLeadAt(size_t position) const { return position < m_size && common::IsSJISLeadByte(m_data[position]); }

bool CEXLexer::IsFullWidthSpaceAt(size_t position) const {
  return position + 1 < m_size && m_data[position] == kFullWidthSpaceLead &&
         m_data[position + 1] == kFullWidthSpaceTrail;
}

bool CEXLexer::IsDelimiterAt(size_t position) const {
  return position >= m_size || IsDelimiterByte(m_data[position]) || IsFullWidthSpaceAt(position);
}

int CEXLexer::LineAt(size_t position) {
  if (position < m_lineScan) {
    m_lineScan = 0;
    m_lineAtScan = 1;
  }
  const uint8_t* cursor = m_data + m_lineScan;
  const uint8_t* const end = m_data + position;
  while (cursor < end) {
    const void* found = std::memchr(cursor, kLineFeed, static_cast<size_t>(end - cursor));
    if (!found)
      break;
    ++m_lineAtScan;
    cursor = static_cast<const uint8_t*>(found) + 1;
  }
  m_lineScan = position;
  return m_lineAtScan;
}

CToken CEXLexer::Error(const std::string& message, const std::string& text) {
  AppendLogLine(*m_log, message);
  return CToken(text, kTokenError, m_tokenLine);
}

// ---- the token loop -----------------------------------------------------------------

bool CEXLexer::Tokenize(std::list<CToken>& out) {
  for (;;) {
    CToken token = ReadToken();
    if (token.Is(kTokenError))
      return false;
    if (token.Is(kTokenEnd))
      return true;
    // The depth must change before the next ReadToken. After '{' the LF ending that line is
    // already a line-break token; after '}' it is a blank again.
    if (token.Is(kTokenOpenBrace))
      ++m_depth;
    else if (token.Is(kTokenCloseBrace))
      --m_depth;
    out.push_back(std::move(token));
  }
}

CToken CEXLexer::ReadToken() {
  // Repeats until a pass moves nothing, since a comment may follow blanks and blanks may follow a
  // comment.
  while (m_position < m_size) {
    const size_t before = m_position;
    if (!SkipComment())
      return CToken(std::string(), kTokenError, m_tokenLine);
    SkipBlanks();
    if (m_position == before)
      break;
  }
  m_tokenLine = LineAt(m_position);
  if (m_position >= m_size)
    return CToken(std::string(), kTokenEnd, m_tokenLine);

  const uint8_t c = m_data[m_position];
  if (common::IsSJISLeadByte(c))
    return ReadName();
  if (c == kLineFeed) {  // only reached inside braces: elsewhere a blank
    ++m_position;
    return CToken(";", kTokenLineBreak, m_tokenLine);
  }
  if (c == '"')
    return ReadString();
  if (c == ':')
    return ReadScriptConstant();
  if (const int kind = OneByteKind(c)) {
    ++m_position;
    return CToken(std::string(1, static_cast<char>(c)), kind, m_tokenLine);
  }
  // A digit starts a number. Every other byte, including '#', '.' and an apostrophe, goes to
  // ReadName.
  if (IsDigit(c))
    return ReadNumber();
  return ReadName();
}

// ---- comments and blanks -------------------------------------------------------------

void CEXLexer::SkipToLineEnd() {
  const void* found = std::memchr(m_data + m_position, kLineFeed, m_size - m_position);
  // The LF itself is consumed, so inside braces a line ended by a line comment yields no
  // line-break token.
  m_position = found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - m_data) + 1 : m_size;
}

bool CEXLexer::SkipComment() {
  const size_t p = m_position;
  if (p >= m_size)
    return true;
  const uint8_t c = m_data[p];
  const uint8_t next = p + 1 < m_size ? m_data[p + 1] : 0;
  if ((c == '#' && next == '#') || (c == '/' && next == '/')) {
    SkipToLineEnd();
    return true;
  }
  // A '.' first on a line (at the text start, or after an LF or a NUL byte) comments out that
  // line.
  if (c == '.' && (p == 0 || m_data[p - 1] == kLineFeed || m_data[p - 1] == 0)) {
    SkipToLineEnd();
    return true;
  }
  if (c != '/' || next != '*')
    return true;

  // Block comments nest; two-byte characters inside are stepped over whole.
  const int openingLine = LineAt(p);
  int level = 0;
  size_t i = p;
  while (i < m_size) {
    const uint8_t b = m_data[i];
    const uint8_t after = i + 1 < m_size ? m_data[i + 1] : 0;
    if (common::IsSJISLeadByte(b)) {
      i += 2;
    } else if (b == '/' && after == '*') {
      ++level;
      i += 2;
    } else if (b == '*' && after == '/') {
      i += 2;
      if (--level == 0) {
        m_position = i;
        return true;
      }
    } else {
      ++i;
    }
  }
  m_tokenLine = openingLine;
  AppendLogLine(*m_log, SJIS("【字句解析エラー】(") + std::to_string(openingLine) +
                            SJIS("): /* で開始されたコメントアウトが閉じられずにファイル終端に到達しました。"));
  m_position = m_size;
  return false;
}

void CEXLexer::SkipBlanks() {
  while (m_position < m_size) {
    const uint8_t c = m_data[m_position];
    // An LF is a blank only while no brace is open; the depth may drop below zero after a stray
    // '}'.
    if (c == '\t' || c == '\r' || c == ' ' || (c == kLineFeed && m_depth <= 0)) {
      ++m_position;
    } else if (IsFullWidthSpaceAt(m_position)) {
      m_position += 2;
    } else {
      return;
    }
  }
}

// ---- words ---------------------------------------------------------------------------

std::string CEXLexer::TakeWord() {
  const size_t start = m_position;
  while (!IsDelimiterAt(m_position))
    m_position += IsLeadAt(m_position) && m_position + 1 < m_size ? 2 : 1;
  return std::string(reinterpret_cast<const char*>(m_data + start), m_position - start);
}

CToken CEXLexer::ReadName() {
  const std::string word = TakeWord();
  if (word.empty()) {
    ++m_position;  // the delimiter that stood where the name should
    return Error(SJIS("【字句解析エラー】定義名が空です"));
  }
  // A dot is refused here because '.' does not end a word.
  if (word.find('.') != std::string::npos)
    return Error(common::FormatString(SJIS("【字句解析エラー】定義名にドット「.」は使えません。【%s】"), word.c_str()),
                 word);
  return CToken(word, WordKind(word), m_tokenLine);
}

CToken CEXLexer::ReadString() {
  std::string text;
  size_t i = m_position + 1;
  for (;;) {
    if (i >= m_size)
      break;  // an open literal ends with the text
    const uint8_t c = m_data[i];
    if (c == '"') {
      ++i;
      break;
    }
    // The line end stays unread at m_position, and the text gathered so far goes into the log
    // line.
    if (c == '\r' || c == kLineFeed) {
      m_position = i;
      return Error(common::FormatString(SJIS("【字句解析エラー】文字列中に改行が行われました。【%s】"), text.c_str()));
    }
    if (common::IsSJISLeadByte(c)) {
      const size_t length = i + 1 < m_size ? 2 : 1;
      text.append(reinterpret_cast<const char*>(m_data + i), length);
      i += length;
      continue;
    }
    if (c != '\\' || i + 1 >= m_size) {
      text.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // A backslash before a quote or a backslash gives that byte, and "\n" gives an LF. Any other
    // escape keeps the backslash and the following character, so a backslash then 't' stays as
    // those two bytes.
    const uint8_t escaped = m_data[i + 1];
    if (escaped == '"' || escaped == '\\') {
      text.push_back(static_cast<char>(escaped));
      i += 2;
    } else if (escaped == 'n') {
      text.push_back('\n');
      i += 2;
    } else if (escaped == '\r' || escaped == kLineFeed) {
      text.push_back('\\');
      ++i;  // the line end is met next and refused
    } else {
      const size_t length = common::IsSJISLeadByte(escaped) && i + 2 < m_size ? 2 : 1;
      text.push_back('\\');
      text.append(reinterpret_cast<const char*>(m_data + i + 1), length);
      i += 1 + length;
    }
  }
  m_position = i;
  return CToken(text, kTokenString, m_tokenLine);
}

CToken CEXLexer::ReadScriptConstant() {
  // A ':' alone, or "::" at the last byte, gives an empty constant. For example, ":abc" yields an
  // empty constant and then the name "abc".
  const bool doubled = m_position + 1 < m_size && m_data[m_position + 1] == ':';
  if (!doubled || m_position + 2 >= m_size) {
    m_position += doubled ? 2 : 1;
    return CToken(std::string(), kTokenScriptConstant, m_tokenLine);
  }
  if (IsDelimiterAt(m_position + 2)) {
    m_position += 2;
    return Error(SJIS("【字句解析エラー】Orvo定数名が空です"));
  }
  m_position += 2;
  return CToken(TakeWord(), kTokenScriptConstant, m_tokenLine);
}

CToken CEXLexer::ReadNumber() {
  const size_t start = m_position;
  // A digit followed by a lowercase 'x' starts a hexadecimal literal.
  if (m_position + 1 < m_size && m_data[m_position + 1] == 'x') {
    m_position += 2;
    uint64_t value = 0;
    bool any = false;
    bool tooLarge = false;
    while (m_position < m_size && IsHexDigit(m_data[m_position])) {
      value = value * 16 + static_cast<uint64_t>(HexValue(m_data[m_position]));
      tooLarge = tooLarge || value > 0xFFFFFFFFull;
      if (tooLarge)
        value = 0x100000000ull;  // stays above the range however many digits follow
      any = true;
      ++m_position;
    }
    if (tooLarge)
      return Error(SJIS("【字句解析エラー】16進数は0x00000000～0xFFFFFFFFの範囲で記述して下さい"));
    // The 32 bits become signed decimal text: 0x10 gives "16", 0xFFFFFFFF gives "-1", and "0x"
    // with no digits gives "0".
    const int32_t bits = static_cast<int32_t>(static_cast<uint32_t>(value));
    return CToken(any ? std::to_string(bits) : "0", kTokenNumber, m_tokenLine);
  }
  bool point = false;
  while (m_position < m_size) {
    const uint8_t c = m_data[m_position];
    if (c == '.' && !point) {
      point = true;
    } else if (!IsDigit(c)) {
      break;
    }
    ++m_position;
  }
  std::string text(reinterpret_cast<const char*>(m_data + start), m_position - start);
  // The 'f' is consumed but kept out of the text, and only after a point and before a delimiter.
  // "1.5f" gives "1.5", while "1f" leaves "f" to be read as a name.
  if (point && m_position < m_size && m_data[m_position] == 'f' && IsDelimiterAt(m_position + 1))
    ++m_position;  // a float suffix
  return CToken(std::move(text), kTokenNumber, m_tokenLine);
}

}  // namespace exfile
