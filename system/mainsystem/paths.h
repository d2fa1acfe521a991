// The game folder and the save root that every component builds paths from.
#pragma once

#include <string>

#include "interfaces/imainsystem.h"

namespace mainsystem {

// "InstallInfo\SaveFolderSetting.ini": where the save root lies.
class CSaveFolderSetting {
public:
  virtual ~CSaveFolderSetting() = default;
  // Sets the mode from the file of the game folder.  A missing file is mode 0
  // and true; an unreadable or malformed one leaves mode 0 and gives false.
  bool Read(const std::string& fileName);
  // The same on the file's bytes.
  bool Parse(const std::string& data);
  int GetMode() const { return m_mode; }

private:
  int m_mode = 0;
};

class CQeb4xPath : public IQeb4xPath {
public:
  ~CQeb4xPath() override = default;
  // Fills the texts from the process's game folder, the installation's
  // save-folder setting and the game name.  Always true.
  bool Setup(const std::string& gameName);
  void Clear();

  const char* GetGameFolder() override { return m_gameFolder.c_str(); }
  const char* GetGameFolder2() override { return m_gameFolder2.c_str(); }
  const char* GetSaveRoot() override { return m_saveRoot.c_str(); }

private:
  std::string m_gameFolder;
  std::string m_gameFolder2;
  std::string m_saveRoot;
};

// The game folder text: without a trailing backslash except for a root, then
// with exactly one.  An empty text (a game folder without an engine path:
// paths stay relative to the current folder) stays empty, never the root.
std::string NormalizeGameFolder(const std::string& folder);

}  // namespace mainsystem
