// "PartsEngine" engine-wide functions: the loading test of a state's
// sprite, the loaders' busy test, the state sounds of a parts, hit testing,
// the sub scene, the engine's own ids, the parts data in script int arrays
// and the drawn bounds of a parts.
#include <vector>

#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/llparts.h"
#include "parts/core/partsview.h"
#include "parts/gui/messagewindow.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {

// A CG or construction sprite whose picture is not there yet, or a flat
// sprite with a load queued; false for every other kind, whose slot keeps
// its kind.
bool IsPartsSpriteLoading(int32_t parts, int32_t state) {
  CGUIPartsView* view = IsSpriteState(state) ? PartsViewOf(parts) : nullptr;
  return view && view->IsLoading(state);
}

// The CG loader, the flat loader or the construction worker has work.
bool IsPartsEngineLoading() {
  CGUIEngine* engine = Engine();
  return engine && engine->IsBusy();
}

// 2: the on-cursor sound, 3: the click sound, each only when named; any
// other value, or a parts that is not a parts view, plays nothing.
void PlayPartsStateSound(int32_t parts, int32_t which) {
  CGUIComponent* p = PartsOf(parts);
  CGUIView* view = p ? p->GetView() : nullptr;
  if (!view || view->GetViewType() != CGUIPartsView::kViewType)
    return;
  CLLParts* llparts = static_cast<CGUIPartsView*>(view)->GetLLParts();
  if (!llparts)
    return;
  if (which == 2)
    llparts->PlayOnCursorSound();
  else if (which == 3)
    llparts->PlayClickSound();
}

// The view's hit test at a point in view pixels for the state.
bool HitTestParts(int32_t parts, int32_t x, int32_t y, int32_t state) {
  CGUIComponent* p = IsSpriteState(state) ? PartsOf(parts) : nullptr;
  return p && p->HitTest(x, y, state);
}

void RecreateSubScene() {
  if (CGUIEngine* engine = Engine())
    engine->RecreateSubScene();
}

// Only a parts the sub scene has; none is made.
void SetSubScenePartsShow(int32_t parts, bool show) {
  CGUIEngine* engine = Engine();
  if (std::shared_ptr<CGUIComponent> p = engine ? engine->FindSubSceneComponent(parts) : nullptr)
    p->Model().shown = show;
}

// Only a message window the sub scene has: its font colour changes (clamped,
// alpha 255), the rest of its font stays.  The fifth argument is unused.
void SetSubSceneMessageWindowFontColor(int32_t parts, int32_t red, int32_t green, int32_t blue, int32_t) {
  CGUIEngine* engine = Engine();
  std::shared_ptr<CGUIComponent> p = engine ? engine->FindSubSceneComponent(parts) : nullptr;
  auto* window = p ? dynamic_cast<CGUIMessageWindowView*>(p->GetView()) : nullptr;
  if (!window)
    return;
  CGUIMessageWindowModel& model = window->Model();
  const textsurface::CTextSurfaceProperty font = model.GetTextProperty();
  model.SetTextProperty(font.fontType, font.fontSize, red, green, blue, font.weight, font.edgeWidth,
                        font.edgeColor.r, font.edgeColor.g, font.edgeColor.b);
}

// The lowest free id of 1 to 999999998; -1 when none is free.
int32_t AllocateEngineId() {
  CGUIEngine* engine = Engine();
  return engine ? engine->AllocateScriptNumber() : -1;
}

void ReleaseEngineId(int32_t id) {
  if (CGUIEngine* engine = Engine(); engine && id >= 1)
    engine->ReleaseScriptNumber(id);
}

// ---- parts data ----------------------------------------------------------------------
// The array holds the engine's packed record (the script keeps it in its
// save data); a load reads it as untrusted data and answers false for a
// missing array, a damaged record or one of a version below 34 (with the
// message), leaving the scene as it was.

// The main scene and the engine's ids; false (the array unchanged) when
// the record cannot be written.
bool SavePartsData(CIntArray buffer, bool compress) {
  CGUIEngine* engine = Engine();
  std::vector<int32_t> words;
  return engine && buffer.Exists() && engine->SaveAll(words, compress) && buffer.Assign(words);
}

// Compressed, without the engine's ids, only the parts that are not 3D
// layers and whose input is allowed on them and every parent.
bool SavePartsDataForSubScene(CIntArray buffer) {
  CGUIEngine* engine = Engine();
  std::vector<int32_t> words;
  return engine && buffer.Exists() && engine->SaveForSaveData(words) && buffer.Assign(words);
}

bool LoadPartsData(CIntArray buffer) {
  CGUIEngine* engine = Engine();
  return engine && buffer.Exists() && engine->LoadAll(buffer.Values());
}

bool LoadPartsDataIntoSubScene(CIntArray buffer) {
  CGUIEngine* engine = Engine();
  return engine && buffer.Exists() && engine->LoadIntoSubScene(buffer.Values());
}

// One parts of the main scene, compressed; false for a parts that does not
// exist (none is made).
bool SavePartsTreeData(int32_t parts, CIntArray buffer) {
  CGUIEngine* engine = Engine();
  std::vector<int32_t> words;
  return engine && buffer.Exists() && FindParts(parts) && engine->SaveParts(parts, words) && buffer.Assign(words);
}

bool LoadPartsTreeData(int32_t parts, CIntArray buffer) {
  CGUIEngine* engine = Engine();
  return engine && buffer.Exists() && FindParts(parts) && engine->LoadParts(buffer.Values(), parts);
}

// The smallest and largest y and x of the state's sprites' corners as last
// drawn; all 0 for a parts that does not exist (none is made).
void GetPartsDrawBounds(int32_t parts, CRefInt minY, CRefInt maxY, CRefInt minX, CRefInt maxX, int32_t state) {
  int32_t top = 0, bottom = 0, left = 0, right = 0;
  if (CGUIEngine* engine = Engine(); engine && IsPartsNumber(parts))
    engine->GetPartsScreenBounds(parts, top, bottom, left, right, state);
  minY.Set(top);
  maxY.Set(bottom);
  minX.Set(left);
  maxX.Set(right);
}

}  // namespace partsengine::script
