// Writes fixture game folders for tests: a fresh temporary folder holding
// "TazreStart.ini", the program file and whatever else a test adds, removed
// again when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/programrun.h"
#include "tests/support/tempfolder.h"

namespace testsupport {

class CGameFolder : public CTempFolder {
public:
  // Makes an empty, uniquely named folder under the system's temporary
  // folder; its name begins with the stem (UTF-8).
  CGameFolder() : CTempFolder("tazre-game") {}
  explicit CGameFolder(const std::string& stem) : CTempFolder(stem) {}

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

// One game run end to end by the engine executable in console mode
// ("-C=1"), headless: the game folder, whose "TazreStart.ini" names a
// BootName of its own, and a home folder of the run's own (see
// RunProgramIn).
struct SConsoleRun : SProgramRun {
  std::vector<std::string> shown;  // ShownTexts of the output
};

// The environment of a console game's run (RunProgramIn's form, ending
// with a space): headless whatever the test's own environment, with no
// window, no sound device and the software GL the graphics tests use.
extern const char* const kHeadlessEnvironment;

class CConsoleGame {
public:
  // `settings` are further lines of "TazreStart.ini" (UTF-8); the game
  // folder's name begins with `folderStem`.
  explicit CConsoleGame(const std::string& stem, const std::string& settings = "",
                        const std::string& folderStem = "tazre-game");

  const CGameFolder& Folder() const { return m_game; }
  const CGameFolder& Home() const { return m_home; }
  // Writes the program as "code.ain" (see CGameFolder::WriteProgram) and
  // runs the game; status -1 with the assembler's message as the output
  // when the source is wrong.
  SConsoleRun Run(const std::string& executable, const std::string& source,
                  const std::string& extraEnvironment = "") const;

private:
  CGameFolder m_game;
  CGameFolder m_home;
};

// Assembler snippets of programs that show their results in console mode.
namespace consoleprogram {

// A whole program: the "system" and "Qeb43VM" libraries, the declarations
// (libraries, globals, functions) and a main function that runs `body` and
// then ends the game with status 0.
std::string MainProgram(const std::string& declarations, const std::string& body);
// A step of a main function's body and the texts it shows; a body made of
// steps, and what it shows, in order.
struct SStep {
  std::string code;
  std::vector<std::string> shown;
};
std::string BodyOf(const std::vector<SStep>& steps);
std::vector<std::string> ShownBy(const std::vector<SStep>& steps);
// Shows the string on the stack with "system" ErrorBox (its answer dropped).
std::string Show();
// Shows the int or the bool ("true"/"false") on the stack.
std::string ShowInt();
std::string ShowBool();
// Pops the top word into global slot `index`.
std::string StoreGlobal(int index);
// Pushes a reference to global slot `index`: two words, as a "ref int",
// "ref float" or "ref bool" argument takes them.
std::string RefGlobal(int index);
// Pushes the word global slot `index` holds: an int, or the page of an
// array or a string (so also a "ref string" or "ref array" argument).
std::string PushGlobal(int index);
// Shows global string `index`, or element `element` of global string array
// `index` (a copy of it: the call consumes its argument).
std::string ShowGlobalString(int index);
std::string ShowStringElement(int index, int element);

}  // namespace consoleprogram

}  // namespace testsupport
