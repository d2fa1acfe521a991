/*
 * Keeps named text logs in memory for the log viewer, each with an optional auto-save file name.
 * Log 0 is the viewer's own log, made by the constructor, and CreateLog hands out the later
 * indices. Every access to the list goes through the mutex, while files are written outside it
 * from a copy of the text. WriteLogFile places a file under the LOG folder of the save root taken
 * at construction, or of the current root when that one was empty. The destructor writes out every
 * log that has an auto-save name.
 */
#include "devtools/pluginhost/qvlog.h"

#include "base/file.h"
#include "base/path.h"
#include "base/sjis.h"
#include "base/utility.h"
#include "interfaces/imainsystem.h"

namespace qvlogviewer {

namespace {

constexpr char kOwnLogName[] = "Orvo";
constexpr char kLogFolder[] = "LOG";

std::string CurrentSaveRoot() {
  IQeb4xPath* paths = common::Query<IQeb4xPath>(mainsystem::GetMainSystem());
  const char* saveRoot = paths != nullptr ? paths->GetSaveRoot() : nullptr;
  return saveRoot != nullptr ? saveRoot : "";
}

// A log file's name with a folder part is refused with the writers' line.
bool RefuseLogFileName(const std::string& name) {
  return filesystem::TellWriteRefusal(name, SJIS("LOGフォルダの中のファイル名ではありません"));
}

}  // namespace

bool IsPlainLogFileName(const std::string& name) {
  // These dot names would name the LOG folder itself or its parent.
  if (name.empty() || name == "." || name == "..")
    return false;
  // A slash or a colon would give a folder part or a drive part.
  if (name.find('/') != std::string::npos || name.find(':') != std::string::npos)
    return false;
  // A backslash that is a character of its own (not the second byte of a
  // two-byte character) would make a folder part.
  return common::GetFileName(name) == name;
}

std::string ToLogText(const std::string& text) {
  const std::string lines = common::ReplaceAll(text, {{"\n", "\r\n"}});
  // Example: a CR LF pair first becomes CR CR LF and the second pass folds it back to CR LF, so
  // text already in CR LF keeps single pairs while a lone LF becomes CR LF.
  return common::ReplaceAll(lines, {{"\r\r", "\r"}});
}

CQVLog::CQVLog() : m_saveRoot(CurrentSaveRoot()) { m_ownLog = CreateLog(kOwnLogName); }

CQVLog::~CQVLog() {
  for (const SLog& log : m_logs) {
    if (!log.autoSaveFile.empty())
      WriteLogFile(log.autoSaveFile, log.text);
  }
}

int32_t CQVLog::CreateLog(const char* name) {
  std::lock_guard<std::mutex> guard(m_lock);
  // A null name becomes empty. The returned index is the log's lasting handle, since logs are
  // never removed.
  m_logs.push_back(SLog{name != nullptr ? name : "", {}, {}});
  return static_cast<int32_t>(m_logs.size() - 1);
}

void CQVLog::Write(int32_t log, const char* text) {
  if (text == nullptr)
    return;
  // The conversion runs before the lock is taken, and text sent to an index out of range is
  // dropped.
  const std::string appended = ToLogText(text);
  std::lock_guard<std::mutex> guard(m_lock);
  if (InRange(log))
    m_logs[static_cast<size_t>(log)].text += appended;
}

void CQVLog::Clear(int32_t log) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (InRange(log))
    m_logs[static_cast<size_t>(log)].text.clear();
}

bool CQVLog::SaveToFile(int32_t log, const char* fileName) {
  std::string text;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!InRange(log))
      return false;
    // The text is copied under the lock so that the file write does not hold it.
    text = m_logs[static_cast<size_t>(log)].text;
  }
  return fileName != nullptr && WriteLogFile(fileName, text);
}

bool CQVLog::SetAutoSaveFile(int32_t log, const char* fileName) {
  if (fileName == nullptr)
    return false;
  // The name is checked both when it is set and when it is written, so a bad name is refused as
  // soon as it is set.
  if (!IsPlainLogFileName(fileName))
    return RefuseLogFileName(fileName);
  std::lock_guard<std::mutex> guard(m_lock);
  if (!InRange(log))
    return false;
  m_logs[static_cast<size_t>(log)].autoSaveFile = fileName;
  return true;
}

bool CQVLog::ClearAutoSaveFile(int32_t log) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!InRange(log))
    return false;
  m_logs[static_cast<size_t>(log)].autoSaveFile.clear();
  return true;
}

void CQVLog::WriteDebugText(const char* text) { Write(m_ownLog, text); }

std::vector<CQVLog::SLog> CQVLog::GetLogs() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_logs;
}

bool CQVLog::WriteLogFile(const std::string& fileName, const std::string& text) {
  if (!IsPlainLogFileName(fileName))
    return RefuseLogFileName(fileName);
  const std::string saveRoot = m_saveRoot.empty() ? CurrentSaveRoot() : m_saveRoot;
  if (saveRoot.empty())
    return false;
  // A script names the file: it is written as every file a script names, so
  // a "LOG" folder that is a link leading out sends nothing where it points.
  const std::string folder = common::AddTrailingBackslash(saveRoot) + kLogFolder;
  if (!filesystem::CreateConfinedFolder(folder))
    return false;
  return filesystem::WriteConfinedFile(folder + "\\" + fileName, text.data(), static_cast<int64_t>(text.size()));
}

}  // namespace qvlogviewer
