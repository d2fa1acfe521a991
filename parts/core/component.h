// CGUIComponent: one node of the parts tree, the object behind a parts
// number.  It owns the parts' model, exactly one view (made by the kind table,
// parts/core/kindtable.h: a widget view for type codes 0-15, the parts view
// for 16 and above), an event subject
// through which it reports its events, its tree link, and the drawing state
// of its last update.
//
// Components are always made with std::make_shared: by the registry (owner
// null) and by a widget's component set (number 1, the widget's component
// as owner).  Events of a parts reach its own observers first, then bubble
// through the views of its ancestors.
//
// Walks.  A walk up the parent chain stops at the first parts met twice (a
// cycle only damaged data can make).  Walks down a tree use an explicit
// stack, so a chain of any depth is walked, and visit at most as many parts
// as the registry holds: a child list that leads back into itself (damaged
// data again) ends the walk with one debug line instead of a hang.
//
// The view pointer is read and replaced under its own lock; calls into the
// view are made without it.  Everything else runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "parts/core/eventsubject.h"
#include "parts/core/model.h"
#include "parts/core/partslist.h"
#include "parts/core/transformchain.h"
#include "parts/core/view.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

class CGUIController;
class CGUIPartsView;
struct SSpriteContext;

// A parts' place in its layer's drawing order, refreshed each frame.
struct SSortKey {
  int32_t absoluteZ = 0;
  int32_t screenY = 0;
  int32_t screenX = 0;
  CGUIComponent* component = nullptr;
};

// The parts view made for type codes 16 and above.
CGUIView* CreatePartsView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& component);

class CGUIComponent : public std::enable_shared_from_this<CGUIComponent>,
                      public IEventObserver,
                      public IEventSender {
public:
  CGUIComponent(int32_t number, CPartsListTable* registry, SSpriteContext* context, CGUIComponent* owner);
  CGUIComponent(const CGUIComponent&) = delete;
  CGUIComponent& operator=(const CGUIComponent&) = delete;
  virtual ~CGUIComponent();

  // ---- events and focus -------------------------------------------------------------
  // From the view: this parts' observers, then the ancestors' views.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  // The top owning parts' number and script tags.
  bool GetEventSource(SEventSource& out) const override;
  void BubbleChildEvent(CGUIComponent* child, IEventSender* sender, const IEventArgs& args);
  void RaiseFocus();
  void RaiseLostFocus();
  CEventSubject& Subject() { return m_subject; }
  void AddObserver(IEventObserver* observer) { m_subject.AddObserver(observer); }
  void RemoveObserver(IEventObserver* observer) { m_subject.RemoveObserver(observer); }
  void ClearFocusInTree();
  // This parts or the first focused descendant, depth first.
  std::shared_ptr<CGUIComponent> FindFocused();
  void SetEnabled(bool enabled);
  void SetFocusable(bool focusable);
  bool IsFocusable() const { return m_focusable; }
  bool AcceptsWheel() const;

  // ---- tree ---------------------------------------------------------------------------
  int32_t GetNumber() const { return m_number; }
  CPartsListTable* GetRegistry() const { return m_registry; }
  CGUIComponent* GetOwner() const { return m_owner; }
  SSpriteContext* GetSpriteContext() const { return m_context; }
  CPartsTreeLink& TreeLink() { return m_link; }
  std::shared_ptr<CGUIComponent> GetParent() const { return m_link.GetParent(); }
  CGUIComponent* GetLayerRoot();
  int32_t GetTopOwnerNumber() const;
  int32_t GetAbsoluteZ() const;
  int32_t GetMaxAbsoluteZ();
  int32_t IndexOfChild(int32_t number) const;
  // Every descendant's key (not this parts'), a parts before its children,
  // each refreshed; this parts' key is refreshed too.
  void CollectSortKeys(std::vector<SSortKey*>& keys);
  void CollectScriptTags(std::vector<int32_t>& tags);
  void CollectNumbers(std::vector<int32_t>& numbers);
  bool IsInActiveController();
  bool HasAlphaClipperInTree();
  void RelinkChildren() { m_link.RelinkChildren(); }
  // Calls the visitor for this parts and every descendant, a parts before
  // its children, children in list order (see the file comment on limits).
  // The visitor answers false to skip a parts' children.
  void WalkTree(const std::function<bool(CGUIComponent&)>& visitor);

  // ---- layer parts ----------------------------------------------------------------------
  bool IsSystemLocked() const { return m_systemLock; }
  CGUIController* GetController() const { return m_controller; }
  bool IsLayerParts() const { return m_controller != nullptr; }
  // Makes this parts a layer parts of the controller (system lock set).
  void MakeLayerParts(CGUIController* controller);

  // ---- view ------------------------------------------------------------------------------
  void SetType(int32_t type, int32_t state);
  bool IsType(int32_t type, int32_t state) const;
  int32_t GetSpriteType(int32_t state) const;
  // -1 without a view.
  int32_t GetViewType() const;
  // The view with a reference for the caller; empty without one.
  common::CInterfacePtr<CGUIView> GetViewRef() const;
  // The view without a reference: valid while this parts keeps it.
  CGUIView* GetView() const { return m_view.Get(); }
  // The view of a widget code (0-15) or of the parts view (16), made when
  // the parts has another; null for other codes.
  CGUIView* GetTypedView(int32_t type);
  CGUIPartsView* GetPartsView();
  // Installs a view, adopting its reference (tests install their own).
  void InstallView(CGUIView* view);
  void ReleaseView();
  bool HitTest(int32_t x, int32_t y, int32_t state);
  // Once the whole scene is loaded: the view binds again the parts it names
  // by number (a radio-button box's members).
  void RelinkRadioButtons();
  void CollectStateSprites(std::vector<std::shared_ptr<chipmunk::CSprite>>& sprites, int32_t state);
  std::shared_ptr<chipmunk::CSprite> GetClipperSprite() const;
  bool IsChecked() const;

  // ---- geometry (view pixels) ---------------------------------------------------------
  float GetX() const;
  float GetY() const;
  void SetPosition(float x, float y);
  float GetScreenX() const;
  float GetScreenY() const;
  void GetScreenOrigin(float& x, float& y) const;
  void GetScreenTopLeft(float& x, float& y, const SPartsDrawState& state, int32_t spriteState) const;
  // x, y of the top-left, top-right, bottom-left, bottom-right corners.
  void GetScreenCorners(float corners[8], int32_t spriteState) const;
  void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void CollectTransformChain(FlatTransformChain& chain) const;
  static void PlaceByOriginMode(int32_t originMode, int32_t width, int32_t height, float& left, float& top);

  // ---- model ----------------------------------------------------------------------------
  CGUIModel& Model() { return m_model; }
  const CGUIModel& Model() const { return m_model; }
  std::string GetModelString(int32_t index) const;
  void SetComment(const std::string& text) { m_model.SetComment(text); }
  bool IsTextureSuspended() const;

  // ---- per frame ------------------------------------------------------------------------
  // The parts and its subtree, parents before children.
  void Update(int32_t elapsed, int32_t boostedElapsed, const SPartsDrawState& inherited, int32_t widthChange,
              int32_t heightChange);
  void UpdateOnCursorFade(int32_t elapsed);
  // What the parts of that number hands to the parts linked to it: its
  // scroll position (0) and rate (1), and whether it shows them (true); the
  // value in brackets for no such parts or a view that does not answer.
  int32_t GetLinkedScrollPos(int32_t number) const;
  float GetLinkedScrollRate(int32_t number) const;
  bool IsShownByLinkedCheckBox() const;
  std::shared_ptr<CGUIComponent> GetAlphaClipper() const;
  float GetDrawX() const;
  float GetDrawY() const;
  // The view remembers its size: the change its children see at the next
  // update is counted from here.
  void StoreViewSize();
  const SPartsDrawState& GetDrawState() const { return m_drawState; }
  // A caller that changes the state also drops what a sub-part's next
  // update would keep it by.
  SPartsDrawState& DrawState() {
    ForgetOwnDrawInputs();
    return m_drawState;
  }
  SSortKey& SortKey() { return m_sortKey; }
  void RefreshSortKey(int32_t absoluteZ);
  void RefreshSortKey(int32_t absoluteZ, float displayScale);

  // ---- data -------------------------------------------------------------------------------
  bool Save(fileimage::CFileImageMaker& writer) const;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool DumpText(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const;
  bool ReadEX(int32_t partsVersion, int32_t activityVersion, const common::CEXTreeReader& tree,
              const PartsNumberOf& numberOf);

  // ---- fields the update and the script library use ---------------------------------------
  int32_t onCursorFadeDuration = 100;  // milliseconds
  bool linkedWindowShown = false;
  float linkedWindowFactor1 = 1.0f;
  float linkedWindowFactor2 = 1.0f;
  int32_t linkedScrollX = 0;
  int32_t linkedScrollY = 0;
  float linkedScrollRate = 0.0f;
  bool checkBoxShown = false;
  float layoutOffsetX = 0.0f;
  float layoutOffsetY = 0.0f;
  float scriptOffsetX = 0.0f;
  float scriptOffsetY = 0.0f;
  bool inheritClip = true;

private:
  // One parts' own steps of the update (everything but its children); the
  // children's change values come back.  False when the update lock stops
  // this parts and its subtree.
  bool UpdateSelf(int32_t elapsed, int32_t boostedElapsed, const SPartsDrawState& inherited, int32_t widthChange,
                  int32_t heightChange, int32_t& childWidthChange, int32_t& childHeightChange);
  // The projected parts point (0, 0) in window pixels.
  void ProjectOrigin(const SPartsDrawState& state, float& x, float& y) const;
  void InstallViewOfType(int32_t type);
  // A widget sub-part keeps the inputs its drawing state was last computed
  // from; an update that finds them bit for bit the same keeps the state.
  struct SOwnDrawInputs;
  bool KeepsOwnDrawState(const SPartsDrawState& inherited, int32_t widthChange, int32_t heightChange);
  void ForgetOwnDrawInputs() {
    if (m_ownDrawInputs)
      ForgetOwnDrawInputsSlow();
  }
  void ForgetOwnDrawInputsSlow();
  // Visits this parts and its descendants with an explicit stack; each
  // visit gets the parent's value and makes it its own for its children.
  template <class TValue, class FVisit>
  void WalkDown(TValue rootValue, FVisit visit);

  CEventSubject m_subject;
  int32_t m_number;
  CPartsTreeLink m_link;
  common::CInterfacePtr<CGUIView> m_view;
  CPartsListTable* m_registry;
  CGUIComponent* m_owner;
  SSpriteContext* m_context;
  CGUIModel m_model;
  bool m_systemLock = false;
  CGUIController* m_controller = nullptr;
  bool m_focusable = true;
  SSortKey m_sortKey;
  SPartsDrawState m_drawState;
  std::unique_ptr<SOwnDrawInputs> m_ownDrawInputs;
};

// A walk over a list of parts numbers that yields the existing components
// in list order and skips numbers without one.  The list is not copied: the
// walk must not shorten it.
class CComponentNumberIterator {
public:
  CComponentNumberIterator(const CPartsListTable* registry, const std::vector<int32_t>* numbers, size_t index);
  const std::shared_ptr<CGUIComponent>& operator*() const { return m_current; }
  CComponentNumberIterator& operator++();
  bool operator==(const CComponentNumberIterator& other) const { return m_index == other.m_index; }
  bool operator!=(const CComponentNumberIterator& other) const { return m_index != other.m_index; }

private:
  void SkipMissing();

  const CPartsListTable* m_registry;
  const std::vector<int32_t>* m_numbers;
  size_t m_count;
  size_t m_index;
  std::shared_ptr<CGUIComponent> m_current;
};

class CComponentNumberRange {
public:
  CComponentNumberRange(const CPartsListTable* registry, const std::vector<int32_t>& numbers)
      : m_registry(registry), m_numbers(&numbers) {}
  CComponentNumberIterator begin() const { return CComponentNumberIterator(m_registry, m_numbers, 0); }
  CComponentNumberIterator end() const {
    return CComponentNumberIterator(m_registry, m_numbers, m_numbers->size());
  }

private:
  const CPartsListTable* m_registry;
  const std::vector<int32_t>* m_numbers;
};

}  // namespace partsengine
