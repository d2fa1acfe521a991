// The "FileDialog" library: the player picks a file to open, a file to save
// or a folder, through the platform's file dialogs.  Paths are engine paths
// (Shift-JIS, backslashes) on this side.  Every dialog belongs to the game's
// main window (attached to it where the window system allows); without a
// main system or window it is refused (false) and nothing is shown.  Where
// no dialog can be shown (no display, no dialog program) every dialog
// answers as cancelled.  The script's variables change only when the player
// chose something.  What the player chooses, scripts may write from then on
// (filesystem::AllowPlayerChoice), wherever it lies.
#pragma once

#include <string>
#include <vector>

#include "platform/filedialogs.h"
#include "vm/hll/hlltable.h"

namespace filedialog {

struct SFileFilters {
  std::vector<std::string> names;     // shown to the player
  std::vector<std::string> patterns;  // "*.txt", several separated by ";"
};

// The platform request of an open (save: save) dialog starting at `path`
// (in `initialFolder` when it names no folder of its own) or else at the
// initial folder.  False when the filter lists differ in length.
bool MakeFileRequest(bool save, const std::string& path, const std::string& title, const std::string& initialFolder,
                     const SFileFilters& filters, platform::SFileDialogRequest& request);

// Shows the dialog; on a choice, path becomes the chosen file and the answer
// is true.  A save dialog asks before returning an existing file.
bool ShowFileDialog(bool save, std::string& path, const std::string& title, const std::string& initialFolder,
                    const SFileFilters& filters);
// Shows the folder dialog at `folder`; on a choice, folder becomes it.
bool ShowFolderDialog(const std::string& title, std::string& folder);

}  // namespace filedialog

TAZRE_HLL_LIBRARY_DECL(FileDialog);
