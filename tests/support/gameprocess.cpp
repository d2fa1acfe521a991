/*
 * Starts a child program with fork and execve and captures its standard output and standard error
 * through two pipes that the parent drains with poll. The constructor builds the environment and
 * argument vectors before forking. Pump reads whatever is ready into m_out and m_err and closes a
 * pipe at its end. WaitForOutput and Wait loop over Pump against deadlines on the monotonic clock.
 * Wait reaps the child with wait4, records its status, elapsed time and peak resident size, and
 * marks it ended, after which Signal and the destructor leave it alone.
 */
#include "tests/support/gameprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tests/support/sanitizers.h"

// The child's environment is built from this list rather than inherited, so it can be edited
// first.
extern char** environ;

namespace testsupport {
namespace {

#ifdef TAZRE_TEST_ASAN
// A program built with the sanitizers, as this test is, gets the leak
// check's settings of the test binary itself (testhome_main.cpp): dynamic
// TLS left out, which a GL driver's threads make unsafe to scan at exit.
// Only what the environment does not already decide is added.
void AddSanitizerSettings(std::vector<std::string>& environment) {
  const std::string setting = "intercept_tls_get_addr=0";
  for (std::string& entry : environment) {
    // Only the first entry starting with "ASAN_OPTIONS=" is edited, and the function returns after
    // it.
    if (entry.rfind("ASAN_OPTIONS=", 0) != 0)
      continue;
    // A value the environment already gives wins. Otherwise the setting is appended, with ":" only
    // when options exist: "ASAN_OPTIONS=a=1" becomes "ASAN_OPTIONS=a=1:intercept_tls_get_addr=0".
    if (entry.find("intercept_tls_get_addr") == std::string::npos)
      entry += (entry.size() > std::string("ASAN_OPTIONS=").size() ? ":" : "") + setting;
    return;
  }
  environment.push_back("ASAN_OPTIONS=" + setting);
}
#else
void AddSanitizerSettings(std::vector<std::string>&) {}
#endif

int64_t NowMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Monotonic milliseconds, unaffected by clock changes; only differences between two readings
  // mean anything.
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

CGameProcess::CGameProcess(const std::string& program, const SOptions& options) {
  // Everything the child needs is made before the fork: between fork and
  // exec it only calls what is safe there.
  std::vector<std::string> environment;
  // An inherited variable is dropped when options replace or unset it; its name is the text up to
  // the first "=".
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [key, value] : options.environment)
      replaced = replaced || key == name;
    for (const std::string& key : options.unset)
      replaced = replaced || key == name;
    if (!replaced)
      environment.push_back(text);
  }
  for (const auto& [key, value] : options.environment)
    environment.push_back(key + "=" + value);
  AddSanitizerSettings(environment);
  // envp and argv point into the buffers of `environment` and `arguments`, so those vectors must
  // stay unchanged until execve.
  std::vector<char*> envp;
  for (std::string& text : environment)
    envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = options.arguments;
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& text : arguments)
    argv.push_back(text.data());
  argv.push_back(nullptr);

  int out[2], err[2];
  // O_CLOEXEC keeps pipe ends out of the executed program, since the dup2 copies on 1 and 2 do not
  // carry the flag. On failure m_pid stays -1 and Started is false.
  if (pipe2(out, O_CLOEXEC) != 0)
    return;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  m_started = NowMilliseconds();
  m_pid = fork();
  if (m_pid == 0) {
    // Exit 126 marks a failed chdir or setrlimit and 127 a failed execve, so Wait's status tells
    // setup failures apart.
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0)
      _exit(126);
    if (options.addressSpaceBytes > 0) {
      const rlimit limit{options.addressSpaceBytes, options.addressSpaceBytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(126);
    }
    dup2(out[1], 1);
    // With mergeOutput both streams share one pipe, so m_out keeps their order and m_err stays
    // empty.
    dup2(options.mergeOutput ? out[1] : err[1], 2);
    // A test runner may ignore signals; the program gets the defaults.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent closes the write ends so that read returns 0 once the child closes its own;
  // otherwise Pump would never see the end.
  close(out[1]);
  close(err[1]);
  m_outFd = out[0];
  m_errFd = err[0];
  // A failed fork closes the read ends and marks them -1, so Pump returns false and the destructor
  // closes nothing twice.
  if (m_pid < 0) {
    close(m_outFd);
    close(m_errFd);
    m_outFd = m_errFd = -1;
  }
}

CGameProcess::~CGameProcess() {
  // A running child is killed and then reaped by Wait, which also drains its pipes.
  if (m_pid > 0 && !m_ended) {
    kill(m_pid, SIGKILL);
    Wait(10000);
  }
  if (m_outFd >= 0)
    close(m_outFd);
  if (m_errFd >= 0)
    close(m_errFd);
}

bool CGameProcess::Pump(int timeoutMilliseconds) {
  pollfd fds[2];
  nfds_t count = 0;
  int* owners[2];
  std::string* targets[2];
  if (m_outFd >= 0) {
    fds[count] = {m_outFd, POLLIN, 0};
    owners[count] = &m_outFd;
    targets[count++] = &m_out;
  }
  if (m_errFd >= 0) {
    fds[count] = {m_errFd, POLLIN, 0};
    owners[count] = &m_errFd;
    targets[count++] = &m_err;
  }
  if (count == 0)
    return false;
  // A timeout or a poll error still returns true because the streams are open.
  if (poll(fds, count, timeoutMilliseconds) <= 0)
    return true;
  for (nfds_t i = 0; i < count; ++i) {
    // POLLHUP also leads to a read, which returns 0 and closes the stream.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
      continue;
    char buffer[4096];
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      targets[i]->append(buffer, size_t(n));
    } else {
      close(*owners[i]);
      *owners[i] = -1;
    }
  }
  return true;
}

bool CGameProcess::WaitForOutput(const std::string& text, int timeoutMilliseconds) {
  const int64_t end = NowMilliseconds() + timeoutMilliseconds;
  for (;;) {
    // Text already captured returns at once, even with a zero timeout.
    if (m_out.find(text) != std::string::npos || m_err.find(text) != std::string::npos)
      return true;
    const int64_t left = end - NowMilliseconds();
    // Each Pump waits at most 100 ms so the deadline is checked often; when Pump returns false
    // both streams have ended, and one last search decides.
    if (left <= 0 || !Pump(int(std::min<int64_t>(left, 100))))
      return m_out.find(text) != std::string::npos || m_err.find(text) != std::string::npos;
  }
}

void CGameProcess::Signal(int signalNumber) {
  if (m_pid > 0 && !m_ended)
    kill(m_pid, signalNumber);
}

int CGameProcess::Wait(int timeoutMilliseconds) {
  if (m_pid <= 0)
    return -1;
  if (!m_ended) {
    const int64_t end = NowMilliseconds() + timeoutMilliseconds;
    // Draining first keeps the child from blocking on a full pipe.
    while (Pump(100) && NowMilliseconds() < end) {}
    rusage usage{};
    int status = 0;
    pid_t done = 0;
    // Polls wait4 every 10 ms until the child is reaped or the deadline passes.
    while ((done = wait4(m_pid, &status, WNOHANG, &usage)) == 0 && NowMilliseconds() < end)
      usleep(10000);
    // Past the deadline the child is killed and reaped with a blocking wait.
    if (done == 0) {
      kill(m_pid, SIGKILL);
      done = wait4(m_pid, &status, 0, &usage);
    }
    m_elapsed = NowMilliseconds() - m_started;
    m_ended = true;
    // ru_maxrss is in kilobytes on Linux.
    m_peakResident = int64_t(usage.ru_maxrss) * 1024;
    // For example, a child ended by SIGKILL gives -9.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
    // Reads what was left after the end until both streams are closed.
    while (Pump(0)) {}
  }
  return m_status;
}

}  // namespace testsupport
