/*
 * Turns one EX text into a list of tokens and rewrites it in passes before the grammar reads it.
 * The passes splice included files in place, check number tokens, collect and substitute constant
 * declarations, and resolve script constants from the debug information. All passes share the
 * token list and the log, and most of them move the cursor back to the first token when they
 * finish. TokenizeFile must run before ExpandIncludes, because includes are found relative to the
 * stored file name. ExpandConstants sets the growth budget that declarations and substitutions
 * then draw from.
 */
#include "exdata/text/tokenlist.h"

#include <algorithm>

#include "base/file.h"
#include "base/format/format.h"
#include "base/path.h"
#include "base/sjis.h"
#include "interfaces/idebugfile.h"
#include "exdata/exfile.h"
#include "exdata/text/calcvalue.h"
#include "exdata/text/lexer.h"

namespace exfile {

namespace {

// These are the only words accepted as the type after "const".
bool IsTypeText(const std::string& text) { return text == "int" || text == "float" || text == "string"; }

CToken Made(const char* text, int kind) { return CToken(text, kind, 0); }

// A value without a value of its own counts up from the one before it:
// "(" previous "+" "1" ")".  When that evaluates to an integer now (no
// script constant or text in it), it is kept as "(" number ")", which reads
// the same everywhere, so that a long enumeration does not grow with the
// square of its length.
void CollapseToInteger(std::vector<CToken>& value) {
  // A script constant, string or name leaves the built expression exactly as it is.
  for (const CToken& token : value)
    if (token.Is(kTokenScriptConstant) || token.Is(kTokenString) || token.Is(kTokenName))
      return;
  CReversePolishNotation expression;
  CCalcValue result;
  // The value is also left unchanged when it does not evaluate or when it evaluates to a float.
  // For example, "#define A, B" gives B the value "(" "(" "0" ")" "+" "1" ")", which collapses to
  // "(" "1" ")".
  if (!expression.Convert(value) || !expression.Evaluate(result) || result.Type() != CCalcValue::kInt)
    return;
  std::vector<CToken> collapsed;
  collapsed.push_back(Made("(", kTokenOpenParen));
  collapsed.push_back(CToken(std::to_string(result.Int()), kTokenNumber, 0));
  collapsed.push_back(Made(")", kTokenCloseParen));
  value = std::move(collapsed);
}

}  // namespace

// ===========================================================================
// Tokens and cursor
// ===========================================================================

bool CTokenList::TokenizeFile(const std::string& path) {
  // The name is stored before reading, so ExpandIncludes can resolve relative paths, and it stays
  // recorded even if the read fails.
  m_fileName = path;
  m_tokens.clear();
  // Clearing the list leaves the old cursor dangling, so it is moved to end().
  m_cursor = m_tokens.end();
  std::vector<uint8_t> bytes;
  // A file larger than kMaxFileBytes, or one that cannot be read, fails here.
  if (!filesystem::ReadFileToVector(path, bytes, kMaxFileBytes))
    return false;
  return TokenizeImage(bytes.data(), bytes.size());
}

bool CTokenList::TokenizeImage(const uint8_t* data, size_t size) {
  Tokens tokens;  // joins the list only when the whole text lexed
  CEXLexer lexer(data, size, m_log);
  if (!lexer.Tokenize(tokens))
    return false;
  // Splicing moves the lexed tokens over without copying them; on failure the early return left
  // m_tokens untouched.
  m_tokens.splice(m_tokens.end(), tokens);
  // The cursor goes to the first token of the whole list, not to the first appended token.
  m_cursor = m_tokens.begin();
  return true;
}

CToken* CTokenList::Advance() {
  // At the end the cursor stays where it is, so Advance keeps answering null.
  if (m_cursor != m_tokens.end())
    ++m_cursor;
  return Current();
}

CToken* CTokenList::PeekNext() {
  if (m_cursor == m_tokens.end())
    return nullptr;
  const Iterator next = std::next(m_cursor);
  return next == m_tokens.end() ? nullptr : &*next;
}

// ===========================================================================
// Pass 1: includes
// ===========================================================================

bool CTokenList::ExpandIncludes(std::vector<std::string>& seen, int depth) {
  // A text without a name has no folder to resolve includes against, so the pass does nothing and
  // succeeds.
  if (m_fileName.empty() || m_tokens.empty())
    return true;
  // The file is recorded before scanning, so a file that includes itself is caught. Nothing is
  // ever removed from `seen`.
  seen.push_back(m_fileName);
  Iterator it = m_tokens.begin();
  while (it != m_tokens.end()) {
    if (!it->Is(kTokenDirective) || !it->IsText("#include")) {
      ++it;
      continue;
    }
    const Iterator literal = std::next(it);
    if (literal == m_tokens.end() || !literal->Is(kTokenString)) {
      AppendTokenError(*m_log, SJIS("#includの次は 必ず文字列を記述してください"),
                       literal == m_tokens.end() ? nullptr : &*literal);
      return false;
    }
    const std::string path = common::GetFolderWithBackslash(m_fileName) + literal->Text();
    if (!IsExistingFile(path)) {
      AppendTokenError(*m_log, SJIS("#includに指定されたファイルが存在しません"), &*literal);
      return false;
    }
    // A file already expanded, and nesting past the bounds, are recursion.
    if (std::find(seen.begin(), seen.end(), path) != seen.end() || depth + 1 > kMaxIncludeDepth ||
        seen.size() >= kMaxIncludedFiles) {
      AppendTokenError(*m_log, SJIS("#includの再帰宣言が検出されました"), &*literal);
      return false;
    }
    // The nested list writes to the same log.
    CTokenList included(m_log);
    // The included file has its own includes expanded first, one level deeper.
    if (!included.TokenizeFile(path) || !included.ExpandIncludes(seen, depth + 1)) {
      AppendTokenError(*m_log, SJIS("#includの反映に失敗しました"), &*literal);
      return false;
    }
    const Iterator after = std::next(literal);
    // This removes the directive and its literal; `after` stays valid because erasing from a
    // std::list leaves other iterators alone.
    m_tokens.erase(it, after);
    m_tokens.splice(after, included.m_tokens);
    it = after;  // included tokens are not walked again
  }
  // The cursor is rewound only when every include succeeded.
  m_cursor = m_tokens.begin();
  return true;
}

// ===========================================================================
// Pass 2: numbers
// ===========================================================================

bool CTokenList::CheckNumbers() {
  bool ok = true;
  for (const CToken& token : m_tokens) {
    if (!token.Is(kTokenNumber))
      continue;
    const std::string& text = token.Text();
    if (CToken::IsIntegerText(text) || CToken::IsDecimalText(text) || text == "true" || text == "false")
      continue;
    // Every bad number is reported, not only the first.
    AppendTokenError(*m_log, SJIS("数字トークンを数値に変換できませんでした"), &token);
    ok = false;
  }
  return ok;
}

// ===========================================================================
// Pass 3: constants
// ===========================================================================

bool CTokenList::ExpandConstants() {
  // For a text of 1000 tokens the budget is 1000 * 16 + 65536 = 81536 added tokens.
  m_budget = m_tokens.size() * kConstantGrowthFactor + kConstantGrowthAllowance;
  ConstantTable table;
  const bool collected = CollectConstants(table);
  // Substitution runs even when collection failed, so the declarations that did collect are still
  // replaced.
  const bool substituted = SubstituteConstants(table);
  m_cursor = m_tokens.begin();
  return collected && substituted;
}

bool CTokenList::Spend(size_t count) {
  // A refused spend leaves the budget unchanged.
  if (count > m_budget)
    return false;
  m_budget -= count;
  return true;
}

// A declaration opens at a "const" or "#define" token (string literals of
// those texts are values, never declarations).
bool CTokenList::CollectConstants(ConstantTable& table) {
  bool failed = false;
  Iterator it = m_tokens.begin();
  while (it != m_tokens.end()) {
    if (it->Is(kTokenDirective) && it->IsText("#define")) {
      it = CollectDeclaration(it, table, failed);
      continue;
    }
    if (!it->Is(kTokenTypeWord) || !it->IsText("const")) {
      ++it;
      continue;
    }
    // The "const" word itself is dropped, so CollectDeclaration starts at the type word.
    it = m_tokens.erase(it);
    if (it == m_tokens.end() || !IsTypeText(it->Text())) {
      AppendTokenError(*m_log,
                       SJIS("constの記述が不正です 必ずconstの次は[int/float/string]のいずれかを記述してください"),
                       it == m_tokens.end() ? nullptr : &*it);
      failed = true;
      // The walk steps past the wrong token so it does not stop on it again.
      if (it != m_tokens.end())
        ++it;
      continue;
    }
    it = CollectDeclaration(it, table, failed);
  }
  m_cursor = m_tokens.begin();
  return !failed;
}

CTokenList::Iterator CTokenList::CollectDeclaration(Iterator head, ConstantTable& table, bool& failed) {
  // The head is copied because it is erased with the first item, yet later items and error lines
  // still need it.
  const CToken headCopy = *head;
  const bool define = headCopy.IsText("#define");
  const std::string type = define ? std::string() : headCopy.Text();
  std::vector<CToken> previous;
  // This holds the token just before the current item's name: the head for the first item, the
  // comma for each later one.
  Iterator itemStart = head;
  for (bool first = true;; first = false) {
    const Iterator name = std::next(itemStart);
    bool ok = name != m_tokens.end() && name->Is(kTokenName);
    std::vector<CToken> value;
    Iterator last = name;
    if (ok) {
      const Iterator assign = std::next(name);
      if (assign == m_tokens.end() || !assign->IsText("=")) {
        if (type == "string") {
          AppendTokenError(*m_log, SJIS("const stringには必ず定義内容を記述してください"), &*name);
          ok = false;
        } else if (first) {
          // Without a value the first item counts from 0, every later one
          // from the item before it.
          if (!define)
            value.push_back(headCopy);
          value.push_back(Made("(", kTokenOpenParen));
          value.push_back(Made("0", kTokenNumber));
          value.push_back(Made(")", kTokenCloseParen));
        } else {
          value.push_back(Made("(", kTokenOpenParen));
          value.insert(value.end(), previous.begin(), previous.end());
          value.push_back(Made("+", kTokenPlus));
          value.push_back(Made("1", kTokenNumber));
          value.push_back(Made(")", kTokenCloseParen));
          CollapseToInteger(value);
        }
      } else {
        ok = ReadConstantValue(std::next(assign), headCopy, table, value, last);
      }
    }
    // Every value is charged against the budget, whether or not it is ever used.
    ok = ok && Spend(value.size());
    if (!ok) {
      AppendTokenError(*m_log,
                       SJIS("#define/constの記述が不正です 必ず 【#define/const xxx 名前 = 式】の形にしてください"),
                       &headCopy);
      failed = true;
      // The failing item's tokens stay in the list, and the walk resumes at its name.
      return std::next(itemStart);
    }
    const Iterator afterItem = std::next(last);
    // A single semicolon after the item is swallowed with it.
    if (afterItem != m_tokens.end() && afterItem->Is(kTokenSemicolon))
      last = afterItem;
    const Iterator continueAt = std::next(last);
    // The name is stored before the erase below invalidates `name`. With try_emplace, a duplicate
    // name keeps its first value.
    table.try_emplace(name->Text(), value);
    m_tokens.erase(itemStart, continueAt);
    previous = std::move(value);
    // A comma continues the declaration. For example, "#define A = 1, B" gives B "(" "2" ")".
    if (continueAt == m_tokens.end() || !continueAt->Is(kTokenComma))
      return continueAt;
    itemStart = continueAt;
  }
}

bool CTokenList::AppendTerm(const CToken& token, const ConstantTable& table, std::vector<CToken>& out) {
  if (!token.Is(kTokenName)) {
    out.push_back(token);
    return true;
  }
  const auto found = table.find(token.Text());
  if (found == table.end()) {
    AppendTokenError(*m_log, SJIS("定義されていない定数名が現れました"), &token);
    return false;
  }
  // The table fills in order, so a value can only use constants declared before it.
  out.insert(out.end(), found->second.begin(), found->second.end());
  return true;
}

bool CTokenList::ReadConstantValue(Iterator value, const CToken& head, const ConstantTable& table,
                                   std::vector<CToken>& out, Iterator& last) {
  if (value == m_tokens.end())
    return false;
  const bool define = head.IsText("#define");
  // A string value is the single literal token, without parentheses.
  if (value->Is(kTokenString)) {
    if (!define && !head.IsText("string")) {
      AppendTokenError(*m_log, SJIS("#define/const string以外で文字列を定義することはできません"), &*value);
      return false;
    }
    out.push_back(*value);
    last = value;
    return true;
  }
  if (head.IsText("string")) {
    AppendTokenError(*m_log, SJIS("const stringに文字列以外を定義することはできません"), &*value);
    return false;
  }

  // A const value starts with its type word, followed by the parenthesised expression.
  if (!define)
    out.push_back(head);
  out.push_back(Made("(", kTokenOpenParen));
  Iterator term = value;
  // A value is one optional leading sign, one optional type word, and then a number, a name, or a
  // parenthesised group. Anything else fails.
  if (term->Is(kTokenPlus) || term->Is(kTokenMinus)) {
    out.push_back(*term);
    if (++term == m_tokens.end())
      return false;
  }
  if (term->Is(kTokenTypeWord)) {
    out.push_back(*term);
    if (++term == m_tokens.end())
      return false;
  }
  if (term->Is(kTokenNumber)) {
    out.push_back(*term);
  } else if (term->Is(kTokenName)) {
    if (!AppendTerm(*term, table, out))
      return false;
  } else if (term->Is(kTokenOpenParen)) {
    // The group up to its matching ")", names replaced.
    int open = 0;
    for (;; ++term) {
      // A group still open at the end of the list fails.
      if (term == m_tokens.end())
        return false;
      if (term->Is(kTokenOpenParen))
        ++open;
      else if (term->Is(kTokenCloseParen))
        --open;
      if (!AppendTerm(*term, table, out))
        return false;
      if (open == 0)
        break;
    }
  } else {
    return false;
  }
  out.push_back(Made(")", kTokenCloseParen));
  last = term;
  return true;
}

bool CTokenList::SubstituteConstants(const ConstantTable& table) {
  if (table.empty())
    return true;
  for (Iterator it = m_tokens.begin(); it != m_tokens.end();) {
    // Only names are looked up; names not in the table are left for the grammar.
    const auto found = it->Is(kTokenName) ? table.find(it->Text()) : table.end();
    if (found == table.end()) {
      ++it;
      continue;
    }
    if (!Spend(found->second.size())) {
      AppendTokenError(
          *m_log, SJIS("#define/constの記述が不正です 必ず 【#define/const xxx 名前 = 式】の形にしてください"), &*it);
      m_cursor = m_tokens.begin();
      return false;
    }
    // The inserted copies take the line of the place of use, so later errors point there.
    const int line = it->Line();
    it = m_tokens.erase(it);
    for (const CToken& token : found->second) {
      CToken copy = token;
      copy.SetLine(line);
      // Inserting before `it` keeps the new tokens behind the walk, so they are not scanned again;
      // names inside values were already replaced during collection.
      m_tokens.insert(it, std::move(copy));
    }
  }
  m_cursor = m_tokens.begin();
  return true;
}

// ===========================================================================
// Pass 4: script constants
// ===========================================================================

bool CTokenList::ResolveScriptConstants(IDebugFile* source) {
  if (!source)
    return true;
  bool ok = true;
  for (CToken& token : m_tokens) {
    if (!token.Is(kTokenScriptConstant))
      continue;
    // The text is copied because SetText below replaces the string that `name` would otherwise
    // point into.
    const std::string copy = token.Text();
    const char* name = copy.c_str();
    // The kinds are tried as int, float, bool, then string, and the first that holds the name
    // wins.
    if (source->HasIntConstant(name)) {
      token.SetText(common::FormatString("%d", source->GetIntConstant(name)));
      token.SetKind(kTokenNumber);
    } else if (source->HasFloatConstant(name)) {
      // "%f" writes six decimals, so 1.5 becomes "1.500000".
      token.SetText(common::FormatString("%f", source->GetFloatConstant(name)));
      token.SetKind(kTokenNumber);
    } else if (source->HasBoolConstant(name)) {
      token.SetText(source->GetBoolConstant(name) ? "1" : "0");
      token.SetKind(kTokenNumber);
    } else if (source->HasStringConstant(name)) {
      const char* text = source->GetStringConstant(name);
      // A null string becomes an empty literal.
      token.SetText(text ? text : "");
      token.SetKind(kTokenString);
    } else {
      AppendTokenError(*m_log, SJIS("Orvo定数が存在しませんでした。"), &token);
      // A missing constant becomes the number 0, so the later passes still see a well-formed
      // number, and every missing one is reported.
      token.SetText("0");
      token.SetKind(kTokenNumber);
      ok = false;
    }
  }
  return ok;
}

}  // namespace exfile
