// The archive factory: one reader per archive number (interfaces/
// iafafactory.h), kept as one global made at every engine start.
//
// The factory and its map belong to the main thread; the readers it hands
// out are reference counted, may be read from other threads and outlive the
// factory.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/interfaceptr.h"
#include "interfaces/iafafactory.h"
#include "media/archive/afafile.h"

class IMainSystem;

namespace afafactory {

class CAFAFactory final : public common::SuicideRefCounter<IAFAFactory> {
public:
  bool Exists(const char* name) override;
  bool Open(int32_t number, const char* path) override;
  IAFAFile* GetFile(int32_t number) override { return &FileOf(number); }

  // The reader of a number, made empty first when there is none.
  CAFAFile& FileOf(int32_t number);

private:
  std::unordered_map<int32_t, common::CInterfacePtr<CAFAFile>> m_files;
};

// The global factory.  CreateFactory replaces it with a new, empty one;
// DestroyFactory drops the global's reference (readers already handed out
// live on).  GetAFAFactory is borrowed and null while there is none.
bool CreateFactory();
void DestroyFactory();
IAFAFactory* GetAFAFactory();

// Opens <CodeName without extension><name> of the game folder under a number
// and answers the number's reader with a new reference:
//   - empty when there is no global factory or no main system, or when the
//     file exists but cannot be opened;
//   - the number's (possibly empty) reader when the file does not exist.
// Start-up uses it for "CG.afa" (2), the 3D engine for "3D.afa" (8), the
// sound engine for "Sound.afa" and "Voice.afa", both under 5.
common::CInterfacePtr<IAFAFile> OpenGameFolderArchive(IMainSystem* mainSystem, int32_t number, const std::string& name);

// The archive path of a name for the "CodeName" setting: "code.ain" and
// "CG.afa" give "codeCG.afa".
std::string MakeGameArchivePath(const std::string& codeName, const std::string& name);

}  // namespace afafactory
