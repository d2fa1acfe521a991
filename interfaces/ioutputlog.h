// The log store of the log-viewer link: named logs that scripts (the
// "OutputLog" library) and the debug output append to, which the log-viewer
// tool shows and which can be saved as files.  The main system answers it
// only while the log-viewer tool is present; without it the logs are
// skipped.
//
// Texts are Shift-JIS.  Appended text has every LF made CR LF (a CR LF stays
// as it was).  A log index outside the store is ignored; the operations with
// a result then answer false.  File names are plain names of a file in the
// folder "LOG" under the save root: a name with a folder part or ".." is
// refused.
#pragma once

#include <cstdint>

#include "base/globals/outputlogsink.h"
#include "base/interfaceid.h"

class IOutputLog : public IOutputLogSink {
public:
  // A new, empty log; its index (the count of logs before it).
  virtual int32_t CreateLog(const char* name) = 0;
  // Appends to a log.  (Write of the sink, one text, is WriteDebugText.)
  using IOutputLogSink::Write;
  virtual void Write(int32_t log, const char* text) = 0;
  virtual void Clear(int32_t log) = 0;
  // Writes the log's text to "LOG\<fileName>" under the save root.
  virtual bool SaveToFile(int32_t log, const char* fileName) = 0;
  // The file the log is saved to when the store goes; ClearAutoSaveFile
  // forgets it.
  virtual bool SetAutoSaveFile(int32_t log, const char* fileName) = 0;
  virtual bool ClearAutoSaveFile(int32_t log) = 0;
  // Appends to the store's own log "Orvo" (the debug output).
  virtual void WriteDebugText(const char* text) = 0;
};

TAZRE_INTERFACE_ID(IOutputLog, "{7CF012DE-5DC3-46C3-A20B-3CACB2786835}");
