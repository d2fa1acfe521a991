// A program run in a child process with its output collected.
#include "tests/support/programrun.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

// The test's environment with the changes asked for, made before the fork
// (the child of a threaded process may only call what is safe there).
std::vector<std::string> ChildEnvironment(const SProgramStart& start) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    bool dropped = false;
    for (const std::string& unset : start.unset)
      dropped = dropped || name == unset;
    for (const auto& set : start.set)
      dropped = dropped || name == set.first;
    if (!dropped)
      entries.push_back(text);
  }
  for (const auto& [name, value] : start.set)
    entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

SProgramRun RunProgram(const SProgramStart& start) {
  SProgramRun run;
  std::vector<std::string> environment = ChildEnvironment(start);
  std::vector<char*> envp;
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(start.program.c_str()));
  for (const std::string& argument : start.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0)
    return run;
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return run;
  }
  if (child == 0) {
    dup2(pipeEnds[1], 1);
    dup2(pipeEnds[1], 2);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (chdir(start.folder.c_str()) != 0)
      _exit(126);
    // A test runner may ignore signals; the program gets the defaults.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    execve(start.program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(start.timeoutSeconds);
  bool killed = false;
  for (;;) {
    pollfd readable{pipeEnds[0], POLLIN, 0};
    const int ready = poll(&readable, 1, 100);
    if (ready > 0) {
      char buffer[4096];
      const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
      if (count <= 0)
        break;  // the program closed its output: it has ended
      run.output.append(buffer, static_cast<size_t>(count));
      if (start.watch) {
        if (const int signalNumber = start.watch(run.output))
          kill(child, signalNumber);
      }
    }
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      killed = true;
    }
  }
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  return run;
}

namespace {

std::vector<std::string> SplitSpaces(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : text) {
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (c == ' ' && !quoted) {
      if (!word.empty())
        words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

}  // namespace

SProgramRun RunProgramIn(const std::string& folder, const std::string& program, const std::string& arguments,
                         const std::string& documents, const std::string& extraEnvironment) {
  SProgramStart start;
  start.program = program;
  start.arguments = SplitSpaces(arguments);
  start.folder = folder;
  start.set.emplace_back("XDG_DOCUMENTS_DIR", documents);
  for (const std::string& entry : SplitSpaces(extraEnvironment)) {
    const size_t equals = entry.find('=');
    if (equals != std::string::npos)
      start.set.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return RunProgram(start);
}

std::vector<std::string> ShownTexts(const std::string& output) {
  std::vector<std::string> shown;
  const std::string start = ".============== usernotice::Error 出力開始\n";
  const std::string stop = "\n.============== usernotice::Error 出力終了";
  for (size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1)) {
    const size_t text = at + start.size();
    const size_t end = output.find(stop, text);
    if (end == std::string::npos)
      break;
    shown.push_back(output.substr(text, end - text));
  }
  return shown;
}

}  // namespace testsupport
