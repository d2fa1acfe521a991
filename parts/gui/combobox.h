// The combo box (parts type 6): a one-line field showing the selected
// item's text, an arrow button at its right end and a drop-down list (a list
// box sub-part) that opens below the field, or above it when the screen has
// no room below.  It keeps its own copy of the items and of every list
// setting and mirrors each change into the list box.  A choice in the list
// closes it, becomes the selection and the text, and reaches the script as
// Selected (index).
//
// Sub-parts, in order: background, text, arrow button (a type-0 button
// drawing down arrows), list box.  The list is open exactly when the list
// box sub-part is shown and shown in the editor; it starts closed, closes on
// a choice, on Escape, on a click on the field or arrow while open and when
// the combo box loses focus.  The open list's input and sprites are
// collected after those of all other parts, so it lies on top, and it does
// not take its ancestors' clip area.  Scroll, Changed and ChangedFlg never
// leave the view.
//
// Save block, in order: width, height, margin x, margin y (int32); CG name,
// text (zero-ended); font; character spacing, list row height, list height,
// list margin x, list margin y, list scroll position (int32); list font;
// item count and items; selection, list character spacing (int32).  A font
// is type, size, colour B, G, R (int32), weight, edge (float), edge colour
// B, G, R (int32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/textsurface.h"
#include "parts/gui/listbox.h"
#include "parts/gui/plaincg.h"
#include "parts/gui/widgetface.h"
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

class CGUIListBoxView;

class CGUIComboBoxModel : public CListModelBase {
public:
  // 200 x 16; the list 150 high with rows 16 high, margins 8 and 2 and the
  // fresh list text look.
  CGUIComboBoxModel();
  virtual ~CGUIComboBoxModel() = default;
  CGUIComboBoxModel(const CGUIComboBoxModel&) = default;
  CGUIComboBoxModel& operator=(const CGUIComboBoxModel&) = default;

  // ---- the field (every setter marks changed only when a value differs) -------------
  void SetText(const std::string& text);
  const std::string& GetText() const { return m_text; }

  // ---- the list's settings ------------------------------------------------------------
  void SetListRowHeight(int32_t height);
  int32_t GetListRowHeight() const { return m_listRowHeight; }
  void SetListHeight(int32_t height);
  int32_t GetListHeight() const { return m_listHeight; }
  void SetListMargin(int32_t x, int32_t y);
  int32_t GetListMarginX() const { return m_listMarginX; }
  int32_t GetListMarginY() const { return m_listMarginY; }
  void SetListScrollPos(int32_t position);
  int32_t GetListScrollPos() const { return m_listScrollPos; }
  void SetListFontProperty(const textsurface::CTextSurfaceProperty& property);
  const textsurface::CTextSurfaceProperty& GetListFontProperty() const { return m_listFont; }
  void SetListCharSpacing(int32_t spacing);
  int32_t GetListCharSpacing() const { return m_listCharSpacing; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // False when the record ends early (the fields read before stay set);
  // changed.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // Missing keys read as 0, 0.0 or empty, but a missing selection as 0
  // (then limited by the items); colours clamped to 0..255; changed.
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  std::string m_text;
  int32_t m_listRowHeight = 16;
  int32_t m_listHeight = 150;
  int32_t m_listMarginX = 8;
  int32_t m_listMarginY = 2;
  int32_t m_listScrollPos = 0;
  textsurface::CTextSurfaceProperty m_listFont;
  int32_t m_listCharSpacing = 0;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIComboBoxModel>>& Keys();
};

class CGUIComboBoxView final : public CGUIWidgetView {
public:
  CGUIComboBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool TakesWheel() const override { return IsFocused(); }

  // The wheel on a closed list selects by notches (never below 0); a click
  // on the field or the arrow opens the list (when there are items) or
  // closes it; Enter chooses the cursor's item, Escape closes; the up and
  // down keys move the cursor and open; Selected from the list closes it
  // and takes the choice.  Every event is then passed on.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  void GetSize(int32_t& width, int32_t& height, int32_t state) const override;
  // Losing the focus closes the list.
  void EndTextInput() override { SetListOpen(false); }
  // The list box's controllers and sprites go to the second list, after
  // those of all other parts.
  void CollectControllers(PartsControllerList& first, PartsControllerList& second, bool toSecond) override;
  void CollectDrawParts(LLPartsList& list, bool collect) override;
  void CollectTopDrawParts(LLPartsList& list) override;
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  // Neither raises Created; the model is applied to the list box again.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override;
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t partsVersion, int32_t activityVersion, const common::CEXTreeReader& tree,
              const PartsNumberOf& numberOf) override;

  // ---- what the script library drives -------------------------------------------------
  // The list box's rows (row height below 2 becomes 1 in the model).
  void SetListRowHeight(int32_t height);
  // Stored, then the list box scrolls there.
  void SetListScrollPos(int32_t position);
  void AddItem(const std::string& text);
  void InsertItem(int32_t index, const std::string& text);
  void SetItem(int32_t index, const std::string& text);
  void RemoveItem(int32_t index);
  void ClearItems();
  // The model's SetSelection, then the list box's SelectAndNotify.
  void Select(int32_t index);
  bool IsListOpen() const;
  void SetListOpen(bool open);

  CGUIComboBoxModel& Model() { return m_model; }
  const CGUIComboBoxModel& Model() const { return m_model; }
  CGUIComponent& Background() const { return *m_background; }
  CGUIComponent& TextPart() const { return *m_text; }
  CGUIComponent& Arrow() const { return *m_arrow; }
  CGUIComponent& ListPart() const { return *m_list; }
  // The list box sub-part's view, made a list box first when it is not.
  CGUIListBoxView& ListBox() const;

private:
  ~CGUIComboBoxView() override = default;
  void Rebuild();
  void ApplyListSettings();
  void Synchronise();
  void ApplyLoadedModel();
  void CollectListDrawParts(LLPartsList& list, bool collect);
  bool IsFrom(IEventSender* sender, CGUIComponent& part) const;

  CGUIComponent* m_background;
  CGUIComponent* m_text;
  CGUIComponent* m_arrow;
  CGUIComponent* m_list;
  CGUIComboBoxModel m_model;
  CGUIPlainCG m_arrowDrawers[3];
};

// A new combo box view; the pointer holds its one reference.
CGUIView* CreateComboBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
