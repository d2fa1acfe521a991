#include "tests/support/programrun.h"

#include <sys/wait.h>

#include <cstdio>

namespace testsupport {

SProgramRun RunProgramIn(const std::string& folder, const std::string& program, const std::string& arguments,
                         const std::string& home, const std::string& extraEnvironment) {
  const std::string environment = "HOME='" + home + "' XDG_DOCUMENTS_DIR='" + home + "' XDG_CONFIG_HOME='" + home +
                                  "/.config' XDG_DATA_HOME='" + home + "/.local/share' XDG_CACHE_HOME='" + home +
                                  "/.cache' XDG_STATE_HOME='" + home + "/.local/state' ";
  const std::string command =
      "cd '" + folder + "' && " + environment + extraEnvironment + " '" + program + "' " + arguments + " 2>&1";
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

std::vector<std::string> ShownTexts(const std::string& output) {
  // Each debug line is followed by an empty one on standard output.
  const std::string start = ".============== usernotice::Error 出力開始\n\n";
  const std::string end = "\n\n.============== usernotice::Error 出力終了";
  std::vector<std::string> shown;
  for (size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1)) {
    const size_t text = at + start.size();
    const size_t stop = output.find(end, text);
    if (stop == std::string::npos)
      break;
    shown.push_back(output.substr(text, stop - text));
  }
  return shown;
}

}  // namespace testsupport
