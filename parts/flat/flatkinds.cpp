/*
 * Registers the flat sprite kind: one table row whose factory builds a flat sprite from the
 * owner's flat file manager, plus a service factory that makes a new flat file manager on each
 * call.
 */
#include "parts/flat/flatkinds.h"

#include "parts/core/kindtable.h"
#include "parts/core/llparts.h"
#include "parts/core/spritecontext.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/flat/flatsprite.h"

namespace partsengine {
namespace {

CSprite* MakeFlatKind(const SSpriteKindArgs& args) {
  // Without an owner, the sprite gets a null file manager and a null owner.
  return MakeFlatSprite(args.owner ? args.owner->GetFlatFileManager() : nullptr, args.owner);
}

std::unique_ptr<IFlatFileService> MakeFlatFileService() { return std::make_unique<CFlatFileManager>(); }

const SSpriteKindRow kFlatKinds[] = {
    {kSpriteTypeFlat, "フラットパーツ", MakeFlatKind},
};

}  // namespace

void RegisterFlatKinds(CPartsKindTable& table) {
  table.AddSprites(kFlatKinds);
  table.SetFlatFileService(MakeFlatFileService);
}

}  // namespace partsengine
