// The activity file manager: where activity files (".pact") are found.  The
// engine owns one and initialises it at its start: it takes the archive
// factory, notes whether loose debug files are enabled and the game folder,
// and opens the game's activity archive (<CodeName stem>Pact.afa) as archive
// number 4 when that file exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/iafafile.h"

class IAFAFactory;
class IMainSystem;

namespace partsengine {

// "Pact.afa": the activity archive's name after the code file's stem.
inline constexpr char kActivityArchiveName[] = "Pact.afa";
inline constexpr char kActivityExtension[] = ".pact";
// The most an activity file may hold.
inline constexpr uint32_t kMaxActivityFileBytes = 64u << 20;

class CActivityFileManager {
public:
  CActivityFileManager() = default;
  CActivityFileManager(const CActivityFileManager&) = delete;
  CActivityFileManager& operator=(const CActivityFileManager&) = delete;
  virtual ~CActivityFileManager() = default;

  // False without the archive factory, the main system or its folders; a
  // missing archive file is no failure, nor one that does not open.
  bool Init(IMainSystem* mainSystem);

  // The file's bytes, looked for (debug files on) under
  // DebugData\01_First\Activity\<name without extension>.pact, then as the
  // archive's entry of that name, then (debug files on) under
  // DebugData\02_Last\Activity and as the name itself in the game folder.
  // Not found: a debug line and false.
  bool ReadFile(const std::string& name, std::vector<uint8_t>& out) const;
  bool Exists(const std::string& name) const;
  // The two debug paths of a name (engine paths).
  static std::string GetFirstDebugPath(const std::string& name);
  static std::string GetLastDebugPath(const std::string& name);

  bool IsDebugFilesEnabled() const { return m_debugFiles; }
  void SetDebugFilesEnabled(bool enabled) { m_debugFiles = enabled; }
  // The game folder, ending with a backslash; empty before Init.
  const std::string& GetGameFolder() const { return m_gameFolder; }
  // The activity archive's reader (archive 4); empty before Init.
  IAFAFile* GetArchive() const { return m_archive.Get(); }

private:
  IAFAFactory* m_factory = nullptr;
  common::CInterfacePtr<IAFAFile> m_archive;
  bool m_debugFiles = false;
  std::string m_gameFolder;
};

}  // namespace partsengine
