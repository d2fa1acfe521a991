// The start-up settings of "TazreStart.ini" and its include files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/imainsystem.h"

namespace startup {

// Where the settings files come from: the game folder, or a folder a test or
// the fuzz target hands in.
class ISettingsFolder {
public:
  virtual ~ISettingsFolder() = default;
  // The whole file of that name when it is a regular file of at most maxBytes
  // bytes; false otherwise (missing, a folder, a FIFO or device, too big).
  virtual bool Read(const std::string& name, uint32_t maxBytes, std::string& text) = 0;
  // Exists and is not a folder.
  virtual bool Exists(const std::string& name) = 0;
};

// The game folder (globals::GameFolder()).
ISettingsFolder& GameFolderSettings();

class CIniFile : public IQeb40Ini2 {
public:
  // One settings file holds at most this many bytes; a bigger one cannot be
  // read.
  static constexpr uint32_t kMaxFileBytes = 4u << 20;
  // One load reads at most this many files (the start file and every
  // include, each time it is named) and this many bytes in all, so an
  // include tree that names its files again and again stops early.
  static constexpr int kMaxFileReads = 256;
  static constexpr uint64_t kMaxTotalBytes = 16u << 20;

  CIniFile() = default;
  ~CIniFile() override = default;
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  // Reads the named file of the game folder (or of the given folder) and
  // applies its entries over the current values.  False after telling the
  // user why; what was applied before the failure stays.
  bool Load(const std::string& fileName);
  bool Load(const std::string& fileName, ISettingsFolder& folder);

  int GetIniFileVersion() override { return m_iniFileVersion; }
  const char* GetGameName() override { return m_gameName.c_str(); }
  const char* GetRegName() override { return m_regName.c_str(); }
  const char* GetCodeName() override { return m_codeName.c_str(); }
  const char* GetDLLFolderName() override { return m_dllFolder.c_str(); }
  const char* GetLoadDLL(int index) override;
  const char* GetSaveFolder() override { return m_saveFolder.c_str(); }
  bool GetUseJoypad() override { return m_useJoypad; }
  // The view sizes answered are fixed whatever the file says.
  int GetViewWidth() override { return 1280; }
  int GetViewHeight() override { return 720; }
  int GetSubViewWidth() override { return 1280; }
  int GetSubViewHeight() override { return 720; }

  // Read by the main system directly.
  const std::string& GetBootName() const { return m_bootName; }
  const std::vector<std::string>& GetLoadDLLList() const { return m_loadDLL; }
  // The parsed (never answered) view sizes.
  int GetParsedViewWidth() const { return m_viewWidth; }
  int GetParsedViewHeight() const { return m_viewHeight; }

private:
  class CParser;
  friend class CParser;

  bool LoadNested(const std::string& fileName, int depth);

  int m_iniFileVersion = 1;
  int m_viewWidth = 1280;
  int m_viewHeight = 720;
  int m_subViewWidth = 0;
  int m_subViewHeight = 0;
  std::string m_gameName;
  std::string m_regName;
  std::string m_codeName = "code.ain";
  std::string m_bootName = "Qeb40Mutex";
  std::string m_dllFolder = "DLL";
  std::vector<std::string> m_loadDLL;
  std::string m_saveFolder = "SaveData";
  bool m_useJoypad = false;
  std::vector<std::string> m_openFiles;  // include chain, to stop cycles
  ISettingsFolder* m_folder = nullptr;   // while a load runs
  int m_fileReads = 0;
  uint64_t m_bytesRead = 0;
};

}  // namespace startup
