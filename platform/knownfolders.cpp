#include "platform/knownfolders.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

// Makes the folder and its missing parents (mode 0700 for new ones).
bool MakeFolders(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0)
    return S_ISDIR(info.st_mode);
  const size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
    return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool FromEnvironment(const char* variable, const char* homeRelative, std::string& folder) {
  const char* value = std::getenv(variable);
  // Only absolute settings count: a relative one would depend on the folder
  // the engine happens to run in.
  if (value && value[0] == '/') {
    folder = value;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
      return false;
    folder = std::string(home) + "/" + homeRelative;
  }
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return MakeFolders(folder);
}

}  // namespace

bool GetDocumentsFolder(std::string& folder) { return FromEnvironment("XDG_DOCUMENTS_DIR", "Documents", folder); }

bool GetApplicationDataFolder(std::string& folder) {
  return FromEnvironment("XDG_DATA_HOME", ".local/share", folder);
}

bool GetExecutablePath(std::string& path) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0)
    return false;
  path.assign(buffer.data(), static_cast<size_t>(length));
  return true;
}

bool GetCurrentFolder(std::string& folder) {
  std::vector<char> buffer(PATH_MAX + 1);
  if (!getcwd(buffer.data(), buffer.size()))
    return false;
  folder = buffer.data();
  return true;
}

bool SetCurrentFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

bool ProcessExists(unsigned int processId) {
  if (processId == 0 || processId > static_cast<unsigned int>(INT_MAX))
    return false;
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

}  // namespace platform
