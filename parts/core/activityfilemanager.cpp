#include "parts/core/activityfilemanager.h"

#include "interfaces/iafafactory.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "media/archive/afafactory.h"

namespace partsengine {

bool CActivityFileManager::Init(IMainSystem* mainSystem) {
  m_factory = afafactory::GetAFAFactory();
  m_archive.Release();
  if (!m_factory || !mainSystem)
    return false;
  IDebugMode* debugMode = common::Query<IDebugMode>(mainSystem);
  m_debugFiles = debugMode && debugMode->IsDebugMode();
  IQeb4xPath* paths = common::Query<IQeb4xPath>(mainSystem);
  if (!paths || !paths->GetGameFolder())
    return false;
  m_gameFolder = paths->GetGameFolder();
  m_archive = afafactory::OpenGameFolderArchive(mainSystem, kAFANumberPact, kActivityArchiveName);
  return true;
}

}  // namespace partsengine
