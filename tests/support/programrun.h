// Runs a program as a child process in a folder, with a private documents
// folder (where the save folders go), and collects its exit status and
// everything it wrote to standard output and standard error.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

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

// A child process that reports its progress as "saved N" lines on standard
// output; a test lets it work, then kills it in the middle of a write.
class CWriterProcess {
public:
  CWriterProcess() = default;
  ~CWriterProcess();  // kills a child still running
  CWriterProcess(const CWriterProcess&) = delete;
  CWriterProcess& operator=(const CWriterProcess&) = delete;

  // Starts `program` with the arguments; false when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& arguments);
  // The N of the next "saved N" line; 0 when the output ends first.
  int32_t ReadSaved();
  // Kills the child and waits for it; true when the kill ended it.
  bool Kill();

private:
  pid_t m_child = -1;
  int m_output = -1;
};

}  // namespace testsupport
