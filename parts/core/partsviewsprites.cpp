// The parts view's typed access to the sprite kinds beyond the CG and the
// rectangle detection sprite (partsview.h): each gives the state's slot
// the kind first.
#include "parts/core/partsview.h"
#include "parts/sprites/cgdetectionsprite.h"
#include "parts/sprites/gaugesprite.h"
#include "parts/sprites/loopcgsprite.h"
#include "parts/sprites/numeralsprite.h"
#include "parts/sprites/textsprite.h"

namespace partsengine {

CLoopCGSprite* CGUIPartsView::GetLoopCGSprite(int32_t state) {
  return static_cast<CLoopCGSprite*>(SpriteOfType(kSpriteTypeLoopCG, state));
}

CTextSprite* CGUIPartsView::GetTextSprite(int32_t state) {
  return static_cast<CTextSprite*>(SpriteOfType(kSpriteTypeText, state));
}

CGaugeSprite* CGUIPartsView::GetGaugeSprite(bool vertical, int32_t state) {
  return static_cast<CGaugeSprite*>(SpriteOfType(vertical ? kSpriteTypeVGauge : kSpriteTypeHGauge, state));
}

CNumeralSprite* CGUIPartsView::GetNumeralSprite(int32_t state) {
  return static_cast<CNumeralSprite*>(SpriteOfType(kSpriteTypeNumeral, state));
}

CCGDetectionSprite* CGUIPartsView::GetCGDetectionSprite(int32_t state) {
  return static_cast<CCGDetectionSprite*>(SpriteOfType(kSpriteTypeCGDetection, state));
}

}  // namespace partsengine
