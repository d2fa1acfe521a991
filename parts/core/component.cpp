/*
 * Each CGUIComponent is a node of a parts tree. It holds a model, a view chosen by type, and a
 * link into the parts registry. Parents are reached through GetParent, and children through the
 * child numbers in the model, looked up in the registry. A separate owner chain ties a widget's
 * sub-parts to the widget. WalkUp climbs the parents with repeat detection, and WalkDown visits
 * descendants depth first, capped by the registry's size. Update computes each parts' drawing
 * state from its parent's, then updates its view and continues with its children. Save, Load and
 * ReadEX handle the model first, then the view type, then the view's own data.
 */
#include "parts/core/component.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/controller.h"
#include "parts/core/kindtable.h"
#include "parts/core/llparts.h"
#include "parts/core/partsview.h"
#include "parts/core/sprite.h"
#include "parts/surface/drawstatecopy.h"
#include "parts/surface/projection.h"
#include "parts/surface/spritesurface.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {
namespace {

// Steps a walk up may take before it remembers every parts it met (a chain
// longer than this is rare; a repeat can only come from damaged data).
constexpr size_t kShortChain = 32;

// Calls visit(parts) for the start and each ancestor through the parent
// numbers, nearest first, until visit answers false, a parts has no parent,
// or a parts comes round again.
template <class FVisit>
void WalkUp(const CGUIComponent& start, FVisit visit) {
  const CGUIComponent* current = &start;
  std::shared_ptr<CGUIComponent> hold;
  std::vector<const CGUIComponent*> recent;
  std::unordered_set<const CGUIComponent*> seen;
  while (current) {
    // Short chains are checked with a linear search of recent. When recent passes kShortChain
    // entries (the 33rd parts), all of them move into seen, and every later step uses the hash set
    // alone.
    if (seen.empty()) {
      if (std::find(recent.begin(), recent.end(), current) != recent.end())
        return;
      recent.push_back(current);
      if (recent.size() > kShortChain)
        seen.insert(recent.begin(), recent.end());
    } else if (!seen.insert(current).second) {
      return;
    }
    if (!visit(*current))
      return;
    // hold keeps the parent alive while it is visited, because current is a raw pointer into it.
    // The old hold is replaced only after its parts was visited.
    hold = current->GetParent();
    current = hold.get();
  }
}

// A reference to a component's view for the length of its update (the
// view's Update may give the parts another type).  Views are installed and
// released on the main thread only, where updates run, so the pointer is
// read without its lock.
class CUpdateViewHold {
public:
  // Takes a reference for the hold's lifetime, so a view swapped out during its own Update is not
  // destroyed mid-call.
  explicit CUpdateViewHold(CGUIView* view) : m_view(view) {
    if (m_view)
      m_view->AddRef();
  }
  ~CUpdateViewHold() {
    if (m_view)
      m_view->Release();
  }
  // Not copyable, so the reference is released exactly once.
  CUpdateViewHold(const CUpdateViewHold&) = delete;
  CUpdateViewHold& operator=(const CUpdateViewHold&) = delete;
  CGUIView* Get() const { return m_view; }

private:
  CGUIView* m_view;
};

// The most parts a walk down may visit: every registry parts once, and the
// widget sub-part it may start at.
int64_t WalkLimit(const CPartsListTable* registry) {
  // For example, 10 registered parts give a limit of 11 visits. Without a registry only the start
  // can be visited.
  return (registry ? int64_t(registry->GetComponentCount()) : 0) + 1;
}

void ReportWalkCut(int32_t number) {
  DebugPrintLine(common::FormatString(
      "parts %d: a child list leads back into its own tree; the walk stops after every parts was visited", number));
}

// GetX, GetY and SetPosition scale rate coordinates by these sizes.
float ViewWidthInViewUnits() { return systemservice::WindowToViewFloat(float(systemservice::GetViewWidth())); }
float ViewHeightInViewUnits() { return systemservice::WindowToViewFloat(float(systemservice::GetViewHeight())); }

// a / b, 0 for a zero divisor.
float DivideOrZero(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

}  // namespace

// A mask sprite for the drawing state: what the clipping parts offers.
std::shared_ptr<chipmunk::CSprite> GetAlphaClipperMaskSprite(const CGUIComponent& clipper) {
  return clipper.GetClipperSprite();
}

// ===========================================================================
// Construction
// ===========================================================================

CGUIComponent::CGUIComponent(int32_t number, CPartsListTable* registry, SSpriteContext* context,
                             CGUIComponent* owner)
    : m_number(number), m_link(*this, registry, m_model), m_registry(registry), m_owner(owner), m_context(context) {
  m_subject.SetSource(this);
  // Every parts starts with the default parts view; SetType and GetTypedView replace it later.
  InstallView(CreatePartsView(m_context, m_registry, *this));
  // The sort key points back at its parts, so a sorted list of keys can reach each parts.
  m_sortKey.component = this;
}

CGUIComponent::~CGUIComponent() {
  // Focus is released through the layer root's controller first, while the parts can still climb
  // to its root.
  CGUIComponent* root = GetLayerRoot();
  if (root && root->GetController())
    root->GetController()->ReleaseFocus(*this);
  // Releases the clipper count that ReadEX raised. A number below 1 is ignored by the registry.
  if (m_registry)
    m_registry->AlphaClippers().ReleaseClipper(m_model.alphaClipperNumber);
  m_link.Unlink();
  m_view.Release();
}

// A non-null controller makes this parts a layer root, where GetLayerRoot stops, and sets the
// system lock. Null clears both.
void CGUIComponent::MakeLayerParts(CGUIController* controller) {
  m_controller = controller;
  m_systemLock = controller != nullptr;
}

// ===========================================================================
// Events and focus
// ===========================================================================

bool CGUIComponent::GetEventSource(SEventSource& out) const {
  // The source is always the top owner, so events from a widget's sub-parts carry the widget's
  // number and tags.
  const CGUIComponent* top = this;
  while (top->m_owner)
    top = top->m_owner;
  out.number = top->m_number;
  out.firstTag = top->m_model.firstTag;
  out.secondTag = top->m_model.secondTag;
  return true;
}

void CGUIComponent::OnEvent(IEventSender*, const IEventArgs& args) {
  // This parts' own listeners are told first; then the event bubbles from the parent through every
  // ancestor.
  m_subject.Notify(args);
  if (std::shared_ptr<CGUIComponent> parent = GetParent())
    parent->BubbleChildEvent(this, &m_subject, args);
}

void CGUIComponent::BubbleChildEvent(CGUIComponent* child, IEventSender* sender, const IEventArgs& args) {
  // Each ancestor's view gets the child it was reached through: the parent sees child, the
  // grandparent sees the parent, and so on. The sender stays the original subject.
  CGUIComponent* previous = child;
  WalkUp(*this, [&](const CGUIComponent& current) {
    // WalkUp hands out const references; the views are called on the same objects the tree holds.
    auto& parts = const_cast<CGUIComponent&>(current);
    if (common::CInterfacePtr<CGUIView> view = parts.GetViewRef())
      view->OnChildEvent(previous, sender, args);
    previous = &parts;
    return true;
  });
}

void CGUIComponent::RaiseFocus() {
  // Text input begins before the focus listeners run. RaiseLostFocus ends it in the same order.
  if (common::CInterfacePtr<CGUIView> view = GetViewRef())
    view->BeginTextInput();
  SFocusEventArgs args;
  OnEvent(nullptr, args);
}

void CGUIComponent::RaiseLostFocus() {
  if (common::CInterfacePtr<CGUIView> view = GetViewRef())
    view->EndTextInput();
  SLostFocusEventArgs args;
  OnEvent(nullptr, args);
}

void CGUIComponent::ClearFocusInTree() {
  // Clears focus in this parts and in every descendant reachable through child numbers.
  WalkTree([](CGUIComponent& parts) {
    if (CGUIView* view = parts.GetView())
      view->SetFocus(false);
    return true;
  });
}

std::shared_ptr<CGUIComponent> CGUIComponent::FindFocused() {
  CGUIComponent* found = nullptr;
  WalkTree([&](CGUIComponent& parts) {
    // Once a parts is found, every later visit answers false. No further children are pushed, and
    // frames already stacked return at once.
    if (found)
      return false;
    CGUIView* view = parts.GetView();
    if (view && view->IsFocused())
      found = &parts;
    return found == nullptr;
  });
  // Answers null when nothing in the tree has focus. The search goes depth first, earlier children
  // first.
  return found ? found->shared_from_this() : nullptr;
}

void CGUIComponent::SetEnabled(bool enabled) {
  m_model.enabled = enabled;
  CGUIView* view = GetView();
  // Disabling drops focus from the view; enabling does not bring it back.
  if (!enabled && view && view->IsFocused())
    view->SetFocus(false);
}

void CGUIComponent::SetFocusable(bool focusable) {
  m_focusable = focusable;
  CGUIView* view = GetView();
  // Same rule as SetEnabled: losing focusability drops focus, and gaining it restores nothing.
  if (!focusable && view && view->IsFocused())
    view->SetFocus(false);
}

bool CGUIComponent::AcceptsWheel() const {
  CGUIView* view = GetView();
  // Answers true if the view takes the wheel, if any owner up the chain accepts it (each asked
  // with its own view and model), or if the model enables the wheel.
  if (view && view->TakesWheel())
    return true;
  if (m_owner && m_owner->AcceptsWheel())
    return true;
  return m_model.wheelEnabled;
}

// ===========================================================================
// Tree
// ===========================================================================

CGUIComponent* CGUIComponent::GetLayerRoot() {
  CGUIComponent* parts = this;
  // A widget sub-part climbs to its top owner first, unless a parts on the way already has a
  // controller.
  while (!parts->m_controller && parts->m_owner)
    parts = parts->m_owner;
  CGUIComponent* root = nullptr;
  // From there, the nearest parts in the parent chain with a controller is the root. Null when
  // there is none.
  WalkUp(*parts, [&](const CGUIComponent& current) {
    if (current.m_controller)
      root = const_cast<CGUIComponent*>(&current);
    return root == nullptr;
  });
  return root;
}

int32_t CGUIComponent::GetTopOwnerNumber() const {
  const CGUIComponent* top = this;
  while (top->m_owner)
    top = top->m_owner;
  return top->m_number;
}

int32_t CGUIComponent::GetAbsoluteZ() const {
  // Sums z over the parts and every ancestor in 64 bits, then clamps. For example, z values 5,
  // INT32_MAX and 10 add past the range and give INT32_MAX.
  int64_t z = 0;
  WalkUp(*this, [&](const CGUIComponent& current) {
    z += current.m_model.z;
    return true;
  });
  return int32_t(std::clamp<int64_t>(z, INT32_MIN, INT32_MAX));
}

int32_t CGUIComponent::IndexOfChild(int32_t number) const {
  const std::vector<int32_t>& children = m_model.childNumbers;
  auto found = std::find(children.begin(), children.end(), number);
  // Answers -1 when the number is not a child, and the first position when it appears twice.
  return found == children.end() ? -1 : int32_t(found - children.begin());
}

// Depth first in child-list order: children are pushed in reverse, so the first child pops first.
// Each child's frame copies its parent's value after the visit changed it.
template <class TValue, class FVisit>
void CGUIComponent::WalkDown(TValue rootValue, FVisit visit) {
  // Raw pointers: the registry holds every parts for the walk's length (a
  // visit never removes parts).
  struct SFrame {
    CGUIComponent* parts;
    TValue value;  // the parent's, made the parts' own by the visit
  };
  std::vector<SFrame> stack;
  stack.push_back({this, std::move(rootValue)});
  const int64_t limit = WalkLimit(m_registry);
  int64_t visits = 0;
  while (!stack.empty()) {
    SFrame frame = std::move(stack.back());
    stack.pop_back();
    // Counted before the visit, so child lists that lead back up stop after limit visits. For
    // example, with 3 parts registered, the fifth pop reports and ends the walk.
    if (++visits > limit) {
      ReportWalkCut(m_number);
      return;
    }
    // A false visit skips only this parts' children; frames already stacked still run. Without a
    // registry no child can be found, so only the start is visited.
    if (!visit(*frame.parts, frame.value) || !m_registry)
      continue;
    const std::vector<int32_t>& children = frame.parts->m_model.childNumbers;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      // Child numbers that name no registered parts are skipped without a report.
      if (CGUIComponent* child = m_registry->FindComponentRaw(*it))
        stack.push_back({child, frame.value});
    }
  }
}

void CGUIComponent::WalkTree(const std::function<bool(CGUIComponent&)>& visitor) {
  struct SNone {};
  // SNone carries nothing; the visitor's answer still decides whether children are walked.
  WalkDown(SNone{}, [&](CGUIComponent& parts, SNone&) { return visitor(parts); });
}

namespace {

int32_t ClampToInt(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t CGUIComponent::GetMaxAbsoluteZ() {
  // Each parts' absolute z is its parent's plus its own z.
  const int64_t ownZ = GetAbsoluteZ();
  int64_t best = ownZ;
  WalkDown(int64_t(0), [&](CGUIComponent& parts, int64_t& z) {
    // The start takes its full absolute z, and each descendant adds its own z to what its parent's
    // frame carried. For example, own absolute z 10, child z 3 and grandchild z -1 give 10, 13 and
    // 12, so best is 13.
    z = &parts == this ? ownZ : z + parts.m_model.z;
    best = std::max(best, z);
    return true;
  });
  return ClampToInt(best);
}

void CGUIComponent::RefreshSortKey(int32_t absoluteZ) { RefreshSortKey(absoluteZ, systemservice::GetDisplayScale()); }

void CGUIComponent::RefreshSortKey(int32_t absoluteZ, float displayScale) {
  m_sortKey.absoluteZ = absoluteZ;
  float x = 0.0f;
  float y = 0.0f;
  // Uses the drawing state from the last update, so the key shows where the parts was last placed.
  ProjectOrigin(m_drawState, x, y);
  // Window to view pixels, as WindowToViewFloat does.
  if (displayScale != 1.0f && displayScale != 0.0f) {
    x /= displayScale;
    y /= displayScale;
  }
  m_sortKey.screenX = FloatToIntSaturated(x);
  m_sortKey.screenY = FloatToIntSaturated(y);
}

void CGUIComponent::CollectSortKeys(std::vector<SSortKey*>& keys) {
  // Uses the same z sums as GetMaxAbsoluteZ and reads the display scale once for the whole walk.
  // Every key is refreshed, but this parts' own key is left out of the list.
  const int64_t ownZ = GetAbsoluteZ();
  const float scale = systemservice::GetDisplayScale();
  WalkDown(int64_t(0), [&](CGUIComponent& parts, int64_t& z) {
    z = &parts == this ? ownZ : z + parts.m_model.z;
    parts.RefreshSortKey(ClampToInt(z), scale);
    if (&parts != this)
      keys.push_back(&parts.m_sortKey);
    return true;
  });
}

void CGUIComponent::CollectScriptTags(std::vector<int32_t>& tags) {
  // Descendants' first tags in walk order, this parts excluded.
  WalkTree([&](CGUIComponent& parts) {
    if (&parts != this)
      tags.push_back(parts.m_model.firstTag);
    return true;
  });
}

void CGUIComponent::CollectNumbers(std::vector<int32_t>& numbers) {
  // Descendants' numbers in walk order, this parts excluded.
  WalkTree([&](CGUIComponent& parts) {
    if (&parts != this)
      numbers.push_back(parts.m_number);
    return true;
  });
}

bool CGUIComponent::IsInActiveController() {
  CGUIComponent* root = GetLayerRoot();
  IMakeGUIComponent* stack = m_registry ? m_registry->GetOwnerStack() : nullptr;
  // True only when a layer root exists and the registry's owner stack names it the active one.
  return root && stack && stack->IsActiveLayerRoot(*root);
}

bool CGUIComponent::HasAlphaClipperInTree() {
  if (!m_registry)
    return false;
  bool found = false;
  // Stops at the first clipper number with a registry entry. HasEntry ignores the count, so an
  // entry whose count fell to 0 still counts.
  WalkTree([&](CGUIComponent& parts) {
    const int32_t number = parts.m_model.alphaClipperNumber;
    if (number >= 1 && m_registry->AlphaClippers().HasEntry(number))
      found = true;
    return !found;
  });
  return found;
}

// ===========================================================================
// View
// ===========================================================================

common::CInterfacePtr<CGUIView> CGUIComponent::GetViewRef() const { return m_view; }

void CGUIComponent::InstallView(CGUIView* view) {
  // The cached draw inputs hold only for a plain parts view, so they are dropped whenever the view
  // changes.
  ForgetOwnDrawInputs();
  m_view.Attach(view);
}

void CGUIComponent::ReleaseView() {
  ForgetOwnDrawInputs();
  m_view.Release();
}

void CGUIComponent::InstallViewOfType(int32_t type) {
  // A negative type leaves no view, for example after SetType's ReleaseView.
  if (type < 0)
    return;
  InstallView(PartsKinds().MakeView(type, m_context, m_registry, *this));
}

int32_t CGUIComponent::GetViewType() const {
  CGUIView* view = GetView();
  return view ? view->GetViewType() : -1;
}

bool CGUIComponent::IsType(int32_t type, int32_t state) const {
  CGUIView* view = GetView();
  if (!view)
    return false;
  // A non-negative type that is not a view type is compared as a sprite type for the state. View
  // types and negative types are compared with the view type itself.
  if (type >= 0 && !IsViewType(type))
    return view->GetSpriteType(state) == type;
  return view->GetViewType() == type;
}

int32_t CGUIComponent::GetSpriteType(int32_t state) const {
  CGUIView* view = GetView();
  return view ? view->GetSpriteType(state) : -1;
}

void CGUIComponent::SetType(int32_t type, int32_t state) {
  if (IsType(type, state))
    return;
  CGUIView* view = GetView();
  // A sprite type on the plain parts view changes the sprite in place and keeps the view. Widget
  // types, or any other view, fall through to a rebuild.
  if (view && type >= 0 && !IsWidgetType(type) && view->GetViewType() == CGUIPartsView::kViewType) {
    view->SetSpriteType(type, state);
    return;
  }
  // The view is rebuilt for the type. A sprite type then also sets its sprite for the state, and
  // the new size is stored.
  ReleaseView();
  InstallViewOfType(type);
  if (IsSpriteType(type)) {
    if (CGUIView* installed = GetView())
      installed->SetSpriteType(type, state);
  }
  StoreViewSize();
}

CGUIView* CGUIComponent::GetTypedView(int32_t type) {
  // Non-view types give null and leave the current view alone.
  if (!IsViewType(type))
    return nullptr;
  // The low-level type goes through SetType with state 1, which keeps an existing plain parts
  // view. Other types are rebuilt only when the view is not already of that type.
  if (type == kPartsTypeLowLevel) {
    SetType(kPartsTypeLowLevel, 1);
  } else if (!IsType(type, 1)) {
    ReleaseView();
    InstallViewOfType(type);
    StoreViewSize();
  }
  return GetView();
}

CGUIPartsView* CGUIComponent::GetPartsView() {
  // Forces the low-level type, then answers the view only if it really is the plain parts view.
  SetType(kPartsTypeLowLevel, 1);
  CGUIView* view = GetView();
  return view && view->GetViewType() == CGUIPartsView::kViewType ? static_cast<CGUIPartsView*>(view) : nullptr;
}

bool CGUIComponent::HitTest(int32_t x, int32_t y, int32_t state) {
  // The held reference keeps the view alive through the hit test.
  common::CInterfacePtr<CGUIView> view = GetViewRef();
  return view && view->HitTest(x, y, state);
}

void CGUIComponent::RelinkRadioButtons() {
  if (CGUIView* view = GetView())
    view->RelinkMembers();
}

void CGUIComponent::CollectStateSprites(std::vector<std::shared_ptr<chipmunk::CSprite>>& sprites, int32_t state) {
  common::CInterfacePtr<CGUIView> view = GetViewRef();
  if (!view)
    return;
  auto collect = [&](CLLParts* llparts, int32_t s) {
    if (SpritePtr sprite = llparts ? llparts->GetSlot(s) : SpritePtr())
      sprite->CollectEngineSprites(sprites);
  };
  // A plain parts view gives its single low-level parts' sprite for the requested state. Other
  // views give states 1 to 3 of every controller's parts view, whatever state was asked for.
  if (view->GetViewType() == CGUIPartsView::kViewType) {
    collect(static_cast<CGUIPartsView*>(view.Get())->GetLLParts(), state);
    return;
  }
  // unused receives the call's second list; only the first list is read here.
  PartsControllerList controllers, unused;
  view->CollectControllers(controllers, unused, false);
  for (const std::shared_ptr<CPartsController>& controller : controllers) {
    CGUIPartsView* partsView = controller ? controller->GetView() : nullptr;
    for (int32_t s = 1; partsView && s <= 3; ++s)
      collect(partsView->GetLLParts(), s);
  }
}

std::shared_ptr<chipmunk::CSprite> CGUIComponent::GetClipperSprite() const {
  CGUIView* view = GetView();
  return view ? view->GetClipperSprite() : nullptr;
}

bool CGUIComponent::IsChecked() const {
  CGUIView* view = GetView();
  return view && view->IsChecked();
}

// ===========================================================================
// Geometry
// ===========================================================================

float CGUIComponent::GetX() const {
  // Rate coordinates are fractions of the view size. For example, x 0.5 on a view 1280 units wide
  // gives 640.
  return m_model.coordinatesAsRate ? m_model.x * ViewWidthInViewUnits() : m_model.x;
}

float CGUIComponent::GetY() const {
  return m_model.coordinatesAsRate ? m_model.y * ViewHeightInViewUnits() : m_model.y;
}

void CGUIComponent::SetPosition(float x, float y) {
  if (m_model.coordinatesAsRate) {
    // The inverse of GetX and GetY: 640 on a view 1280 wide stores 0.5, and a zero-sized view
    // stores 0.
    x = DivideOrZero(x, ViewWidthInViewUnits());
    y = DivideOrZero(y, ViewHeightInViewUnits());
  }
  m_model.x = x;
  m_model.y = y;
}

void CGUIComponent::ProjectOrigin(const SPartsDrawState& state, float& x, float& y) const {
  x = 0.0f;
  y = 0.0f;
  // Projects the parts-space point (0,0) with zero in the places where GetScreenTopLeft passes the
  // state's half-screen sizes.
  ProjectPartsPoint(x, y, 0.0f, 0.0f, state.transform.matrix, state.GetProjection());
}

void CGUIComponent::GetScreenOrigin(float& x, float& y) const {
  ProjectOrigin(m_drawState, x, y);
  x = systemservice::WindowToViewFloat(x);
  y = systemservice::WindowToViewFloat(y);
}

float CGUIComponent::GetScreenX() const {
  float x = 0.0f, y = 0.0f;
  GetScreenOrigin(x, y);
  return x;
}

float CGUIComponent::GetScreenY() const {
  float x = 0.0f, y = 0.0f;
  GetScreenOrigin(x, y);
  return y;
}

void CGUIComponent::PlaceByOriginMode(int32_t mode, int32_t width, int32_t height, float& left, float& top) {
  // Offsets of the top-left corner from the anchor that the origin mode picks, for an image of
  // width by height.
  left = float(GetAnchorOffsetX(mode, width));
  top = float(GetAnchorOffsetY(mode, height));
}

void CGUIComponent::GetScreenTopLeft(float& x, float& y, const SPartsDrawState& state, int32_t spriteState) const {
  int32_t width = 0, height = 0;
  // Without a view the size stays 0 by 0, so only the origin point is projected. This uses the
  // state passed in, not m_drawState.
  if (CGUIView* view = GetView())
    view->GetSize(width, height, spriteState);
  PlaceByOriginMode(m_model.originMode, width, height, x, y);
  ProjectPartsPoint(x, y, state.transform.halfScreenWidth, state.transform.halfScreenHeight, state.transform.matrix,
                    state.GetProjection());
  x = systemservice::WindowToViewFloat(x);
  y = systemservice::WindowToViewFloat(y);
}

// Fills out with x,y pairs for the top-left, top-right, bottom-left and bottom-right corners, in
// view units, from the last drawing state.
void CGUIComponent::GetScreenCorners(float out[8], int32_t spriteState) const {
  int32_t width = 0, height = 0;
  if (CGUIView* view = GetView())
    view->GetSize(width, height, spriteState);
  float left = 0.0f, top = 0.0f;
  PlaceByOriginMode(m_model.originMode, width, height, left, top);
  SPointF corners[4] = {{left, top}, {left + float(width), top}, {left, top + float(height)},
                        {left + float(width), top + float(height)}};
  ProjectPartsQuad(m_drawState.transform.matrix, corners, m_drawState.transform.halfScreenWidth,
                   m_drawState.transform.halfScreenHeight, m_drawState.GetProjection());
  for (int i = 0; i < 4; ++i) {
    out[i * 2] = systemservice::WindowToViewFloat(corners[i].x);
    out[i * 2 + 1] = systemservice::WindowToViewFloat(corners[i].y);
  }
}

void CGUIComponent::SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  const common::CRect rect(x, y, width, height);
  // A rectangle equal to the stored one returns here and leaves clipEnabled as it was. Only a
  // different rectangle switches clipping on.
  if (m_model.clipArea == rect)
    return;
  m_model.clipEnabled = true;
  m_model.clipArea = rect;
}

void CGUIComponent::CollectTransformChain(FlatTransformChain& chain) const {
  auto append = [&](const CGUIComponent& parts) {
    const CGUIModel& m = parts.m_model;
    SFlatTransformEntry entry;
    entry.ReverseX = m.flipHorizontal ? 1 : 0;
    entry.ReverseY = m.flipVertical ? 1 : 0;
    entry.OriginX = m.originX;
    entry.OriginY = m.originY;
    // Positions include the linked scroll and both offsets, as UpdateSelf places the parts.
    entry.X = parts.GetDrawX() + parts.layoutOffsetX + parts.scriptOffsetX;
    entry.Y = parts.GetDrawY() + parts.layoutOffsetY + parts.scriptOffsetY;
    entry.ScaleX = m.scaleX;
    entry.ScaleY = m.scaleY;
    entry.RotateX = m.rotationX;
    entry.RotateY = m.rotationY;
    entry.RotateZ = m.rotationZ;
    chain.push_back(entry);
  };
  // Owners first (a widget's sub-parts), then the parent chain of the top
  // owner.
  const CGUIComponent* parts = this;
  // Appends this parts and each owner below the top; the top owner itself is added by WalkUp as
  // its first visit. The chain runs nearest first.
  while (parts->m_owner) {
    append(*parts);
    parts = parts->m_owner;
  }
  WalkUp(*parts, [&](const CGUIComponent& current) {
    append(current);
    return true;
  });
}

// ===========================================================================
// Model
// ===========================================================================

std::string CGUIComponent::GetModelString(int32_t index) const {
  // Valid indexes run up to the size of soundNames; anything outside gives an empty string.
  if (index < 0 || index >= int32_t(std::size(m_model.soundNames)))
    return {};
  return m_model.soundNames[index];
}

bool CGUIComponent::IsTextureSuspended() const {
  // An owner with texture suspend set suspends this parts too, whatever this parts' own flag says.
  for (const CGUIComponent* owner = m_owner; owner; owner = owner->m_owner) {
    if (owner->m_model.textureSuspend)
      return true;
  }
  return m_model.textureSuspend;
}

// ===========================================================================
// Data
// ===========================================================================

bool CGUIComponent::Save(fileimage::CFileImageMaker& writer) const {
  // Block layout: the model, then the view type (-1 without a view), then the view's data. Without
  // a view the -1 is still written, but the answer is false.
  m_model.Save(writer);
  common::CInterfacePtr<CGUIView> view = GetViewRef();
  writer.WriteInt32(view ? view->GetViewType() : -1);
  return view && view->Save(writer);
}

bool CGUIComponent::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  // The old view goes first, so any failure below leaves the parts without a view or with a partly
  // read one.
  ReleaseView();
  if (!m_model.Load(version, reader))
    return false;
  int32_t type = -1;
  // A type that is not a view type fails the load before any view is made.
  if (!reader.ReadInt32(type) || !IsViewType(type))
    return false;
  GetTypedView(type);
  common::CInterfacePtr<CGUIView> view = GetViewRef();
  if (!view)
    return false;
  // A view created on load is marked as having sent its creation notice before its data is read.
  if (view->IsCreatedWhenLoaded())
    view->Subject().MarkCreatedSent();
  if (!view->Load(version, reader))
    return false;
  // Members are relinked and the size stored only once the view's data is in.
  view->RelinkMembers();
  view->AfterLoad();
  StoreViewSize();
  return true;
}

bool CGUIComponent::DumpText(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const {
  // Writes the model's text, then a nested section with the type name and the view's own dump. The
  // answer is false without a view.
  m_model.DumpText(indent, out, nameOf);
  common::CInterfacePtr<CGUIView> view = GetViewRef();
  CDumpWriter writer(indent, out);
  writer.WriteLine(SJIS("種類別情報"));
  const std::string nested = indent + kDumpNestUnit;
  CDumpWriter typeWriter(nested, out);
  typeWriter.WriteLine(SJIS("パーツタイプ = ") + DumpQuotedText(GetPartsTypeName(view ? view->GetViewType() : -1)));
  return view && view->Dump(nested, out, nameOf);
}

bool CGUIComponent::ReadEX(int32_t partsVersion, int32_t activityVersion, const common::CEXTreeReader& tree,
                           const PartsNumberOf& numberOf) {
  ReleaseView();
  if (!m_model.ReadEX(tree, numberOf))
    return false;
  // Raises the clipper count that the destructor releases. Load does not raise it.
  if (m_registry && m_model.alphaClipperNumber >= 1)
    m_registry->AlphaClippers().AddClipper(m_model.alphaClipperNumber);
  const common::CEXTreeReader sub(tree.GetNode(SJIS("種類別情報")));
  int32_t type;
  // Activity versions above 3 store the type as a name. Older ones store a number in which codes
  // 10 and up moved by 6: old 12 reads as 18, and 9 stays 9.
  if (activityVersion > 3) {
    type = FindPartsTypeCode(sub.GetString(SJIS("パーツタイプ"), std::string()));
  } else {
    const int32_t old = sub.GetInt(SJIS("パーツタイプ"), 0);
    type = old < 10 ? old : old + 6;
  }
  if (!IsViewType(type))
    return false;
  GetTypedView(type);
  common::CInterfacePtr<CGUIView> view = GetViewRef();
  if (!view)
    return false;
  if (view->IsCreatedWhenLoaded())
    view->Subject().MarkCreatedSent();
  if (!view->ReadEX(partsVersion, activityVersion, sub, numberOf))
    return false;
  view->AfterLoad();
  StoreViewSize();
  return true;
}

// ===========================================================================
// The per-frame update
// ===========================================================================

void CGUIComponent::StoreViewSize() {
  if (CGUIView* view = GetView())
    view->RememberSize();
}

int32_t CGUIComponent::GetLinkedScrollPos(int32_t number) const {
  // Number 0 means no link. A missing parts, a viewless one, or a view that does not scroll linked
  // parts also gives 0.
  if (number == 0 || !m_registry)
    return 0;
  std::shared_ptr<CGUIComponent> linked = m_registry->FindComponent(number);
  CGUIView* view = linked ? linked->GetView() : nullptr;
  return view && view->ScrollsLinkedParts() ? view->GetScrollPos() : 0;
}

float CGUIComponent::GetLinkedScrollRate(int32_t number) const {
  // Same rules as GetLinkedScrollPos, but the neutral answer is a rate of 1.
  if (number == 0 || !m_registry)
    return 1.0f;
  std::shared_ptr<CGUIComponent> linked = m_registry->FindComponent(number);
  CGUIView* view = linked ? linked->GetView() : nullptr;
  return view && view->ScrollsLinkedParts() ? view->GetScrollRate() : 1.0f;
}

bool CGUIComponent::IsShownByLinkedCheckBox() const {
  const int32_t number = m_model.checkBoxShowLinkNumber;
  // No link, or a missing or viewless linked parts, shows this parts; otherwise the linked view
  // decides.
  if (number == 0 || !m_registry)
    return true;
  std::shared_ptr<CGUIComponent> linked = m_registry->FindComponent(number);
  CGUIView* view = linked ? linked->GetView() : nullptr;
  return view == nullptr || view->ShowsLinkedParts();
}

std::shared_ptr<CGUIComponent> CGUIComponent::GetAlphaClipper() const {
  const int32_t number = m_model.alphaClipperNumber;
  if (number == 0 || !m_registry)
    return nullptr;
  std::shared_ptr<CGUIComponent> clipper = m_registry->FindComponent(number);
  // The clipper counts only while shown in the editor; a hidden or missing one gives null.
  return clipper && clipper->m_model.shownInEditor ? clipper : nullptr;
}

// For example, x 100 linked to a scroll of 30 draws at 70.
float CGUIComponent::GetDrawX() const { return GetX() - float(GetLinkedScrollPos(m_model.scrollXLinkNumber)); }

float CGUIComponent::GetDrawY() const { return GetY() - float(GetLinkedScrollPos(m_model.scrollYLinkNumber)); }

void CGUIComponent::UpdateOnCursorFade(int32_t elapsed) {
  const int32_t number = m_model.onCursorShowLinkNumber;
  std::shared_ptr<CGUIComponent> linked = number != 0 && m_registry ? m_registry->FindComponent(number) : nullptr;
  // Without a working link the parts is shown at full strength.
  if (!linked) {
    m_model.onCursorFade = 1.0f;
    return;
  }
  CGUIView* view = linked->GetView();
  const bool over = view && view->IsMouseOver();
  // A duration of 0 or less switches at once.
  const float step = onCursorFadeDuration > 0 ? float(elapsed) / float(onCursorFadeDuration) : 1.0f;
  // For example, duration 200 and elapsed 50 give a step of 0.25. A fade of 0.5 rises to 0.75 with
  // the mouse over and falls to 0.25 without.
  float fade = m_model.onCursorFade + (over ? step : -step);
  // A NaN snaps to fully shown or hidden by the mouse state, since std::clamp gives no defined
  // result for NaN.
  if (std::isnan(fade))
    fade = over ? 1.0f : 0.0f;
  m_model.onCursorFade = std::clamp(fade, 0.0f, 1.0f);
}

// What a widget sub-part's own drawing state is computed from while it has
// no update lock, links, gaze point, clip, rate coordinates or size change
// and shows the plain parts view (a widget's faces): its own values, what
// it inherits, and what the placement reads of the projection.  Four-byte
// fields only, so the values compare bit for bit; the inherited state
// compares as the bytes it had up to its shared pointers (padding that
// differs only sends an update down the long way).
struct CGUIComponent::SOwnDrawInputs {
  struct SValues {
    float x, y, scaleX, scaleY;
    int32_t displayArea[4];
    float rotation[3];
    int32_t origin[2];
    // Origin mode, flips, subtracted add colour, shown, shown in the
    // editor, inherited clip.
    int32_t modes;
    // Draw filter, texture filtering, texture addressing.
    int32_t filters;
    int32_t addColor[3];
    int32_t multiplyColor[3];
    int32_t alpha;
    float offsets[4];
    float projectionInverse[16];
    float projectionScales[5];
    int32_t zero;  // rounds the size up to whole eight bytes
  };
  SValues values;
  // Raw bytes of the inherited state up to its alphaClipper member; only that prefix is written
  // and compared.
  unsigned char inherited[sizeof(SPartsDrawState)];
  // New for each set of inputs stored: the updates that keep the state pass
  // it to the sprites as the placement stamp.
  uint64_t stamp = 0;
  // False until the first store and after ForgetOwnDrawInputs; an invalid entry never matches.
  bool valid = false;
};

namespace {

// Whether two byte ranges of a multiple of 8 bytes hold the same bits: one
// pass without early exit (they are the same on almost every update).
bool SameBits(const void* a, const void* b, size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  uint64_t differ = 0;
  // Each 8-byte word's XOR is ORed in, so any differing bit leaves differ nonzero. Bytes past the
  // last whole word are not compared.
  for (size_t i = 0; i + 8 <= size; i += 8) {
    uint64_t u = 0, v = 0;
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    differ |= u ^ v;
  }
  return differ == 0;
}

}  // namespace

void CGUIComponent::ForgetOwnDrawInputsSlow() { m_ownDrawInputs->valid = false; }

bool CGUIComponent::KeepsOwnDrawState(const SPartsDrawState& inherited, int32_t widthChange, int32_t heightChange) {
  const CGUIModel& m = m_model;
  // Each of these makes the state depend on more than the values below.
  if (m_owner == nullptr || widthChange != 0 || heightChange != 0 || m.updateLock != 0 || m.windowShowLink ||
      m.windowEffectLink || m.onCursorShowLinkNumber != 0 || m.scrollXLinkNumber != 0 || m.scrollYLinkNumber != 0 ||
      m.scrollAlphaLinkNumber != 0 || m.checkBoxShowLinkNumber != 0 || m.alphaClipperNumber != 0 || m.gazePointUpdate ||
      m.clipEnabled || m.coordinatesAsRate || !inherited.alphaClipper.expired()) {
    // Dropping the cache here means the next eligible update stores fresh inputs and reports a
    // change.
    ForgetOwnDrawInputs();
    return false;
  }
  CGUIView* view = GetView();
  if (view == nullptr || view->GetViewType() != CGUIPartsView::kViewType) {
    ForgetOwnDrawInputs();
    return false;
  }
  SOwnDrawInputs::SValues values;
  // Exactly 48 four-byte fields, so SameBits never reads padding.
  static_assert(sizeof(values) == 48 * 4, "SOwnDrawInputs::SValues has padding");
  values.x = m.x;
  values.y = m.y;
  values.scaleX = m.scaleX;
  values.scaleY = m.scaleY;
  values.displayArea[0] = m.displayArea.position.x;
  values.displayArea[1] = m.displayArea.position.y;
  values.displayArea[2] = m.displayArea.size.width;
  values.displayArea[3] = m.displayArea.size.height;
  values.rotation[0] = m.rotationX;
  values.rotation[1] = m.rotationY;
  values.rotation[2] = m.rotationZ;
  values.origin[0] = m.originX;
  values.origin[1] = m.originY;
  // Packed so the mode and the flags compare as one word: origin mode in the low byte, then flips
  // at bits 8 and 9, subtract at 10, shown at 11, editor at 12 and inherited clip at 13.
  values.modes = int32_t(m.originMode) | (m.flipHorizontal ? 1 << 8 : 0) | (m.flipVertical ? 1 << 9 : 0) |
                 (m.subtractColor ? 1 << 10 : 0) | (m.shown ? 1 << 11 : 0) | (m.shownInEditor ? 1 << 12 : 0) |
                 (inheritClip ? 1 << 13 : 0);
  values.filters = int32_t(m.drawFilter) | int32_t(m.textureFiltering) << 8 | int32_t(m.textureAddressing) << 16;
  for (int i = 0; i < 3; ++i) {
    values.addColor[i] = m.addColor[i];
    values.multiplyColor[i] = m.multiplyColor[i];
  }
  values.alpha = m.alpha;
  values.offsets[0] = layoutOffsetX;
  values.offsets[1] = layoutOffsetY;
  values.offsets[2] = scriptOffsetX;
  values.offsets[3] = scriptOffsetY;
  const CProjection& projection = inherited.GetProjection();
  static_assert(sizeof(projection.inverse) == sizeof(values.projectionInverse));
  std::memcpy(values.projectionInverse, &projection.inverse, sizeof(values.projectionInverse));
  values.projectionScales[0] = projection.xToUnit;
  values.projectionScales[1] = projection.yToUnit;
  values.projectionScales[2] = projection.referenceDepth;
  values.projectionScales[3] = projection.kx;
  values.projectionScales[4] = projection.ky;
  values.zero = 0;

  if (!m_ownDrawInputs)
    m_ownDrawInputs = std::make_unique<SOwnDrawInputs>();
  SOwnDrawInputs& kept = *m_ownDrawInputs;
  // The inherited values before its shared pointers: without an alpha
  // clipper the state gets no clipper sprite, and the projection counts by
  // the values above (a layer hands on a new copy of the same one each
  // frame).
  const auto* inheritedBytes = reinterpret_cast<const unsigned char*>(&inherited);
  // Byte length from the state's start to alphaClipper. The assert below makes it a whole number
  // of 8-byte words, as SameBits needs.
  const size_t inheritedSize =
      size_t(reinterpret_cast<const unsigned char*>(&inherited.alphaClipper) - inheritedBytes);
  static_assert(alignof(std::weak_ptr<CGUIComponent>) % 8 == 0, "the inherited bytes are not whole eight bytes");
  if (kept.valid && SameBits(&kept.values, &values, sizeof(values)) &&
      SameBits(kept.inherited, inheritedBytes, inheritedSize)) {
    // The state is kept as it is. Only the shared projection pointer is brought over, because an
    // equal projection may arrive as a new copy.
    if (m_drawState.projection != inherited.projection)
      m_drawState.projection = inherited.projection;
    return true;
  }
  // The caller computes the state from these; the next update compares.
  kept.values = values;
  std::memcpy(kept.inherited, inheritedBytes, inheritedSize);
  kept.valid = true;
  // One count for all parts (main thread only): a stamp is never reused.
  static uint64_t lastStamp = 0;
  // For example, the first store anywhere gets stamp 1 and the next store by any parts gets 2.
  kept.stamp = ++lastStamp;
  return false;
}

// updateLock 0 updates every time, and 1 updates once and becomes 2. Any other value skips this
// parts, and because Update pushes no children on false, its subtree too.
bool CGUIComponent::UpdateSelf(int32_t elapsed, int32_t boostedElapsed, const SPartsDrawState& inherited,
                               int32_t widthChange, int32_t heightChange, int32_t& childWidthChange,
                               int32_t& childHeightChange) {
  // 1. The update lock: 1 lets this update through once more.
  if (m_model.updateLock == 1)
    m_model.updateLock = 2;
  else if (m_model.updateLock != 0)
    return false;
  // 2. The time this parts runs on.
  const int32_t time = m_model.speedUpEnabled ? boostedElapsed : elapsed;
  // The fast path for an unchanged widget face. The view updates with the kept state and no size
  // change, while CPlacementStampScope offers the kept stamp for the length of the call.
  if (KeepsOwnDrawState(inherited, widthChange, heightChange)) {
    // Steps 3 to 10 would give the state it has: without links, the
    // values of no link; without a size change, nothing for the children.
    m_model.onCursorFade = 1.0f;
    linkedScrollX = 0;
    linkedScrollY = 0;
    linkedScrollRate = 1.0f;
    checkBoxShown = true;
    const CUpdateViewHold held(GetView());
    const CPlacementStampScope offer(m_ownDrawInputs->stamp, this);
    // held.Get() is non-null here: KeepsOwnDrawState answers true only with a parts view
    // installed.
    held.Get()->Update(time, m_drawState, 0, 0);
    childWidthChange = 0;
    childHeightChange = 0;
    return true;
  }
  // 3.
  UpdateOnCursorFade(time);
  // 4. The message window's values.
  if (m_model.windowShowLink)
    linkedWindowShown = inherited.windowShown != 0;
  if (m_model.windowEffectLink) {
    linkedWindowFactor1 = inherited.windowBrightnessRate;
    linkedWindowFactor2 = inherited.windowAlphaRate;
  }
  // 5. Links.
  linkedScrollX = GetLinkedScrollPos(m_model.scrollXLinkNumber);
  linkedScrollY = GetLinkedScrollPos(m_model.scrollYLinkNumber);
  linkedScrollRate = GetLinkedScrollRate(m_model.scrollAlphaLinkNumber);
  checkBoxShown = IsShownByLinkedCheckBox();

  // 6. A size change of the parent.
  const CUpdateViewHold held(GetView());
  CGUIView* const view = held.Get();
  const bool passThrough = view && view->PassesSizeChangeThrough();
  int32_t viewWidthChange = widthChange;
  int32_t viewHeightChange = heightChange;
  if (!passThrough) {
    const bool* anchors = m_model.anchors;
    // The parts moves with the parent's change on an axis where anchors[1] or anchors[3] is set
    // without anchors[0] or anchors[2]. For example, a height change of 20 moves y from 100 to
    // 120.
    const bool movesVertically = heightChange != 0 && !anchors[0] && anchors[1];
    const bool movesHorizontally = widthChange != 0 && !anchors[2] && anchors[3];
    if (movesVertically || movesHorizontally) {
      const float y = GetY() + (movesVertically ? float(heightChange) : 0.0f);
      const float x = GetX() + (movesHorizontally ? float(widthChange) : 0.0f);
      SetPosition(x, y);
    }
    // The view is resized only on an axis anchored at [1] or [3] where the parts did not move;
    // other axes give the view 0.
    viewWidthChange = anchors[3] ? (movesHorizontally ? 0 : widthChange) : 0;
    viewHeightChange = anchors[1] ? (movesVertically ? 0 : heightChange) : 0;
  }

  // 7. This parts' drawing state.
  const float factor1 = m_model.windowEffectLink ? inherited.windowBrightnessRate : 1.0f;
  const float factor2 = m_model.windowEffectLink ? inherited.windowAlphaRate : 1.0f;
  const bool windowShown = m_model.windowShowLink ? inherited.windowShown != 0 : true;
  SPartsDrawParams params;
  params.scaleY = m_model.scaleY;
  params.surfaceArea = m_model.displayArea;
  params.rotationX = m_model.rotationX;
  params.rotationY = m_model.rotationY;
  params.rotationZ = m_model.rotationZ;
  params.originX = m_model.originX;
  params.originY = m_model.originY;
  params.originMode = m_model.originMode;
  params.flipHorizontal = m_model.flipHorizontal ? 1 : 0;
  params.flipVertical = m_model.flipVertical ? 1 : 0;
  for (int i = 0; i < 3; ++i) {
    // Subtract mode negates the add colours. Multiply colours are scaled by the window brightness
    // rate.
    params.addColor[i] = m_model.subtractColor ? -m_model.addColor[i] : m_model.addColor[i];
    params.multiplyColor[i] = FloatToIntSaturated(float(m_model.multiplyColor[i]) * factor1);
  }
  params.drawFilter = m_model.drawFilter;
  params.textureFiltering = m_model.textureFiltering;
  params.textureAddressing = m_model.textureAddressing;
  const float scrollRate = GetLinkedScrollRate(m_model.scrollAlphaLinkNumber);
  // For example, alpha 255 with scroll rate 1, fade 0.5 and window factor 1 gives 127.5 before
  // FloatToIntSaturated.
  params.alpha = FloatToIntSaturated(float(m_model.alpha) * (scrollRate * m_model.onCursorFade) * factor2);
  // Shown only when all four conditions hold: the model flag, the editor flag, the window link and
  // the check-box link.
  params.shown = m_model.shown && m_model.shownInEditor && windowShown && checkBoxShown ? 1 : 0;
  params.alphaClipper = GetAlphaClipper();
  // Refilled in place: the shared pointers usually stay what they were.
  AssignDrawState(m_drawState, inherited);
  // The draw position (linked scroll removed) plus layout and script offsets. The x scale is
  // passed apart from params.
  m_drawState.Apply(GetDrawX() + layoutOffsetX + scriptOffsetX, GetDrawY() + layoutOffsetY + scriptOffsetY,
                    m_model.scaleX, params);
  // 8.
  if (!inheritClip)
    m_drawState.ResetClipAndClipper();
  // 9. The gaze point follows the parts.
  if (m_model.gazePointUpdate) {
    float x = 0.0f, y = 0.0f;
    ProjectOrigin(m_drawState, x, y);
    // The gaze point becomes this parts' projected origin in view units, and descendants inherit
    // it through the state.
    m_drawState.transform.halfScreenWidth = systemservice::WindowToViewFloat(x);
    m_drawState.transform.halfScreenHeight = systemservice::WindowToViewFloat(y);
  }
  // 10. The parts' clip rectangle, in screen pixels.
  if (m_model.clipEnabled) {
    float px = 0.0f, py = 0.0f;
    ProjectOrigin(m_drawState, px, py);
    px = systemservice::WindowToViewFloat(px);
    py = systemservice::WindowToViewFloat(py);
    const float scale = systemservice::GetDisplayScale();
    const common::CRect& clip = m_model.clipArea;
    // The clip area is scaled by the parts' scales, moved to the projected origin, then turned
    // into window pixels by the display scale. For example, clip x 10, scaleX 2, origin 100 and
    // display scale 1.5 give x 180.
    const common::CRect rect(
        FloatToIntSaturated((float(clip.position.x) * m_model.scaleX + px) * scale),
        FloatToIntSaturated((float(clip.position.y) * m_model.scaleY + py) * scale),
        FloatToIntSaturated(float(clip.size.width) * m_model.scaleX * scale),
        FloatToIntSaturated(float(clip.size.height) * m_model.scaleY * scale));
    // Intersected with the inherited clip, so a child never clips wider than its ancestors.
    m_drawState.IntersectClip(rect);
  }
  // 11. The view, before the children.
  if (view)
    view->Update(time, m_drawState, viewWidthChange, viewHeightChange);
  // 12. What the children see of this parts' size change.
  childWidthChange = 0;
  childHeightChange = 0;
  // A pass-through view hands the parent's change to the children unchanged; any other view
  // reports what changed.
  if (passThrough) {
    childWidthChange = widthChange;
    childHeightChange = heightChange;
  } else if (view) {
    view->TakeChildSizeChange(childWidthChange, childHeightChange);
  }
  return true;
}

void CGUIComponent::Update(int32_t elapsed, int32_t boostedElapsed, const SPartsDrawState& inherited,
                           int32_t widthChange, int32_t heightChange) {
  // Each frame names a parts by number below its parent; children are
  // looked up when their turn comes.  The registry holds every parts for
  // the walk's length (an update removes none).
  struct SFrame {
    int32_t number;
    const CGUIComponent* parent;
    int32_t widthChange;
    int32_t heightChange;
  };
  // Pushed in reverse so children update in list order. Each frame carries its parent's size
  // change.
  auto pushChildren = [](std::vector<SFrame>& stack, const CGUIComponent* parent, int32_t dW, int32_t dH) {
    const std::vector<int32_t>& children = parent->m_model.childNumbers;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      stack.push_back({*it, parent, dW, dH});
  };
  int32_t dW = 0, dH = 0;
  // A parts held back by its update lock skips its whole subtree.
  if (!UpdateSelf(elapsed, boostedElapsed, inherited, widthChange, heightChange, dW, dH) || !m_registry)
    return;
  std::vector<SFrame> stack;
  pushChildren(stack, this, dW, dH);
  const int64_t limit = WalkLimit(m_registry);
  // Starts at 1 so that this parts counts against the limit; numbers not found are not counted.
  int64_t visits = 1;
  while (!stack.empty()) {
    const SFrame frame = stack.back();
    stack.pop_back();
    CGUIComponent* parts = m_registry->FindComponentRaw(frame.number);
    if (!parts)
      continue;
    if (++visits > limit) {
      ReportWalkCut(m_number);
      return;
    }
    int32_t childW = 0, childH = 0;
    // Each child inherits its parent's drawing state as just computed. The parent pointer stays
    // valid because the registry holds every parts through the walk.
    if (parts->UpdateSelf(elapsed, boostedElapsed, frame.parent->m_drawState, frame.widthChange, frame.heightChange,
                          childW, childH))
      pushChildren(stack, parts, childW, childH);
  }
}

// ===========================================================================
// CComponentNumberIterator
// ===========================================================================

CComponentNumberIterator::CComponentNumberIterator(const CPartsListTable* registry,
                                                   const std::vector<int32_t>* numbers, size_t index)
    : m_registry(registry), m_numbers(numbers), m_count(numbers ? numbers->size() : 0), m_index(index) {
  // Lands on the first number at or after index that names a registered parts, or at m_count when
  // there is none.
  SkipMissing();
}

CComponentNumberIterator& CComponentNumberIterator::operator++() {
  ++m_index;
  SkipMissing();
  return *this;
}

void CComponentNumberIterator::SkipMissing() {
  m_current.reset();
  while (m_index < m_count) {
    // m_count is the size taken at construction, and the second check covers a list that has
    // shrunk since. Without a registry every number is passed over, and the iterator ends at
    // m_count.
    if (m_registry && m_index < m_numbers->size())
      m_current = m_registry->FindComponent((*m_numbers)[m_index]);
    if (m_current)
      return;
    ++m_index;
  }
}

}  // namespace partsengine
