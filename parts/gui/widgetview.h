// CGUIWidgetView: what every widget view (type codes 0 to 15) shares.  A
// widget owns its sub-parts through a component set (each sub-part a parts of
// number 1 with the widget's component as owner, shown through the plain
// parts view), hears their events through the set and reports what it lets
// through on its own subject, which its component observes.
//
// The shared bodies: focus goes to the first sub-part; the widths and heights
// of every state are those GetSize gives for state 1; the state is 2 while
// the mouse is over any sub-part, else 1; controllers, draw parts, hit tests
// and texture suspension are the sub-parts'.  A widget raises Created at the
// end of its first update only (the subject lets it through once; a widget
// loaded or read from an activity is marked as having sent it first).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "parts/core/componentset.h"
#include "parts/core/view.h"

namespace partsengine {

class CGUIComponent;
class CGUIPartsView;
class CPartsListTable;
struct SSpriteContext;

// The offset of a widget's sub-parts from its origin by the owner's origin
// mode (1-9 in keypad layout, halves truncated toward zero; any other mode
// places at 0, 0).
void GetWidgetOriginOffset(int32_t originMode, int32_t width, int32_t height, int32_t& x, int32_t& y);

// A widget size grown by the extra room its owner hands down at an update,
// held within the int range (a script can store any size).
inline int32_t GrowWidgetExtent(int32_t size, int32_t extra) {
  const int64_t grown = int64_t(size) + int64_t(extra);
  return grown > INT32_MAX ? INT32_MAX : grown < INT32_MIN ? INT32_MIN : int32_t(grown);
}

// An edit caret's blink clock moved on by a frame's time.  The caret reads
// the clock modulo its 1000 ms period, so the clock keeps that remainder: a
// script's frame time near the int limit cannot overflow it.
inline int32_t AdvanceCaretBlink(int32_t blink, int32_t elapsed) {
  return static_cast<int32_t>((int64_t(blink) + int64_t(elapsed)) % 1000);
}

// The size a panel or form last remembered, from which the size change its
// children see at an update is counted.
class CRememberedWidgetSize {
public:
  void Remember(const CGUIView& view) {
    m_width = view.GetWidth(1);
    m_height = view.GetHeight(1);
  }
  // The change since the size last remembered; the size now is remembered.
  void TakeChange(const CGUIView& view, int32_t& width, int32_t& height) {
    width = view.GetWidth(1) - m_width;
    height = view.GetHeight(1) - m_height;
    Remember(view);
  }

private:
  int32_t m_width = 0;
  int32_t m_height = 0;
};

class CGUIWidgetView : public CGUIView {
public:
  // The events in `masked` never leave the view.
  CGUIWidgetView(int32_t type, SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner,
                 std::initializer_list<int32_t> masked);
  CGUIWidgetView(const CGUIWidgetView&) = delete;
  CGUIWidgetView& operator=(const CGUIWidgetView&) = delete;

  int32_t GetSpriteType(int32_t) const override { return m_type; }
  int32_t GetViewType() const override { return m_type; }
  // Passes every event on; widgets override to filter.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  bool IsFocused() const override { return m_set.HasFocus(); }
  void SetFocus(bool on) override;
  int32_t GetWidth(int32_t state) const override;
  int32_t GetHeight(int32_t state) const override;
  void SetState(int32_t) override {}
  int32_t GetState() const override { return IsMouseOver() ? 2 : 1; }
  void CollectControllers(PartsControllerList& first, PartsControllerList& second, bool toSecond) override {
    m_set.CollectControllers(first, second, toSecond);
  }
  void CollectDrawParts(LLPartsList& list, bool collect) override { m_set.CollectDrawParts(list, collect); }
  void CollectTopDrawParts(LLPartsList& list) override { m_set.CollectTopDrawParts(list); }
  bool HitTest(int32_t x, int32_t y, int32_t state) override { return m_set.HitTest(x, y, state); }
  bool IsMouseOver() const override { return m_set.GetHoverTime() != -1; }
  void SuspendTextures() override { m_set.SuspendTextures(); }
  void ResumeTextures() override { m_set.ResumeTextures(); }
  CEventSubject& Subject() override { return m_subject; }

  CGUIComponent& GetOwner() const { return *m_owner; }
  SSpriteContext* GetSpriteContext() const { return m_context; }
  CComponentSet& ComponentSet() { return m_set; }

protected:
  ~CGUIWidgetView() override;

  // A new sub-part, given the plain parts view; the set owns it.
  CGUIComponent* AddSubPart();
  // The sub-part's plain parts view (made when it has another view).
  static CGUIPartsView& PartsViewOf(CGUIComponent& part);
  // Created on the view's subject (let through once in the view's life).
  void NotifyCreated();
  // Places a sub-part at the owner's origin offset for the widget's size.
  void PlaceAtOrigin(CGUIComponent& part);

  CEventSubject m_subject;
  CComponentSet m_set;

private:
  int32_t m_type;
  CGUIComponent* m_owner;
  SSpriteContext* m_context;
};

}  // namespace partsengine
