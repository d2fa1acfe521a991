#include "exdata/text/textanalyser.h"

#include "exdata/exlog.h"

namespace exfile {

// EX texts are not read yet: every text fails with one log line.
bool CEXTextAnalyser::AnalyseFile(const std::string&, CDefineDataFactory&, IDebugFile*) {
  AppendLogLine(*m_log, "EX text is not supported yet");
  return false;
}

bool CEXTextAnalyser::AnalyseImage(const uint8_t*, size_t, CDefineDataFactory&, IDebugFile*) {
  AppendLogLine(*m_log, "EX text is not supported yet");
  return false;
}

}  // namespace exfile
