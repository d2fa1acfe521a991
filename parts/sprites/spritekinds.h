// The sprite kinds of this folder that the parts' sprite factory makes by
// type code, beyond the CG sprite (the default) and the rectangle detection
// sprite, which the factory names itself.
//
// The factory asks here first: a kind listed below comes back new, with one
// reference (its maker's); any other code gives null and the factory goes on
// with its own cases.
//   18  loop CG sprite (loopcgsprite.h)
//   19  text sprite (textsprite.h)
//   20  horizontal gauge, 21 vertical gauge (gaugesprite.h)
//   22  numeral (numeralsprite.h)
//   25  CG detection sprite (cgdetectionsprite.h)
#pragma once

#include <cstdint>

namespace partsengine {

class CSprite;

CSprite* NewSpriteKind(int32_t type);

}  // namespace partsengine
