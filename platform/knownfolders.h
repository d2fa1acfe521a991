// Process locations the start-up changes (the known folders themselves are
// in platform/files.h).
#pragma once

#include <string>

namespace platform {

// The process's current folder (UTF-8).
bool GetCurrentFolder(std::string& folder);
// Makes the UTF-8 folder the process's current folder.
bool SetCurrentFolder(const std::string& folder);

}  // namespace platform
