// Known folders and process locations, as UTF-8 host paths without a
// trailing slash.
#pragma once

#include <string>

namespace platform {

// $XDG_DOCUMENTS_DIR, else ~/Documents; made when missing.  False when no
// home folder is known or the folder cannot be made.
bool GetDocumentsFolder(std::string& folder);
// $XDG_DATA_HOME, else ~/.local/share; made when missing.
bool GetApplicationDataFolder(std::string& folder);

// The running executable's full path.
bool GetExecutablePath(std::string& path);
bool GetCurrentFolder(std::string& folder);
bool SetCurrentFolder(const std::string& folder);

// True while a process with that identifier exists.
bool ProcessExists(unsigned int processId);

}  // namespace platform
