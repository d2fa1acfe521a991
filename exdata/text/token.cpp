/*
 * Decides whether token text reads as an integer or a decimal, ranks operator tokens for the
 * expression converter, and formats error lines that name the failing token's source line.
 */
#include "exdata/text/token.h"

#include "base/format/format.h"
#include "base/sjis.h"
#include "exdata/exlog.h"

namespace exfile {

namespace {

bool IsTokenDigit(char c) { return c >= '0' && c <= '9'; }

// The text without one leading sign.
size_t SignLength(const std::string& text) { return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0; }

}  // namespace

bool CToken::IsIntegerText(const std::string& text) {
  const size_t start = SignLength(text);
  // An empty text or a lone sign has no digits, so it is not an integer.
  if (start == text.size())
    return false;
  for (size_t i = start; i < text.size(); ++i)
    if (!IsTokenDigit(text[i]))
      return false;
  return true;
}

bool CToken::IsDecimalText(const std::string& text) {
  int points = 0;
  for (size_t i = SignLength(text); i < text.size(); ++i) {
    if (text[i] == '.')
      ++points;
    else if (!IsTokenDigit(text[i]))
      return false;
  }
  // Digits are optional on either side of the point: "1.5", "-.5" and "5." pass, while "1" and
  // "1.2.3" fail.
  return points == 1;
}

int CToken::GetPriority() const {
  switch (m_kind) {
    case kTokenUnary:
      return 6;
    case kTokenAsterisk:
    case kTokenSlash:
    case kTokenPercent:
      return 5;
    case kTokenPlus:
    case kTokenMinus:
      return 4;
    case kTokenShiftLeft:
    case kTokenShiftRight:
      return 3;
    case kTokenAmpersand:
      return 2;
    case kTokenCaret:
      return 1;
    default:
      // Every kind not listed above ranks 0.
      return 0;
  }
}

void AppendTokenError(std::string& log, const std::string& message, const CToken* token) {
  if (!token) {
    AppendLogLine(log, message);
    return;
  }
  // Shows WrittenText, so the log quotes the token as written even after the preprocessor replaced
  // its text.
  AppendLogLine(log, common::FormatString(SJIS("　%4d行目: 【%s】%s"), token->Line(), token->WrittenText().c_str(),
                                          message.c_str()));
}

}  // namespace exfile
