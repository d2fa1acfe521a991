// Analysis of one EX text (Shift-JIS) into a definition set: lexing, the
// four preprocessor passes and the definition grammar.
//
//   name = value                        integer, float or string
//   name = [ value, value, ... ]        array (a trailing comma is allowed)
//   @name ( key int id, string s = "x" ) { rows }   two-dimensional array
//   @name * node = value ** child ( columns ) { rows } ...   tree
//   #gamename token, #EX, #EOF          ignored
//
// Values may be literals, a sign, a cast ("int", "float"), a decibel suffix
// ("db") or a parenthesised expression.  "@" marks a partial definition that
// a later one of the same construct continues.  Every construct reads from
// the token under the cursor and leaves the cursor on its last token.
//
// The first failing definition ends the analysis: construct-level lines go
// into the log first, then the definition-level line naming the definition.
// Definitions entered before a failure stay in the set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IDebugFile;

namespace exfile {

class CCalcValue;
class CDefineData;
class CDefineDataFactory;
class CDefineDataTable;
class CDefineDataTree;
class CFormatData;
class CFormatDataList;
class CToken;
class CTokenList;

class CEXTextAnalyser {
public:
  // How deeply tree nodes may nest (the star count of a node).
  static constexpr int kMaxTreeDepth = 128;

  explicit CEXTextAnalyser(std::string* log) : m_log(log) {}
  virtual ~CEXTextAnalyser() = default;

  // The script constants ("::name") come from `constants`; null leaves them
  // unresolved.  True when the text was read without error.
  bool AnalyseFile(const std::string& path, CDefineDataFactory& set, IDebugFile* constants);
  // A text in memory: "#include" is not expanded (there is no folder).
  bool AnalyseImage(const uint8_t* data, size_t size, CDefineDataFactory& set, IDebugFile* constants);

  // The grammar over a preprocessed list.
  bool ParseDefinitions(CTokenList& list, CDefineDataFactory& set);

private:
  bool Analyse(CTokenList& list, CDefineDataFactory& set, IDebugFile* constants);

  // ---- constructs --------------------------------------------------------------------
  bool ParseValueDefinition(CDefineData& definition);
  bool ParseArray(CDefineData& definition);
  bool ParseTwoDimArray(CDefineData& definition);
  bool ParseFormat(CFormatDataList& columns);
  bool ParseTableRows(CDefineDataTable& table);
  bool ParseTree(CDefineData& definition);
  bool ParseTreeNodes(CDefineDataTree& root);

  // ---- values --------------------------------------------------------------------------
  // Where a value goes: a record (definition, element, cell) or a column's
  // default.
  struct STarget {
    CDefineData* record = nullptr;
    CFormatData* column = nullptr;
  };
  bool ParseDefinitionValue(CDefineData& definition);
  bool ParseFormatDefault(CFormatData& column, int declaredType);
  bool ParseTableCell(CDefineData& cell, int columnType);
  bool ParseArrayElement(CDefineData& element);
  bool ReadValue(const STarget& target, int declaredType, const std::string& badOperand);
  // An optional cast word at the cursor (moving past it); false when it is
  // refused or nothing follows it.
  bool ReadCast(std::string& cast);
  // The parenthesised expression at the cursor.
  bool EvaluateExpression(CCalcValue& out);
  void Fail(const std::string& message, const CToken* token);

  std::string* m_log;
  CTokenList* m_list = nullptr;
  CDefineDataFactory* m_set = nullptr;
};

}  // namespace exfile
