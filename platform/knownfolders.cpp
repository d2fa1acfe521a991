#include "platform/knownfolders.h"

#include <unistd.h>

namespace platform {

bool SetCurrentFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

}  // namespace platform
