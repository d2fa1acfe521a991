// The sprite kind of this folder as a row of the parts' kind table
// (parts/core/kindtable.h): 26, the flat sprite (flatsprite.h), made with
// the engine's flat file manager and the low-level parts as its link.
#pragma once

#include <cstdint>

namespace partsengine {

// The flat sprite's type code (saves and dumps keep it).
inline constexpr int32_t kSpriteTypeFlat = 26;

class CPartsKindTable;

void RegisterFlatKinds(CPartsKindTable& table);

}  // namespace partsengine
