/*
 * Lists this folder's sprite kinds as rows of type code, display name and maker.
 * RegisterSpriteKinds hands every row to the parts' kind table, and NewSpriteKind makes a sprite
 * by type code outside that table. The CG row is skipped by NewSpriteKind, so type 17 yields null
 * there even though its row exists.
 */
#include "parts/sprites/spritekinds.h"

#include "parts/core/kindtable.h"
#include "parts/core/sprite.h"
#include "parts/sprites/cgdetectionsprite.h"
#include "parts/sprites/cgsprite.h"
#include "parts/sprites/gaugesprite.h"
#include "parts/sprites/layer3dsprite.h"
#include "parts/sprites/loopcgsprite.h"
#include "parts/sprites/moviesprite.h"
#include "parts/sprites/numeralsprite.h"
#include "parts/sprites/rectangledetectionsprite.h"
#include "parts/sprites/textsprite.h"

namespace partsengine {
namespace {

// Maker for the kinds whose constructor takes no arguments; the args are ignored.
template <typename TSprite>
CSprite* MakeSpriteKind(const SSpriteKindArgs&) {
  return new TSprite();
}

// The 3D layer is the only kind built from the args, taking their number.
CSprite* Make3DLayerSprite(const SSpriteKindArgs& args) { return new C3DLayerSprite(args.number); }

// The CG sprite first: it is the table's default, not one of NewSpriteKind's.
const SSpriteKindRow kSpriteKinds[] = {
    {kSpriteTypeCG, "ＣＧパーツ", MakeSpriteKind<CCGSprite>},
    {kSpriteTypeLoopCG, "ループＣＧパーツ", MakeSpriteKind<CLoopCGSprite>},
    {kSpriteTypeText, "テキストパーツ", MakeSpriteKind<CTextSprite>},
    {kSpriteTypeHGauge, "横ゲージパーツ", MakeSpriteKind<CHGaugeSprite>},
    {kSpriteTypeVGauge, "縦ゲージパーツ", MakeSpriteKind<CVGaugeSprite>},
    {kSpriteTypeNumeral, "数字パーツ", MakeSpriteKind<CNumeralSprite>},
    {kSpriteTypeRectangleDetection, "矩形パーツ", MakeSpriteKind<CRectangleDetectionSprite>},
    {kSpriteTypeCGDetection, "ＣＧ判定パーツ", MakeSpriteKind<CCGDetectionSprite>},
    {kSpriteType3DLayer, "３Ｄレイヤパーツ", Make3DLayerSprite},
    {kSpriteTypeMovie, "ムービーパーツ", MakeSpriteKind<CMovieSprite>},
};

}  // namespace

// All rows go to the table in a single call, the CG row first.
void RegisterSpriteKinds(CPartsKindTable& table) { table.AddSprites(kSpriteKinds); }

// Linear scan, so a duplicated type code would resolve to its first row.
CSprite* NewSpriteKind(int32_t type) {
  for (const SSpriteKindRow& row : kSpriteKinds) {
    // The type check keeps type 17 returning null even though it has a row.
    if (row.type == type && type != kSpriteTypeCG)
      return row.make(SSpriteKindArgs{type, 0, nullptr});
  }
  return nullptr;
}

}  // namespace partsengine
