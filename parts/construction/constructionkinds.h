// The sprite kind of this folder as a row of the parts' kind table
// (parts/core/kindtable.h): 24, the construction sprite
// (constructionsprite.h), made with the engine's construction worker.
#pragma once

#include <cstdint>

namespace partsengine {

// The construction sprite's type code (saves and dumps keep it).
inline constexpr int32_t kSpriteTypeConstruction = 24;

class CPartsKindTable;

void RegisterConstructionKinds(CPartsKindTable& table);

}  // namespace partsengine
