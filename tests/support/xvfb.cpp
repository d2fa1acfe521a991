/*
 * Runs a private Xvfb server for a test, on a display number derived from the process id, and
 * tears it down again. The constructor tries up to eight numbers. It skips any number whose
 * abstract socket already appears in /proc/net/unix and calls Start on the rest until one sets
 * display. Start forks and execs the server, then polls for its socket. Stop sends SIGTERM and
 * reaps the child; Start calls it on timeout and the destructor calls it too. m_pid is -1 whenever
 * no child is held, and then Stop does nothing.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace testsupport {

namespace {

// Whether some server listens on the display's abstract socket.
bool Listening(int number) {
  // Each line of /proc/net/unix ends with the socket's path, and an abstract socket appears with a
  // leading @. A suffix match on that name is therefore enough.
  std::ifstream in("/proc/net/unix");
  const std::string name = "@/tmp/.X11-unix/X" + std::to_string(number);
  std::string line;
  while (std::getline(in, line))
    if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
      return true;
  return false;
}

}  // namespace

CXvfb::CXvfb() {
  for (int attempt = 0; attempt < 8 && display.empty(); ++attempt) {
    // For pid 100, attempt 0 gives 2000 + 800 = 2800 and attempt 1 gives 2801. Numbers stay within
    // 2000 to 21999.
    const int number = 2000 + (getpid() * 8 + attempt) % 20000;
    if (!Listening(number))
      Start(number);
  }
}

CXvfb::~CXvfb() { Stop(); }

bool CXvfb::Installed() {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  // The loop runs while start <= size, so an empty PATH or a trailing colon still checks one
  // folder. An empty entry stands for the current directory.
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos)
      end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    if (access((folder + "/Xvfb").c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

void CXvfb::Start(int number) {
  const std::string name = ":" + std::to_string(number);
  m_pid = fork();
  if (m_pid == 0) {
    // The server's output must not hold the test's output open.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp", "-nolisten", "unix", "-nolock", "-screen", "0",
           "1280x720x24", static_cast<char*>(nullptr));
    // This line runs only if execlp fails. Status 127 ends the child, so the polling loop sees it
    // exit and leaves display empty.
    _exit(127);
  }
  // Ready once it listens; a server that cannot start ends.
  for (int wait = 0; m_pid > 0 && wait < 100; ++wait) {
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    if (Listening(number)) {
      display = name;
      return;
    }
    usleep(50000);
  }
  // The server still has no socket after every poll, so it is killed and display stays empty.
  Stop();
}

void CXvfb::Stop() {
  if (m_pid <= 0)
    return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

}  // namespace testsupport
