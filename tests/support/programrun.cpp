#include "tests/support/programrun.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

CWriterProcess::~CWriterProcess() { Kill(); }

bool CWriterProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
  Kill();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0)
    return false;
  m_child = fork();
  if (m_child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  m_output = out[0];
  return m_child > 0;
}

int32_t CWriterProcess::ReadSaved() {
  std::string line;
  char c = 0;
  while (m_output >= 0 && read(m_output, &c, 1) == 1) {
    if (c == '\n')
      return line.rfind("saved ", 0) == 0 ? std::stoi(line.substr(6)) : 0;
    line.push_back(c);
  }
  return 0;
}

bool CWriterProcess::Kill() {
  bool killed = false;
  if (m_child > 0) {
    ::kill(m_child, SIGKILL);
    int status = 0;
    killed = waitpid(m_child, &status, 0) == m_child && WIFSIGNALED(status);
  }
  if (m_output >= 0)
    close(m_output);
  m_child = -1;
  m_output = -1;
  return killed;
}

}  // namespace testsupport
