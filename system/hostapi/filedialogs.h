// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// The open and save file dialogs and the folder-browse dialog.
//
// A dialog object holds the data its dialog starts from and answers with:
// the file-name buffer, the initial folder, the filter list (display name and
// pattern pairs, each ending in a zero byte, in a 1024-byte buffer), the
// filter index, the flags, the title and the default extension.  Users fill
// it, call Run, and read the chosen name.  Paths are engine paths
// (Shift-JIS, backslashes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32only {

// Dialog flags (the system's values).
inline constexpr uint32_t kOfnOverwritePrompt = 0x00000002;
inline constexpr uint32_t kOfnHideReadOnly = 0x00000004;
inline constexpr uint32_t kOfnNoChangeDir = 0x00000008;
inline constexpr uint32_t kOfnEnableHook = 0x00000020;
inline constexpr uint32_t kOfnExplorer = 0x00080000;

struct SFileDialogBlock {
  static constexpr size_t kFilterSize = 1024;
  static constexpr size_t kFolderSize = 261;

  size_t fileSize = 512;      // the file-name buffer, its zero byte included
  std::string file;           // the proposed, then the chosen file
  std::string initialFolder;  // at most 260 bytes
  std::vector<char> filter = std::vector<char>(kFilterSize, 0);
  int filterUsed = 0;   // bytes of the filter list
  int filterIndex = 0;  // counted from 1; 0 is the first
  uint32_t flags = 0;
  std::string title;
  std::string defaultExtension;  // without the dot
  bool save = false;

  // The (display name, pattern) pairs of the filter list.
  std::vector<std::pair<std::string, std::string>> Filters() const;
};

// Appends a display name and a pattern, each with its zero byte, to the
// filter list.  The list must keep a final zero byte: a pair that does not
// fit is refused (false) and the list stays as it was.
bool AddFileDialogFilter(SFileDialogBlock& block, const std::string& name, const std::string& pattern);

class COpenFileDlg {
public:
  COpenFileDlg() { InitBuffer(); }
  virtual ~COpenFileDlg() = default;
  // An empty block; flags hide-read-only and no-change-folder (12).
  void InitBuffer();
  SFileDialogBlock& Block() { return m_block; }
  // Shows the dialog; true when the user chose a file (then in Block().file).
  bool Run();

protected:
  SFileDialogBlock m_block;
};

class CSaveFileDlg : public COpenFileDlg {
public:
  CSaveFileDlg() { InitBuffer(); }
  // As the open dialog, and the overwrite prompt (14).
  void InitBuffer();
};

// The screenshot save dialog: a 260-byte file name, filter index 1, and a
// file name whose extension follows the chosen file type.
class CSaveFileNameDlg : public COpenFileDlg {
public:
  CSaveFileNameDlg() { InitBuffer(); }
  void InitBuffer();
  bool Run();
};

// The name for the file type: the typed name without folder and extension,
// then ".bmp" for filter 1, ".jpg" for filter 2, nothing for other filters.
std::string FileNameForType(const std::string& typed, int filterIndex);

// Lets the user choose a folder, starting at the folder to preselect.  True
// (a folder of at most 259 bytes)
// with the folder in result and its last name in displayName; false when
// cancelled (both unchanged).
bool BrowseForFolder(std::string& result, uintptr_t ownerWindow, std::string& displayName, const std::string& title,
                     const std::string& preselect);

}  // namespace win32only
