// Layers of parts and the stack that holds them.
//
// A layer (CGUIController) is a root parts under which the layer's parts
// hang, an auxiliary parts under every other parts of the layer, the input
// controller that turns input into the layer's events, and the layer's
// focused parts.  Both layer parts carry the system lock and point back at
// their controller; that is what makes them layer parts.
//
// A scene's stack (CGUIControllerStack) owns the scene's registry, a base
// layer that always exists until the stack is cleared, the pushed layers
// (index 0 at the bottom, at most 10000) and the active layer, which takes
// input; no active layer means the top pushed one.  New parts join the
// active layer's root.  Each frame the stack updates the pushed layers from
// the bottom up, then the base layer: a layer sorts its parts by absolute z,
// then screen y and x, runs input when it is the active one, refreshes its
// focus, updates its tree and hands the shown parts' sprites to the sprite
// engine in that order.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parts/core/inputcontroller.h"
#include "parts/core/partslist.h"
#include "parts/core/view.h"

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace partsengine {

class CGUIComponent;
class CGUIPartsView;
struct SSortKey;
struct SSpriteContext;

inline constexpr size_t kMaxPushedLayers = 10000;

// True only while a stack's Update runs (the layout box reads it).
bool IsLayerUpdateRunning();

class CGUIController {
public:
  // Makes both parts layer parts of this controller; the observer (the
  // scene's message queue) hears the layer's events.
  CGUIController(std::shared_ptr<CGUIComponent> auxiliary, std::shared_ptr<CGUIComponent> root,
                 CPartsListTable* registry, IEventObserver* observer);
  CGUIController(const CGUIController&) = delete;
  CGUIController& operator=(const CGUIController&) = delete;
  // Removes every descendant of the root from the registry, then the root
  // and the auxiliary parts.
  virtual ~CGUIController();

  // One frame of the layer (see the file comment).
  void Update(int32_t elapsed, int32_t boostedElapsed, bool windowShown, float effect1, float effect2, bool active,
              const std::string& clickSound);
  // The drawing-state part alone: a fresh state with the root's projection
  // and the message window's values; the display scale becomes the root's
  // scale.
  void UpdateTree(int32_t elapsed, int32_t boostedElapsed, bool windowShown, float effect1, float effect2);
  // The layer parts' comments, or empty ones without debug names.
  void NameLayerParts();
  // When the component's view has the focus, its subtree's focus is
  // cleared and it raises LostFocus; so does the layer's focus of the last
  // refresh whose flag was cleared since (its text input ends with it).  A
  // remembered focus on it is dropped.
  void ReleaseFocus(CGUIComponent& component);
  // The number of the focused parts at the last refresh; 0 when none.
  int32_t GetActiveComponentNumber() const;
  void ClearLayerFocus();
  // The layer lets go of its hover and focus states: the layer parts'
  // focus, the input controller's held parts.
  void ReleaseStates();

  CGUIComponent* GetRoot() const { return m_root.get(); }
  CGUIComponent* GetAuxiliary() const { return m_auxiliary.get(); }
  int32_t GetRootNumber() const;
  CGUIInputController& Input() { return *m_input; }
  // The layer's parts in drawing order, as the last update sorted them.
  const std::vector<SSortKey*>& SortedParts() const { return m_sorted; }

private:
  void RefreshFocus();
  // The parts is the focus the last refresh found, also while it is being
  // destroyed.
  bool IsFocusOfLastRefresh(const CGUIComponent& component) const;

  std::shared_ptr<CGUIComponent> m_root;
  CPartsListTable* m_registry;
  std::shared_ptr<CGUIComponent> m_auxiliary;
  std::unique_ptr<CGUIInputController> m_input;
  std::weak_ptr<CGUIComponent> m_focus;
  // Reused from frame to frame.
  std::vector<SSortKey*> m_sorted;
  LLPartsList m_drawParts;
};

class CGUIControllerStack : public IMakeGUIComponent {
public:
  // Builds the registry and the base layer on its first two numbers.
  CGUIControllerStack(IEventObserver* observer, SSpriteContext* context);
  CGUIControllerStack(const CGUIControllerStack&) = delete;
  CGUIControllerStack& operator=(const CGUIControllerStack&) = delete;
  virtual ~CGUIControllerStack();

  // ---- layers -----------------------------------------------------------------------
  // A layer over the two numbers (made while no layer takes new parts).
  std::unique_ptr<CGUIController> MakeController(int32_t auxiliaryNumber, int32_t rootNumber);
  // Nothing when 10000 layers are pushed.  A negative position is just
  // above the active layer; past the top appends.  The layer becomes active.
  void PushController(int32_t auxiliaryNumber, int32_t rootNumber, int32_t position);
  // Just above the pushed layer whose root has the number; else above the
  // active one.
  void PushControllerAfter(int32_t auxiliaryNumber, int32_t rootNumber, int32_t partsNumber);
  // The top pushed layer; a first one is pushed when there is none.
  CGUIController* GetTopController();
  // The active layer, else the top pushed one (pushed when there is none).
  CGUIController* GetActiveController();
  CGUIController* GetMarkedActiveController() const { return m_active; }
  // The first script tags of the layer's parts; nothing happens with one
  // layer or none pushed.  A negative index is the active layer's, past the
  // end the last.
  void PopController(std::vector<int32_t>& tags, int32_t index);
  void PopControllerByRoot(std::vector<int32_t>& tags, int32_t rootNumber);
  void MoveController(int32_t rootNumber, int32_t newIndex);
  // -1 without pushed layers; a negative index is the active layer's; past
  // the end the last; 0 for a layer without root.
  int32_t GetRootNumberAt(int32_t index) const;
  int32_t GetControllerIndex(int32_t rootNumber) const;
  // The base layer first, then the pushed layers from the top down.
  CGUIController* FindController(int32_t rootNumber) const;
  void SetActiveController(int32_t rootNumber);
  size_t GetPushedCount() const { return m_pushed.size(); }
  CGUIController* GetPushed(size_t index) const { return m_pushed[index].get(); }
  CGUIController* GetBaseController() const { return m_base.get(); }
  // Every parts and every layer, the base layer included.
  void Clear();
  // Names the base layer's parts.
  void NameBaseLayer();

  // ---- parts data (partsdata.cpp) ----------------------------------------------------
  // Suspend count, enabled flag, click sound, the registry (parts the filter takes),
  // the active root, the base layer and the pushed layers.  False without a
  // base layer or when a parts' record fails.
  bool Save(fileimage::CFileImageMaker& writer, const PartsSaveFilter& filter) const;
  // Replaces the stack with the one read (layers and parts; new parts attach
  // to no layer meanwhile); every layer's input then follows the count read.
  // False at the first failure.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);

  // ---- parts ------------------------------------------------------------------------
  void OnComponentCreated(CGUIComponent& component) override;
  bool IsActiveLayerRoot(const CGUIComponent& root) override;
  std::shared_ptr<CGUIComponent> GetOrCreateComponent(int32_t number) {
    return m_registry.GetOrCreateComponent(number);
  }
  std::shared_ptr<CGUIComponent> FindComponent(int32_t number) const { return m_registry.FindComponent(number); }
  // True for an existing layer parts, with a debug line.
  bool CheckAccessLock(int32_t number) const;
  // Empty for a layer parts; else got or made.
  std::shared_ptr<CGUIComponent> GetComponentChecked(int32_t number);
  // The parts (made when missing) with a view of the widget type 0-15 or a
  // parts view (16); null below 1 or for another code.
  CGUIView* GetTypedView(int32_t number, int32_t type);
  CGUIPartsView* GetPartsView(int32_t number);
  CPartsListTable& Registry() { return m_registry; }

  // ---- each frame -------------------------------------------------------------------
  void Update(int32_t elapsed, int32_t boostedElapsed, bool windowShown, float effect1, float effect2);
  // UpdateTree of every layer with no time passing.
  void UpdateTrees(bool windowShown, float effect1, float effect2);

  // ---- input ------------------------------------------------------------------------
  // The script's suspend count: every layer takes input while it is 0.
  // SuspendInput counts up and turns every layer's input off, letting go of
  // hover and focus (a hovered or pressed parts shows its normal state
  // again) but keeping the mouse buttons held now as seen, so a button held
  // across the change does not click.  ResumeInput counts down,
  // never below 0, and at 0 turns every layer's input back on the same way.
  void SuspendInput();
  void ResumeInput();
  int32_t GetInputSuspendCount() const { return m_suspendCount; }
  void SetInputEnabled(bool enabled);
  bool IsInputEnabled() const { return m_inputEnabled; }
  void SetClickSound(const std::string& name) { m_clickSound = name; }
  const std::string& GetClickSound() const { return m_clickSound; }

private:
  int32_t IndexOf(const CGUIController* controller) const;
  template <class F>
  void ForEachController(F f);
  // Every layer's input on or off as the suspend count says; with `reset`
  // each is reset keeping the mouse buttons held now.
  void ApplySuspendCount(bool reset);

  CPartsListTable m_registry;
  std::unique_ptr<CGUIController> m_base;
  std::vector<std::unique_ptr<CGUIController>> m_pushed;
  CGUIController* m_active = nullptr;
  std::string m_clickSound;
  int32_t m_suspendCount = 0;
  bool m_inputEnabled = true;
  IEventObserver* m_observer;
};

}  // namespace partsengine
