// "PartsEngine" parts trees, input flags, names and parts motions: the
// parent and children of a parts, its click, drag, swipe, anchor and pixel
// test flags, its comment and model strings, the remaining model flags,
// the motion tables by name and texture suspension.  Every function that
// takes a parts number makes a missing parts; a number below 1 makes
// setters do nothing and getters answer their empty value.
#include <algorithm>
#include <iterator>

#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/engine.h"
#include "parts/core/inputcontroller.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {
namespace {

const SPartsMotion* FindMotion(const std::string& name) {
  CGUIEngine* engine = Engine();
  if (!engine)
    return nullptr;
  auto found = engine->Motions().find(name);
  return found == engine->Motions().end() ? nullptr : &found->second;
}

}  // namespace

// ---- parent and children --------------------------------------------------------------

// A parent other than 0 adopts the parts; 0 sends it to the end of its
// layer root's children (a layer parts is refused with the lock's line).
void SetPartsParent(int32_t parts, int32_t parent) {
  if (parent != 0) {
    AddPartsChild(parent, parts);
    return;
  }
  CGUIControllerStack* stack = MainStack();
  std::shared_ptr<CGUIComponent> p = stack && IsPartsNumber(parts) ? stack->GetComponentChecked(parts) : nullptr;
  if (p)
    p->TreeLink().ReattachToLayerRoot();
}

int32_t GetPartsParent(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.parentNumber; });
}

bool HasPartsChild(int32_t parts, int32_t child) {
  const CGUIComponent* p = PartsOf(parts);
  return p && p->IndexOfChild(child) >= 0;
}

void RemoveAllPartsChildren(int32_t parts) {
  if (CGUIComponent* p = PartsOf(parts))
    p->TreeLink().MoveChildrenToLayerRoot();
}

// Refused for a child below 1 (with its message), a layer parts and a
// parent below the child; otherwise the child (made when missing) moves to
// the end of the parent's children.
void AddPartsChild(int32_t parent, int32_t child) {
  CGUIComponent* p = PartsOf(parent);
  if (p && p->TreeLink().AttachChild(child))
    p->Model().AddChildNumber(child);
}

// As AddPartsChild, placed before the child at the index as the list stood
// before the move (at or past the end: appended; below 0: first).
void InsertPartsChild(int32_t parent, int32_t index, int32_t child) {
  CGUIComponent* p = PartsOf(parent);
  if (!p)
    return;
  const std::vector<int32_t>& before = p->Model().childNumbers;
  const int32_t at = std::max(index, 0);
  const int32_t target = size_t(at) < before.size() ? before[size_t(at)] : 0;
  if (!p->TreeLink().AttachChild(child))
    return;
  std::vector<int32_t>& children = p->Model().childNumbers;
  children.erase(std::remove(children.begin(), children.end(), child), children.end());
  auto place = target != 0 && target != child ? std::find(children.begin(), children.end(), target)
                                              : children.end();
  if (target == child)  // before itself: where it stood
    place = children.begin() + std::min<std::ptrdiff_t>(at, std::ptrdiff_t(children.size()));
  children.insert(place, child);
}

// The child goes to the end of the layer root's children; nothing for a
// parts that is not a child, or under a layer parts.
void RemovePartsChild(int32_t parent, int32_t child) {
  if (CGUIComponent* p = PartsOf(parent))
    p->TreeLink().MoveChildToLayerRoot(child);
}

int32_t GetPartsChildCount(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return int32_t(m.childNumbers.size()); });
}

// -1 for a number that is not a child.
int32_t GetPartsChildIndex(int32_t parts, int32_t child) {
  const CGUIComponent* p = PartsOf(parts);
  return p ? p->IndexOfChild(child) : 0;
}

// 0 outside the list.
int32_t GetPartsChildAt(int32_t parts, int32_t index) {
  return ReadModel(parts, 0, [&](const CGUIModel& m) {
    return index >= 0 && size_t(index) < m.childNumbers.size() ? m.childNumbers[size_t(index)] : 0;
  });
}

// ---- input flags ------------------------------------------------------------------------

void SetPartsOnCursorPassThrough(int32_t parts, bool pass) {
  StoreModel(parts, [&](CGUIModel& m) { m.pointerPassesThrough = pass; });
}
bool IsPartsOnCursorPassThrough(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.pointerPassesThrough; });
}
void SetPartsClickable(int32_t parts, bool clickable) {
  StoreModel(parts, [&](CGUIModel& m) { m.clickAllowed = clickable; });
}
bool IsPartsClickable(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.clickAllowed; });
}

// Kept only while the engine keeps debug names; emptied otherwise.
void SetPartsComment(int32_t parts, const std::string& comment) {
  StoreModel(parts, [&](CGUIModel& m) { m.SetComment(comment); });
}
std::string GetPartsComment(int32_t parts) {
  return ReadModel(parts, std::string(), [](const CGUIModel& m) { return m.comment; });
}

void SetPartsDrag(int32_t parts, bool enabled) {
  StoreModel(parts, [&](CGUIModel& m) { m.drag = enabled; });
}
bool IsPartsDrag(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.drag; });
}
// The low 8 bits.
void SetPartsSwipe(int32_t parts, int32_t mode) {
  StoreModel(parts, [&](CGUIModel& m) { m.swipeMode = uint8_t(mode & 0xFF); });
}
int32_t GetPartsSwipe(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.swipeMode; });
}
// The active layer's swipe target (the top pushed layer's without an
// active one) ends its swipe and is let go.
void EndSwipe() {
  CGUIControllerStack* stack = MainStack();
  if (CGUIController* layer = stack ? stack->GetActiveController() : nullptr)
    layer->Input().EndSwipe();
}

void SetPartsFocusPointUpdate(int32_t parts, bool enabled) {
  StoreModel(parts, [&](CGUIModel& m) { m.gazePointUpdate = enabled; });
}
bool IsPartsFocusPointUpdate(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.gazePointUpdate; });
}

void SetPartsAnchor(int32_t parts, bool a1, bool a2, bool a3, bool a4) {
  StoreModel(parts, [&](CGUIModel& m) {
    m.anchors[0] = a1;
    m.anchors[1] = a2;
    m.anchors[2] = a3;
    m.anchors[3] = a4;
  });
}
bool GetPartsAnchor1(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.anchors[0]; });
}
bool GetPartsAnchor2(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.anchors[1]; });
}
bool GetPartsAnchor3(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.anchors[2]; });
}
bool GetPartsAnchor4(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.anchors[3]; });
}

// Strings 0 to 3 (2: the on-cursor sound, 3: the click sound); another
// index stores nothing and reads empty.
void SetPartsModelString(int32_t parts, const std::string& text, int32_t index) {
  StoreModel(parts, [&](CGUIModel& m) {
    if (index >= 0 && size_t(index) < std::size(m.soundNames))
      m.soundNames[index] = text;
  });
}
std::string GetPartsModelString(int32_t parts, int32_t index) {
  const CGUIComponent* p = PartsOf(parts);
  return p ? p->GetModelString(index) : std::string();
}

void SetPartsPixelHitTest(int32_t parts, bool enabled) {
  StoreModel(parts, [&](CGUIModel& m) { m.pixelHitTest = enabled; });
}
bool IsPartsPixelHitTest(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.pixelHitTest; });
}
void SetPartsPositionRateMode(int32_t parts, bool rate) {
  StoreModel(parts, [&](CGUIModel& m) { m.coordinatesAsRate = rate; });
}
bool IsPartsPositionRateMode(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.coordinatesAsRate; });
}
// Stored as 0 or 1.
void SetPartsUpdateLock(int32_t parts, bool locked) {
  StoreModel(parts, [&](CGUIModel& m) { m.updateLock = locked ? 1 : 0; });
}
bool IsPartsUpdateLock(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.updateLock != 0; });
}
void SetPartsWheelEnabled(int32_t parts, bool enabled) {
  StoreModel(parts, [&](CGUIModel& m) { m.wheelEnabled = enabled; });
}

// ---- parts motions ------------------------------------------------------------------------

void ApplyPartsMotion(int32_t parts, const std::string& motion, int32_t time, int32_t fps) {
  if (CGUIEngine* engine = Engine(); engine && IsPartsNumber(parts))
    engine->ApplyPartsMotion(parts, motion, time, fps);
}

int32_t GetPartsMotionFirstFrame(const std::string& motion) {
  const SPartsMotion* found = FindMotion(motion);
  return found ? found->firstFrame : 0;
}

// The first frame plus the key count.
int32_t GetPartsMotionEndFrame(const std::string& motion) {
  const SPartsMotion* found = FindMotion(motion);
  return found ? found->firstFrame + int32_t(found->keys.size()) : 0;
}

// ---- textures and speed-up -----------------------------------------------------------------

void SuspendPartsTextures(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  if (!p)
    return;
  p->Model().textureSuspend = true;
  if (CGUIView* view = p->GetView())
    view->SuspendTextures();
}

void ResumePartsTextures(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  if (!p)
    return;
  p->Model().textureSuspend = false;
  if (CGUIView* view = p->GetView())
    view->ResumeTextures();
}

void SetPartsSpeedUp(int32_t parts, bool enabled) {
  StoreModel(parts, [&](CGUIModel& m) { m.speedUpEnabled = enabled; });
}
bool IsPartsSpeedUp(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.speedUpEnabled; });
}

}  // namespace partsengine::script
