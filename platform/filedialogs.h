// File and folder dialogs through zenity, started from an argument vector
// (no shell ever sees a name).  Without zenity or without a display every
// dialog answers "cancelled".  Texts and paths at this edge are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct SFileFilter {
  std::string name;      // shown to the user
  std::string patterns;  // "*.bmp", several separated by ";"
};

struct SFileDialogRequest {
  enum EKind { kOpen, kSave, kFolder };
  EKind kind = kOpen;
  std::string title;
  std::string initialPath;  // a folder (ending in "/") or a proposed file
  std::vector<SFileFilter> filters;
  int filterIndex = 1;  // the filter shown first, counted from 1
  bool confirmOverwrite = false;
  // The window system's id of the window the dialog belongs to (an X11
  // window); 0 shows it on its own.
  uint64_t attachTo = 0;
};

struct SFileDialogResult {
  std::string path;
  // The filter the chosen name matches (counted from 1); the requested one
  // when the name matches none.
  int filterIndex = 0;
};

// zenity's arguments for the request, program name first.
std::vector<std::string> ZenityArguments(const SFileDialogRequest& request);

// Runs a dialog program and collects its standard output.
class IDialogProgram {
public:
  virtual ~IDialogProgram() = default;
  // False when it could not be started; status is its exit status.
  virtual bool Run(const std::vector<std::string>& argv, std::string& output, int& status) = 0;
};

// Installs a dialog program (null restores zenity) and returns the previous.
IDialogProgram* SetDialogProgram(IDialogProgram* program);

// True when the user chose something; false when cancelled or no dialog
// could be shown.
bool RunFileDialog(const SFileDialogRequest& request, SFileDialogResult& result);

}  // namespace platform
