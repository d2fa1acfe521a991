// Runs a program (the engine executable) in a folder and collects what it
// writes, for end-to-end tests.
#pragma once

#include <string>

namespace testsupport {

struct SProgramRun {
  int status = -1;     // the exit status; -1 when the program did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs `program arguments` in `folder` with a private documents folder; the
// paths must hold no shell characters (the tests' temporary folders, made
// by mkdtemp, do not).
SProgramRun RunProgramIn(const std::string& folder, const std::string& program, const std::string& arguments,
                         const std::string& documents, const std::string& extraEnvironment = "");

}  // namespace testsupport
