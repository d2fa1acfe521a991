// Opening web addresses with xdg-open through an argument vector.
#include "platform/shell.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/knownfolders.h"

extern char** environ;

namespace platform {

namespace {

// Null means nothing is installed and ProcessLauncher falls back to its built-in CSpawnLauncher;
// the pointer is atomic so installing and looking up may happen on different threads.
std::atomic<IProcessLauncher*> g_installed{nullptr};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (size_t i = 0; i < prefix.size(); ++i) {
    char ch = text[i];
    if (ch >= 'A' && ch <= 'Z') {
      ch = static_cast<char>(ch - 'A' + 'a');
    }
    if (ch != prefix[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool CSpawnLauncher::Launch(const std::vector<std::string>& argv) {
  if (argv.empty()) {
    return false;
  }
  // The pointers lead into argv's own strings, which stay alive through posix_spawnp; the trailing
  // null ends the argument list as exec requires.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  pid_t pid = 0;
  // args[0] is looked up in PATH; a nonzero result means no child was started.
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
    return false;
  }
  // Nobody waits for the browser; reap the child so it leaves no zombie.
  std::thread([pid]() {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
  }).detach();
  return true;
}

IProcessLauncher& ProcessLauncher() {
  static CSpawnLauncher real;
  IProcessLauncher* installed = g_installed.load();
  return installed != nullptr ? *installed : real;
}

IProcessLauncher* SetProcessLauncher(IProcessLauncher* launcher) { return g_installed.exchange(launcher); }

bool IsOpenableWebAddress(std::string_view address) {
  size_t schemeLength = 0;
  if (StartsWithNoCase(address, "https://")) {
    schemeLength = 8;
  } else if (StartsWithNoCase(address, "http://")) {
    schemeLength = 7;
  } else {
    return false;
  }
  if (address.size() == schemeLength) {
    return false;
  }
  for (const char ch : address) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) {
      return false;
    }
  }
  return true;
}

bool OpenURL(const std::string& address) {
  if (!IsOpenableWebAddress(address)) {
    return false;
  }
  return ProcessLauncher().Launch({"xdg-open", address});
}

bool OpenFolder(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    return false;
  }
  std::string absolute = path;
  if (absolute[0] != '/') {
    std::string current;
    if (!GetCurrentFolder(current) || current.empty() || current[0] != '/') {
      return false;
    }
    // Current "/home/u" and path "docs" give "/home/u/docs"; current "/" gives "/docs" without a
    // doubled slash.
    absolute = current + (current.back() == '/' ? "" : "/") + path;
  }
  return ProcessLauncher().Launch({"xdg-open", absolute});
}

}  // namespace platform
