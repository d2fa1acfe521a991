// Process-wide values that exist before the entry point runs and that several
// components read.  Owners set them; see each accessor.
#pragma once

#include <atomic>
#include <string>

namespace globals {

// The start-up token given to the entry point.
std::string& StartupToken();
// The game folder (Shift-JIS, backslashes); every game-relative path joins it.
std::string& GameFolder();
// The game's save folder, set by the main system.
std::string& SaveFolder();
// The game name from the start-up settings: caption of every user notice.
std::string& GameTitle();
// Console mode (command-line switch "C"): notices become debug-output lines.
std::atomic<bool>& ConsoleMode();
// Whether DebugPrint also writes to standard output (set with console mode).
std::atomic<bool>& DebugToStdout();

}  // namespace globals
