// Writes fixture game folders for tests: a fresh temporary folder holding
// "TazreStart.ini", the program file and whatever else a test adds, removed
// again when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/tempfolder.h"

namespace testsupport {

class CGameFolder : public CTempFolder {
public:
  // Makes an empty, uniquely named folder under the system's temporary folder.
  CGameFolder() : CTempFolder("tazre-game") {}

  // Writes a file below the folder (a relative UTF-8 path with "/"); folders
  // on the way are made.
  void WriteFile(const std::string& relativePath, const std::string& bytes) const { PutText(relativePath, bytes); }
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

  // A BootName no other test process uses.
  static std::string UniqueBootName(const std::string& stem);
};

}  // namespace testsupport
