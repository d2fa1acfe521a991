// "PartsEngine" detection sprite functions: the rectangle detection sprite
// (sprite type 23), the hit area of a parts state as a rectangle or as four
// free corners, and the CG detection sprite (25), a hit area shaped by a
// CG's opaque pixels; and each one's surface area.  Like every sprite
// function they give the state's slot the detection kind first (another
// kind is replaced by a default one); a state outside 0..3 names no slot:
// setters answer false, getters their empty value and write nothing.
#include "parts/core/partsview.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"
#include "parts/sprites/cgdetectionsprite.h"

namespace partsengine::script {

// Rectangle mode with the corners (0, 0), (w, 0), (0, h), (w, h).
bool SetPartsDetectionRectSize(int32_t parts, int32_t width, int32_t height, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->SetDetectionRectSize(width, height, state);
}

// Rectangle mode off, whatever shape the corners make: top left, top
// right, bottom left, bottom right.
void SetPartsDetectionQuad(int32_t parts, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                           int32_t x4, int32_t y4, int32_t state) {
  if (CGUIPartsView* view = PartsViewOf(parts, state)) {
    const int32_t corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    view->SetDetectionCorners(corners, state);
  }
}

// The corners in the same order, truncated toward zero.
void GetPartsDetectionQuad(int32_t parts, CRefInt x1, CRefInt y1, CRefInt x2, CRefInt y2, CRefInt x3, CRefInt y3,
                           CRefInt x4, CRefInt y4, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  int32_t corners[8] = {};
  if (!view || !view->GetDetectionCorners(corners, state))
    return;
  const CRefInt* out[8] = {&x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4};
  for (int i = 0; i < 8; ++i)
    out[i]->Set(corners[i]);
}

// Stored as given; true.
bool SetPartsDetectionSurfaceArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->SetDetectionSurfaceArea(x, y, width, height, state);
}

void GetPartsDetectionSurfaceArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height,
                                  int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  int32_t area[4] = {};
  if (!view || !view->GetDetectionSurfaceArea(area[0], area[1], area[2], area[3], state))
    return;
  x.Set(area[0]);
  y.Set(area[1]);
  width.Set(area[2]);
  height.Set(area[3]);
}

// ---- CG detection -----------------------------------------------------------------------

namespace {

CCGDetectionSprite* CGDetectionSpriteOf(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetCGDetectionSprite(state) : nullptr;
}

}  // namespace

// True at once for the current name; false, the old CG kept, for a CG that
// cannot be loaded.
bool SetPartsCGDetectionCG(int32_t parts, const std::string& name, int32_t state) {
  CCGDetectionSprite* sprite = CGDetectionSpriteOf(parts, state);
  return sprite && sprite->SetCGName(name);
}

std::string GetPartsCGDetectionCG(int32_t parts, int32_t state) {
  const CCGDetectionSprite* sprite = CGDetectionSpriteOf(parts, state);
  return sprite ? sprite->GetCGName() : std::string();
}

// Any values; true.
bool SetPartsCGDetectionSurfaceArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height,
                                    int32_t state) {
  CCGDetectionSprite* sprite = CGDetectionSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetSurfaceArea(x, y, width, height);
  return true;
}

void GetPartsCGDetectionSurfaceArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height,
                                    int32_t state) {
  if (const CCGDetectionSprite* sprite = CGDetectionSpriteOf(parts, state)) {
    const common::CRect& area = sprite->GetSurfaceArea();
    x.Set(area.position.x);
    y.Set(area.position.y);
    width.Set(area.size.width);
    height.Set(area.size.height);
  }
}

}  // namespace partsengine::script
