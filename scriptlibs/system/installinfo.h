// The "InstallInfo" library: whether a product of the maker is installed
// (its key in the registry settings store) and which kind of package the
// running game is (from its "RegName" start-up setting).  No state.
#pragma once

#include <string>

#include "vm/hll/hlltable.h"

class IMainSystem;

namespace installinfo {

// Package kinds.
inline constexpr int kPackageUnknown = 0;  // no main system or no start-up settings
inline constexpr int kPackageBoxed = 1;
inline constexpr int kPackageDownload = 2;

// True when one of the product keys exists for the name, tried in order:
// HKEY_LOCAL_MACHINE then HKEY_CURRENT_USER, each under
// "SOFTWARE\TazreSoftGames\" then "SOFTWARE\TazreSoft\".  The name is
// appended unchanged and may name a deeper key ("Series\Game").
bool IsInstalled(const std::string& name);

// kPackageDownload when the last component of the "RegName" value (after its
// last one-byte backslash) begins with "DL", else kPackageBoxed.
int PackageKindOfRegName(const std::string& regName);
// The kind from the main system's start-up settings; kPackageUnknown without
// them.
int GetPackageKind(IMainSystem* mainSystem);

}  // namespace installinfo

TAZRE_HLL_LIBRARY_DECL(InstallInfo);
