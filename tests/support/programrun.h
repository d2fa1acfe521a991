// Runs a program (the engine executable) in a folder and collects what it
// writes, for end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct SProgramRun {
  int status = -1;     // the exit status; -1 when the program did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs `program arguments` in `folder` with `home` as its home: HOME, the
// documents folder and the XDG configuration, data, cache and state folders
// all lie below it, so the program reads and writes nothing of the user's.
// The paths must hold no shell characters (the tests' temporary folders,
// made by mkdtemp, do not).
SProgramRun RunProgramIn(const std::string& folder, const std::string& program, const std::string& arguments,
                         const std::string& home, const std::string& extraEnvironment = "");

// The texts an engine in console mode showed as message boxes ("system"
// ErrorBox, errors of the engine itself), in order, as written between
// their marker lines (UTF-8).
std::vector<std::string> ShownTexts(const std::string& output);

}  // namespace testsupport
