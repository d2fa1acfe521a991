// "PartsEngine" loop CG sprite functions (sprite type 18): a numbered
// series of CGs shown one after another.  Like every sprite function they
// give the state's slot a loop CG sprite first (another kind is replaced by
// a default one); a state outside 0..3 names no slot: setters answer false,
// getters their empty value and write nothing.
#include "parts/core/partsview.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"
#include "parts/sprites/loopcgsprite.h"

namespace partsengine::script {

namespace {

CLoopCGSprite* LoopCGSpriteOf(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetLoopCGSprite(state) : nullptr;
}

}  // namespace

// Frame i is the CG named by the name formatted with start + i.  The first
// frame that cannot be loaded (or a name that is no such format) answers
// false: the frames loaded before it stay and the stored values do not
// change.  Equal values restart the animation without loading again.
bool SetPartsLoopCG(int32_t parts, const std::string& name, int32_t start, int32_t count, int32_t time,
                    int32_t state) {
  CLoopCGSprite* sprite = LoopCGSpriteOf(parts, state);
  return sprite && sprite->SetLoopCG(name, start, count, time);
}

// Any values; true.
bool SetPartsLoopCGSurfaceArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  CLoopCGSprite* sprite = LoopCGSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetSurfaceArea(x, y, width, height);
  return true;
}

void GetPartsLoopCGSurfaceArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height, int32_t state) {
  if (const CLoopCGSprite* sprite = LoopCGSpriteOf(parts, state)) {
    const common::CRect& area = sprite->GetSurfaceArea();
    x.Set(area.position.x);
    y.Set(area.position.y);
    width.Set(area.size.width);
    height.Set(area.size.height);
  }
}

std::string GetPartsLoopCGName(int32_t parts, int32_t state) {
  const CLoopCGSprite* sprite = LoopCGSpriteOf(parts, state);
  return sprite ? sprite->GetCGName() : std::string();
}

int32_t GetPartsLoopCGStart(int32_t parts, int32_t state) {
  const CLoopCGSprite* sprite = LoopCGSpriteOf(parts, state);
  return sprite ? sprite->GetStart() : 0;
}

int32_t GetPartsLoopCGCount(int32_t parts, int32_t state) {
  const CLoopCGSprite* sprite = LoopCGSpriteOf(parts, state);
  return sprite ? sprite->GetCount() : 0;
}

int32_t GetPartsLoopCGTime(int32_t parts, int32_t state) {
  const CLoopCGSprite* sprite = LoopCGSpriteOf(parts, state);
  return sprite ? sprite->GetMilliseconds() : 0;
}

}  // namespace partsengine::script
