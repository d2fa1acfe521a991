#include "tests/support/gamefolder.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/file.h"
#include "base/sjis.h"
#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"
#include "tests/support/fakevmhost.h"

namespace testsupport {
namespace {

std::string LittleEndian(int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

}  // namespace

void CGameFolder::WriteStartIni(const std::string& utf8Text) const {
  std::string sjis;
  common::UTF8ToSJIS(sjis, utf8Text);
  WriteFile("TazreStart.ini", sjis);
}

const char* const CGameFolder::kMinimalProgram =
    "library system\n"
    "  function ResumeSave bool string string ref int\n"
    "  function ResumeLoad void string string\n"
    "  function PumpMessages void\n"
    "  function ExitGame void int\n"
    "end\n"
    "main Main\n"
    "func Main void\n"
    "  Push 0\n"
    "  CallHll system ExitGame 0\n"
    "Forever:\n"
    "  Jump Forever\n"
    "end\n";

bool CGameFolder::WriteProgram(const std::string& name, const std::string& source, std::string* error) const {
  ainwriter::SProgram program;
  std::string message;
  // Every program declares the script functions the machine requires.
  const bool hasRequired = source.find("func message ") != std::string::npos;
  const std::string full = hasRequired ? source : std::string(fakevmhost::RequiredFunctionsSource()) + source;
  if (!ainassembler::Assemble(full, program, message)) {
    if (error)
      *error = message;
    return false;
  }
  const ainwriter::Bytes bytes = ainwriter::WriteFile(program);
  WriteFile(name, std::string(bytes.begin(), bytes.end()));
  return true;
}

void CGameFolder::WriteSaveFolderSetting(const std::string& tag, int32_t version, int32_t mode) const {
  WriteFile("InstallInfo/SaveFolderSetting.ini", tag + LittleEndian(version) + LittleEndian(mode));
}

std::string CGameFolder::UniqueBootName(const std::string& stem) {
  static int counter = 0;
  return stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace testsupport
