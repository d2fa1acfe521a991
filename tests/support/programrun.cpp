#include "tests/support/programrun.h"

#include <sys/wait.h>

#include <cstdio>

namespace testsupport {

SProgramRun RunProgramIn(const std::string& folder, const std::string& program, const std::string& arguments,
                         const std::string& documents, const std::string& extraEnvironment) {
  const std::string command = "cd '" + folder + "' && XDG_DOCUMENTS_DIR='" + documents + "' " + extraEnvironment +
                              " '" + program + "' " + arguments + " 2>&1";
  SProgramRun result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return result;
  char buffer[4096];
  size_t count = 0;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, count);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testsupport
