// "PartsEngine" parts type, state, focus and geometry: the focus and input
// flags of a parts, its type and sprite state, its position and z, and its
// screen geometry (projected origin, corners, size).  Every function makes
// a missing parts; a number below 1 makes setters do nothing and getters
// answer 0, false or 0.0, writing no reference; so does a sprite state
// outside 0..3.
#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {

// Clearing it takes the focus from a parts that has it.
void SetPartsFocusable(int32_t parts, bool allowed) {
  if (CGUIComponent* p = PartsOf(parts))
    p->SetFocusable(allowed);
}

bool IsPartsFocusable(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p && p->IsFocusable();
}

// The parts' layer lets its hover and focus states go first; nothing for a
// parts in no layer.
void SetPartsFocus(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  CGUIComponent* root = p ? p->GetLayerRoot() : nullptr;
  CGUIController* layer = root ? root->GetController() : nullptr;
  if (!layer)
    return;
  layer->ReleaseStates();
  if (CGUIView* view = p->GetView())
    view->SetFocus(true);
}

bool IsPartsFocused(int32_t parts) {
  CGUIView* view = ViewOf(parts);
  return view && view->IsFocused();
}

void SetPartsInputAllowed(int32_t parts, bool allowed) {
  if (CGUIComponent* p = PartsOf(parts))
    p->Model().enabled = allowed;
}

// The parts' own flag; the ancestors are not asked.
bool IsPartsInputAllowed(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p && p->Model().enabled;
}

void SetPartsType(int32_t parts, int32_t type, int32_t state) {
  if (!IsSpriteState(state))
    return;
  if (CGUIComponent* p = PartsOf(parts))
    p->SetType(type, state);
}

// A widget answers its widget type; -1 without a view.
// -1 below parts 1, for a state outside 0..3 and without a view.
int32_t GetPartsType(int32_t parts, int32_t state) {
  if (!IsSpriteState(state))
    return -1;
  CGUIComponent* p = PartsOf(parts);
  return p ? p->GetSpriteType(state) : -1;
}

// Button, check box, the scrollbars, text box, list box, combo box,
// multi-line text box, spin box, panel, form.
bool IsPartsFocusWidget(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  if (!p)
    return false;
  const int32_t type = p->GetSpriteType(1);
  return (type >= kPartsTypeButton && type <= kPartsTypeMultiTextBox) ||
         (type >= kPartsTypeSpinBox && type <= kPartsTypeForm);
}

void SetPartsPositionOffset(int32_t parts, float dx, float dy) {
  if (CGUIComponent* p = PartsOf(parts)) {
    p->scriptOffsetX = dx;
    p->scriptOffsetY = dy;
  }
}

// Stored as given, also when the coordinates are rates.
void SetPartsPos(int32_t parts, float x, float y) {
  if (CGUIComponent* p = PartsOf(parts)) {
    p->Model().x = x;
    p->Model().y = y;
  }
}

void SetPartsZ(int32_t parts, int32_t z) {
  if (CGUIComponent* p = PartsOf(parts))
    p->Model().z = z;
}

float GetPartsPosX(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p ? p->Model().x : 0.0f;
}

float GetPartsPosY(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p ? p->Model().y : 0.0f;
}

int32_t GetPartsZ(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p ? p->Model().z : 0;
}

// The screen point of the parts' origin in view pixels; both left as they
// were without a parts.
void GetPartsScreenPos(int32_t parts, CRefFloat x, CRefFloat y) {
  CGUIComponent* p = PartsOf(parts);
  if (!p)
    return;
  float sx = 0.0f, sy = 0.0f;
  p->GetScreenOrigin(sx, sy);
  x.Set(sx);
  y.Set(sy);
}

float GetPartsScreenX(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p ? p->GetScreenX() : 0.0f;
}

float GetPartsScreenY(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p ? p->GetScreenY() : 0.0f;
}

int32_t GetPartsAbsoluteZ(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p ? p->GetAbsoluteZ() : 0;
}

int32_t GetPartsMaxAbsoluteZ(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p ? p->GetMaxAbsoluteZ() : 0;
}

// Top-left, top-right, bottom-left, bottom-right of the state's sprite
// rectangle, placed by the origin mode.
void GetPartsCorners(int32_t parts, CRefFloat x1, CRefFloat y1, CRefFloat x2, CRefFloat y2, CRefFloat x3,
                     CRefFloat y3, CRefFloat x4, CRefFloat y4, int32_t state) {
  CGUIComponent* p = IsSpriteState(state) ? PartsOf(parts) : nullptr;
  if (!p)
    return;
  float corners[8] = {};
  p->GetScreenCorners(corners, state);
  const CRefFloat* out[8] = {&x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4};
  for (int i = 0; i < 8; ++i)
    out[i]->Set(corners[i]);
}

void GetPartsScreenTopLeft(int32_t parts, CRefFloat x, CRefFloat y, int32_t state) {
  CGUIComponent* p = IsSpriteState(state) ? PartsOf(parts) : nullptr;
  if (!p)
    return;
  float left = 0.0f, top = 0.0f;
  p->GetScreenTopLeft(left, top, p->GetDrawState(), state);
  x.Set(left);
  y.Set(top);
}

float GetPartsScreenLeft(int32_t parts, int32_t state) {
  CGUIComponent* p = IsSpriteState(state) ? PartsOf(parts) : nullptr;
  if (!p)
    return 0.0f;
  float left = 0.0f, top = 0.0f;
  p->GetScreenTopLeft(left, top, p->GetDrawState(), state);
  return left;
}

float GetPartsScreenTop(int32_t parts, int32_t state) {
  CGUIComponent* p = IsSpriteState(state) ? PartsOf(parts) : nullptr;
  if (!p)
    return 0.0f;
  float left = 0.0f, top = 0.0f;
  p->GetScreenTopLeft(left, top, p->GetDrawState(), state);
  return top;
}

// A parts view ignores it while the state is held.
void SetPartsState(int32_t parts, int32_t state) {
  if (CGUIView* view = ViewOf(parts))
    view->SetState(state);
}

int32_t GetPartsState(int32_t parts) {
  CGUIView* view = ViewOf(parts);
  return view ? view->GetState() : 0;
}

void SetPartsStateLocked(int32_t parts, bool locked) {
  if (CGUIComponent* p = PartsOf(parts))
    p->Model().stateHold = locked;
}

bool IsPartsStateLocked(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p && p->Model().stateHold;
}

// The low 8 bits, without a range test.
void SetPartsOriginMode(int32_t parts, int32_t mode) {
  if (CGUIComponent* p = PartsOf(parts))
    p->Model().originMode = uint8_t(mode & 0xFF);
}

int32_t GetPartsOriginMode(int32_t parts) {
  CGUIComponent* p = PartsOf(parts);
  return p ? p->Model().originMode : 0;
}

void GetPartsSize(int32_t parts, CRefInt width, CRefInt height, int32_t state) {
  CGUIView* view = IsSpriteState(state) ? ViewOf(parts) : nullptr;
  if (!view)
    return;
  int32_t w = 0, h = 0;
  view->GetSize(w, h, state);
  width.Set(w);
  height.Set(h);
}

int32_t GetPartsWidth(int32_t parts, int32_t state) {
  CGUIView* view = IsSpriteState(state) ? ViewOf(parts) : nullptr;
  return view ? view->GetWidth(state) : 0;
}

int32_t GetPartsHeight(int32_t parts, int32_t state) {
  CGUIView* view = IsSpriteState(state) ? ViewOf(parts) : nullptr;
  return view ? view->GetHeight(state) : 0;
}

}  // namespace partsengine::script
