/*
 * Builds the EX analysis log one LF-ended line at a time and writes it to the debug output.
 */
#include "exdata/exlog.h"

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"

namespace exfile {

void AppendLogLine(std::string& log, const std::string& text) {
  log += text;
  log += '\n';
}

void AppendLineError(std::string& log, const std::string& message, int line) {
  AppendLogLine(log, common::FormatString(SJIS("　%4d行目: %s"), line, message.c_str()));
}

// The extra LF leaves a blank line after the log's last line.
void FlushLogToDebug(const std::string& log) { DebugPrint(log + "\n"); }

}  // namespace exfile
