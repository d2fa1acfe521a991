// Everything the machine keeps for saving: the save-file access (container,
// compressor and decompressor) and the resume store with its memory files,
// and the operations the "system" and "Qeb43VM" libraries reach through the
// machine.  The machine owns one for its life; a restart makes a new one, so
// memory files never outlive the machine that wrote them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/save/resumestate.h"
#include "vm/save/savefileaccess.h"

namespace qeb43vm {

class CAinFile;
class CPageTable;

class CMachineSaves {
public:
  CMachineSaves() = default;
  CMachineSaves(const CMachineSaves&) = delete;
  CMachineSaves& operator=(const CMachineSaves&) = delete;

  CSaveFileAccess& Access() { return m_access; }
  CResumeStore& Store() { return m_store; }

  // At the machine's start: no suspended state survives a start.
  void DeleteSuspendFile() { m_store.Delete(SuspendFileName()); }
  // At shutdown: every later read or write fails.
  void Shutdown() { m_access.ReleaseCodecs(); }

  // Group saves; an empty group name is refused (false, count 0) and writes
  // nothing.
  bool SaveGlobalGroup(const CAinFile& image, CPageTable& pages, const std::string& key, const std::string& file,
                       const std::string& group, int32_t& count);
  bool LoadGlobalGroup(const CAinFile& image, CPageTable& pages, const std::string& key, const std::string& file,
                       const std::string& group, int32_t& count);
  bool WriteSaveLog(const CAinFile& image, CPageTable& pages, const std::string& key, const std::string& file,
                    const std::string& log);
  bool ReadSaveLog(const CAinFile& image, CPageTable& pages, const std::string& key, const std::string& file,
                   std::string& log);

  // Save files of any kind, memory names included.
  bool ExistSaveFile(const std::string& name) { return m_store.Exists(name); }
  bool RemoveSaveFile(const std::string& name) { return m_store.Delete(name); }
  bool CopySaveFile(const std::string& destination, const std::string& source) {
    return m_store.Copy(destination, source);
  }

  // The comment list of a resume file.
  bool WriteResumeComments(const std::string& key, const std::string& file, const std::vector<std::string>& comments) {
    return qeb43vm::WriteResumeComments(file, key, comments, m_store);
  }
  bool ReadResumeComments(const std::string& key, const std::string& file, std::vector<std::string>& comments) {
    return qeb43vm::ReadResumeComments(file, key, comments, m_store);
  }

  // The error report's dump of the last memory resume state.
  bool WriteDump() { return WriteDumpFile(m_store); }

private:
  CSaveFileAccess m_access;
  CResumeStore m_store{m_access};
};

}  // namespace qeb43vm
