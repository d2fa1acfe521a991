#include "parts/sprites/spritekinds.h"

#include "parts/sprites/cgdetectionsprite.h"
#include "parts/sprites/gaugesprite.h"
#include "parts/sprites/loopcgsprite.h"
#include "parts/sprites/numeralsprite.h"
#include "parts/sprites/sprite.h"
#include "parts/sprites/textsprite.h"

namespace partsengine {

CSprite* NewSpriteKind(int32_t type) {
  switch (type) {
    case kSpriteTypeLoopCG:
      return new CLoopCGSprite();
    case kSpriteTypeText:
      return new CTextSprite();
    case kSpriteTypeHGauge:
      return new CHGaugeSprite();
    case kSpriteTypeVGauge:
      return new CVGaugeSprite();
    case kSpriteTypeNumeral:
      return new CNumeralSprite();
    case kSpriteTypeCGDetection:
      return new CCGDetectionSprite();
    default:
      return nullptr;
  }
}

}  // namespace partsengine
