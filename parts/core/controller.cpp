/*
 * Runs the layers of parts and the stack that holds them. A CGUIController ties a root and an
 * auxiliary parts to its own input controller and keeps a weak reference to the focused parts.
 * Each frame its Update sorts the layer's parts, runs input when the layer is active, refreshes
 * focus, updates the tree and then draws the collected sprites. CGUIControllerStack owns the
 * registry, the base layer and the pushed layers, and m_active points at a pushed layer or at the
 * base. The input suspend count is shared by all layers and reaches each layer's input controller
 * through ForEachController.
 */
#include "parts/core/controller.h"

#include <algorithm>
#include <vector>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "parts/core/component.h"
#include "parts/core/llparts.h"
#include "parts/core/model.h"
#include "parts/core/partsview.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {
namespace {

// One flag for the whole process, shared by every stack; it is read through IsLayerUpdateRunning.
bool g_layerUpdateRunning = false;

}  // namespace

bool IsLayerUpdateRunning() { return g_layerUpdateRunning; }

// ===========================================================================
// CGUIController
// ===========================================================================

CGUIController::CGUIController(std::shared_ptr<CGUIComponent> auxiliary, std::shared_ptr<CGUIComponent> root,
                               CPartsListTable* registry, IEventObserver* observer)
    : m_root(std::move(root)),
      m_registry(registry),
      m_auxiliary(std::move(auxiliary)),
      m_input(std::make_unique<CGUIInputController>(m_auxiliary)) {
  // Both parts learn their controller here; the destructor hands them nullptr again.
  if (m_root)
    m_root->MakeLayerParts(this);
  if (m_auxiliary) {
    m_auxiliary->MakeLayerParts(this);
    // The base parts takes every click nobody else takes; it reports none.
    if (CGUIView* view = m_auxiliary->GetView(); view && view->GetViewType() == CGUIPartsView::kViewType)
      static_cast<CGUIPartsView*>(view)->clickReport = false;
  }
  // The layer's events reach the observer through the input controller's subject.
  m_input->Subject().AddObserver(observer);
}

CGUIController::~CGUIController() {
  // The root is still a layer parts here, so its descendants' numbers can be collected. They are
  // removed first, then the root, then the auxiliary. Without a registry nothing is removed.
  if (m_registry && m_root) {
    std::vector<int32_t> numbers;
    m_root->CollectNumbers(numbers);
    m_registry->RemoveComponents(numbers);
    m_registry->RemoveComponents({m_root->GetNumber()});
    if (m_auxiliary)
      m_registry->RemoveComponents({m_auxiliary->GetNumber()});
  }
  // The input controller shares the auxiliary parts, and it is dropped before that parts stops
  // being a layer parts.
  m_focus.reset();
  m_input.reset();
  // Whoever still holds the layer parts holds ordinary parts from now on.
  if (m_root)
    m_root->MakeLayerParts(nullptr);
  if (m_auxiliary)
    m_auxiliary->MakeLayerParts(nullptr);
}

// 0 also stands for a layer without a root. GetControllerIndex and FindController also check
// GetRoot, so such a layer never matches number 0.
int32_t CGUIController::GetRootNumber() const { return m_root ? m_root->GetNumber() : 0; }

void CGUIController::NameLayerParts() {
  // The model keeps comments only while debug names are on.
  if (m_root)
    m_root->SetComment(IsDebugNamesEnabled() ? SJIS("[Orvo] レイヤルートパーツ") : std::string());
  if (m_auxiliary)
    m_auxiliary->SetComment(IsDebugNamesEnabled() ? SJIS("[Orvo] レイヤ補助パーツ") : std::string());
}

void CGUIController::ReleaseFocus(CGUIComponent& component) {
  CGUIView* view = component.GetView();
  // The focus of the last refresh whose flag the script cleared since (it
  // moved the focus or suspended input) has not lost it yet: that comes at
  // the next refresh, which a parts on its way out does not see.  Its text
  // input ends here all the same.
  const bool remembered = IsFocusOfLastRefresh(component);
  if (view && view->IsFocused()) {
    component.ClearFocusInTree();
    component.RaiseLostFocus();
  } else if (remembered) {
    component.RaiseLostFocus();
  }
  // A parts on its way out can no longer be locked: its weak reference has
  // expired, and it is forgotten the same way.
  if (remembered || !m_focus.lock())
    m_focus.reset();
}

bool CGUIController::IsFocusOfLastRefresh(const CGUIComponent& component) const {
  // Compared by owner, which still holds while the parts is being
  // destroyed and its reference has expired.
  const std::weak_ptr<const CGUIComponent> self = component.weak_from_this();
  // Two weak pointers share an owner when neither orders before the other.
  const std::weak_ptr<const CGUIComponent> none;
  const auto same = [](const auto& a, const auto& b) { return !a.owner_before(b) && !b.owner_before(a); };
  // An empty m_focus shares its owner with the default `none`. The first test keeps an empty self,
  // such as a parts not owned by a shared_ptr, from matching an empty focus.
  return !same(m_focus, none) && same(m_focus, self);
}

int32_t CGUIController::GetActiveComponentNumber() const {
  // Gives 0 when the focused parts has expired as well as when none was found.
  std::shared_ptr<CGUIComponent> focus = m_focus.lock();
  return focus ? focus->GetNumber() : 0;
}

void CGUIController::ClearLayerFocus() {
  if (m_root)
    m_root->ClearFocusInTree();
  if (m_auxiliary)
    m_auxiliary->ClearFocusInTree();
}

void CGUIController::ReleaseStates() {
  ClearLayerFocus();
  m_input->ResetKeepingButtons();
}

void CGUIController::RefreshFocus() {
  // Only the root's tree is searched, so a focused auxiliary parts never becomes the layer's
  // focus.
  std::shared_ptr<CGUIComponent> found = m_root ? m_root->FindFocused() : nullptr;
  std::shared_ptr<CGUIComponent> old = m_focus.lock();
  // Nothing is raised when the same object is found again. On a change the old focus loses it
  // before the new one gains it, and an expired old focus raises nothing.
  if (found == old)
    return;
  if (old)
    old->RaiseLostFocus();
  if (found)
    found->RaiseFocus();
  m_focus = found;
}

void CGUIController::UpdateTree(int32_t elapsed, int32_t boostedElapsed, bool windowShown, float effect1,
                                float effect2) {
  if (!m_root)
    return;
  // A fresh state on each call, so nothing carries over from the previous frame.
  SPartsDrawState state;
  state.SetProjection(m_root->Model().projection);
  state.windowShown = windowShown ? 1 : 0;
  state.windowBrightnessRate = effect1;
  state.windowAlphaRate = effect2;
  // The scale is set on the model before Update, so the tree uses this frame's display scale.
  const float scale = systemservice::GetDisplayScale();
  m_root->Model().scaleX = scale;
  m_root->Model().scaleY = scale;
  // The root gets no width or height change.
  m_root->Update(elapsed, boostedElapsed, state, 0, 0);
}

void CGUIController::Update(int32_t elapsed, int32_t boostedElapsed, bool windowShown, float effect1, float effect2,
                            bool active, const std::string& clickSound) {
  if (!m_root)
    return;
  // 1, 2. The layer's parts in drawing order.
  m_sorted.clear();
  // Rebuilt every frame, so parts added or removed since the last frame are included.
  m_root->CollectSortKeys(m_sorted);
  // std::sort is not stable, so keys equal in z, y and x may come out in any order. Example: (z 1,
  // y 50), (z 0, y 90) and (z 1, y 10) sort as z 0, then z 1 y 10, then z 1 y 50.
  std::sort(m_sorted.begin(), m_sorted.end(), [](const SSortKey* a, const SSortKey* b) {
    if (a->absoluteZ != b->absoluteZ)
      return a->absoluteZ < b->absoluteZ;
    if (a->screenY != b->screenY)
      return a->screenY < b->screenY;
    return a->screenX < b->screenX;
  });
  // 3. Input, on the active layer only.
  if (active) {
    // The layer's own parts takes the clicks no other parts takes, and plays
    // the layer's click sound for them.  Its view is updated only when it is
    // bound, so the name goes to its low-level parts here as well, where the
    // click finds it.
    if (m_auxiliary) {
      // Written every frame, so a new SetClickSound takes effect on the next active frame.
      m_auxiliary->Model().soundNames[3] = clickSound;
      if (CGUIPartsView* view = m_auxiliary->GetPartsView())
        view->GetLLParts()->SetName(clickSound, 3);
    }
    // Off while the stack's suspend count is above 0.
    if (m_input->IsEnabled())
      m_input->Update(elapsed, m_sorted);
  }
  // 4, 5.
  RefreshFocus();
  UpdateTree(elapsed, boostedElapsed, windowShown, effect1, effect2);
  // 6. The sprites of the shown parts, in drawing order; what a view asks
  // to collect (a form's edges and highlights) goes on top of the layer.
  m_drawParts.clear();
  // Both passes skip the same parts: hidden, hidden in the editor, or fully transparent. So the
  // top parts of a hidden control never draw either.
  for (const SSortKey* key : m_sorted) {
    const CGUIModel& model = key->component->Model();
    if (!model.shown || !model.shownInEditor || model.alpha == 0)
      continue;
    if (CGUIView* view = key->component->GetView())
      view->CollectDrawParts(m_drawParts, false);
  }
  // What lies on top of everything (open drop-down lists) comes last.
  for (const SSortKey* key : m_sorted) {
    const CGUIModel& model = key->component->Model();
    if (!model.shown || !model.shownInEditor || model.alpha == 0)
      continue;
    if (CGUIView* view = key->component->GetView())
      view->CollectTopDrawParts(m_drawParts);
  }
  // Drawn after both passes, so the top parts cover all normal ones. The list is then cleared and
  // holds no pointers between frames.
  for (CLLParts* parts : m_drawParts)
    parts->DrawSprites();
  m_drawParts.clear();
}

// ===========================================================================
// CGUIControllerStack: layers
// ===========================================================================

CGUIControllerStack::CGUIControllerStack(IEventObserver* observer, SSpriteContext* context)
    : m_registry(observer, context), m_observer(observer) {
  // The owner and controller stack are set before any layer is made, because MakeController saves
  // and restores the controller stack.
  m_registry.SetControllerStack(this);
  m_registry.SetOwnerStack(this);
  // The base layer takes the first two numbers the allocator hands out: the root first, then the
  // auxiliary.
  const int32_t root = m_registry.NumberAllocator().Allocate();
  const int32_t auxiliary = m_registry.NumberAllocator().Allocate();
  m_base = MakeController(auxiliary, root);
  m_base->Input().SetEnabled(m_suspendCount == 0);
}

CGUIControllerStack::~CGUIControllerStack() {
  // The owner stack is unset last, after every layer is gone.
  Clear();
  m_registry.SetOwnerStack(nullptr);
}

std::unique_ptr<CGUIController> CGUIControllerStack::MakeController(int32_t auxiliaryNumber, int32_t rootNumber) {
  IMakeGUIComponent* stack = m_registry.GetControllerStack();
  // While the controller stack is unset, the parts made here are not attached to the active
  // layer's root. The previous value is put back whatever it was.
  m_registry.SetControllerStack(nullptr);
  std::shared_ptr<CGUIComponent> auxiliary = m_registry.GetOrCreateComponent(auxiliaryNumber);
  std::shared_ptr<CGUIComponent> root = m_registry.GetOrCreateComponent(rootNumber);
  m_registry.SetControllerStack(stack);
  return std::make_unique<CGUIController>(std::move(auxiliary), std::move(root), &m_registry, m_observer);
}

int32_t CGUIControllerStack::IndexOf(const CGUIController* controller) const {
  // Also gives -1 when m_active is null or is the base layer.
  for (size_t i = 0; i < m_pushed.size(); ++i) {
    if (m_pushed[i].get() == controller)
      return int32_t(i);
  }
  return -1;
}

void CGUIControllerStack::PushController(int32_t auxiliaryNumber, int32_t rootNumber, int32_t position) {
  // At 10000 pushed layers the push is dropped without a trace.
  if (m_pushed.size() >= kMaxPushedLayers)
    return;
  std::unique_ptr<CGUIController> controller = MakeController(auxiliaryNumber, rootNumber);
  controller->NameLayerParts();
  // A layer pushed while input is suspended starts suspended.
  controller->Input().SetEnabled(m_suspendCount == 0);
  controller->Input().ResetKeepingButtons();
  // Example: with three layers and the active one at index 1, the position becomes 2. With no
  // active pushed layer it becomes 3, the top.
  if (position < 0) {
    const int32_t active = IndexOf(m_active);
    position = active >= 0 ? active + 1 : int32_t(m_pushed.size());
  }
  CGUIController* raw = controller.get();
  // Only positions at or past the end append.
  if (size_t(position) < m_pushed.size())
    m_pushed.insert(m_pushed.begin() + position, std::move(controller));
  else
    m_pushed.push_back(std::move(controller));
  m_active = raw;
}

void CGUIControllerStack::PushControllerAfter(int32_t auxiliaryNumber, int32_t rootNumber, int32_t partsNumber) {
  const int32_t index = GetControllerIndex(partsNumber);
  // A parts number that matches no pushed root gives -1, which PushController reads as just above
  // the active layer.
  PushController(auxiliaryNumber, rootNumber, index >= 0 ? index + 1 : -1);
}

CGUIController* CGUIControllerStack::GetTopController() {
  if (m_pushed.empty()) {
    const int32_t root = m_registry.NumberAllocator().Allocate();
    const int32_t auxiliary = m_registry.NumberAllocator().Allocate();
    // The push makes the new layer active as well.
    PushController(auxiliary, root, 0);
  }
  return m_pushed.empty() ? nullptr : m_pushed.back().get();
}

CGUIController* CGUIControllerStack::GetActiveController() { return m_active ? m_active : GetTopController(); }

void CGUIControllerStack::PopController(std::vector<int32_t>& tags, int32_t index) {
  tags.clear();
  // The last pushed layer is never popped, and the tags come back empty.
  if (m_pushed.size() <= 1)
    return;
  const int32_t last = int32_t(m_pushed.size()) - 1;
  if (index < 0) {
    const int32_t active = IndexOf(m_active);
    index = active >= 0 ? active : last;
  }
  // Example: with 4 layers, index 7 becomes 3.
  index = std::min(index, last);
  std::unique_ptr<CGUIController> popped = std::move(m_pushed[size_t(index)]);
  m_pushed.erase(m_pushed.begin() + index);
  if (CGUIComponent* root = popped->GetRoot())
    root->CollectScriptTags(tags);
  const bool wasActive = popped.get() == m_active;
  // m_active is null while the popped layer's destructor runs.
  if (wasActive)
    m_active = nullptr;
  popped.reset();
  if (wasActive) {
    // Example: popping the active layer at index 2 makes index 1 active. Popping index 0 makes the
    // layer that slid down into index 0 active.
    const size_t next = size_t(std::max(index - 1, 0));
    m_active = next < m_pushed.size() ? m_pushed[next].get() : nullptr;
  }
}

void CGUIControllerStack::PopControllerByRoot(std::vector<int32_t>& tags, int32_t rootNumber) {
  PopController(tags, GetControllerIndex(rootNumber));
}

void CGUIControllerStack::MoveController(int32_t rootNumber, int32_t newIndex) {
  const int32_t index = GetControllerIndex(rootNumber);
  if (index < 0)
    return;
  // newIndex may equal the size, which means the top.
  newIndex = std::clamp(newIndex, 0, int32_t(m_pushed.size()));
  if (newIndex == index)
    return;
  std::unique_ptr<CGUIController> moved = std::move(m_pushed[size_t(index)]);
  m_pushed.erase(m_pushed.begin() + index);
  // The erase shifts the later slots down by one, hence newIndex - 1 when moving up. Example: with
  // 4 layers, moving index 1 to 4 inserts at 3, the top. Moving index 3 to 0 inserts at 0.
  const int32_t at = index < newIndex ? newIndex - 1 : newIndex;
  m_pushed.insert(m_pushed.begin() + at, std::move(moved));
}

int32_t CGUIControllerStack::GetRootNumberAt(int32_t index) const {
  if (m_pushed.empty())
    return -1;
  const int32_t last = int32_t(m_pushed.size()) - 1;
  if (index < 0) {
    const int32_t active = IndexOf(m_active);
    index = active >= 0 ? active : last;
  }
  return m_pushed[size_t(std::min(index, last))]->GetRootNumber();
}

int32_t CGUIControllerStack::GetControllerIndex(int32_t rootNumber) const {
  // Only pushed layers are searched; the base layer is not.
  for (size_t i = 0; i < m_pushed.size(); ++i) {
    if (m_pushed[i]->GetRootNumber() == rootNumber && m_pushed[i]->GetRoot())
      return int32_t(i);
  }
  return -1;
}

CGUIController* CGUIControllerStack::FindController(int32_t rootNumber) const {
  if (m_base && m_base->GetRoot() && m_base->GetRootNumber() == rootNumber)
    return m_base.get();
  for (auto it = m_pushed.rbegin(); it != m_pushed.rend(); ++it) {
    if ((*it)->GetRoot() && (*it)->GetRootNumber() == rootNumber)
      return it->get();
  }
  return nullptr;
}

// An unknown number leaves m_active null, which GetActiveController reads as the top pushed layer.
void CGUIControllerStack::SetActiveController(int32_t rootNumber) { m_active = FindController(rootNumber); }

void CGUIControllerStack::Clear() {
  // m_active is nulled before any controller is destroyed, so it never points at a destroyed one.
  m_registry.Clear();
  m_active = nullptr;
  m_base.reset();
  // The top layer first: the layers above go before the ones they cover.
  while (!m_pushed.empty())
    m_pushed.pop_back();
}

void CGUIControllerStack::NameBaseLayer() {
  if (m_base)
    m_base->NameLayerParts();
}

// ===========================================================================
// CGUIControllerStack: parts
// ===========================================================================

void CGUIControllerStack::OnComponentCreated(CGUIComponent& component) {
  // When no layer exists, this may push a first one. Its parts are made while the controller stack
  // is unset, so this method is not entered again for them.
  CGUIController* controller = GetActiveController();
  CGUIComponent* root = controller ? controller->GetRoot() : nullptr;
  // The number joins the root's model only when the tree link accepts the child.
  if (root && root->TreeLink().AttachChild(component.GetNumber()))
    root->Model().AddChildNumber(component.GetNumber());
}

bool CGUIControllerStack::IsActiveLayerRoot(const CGUIComponent& root) {
  CGUIController* active = GetActiveController();
  return active && active->GetRoot() == &root;
}

// A locked number is refused with a debug line naming the number.
bool CGUIControllerStack::CheckAccessLock(int32_t number) const {
  if (!m_registry.IsSystemLocked(number))
    return false;
  DebugPrint(common::FormatString(
      SJIS("パーツアクセスをブロックしました【%d】\n  このパーツはシステムでロックしています\n"), number));
  return true;
}

std::shared_ptr<CGUIComponent> CGUIControllerStack::GetComponentChecked(int32_t number) {
  if (CheckAccessLock(number))
    return nullptr;
  return m_registry.GetOrCreateComponent(number);
}

CGUIView* CGUIControllerStack::GetTypedView(int32_t number, int32_t type) {
  // No lock check here, unlike GetComponentChecked, so layer parts can be reached.
  std::shared_ptr<CGUIComponent> component = m_registry.GetOrCreateComponent(number);
  return component ? component->GetTypedView(type) : nullptr;
}

CGUIPartsView* CGUIControllerStack::GetPartsView(int32_t number) {
  std::shared_ptr<CGUIComponent> component = m_registry.GetOrCreateComponent(number);
  return component ? component->GetPartsView() : nullptr;
}

// ===========================================================================
// CGUIControllerStack: each frame
// ===========================================================================

template <class F>
void CGUIControllerStack::ForEachController(F f) {
  // Pushed layers by index from the bottom, then the base. Each frame's Update and every input
  // change follow this order.
  for (size_t i = 0; i < m_pushed.size(); ++i)
    f(*m_pushed[i]);
  if (m_base)
    f(*m_base);
}

void CGUIControllerStack::Update(int32_t elapsed, int32_t boostedElapsed, bool windowShown, float effect1,
                                 float effect2) {
  g_layerUpdateRunning = true;
  // Resolved once, before any layer runs.
  CGUIController* active = GetActiveController();
  ForEachController([&](CGUIController& controller) {
    // Only the active layer gets input, and none at all while input is disabled. The base layer
    // gets input only after SetActiveController chose it.
    controller.Update(elapsed, boostedElapsed, windowShown, effect1, effect2,
                      &controller == active && m_inputEnabled, m_clickSound);
  });
  g_layerUpdateRunning = false;
}

void CGUIControllerStack::UpdateTrees(bool windowShown, float effect1, float effect2) {
  // No time passes, so only the drawing state and display scale are refreshed.
  ForEachController(
      [&](CGUIController& controller) { controller.UpdateTree(0, 0, windowShown, effect1, effect2); });
}

// ===========================================================================
// CGUIControllerStack: input
// ===========================================================================

void CGUIControllerStack::ApplySuspendCount(bool reset) {
  const bool enabled = m_suspendCount == 0;
  ForEachController([enabled, reset](CGUIController& controller) {
    if (reset)
      controller.Input().ResetKeepingButtons();
    controller.Input().SetEnabled(enabled);
  });
}

void CGUIControllerStack::SuspendInput() {
  // Stops at INT32_MAX instead of wrapping.
  if (m_suspendCount < INT32_MAX)
    ++m_suspendCount;
  // Focus and held faces are let go on every suspend, even when input was already suspended.
  ForEachController([](CGUIController& controller) {
    controller.ClearLayerFocus();
    controller.Input().ReleaseFaces();
  });
  ApplySuspendCount(true);
}

void CGUIControllerStack::ResumeInput() {
  // A resume at 0 does nothing. The layers are touched only on the step down to 0.
  if (m_suspendCount == 0)
    return;
  if (--m_suspendCount == 0)
    ApplySuspendCount(true);
}

void CGUIControllerStack::SetInputEnabled(bool enabled) {
  // A repeated value does nothing. Only turning input off clears each layer's input state, and
  // turning it back on clears nothing.
  if (enabled == m_inputEnabled)
    return;
  m_inputEnabled = enabled;
  if (!enabled)
    ForEachController([](CGUIController& controller) { controller.Input().ClearAll(); });
}

}  // namespace partsengine
