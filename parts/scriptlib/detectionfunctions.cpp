// "PartsEngine" rectangle detection sprite functions (sprite type 23): the
// hit area of a parts state as a rectangle or as four free corners, and the
// sprite's surface area.  Like every sprite function they give the state's
// slot a detection sprite first (another kind is replaced by a default
// one); a state outside 0..3 names no slot: setters answer false, getters
// write nothing.
#include "parts/core/partsview.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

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

}  // namespace partsengine::script
