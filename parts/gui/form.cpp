/*
 * Implements a window-like form: a model with size bounds, title, icon, colours, fold state and a
 * close step, and a view built from an array of sub-parts indexed by named constants. Setters mark
 * the model changed. Update clamps the size, rebuilds the sub-parts' looks when changed, places
 * them while shown, and runs the close request through two more updates. The client area holds the
 * first layout-box child, clipped and scrolled by two scroll bars that appear only when it
 * overflows. Drag events on the caption bar, the edges or the icon move the form or its form
 * group's heads, resize them, or draw a drag line.
 */
#include "parts/gui/form.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/inputsource.h"
#include "parts/core/llparts.h"
#include "parts/core/partslist.h"
#include "parts/core/partsview.h"
#include "parts/gui/button.h"
#include "parts/gui/formgroup.h"
#include "parts/gui/panel.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/widgetkeys.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

namespace {

// Lower floors for the minimum size and the upper cap for both maximum extents.
constexpr int32_t kFormMinimumWidthFloor = 50;
constexpr int32_t kFormMinimumHeightFloor = 24;
constexpr int32_t kFormMaximumExtent = 2000;
// The frame's border around the client area, and a scroll bar's breadth.
constexpr int32_t kFormBorder = 4;
constexpr int32_t kFormBarBreadth = 16;
// Scroll bars show only on forms at least this wide and high.
constexpr int32_t kFormBarMinimumExtent = 60;
// Edge detection strips are 8 thick; the icon is shown 12 by 12; an inactive frame gets 30 added
// to each colour channel.
constexpr int32_t kFormEdgeBreadth = 8;
constexpr int32_t kFormIconSize = 12;
constexpr int32_t kFormInactiveAdd = 30;
// Degrees per radian as the drag line turns, in single precision.
constexpr double kFormDegreesPerRadian = 57.29577791868205;

// Clamps a 64-bit intermediate into int32, so sums such as width plus growth cannot wrap.
int32_t ClampFormInt(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The value is capped at high first and then raised to low, so low wins when the bounds cross. For
// example, 30 in 50..2000 gives 50 and 2500 gives 2000.
int32_t ClampFormExtent(int64_t value, int32_t low, int32_t high) {
  return int32_t(std::max<int64_t>(low, std::min<int64_t>(value, high)));
}

bool IsFormPartShown(const CGUIComponent& part) { return part.Model().shown && part.Model().shownInEditor; }

}  // namespace

// ===========================================================================
// The model
// ===========================================================================

void CGUIFormModel::SetSize(int32_t width, int32_t height) {
  // Width and height are brought inside the current bounds before storing. For example, 3000 by 10
  // with default bounds becomes 2000 by 24.
  StoreSize(ClampFormExtent(width, m_minWidth, m_maxWidth), ClampFormExtent(height, m_minHeight, m_maxHeight));
}

// Stores without bounds checks and marks changed only on a real difference; Update calls it
// directly after clamping itself.
void CGUIFormModel::StoreSize(int32_t width, int32_t height) {
  if (width == m_width && height == m_height)
    return;
  m_width = width;
  m_height = height;
  m_changed = true;
}

// The new minimum is capped at the current maximum, then raised to the floors. For example, 10
// gives 50, and 3000 with a maximum of 800 gives 800. When it changes, the size is put back
// through SetSize so it lands inside the new bounds; a folded form passes kFormFoldedHeight as the
// height.
void CGUIFormModel::SetMinimumSize(int32_t width, int32_t height) {
  const int32_t newWidth = ClampFormExtent(std::min(width, m_maxWidth), kFormMinimumWidthFloor,
                                           std::numeric_limits<int32_t>::max());
  const int32_t newHeight = ClampFormExtent(std::min(height, m_maxHeight), kFormMinimumHeightFloor,
                                            std::numeric_limits<int32_t>::max());
  if (newWidth == m_minWidth && newHeight == m_minHeight)
    return;
  m_minWidth = newWidth;
  m_minHeight = newHeight;
  SetSize(m_width, m_folded ? kFormFoldedHeight : m_height);
}

// The new maximum is capped at 2000, then raised to the current minimum. For example, 5000 gives
// 2000, and 30 with a minimum of 50 gives 50. The size is then re-clamped the same way as in
// SetMinimumSize.
void CGUIFormModel::SetMaximumSize(int32_t width, int32_t height) {
  const int32_t newWidth = std::max(m_minWidth, std::min(width, kFormMaximumExtent));
  const int32_t newHeight = std::max(m_minHeight, std::min(height, kFormMaximumExtent));
  if (newWidth == m_maxWidth && newHeight == m_maxHeight)
    return;
  m_maxWidth = newWidth;
  m_maxHeight = newHeight;
  SetSize(m_width, m_folded ? kFormFoldedHeight : m_height);
}

void CGUIFormModel::SetIconName(const std::string& name) {
  if (name == m_iconName)
    return;
  m_iconName = name;
  m_changed = true;
}

void CGUIFormModel::SetTitle(const std::string& title) {
  if (title == m_title)
    return;
  m_title = title;
  m_changed = true;
}

// Folding remembers the current height in m_foldHeight, and unfolding restores the height from it.
// Repeating the current state changes nothing.
void CGUIFormModel::SetFolded(bool folded) {
  if (folded == m_folded)
    return;
  if (folded)
    m_foldHeight = m_height;
  else
    m_height = m_foldHeight;
  m_folded = folded;
  m_changed = true;
}

void CGUIFormModel::SetTitleBarExtra(int32_t extra) {
  if (extra == m_titleBarExtra)
    return;
  m_titleBarExtra = extra;
  m_changed = true;
}

// All three channels are compared at once, so the model is marked only when at least one differs.
void CGUIFormModel::SetCaptionColor(int32_t red, int32_t green, int32_t blue) {
  const int32_t values[3] = {red, green, blue};
  if (std::equal(values, values + 3, m_captionColor))
    return;
  std::copy(values, values + 3, m_captionColor);
  m_changed = true;
}

void CGUIFormModel::SetClientColor(int32_t red, int32_t green, int32_t blue) {
  const int32_t values[3] = {red, green, blue};
  if (std::equal(values, values + 3, m_clientColor))
    return;
  std::copy(values, values + 3, m_clientColor);
  m_changed = true;
}

void CGUIFormModel::SetCloseButtonEnabled(bool enabled) {
  if (enabled == m_closeButtonEnabled)
    return;
  m_closeButtonEnabled = enabled;
  m_changed = true;
}

// Load reads back in exactly this order, starting with the close step, so a pending close survives
// a save. It always returns true.
bool CGUIFormModel::Save(fileimage::CFileImageMaker& writer) const {
  for (int32_t value : {m_closeStep, m_width, m_height, m_minWidth, m_minHeight, m_maxWidth, m_maxHeight})
    writer.WriteInt32(value);
  writer.WriteBool(m_resizeAllowed);
  writer.WriteInt32(m_titleBarExtra);
  writer.WriteCString(m_iconName);
  writer.WriteCString(m_title);
  for (int32_t channel : m_captionColor)
    writer.WriteInt32(channel);
  for (int32_t channel : m_clientColor)
    writer.WriteInt32(channel);
  writer.WriteBool(m_folded);
  writer.WriteInt32(m_foldHeight);
  writer.WriteBool(m_closeButtonEnabled);
  return true;
}

// The version is ignored. The first short read returns false with the fields read so far already
// overwritten; m_changed is set only after a full read.
bool CGUIFormModel::Load(int32_t, fileimage::CFileImageAnalyser& reader) {
  for (int32_t* value : {&m_closeStep, &m_width, &m_height, &m_minWidth, &m_minHeight, &m_maxWidth, &m_maxHeight}) {
    if (!reader.ReadInt32(*value))
      return false;
  }
  if (!reader.ReadBool(m_resizeAllowed) || !reader.ReadInt32(m_titleBarExtra) || !reader.ReadCString(m_iconName) ||
      !reader.ReadCString(m_title))
    return false;
  for (int32_t& channel : m_captionColor) {
    if (!reader.ReadInt32(channel))
      return false;
  }
  for (int32_t& channel : m_clientColor) {
    if (!reader.ReadInt32(channel))
      return false;
  }
  if (!reader.ReadBool(m_folded) || !reader.ReadInt32(m_foldHeight) || !reader.ReadBool(m_closeButtonEnabled))
    return false;
  m_changed = true;
  return true;
}

// Built once on first use. The defaults give missing bounds the floors and the 2000 cap, and leave
// the close button enabled.
const WidgetKeys<CGUIFormModel>& CGUIFormModel::Keys() {
  using M = CGUIFormModel;
  using K = SWidgetKeyRows<M>;
  static const WidgetKeys<M> keys = {
      K::IntKey<&M::m_closeStep>(SJIS("閉じるステップ"), 0),
      K::IntsKey<&M::m_width, &M::m_height>(WidgetSizeKey(), {0, 0}),
      K::IntsKey<&M::m_minWidth, &M::m_minHeight>(SJIS("最小サイズ"),
                                                  {kFormMinimumWidthFloor, kFormMinimumHeightFloor}),
      K::IntsKey<&M::m_maxWidth, &M::m_maxHeight>(SJIS("最大サイズ"), {kFormMaximumExtent, kFormMaximumExtent}),
      K::BoolKey<&M::m_resizeAllowed>(SJIS("リサイズ許可"), 0),
      K::IntKey<&M::m_titleBarExtra>(SJIS("タイトルバー増加量"), 0),
      // Escaped: a quote or a line feed in them cannot end the value early.
      K::StringKey<&M::m_iconName>(SJIS("アイコン")),
      K::StringKey<&M::m_title>(SJIS("タイトル")),
      K::IntArrayKeepKey<&M::m_captionColor>(SJIS("キャプション色")),
      K::IntArrayKeepKey<&M::m_clientColor>(SJIS("クライアント色")),
      K::BoolKey<&M::m_folded>(SJIS("折りたたみ"), 0),
      K::IntKey<&M::m_foldHeight>(SJIS("折りたたみ時高さ"), 0),
      K::BoolKey<&M::m_closeButtonEnabled>(SJIS("閉じるボタン有効"), 1),
  };
  return keys;
}

bool CGUIFormModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

bool CGUIFormModel::ReadEX(const common::CEXTreeReader& tree) {
  // Marked changed whatever was read, so the next Update rebuilds.
  ReadWidgetKeys(Keys(), *this, tree);
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateFormView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  // The caller takes the returned pointer.
  return new CGUIFormView(context, registry, owner);
}

// A null part, a part without a view or a view of another type all give nullptr.
CGUIFormView* GetFormViewOf(const CGUIComponent* parts) {
  if (parts == nullptr)
    return nullptr;
  CGUIView* view = parts->GetView();
  return view && view->GetViewType() == kPartsTypeForm ? static_cast<CGUIFormView*>(view) : nullptr;
}

// Every array slot gets a sub-part in index order before any is typed. The text and detection
// sprite getters are called with their results discarded, for their effect on the title, caption
// bar and edge views. The drag line and both highlights start hidden.
CGUIFormView::CGUIFormView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeForm, context, registry, owner,
                     {kEventScroll, kEventChanged, kEventChangedFlg, kEventSelected}) {
  for (CGUIComponent*& part : m_parts)
    part = AddSubPart();
  for (int32_t index : {kFrame, kClient, kDragLine, kVEdgeHighlight, kHEdgeHighlight})
    m_parts[index]->SetType(kPartsTypePanel, 1);
  PartsViewOf(*m_parts[kTitle]).GetTextSprite(1);
  m_parts[kVScrollbar]->SetType(kPartsTypeVScrollbar, 1);
  m_parts[kHScrollbar]->SetType(kPartsTypeHScrollbar, 1);
  for (int32_t index : {kCaptionBar, kLeftEdge, kRightEdge, kTopEdge, kBottomEdge})
    PartsViewOf(*m_parts[index]).GetDetectionSprite(1);
  m_parts[kCloseButton]->SetType(kPartsTypeButton, 1);
  for (int32_t index : {kDragLine, kVEdgeHighlight, kHEdgeHighlight})
    m_parts[index]->Model().shown = false;
}

CGUIScrollbarView& CGUIFormView::VerticalScrollbar() const {
  // Fetched by type and dereferenced; the constructor gave this slot its scroll bar type.
  return *static_cast<CGUIScrollbarView*>(m_parts[kVScrollbar]->GetTypedView(kPartsTypeVScrollbar));
}

CGUIScrollbarView& CGUIFormView::HorizontalScrollbar() const {
  return *static_cast<CGUIScrollbarView*>(m_parts[kHScrollbar]->GetTypedView(kPartsTypeHScrollbar));
}

CGUIPanelView& CGUIFormView::PanelOf(int32_t index) {
  return *static_cast<CGUIPanelView*>(m_parts[index]->GetTypedView(kPartsTypePanel));
}

// Taken from the client panel; null when the client slot is not a panel view.
std::shared_ptr<chipmunk::CSprite> CGUIFormView::GetClipperSprite() const {
  CGUIView* client = m_parts[kClient]->GetTypedView(kPartsTypePanel);
  return client ? client->GetClipperSprite() : nullptr;
}

void CGUIFormView::GetOriginOffset(int32_t& ox, int32_t& oy) const {
  // Uses the displayed height, so a folded form is anchored on its folded size.
  GetWidgetOriginOffset(GetOwner().Model().originMode, m_model.GetWidth(), m_model.GetDisplayedHeight(), ox, oy);
}

CGUIFormGroupView* CGUIFormView::GetGroup() const {
  std::shared_ptr<CGUIComponent> parent = GetOwner().GetParent();
  CGUIView* view = parent ? parent->GetView() : nullptr;
  return view && view->GetViewType() == kPartsTypeFormGroup ? static_cast<CGUIFormGroupView*>(view) : nullptr;
}

// The content is the first child whose view is a layout box; without a registry or such a child
// there is none.
CGUIComponent* CGUIFormView::GetContent() const {
  const CGUIComponent& owner = GetOwner();
  if (owner.GetRegistry() == nullptr)
    return nullptr;
  for (const std::shared_ptr<CGUIComponent>& child :
       CComponentNumberRange(owner.GetRegistry(), owner.Model().childNumbers)) {
    if (child->GetViewType() == kPartsTypeLayoutBox)
      return child.get();
  }
  return nullptr;
}

// The form is active when the layer controller's active component is the form itself or one of its
// descendants. An active number of 0 means none.
bool CGUIFormView::IsActive() const {
  CGUIComponent& owner = GetOwner();
  CGUIComponent* root = owner.GetLayerRoot();
  CGUIController* controller = root ? root->GetController() : nullptr;
  const int32_t active = controller ? controller->GetActiveComponentNumber() : 0;
  if (active == 0 || owner.GetRegistry() == nullptr)
    return false;
  std::shared_ptr<CGUIComponent> parts = owner.GetRegistry()->FindComponent(active);
  // Up the parent chain, at most as many steps as there are parts.
  for (int32_t steps = owner.GetRegistry()->GetComponentCount() + 1; parts && steps > 0; --steps) {
    if (parts.get() == &owner)
      return true;
    parts = parts->GetParent();
  }
  return false;
}

// Returns -1 when the sender is not one of this form's sub-parts.
int32_t CGUIFormView::IndexOf(const IEventSender* sender) const {
  for (int32_t i = 0; i < kSubPartCount; ++i) {
    if (static_cast<const IEventSender*>(&m_parts[i]->Subject()) == sender)
      return i;
  }
  return -1;
}

void CGUIFormView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  // 1. The size with the growth handed down, in the bounds.
  m_model.StoreSize(
      ClampFormExtent(int64_t(m_model.GetWidth()) + extraWidth, m_model.GetMinimumWidth(), m_model.GetMaximumWidth()),
      ClampFormExtent(int64_t(m_model.GetDisplayedHeight()) + extraHeight, m_model.GetMinimumHeight(),
                      m_model.GetMaximumHeight()));
  // Mouse-over is updated before the rebuild and placement, unlike the sub-parts' own update
  // below.
  m_set.UpdateMouseOver();
  if (m_model.IsChanged())
    Rebuild();
  if (state.shown)
    Place(state);
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  // Closing is raised one update after the request, the form hidden one later.
  if (m_model.GetCloseStep() == 1) {
    SClosingEventArgs closing;
    m_subject.Notify(closing);
    m_model.SetCloseStep(2);
  } else if (m_model.GetCloseStep() == 2) {
    m_model.SetCloseStep(0);
    GetOwner().Model().shown = false;
  }
  NotifyCreated();
}

void CGUIFormView::Rebuild() {
  // Cleared even when the size below is too small to build, so an empty form does not retry every
  // update.
  m_model.SetChanged(false);
  const int32_t width = m_model.GetWidth();
  const int32_t height = m_model.GetDisplayedHeight();
  if (width < 1 || height < 1)
    return;
  LayoutClient();
  PanelOf(kFrame).Model().SetSize(width, height);
  PanelOf(kFrame).Model().SetColor(m_model.GetCaptionColor(0), m_model.GetCaptionColor(1),
                                   m_model.GetCaptionColor(2), 255);
  // The title.
  CGUIComponent& title = *m_parts[kTitle];
  title.Model().originMode = 4;
  if (CTextSprite* text = PartsViewOf(title).GetTextSprite(1)) {
    textsurface::CTextSurfaceProperty property;
    property.Construct(0, 14, 255, 255, 255, 0.0f, 0.0f, 0, 0, 0);
    text->SetTextProperty(property);
    text->SetText(m_model.GetTitle());
    // The title's area runs from its own position to the right end less one caption height for the
    // close button. For example, width 300 with title x 24 gives 276 - kFormCaptionHeight.
    const int64_t areaWidth = int64_t(width) - int64_t(title.Model().x) - kFormCaptionHeight;
    const int64_t areaHeight = int64_t(height) - int64_t(title.Model().y);
    text->SetTextRect(0, 0, ClampFormInt(std::max<int64_t>(areaWidth, 0)),
                      ClampFormInt(std::max<int64_t>(areaHeight, 0)));
  }
  // The caption bar and the close button.
  m_parts[kCaptionBar]->Model().clickAllowed = true;
  PartsViewOf(*m_parts[kCaptionBar]).SetDetectionRectSize(width, kFormCaptionHeight, 1);
  CGUIComponent& close = *m_parts[kCloseButton];
  close.Model().originMode = 3;
  if (auto* button = static_cast<CGUIButtonView*>(close.GetTypedView(kPartsTypeButton))) {
    button->Model().SetSize(kFormCaptionHeight, kFormCaptionHeight);
    button->Model().SetColour(120, 120, 120);
    button->Model().SetText(SJIS("×"));
  }
  // The edges.
  const int32_t edgeLength = ClampFormInt(int64_t(height) + kFormEdgeBreadth);
  const int32_t edgeWidth = ClampFormInt(int64_t(width) + kFormEdgeBreadth);
  PartsViewOf(*m_parts[kLeftEdge]).SetDetectionRectSize(kFormEdgeBreadth, edgeLength, 1);
  PartsViewOf(*m_parts[kRightEdge]).SetDetectionRectSize(kFormEdgeBreadth, edgeLength, 1);
  PartsViewOf(*m_parts[kTopEdge]).SetDetectionRectSize(edgeWidth, kFormEdgeBreadth, 1);
  PartsViewOf(*m_parts[kBottomEdge]).SetDetectionRectSize(edgeWidth, kFormEdgeBreadth, 1);
  // The icon: a white square without a name, else the CG shown 12 by 12.
  CGUIComponent& icon = *m_parts[kIcon];
  if (m_model.GetIconName().empty()) {
    icon.SetType(kPartsTypePanel, 1);
    PanelOf(kIcon).Model().SetSize(kFormIconSize, kFormIconSize);
    PanelOf(kIcon).Model().SetColor(255, 255, 255, 255);
    icon.Model().scaleX = icon.Model().scaleY = 1.0f;
  } else {
    CGUIPartsView& view = PartsViewOf(icon);
    view.SetCG(m_model.GetIconName(), 0, 1);
    const int32_t iconWidth = view.GetLLParts()->GetSpriteWidth(1);
    const int32_t iconHeight = view.GetLLParts()->GetSpriteHeight(1);
    // A CG that cannot be shown keeps scale 1.
    icon.Model().scaleX = iconWidth > 0 ? float(kFormIconSize) / float(iconWidth) : 1.0f;
    icon.Model().scaleY = iconHeight > 0 ? float(kFormIconSize) / float(iconHeight) : 1.0f;
  }
  // The drag line and the highlights.
  m_parts[kDragLine]->Model().originMode = 4;
  // The drag line is a 1 by 3 bar; Drag stretches it with scaleX and turns it with rotationZ.
  PanelOf(kDragLine).Model().SetSize(1, 3);
  PanelOf(kDragLine).Model().SetColor(255, 0, 0, 150);
  PanelOf(kVEdgeHighlight).Model().SetSize(kFormEdgeBreadth, edgeLength);
  PanelOf(kVEdgeHighlight).Model().SetColor(100, 100, 255, 150);
  PanelOf(kHEdgeHighlight).Model().SetSize(edgeWidth, kFormEdgeBreadth);
  PanelOf(kHEdgeHighlight).Model().SetColor(100, 100, 255, 150);
}

// Runs every shown update. It copies the owner's sound names 2 and 3, hit-test, pointer and swipe
// settings to every sub-part, then positions each one from the origin offset.
void CGUIFormView::Place(const SPartsDrawState&) {
  const CGUIModel& owner = GetOwner().Model();
  for (CGUIComponent* part : m_parts) {
    CGUIModel& model = part->Model();
    model.soundNames[2] = owner.soundNames[2];
    model.soundNames[3] = owner.soundNames[3];
    model.pixelHitTest = owner.pixelHitTest;
    model.pointerPassesThrough = owner.pointerPassesThrough;
    model.swipeMode = owner.swipeMode;
  }
  // The frame is lightened by 30 in each channel while the form is not active.
  const int32_t add = IsActive() ? 0 : kFormInactiveAdd;
  m_parts[kFrame]->Model().SetAddColor(add, add, add);
  int32_t ox = 0, oy = 0;
  GetOriginOffset(ox, oy);
  const int64_t w = m_model.GetWidth();
  const int64_t h = m_model.GetDisplayedHeight();
  const int64_t e = m_model.GetTitleBarExtra();
  auto place = [&](int32_t index, int64_t x, int64_t y) {
    m_parts[index]->Model().x = float(x);
    m_parts[index]->Model().y = float(y);
  };
  place(kFrame, ox, oy);
  place(kClient, ox + kFormBorder, oy + e + kFormCaptionHeight);
  place(kTitle, ox + 24, oy + 10);
  // With width 300 and height 200, the vertical bar sits at x 296 and the horizontal bar at y 196,
  // inset by the border; LayoutClient gives them origin modes 3 and 7.
  place(kVScrollbar, ox + w - kFormBorder, oy + e + kFormCaptionHeight);
  place(kHScrollbar, ox + kFormBorder, oy + h - kFormBorder);
  place(kCaptionBar, ox, oy);
  place(kCloseButton, ox + w, oy);
  place(kLeftEdge, ox - kFormBorder, oy - kFormBorder);
  place(kRightEdge, ox + w - kFormBorder, oy - kFormBorder);
  place(kTopEdge, ox - kFormBorder, oy - kFormBorder);
  place(kBottomEdge, ox - kFormBorder, oy + h - kFormBorder);
  place(kIcon, ox + kFormBorder, oy + kFormBorder);
  m_parts[kCloseButton]->Model().shown = m_model.IsCloseButtonEnabled();
  PlaceEdges();
  for (int32_t index : {kDragLine, kVEdgeHighlight, kHEdgeHighlight})
    m_parts[index]->Model().pointerPassesThrough = true;
  // Edges let the pointer through when resizing is off, so clicks fall to whatever lies beneath.
  for (int32_t index : {kLeftEdge, kRightEdge, kTopEdge, kBottomEdge})
    m_parts[index]->Model().pointerPassesThrough = !m_model.IsResizeAllowed();
  // Laid out again here so scroll-bar visibility follows the content's current size every update,
  // before PlaceContent reads the bars.
  LayoutClient();
  PlaceContent(ox, oy);
}

void CGUIFormView::PlaceEdges() {
  bool top = true, bottom = true, left = true, right = true;
  // A form group may switch off edges that touch its neighbours.
  if (CGUIFormGroupView* group = GetGroup())
    group->GetEnabledEdges(GetOwner().GetNumber(), top, bottom, left, right);
  // While the left button is held every edge shows, to take dropped forms.
  const bool held = IsInputKeyDown(1);
  const bool resize = m_model.IsResizeAllowed();
  const bool unfolded = !m_model.IsFolded();
  // Holding the left button shows every edge, even without resize; otherwise an edge needs resize
  // and its group flag. Top and bottom are also hidden while folded.
  m_parts[kLeftEdge]->Model().shown = held || (resize && left);
  m_parts[kRightEdge]->Model().shown = held || (resize && right);
  m_parts[kTopEdge]->Model().shown = held || (resize && top && unfolded);
  m_parts[kBottomEdge]->Model().shown = held || (resize && bottom && unfolded);
}

void CGUIFormView::LayoutClient() {
  const int32_t width = m_model.GetWidth();
  const int32_t height = m_model.GetDisplayedHeight();
  if (width < 1 || height < 1)
    return;
  int32_t cw = 0, ch = 0;
  if (CGUIComponent* content = GetContent()) {
    if (CGUIView* view = content->GetView())
      view->GetSize(cw, ch, 1);
  }
  // The client gets the width less both borders and the height less the caption, its extra and the
  // bottom border.
  const int64_t available = int64_t(width) - 2 * kFormBorder;
  const int64_t availableHeight =
      int64_t(height) - m_model.GetTitleBarExtra() - kFormCaptionHeight - kFormBorder;
  bool fitsH = available >= cw;
  bool fitsV = availableHeight >= ch;
  // When only one axis overflows, its bar takes 16 from the other axis, which is then checked
  // again. For example, available 292 by 150 with content 292 by 400 first gives fitsH true and
  // fitsV false. Rechecking width, 276 < 292, so both bars show and the client becomes 276 by 134.
  if (!fitsH && fitsV)
    fitsV = availableHeight - kFormBarBreadth >= ch;
  else if (fitsH && !fitsV)
    fitsH = available - kFormBarBreadth >= cw;
  const int32_t clientWidth = ClampFormInt(available - (fitsV ? 0 : kFormBarBreadth));
  const int32_t clientHeight = ClampFormInt(availableHeight - (fitsH ? 0 : kFormBarBreadth));
  CGUIPanelModel& client = PanelOf(kClient).Model();
  // A client with no room is hidden and kept as a transparent 1 by 1 panel.
  const bool clientShown = clientWidth > 0 && clientHeight > 0;
  m_parts[kClient]->Model().shown = clientShown;
  client.SetSize(clientShown ? clientWidth : 1, clientShown ? clientHeight : 1);
  client.SetColor(m_model.GetClientColor(0), m_model.GetClientColor(1), m_model.GetClientColor(2),
                  clientShown ? 255 : 0);
  // Below 60 in either extent the bars never show, even when content overflows.
  const bool barsFit = width >= kFormBarMinimumExtent && height >= kFormBarMinimumExtent;
  auto layoutBar = [&](int32_t index, CGUIScrollbarView& bar, bool fits, int32_t originMode, int32_t length,
                       int32_t total) {
    CGUIModel& part = m_parts[index]->Model();
    part.originMode = uint8_t(originMode);
    // A bar that is not needed is hidden. A needed one gets 16-wide buttons and breadth, and a
    // length equal to the client's extent, which also becomes its display size, with the content's
    // extent as its total.
    if (fits) {
      part.shown = false;
      return;
    }
    part.shown = barsFit;
    if (!barsFit)
      return;
    CGUIScrollbarModel& model = bar.Model();
    model.SetPrevSize(kFormBarBreadth);
    model.SetNextSize(kFormBarBreadth);
    model.SetBreadth(kFormBarBreadth);
    model.SetLength(length);
    bar.SetTotal(total);
    bar.SetDisplay(length);
  };
  layoutBar(kVScrollbar, VerticalScrollbar(), fitsV, 3, clientHeight, ch);
  layoutBar(kHScrollbar, HorizontalScrollbar(), fitsH, 7, clientWidth, cw);
}

void CGUIFormView::PlaceContent(int32_t ox, int32_t oy) {
  CGUIComponent* content = GetContent();
  if (content == nullptr)
    return;
  // A hidden bar contributes scroll position 0.
  const bool hShown = IsFormPartShown(*m_parts[kHScrollbar]);
  const bool vShown = IsFormPartShown(*m_parts[kVScrollbar]);
  const int32_t hpos = hShown ? HorizontalScrollbar().Model().GetScrollPos() : 0;
  const int32_t vpos = vShown ? VerticalScrollbar().Model().GetScrollPos() : 0;
  // The content is laid out at the client's top-left. Its clip window starts at the scroll
  // position and is the client's size. It is shifted back by the same amount, so the scrolled
  // region shows inside the client.
  content->layoutOffsetX = float(int64_t(ox) + kFormBorder);
  content->layoutOffsetY = float(int64_t(oy) + m_model.GetTitleBarExtra() + kFormCaptionHeight);
  const CGUIPanelModel& client = PanelOf(kClient).Model();
  content->SetClipRect(hpos, vpos, client.GetWidth(), client.GetHeight());
  // Both bars take their totals from the content part.
  VerticalScrollbar().Model().SetTotalLink(content->GetNumber());
  HorizontalScrollbar().Model().SetTotalLink(content->GetNumber());
  content->SetPosition(-float(hpos), -float(vpos));
}

void CGUIFormView::Scroll(int32_t notches) {
  const bool hShown = m_parts[kHScrollbar]->Model().shown;
  const bool vShown = m_parts[kVScrollbar]->Model().shown;
  CGUIScrollbarView* bar = nullptr;
  // The vertical bar is preferred; the horizontal one scrolls only when the vertical bar is
  // hidden.
  if (hShown && !vShown)
    bar = &HorizontalScrollbar();
  else if (vShown)
    bar = &VerticalScrollbar();
  if (bar == nullptr)
    return;
  CGUIScrollbarModel& model = bar->Model();
  // Each notch moves half the displayed length. For example, a display of 200 gives 100 per notch,
  // so 2 notches add 200.
  const int64_t half = bar->GetLinkedPartsLength(model.GetDisplayLink(), model.GetDisplay()) / 2;
  model.SetScrollPos(ClampFormInt(int64_t(model.GetScrollPos()) + int64_t(notches) * half));
}

void CGUIFormView::Fold() { m_model.SetFolded(!m_model.IsFolded()); }

// Reads the pointer in view coordinates and records which edges lie under it. Where the strips
// overlap at a corner, two flags are set, so a corner drag resizes both ways.
void CGUIFormView::ReadEdgeFlags() {
  int32_t x = 0, y = 0;
  ReadInputPointer(x, y);
  x = systemservice::WindowToViewInt(x);
  y = systemservice::WindowToViewInt(y);
  m_edgeLeft = m_parts[kLeftEdge]->HitTest(x, y, 1);
  m_edgeRight = m_parts[kRightEdge]->HitTest(x, y, 1);
  m_edgeTop = m_parts[kTopEdge]->HitTest(x, y, 1);
  m_edgeBottom = m_parts[kBottomEdge]->HitTest(x, y, 1);
}

void CGUIFormView::ShowEdgeHighlights(int32_t x, int32_t y) {
  // No highlights without resize, or while the icon's drag line is showing.
  if (!m_model.IsResizeAllowed() || m_parts[kDragLine]->Model().shown)
    return;
  // Each highlight checks its two edges in turn and jumps onto the first one shown and hit; if
  // neither is, it stays hidden.
  auto highlight = [&](int32_t index, int32_t first, int32_t second) {
    CGUIComponent& part = *m_parts[index];
    part.Model().shown = false;
    for (int32_t edge : {first, second}) {
      CGUIComponent& candidate = *m_parts[edge];
      if (IsFormPartShown(candidate) && candidate.HitTest(x, y, 1)) {
        part.Model().shown = true;
        part.Model().x = candidate.Model().x;
        part.Model().y = candidate.Model().y;
        return;
      }
    }
  };
  highlight(kVEdgeHighlight, kLeftEdge, kRightEdge);
  highlight(kHEdgeHighlight, kTopEdge, kBottomEdge);
}

// The source is recorded for any sub-part, but start values are captured only for the caption bar
// and the four edges, whose indexes kLeftEdge to kBottomEdge form one range.
void CGUIFormView::BeginDrag(CGUIComponent* source) {
  m_dragSource = source;
  const int32_t index = IndexOf(&source->Subject());
  if (index != kCaptionBar && (index < kLeftEdge || index > kBottomEdge))
    return;
  CGUIComponent& owner = GetOwner();
  CGUIFormGroupView* group = GetGroup();
  CGUIComponent* entryHead = group ? group->GetEntryHead(owner.GetNumber()) : nullptr;
  CGUIComponent* columnHead = group ? group->GetColumnHead(owner.GetNumber()) : nullptr;
  if (entryHead == nullptr)
    entryHead = &owner;
  if (columnHead == nullptr)
    columnHead = &owner;
  const bool snappedBottom = group && group->Model().IsSnappedBottom(owner.GetNumber());
  // Position comes from the group's entry head and width from its column head, or from this form
  // outside a group. The height is this form's own when the bottom is dragged or the form is
  // snapped to the bottom.
  m_startX = ClampFormInt(int64_t(entryHead->GetX()));
  m_startY = ClampFormInt(int64_t(entryHead->GetY()));
  m_startWidth = columnHead->GetView()->GetWidth(1);
  m_startHeight = (m_edgeBottom || snappedBottom) ? GetHeight(1) : columnHead->GetView()->GetHeight(1);
}

void CGUIFormView::Drag(CGUIComponent* source, int32_t startX, int32_t startY, int32_t x, int32_t y) {
  const int32_t index = IndexOf(&source->Subject());
  const int64_t dx = int64_t(x) - startX;
  const int64_t dy = int64_t(y) - startY;
  CGUIComponent& owner = GetOwner();
  CGUIFormGroupView* group = GetGroup();
  CGUIComponent* entryHead = group ? group->GetEntryHead(owner.GetNumber()) : nullptr;
  CGUIComponent* columnHead = group ? group->GetColumnHead(owner.GetNumber()) : nullptr;
  if (entryHead == nullptr)
    entryHead = &owner;
  if (columnHead == nullptr)
    columnHead = &owner;
  const bool snappedBottom = group && group->Model().IsSnappedBottom(owner.GetNumber());
  const bool snappedRight = group && group->Model().IsSnappedRight(owner.GetNumber());
  // Moving by the caption bar is skipped when an edge flag is set, so a press that started on an
  // overlapping edge resizes instead.
  if (index == kCaptionBar) {
    if (!m_edgeLeft && !m_edgeRight && !m_edgeTop && !m_edgeBottom)
      entryHead->SetPosition(float(m_startX + dx), float(m_startY + dy));
    return;
  }
  if (index >= kLeftEdge && index <= kBottomEdge) {
    int64_t nx = m_startX, ny = m_startY, nw = m_startWidth, nh = m_startHeight;
    // Left and top edges move the origin and shrink by the same delta. For example, dx = -20 on
    // the left gives x - 20 and width + 20; right and bottom only grow or shrink.
    if (m_edgeLeft) {
      nx += dx;
      nw -= dx;
    }
    if (m_edgeRight)
      nw += dx;
    if (m_edgeTop) {
      ny += dy;
      nh -= dy;
    }
    if (m_edgeBottom)
      nh += dy;
    CGUIFormView* columnForm = GetFormViewOf(columnHead);
    // A bottom drag, or a form snapped to the bottom, sizes this form's height and only the column
    // head's width; otherwise the column head takes both.
    if (m_edgeBottom || snappedBottom) {
      SetSizeClamped(GetWidth(1), ClampFormInt(nh));
      if (columnForm != nullptr)
        columnForm->SetSizeClamped(ClampFormInt(nw), columnForm->GetHeight(1));
    } else if (columnForm != nullptr) {
      columnForm->SetSizeClamped(ClampFormInt(nw), ClampFormInt(nh));
    }
    // A form snapped right keeps its start x, and one snapped bottom keeps its start y.
    entryHead->SetPosition(float(snappedRight ? m_startX : nx), float(snappedBottom ? m_startY : ny));
    return;
  }
  if (index == kIcon) {
    CGUIComponent& line = *m_parts[kDragLine];
    float sx = 0.0f, sy = 0.0f;
    owner.GetScreenOrigin(sx, sy);
    line.Model().shown = true;
    // The line starts at the drag's start point, relative to the form's screen origin. Its length
    // is the distance moved and its angle is in degrees. For example, dx 3 and dy 4 give scaleX 5
    // and about 53.13 degrees; dy 0 with dx > 0 gives exactly 0.
    line.Model().x = float(startX) - sx;
    line.Model().y = float(startY) - sy;
    line.Model().scaleX = float(std::sqrt(double(dx * dx + dy * dy)));
    line.Model().rotationZ =
        dy == 0 && dx > 0 ? 0.0f : float(std::atan2(double(dy), double(dx)) * kFormDegreesPerRadian);
  }
}

void CGUIFormView::EndDrag() {
  // Clears the captured start and the edge flags, so the next drag begins fresh.
  m_startX = m_startY = m_startWidth = m_startHeight = 0;
  m_edgeLeft = m_edgeRight = m_edgeTop = m_edgeBottom = false;
  m_parts[kDragLine]->Model().shown = false;
}

void CGUIFormView::OnEvent(IEventSender* sender, const IEventArgs& args) {
  // -1 for senders outside the form; such events are still passed on below.
  const int32_t index = IndexOf(sender);
  switch (args.GetEventType()) {
    case kEventMouseLeave:
      m_parts[kVEdgeHighlight]->Model().shown = false;
      m_parts[kHEdgeHighlight]->Model().shown = false;
      break;
    case kEventMouseWheel: {
      const auto& wheel = static_cast<const SMouseWheelEventArgs&>(args);
      // Backward notches minus forward notches, so backward scrolling moves the position forward.
      Scroll(ClampFormInt(int64_t(wheel.backward) - wheel.forward));
      break;
    }
    case kEventMouseClick:
      // Only requests the close; Update raises Closing and hides the form over the next two
      // updates.
      if (index == kCloseButton)
        m_model.SetCloseStep(1);
      break;
    case kEventMouseDoubleClick:
      if (index == kCaptionBar)
        Fold();
      break;
    case kEventMouseOnCursor: {
      const auto& over = static_cast<const SMouseOnCursorEventArgs&>(args);
      ShowEdgeHighlights(over.x, over.y);
      break;
    }
    case kEventDragBegin:
      if (index >= 0)
        BeginDrag(m_parts[index]);
      break;
    case kEventDraging:
      if (index >= 0) {
        const auto& drag = static_cast<const SDragingEventArgs&>(args);
        Drag(m_parts[index], drag.startX, drag.startY, drag.x, drag.y);
      }
      break;
    case kEventDragEnd:
      EndDrag();
      break;
    case kEventDropped:
      if (index >= 0)
        m_dropTarget = m_parts[index];
      break;
    case kEventKeyTrigger:
      // Key 1 on an edge, the same key PlaceEdges treats as held, records the edges under the
      // pointer before the drag begins.
      if (index >= kLeftEdge && index <= kBottomEdge && static_cast<const SKeyTriggerEventArgs&>(args).key == 1)
        ReadEdgeFlags();
      break;
    default:
      break;
  }
  m_subject.Notify(args);
}

namespace {

// The order in which the sub-parts are collected: the first nine with the
// caller's flag, the rest always collected (drawn above the layer).
constexpr int32_t kFormCollectOrder[CGUIFormView::kSubPartCount] = {
    CGUIFormView::kFrame,       CGUIFormView::kClient,          CGUIFormView::kTitle,
    CGUIFormView::kVScrollbar,  CGUIFormView::kHScrollbar,      CGUIFormView::kCaptionBar,
    CGUIFormView::kCloseButton, CGUIFormView::kIcon,            CGUIFormView::kDragLine,
    CGUIFormView::kLeftEdge,    CGUIFormView::kRightEdge,       CGUIFormView::kTopEdge,
    CGUIFormView::kBottomEdge,  CGUIFormView::kVEdgeHighlight,  CGUIFormView::kHEdgeHighlight};
// The first nine entries, up to the drag line, follow the caller's flag; the edges and highlights
// after them are always collected or sent to the second list.
constexpr int32_t kFormCollectedWithFlag = 9;

}  // namespace

// Walks the sub-parts in the collect order, so edges and highlights get their input after the
// rest.
void CGUIFormView::CollectControllers(PartsControllerList& first, PartsControllerList& second, bool toSecond) {
  for (int32_t i = 0; i < kSubPartCount; ++i) {
    if (CGUIView* view = m_parts[kFormCollectOrder[i]]->GetView())
      view->CollectControllers(first, second, i >= kFormCollectedWithFlag ? true : toSecond);
  }
}

// Skips parts that are hidden, hidden in the editor or fully transparent, in the same order as the
// controllers.
void CGUIFormView::CollectDrawParts(LLPartsList& list, bool collect) {
  for (int32_t i = 0; i < kSubPartCount; ++i) {
    CGUIComponent& part = *m_parts[kFormCollectOrder[i]];
    const CGUIModel& model = part.Model();
    if (!model.shown || !model.shownInEditor || model.alpha == 0)
      continue;
    if (CGUIView* view = part.GetView())
      view->CollectDrawParts(list, i >= kFormCollectedWithFlag ? true : collect);
  }
}

}  // namespace partsengine
