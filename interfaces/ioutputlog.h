// The log list of the log-viewer link: named logs that scripts, the debug
// output and the profiler append to, which the development environment's log
// viewer shows and which can be saved as files.  The main system answers it
// only while the log viewer is present; without it the logs are skipped.
//
// Write (of the debug output's sink) appends to the default log.  Texts are
// Shift-JIS; appended texts get their line ends as "\r\n".  A log number
// outside the list is ignored (the operations with a result answer false).
#pragma once

#include <cstdint>

#include "base/globals/outputlogsink.h"
#include "base/interfaceid.h"

class IOutputLog : public IOutputLogSink {
public:
  // A new, empty log; its number (the count of logs before it).
  virtual int32_t CreateLog(const char* name) = 0;
  virtual void AppendLog(int32_t log, const char* text) = 0;
  virtual void ClearLog(int32_t log) = 0;
  // Writes the log's text to the folder "LOG" under the save root.
  virtual bool SaveLog(int32_t log, const char* fileName) = 0;
  virtual bool AppendSecondText(int32_t log, const char* text) = 0;
  virtual bool ClearSecondText(int32_t log) = 0;
};

TAZRE_INTERFACE_ID(IOutputLog, "{7CF012DE-5DC3-46C3-A20B-3CACB2786835}");
