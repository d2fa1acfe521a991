/*
 * Keeps one process-wide archive factory that maps archive numbers to readers and opens
 * game-folder archives under a number. GetAFAFactory is null until CreateFactory runs and again
 * after DestroyFactory. Each number gets an empty reader the first time it is asked for, and
 * opening adds archive files to that reader.
 */
#include "media/archive/afafactory.h"

#include "base/file.h"
#include "base/path.h"
#include "interfaces/imainsystem.h"

namespace afafactory {

namespace {

common::CInterfacePtr<CAFAFactory>& GlobalFactory() {
  static common::CInterfacePtr<CAFAFactory> factory;
  return factory;
}

}  // namespace

bool CAFAFactory::Exists(const char* name) {
  return filesystem::FileExistsInCurrentDirectory(MakeArchiveFileName(name ? name : ""));
}

bool CAFAFactory::Open(int32_t number, const char* path) { return FileOf(number).AddArchive(path ? path : ""); }

CAFAFile& CAFAFactory::FileOf(int32_t number) {
  // operator[] inserts a null pointer for an unseen number, which the next lines replace with a
  // new, empty reader.
  common::CInterfacePtr<CAFAFile>& file = m_files[number];
  if (file.IsNull())
    file = common::AdoptInterface(new CAFAFile);
  return *file.Get();
}

bool CreateFactory() {
  GlobalFactory() = common::AdoptInterface(new CAFAFactory);
  return true;
}

void DestroyFactory() { GlobalFactory().Release(); }

IAFAFactory* GetAFAFactory() { return GlobalFactory().Get(); }

std::string MakeGameArchivePath(const std::string& codeName, const std::string& name) {
  // Example: codeName "code.ain" and name "CG.afa" give "codeCG.afa".
  return common::RemoveExtension(codeName) + name;
}

common::CInterfacePtr<IAFAFile> OpenGameFolderArchive(IMainSystem* mainSystem, int32_t number,
                                                      const std::string& name) {
  IAFAFactory* factory = GetAFAFactory();
  if (!factory || !mainSystem)
    return {};
  auto* ini = common::Query<IQeb40Ini2>(mainSystem);
  const char* codeName = ini ? ini->GetCodeName() : nullptr;
  if (!codeName)
    return {};
  const std::string path = MakeGameArchivePath(codeName, name);
  // A missing file is not a failure: the number's reader is still answered, empty if nothing was
  // opened under it.
  if (filesystem::FileExistsInCurrentDirectory(path) && !factory->Open(number, path.c_str()))
    return {};
  return common::CInterfacePtr<IAFAFile>(factory->GetFile(number));
}

}  // namespace afafactory
