// The sprite kind of this folder as a row of the parts' kind table
// (parts/core/kindtable.h): 24, the construction sprite
// (constructionsprite.h), made with the engine's construction worker.
#pragma once

namespace partsengine {

class CPartsKindTable;

void RegisterConstructionKinds(CPartsKindTable& table);

}  // namespace partsengine
