// One scenario function: loaded from a text file (its defines and body
// tokens, analysed into lines on demand) or read whole from a compiled entry
// (sfformat.h), and the queries the "ADVEngine" library answers from it.
//
// Text scenario files hold function definitions one after another:
//   void Name ["key", "value"] ... { statements }
// Between the name and the body any tokens may stand (a pair of parentheses
// is fine); each ["key", "value"] among them is a define, a later one
// replacing an earlier one of the same key.  Only the file's bytes before its
// last byte are read.
//
// States: cleared -> loaded (body, source path, defines) -> analysed (lines)
// -> cleared.  Compiled functions go from cleared straight to analysed.  A
// failed analysis leaves the function analysed with no lines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/interfaceptr.h"
#include "base/charmap.h"
#include "scriptlibs/scenario/linesyntax.h"
#include "scriptlibs/scenario/token.h"

class IDebugFile;

namespace fileimage {
class CFileImageBitAnalyser;
}

namespace advengine {

class CFunctionSyntax {
public:
  CFunctionSyntax() = default;
  virtual ~CFunctionSyntax() { Clear(); }
  CFunctionSyntax(const CFunctionSyntax&) = delete;
  CFunctionSyntax& operator=(const CFunctionSyntax&) = delete;

  void Clear();

  // Clears, then loads the named function from a text file.  False when the
  // file cannot be read, is empty or holds no such function.
  bool LoadFromFile(const std::string& path, const std::string& name);
  // The same over scenario text (all of it is read); no source path.
  bool LoadFromText(std::string_view text, const std::string& name);
  // The names of the functions a text file (or text) defines, in order.
  static std::vector<std::string> ListFunctions(const std::string& path);
  static std::vector<std::string> ListFunctionsInText(std::string_view text);
  // Clears, then reads a compiled entry.  False for a damaged entry; the
  // lines read before the damage stay.
  bool LoadCompiled(const uint8_t* data, size_t size);

  // Builds the lines from the body.  On failure `errorToken` is the first
  // token of the failing statement and `errorText` its error.
  bool Analyse(CToken& errorToken, std::string& errorText);

  const std::string& GetSourcePath() const { return m_sourcePath; }
  const std::vector<CToken>& GetBody() const { return m_body; }
  bool IsAnalysed() const { return m_analysed; }

  // ---- queries (line: 0-based index; outside the lines or a line of another
  // kind answers the neutral value) ----
  int32_t GetLineCount() const { return static_cast<int32_t>(m_lines.size()); }
  int32_t GetKind(int32_t line) const;
  std::string GetText(int32_t line) const;
  int32_t GetLine(int32_t line) const;    // 1 out of range
  int32_t GetColumn(int32_t line) const;  // 1 out of range
  std::string GetCallName(int32_t line) const;
  std::string GetMessage(int32_t line) const;
  std::string GetIfFunctionName(int32_t line) const;
  std::string GetIfArgument(int32_t line) const;
  int32_t GetIfValue(int32_t line) const;
  bool IsLowercaseIf(int32_t line) const;
  bool HasLowercaseIf() const;
  // The define's value; "" when absent.
  std::string GetDefine(const std::string& key);

  // Call arguments.  Variable names resolve through the debug information's
  // named constants (when `constants` is given) and then the script's
  // globals.  IsArgumentGiven answers the resolved value kind, 0 when the
  // argument is missing or omitted or names nothing.  The getters write
  // `out` only when they answer true.
  int32_t IsArgumentGiven(int32_t line, int32_t argument, IDebugFile* constants) const;
  bool GetArgInt(int32_t line, int32_t argument, IDebugFile* constants, int32_t& out) const;
  bool GetArgFloat(int32_t line, int32_t argument, IDebugFile* constants, float& out) const;
  bool GetArgBool(int32_t line, int32_t argument, IDebugFile* constants, bool& out) const;
  bool GetArgString(int32_t line, int32_t argument, IDebugFile* constants, std::string& out) const;

private:
  ILineSyntax* LineAt(int32_t line) const;
  template <class Line>
  const Line* LineOf(int32_t line, int32_t kind) const;
  const CValueSyntax* ArgumentAt(int32_t line, int32_t argument) const;
  std::string Decode(const Codes& codes) const { return AssembleMaskedString(m_charMap, codes); }
  bool ReadDefines(CTokenAnalyser& tokens);

  std::string m_sourcePath;
  std::vector<CToken> m_body;
  bool m_analysed = false;
  std::map<Codes, Codes> m_defines;
  std::vector<common::CInterfacePtr<ILineSyntax>> m_lines;
  CCharMap m_charMap;
};

}  // namespace advengine
