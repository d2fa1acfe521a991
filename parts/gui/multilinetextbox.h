// The multi-line text box (parts type 7): editable Shift-JIS text of lines
// separated by line feeds inside a frame with inner padding and two scroll
// bars (each can be hidden).  Lines are not wrapped.  The caret moves by
// characters, by lines (Up and Down keep the byte column), to the line's
// start and end (Home, End) or the text's (with Ctrl); Enter inserts a line
// feed; the wheel scrolls three lines a notch; the view follows the caret.
// Changed is raised whenever the text differs from the text last reported;
// there is no Fixed.
//
// Sub-parts: background, text (a text sprite showing line feeds as one-
// space segments, so its highlight indices are the edit text's character
// indices), caret, vertical scroll bar, horizontal scroll bar.
//
// Save block, in order: width, height; the font (type, size, colour B, G,
// R, weight, edge, edge colour B, G, R); read-only (byte); text (zero-
// ended); maximum characters; background, read-only background, frame and
// selection colours R, G, B; scroll position vertical, horizontal (int32
// each); scroll bar shown vertical, horizontal (bytes); CG name (zero-
// ended); character spacing, line spacing, padding top, bottom, left, right
// (int32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/textsurface.h"
#include "parts/gui/textbox.h"
#include "parts/gui/textedit.h"
#include "parts/gui/widgetview.h"

namespace partsengine {

class CGUIScrollbarView;
template <class Model>
struct SWidgetKey;

class CGUIMultiTextBoxModel : public CTextBoxModelBase {
public:
  CGUIMultiTextBoxModel();
  virtual ~CGUIMultiTextBoxModel() = default;
  CGUIMultiTextBoxModel(const CGUIMultiTextBoxModel&) = default;
  CGUIMultiTextBoxModel& operator=(const CGUIMultiTextBoxModel&) = default;

  // Stored without marking changed.
  void SetScrollPos(int32_t vertical, int32_t horizontal) {
    m_scrollPos[0] = vertical;
    m_scrollPos[1] = horizontal;
  }
  int32_t GetScrollPos(int32_t index) const { return m_scrollPos[index & 1]; }
  // 0 vertical, 1 horizontal.
  void SetScrollbarShown(int32_t index, bool shown);
  bool IsScrollbarShown(int32_t index) const { return m_scrollbarShown[index & 1]; }
  // The derived names (+ "／横スクロール", "／縦スクロール", "／背景") follow.
  void SetCGName(const std::string& name);
  const std::string& GetCGName() const { return m_face.cgName; }
  const std::string& GetHScrollbarCGName() const { return m_hScrollbarCGName; }
  const std::string& GetVScrollbarCGName() const { return m_vScrollbarCGName; }
  const std::string& GetBackgroundCGName() const { return m_backgroundCGName; }
  void SetLineSpacing(int32_t spacing);
  int32_t GetLineSpacing() const { return m_face.lineSpacing; }
  // Top, bottom, left, right.
  void SetPadding(int32_t top, int32_t bottom, int32_t left, int32_t right);
  int32_t GetPadding(int32_t index) const { return m_padding[index & 3]; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // The text is not cut; false at the first short read; changed.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  int32_t m_scrollPos[2] = {0, 0};
  bool m_scrollbarShown[2] = {true, true};
  std::string m_hScrollbarCGName;
  std::string m_vScrollbarCGName;
  std::string m_backgroundCGName;
  int32_t m_padding[4] = {3, 3, 3, 3};

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIMultiTextBoxModel>>& Keys();
};

class CGUIMultiTextBoxView final : public CGUIWidgetView, public CTextEditCore {
public:
  CGUIMultiTextBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool TakesWheel() const override { return true; }

  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  void GetSize(int32_t& width, int32_t& height, int32_t) const override {
    width = m_model.GetWidth();
    height = m_model.GetHeight();
  }
  // The sub-parts in order, then each shown scroll bar once more, so that
  // the bars come out above the text and the caret.
  void CollectDrawParts(LLPartsList& list, bool collect) override;
  void BeginTextInput() override;
  void EndTextInput() override;
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override;
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) override;

  // The line height: the font's cell.
  int32_t GetLineHeight() const { return m_model.GetTextProperty().GetCellSize(); }
  // The text area in the box's coordinates.
  void GetTextArea(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  int32_t GetVisibleWidth() const;
  int32_t GetVisibleHeight() const;
  // The caret's top-left in the box's coordinates.
  void GetCaretOffset(int32_t& x, int32_t& y) const;
  void ScrollToCaret();
  bool IsCaretShown() const;

  CGUIMultiTextBoxModel& Model() { return m_model; }
  const CGUIMultiTextBoxModel& Model() const { return m_model; }
  CGUIComponent& Background() const { return *m_background; }
  CGUIComponent& TextPart() const { return *m_text; }
  CGUIComponent& Caret() const { return *m_caret; }
  CGUIScrollbarView& VScrollbar() const;
  CGUIScrollbarView& HScrollbar() const;

protected:
  void CommitEditText(const std::string& text) override { m_model.SetText(text); }

private:
  ~CGUIMultiTextBoxView() override = default;
  void Rebuild();
  void UpdateText(const SPartsDrawState& state);
  void PlaceCaret();
  void PlaceComposition();
  void SetCaretFromMouse();
  void TakeInput();
  void UpdateHighlight();
  void MeasureToCaret(int32_t& x, int32_t& y) const;
  int32_t ScrollbarThickness(int32_t index) const;
  void SetCaretByte(size_t position);
  void CaretUp();
  void CaretDown();
  void LineHome();
  void LineEnd();
  void Insert(const std::string& text);
  void HandleKey(int32_t type, int32_t key, bool fromScrollbar);
  void AfterModelRead();

  CGUIComponent* m_background;
  CGUIComponent* m_text;
  CGUIComponent* m_caret;
  CGUIComponent* m_vbar;
  CGUIComponent* m_hbar;
  bool m_scrollToCaret = false;
  // Set by a load: the stored positions go to the bars once they have
  // their amounts.
  bool m_restoreScroll = false;
  CGUIMultiTextBoxModel m_model;
};

// A new multi-line text box view; the pointer holds its one reference.
CGUIView* CreateMultiTextBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
