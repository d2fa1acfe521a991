/*
 * Registers the construction sprite kind and the factory for the engine's construction worker in a
 * parts kind table. RegisterConstructionKinds adds both.
 */
#include "parts/construction/constructionkinds.h"

#include "parts/construction/constructionsprite.h"
#include "parts/construction/constructionworker.h"
#include "parts/core/kindtable.h"
#include "parts/core/llparts.h"

namespace partsengine {
namespace {

CSprite* MakeConstructionKind(const SSpriteKindArgs& args) {
  // A sprite made without an owner gets a null worker.
  return new CConstructionSprite(args.owner ? args.owner->GetConstructionWorker() : nullptr);
}

SConstructionWorkerMade MakeConstructionWorker() {
  auto worker = std::make_unique<CConstructionWorker>();
  // The typed pointer is taken before the move, so the returned record holds both the owning
  // pointer and a typed view of the same worker.
  CConstructionWorker* typed = worker.get();
  return SConstructionWorkerMade{std::move(worker), typed};
}

const SSpriteKindRow kConstructionKinds[] = {
    {kSpriteTypeConstruction, "構築パーツ", MakeConstructionKind},
};

}  // namespace

void RegisterConstructionKinds(CPartsKindTable& table) {
  table.AddSprites(kConstructionKinds);
  table.SetConstructionWorker(MakeConstructionWorker);
}

}  // namespace partsengine
