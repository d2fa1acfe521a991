/*
 * Drives the loading of one definition set. Each entry point clears the remembered source, puts
 * heading lines in the log and hands the bytes to the binary or text analyser. On success it
 * empties the log and, for files and folders, remembers the source for Reload. On failure the
 * heading lines and the analyser's own lines stay in the log and are written to the debug output.
 */
#include "exdata/exanalyser.h"

#include <vector>

#include "base/file.h"
#include "base/format/format.h"
#include "base/path.h"
#include "base/sjis.h"
#include "exdata/definefactory.h"
#include "exdata/exbinary.h"
#include "exdata/exfile.h"
#include "exdata/exlog.h"
#include "exdata/text/textanalyser.h"
#include "platform/files.h"

namespace exfile {

// Each step must succeed in turn: the engine path is made native, resolved to an existing entry
// and its info read; a folder answers false.
bool IsExistingFile(const std::string& path) {
  std::string native;
  std::string resolved;
  platform::SFileInfo info;
  return filesystem::ToNativePath(path, native) && platform::ResolveExisting(native, resolved) &&
         platform::GetFileInfo(resolved, info) && !info.isFolder;
}

void CEXAnalyser::ForgetPaths() {
  m_binaryPath.clear();
  m_textFolderPath.clear();
  m_textFilePath.clear();
}

// std::exchange hands back the log and leaves an empty string in its place.
std::string CEXAnalyser::TakeLog() { return std::exchange(m_log, std::string()); }

// ---- compiled data ------------------------------------------------------------------

bool CEXAnalyser::AnalyseBinary(CDefineDataFactory& set, const uint8_t* data, size_t size) {
  CEXBinaryAnalyser binary(&m_log);
  return binary.Analyse(data, size, set);
}

bool CEXAnalyser::LoadBinaryFile(CDefineDataFactory& set, const std::string& path) {
  ForgetPaths();
  // A missing file is no failure: it is only remembered, and the log keeps whatever it held.
  if (!IsExistingFile(path)) {
    m_binaryPath = path;
    return true;
  }
  m_log.clear();
  std::vector<uint8_t> bytes;
  if (!filesystem::ReadFileToVector(path, bytes, CEXBinaryAnalyser::kMaxImageBytes)) {
    AppendLogLine(m_log, common::FormatString(SJIS("外部定義ファイル【%s】の読み込みに失敗しました。"), path.c_str()));
    FlushLogToDebug(m_log);
    return false;
  }
  // The heading lines go in before the analysis so that the binary analyser's own lines follow
  // them; a success clears them again.
  AppendLogLine(m_log, SJIS("外部定義バイナリファイルの解析に失敗しました。"));
  AppendLogLine(m_log, common::FormatString(SJIS("■%s"), path.c_str()));
  if (!AnalyseBinary(set, bytes.data(), bytes.size())) {
    FlushLogToDebug(m_log);
    return false;
  }
  m_binaryPath = path;
  m_log.clear();
  return true;
}

bool CEXAnalyser::AnalyseBinaryImage(CDefineDataFactory& set, const uint8_t* data, size_t size,
                                     const std::string& name) {
  ForgetPaths();
  m_log.clear();
  AppendLogLine(m_log, SJIS("外部定義バイナリファイルの解析に失敗しました。"));
  if (!name.empty())
    AppendLogLine(m_log, common::FormatString(SJIS("■%s"), name.c_str()));
  if (!AnalyseBinary(set, data, size)) {
    FlushLogToDebug(m_log);
    return false;
  }
  m_log.clear();
  return true;
}

// ---- text -------------------------------------------------------------------------------

bool CEXAnalyser::LoadTextFile(CDefineDataFactory& set, const std::string& path, IDebugFile* service) {
  // The service is stored and the paths are forgotten even when the extension check below turns
  // the file away.
  m_service = service;
  ForgetPaths();
  const std::string extension = common::GetExtensionLower(path);
  if (extension != "txtex" && extension != "txt")
    return true;
  m_log.clear();
  AppendLogLine(m_log, SJIS("外部定義ファイルの解析に失敗しました。"));
  AppendLogLine(m_log, std::string());
  AppendLogLine(m_log, common::FormatString(SJIS("■%s"), path.c_str()));
  CEXTextAnalyser text(&m_log);
  if (!text.AnalyseFile(path, set, service)) {
    FlushLogToDebug(m_log);
    return false;
  }
  m_textFilePath = path;
  m_log.clear();
  return true;
}

bool CEXAnalyser::LoadTextFolder(CDefineDataFactory& set, const std::string& folder, IDebugFile* service) {
  m_service = service;
  ForgetPaths();
  // Each file forgets the paths and clears the log again, so after a failure nothing is remembered
  // and the log holds only the failing file's lines. The folder is remembered only once every file
  // has loaded, and Reload prefers it to the file path the last file left behind.
  for (const std::string& path : filesystem::ListFilesRecursive(folder)) {
    if (!LoadTextFile(set, path, service))
      return false;
  }
  m_textFolderPath = folder;
  return true;
}

bool CEXAnalyser::AnalyseTextString(CDefineDataFactory& set, const std::string& text, IDebugFile* service) {
  // The string's bytes are passed as they are; the size leaves out the terminating NUL.
  return AnalyseTextImage(set, reinterpret_cast<const uint8_t*>(text.data()), text.size(), service);
}

bool CEXAnalyser::AnalyseTextImage(CDefineDataFactory& set, const uint8_t* data, size_t size, IDebugFile* service) {
  m_service = service;
  ForgetPaths();
  m_log.clear();
  AppendLogLine(m_log, SJIS("外部定義ファイル【バイナリ】の解析に失敗しました。"));
  CEXTextAnalyser text(&m_log);
  if (!text.AnalyseImage(data, size, set, service)) {
    FlushLogToDebug(m_log);
    return false;
  }
  m_log.clear();
  return true;
}

// ---- reload ------------------------------------------------------------------------------

bool CEXAnalyser::Reload(CDefineDataFactory& set) {
  // Each path is copied before the call, because the loader's ForgetPaths clears the very member a
  // reference would point at.
  if (!m_binaryPath.empty())
    return LoadBinaryFile(set, std::string(m_binaryPath));
  if (!m_textFolderPath.empty())
    return LoadTextFolder(set, std::string(m_textFolderPath), m_service);
  if (!m_textFilePath.empty())
    return LoadTextFile(set, std::string(m_textFilePath), m_service);
  return true;
}

}  // namespace exfile
