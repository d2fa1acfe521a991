// The log store: the logs of the "OutputLog" library and of the debug output
// (its own log "Orvo", index 0), which the log-viewer tool reads.  Logs with
// an auto-save name are written to "LOG" under the save root when the store
// goes.  Texts are kept as appended, every line ending in CR LF.  Log files
// and the "LOG" folder are written as every file a script names is
// (filesystem::WriteConfinedFile): a "LOG" folder that is a link leading out
// of the places scripts write is refused with a debug line, as is a name
// with a folder part.
//
// The debug output may write from any thread, so the logs are kept under a
// lock of their own.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/interface.h"
#include "interfaces/ioutputlog.h"

namespace qvlogviewer {

// Whether `name` may name a log file: not empty, no folder part ("\" outside
// a two-byte character, "/" or ":"), not "." or "..".
bool IsPlainLogFileName(const std::string& name);
// The text as it is appended: LF becomes CR LF, then CR CR becomes CR.
std::string ToLogText(const std::string& text);

class CQVLog final : public common::SuicideRefCounter<IOutputLog> {
public:
  struct SLog {
    std::string name;
    std::string autoSaveFile;
    std::string text;
  };

  CQVLog();
  ~CQVLog() override;

  using IOutputLog::Write;
  void Write(const char* text) override { WriteDebugText(text); }
  int32_t CreateLog(const char* name) override;
  void Write(int32_t log, const char* text) override;
  void Clear(int32_t log) override;
  bool SaveToFile(int32_t log, const char* fileName) override;
  bool SetAutoSaveFile(int32_t log, const char* fileName) override;
  bool ClearAutoSaveFile(int32_t log) override;
  void WriteDebugText(const char* text) override;

  // A copy of every log, in index order.
  std::vector<SLog> GetLogs();

private:
  bool InRange(int32_t log) const { return log >= 0 && static_cast<size_t>(log) < m_logs.size(); }
  bool WriteLogFile(const std::string& fileName, const std::string& text);

  // The save root as the store was made: the main system may be gone by the
  // time the last reference goes and the auto-save logs are written.
  std::string m_saveRoot;

  std::mutex m_lock;
  std::vector<SLog> m_logs;
  int32_t m_ownLog = 0;
};

}  // namespace qvlogviewer
