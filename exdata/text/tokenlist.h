// The tokens of one EX text analysis, with a cursor, and the preprocessor
// passes that rewrite them before the grammar reads them:
//   1. include expansion ("#include" and a string: the file's tokens in
//      place; each file at most once per analysis, nesting bounded);
//   2. number check;
//   3. constants ("const int|float|string" and "#define"): collected,
//      their declarations removed, every name of one replaced by its value;
//   4. script constants ("::name"): replaced by the value the script's
//      debug information gives.
// Every error is one line in the analysis log (exlog.h), most of them
// carrying the line and written text of a token (AppendTokenError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "exdata/text/token.h"

class IDebugFile;

namespace exfile {

class CTokenList {
public:
  using Tokens = std::list<CToken>;
  using Iterator = Tokens::iterator;
  using ConstantTable = std::unordered_map<std::string, std::vector<CToken>>;

  // How deeply includes may nest, and how many files one analysis may
  // include in all (paths are compared as written, so one file can be
  // reached under ever new spellings).
  static constexpr int kMaxIncludeDepth = 16;
  // One EX text file holds at most this many bytes; a bigger one cannot be
  // read.
  static constexpr uint32_t kMaxFileBytes = 64u << 20;
  static constexpr size_t kMaxIncludedFiles = 256;
  // Constants built from constants can grow a text exponentially: their
  // values and substitutions together may add at most this many times the
  // tokens the text had (plus a fixed allowance).
  static constexpr size_t kConstantGrowthFactor = 16;
  static constexpr size_t kConstantGrowthAllowance = 65536;

  explicit CTokenList(std::string* log) : m_cursor(m_tokens.end()), m_log(log) {}
  virtual ~CTokenList() = default;
  CTokenList(const CTokenList&) = delete;
  CTokenList& operator=(const CTokenList&) = delete;

  // Reads and tokenises a file (the file name becomes the path); false when
  // the file cannot be read or lexing fails.
  bool TokenizeFile(const std::string& path);
  // Appends the tokens of a text in memory; on failure the list stays as it
  // was.  An empty text succeeds with nothing.
  bool TokenizeImage(const uint8_t* data, size_t size);
  const std::string& FileName() const { return m_fileName; }
  void SetFileName(const std::string& name) { m_fileName = name; }

  Tokens& List() { return m_tokens; }
  std::string& Log() { return *m_log; }

  // ---- cursor ----------------------------------------------------------------------
  void Rewind() { m_cursor = m_tokens.begin(); }
  // The token under the cursor; null at the end.
  CToken* Current() { return m_cursor == m_tokens.end() ? nullptr : &*m_cursor; }
  // Moves on and answers the new current token (null at the end).
  CToken* Advance();
  // The token after the current one, without moving; null at the end.
  CToken* PeekNext();

  // ---- passes -------------------------------------------------------------------------
  // `seen` is shared by all nested expansions of one analysis.
  bool ExpandIncludes(std::vector<std::string>& seen, int depth = 0);
  bool CheckNumbers();
  bool ExpandConstants();
  // Collection reports every failing declaration and goes on; true when
  // none failed.
  bool CollectConstants(ConstantTable& table);
  // False when the values would grow the text past its budget.
  bool SubstituteConstants(const ConstantTable& table);
  // Without a source nothing happens and the pass succeeds.
  bool ResolveScriptConstants(IDebugFile* source);

private:
  // One declaration from its head (the type word or "#define"); answers
  // where the walk goes on.
  Iterator CollectDeclaration(Iterator head, ConstantTable& table, bool& failed);
  // The value of an item whose value token is `value`; `last` receives the
  // item's last token.  False (with a line where one is due) on failure.
  bool ReadConstantValue(Iterator value, const CToken& head, const ConstantTable& table, std::vector<CToken>& out,
                         Iterator& last);
  // Appends a token's value: a name replaced by its constant.
  bool AppendTerm(const CToken& token, const ConstantTable& table, std::vector<CToken>& out);
  // Takes `count` tokens from the growth budget; false when it is spent.
  bool Spend(size_t count);

  std::string m_fileName;
  Tokens m_tokens;
  Iterator m_cursor;
  std::string* m_log;
  size_t m_budget = 0;  // tokens the constants pass may still add
};

}  // namespace exfile
