// Opening a scenario source at a line in an external text editor.  The
// program is started from an argument vector (never through a shell), with
// the source's absolute path as one argument of its own:
//   the EX setting's program:  program /l LINE /cl COLUMN PATH
//   $VISUAL, else $EDITOR:     its words, then +LINE PATH
//   neither:                   xdg-open PATH
// The environment variables may hold a program with options ("code -w");
// they are split at blanks, without any quoting rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace advengine {

// The argument vector for a host path.  `configured` is the EX setting's
// program as Shift-JIS text (a bare name is looked up in PATH, anything with
// a "\" or "/" is an engine path); empty for the default editor.
std::vector<std::string> EditorCommand(const std::string& configured, int32_t line, int32_t column,
                                       const std::string& hostPath);

// Starts the editor on an engine path (Shift-JIS, relative to the game
// folder or absolute); false when the path has no host form or nothing
// could be started.
bool StartEditor(const std::string& configured, const std::string& sourcePath, int32_t line, int32_t column);

}  // namespace advengine
