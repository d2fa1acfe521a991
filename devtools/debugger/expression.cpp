// Tokens, the parser and the evaluation of debugger expressions.
#include "devtools/debugger/expression.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qvanalysis {

namespace {

// Turns expression text into a tree of tokens and evaluates that tree against the paused machine's
// context. ParseExpression reads the text left to right. It alternates between an operand position
// (literals, names, parentheses, prefix operators and casts) and an operator position (binary
// operators, member access, subscripts, the conditional), and hands each new token to the current
// root's Combine. Combine either nests the token below an open operand slot or lets it take the
// whole tree as its first operand, decided by priority. Parentheses, subscript indices and the
// conditional's then-branch are parsed by recursive calls that share one token counter and carry
// the nesting depth. Evaluation walks the finished tree, each token writing into the caller's
// CTokenResult and turning whatever it cannot compute into the default, invalid result.
bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Delimiters end a number literal or a word, and any other byte continues it. So "12x" fails as a
// number instead of splitting into 12 and x, while "a+b" splits at the plus.
bool IsDelimiter(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '(':
    case ')':
    case '[':
    case ']':
    case '<':
    case '>':
    case '{':
    case '}':
    case '.':
    case ',':
    case ';':
    case '*':
    case '+':
    case '-':
    case '/':
    case '%':
    case '&':
    case '|':
    case '~':
    case '^':
    case '=':
      return true;
    default:
      return false;
  }
}

// ===========================================================================
// Token classes

// What the parser needs to know of a token beyond IToken.
class CToken : public IToken {
public:
  // Prefix tokens (unary operators, casts) keep an operand expected.
  virtual bool IsPrefix() const { return false; }
  // A subscript keeps an operator expected.
  virtual bool IsSubscript() const { return false; }
};

// Hands the tree over to `next`, which takes it as its first operand.
TokenPtr CombineInto(TokenPtr tree, TokenPtr next) {
  // The raw pointer is taken before `next` is moved into the call, so the call never reads a
  // moved-from pointer. Example: for tree a and next +, the + takes a as its left operand and
  // becomes the root.
  IToken* newRoot = next.get();
  return newRoot->Combine(std::move(next), std::move(tree));
}

// Places `next` in an owned operand slot's subtree; false when it fails.
bool CombineBelow(TokenPtr& slot, TokenPtr next) {
  // The slot's token is reached through a raw pointer while the slot itself is moved into the call
  // and then overwritten with the result; a null result leaves the slot empty and the caller gives
  // up its whole tree.
  IToken* root = slot.get();
  slot = root->Combine(std::move(slot), std::move(next));
  return slot != nullptr;
}

bool IsPrefixToken(const IToken& token) { return static_cast<const CToken&>(token).IsPrefix(); }

class CLeafToken : public CToken {
public:
  int GetPriority() const override { return 0; }
  // Two operands in a row cannot be placed.
  TokenPtr Combine(TokenPtr self, TokenPtr next) override {
    // Every operator has a larger priority than a leaf, so the operator takes the leaf as its left
    // operand: a followed by * gives * with a on the left.
    if (GetPriority() < next->GetPriority())
      return CombineInto(std::move(self), std::move(next));
    return nullptr;
  }
};

class CNullToken final : public CLeafToken {
public:
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext&) const override {
    return out = CTokenResult::Null();
  }
};

class CVariableToken final : public CLeafToken {
public:
  explicit CVariableToken(std::string name) : m_name(std::move(name)) {}
  const std::string& GetName() const { return m_name; }
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext& context) const override {
    out.FindVariable(m_name, context);
    return out;
  }

private:
  std::string m_name;
};

template <class T>
class CValueLiteralToken final : public CLeafToken {
public:
  explicit CValueLiteralToken(T value) : m_value(std::move(value)) {}
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext&) const override {
    // The literal's C++ type picks the result kind at compile time; std::string, the only other
    // type made here, becomes a string result.
    if constexpr (std::is_same_v<T, int32_t>)
      out = CTokenResult::MakeInt(m_value);
    else if constexpr (std::is_same_v<T, float>)
      out = CTokenResult::MakeFloat(m_value);
    else if constexpr (std::is_same_v<T, bool>)
      out = CTokenResult::MakeBool(m_value);
    else
      out = CTokenResult::MakeString(m_value);
    return out;
  }

private:
  T m_value;
};

class CParenthesisToken final : public CLeafToken {
public:
  explicit CParenthesisToken(TokenPtr inner) : m_inner(std::move(inner)) {}
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext& context) const override {
    // A parenthesis is a leaf to its surroundings, so the inner tree is never regrouped with the
    // operators around it: (a + b) * c keeps the sum together.
    return m_inner->Evaluate(out, context);
  }

private:
  TokenPtr m_inner;
};

// Two operand slots, filled left to right.
class CBinaryToken : public CToken {
public:
  TokenPtr Combine(TokenPtr self, TokenPtr next) override {
    const int mine = GetPriority();
    const int theirs = next->GetPriority();
    // A looser operator (larger number) takes this whole tree as its left operand: a * b followed
    // by + gives (a * b) + ...
    if (mine < theirs)
      return CombineInto(std::move(self), std::move(next));
    // The left slot is empty only when this operator has just been handed the tree through
    // CombineInto.
    if (!m_left) {
      m_left = std::move(next);
      return self;
    }
    if (!m_right) {
      m_right = std::move(next);
      return self;
    }
    // Equal priority groups from the left: a - b followed by - makes (a - b) the left operand of
    // the new minus.
    if (theirs == mine)
      return CombineInto(std::move(self), std::move(next));
    // A tighter operator sinks into the right operand: for a + b followed by *, b becomes the left
    // of * and the tree reads a + (b * ...).
    if (!CombineBelow(m_right, std::move(next)))
      return nullptr;
    return self;
  }

protected:
  TokenPtr m_left;
  TokenPtr m_right;
};

template <CTokenResult (CTokenResult::*Operation)(const CTokenResult&) const, int Priority>
class CBinaryOperatorToken final : public CBinaryToken {
public:
  int GetPriority() const override { return Priority; }
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext& context) const override {
    // Text such as "a +" compiles, because the loop simply ends with an operand still expected;
    // the empty right slot is caught here.
    if (!m_left || !m_right)
      return out = CTokenResult();
    CTokenResult right;
    // `out` first holds the left value, then receives the operation computed from it and `right`.
    m_left->Evaluate(out, context);
    m_right->Evaluate(right, context);
    return out = (out.*Operation)(right);
  }
};

using CModulusToken = CBinaryOperatorToken<&CTokenResult::Modulus, 4>;

// "===" (Same true) and "!==": only a reference on the left compares.
template <bool Same>
class CRefCompareToken final : public CBinaryToken {
public:
  int GetPriority() const override { return 8; }
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext& context) const override {
    if (!m_left || !m_right)
      return out = CTokenResult();
    m_left->Evaluate(out, context);
    // The right operand is evaluated only once the left is known to be a reference; a false return
    // from RefEquals also gives the invalid result.
    if (!out.IsReference())
      return out = CTokenResult();
    CTokenResult right;
    m_right->Evaluate(right, context);
    bool equal = false;
    if (!out.RefEquals(right, equal))
      return out = CTokenResult();
    return out = CTokenResult::MakeBool(Same ? equal : !equal);
  }
};

class CDotOperatorToken final : public CBinaryToken {
public:
  int GetPriority() const override { return 2; }
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext& context) const override {
    if (!m_left || !m_right)
      return out = CTokenResult();
    m_left->Evaluate(out, context);
    if (!out.IsStruct())
      return out = CTokenResult();
    // The right side only names the member: a plain name is taken as it
    // stands, anything else is evaluated for the name it carries.
    std::string name;
    // For s.x the member name is x itself, not the value of a variable x; for s.(n) the
    // parenthesis is evaluated and the name its result carries is used.
    if (const auto* variable = dynamic_cast<const CVariableToken*>(m_right.get())) {
      name = variable->GetName();
    } else {
      CTokenResult right;
      name = m_right->Evaluate(right, context).GetName();
    }
    const CTokenResult* member = name.empty() ? nullptr : out.FindMember(name);
    if (member == nullptr)
      return out = CTokenResult();
    // The member lives inside `out`, so it is copied before `out` is overwritten rather than
    // assigned straight from storage the assignment replaces.
    CTokenResult copy = *member;
    return out = std::move(copy);
  }
};

// The conditional: condition and else-branch are the two slots; the
// then-branch is set when parsed.
class CConditionalToken final : public CBinaryToken {
public:
  explicit CConditionalToken(TokenPtr thenBranch) : m_then(std::move(thenBranch)) {}
  int GetPriority() const override { return 14; }
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext& context) const override {
    // The then-branch is always set after parsing, but the else slot stays empty for text ending
    // as "c ? x :" or "c ? x".
    if (!m_left || !m_then || !m_right)
      return out = CTokenResult();
    m_left->Evaluate(out, context);
    bool chooseThen = false;
    if (!out.IsValid())
      return out = CTokenResult();
    // Unlike EvaluateExpressionAsCondition, which counts every other valid kind as true, the
    // condition here must be int-like or float; any other kind makes the whole conditional
    // invalid.
    if (out.IsIntLike())
      chooseThen = out.AsInt() != 0;
    else if (out.IsFloat())
      chooseThen = out.AsFloat() != 0.0f;
    else
      return out = CTokenResult();
    return (chooseThen ? m_then : m_right)->Evaluate(out, context);
  }

private:
  TokenPtr m_then;
};

// One operand slot, written after the token.  A prefix whose slot is empty
// takes the next token whatever its priority (an operand or another prefix
// is expected there), and a prefix that follows a filled one nests into its
// operand, so "!!-1" is !(!(-1)) and "string -1" the text of -1.
class CPrefixToken : public CToken {
public:
  bool IsPrefix() const override { return true; }
  TokenPtr Combine(TokenPtr self, TokenPtr next) override {
    if (!m_operand) {
      m_operand = std::move(next);
      return self;
    }
    const int mine = GetPriority();
    const int theirs = next->GetPriority();
    // A looser operator takes the prefixed tree: -a followed by * gives (-a) * ...
    if (mine < theirs)
      return CombineInto(std::move(self), std::move(next));
    // At equal priority a non-prefix operator takes the tree, so int x . y groups as (int x).y; an
    // equal-priority prefix nests instead, as in !!-1.
    if (theirs == mine && !IsPrefixToken(*next))
      return CombineInto(std::move(self), std::move(next));
    // A tighter operator sinks into the operand: -a followed by . gives -(a.b), since member
    // access binds tighter than the sign.
    if (!CombineBelow(m_operand, std::move(next)))
      return nullptr;
    return self;
  }

protected:
  TokenPtr m_operand;
};

template <CTokenResult (CTokenResult::*Operation)() const>
class CUnaryOperatorToken final : public CPrefixToken {
public:
  int GetPriority() const override { return 3; }
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext& context) const override {
    // A lone prefix such as "-" compiles with no operand and evaluates to the invalid result.
    if (!m_operand)
      return out = CTokenResult();
    m_operand->Evaluate(out, context);
    return out = (out.*Operation)();
  }
};

template <int32_t Code>
class CCastToken final : public CPrefixToken {
public:
  int GetPriority() const override { return 2; }
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext& context) const override {
    if (!m_operand)
      return out = CTokenResult();
    m_operand->Evaluate(out, context);
    // The template code reaches CastTo unchanged; ParseWord picks it from the keyword.
    return out = out.CastTo(Code);
  }
};

// The subscript: the array is its one slot, the index is set when parsed.
class CArraySubscriptToken final : public CToken {
public:
  explicit CArraySubscriptToken(TokenPtr index) : m_index(std::move(index)) {}
  bool IsSubscript() const override { return true; }
  int GetPriority() const override { return 2; }
  TokenPtr Combine(TokenPtr self, TokenPtr next) override {
    const int mine = GetPriority();
    const int theirs = next->GetPriority();
    if (mine < theirs)
      return CombineInto(std::move(self), std::move(next));
    if (!m_array) {
      m_array = std::move(next);
      return self;
    }
    // Another subscript or a member access, both priority 2, takes this one as its array or left
    // operand, so a[i][j] is (a[i])[j] and a[i].b is (a[i]).b.
    if (theirs == mine)
      return CombineInto(std::move(self), std::move(next));
    return nullptr;
  }
  CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext& context) const override {
    if (!m_array)
      return out = CTokenResult();
    m_array->Evaluate(out, context);
    if (!out.IsArray())
      return out = CTokenResult();
    CTokenResult index;
    // The index tree is always present, since ParseNested fails on an empty index.
    m_index->Evaluate(index, context);
    const int32_t code = index.GetCode();
    // Only index results with one of these three codes are read with GetInt; any other index kind
    // gives the invalid result.
    if (code != 2 && code != 10 && code != 18)
      return out = CTokenResult();
    const int32_t at = index.GetInt();
    // With three members, index 2 reads the last one, while 3 or -1 gives the invalid result.
    if (at < 0 || static_cast<size_t>(at) >= out.GetMembers().size())
      return out = CTokenResult();
    // Copied first, as in member access, because the element lives inside `out`.
    CTokenResult element = out.GetMembers()[static_cast<size_t>(at)];
    return out = std::move(element);
  }

private:
  TokenPtr m_array;
  TokenPtr m_index;
};

// ===========================================================================
// The parser

struct SParser {
  // Counts every non-space token of the whole text; nested parts share it by reference, so the
  // limit covers parentheses, indices and then-branches too.
  int tokens = 0;
};

bool ParseExpression(TokenPtr& root, std::string_view text, char terminator, int depth, SParser& parser,
                     size_t& used);

// A nested part up to its terminator, after the opening byte: the tree and
// the bytes used including the opening and closing bytes.  It needs a tree
// and a non-empty text.
bool ParseNested(TokenPtr& inner, std::string_view rest, char terminator, int depth, SParser& parser,
                 size_t& used) {
  // Each nested part adds one level, checked before recursing so deep text stops before the stack
  // grows further.
  if (depth + 1 > kMaxExpressionNesting)
    return false;
  size_t innerUsed = 0;
  // Parsing starts after the opening byte; an empty inner part such as "()" or "a[]" fails.
  if (!ParseExpression(inner, rest.substr(1), terminator, depth + 1, parser, innerUsed) || !inner ||
      innerUsed == 0) {
    inner.reset();
    return false;
  }
  // Adds the opening and closing bytes: "(a)" gives 1 + 2 = 3. When the text ended without the
  // closing byte this counts one past the end.
  used = innerUsed + 2;
  return true;
}

// The escape at a backslash: the byte it stands for and the bytes it uses.
// An unknown escape is the backslash itself, so the next byte reads as
// itself.
size_t ParseEscape(char& out, std::string_view text) {
  // A backslash as the last byte has nothing to escape and stays a lone backslash.
  if (text.size() >= 2) {
    switch (text[1]) {
      case '"':
      case '\'':
      case '\\':
        out = text[1];
        return 2;
      case 'n':
        out = '\n';
        return 2;
      case 'r':
        out = '\r';
        return 2;
      case 't':
        out = '\t';
        return 2;
      default:
        break;
    }
  }
  out = '\\';
  return 1;
}

size_t ParseNumberLiteral(TokenPtr& token, std::string_view text) {
  const size_t size = text.size();
  // Hex takes 0x or 0X, binary only a lower-case 0b; digits accumulate in 32 unsigned bits and
  // wrap, so 0x100000000 becomes 0.
  if (size >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X' || text[1] == 'b')) {
    const bool hex = text[1] != 'b';
    uint32_t value = 0;
    size_t i = 2;
    for (; i < size && !IsDelimiter(text[i]); ++i) {
      const char c = text[i];
      uint32_t digit;
      // A binary literal accepts only 0 and 1, so 0b102 fails.
      if (IsDigit(c) && (hex || c <= '1'))
        digit = static_cast<uint32_t>(c - '0');
      else if (hex && c >= 'a' && c <= 'f')
        digit = static_cast<uint32_t>(c - 'a' + 10);
      else if (hex && c >= 'A' && c <= 'F')
        digit = static_cast<uint32_t>(c - 'A' + 10);
      else
        return 0;
      // Example: 0x1F gives 0 * 16 + 1 = 1, then 1 * 16 + 15 = 31; 0b101 gives 5.
      value = value * (hex ? 16u : 2u) + digit;
    }
    // A hexadecimal literal needs a digit; "0b" alone is 0.
    if (hex && i == 2)
      return 0;
    token = std::make_unique<CValueLiteralToken<int32_t>>(static_cast<int32_t>(value));
    return i;
  }
  // Reads decimal digits up to a delimiter, counting them; any other byte fails, and the value
  // wraps in 32 bits like the hex path.
  const auto decimal = [&](size_t& i, uint32_t& value, int& count) {
    for (; i < size && !IsDelimiter(text[i]); ++i, ++count) {
      if (!IsDigit(text[i]))
        return false;
      value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    return true;
  };
  size_t i = 0;
  uint32_t whole = 0;
  int wholeDigits = 0;
  if (!decimal(i, whole, wholeDigits))
    return 0;
  // '.' is a delimiter, so the whole part stops there and a fraction may follow.
  if (i < size && text[i] == '.') {
    ++i;
    uint32_t fraction = 0;
    int count = 0;
    if (!decimal(i, fraction, count))
      return 0;
    // The fraction is scaled by its digit count, so leading zeros matter: 1.05 reads 5 / 10^2 + 1
    // = 1.05, and "1." has no fraction digits, giving 0 / 1 + 1 = 1.0 as a float.
    const float value = static_cast<float>(static_cast<int32_t>(fraction)) / std::pow(10.0f, static_cast<float>(count)) +
                        static_cast<float>(static_cast<int32_t>(whole));
    token = std::make_unique<CValueLiteralToken<float>>(value);
    return i;
  }
  token = std::make_unique<CValueLiteralToken<int32_t>>(static_cast<int32_t>(whole));
  return i;
}

size_t ParseCharLiteral(TokenPtr& token, std::string_view text) {
  const size_t size = text.size();
  // The shortest form, a quote, one byte and a quote, needs three bytes.
  if (size < 3)
    return 0;
  // An escape such as '\n' uses four bytes and gives 10; an unknown escape like '\q' falls through
  // to the forms below, which reject it.
  if (text[1] == '\\') {
    char escaped = 0;
    const size_t used = 1 + ParseEscape(escaped, text.substr(1));
    if (used < size && text[used] == '\'') {
      token = std::make_unique<CValueLiteralToken<int32_t>>(static_cast<uint8_t>(escaped));
      return used + 1;
    }
  }
  if (text[2] == '\'') {
    token = std::make_unique<CValueLiteralToken<int32_t>>(static_cast<uint8_t>(text[1]));
    return 3;
  }
  const auto lead = static_cast<uint8_t>(text[1]);
  if (size >= 4 && IsLeadByte(lead) && text[3] == '\'') {
    // The lead byte is the high byte: bytes 0x81 and 0x40 give 0x8140 = 33088.
    token = std::make_unique<CValueLiteralToken<int32_t>>(lead * 256 + static_cast<uint8_t>(text[2]));
    return 4;
  }
  return 0;
}

// Byte by byte: a Shift-JIS trail byte 0x5C is a backslash here.
size_t ParseStringLiteral(TokenPtr& token, std::string_view text) {
  const size_t size = text.size();
  if (size < 2)
    return 0;
  std::string value;
  // Starts after the opening quote; text that ends without a closing quote gives 0 and fails the
  // compile.
  for (size_t i = 1; i < size;) {
    const char c = text[i];
    if (c == '"') {
      token = std::make_unique<CValueLiteralToken<std::string>>(std::move(value));
      return i + 1;
    }
    // A backslash as the last byte is kept as itself, and the missing closing quote then fails the
    // literal.
    if (c == '\\' && i + 1 < size) {
      char escaped = 0;
      i += ParseEscape(escaped, text.substr(i));
      value += escaped;
      continue;
    }
    value += c;
    ++i;
  }
  return 0;
}

// A name or keyword: at least one character, then up to a delimiter; a
// Shift-JIS lead byte takes its trail byte with it.
size_t ParseWord(TokenPtr& token, bool& prefix, std::string_view text) {
  size_t i = 0;
  // The first byte is always taken, even a delimiter, so a word has at least one byte; a lead byte
  // always takes the following byte with it.
  do {
    i += IsLeadByte(static_cast<uint8_t>(text[i])) ? 2 : 1;
  } while (i < text.size() && !IsDelimiter(text[i]));
  // A lead byte as the last byte steps one past the end; the clamp keeps the word inside the text.
  i = std::min(i, text.size());
  const std::string_view word = text.substr(0, i);
  // Keywords match only the whole word, so "integer" stays a name.
  if (word == "true" || word == "false") {
    token = std::make_unique<CValueLiteralToken<bool>>(word == "true");
  } else if (word == "NULL") {
    token = std::make_unique<CNullToken>();
  } else if (word == "int") {
    token = std::make_unique<CCastToken<10>>();
  } else if (word == "float") {
    token = std::make_unique<CCastToken<11>>();
  } else if (word == "string") {
    token = std::make_unique<CCastToken<12>>();
  } else if (word == "bool") {
    token = std::make_unique<CCastToken<47>>();
  } else {
    token = std::make_unique<CVariableToken>(std::string(word));
  }
  // Of the words, only the casts are prefixes, so the caller keeps an operand expected after int,
  // float, string or bool.
  prefix = IsPrefixToken(*token);
  return i;
}

size_t ParseOperandToken(TokenPtr& token, bool& prefix, std::string_view text, int depth, SParser& parser) {
  prefix = false;
  // In operand position + and - are signs; in operator position ParseOperatorToken reads the same
  // bytes as addition and subtraction.
  switch (text[0]) {
    case '!':
      token = std::make_unique<CUnaryOperatorToken<&CTokenResult::LogicalNot>>();
      prefix = true;
      return 1;
    case '+':
      token = std::make_unique<CUnaryOperatorToken<&CTokenResult::Plus>>();
      prefix = true;
      return 1;
    case '-':
      token = std::make_unique<CUnaryOperatorToken<&CTokenResult::Negate>>();
      prefix = true;
      return 1;
    case '~':
      token = std::make_unique<CUnaryOperatorToken<&CTokenResult::Complement>>();
      prefix = true;
      return 1;
    case '"':
      return ParseStringLiteral(token, text);
    case '\'':
      return ParseCharLiteral(token, text);
    case '(': {
      TokenPtr inner;
      size_t used = 0;
      if (!ParseNested(inner, text, ')', depth, parser, used))
        return 0;
      token = std::make_unique<CParenthesisToken>(std::move(inner));
      return used;
    }
    default:
      // Any other byte starts a number when it is a digit, otherwise a word.
      if (IsDigit(text[0]))
        return ParseNumberLiteral(token, text);
      return ParseWord(token, prefix, text);
  }
}

// Creates an operator token of the given type and returns its byte length to the caller.
template <class Token>
size_t Make(TokenPtr& token, size_t length) {
  token = std::make_unique<Token>();
  return length;
}

size_t ParseOperatorToken(TokenPtr& token, std::string_view text, int depth, SParser& parser) {
  const auto startsWith = [&](const char* op) { return text.substr(0, std::strlen(op)) == op; };
  // Longer operators are tested before their prefixes, "===" before "==" and "<<" or "<=" before
  // "<", so "===" is not read as "==" followed by a further "=".
  if (startsWith("!=="))
    return Make<CRefCompareToken<false>>(token, 3);
  if (startsWith("!="))
    return Make<CBinaryOperatorToken<&CTokenResult::NotEqual, 8>>(token, 2);
  if (startsWith("==="))
    return Make<CRefCompareToken<true>>(token, 3);
  if (startsWith("=="))
    return Make<CBinaryOperatorToken<&CTokenResult::Equal, 8>>(token, 2);
  if (startsWith("&&"))
    return Make<CBinaryOperatorToken<&CTokenResult::LogicalAnd, 12>>(token, 2);
  if (startsWith("||"))
    return Make<CBinaryOperatorToken<&CTokenResult::LogicalOr, 13>>(token, 2);
  if (startsWith("<<"))
    return Make<CBinaryOperatorToken<&CTokenResult::LeftShift, 6>>(token, 2);
  if (startsWith("<="))
    return Make<CBinaryOperatorToken<&CTokenResult::LessEqual, 7>>(token, 2);
  if (startsWith(">>"))
    return Make<CBinaryOperatorToken<&CTokenResult::RightShift, 6>>(token, 2);
  if (startsWith(">="))
    return Make<CBinaryOperatorToken<&CTokenResult::GreaterEqual, 7>>(token, 2);
  switch (text[0]) {
    case '&':
      return Make<CBinaryOperatorToken<&CTokenResult::BitAnd, 9>>(token, 1);
    case '|':
      return Make<CBinaryOperatorToken<&CTokenResult::BitOr, 11>>(token, 1);
    case '<':
      return Make<CBinaryOperatorToken<&CTokenResult::Less, 7>>(token, 1);
    case '>':
      return Make<CBinaryOperatorToken<&CTokenResult::Greater, 7>>(token, 1);
    case '%':
      return Make<CModulusToken>(token, 1);
    case '*':
      return Make<CBinaryOperatorToken<&CTokenResult::Multiply, 4>>(token, 1);
    case '+':
      return Make<CBinaryOperatorToken<&CTokenResult::Add, 5>>(token, 1);
    case '-':
      return Make<CBinaryOperatorToken<&CTokenResult::Subtract, 5>>(token, 1);
    case '.':
      return Make<CDotOperatorToken>(token, 1);
    case '/':
      return Make<CBinaryOperatorToken<&CTokenResult::Divide, 4>>(token, 1);
    case '^':
      return Make<CBinaryOperatorToken<&CTokenResult::BitNot, 10>>(token, 1);
    // The then-branch runs to the next ':' at its own level; an inner conditional consumes its ':'
    // first, so in a ? b ? c : d : e the then-branch is b ? c : d.
    case '?': {
      TokenPtr thenBranch;
      size_t used = 0;
      if (!ParseNested(thenBranch, text, ':', depth, parser, used))
        return 0;
      token = std::make_unique<CConditionalToken>(std::move(thenBranch));
      return used;
    }
    // The index runs to the closing ']'; the subscript then keeps an operator expected.
    case '[': {
      TokenPtr index;
      size_t used = 0;
      if (!ParseNested(index, text, ']', depth, parser, used))
        return 0;
      token = std::make_unique<CArraySubscriptToken>(std::move(index));
      return used;
    }
    default:
      return 0;  // a lone "!" or "=" too
  }
}

// The expression loop: tokens up to the terminator byte or the end of the
// text, each placed into the tree as it is read.  `used` may pass the end of
// the text when a nested part reached it (its closing byte is counted).
bool ParseExpression(TokenPtr& root, std::string_view text, char terminator, int depth, SParser& parser,
                     size_t& used) {
  root.reset();
  bool operandExpected = true;
  int prefixRun = 0;
  size_t position = 0;
  // The terminator byte ends the loop unconsumed; ParseNested counts it in the bytes used.
  while (position < text.size()) {
    const char c = text[position];
    if (c == terminator)
      break;
    if (IsSpace(c)) {
      ++position;
      continue;
    }
    // Counted before the token is read; spaces were skipped above and are not counted.
    if (++parser.tokens > kMaxExpressionTokens) {
      root.reset();
      return false;
    }
    TokenPtr token;
    size_t length = 0;
    const std::string_view rest = text.substr(position);
    if (operandExpected) {
      bool prefix = false;
      // The depth passed on includes the prefix chain, so a parenthesis after many prefixes counts
      // them toward kMaxExpressionNesting.
      length = ParseOperandToken(token, prefix, rest, depth + prefixRun, parser);
      prefixRun = prefix ? prefixRun + 1 : 0;
      // After a prefix another operand is still expected; after a literal, name or parenthesis an
      // operator is.
      operandExpected = prefix;
      if (depth + prefixRun > kMaxExpressionNesting)
        length = 0;
    } else {
      length = ParseOperatorToken(token, rest, depth, parser);
      // After a subscript an operator follows, as in a[i] + 1; after every other operator, the
      // conditional's "? x :" included, an operand does.
      operandExpected = token && !static_cast<const CToken&>(*token).IsSubscript();
    }
    // Either an unreadable token or a failed nested part.
    if (length == 0 || !token) {
      root.reset();
      return false;
    }
    position += length;
    if (!root) {
      root = std::move(token);
      continue;
    }
    IToken* current = root.get();
    // The root places the new token anywhere in its tree; on failure Combine has destroyed the
    // tree and the token, leaving root null.
    root = current->Combine(std::move(root), std::move(token));
    if (!root)
      return false;
  }
  used = position;
  return true;
}

}  // namespace

// ===========================================================================
// Entry points

bool CompileExpression(CompiledExpression& expression, const std::string& text) {
  expression.reset();
  // Viewing the text through c_str stops at its first zero byte, and the length limit applies to
  // that view.
  const std::string_view whole(text.c_str());
  if (whole.size() > kMaxExpressionLength)
    return false;
  SParser parser;
  TokenPtr root;
  size_t used = 0;
  // The terminator '\0' never occurs in the view, so the loop runs to its end; an empty or
  // all-space text leaves no root and fails.
  if (!ParseExpression(root, whole, '\0', 0, parser, used) || !root || used < whole.size())
    return false;
  expression = std::move(root);
  return true;
}

bool EvaluateExpressionToText(const CompiledExpression& expression, std::string& text,
                              const SEvaluationContext& context) {
  // A failed compile leaves an empty tree, which gives false here.
  if (!expression)
    return false;
  CTokenResult result;
  expression->Evaluate(result, context);
  if (!result.IsValid())
    return false;
  text = result.ToText();
  return true;
}

bool EvaluateExpressionAsCondition(const CompiledExpression& expression, const SEvaluationContext& context) {
  if (!expression)
    return false;
  CTokenResult result;
  expression->Evaluate(result, context);
  if (!result.IsValid())
    return false;
  if (result.IsIntLike())
    return result.AsInt() != 0;
  if (result.IsFloat())
    return result.AsFloat() != 0.0f;  // NaN too
  return true;
}

}  // namespace qvanalysis
