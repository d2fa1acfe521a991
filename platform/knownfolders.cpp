/*
 * Reads and sets the process's current folder through POSIX getcwd and chdir, each returning false
 * when the system call fails.
 */
#include "platform/knownfolders.h"

#include <unistd.h>
#include <climits>

#include <vector>

namespace platform {

bool GetCurrentFolder(std::string& folder) {
  // A current path longer than PATH_MAX bytes makes getcwd fail, so the call then returns false
  // and leaves folder unchanged.
  std::vector<char> buffer(PATH_MAX + 1);
  if (!getcwd(buffer.data(), buffer.size()))
    return false;
  folder = buffer.data();
  return true;
}

bool SetCurrentFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

}  // namespace platform
