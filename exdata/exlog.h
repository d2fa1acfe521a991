// The EX analysis log: one byte string of LF-ended lines, owned by the
// analyser of a definition set.  Every step of an analysis, binary or text,
// appends its error lines here; the log is shown to the user when a reader
// cannot be made, and written to the debug output whenever an analysis fails.
#pragma once

#include <string>

namespace exfile {

// Appends text and "\n".
void AppendLogLine(std::string& log, const std::string& text);
// Appends "　%4d行目: %s" (a full-width space first) from the line and the
// message, then "\n".
void AppendLineError(std::string& log, const std::string& message, int line);
// Writes the log followed by "\n" to the debug output.
void FlushLogToDebug(const std::string& log);

}  // namespace exfile
