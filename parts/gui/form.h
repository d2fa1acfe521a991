// The form (parts type 13): a window inside the game screen with a caption
// bar (title and icon), a close button, a client area that shows one child
// layout box through two scroll bars, four edges that resize it, and a
// folded state in which only the 24-pixel caption remains.  Dragging the
// caption moves it, dragging an edge resizes it, a double click on the
// caption folds and unfolds it, the close button raises Closing and hides
// it one update later.  Inside a form group a move or resize acts on the
// form's entry and column, and dragging the icon (a red line follows the
// pointer) docks the form to another's edge.
//
// Save block: close step, width, height, minimum width and height, maximum
// width and height (int32); resize allowed (byte); title bar extra (int32);
// icon name, title (zero-ended); caption R, G, B, client R, G, B (int32);
// folded (byte); fold height (int32); close button enabled (byte).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

class CGUIFormGroupView;
class CGUIPanelView;
class CGUIScrollbarView;

// The height of a folded form, and of its caption bar.
inline constexpr int32_t kFormFoldedHeight = 24;
inline constexpr int32_t kFormCaptionHeight = 20;

class CGUIFormModel {
public:
  // Clamped into the bounds; changed when either value differs.
  void SetSize(int32_t width, int32_t height);
  // At least 50 by 24 and at most the maximum; the size is clamped again.
  void SetMinimumSize(int32_t width, int32_t height);
  // At most 2000 by 2000 and at least the minimum; the size is clamped again.
  void SetMaximumSize(int32_t width, int32_t height);
  void SetIconName(const std::string& name);
  void SetTitle(const std::string& title);
  // Folding keeps the height as the fold height; unfolding restores it.
  void SetFolded(bool folded);
  void SetTitleBarExtra(int32_t extra);
  void SetCaptionColor(int32_t red, int32_t green, int32_t blue);
  void SetClientColor(int32_t red, int32_t green, int32_t blue);
  void SetCloseButtonEnabled(bool enabled);
  void SetResizeAllowed(bool allowed) { m_resizeAllowed = allowed; }
  void SetCloseStep(int32_t step) { m_closeStep = step; }

  int32_t GetCloseStep() const { return m_closeStep; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  // 24 while folded, else the height.
  int32_t GetDisplayedHeight() const { return m_folded ? kFormFoldedHeight : m_height; }
  int32_t GetFoldHeight() const { return m_foldHeight; }
  int32_t GetMinimumWidth() const { return m_minWidth; }
  int32_t GetMinimumHeight() const { return m_minHeight; }
  int32_t GetMaximumWidth() const { return m_maxWidth; }
  int32_t GetMaximumHeight() const { return m_maxHeight; }
  bool IsResizeAllowed() const { return m_resizeAllowed; }
  int32_t GetTitleBarExtra() const { return m_titleBarExtra; }
  const std::string& GetIconName() const { return m_iconName; }
  const std::string& GetTitle() const { return m_title; }
  int32_t GetCaptionColor(int32_t channel) const { return m_captionColor[channel % 3]; }
  int32_t GetClientColor(int32_t channel) const { return m_clientColor[channel % 3]; }
  bool IsFolded() const { return m_folded; }
  bool IsCloseButtonEnabled() const { return m_closeButtonEnabled; }

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }
  // The update's clamp: both stored when either differs.
  void StoreSize(int32_t width, int32_t height);

  bool Save(fileimage::CFileImageMaker& writer) const;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // Nothing is clamped here; the next update clamps the size.
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  int32_t m_closeStep = 0;
  int32_t m_width = 200;
  int32_t m_height = 200;
  int32_t m_foldHeight = 200;
  int32_t m_minWidth = 50;
  int32_t m_minHeight = 24;
  int32_t m_maxWidth = 2000;
  int32_t m_maxHeight = 2000;
  bool m_resizeAllowed = false;
  int32_t m_titleBarExtra = 0;
  std::string m_iconName;
  std::string m_title;
  int32_t m_captionColor[3] = {50, 50, 50};
  int32_t m_clientColor[3] = {120, 120, 120};
  bool m_folded = false;
  bool m_closeButtonEnabled = true;
  bool m_changed = true;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIFormModel>>& Keys();
};

class CGUIFormView final : public CGUIWidgetView {
public:
  // The sub-parts in creation order.
  enum ESubPart : int32_t {
    kFrame,
    kClient,
    kTitle,
    kVScrollbar,
    kHScrollbar,
    kCaptionBar,
    kCloseButton,
    kLeftEdge,
    kRightEdge,
    kTopEdge,
    kBottomEdge,
    kIcon,
    kDragLine,
    kVEdgeHighlight,
    kHEdgeHighlight,
    kSubPartCount
  };

  CGUIFormView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool TakesWheel() const override { return true; }
  bool IsCreatedWhenLoaded() const override { return true; }
  // The children get the form's own size change.
  bool TakeChildSizeChange(int32_t& width, int32_t& height) override {
    m_childSize.TakeChange(*this, width, height);
    return true;
  }
  void RememberSize() override { m_childSize.Remember(*this); }

  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  void GetSize(int32_t& width, int32_t& height, int32_t) const override {
    width = m_model.GetWidth();
    height = m_model.GetDisplayedHeight();
  }
  // Frame to drag line with the caller's flag, then the edges and the
  // highlights always collected (drawn above the layer's parts).
  void CollectControllers(PartsControllerList& first, PartsControllerList& second, bool toSecond) override;
  void CollectDrawParts(LLPartsList& list, bool collect) override;
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override { return m_model.Load(version, reader); }
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) override {
    return m_model.ReadEX(tree);
  }
  // The client panel's mask.
  std::shared_ptr<chipmunk::CSprite> GetClipperSprite() const override;

  void SetSizeClamped(int32_t width, int32_t height) { m_model.SetSize(width, height); }
  CGUIFormModel& Model() { return m_model; }
  const CGUIFormModel& Model() const { return m_model; }
  CGUIComponent& SubPart(int32_t index) const { return *m_parts[index]; }
  CGUIScrollbarView& VerticalScrollbar() const;
  CGUIScrollbarView& HorizontalScrollbar() const;
  // The sub-part of the last DragBegin and of the last Dropped; null until then.
  CGUIComponent* GetDragSource() const { return m_dragSource; }
  CGUIComponent* GetDropTarget() const { return m_dropTarget; }
  // The first child layout box; null when none.
  CGUIComponent* GetContent() const;

private:
  ~CGUIFormView() override = default;
  void Rebuild();
  void Place(const SPartsDrawState& state);
  void PlaceEdges();
  void LayoutClient();
  void PlaceContent(int32_t ox, int32_t oy);
  void Scroll(int32_t notches);
  void Fold();
  void ReadEdgeFlags();
  void ShowEdgeHighlights(int32_t x, int32_t y);
  void BeginDrag(CGUIComponent* source);
  void Drag(CGUIComponent* source, int32_t startX, int32_t startY, int32_t x, int32_t y);
  void EndDrag();
  // The form group this form's owner is a child of; null when none.
  CGUIFormGroupView* GetGroup() const;
  bool IsActive() const;
  int32_t IndexOf(const IEventSender* sender) const;
  CGUIPanelView& PanelOf(int32_t index);
  void GetOriginOffset(int32_t& ox, int32_t& oy) const;

  CRememberedWidgetSize m_childSize;
  CGUIComponent* m_parts[kSubPartCount] = {};
  CGUIComponent* m_dragSource = nullptr;
  CGUIComponent* m_dropTarget = nullptr;
  CGUIFormModel m_model;
  int32_t m_startX = 0;
  int32_t m_startY = 0;
  int32_t m_startWidth = 0;
  int32_t m_startHeight = 0;
  bool m_edgeLeft = false;
  bool m_edgeRight = false;
  bool m_edgeTop = false;
  bool m_edgeBottom = false;
};

// A new form view; the pointer holds its one reference.
CGUIView* CreateFormView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
// The form view of a parts; null when it has another view.
CGUIFormView* GetFormViewOf(const CGUIComponent* parts);

}  // namespace partsengine
