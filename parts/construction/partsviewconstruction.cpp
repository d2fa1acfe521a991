// The parts view's construction slots.
#include "parts/construction/constructionsprite.h"
#include "parts/core/partsview.h"

namespace partsengine {

CConstructionSprite* CGUIPartsView::GetConstructionSprite(int32_t state) {
  return static_cast<CConstructionSprite*>(SpriteOfType(kSpriteTypeConstruction, state));
}

}  // namespace partsengine
