/*
 * Implements the parts view. It answers per-state sprite queries through its low-level parts,
 * passes its controller's events on to the component, and mirrors a parent's state. The
 * constructor makes the low-level parts and the controller, makes this view an observer of the
 * controller's subject, and makes the component both source and observer of the view's own
 * subject. Events therefore run controller, then OnEvent, then m_subject, then component. Update
 * runs in this order: state mirroring, fallback, sound names, time, then the low-level update. The
 * destructor removes the observer link before it drops the controller and the low-level parts.
 */
#include "parts/core/partsview.h"

#include "graphics/sprites/sprite.h"
#include "parts/core/component.h"
#include "parts/core/spritecontext.h"

namespace partsengine {

CGUIView* CreatePartsView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& component) {
  return new CGUIPartsView(context, registry, component);
}

CGUIPartsView::CGUIPartsView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& component)
    : m_registry(registry), m_component(&component) {
  // Without a sprite context, a bare low-level parts is made from the component's number and
  // pointer, with null for its last three arguments.
  if (context)
    m_llparts = CreateLLParts(*context, component);
  else
    m_llparts.Attach(new CLLParts(component.GetNumber(), &component, nullptr, nullptr, nullptr));
  m_controller = std::make_shared<CPartsController>(this);
  // Without this link the controller's events would never reach OnEvent.
  m_controller->Subject().AddObserver(this);
  // The component is both the source and an observer of this subject, so events that OnEvent
  // passes on arrive back at the component.
  m_subject.SetSource(&component);
  m_subject.AddObserver(&component);
}

CGUIPartsView::~CGUIPartsView() {
  // Unhooked first: a notification arriving after destruction would otherwise call into a dead
  // view.
  m_controller->Subject().RemoveObserver(this);
  // A layer may still hold the controller until its next update.
  m_controller->DetachView();
  m_controller.reset();
  // The low-level parts reference is dropped last, after the controller no longer points back at
  // this view.
  m_llparts.Release();
}

// ===========================================================================
// The view
// ===========================================================================

int32_t CGUIPartsView::GetSpriteType(int32_t state) const { return m_llparts->GetSpriteType(state); }

void CGUIPartsView::SetSpriteType(int32_t type, int32_t state) { m_llparts->SetSpriteType(type, state); }

void CGUIPartsView::OnEvent(IEventSender* sender, const IEventArgs& args) {
  const int32_t type = args.GetEventType();
  // Focus events come from SetFocus through the controller and stop here; the component never
  // receives them.
  if (type == kEventFocus || type == kEventLostFocus)
    return;
  m_subject.Notify(args, sender);
}

void CGUIPartsView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  CGUIComponent& component = *m_component;
  // A parent number of 0 means no parent, so nothing is mirrored.
  if (!ownState && component.Model().parentNumber != 0) {
    // A parts under a parts view shows the parent's state.  A layer's root
    // or auxiliary parts is no such parent: it never takes the pointer, so
    // the parts at the top of a layer show their own hover and press.
    CPartsListTable* registry = component.GetRegistry();
    CGUIComponent* parent = registry ? registry->FindComponentRaw(component.Model().parentNumber) : nullptr;
    if (parent && !parent->IsLayerParts()) {
      // (A widget parent keeps its own state to itself.)
      CGUIView* parentView = parent->GetView();
      // The parent's state-1 sprite type decides. A missing view gives -1, so parentView is only
      // dereferenced when it exists.
      const int32_t parentType = parentView ? parentView->GetSpriteType(1) : -1;
      // For example, a parent whose type is 17 and not a widget passes its state on. A widget
      // parent, or no view, makes this view set its own resolved state again, which SetState
      // treats as unchanged.
      SetState(parentType >= 0 && !IsWidgetType(parentType) ? parentView->GetState() : GetState());
    }
  }
  // A held state turns the fallback off.
  m_llparts->SetFallback(!component.Model().stateHold);
  // Slot 0 gets no name; slots from 1 up are renamed from the model on every update.
  for (int32_t i = 1; i < kLLPartsSlotCount; ++i)
    m_llparts->SetName(component.Model().soundNames[i], i);
  // Time advances before the update, so the update sees this frame's animation time.
  m_llparts->AdvanceTime(elapsed);
  m_llparts->Update(component, state, extraWidth, extraHeight);
}

void CGUIPartsView::SetFocus(bool on) {
  // Setting the same value again sends no event.
  if (on == m_controller->focused)
    return;
  // The flag is stored before notifying, so observers that call IsFocused see the new value.
  m_controller->focused = on;
  if (on) {
    SFocusEventArgs args;
    m_controller->Subject().Notify(args);
  } else {
    SLostFocusEventArgs args;
    m_controller->Subject().Notify(args);
  }
}

void CGUIPartsView::GetSize(int32_t& width, int32_t& height, int32_t state) const {
  width = m_llparts->GetSpriteWidth(state);
  height = m_llparts->GetSpriteHeight(state);
}

int32_t CGUIPartsView::GetWidth(int32_t state) const { return m_llparts->GetSpriteWidth(state); }

int32_t CGUIPartsView::GetHeight(int32_t state) const { return m_llparts->GetSpriteHeight(state); }

void CGUIPartsView::SetState(int32_t state) {
  // This also ignores the parent mirroring done in Update.
  if (m_component->Model().stateHold)
    return;
  const int32_t resolved = m_llparts->ResolveState(state);
  // The resolved values are compared, so a request that maps to the shown state does not restart
  // its animation.
  if (resolved == m_llparts->GetCurrentState())
    return;
  // An empty slot skips the restart, but the state is still stored.
  if (SpritePtr sprite = m_llparts->GetSlot(resolved))
    sprite->RestartTime();
  m_llparts->SetCurrentState(resolved);
}

int32_t CGUIPartsView::GetState() const { return m_llparts->ResolveState(m_llparts->GetCurrentState()); }

void CGUIPartsView::CollectControllers(PartsControllerList& first, PartsControllerList& second, bool toSecond) {
  (toSecond ? second : first).push_back(m_controller);
}

void CGUIPartsView::CollectDrawParts(LLPartsList& list, bool collect) {
  // With collect set, the caller draws later from the list; otherwise the sprites draw at once.
  if (collect)
    list.push_back(m_llparts.Get());
  else
    m_llparts->DrawSprites();
}

bool CGUIPartsView::HitTest(int32_t x, int32_t y, int32_t state) {
  // A parts whose alpha clipper is clipped by it again would ask itself for
  // ever: a test that comes back to a view under test answers false.
  if (m_inHitTest)
    return false;
  // The flag is set before the clipper's HitTest, which may lead back here.
  m_inHitTest = true;
  const SPartsDrawState& drawState = m_component->GetDrawState();
  bool hit = true;
  if (drawState.clipSet) {
    const common::CRect& clip = drawState.clipRect;
    // 64-bit values keep left + width from overflowing. For example, left 10 and width 100 hit x
    // from 10 to 109, and 110 misses.
    const int64_t left = clip.position.x, top = clip.position.y;
    if (x < left || x >= left + clip.size.width || y < top || y >= top + clip.size.height)
      hit = false;
  }
  // The clipper is only looked up while the point is still inside the clip rectangle; an expired
  // weak pointer gives none.
  const std::shared_ptr<CGUIComponent> clipper = hit ? drawState.alphaClipper.lock() : nullptr;
  if (clipper && clipper.get() != m_component) {
    const bool pixelTest = clipper->Model().pixelHitTest;
    // The clipper is tested at state 1 with pixel testing forced on, and its own setting is
    // restored afterwards.
    clipper->Model().pixelHitTest = true;
    common::CInterfacePtr<CGUIView> clipperView = clipper->GetViewRef();
    hit = clipperView && clipperView->HitTest(x, y, 1);
    clipper->Model().pixelHitTest = pixelTest;
  }
  if (hit)
    hit = HitTestState(x, y, state, m_component->Model().pixelHitTest);
  // Cleared on every path, so the next test is not refused.
  m_inHitTest = false;
  return hit;
}

bool CGUIPartsView::HitTestState(int32_t x, int32_t y, int32_t state, bool pixelTest) {
  // The state is resolved the same way as in SetState.
  SpritePtr sprite = m_llparts->GetSlot(m_llparts->ResolveState(state));
  return sprite && sprite->HitTest(x, y, m_component->GetDrawState(), pixelTest);
}

void CGUIPartsView::SuspendTextures() { m_llparts->SuspendTextures(); }

void CGUIPartsView::ResumeTextures() { m_llparts->ResumeTextures(); }

bool CGUIPartsView::Save(fileimage::CFileImageMaker& writer) const { return m_llparts->Save(writer); }

bool CGUIPartsView::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  return m_llparts->Load(version, reader);
}

bool CGUIPartsView::Dump(const std::string& indent, std::string& out, const PartsNameOf&) const {
  return m_llparts->Dump(indent, out);
}

bool CGUIPartsView::ReadEX(int32_t partsVersion, int32_t activityVersion, const common::CEXTreeReader& tree,
                           const PartsNumberOf&) {
  return m_llparts->ReadEX(partsVersion, activityVersion, tree);
}

std::shared_ptr<chipmunk::CSprite> CGUIPartsView::GetClipperSprite() const {
  // Always the state-1 slot, whatever the shown state.
  SpritePtr sprite = m_llparts->GetSlot(1);
  if (!sprite || !sprite->OffersClipperSprite())
    return nullptr;
  EngineSpriteList list;
  sprite->CollectEngineSprites(list);
  return list.empty() ? nullptr : list.front();
}

bool CGUIPartsView::PlayOnCursorSound() { return m_llparts->PlayOnCursorSound(); }

bool CGUIPartsView::IsLoading(int32_t state) const {
  // The raw state is used as the slot here, without resolving.
  SpritePtr sprite = m_llparts->GetSlot(state);
  return sprite && sprite->IsLoading();
}

// ===========================================================================
// Sprite operations
// ===========================================================================

CSprite* CGUIPartsView::SpriteOfType(int32_t type, int32_t state) {
  // Out-of-range states return before the slot's type is changed.
  if (!CLLParts::IsSlot(state))
    return nullptr;
  m_llparts->SetSpriteType(type, state);
  // A raw pointer; the low-level parts keeps the reference.
  return m_llparts->GetSlot(state).Get();
}

}  // namespace partsengine
