/*
 * Fills a test game folder and runs the engine on it. It writes a Shift-JIS start file, programs
 * assembled from text, and a save-folder settings file. CConsoleGame writes a start file with a
 * unique boot name; Run then assembles the source into code.ain and starts the executable headless
 * with its own home folder, collecting the output and the shown texts. The consoleprogram
 * functions build assembler fragments that a test joins into Main's body.
 */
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

// Low byte first: 258 gives 02 01 00 00.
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
  // The tag's bytes are followed directly by version and mode, 4 bytes each, with no length or
  // separator.
  WriteFile("InstallInfo/SaveFolderSetting.ini", tag + LittleEndian(version) + LittleEndian(mode));
}

std::string CGameFolder::UniqueBootName(const std::string& stem) {
  static int counter = 0;
  // The process id and counter keep names apart across calls and across concurrent test processes:
  // stem "t" on the third call in process 4242 gives "t-4242-3".
  return stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

CConsoleGame::CConsoleGame(const std::string& stem, const std::string& settings, const std::string& folderStem)
    : m_game(folderStem) {
  // The settings text follows the GameName and BootName lines, so it needs its own line breaks.
  m_game.WriteStartIni("GameName = \"" + stem + "\"\nBootName = \"" + CGameFolder::UniqueBootName(stem) + "\"\n" +
                       settings);
}

// The trailing space keeps the first extra assignment apart from the last of these.
const char* const kHeadlessEnvironment =
    "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_GL_VERSION_OVERRIDE=3.3 "
    "MESA_GLSL_VERSION_OVERRIDE=330 LIBGL_ALWAYS_SOFTWARE=1 ";

SConsoleRun CConsoleGame::Run(const std::string& executable, const std::string& source,
                              const std::string& extraEnvironment) const {
  SConsoleRun run;
  // If assembly fails, output holds the assembler message, the other fields keep their defaults,
  // and nothing is started.
  if (!m_game.WriteProgram("code.ain", source, &run.output))
    return run;
  // Only the SProgramRun part of run is replaced; shown is derived from the output afterwards.
  static_cast<SProgramRun&>(run) = RunProgramIn(m_game.HostPath(), executable, "-C=1", m_home.HostPath(),
                                                std::string(kHeadlessEnvironment) + extraEnvironment);
  run.shown = ShownTexts(run.output);
  return run;
}

namespace consoleprogram {

std::string MainProgram(const std::string& declarations, const std::string& body) {
  // ExitGame stops the machine: the loop after it never runs.
  return std::string(fakevmhost::SystemLibrariesSource()) + declarations + "main Main\nfunc Main void\n" + body +
         "  Push 0\n  CallHll system ExitGame 0\nForever:\n  Jump Forever\nend\n";
}
std::string BodyOf(const std::vector<SStep>& steps) {
  std::string body;
  for (const SStep& step : steps)
    body += step.code;
  return body;
}
// Step order matches BodyOf, so the expected texts line up with the order in which the code shows
// them.
std::vector<std::string> ShownBy(const std::vector<SStep>& steps) {
  std::vector<std::string> shown;
  for (const SStep& step : steps)
    shown.insert(shown.end(), step.shown.begin(), step.shown.end());
  return shown;
}
std::string Show() { return "  CallHll system ErrorBox 0\n  Pop\n"; }
std::string ShowInt() { return "  ToString 10\n" + Show(); }
std::string ShowBool() { return "  ToString 47\n" + Show(); }
std::string StoreGlobal(int index) {
  return "  PushGlobalPage\n  Push " + std::to_string(index) + "\n  Rotate 3 2\n  Assign 1\n  Pop\n";
}
std::string RefGlobal(int index) { return "  PushGlobalPage\n  Push " + std::to_string(index) + "\n"; }
// RefGlobal's page and index followed by Ref 1.
std::string PushGlobal(int index) { return RefGlobal(index) + "  Ref 1\n"; }
std::string ShowGlobalString(int index) { return PushGlobal(index) + "  PageCopy\n" + Show(); }
std::string ShowStringElement(int index, int element) {
  return PushGlobal(index) + "  Push " + std::to_string(element) + "\n  Ref 1\n  PageCopy\n" + Show();
}

}  // namespace consoleprogram

}  // namespace testsupport
