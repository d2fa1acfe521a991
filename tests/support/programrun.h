// Runs a program of the build (tazrerun) as a separate process, the way a
// player starts it: in a folder, with the test's environment changed as
// asked, standard output and error collected together.  The test may watch
// the output as it arrives and send the program a signal (the window
// system's close request reaches a program through SIGTERM).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct SProgramStart {
  std::string program;
  std::vector<std::string> arguments;
  std::string folder;                                    // the current folder of the program
  std::vector<std::pair<std::string, std::string>> set;  // variables added or replaced
  std::vector<std::string> unset;                        // variables removed
  // Called with all output so far after each read; a signal number it
  // returns is sent to the program (0: none).
  std::function<int(const std::string& output)> watch;
  // Then the program is killed. This only guards against a hang: a
  // sanitizer build on a busy machine can take minutes for a long program
  // (over five were seen with every core busy twice over).
  int timeoutSeconds = 900;
};

struct SProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string output;
  int64_t peakResidentBytes = 0;  // the program's own peak resident size
};

SProgramRun RunProgram(const SProgramStart& start);

// The short form: runs `program` in `folder` with `home` as its home: HOME,
// the documents folder and the XDG configuration, data, cache and state
// folders all lie below it, so the program reads and writes nothing of the
// user's.  `arguments` are separated by spaces; `extraEnvironment` holds
// NAME=value entries separated by spaces (a value may be wrapped in single
// quotes).
SProgramRun RunProgramIn(const std::string& folder, const std::string& program, const std::string& arguments,
                         const std::string& home, const std::string& extraEnvironment = "");

// The texts an engine in console mode showed as message boxes ("system"
// ErrorBox, errors of the engine itself), in order, as written between
// their marker lines (UTF-8).
std::vector<std::string> ShownTexts(const std::string& output);

}  // namespace testsupport
