// The parts view's flat slots.
#include "parts/core/partsview.h"
#include "parts/flat/flatsprite.h"

namespace partsengine {

CFlatSprite* CGUIPartsView::GetFlatSprite(int32_t state) {
  return static_cast<CFlatSprite*>(SpriteOfType(kSpriteTypeFlat, state));
}

}  // namespace partsengine
