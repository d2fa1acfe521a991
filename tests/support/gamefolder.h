// Writes fixture game folders for tests: a fresh temporary folder holding
// "TazreStart.ini", the program file and whatever else a test adds, removed
// again when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class CGameFolder {
public:
  // Makes an empty, uniquely named folder under the system's temporary folder.
  CGameFolder();
  ~CGameFolder();
  CGameFolder(const CGameFolder&) = delete;
  CGameFolder& operator=(const CGameFolder&) = delete;

  // The folder as a UTF-8 host path (no trailing slash) and in engine form
  // (Shift-JIS, backslashes, no trailing backslash).
  const std::string& HostPath() const { return m_hostPath; }
  std::string EnginePath() const;

  // Writes a file below the folder (a relative UTF-8 path with "/"); folders
  // on the way are made.
  void WriteFile(const std::string& relativePath, const std::string& bytes) const;
  // "TazreStart.ini" from UTF-8 text, converted to Shift-JIS.
  void WriteStartIni(const std::string& utf8Text) const;
  // A compiled program assembled from the source (see ainassembler.h); the
  // default is a program whose main function returns at once.  False with
  // the assembler's message when the source is wrong.
  bool WriteProgram(const std::string& name = "code.ain", const std::string& source = kMinimalProgram,
                    std::string* error = nullptr) const;
  static const char* const kMinimalProgram;
  // "InstallInfo/SaveFolderSetting.ini" with the given tag, version and mode.
  void WriteSaveFolderSetting(const std::string& tag, int32_t version, int32_t mode) const;
  void MakeFolder(const std::string& relativePath) const;
  bool Exists(const std::string& relativePath) const;

  // A BootName no other test process uses.
  static std::string UniqueBootName(const std::string& stem);

private:
  std::string m_hostPath;
};

// Sets an environment variable for one scope and restores the old value.
class CScopedEnvironment {
public:
  CScopedEnvironment(const std::string& name, const std::string& value);
  ~CScopedEnvironment();
  CScopedEnvironment(const CScopedEnvironment&) = delete;
  CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
  std::string m_name;
  std::string m_old;
  bool m_hadOld = false;
};

}  // namespace testsupport
