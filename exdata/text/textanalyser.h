// Analysis of one EX text (Shift-JIS) into a definition set: lexing,
// preprocessing and the definition grammar.  Short-lived: made on the stack
// for one analysis, it holds only the analysis log it writes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IDebugFile;

namespace exfile {

class CDefineDataFactory;

class CEXTextAnalyser {
public:
  explicit CEXTextAnalyser(std::string* log) : m_log(log) {}
  virtual ~CEXTextAnalyser() = default;

  // The script constants ("::name") come from `constants`; null leaves them
  // unresolved.  True when the text was read without error; definitions
  // entered before a failure stay in the set.
  bool AnalyseFile(const std::string& path, CDefineDataFactory& set, IDebugFile* constants);
  // A text in memory: "#include" is not expanded (there is no folder).
  bool AnalyseImage(const uint8_t* data, size_t size, CDefineDataFactory& set, IDebugFile* constants);

private:
  std::string* m_log;
};

}  // namespace exfile
