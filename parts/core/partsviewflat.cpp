// The parts view's flat and construction slots.
#include "parts/construction/constructionsprite.h"
#include "parts/core/partsview.h"
#include "parts/flat/flatsprite.h"

namespace partsengine {

// The state's slot is first given the flat type, replacing a sprite of another type; null when no
// slot.
CFlatSprite* CGUIPartsView::GetFlatSprite(int32_t state) {
  return static_cast<CFlatSprite*>(SpriteOfType(kSpriteTypeFlat, state));
}

// The same for the construction type.
CConstructionSprite* CGUIPartsView::GetConstructionSprite(int32_t state) {
  return static_cast<CConstructionSprite*>(SpriteOfType(kSpriteTypeConstruction, state));
}

}  // namespace partsengine
