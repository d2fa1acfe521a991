#include "parts/construction/constructionkinds.h"

#include "parts/construction/constructionsprite.h"
#include "parts/core/kindtable.h"
#include "parts/core/llparts.h"

namespace partsengine {
namespace {

CSprite* MakeConstructionKind(const SSpriteKindArgs& args) {
  return new CConstructionSprite(args.owner ? args.owner->GetConstructionWorker() : nullptr);
}

const SSpriteKindRow kConstructionKinds[] = {
    {kSpriteTypeConstruction, MakeConstructionKind},
};

}  // namespace

void RegisterConstructionKinds(CPartsKindTable& table) { table.AddSprites(kConstructionKinds); }

}  // namespace partsengine
