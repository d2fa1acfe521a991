/*
 * Builds the argument vector that opens a scenario source at a line in an external editor, and
 * starts it. StartEditor first turns the engine path into an absolute host path through HostPath.
 * EditorCommand then picks the configured program, else the words of VISUAL or EDITOR, else
 * xdg-open. The launcher runs the vector it returns.
 */
#include "scriptlibs/scenario/editor.h"

#include <cstdlib>

#include "base/file.h"
#include "base/sjis.h"
#include "platform/files.h"
#include "platform/knownfolders.h"
#include "platform/shell.h"

namespace advengine {

namespace {

// Splits at spaces and tabs only, and runs of blanks give no empty words, so "  code  -w " gives
// {"code", "-w"}.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty())
        words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

// The editor the environment names, as words; empty for none.
std::vector<std::string> EnvironmentEditor() {
  // VISUAL is tried before EDITOR, and a variable that is set but blank falls through to the next
  // one.
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value) {
      std::vector<std::string> words = SplitAtBlanks(value);
      if (!words.empty())
        return words;
    }
  }
  return {};
}

// The host form of an engine path: resolved for letter case where it
// exists, and absolute, so it can never read as an option.
bool HostPath(const std::string& enginePath, std::string& host) {
  std::string native;
  if (!filesystem::ToNativePath(enginePath, native) || native.empty())
    return false;
  std::string resolved;
  host = platform::ResolveExisting(native, resolved) ? resolved : native;
  // An absolute host path starts with "/"; a relative one is joined to the current folder, which
  // must itself be absolute.
  if (host[0] == '/')
    return true;
  std::string current;
  if (!platform::GetCurrentFolder(current) || current.empty() || current[0] != '/')
    return false;
  // A "/" is added only when the folder lacks one: "/home/a" and "x.txt" give "/home/a/x.txt".
  host = current + (current.back() == '/' ? "" : "/") + host;
  return true;
}

// The configured program: a path when it names a folder, else a name.
bool HostProgram(const std::string& configured, std::string& program) {
  // Any slash or backslash makes the setting an engine path; otherwise the Shift-JIS name becomes
  // UTF-8 and must not come out empty.
  if (configured.find_first_of("\\/") != std::string::npos)
    return HostPath(configured, program);
  return common::SJISToUTF8(program, configured) && !program.empty();
}

}  // namespace

std::vector<std::string> EditorCommand(const std::string& configured, int32_t line, int32_t column,
                                       const std::string& hostPath) {
  if (!configured.empty()) {
    std::string program;
    if (!HostProgram(configured, program))
      return {};
    return {program, "/l", std::to_string(line), "/cl", std::to_string(column), hostPath};
  }
  std::vector<std::string> command = EnvironmentEditor();
  if (command.empty())
    return {"xdg-open", hostPath};
  // In this form "+LINE" follows the environment editor's own words and comes before the path; the
  // column is not passed.
  command.push_back("+" + std::to_string(line));
  command.push_back(hostPath);
  return command;
}

bool StartEditor(const std::string& configured, const std::string& sourcePath, int32_t line, int32_t column) {
  std::string host;
  // A path with an embedded NUL is refused before any conversion.
  if (sourcePath.find('\0') != std::string::npos || !HostPath(sourcePath, host))
    return false;
  const std::vector<std::string> command = EditorCommand(configured, line, column, host);
  return !command.empty() && platform::ProcessLauncher().Launch(command);
}

}  // namespace advengine
