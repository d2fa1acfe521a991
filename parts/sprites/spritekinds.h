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

// The type codes of this folder's sprite kinds (saves and dumps keep them).
inline constexpr int32_t kSpriteTypeCG = 17;
inline constexpr int32_t kSpriteTypeLoopCG = 18;
inline constexpr int32_t kSpriteTypeText = 19;
inline constexpr int32_t kSpriteTypeHGauge = 20;
inline constexpr int32_t kSpriteTypeVGauge = 21;
inline constexpr int32_t kSpriteTypeNumeral = 22;
inline constexpr int32_t kSpriteTypeRectangleDetection = 23;
inline constexpr int32_t kSpriteTypeCGDetection = 25;
inline constexpr int32_t kSpriteType3DLayer = 27;
inline constexpr int32_t kSpriteTypeMovie = 28;

class CPartsKindTable;
class CSprite;

void RegisterSpriteKinds(CPartsKindTable& table);

// A new sprite of one of the rows above other than the CG sprite's (one
// reference, the caller's), made for no parts; null for any other code.
CSprite* NewSpriteKind(int32_t type);

}  // namespace partsengine
