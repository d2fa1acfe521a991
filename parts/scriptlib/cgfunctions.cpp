// "PartsEngine" CG sprite functions.  Like every sprite function they take
// the parts' parts view (made when missing, replacing a widget view) and
// first give the state's slot a CG sprite; a slot of another kind gets a
// new one with its defaults.  A state outside 0..3 names no slot: setters
// answer false, getters their empty value.
#include "parts/core/partsview.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {

// The transform's low 8 bits: 0 as stored, 1 and 2 the mirrors.  False for
// a CG that does not exist or a transform past 2 (the old CG stays).
bool SetPartsCGWithTransform(int32_t parts, const std::string& name, int32_t transform, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->SetCG(name, transform & 0xFF, state);
}

bool SetPartsCG(int32_t parts, const std::string& name, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->SetCGName(name, state);
}

std::string GetPartsCGName(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetCGName(state) : std::string();
}

int32_t GetPartsCGTransform(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetCGOption(state) : 0;
}

// Stored only when all four are 0 or above; true either way.
bool SetPartsCGSurfaceArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view && view->SetCGSurfaceArea(x, y, width, height, state);
}

void GetPartsCGSurfaceArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  int32_t area[4] = {};
  if (!view || !view->GetCGSurfaceArea(area[0], area[1], area[2], area[3], state))
    return;
  x.Set(area[0]);
  y.Set(area[1]);
  width.Set(area[2]);
  height.Set(area[3]);
}

}  // namespace partsengine::script
