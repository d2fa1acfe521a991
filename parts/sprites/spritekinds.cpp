#include "parts/sprites/spritekinds.h"

#include "parts/sprites/sprite.h"
#include "parts/sprites/textsprite.h"

namespace partsengine {

CSprite* NewSpriteKind(int32_t type) {
  switch (type) {
    case kSpriteTypeText:
      return new CTextSprite();
    default:
      return nullptr;
  }
}

}  // namespace partsengine
