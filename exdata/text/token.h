// Tokens of the EX text language, shared by the lexer, the preprocessor,
// the value expressions and the definition grammar.
#pragma once

#include <string>

namespace exfile {

enum ETokenKind : int {
  kTokenError = 0,            // ends lexing with failure
  kTokenEnd = 1,              // end of the text; never stored
  kTokenTypeWord = 2,         // const int string float key
  kTokenDirective = 3,        // #EX #define #include #gamename #EOF
  kTokenSemicolon = 4,        // ;
  kTokenComma = 5,            // ,
  kTokenOpenParen = 6,        // (
  kTokenCloseParen = 7,       // )
  kTokenOpenBrace = 8,        // {
  kTokenCloseBrace = 9,       // }
  kTokenOpenBracket = 10,     // [
  kTokenCloseBracket = 11,    // ]
  kTokenAssign = 12,          // =
  kTokenAsterisk = 13,        // *
  kTokenSlash = 14,           // /
  kTokenPlus = 15,            // +
  kTokenMinus = 16,           // -
  kTokenNumber = 17,          // digits with at most one point, true, false
  kTokenString = 18,          // a string literal's content, escapes resolved
  kTokenName = 19,            // a word
  kTokenLess = 20,            // <
  kTokenGreater = 21,         // >
  kTokenUnary = 22,           // made by the expression converter: - ~ or a cast
  kTokenShiftLeft = 23,       // made by the expression converter: <<
  kTokenShiftRight = 24,      // made by the expression converter: >>
  kTokenPercent = 25,         // %
  kTokenAmpersand = 26,       // &
  kTokenBar = 27,             // |
  kTokenCaret = 28,           // ^
  kTokenTilde = 29,           // ~
  kTokenAt = 30,              // @, the partial attribute
  kTokenScriptConstant = 31,  // ::name; the text is the name
  kTokenLineBreak = 32,       // a line end inside braces; the text is ";"
};

class CToken {
public:
  CToken() = default;
  CToken(std::string text, int kind, int line) : m_text(text), m_written(std::move(text)), m_kind(kind), m_line(line) {}
  virtual ~CToken() = default;
  CToken(const CToken&) = default;
  CToken& operator=(const CToken&) = default;
  CToken(CToken&&) noexcept = default;
  CToken& operator=(CToken&&) noexcept = default;

  // The current text; the preprocessor may replace it.
  const std::string& Text() const { return m_text; }
  void SetText(std::string text) { m_text = std::move(text); }
  // The token as it stood in the source; never changed after creation.
  const std::string& WrittenText() const { return m_written; }
  int Kind() const { return m_kind; }
  void SetKind(int kind) { m_kind = kind; }
  int Line() const { return m_line; }
  void SetLine(int line) { m_line = line; }

  bool Is(int kind) const { return m_kind == kind; }
  bool IsText(const char* text) const { return m_text == text; }
  // A name or a string literal: what may name a definition, column or node.
  bool IsNameLike() const { return m_kind == kTokenName || m_kind == kTokenString; }

  // An optional "+" or "-" followed only by digits (at least one).
  static bool IsIntegerText(const std::string& text);
  // An optional "+" or "-" followed only by digits and points, with exactly
  // one point.
  static bool IsDecimalText(const std::string& text);
  // The binding level of an operator token (higher binds tighter).
  int GetPriority() const;

private:
  std::string m_text;
  std::string m_written;
  int m_kind = kTokenError;
  int m_line = 0;
};

// Appends "　%4d行目: 【%s】%s" (line, written text, message) and "\n"; the
// message alone and "\n" without a token.
void AppendTokenError(std::string& log, const std::string& message, const CToken* token);

}  // namespace exfile
