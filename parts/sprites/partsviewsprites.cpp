// The parts view's typed access to this folder's sprite kinds (the 3D
// layer and the movie: partsviewmedia.cpp): each gives the state's slot the
// kind first (partsview.h).
#include "parts/core/partsview.h"
#include "parts/sprites/cgdetectionsprite.h"
#include "parts/sprites/cgsprite.h"
#include "parts/sprites/gaugesprite.h"
#include "parts/sprites/loopcgsprite.h"
#include "parts/sprites/numeralsprite.h"
#include "parts/sprites/rectangledetectionsprite.h"
#include "parts/sprites/textsprite.h"

namespace partsengine {

namespace {

// A sprite's surface area as four values; false without the sprite.
template <class TSprite>
bool ReadSurfaceArea(const TSprite* sprite, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  // Without a sprite the four outputs are left as the caller passed them, so callers must check
  // the result before using them.
  if (!sprite)
    return false;
  const common::CRect& area = sprite->GetSurfaceArea();
  x = area.position.x;
  y = area.position.y;
  width = area.size.width;
  height = area.size.height;
  return true;
}

}  // namespace

// The static_cast is sound only if SpriteOfType yields null or a sprite of the requested kind;
// every typed getter in this file depends on that same rule.
CCGSprite* CGUIPartsView::GetCGSprite(int32_t state) {
  return static_cast<CCGSprite*>(SpriteOfType(kSpriteTypeCG, state));
}

// Only the low byte of transform reaches the sprite, so 0x101 arrives as 1. False when the state
// has no CG sprite or when the sprite's own SetCG fails.
bool CGUIPartsView::SetCG(const std::string& name, int32_t transform, int32_t state) {
  CCGSprite* sprite = GetCGSprite(state);
  return sprite && sprite->SetCG(name, transform & 0xFF);
}

// Transform 0, which SetCG's low-byte mask leaves unchanged.
bool CGUIPartsView::SetCGName(const std::string& name, int32_t state) { return SetCG(name, 0, state); }

// An empty name both when the state has no CG sprite and when the sprite has no CG; the caller
// cannot tell these apart.
std::string CGUIPartsView::GetCGName(int32_t state) {
  CCGSprite* sprite = GetCGSprite(state);
  return sprite ? sprite->GetCGName() : std::string();
}

// 0 without a CG sprite, the same value as a sprite whose transform is 0.
int32_t CGUIPartsView::GetCGOption(int32_t state) {
  CCGSprite* sprite = GetCGSprite(state);
  return sprite ? sprite->GetTransform() : 0;
}

// The values are stored without checks; false only means the state has no CG sprite.
bool CGUIPartsView::SetCGSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  CCGSprite* sprite = GetCGSprite(state);
  if (!sprite)
    return false;
  sprite->SetSurfaceArea(x, y, width, height);
  return true;
}

bool CGUIPartsView::GetCGSurfaceArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t state) {
  return ReadSurfaceArea(GetCGSprite(state), x, y, width, height);
}

CRectangleDetectionSprite* CGUIPartsView::GetDetectionSprite(int32_t state) {
  return static_cast<CRectangleDetectionSprite*>(SpriteOfType(kSpriteTypeRectangleDetection, state));
}

// Switches the sprite to rectangle mode through SetRectSize, replacing any quadrilateral corners
// set before.
bool CGUIPartsView::SetDetectionRectSize(int32_t width, int32_t height, int32_t state) {
  CRectangleDetectionSprite* sprite = GetDetectionSprite(state);
  if (!sprite)
    return false;
  sprite->SetRectSize(width, height);
  return true;
}

// c must hold eight values: upper-left, upper-right, lower-left, then lower-right, with x before
// y. The call switches the sprite to quadrilateral mode.
bool CGUIPartsView::SetDetectionCorners(const int32_t c[8], int32_t state) {
  CRectangleDetectionSprite* sprite = GetDetectionSprite(state);
  if (!sprite)
    return false;
  sprite->SetQuad(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  return true;
}

// Works in either mode. In rectangle mode it yields (0, 0), (w, 0), (0, h), (w, h), each truncated
// to int.
bool CGUIPartsView::GetDetectionCorners(int32_t corners[8], int32_t state) {
  CRectangleDetectionSprite* sprite = GetDetectionSprite(state);
  if (!sprite)
    return false;
  sprite->GetQuad(corners);
  return true;
}

bool CGUIPartsView::SetDetectionSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  CRectangleDetectionSprite* sprite = GetDetectionSprite(state);
  if (!sprite)
    return false;
  sprite->SetSurfaceArea(x, y, width, height);
  return true;
}

bool CGUIPartsView::GetDetectionSurfaceArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height,
                                            int32_t state) {
  return ReadSurfaceArea(GetDetectionSprite(state), x, y, width, height);
}

CLoopCGSprite* CGUIPartsView::GetLoopCGSprite(int32_t state) {
  return static_cast<CLoopCGSprite*>(SpriteOfType(kSpriteTypeLoopCG, state));
}

CTextSprite* CGUIPartsView::GetTextSprite(int32_t state) {
  return static_cast<CTextSprite*>(SpriteOfType(kSpriteTypeText, state));
}

// Vertical asks for type 21 and horizontal for type 20; both kinds are returned through
// CGaugeSprite.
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
