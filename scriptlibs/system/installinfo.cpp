// The "InstallInfo" library.
#include "scriptlibs/system/installinfo.h"

#include "base/path.h"
#include "platform/registry.h"
#include "interfaces/imainsystem.h"
#include "vm/hll/nativemachine.h"

namespace installinfo {

namespace {

// The product keys in the order they are tried.
constexpr const char* kProductKeys[] = {
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\TazreSoftGames\\",
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\TazreSoft\\",
    "HKEY_CURRENT_USER\\SOFTWARE\\TazreSoftGames\\",
    "HKEY_CURRENT_USER\\SOFTWARE\\TazreSoft\\",
};

}  // namespace

// The settings store is loaded again on every call; failing to find or load it gives false for any
// name.
bool IsInstalled(const std::string& name) {
  std::string path;
  platform::CRegistryStore store;
  if (!platform::CRegistryStore::DefaultPath(path) || !store.Load(path))
    return false;
  // Keys are tried in the order listed, and the first match stops the search.
  for (const char* key : kProductKeys) {
    // "...\TazreSoft\" + "" names the parent key itself.
    if (store.HasKeyOrSubkey(common::RemoveTrailingBackslash(key + name)))
      return true;
  }
  return false;
}

int PackageKindOfRegName(const std::string& regName) {
  const std::string last = common::GetFileName(regName);
  // A last part shorter than two characters, an empty one or a lower-case "dl" all give boxed.
  return last.compare(0, 2, "DL") == 0 ? kPackageDownload : kPackageBoxed;
}

int GetPackageKind(IMainSystem* mainSystem) {
  if (!mainSystem)
    return kPackageUnknown;
  auto* settings = common::Query<IQeb40Ini2>(mainSystem);
  if (!settings)
    return kPackageUnknown;
  const char* regName = settings->GetRegName();
  // A null value is read as empty, which gives boxed.
  return PackageKindOfRegName(regName ? regName : "");
}

}  // namespace installinfo

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;

CHLLValue IsInstalled(qeb43vm::HLLArgs args) {
  return CHLLValue::ConstructBool(installinfo::IsInstalled(ArgAt(args, 0).GetString()));
}

CHLLValue GetPackageKind(qeb43vm::HLLArgs) {
  qeb43vm::INativeMachine* machine = qeb43vm::GetNativeMachine();
  // Without a native machine the main system is null, which gives kPackageUnknown.
  return CHLLValue::ConstructInt(installinfo::GetPackageKind(machine ? machine->GetMainSystem() : nullptr));
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"IsInstalled", IsInstalled},
    {"GetPackageKind", GetPackageKind},
};

}  // namespace

// Registers the two rows as the "InstallInfo" library.
TAZRE_HLL_LIBRARY(InstallInfo, kRows)
