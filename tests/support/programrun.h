// Runs a program as a child process in a folder, with a private documents
// folder (where the save folders go), and collects its exit status and
// everything it wrote to standard output and standard error.
#pragma once

#include <string>

namespace testsupport {

struct SProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string output;
};

// The paths must hold no single quotes (temporary folders made by mkdtemp
// hold none); `extraEnvironment` is "NAME='value' ..." put before the
// program.
SProgramRun RunProgramIn(const std::string& folder, const std::string& program, const std::string& arguments,
                         const std::string& documents, const std::string& extraEnvironment = "");

}  // namespace testsupport
