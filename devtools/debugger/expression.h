// Watch and condition expressions of the script debugger: a small C-like
// language over the paused machine's variables, compiled once into a tree of
// tokens and evaluated whenever its breakpoint is reached.
//
// Grammar, by priority (a smaller number binds tighter; equal priorities
// group from the left, the conditional too):
//   0  literals (12, 0x1F, 0b101, 1.25, 'A', "text", true, false, NULL),
//      names, ( ... )
//   2  casts int / float / string / bool (written before the operand:
//      int x, int(x)), member access a.b, subscript a[i]
//   3  prefix + - ! ~ (a chain of prefixes nests from the right)
//   4  * / %     5  + -     6  << >>     7  < <= > >=
//   8  == != === !==        9  &     10  ^     11  |     12  &&     13  ||
//   14 c ? x : y
// Texts are Shift-JIS bytes.  Spaces, tabs, CR and LF separate tokens, and
// so do the delimiter bytes ( ) [ ] < > { } . , ; * + - / % & | ~ ^ =;
// "!", "?", ":" and quotes are no delimiters, so "a!=b" reads the name "a!"
// and "x?1:2" is one name.  A nested part that reaches the end of the text
// ends there: "(a + b" reads as a + b.
//
// Compiling checks only the syntax; a misspelt name is found at evaluation.
// Expressions come from the analysis tool and the breakpoint file, so a text
// longer than kMaxExpressionLength bytes, with more than kMaxExpressionTokens
// tokens, or nesting parentheses, subscripts, conditionals and prefix chains
// deeper than kMaxExpressionNesting does not compile.
//
// Evaluation never reports an error: whatever cannot be computed (an unknown
// name, wrong kinds, an index out of range, a missing operand) is the
// invalid value, shown as "?" and false as a condition.  Every operand of an
// operator is evaluated ("&&" and "||" do not short-circuit); only the
// chosen branch of a conditional is.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "devtools/debugger/evaluationcontext.h"
#include "devtools/debugger/tokenresult.h"

namespace qvanalysis {

inline constexpr size_t kMaxExpressionLength = 4096;
inline constexpr int kMaxExpressionTokens = 1024;
inline constexpr int kMaxExpressionNesting = 256;

class IToken;
using TokenPtr = std::unique_ptr<IToken>;

// A token of a compiled expression; every token owns its operands.
class IToken {
public:
  // Places `next`, the token read after everything in the tree whose root
  // is this token (`self` owns it), and returns the tree's new root; null
  // when `next` cannot be placed, the tree and `next` then destroyed.
  virtual TokenPtr Combine(TokenPtr self, TokenPtr next) = 0;
  virtual int GetPriority() const = 0;
  virtual ~IToken() = default;
  virtual CTokenResult& Evaluate(CTokenResult& out, const SEvaluationContext& context) const = 0;
};

// The root of a compiled expression's tree; empty when nothing compiled.
using CompiledExpression = TokenPtr;

// Replaces the expression's tree by the text's (up to its first zero byte).
// False, leaving no tree, when the text does not parse, stops before its end
// or holds no token.
bool CompileExpression(CompiledExpression& expression, const std::string& text);
// The value's text (CTokenResult::ToText); false, `text` untouched, when
// nothing is compiled or the value is invalid.
bool EvaluateExpressionToText(const CompiledExpression& expression, std::string& text,
                              const SEvaluationContext& context);
// True for a valid value that is not zero: int-like kinds by their integer,
// floats by their value (NaN counts as true), every other valid kind true.
bool EvaluateExpressionAsCondition(const CompiledExpression& expression, const SEvaluationContext& context);

}  // namespace qvanalysis
