// The sprite kinds of this folder as rows of the parts' kind table
// (parts/core/kindtable.h):
//   17  CG sprite (cgsprite.h), also made for any code without a row
//   18  loop CG sprite (loopcgsprite.h)
//   19  text sprite (textsprite.h)
//   20  horizontal gauge, 21 vertical gauge (gaugesprite.h)
//   22  numeral (numeralsprite.h)
//   23  rectangle detection sprite (rectangledetectionsprite.h)
//   25  CG detection sprite (cgdetectionsprite.h)
//   27  3D layer sprite (layer3dsprite.h)
//   28  movie sprite (moviesprite.h)
// A new sprite kind of this folder adds its row in spritekinds.cpp.
#pragma once

#include <cstdint>

namespace partsengine {

class CPartsKindTable;
class CSprite;

void RegisterSpriteKinds(CPartsKindTable& table);

// A new sprite of one of the rows above other than the CG sprite's (one
// reference, the caller's), made for no parts; null for any other code.
CSprite* NewSpriteKind(int32_t type);

}  // namespace partsengine
