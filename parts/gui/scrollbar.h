// The scroll bar (parts type 2 vertical, type 3 horizontal): an integer
// position and a rate between 0 and 1 over the range max(total − display,
// 0), shown as four sub-parts: a background track, a previous and a next
// arrow button (type-0 buttons drawing with the scroll bar's arrow drawers)
// and a draggable bar.  Dragging the bar or pressing the track moves it, the
// buttons step the position; Scroll (position, range) is raised at the next
// update after each change.  The total and the display amount can follow
// the size of other parts (the links).
//
// Terms: range = max(total − display, 0); track = length − previous size −
// next size; free track = track − bar length.
//
// Images: a CG (flat) base name gives the sub-parts' names: the base + "／" +
// the button name for the arrow buttons (the buttons add their state
// suffixes), + "／バー" for the bar (plus "／通常", "／オン", "／ダウン"),
// + "／背景" for the background; each has an override.  Without a base name
// no CG (flat) is used, whatever the overrides hold.  Without images the bar
// is a grey (150) plain face and the track a blend-filled grey (200) surface.
//
// Save block, in order: length, width, previous size, next size, total,
// display, position (int32); rate (float); step (int32); CG name, previous,
// next, bar and background CG overrides, flat name, previous, next, bar and
// background flat overrides (zero-ended; the eight overrides from version
// 37 on); total link, display link (int32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parts/core/partsnumber.h"
#include "parts/gui/plaincg.h"
#include "parts/gui/widgetview.h"

namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

template <class Model>
struct SWidgetKey;

class CGUIButtonView;

// The shortest proportional bar.
inline constexpr int32_t kScrollbarMinBarLength = 16;

class CGUIScrollbarModel {
public:
  CGUIScrollbarModel();
  virtual ~CGUIScrollbarModel() = default;
  CGUIScrollbarModel(const CGUIScrollbarModel&) = default;
  CGUIScrollbarModel& operator=(const CGUIScrollbarModel&) = default;

  // ---- amounts and position (each setter marks changed only on a change) ----
  // max(total − display, 0), saturated to the int32 range.
  int32_t GetRange() const;
  // The position clamped to 0..range; the rate position ÷ range (1.0 for a
  // range of 0).
  void SetScrollPos(int32_t position);
  // The rate limited to 0..1 (not a number: 1.0); the position range × rate
  // truncated.  The limited rate is stored as given, not recomputed.
  void SetScrollRate(float rate);
  int32_t GetScrollPos() const { return m_position; }
  float GetScrollRate() const { return m_rate; }
  // Store the amount as it stands (no re-clamp); the view's SetTotal and
  // SetDisplay re-clamp the position.
  void SetTotal(int32_t total);
  void SetDisplay(int32_t display);
  int32_t GetTotal() const { return m_total; }
  int32_t GetDisplay() const { return m_display; }
  // Stored without marking changed.
  void SetStep(int32_t step) { m_step = step; }
  int32_t GetStep() const { return m_step; }

  // ---- geometry ---------------------------------------------------------------
  // Along the axis and across it.
  void SetLength(int32_t length);
  int32_t GetLength() const { return m_length; }
  void SetBreadth(int32_t width);
  int32_t GetBreadth() const { return m_width; }
  // The arrow buttons' lengths along the axis; 0 hides the button.
  void SetPrevSize(int32_t size);
  int32_t GetPrevSize() const { return m_prevSize; }
  void SetNextSize(int32_t size);
  int32_t GetNextSize() const { return m_nextSize; }
  // length − previous size − next size, saturated to the int32 range.
  int32_t GetTrack() const;

  // ---- links (parts numbers; 0 none) ---------------------------------------------
  void SetTotalLink(int32_t number);
  int32_t GetTotalLink() const { return m_totalLink; }
  void SetDisplayLink(int32_t number);
  int32_t GetDisplayLink() const { return m_displayLink; }

  // ---- names --------------------------------------------------------------------------
  void SetPrevButtonName(const std::string& name);
  const std::string& GetPrevButtonName() const { return m_prevButtonName; }
  void SetNextButtonName(const std::string& name);
  const std::string& GetNextButtonName() const { return m_nextButtonName; }
  void SetCGName(const std::string& name);
  const std::string& GetCGName() const { return m_cgName; }
  void SetPrevCGName(const std::string& name);
  const std::string& GetPrevCGName() const { return m_prevCGName; }
  void SetNextCGName(const std::string& name);
  const std::string& GetNextCGName() const { return m_nextCGName; }
  void SetBarCGName(const std::string& name);
  const std::string& GetBarCGName() const { return m_barCGName; }
  void SetBackgroundCGName(const std::string& name);
  const std::string& GetBackgroundCGName() const { return m_backgroundCGName; }
  void SetFlatName(const std::string& name);
  const std::string& GetFlatName() const { return m_flatName; }
  void SetPrevFlatName(const std::string& name);
  const std::string& GetPrevFlatName() const { return m_prevFlatName; }
  void SetNextFlatName(const std::string& name);
  const std::string& GetNextFlatName() const { return m_nextFlatName; }
  void SetBarFlatName(const std::string& name);
  const std::string& GetBarFlatName() const { return m_barFlatName; }
  void SetBackgroundFlatName(const std::string& name);
  const std::string& GetBackgroundFlatName() const { return m_backgroundFlatName; }

  // The derived names (empty without a base name).  The bar's have no state
  // suffix; the view adds it.
  std::string GetPrevButtonCGName() const;
  std::string GetNextButtonCGName() const;
  std::string GetBarCGNameDerived() const;
  std::string GetBackgroundCGNameDerived() const;
  std::string GetPrevButtonFlatName() const;
  std::string GetNextButtonFlatName() const;
  std::string GetBarFlatNameDerived() const;
  std::string GetBackgroundFlatNameDerived() const;

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // False when the record ends early (the fields read before stay set);
  // changed on success.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const;
  // A missing key reads as 0 or empty (not the fresh model's value); the
  // links are parts names turned into numbers by numberOf; changed.
  bool ReadEX(const common::CEXTreeReader& tree, const PartsNumberOf& numberOf);

private:
  std::string m_prevButtonName;
  std::string m_nextButtonName;
  int32_t m_length = 256;
  int32_t m_width = 24;
  int32_t m_prevSize = 24;
  int32_t m_nextSize = 24;
  int32_t m_total = 100;
  int32_t m_display = 1;
  int32_t m_position = 0;
  float m_rate = 0.0f;
  int32_t m_step = 1;
  std::string m_cgName;
  std::string m_prevCGName;
  std::string m_nextCGName;
  std::string m_barCGName;
  std::string m_backgroundCGName;
  std::string m_flatName;
  std::string m_prevFlatName;
  std::string m_nextFlatName;
  std::string m_barFlatName;
  std::string m_backgroundFlatName;
  int32_t m_totalLink = 0;
  int32_t m_displayLink = 0;
  bool m_changed = true;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIScrollbarModel>>& Keys();
};

class CGUIScrollbarView final : public CGUIWidgetView {
public:
  // Vertical; the parts engine switches a type-3 view to horizontal at once.
  CGUIScrollbarView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool TakesWheel() const override { return IsFocused(); }
  // Linked parts follow the position and rate.
  bool ScrollsLinkedParts() const override { return true; }

  // Up and down arrows, buttons "上ボタン" and "下ボタン"; view type 2.
  void SetVertical();
  // Left and right arrows, buttons "左ボタン" and "右ボタン"; view type 3.
  void SetHorizontal();
  bool IsVertical() const { return m_vertical; }

  int32_t GetSpriteType(int32_t) const override { return GetViewType(); }
  int32_t GetViewType() const override { return m_vertical ? kPartsTypeVScrollbar : kPartsTypeHScrollbar; }
  // Passes every sub-part event on, then for the left button (key 1):
  // KeyTrigger on the bar or track begins a drag (a track press moves the
  // bar under the mouse), KeyDown drags, KeyUp ends it; KeyPress on an arrow
  // button steps the position.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  // (breadth, length) when vertical, (length, breadth) when horizontal.
  void GetSize(int32_t& width, int32_t& height, int32_t state) const override;
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  // Neither Load nor ReadEX raises Created or Scroll.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override;
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf& nameOf) const override {
    return m_model.Dump(indent, out, nameOf);
  }
  bool ReadEX(int32_t partsVersion, int32_t activityVersion, const common::CEXTreeReader& tree,
              const PartsNumberOf& numberOf) override;
  int32_t GetScrollPos() const override { return m_model.GetScrollPos(); }
  float GetScrollRate() const override { return m_model.GetScrollRate(); }

  // ---- what the script library, list boxes and text boxes drive --------------
  // Vertical: breadth = width, length = height; horizontal the other way.
  void SetSize(int32_t width, int32_t height);
  // Store a different amount and re-clamp the position.
  void SetTotal(int32_t total);
  void SetDisplay(int32_t display);
  // The effective amounts: the linked parts' size, else the stored amount.
  int32_t GetTotal() const;
  int32_t GetDisplay() const;
  // The linked parts' size in its current state along this bar's axis
  // (height when vertical); the default for 0, a missing parts or one
  // without a view.
  int32_t GetLinkedPartsLength(int32_t number, int32_t defaultValue) const;
  std::string GetBackgroundCGName() const { return m_model.GetBackgroundCGNameDerived(); }
  // The bar's length as last built (0 while hidden).
  int32_t GetBarLength() const { return m_barLength; }
  bool IsDragging() const { return m_dragging; }

  CGUIScrollbarModel& Model() { return m_model; }
  const CGUIScrollbarModel& Model() const { return m_model; }
  CGUIComponent& Background() const { return *m_background; }
  CGUIComponent& PrevButton() const { return *m_prev; }
  CGUIComponent& NextButton() const { return *m_next; }
  CGUIComponent& Bar() const { return *m_bar; }

private:
  ~CGUIScrollbarView() override = default;
  int32_t ComputeBarLength() const;
  void BuildButton(CGUIComponent& part, int32_t size, const std::string& cg, const std::string& flat,
                   CGUIPlainCG* drawers);
  void BuildBar();
  void BuildBackground();
  void UpdateScrollState(const SPartsDrawState& state);
  // The mouse along the axis in view coordinates.
  int32_t ReadMouseAlongAxis() const;
  void BeginDrag(bool onBackground);
  void DragTo();
  void EndDrag();

  bool m_vertical = true;
  CGUIComponent* m_background;
  CGUIComponent* m_prev;
  CGUIComponent* m_next;
  CGUIComponent* m_bar;
  int32_t m_dragStart = 0;
  float m_dragStartRate = 0.0f;
  bool m_dragging = false;
  int32_t m_notifiedPosition = 0;
  float m_notifiedRate = 0.0f;
  CGUIScrollbarModel m_model;
  CPartsListTable* m_registry;
  int32_t m_barLength = 0;
  CGUIPlainCG m_prevDrawers[4];
  CGUIPlainCG m_nextDrawers[4];
};

// A new scroll bar view, vertical for type 2 and horizontal for type 3; the
// pointer holds its one reference.
CGUIView* CreateScrollbarView(int32_t type, SSpriteContext* context, CPartsListTable* registry,
                              CGUIComponent& owner);

}  // namespace partsengine
