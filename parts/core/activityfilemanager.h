// The activity file manager: where activity files (".pact") are found.  The
// engine owns one and initialises it at its start: it takes the archive
// factory, notes whether loose debug files are enabled and the game folder,
// and opens the game's activity archive (<CodeName stem>Pact.afa) as archive
// number 4 when that file exists.
#pragma once

#include <string>

#include "base/interfaceptr.h"
#include "interfaces/iafafile.h"

class IAFAFactory;
class IMainSystem;

namespace partsengine {

// "Pact.afa": the activity archive's name after the code file's stem.
inline constexpr char kActivityArchiveName[] = "Pact.afa";

class CActivityFileManager {
public:
  CActivityFileManager() = default;
  CActivityFileManager(const CActivityFileManager&) = delete;
  CActivityFileManager& operator=(const CActivityFileManager&) = delete;
  virtual ~CActivityFileManager() = default;

  // False without the archive factory, the main system or its folders; a
  // missing archive file is no failure, nor one that does not open.
  bool Init(IMainSystem* mainSystem);

  bool IsDebugFilesEnabled() const { return m_debugFiles; }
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
