#include "parts/flat/flatkinds.h"

#include "parts/core/kindtable.h"
#include "parts/core/llparts.h"
#include "parts/flat/flatsprite.h"

namespace partsengine {
namespace {

CSprite* MakeFlatKind(const SSpriteKindArgs& args) {
  return MakeFlatSprite(args.owner ? args.owner->GetFlatFileManager() : nullptr, args.owner);
}

const SSpriteKindRow kFlatKinds[] = {
    {kSpriteTypeFlat, MakeFlatKind},
};

}  // namespace

void RegisterFlatKinds(CPartsKindTable& table) { table.AddSprites(kFlatKinds); }

}  // namespace partsengine
