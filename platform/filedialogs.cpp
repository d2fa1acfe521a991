// File and folder dialogs through zenity.
#include "platform/filedialogs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/dialogs.h"

// Passed to posix_spawnp so the dialog program inherits this process's environment.
extern char** environ;

namespace platform {

namespace {

// The filter's patterns as zenity takes them: separated by spaces, with
// characters that would split the filter left out.
std::string ZenityFilter(const SFileFilter& filter) {
  std::string name;
  for (char c : filter.name)
    if (c != '|')
      name += c;
  std::string patterns;
  for (char c : filter.patterns)
    patterns += (c == ';' || c == '|') ? ' ' : c;
  return "--file-filter=" + name + " | " + patterns;
}

std::vector<std::string> SplitPatterns(const std::string& patterns) {
  std::vector<std::string> out;
  std::string current;
  // The appended ';' flushes the last pattern, and empty entries are skipped. "*.png; *.jpg" gives
  // {"*.png", "*.jpg"}.
  for (char c : patterns + ";") {
    if (c == ';' || c == ' ') {
      if (!current.empty())
        out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "*.ext" patterns compared with the name's end, ignoring letter case; "*"
// and "*.*" match every name.
bool Matches(const std::string& name, const std::string& pattern) {
  if (pattern == "*" || pattern == "*.*")
    return true;
  if (pattern.size() < 2 || pattern[0] != '*')
    return Lower(name) == Lower(pattern);
  const std::string tail = Lower(pattern.substr(1));
  const std::string lower = Lower(name);
  return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
}

// Empty PATH entries are skipped rather than taken as the current folder. The loop's <= lets a
// trailing entry be checked.
bool FindExecutable(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr)
    return false;
  std::string list = path;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(':', start), list.size());
    const std::string folder = list.substr(start, end - start);
    if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

class CZenity final : public IDialogProgram {
public:
  bool Run(const std::vector<std::string>& argv, std::string& output, int& status) override {
    output.clear();
    status = -1;
    if (argv.empty() || !HasDisplay() || !FindExecutable(argv[0]))
      return false;
    // O_CLOEXEC keeps both pipe ends out of the child after exec; only the dup2 copy on standard
    // output survives. The parent closes its write end so the read loop sees end-of-file when the
    // child exits.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
      return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv)
      args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
      ::close(pipeFds[0]);
      return false;
    }
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n > 0) {
        // A path is short; stop collecting past any sane length.
        if (output.size() < 65536)
          output.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR)
        continue;
      break;
    }
    ::close(pipeFds[0]);
    int waitStatus = 0;
    while (::waitpid(child, &waitStatus, 0) < 0) {
      if (errno != EINTR)
        return false;
    }
    // A child ended by a signal reports -1.
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    return true;
  }
};

CZenity g_zenity;
// When this is null, RunFileDialog uses g_zenity.
IDialogProgram* g_program = nullptr;

}  // namespace

std::vector<std::string> ZenityArguments(const SFileDialogRequest& request) {
  std::vector<std::string> args = {"zenity", "--file-selection"};
  if (request.kind == SFileDialogRequest::kSave)
    args.push_back("--save");
  if (request.kind == SFileDialogRequest::kSave && request.confirmOverwrite)
    args.push_back("--confirm-overwrite");
  if (request.kind == SFileDialogRequest::kFolder)
    args.push_back("--directory");
  if (request.attachTo != 0)
    args.push_back("--attach=" + std::to_string(request.attachTo));
  if (!request.title.empty())
    args.push_back("--title=" + request.title);
  if (!request.initialPath.empty())
    args.push_back("--filename=" + request.initialPath);
  if (request.kind != SFileDialogRequest::kFolder) {
    // zenity starts on its first filter: the requested one goes first.
    const int count = static_cast<int>(request.filters.size());
    // Rotates the filters so the requested one comes first. With 3 filters and filterIndex 2, the
    // order is 2, 3, 1. An index of 0 or one out of range keeps the original order, and with no
    // filters the loop does not run.
    const int first = request.filterIndex >= 1 && request.filterIndex <= count ? request.filterIndex - 1 : 0;
    for (int i = 0; i < count; ++i)
      args.push_back(ZenityFilter(request.filters[static_cast<size_t>((first + i) % count)]));
  }
  return args;
}

// Returns the previous program so the caller can restore it; passing null goes back to zenity.
IDialogProgram* SetDialogProgram(IDialogProgram* program) {
  IDialogProgram* previous = g_program;
  g_program = program;
  return previous;
}

bool RunFileDialog(const SFileDialogRequest& request, SFileDialogResult& result) {
  IDialogProgram& program = g_program != nullptr ? *g_program : g_zenity;
  std::string output;
  int status = -1;
  {
    // The dialog program takes the focus from the game's window.
    CDialogScope scope;
    // A nonzero exit status, as zenity gives when the dialog is cancelled, counts as no selection.
    if (!program.Run(ZenityArguments(request), output, status) || status != 0)
      return false;
  }
  // One path on one line; a name holding a line break is not a name the
  // engine can use.
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
    output.pop_back();
  if (output.empty() || output.find('\n') != std::string::npos || output.find('\0') != std::string::npos)
    return false;
  result.path = output;
  result.filterIndex = request.filterIndex;
  const std::string name =
      output.substr(output.find_last_of('/') == std::string::npos ? 0 : output.find_last_of('/') + 1);
  // Reports the first filter, 1-based, whose patterns match the chosen name. For example, "a.JPG"
  // against {"*.png", "*.jpg"} gives 2. When no filter matches, the requested index stands.
  for (size_t i = 0; i < request.filters.size(); ++i) {
    bool matched = false;
    for (const std::string& pattern : SplitPatterns(request.filters[i].patterns))
      matched = matched || Matches(name, pattern);
    if (matched) {
      result.filterIndex = static_cast<int>(i) + 1;
      break;
    }
  }
  return true;
}

}  // namespace platform
