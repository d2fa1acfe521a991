/*
 * Lays out a box's child parts either freely, by giving every child the box's origin offset, or
 * stacked vertically or horizontally with optional wrapping at a size that may be stored as a rate
 * of the window's client extent. The model holds the layout type, wrap settings, arrangement and
 * padding, sets its changed mark on every real change, and saves, loads, dumps and reads EX text.
 * Update adjusts the wrap size by any extra size passed in and then Layout positions the children,
 * while GetSize measures the children's extent and caches it. During a layer update it remeasures
 * only while the dirty flag is set. The arrangement decides alignment and the origin mode given to
 * stacked children.
 */
#include "parts/gui/layoutbox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/alphaclippermanager.h"
#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/partslist.h"
#include "parts/core/sprite.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/surface/drawstate.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

namespace {

constexpr uint8_t kLayoutBoxFree = 0;
constexpr uint8_t kLayoutBoxVertical = 1;
constexpr uint8_t kLayoutBoxHorizontal = 2;
// How many boxes deep a measure goes.
constexpr int32_t kLayoutBoxMeasureDepth = 64;

// Saturates instead of overflowing: NaN gives 0, and 3e10 gives 2147483647.
int32_t LayoutBoxToInt(double value) {
  if (std::isnan(value))
    return 0;
  return int32_t(std::clamp(value, double(std::numeric_limits<int32_t>::min()),
                            double(std::numeric_limits<int32_t>::max())));
}

// One child as the layout sees it.
struct SLayoutBoxChild {
  std::shared_ptr<CGUIComponent> parts;
  // True when the child is shown at runtime and in the editor, is shown by its linked check box
  // and, when linked to window visibility, only while the window is shown.
  bool counted = false;
  int64_t width = 0;   // view width + left and right margins
  int64_t height = 0;  // view height + top and bottom margins
};

// Every child is returned in child-list order, counted or not, so the stack can still position
// uncounted ones; a child without a view measures as its margins alone.
std::vector<SLayoutBoxChild> CollectLayoutBoxChildren(const CGUIComponent& owner, bool windowShown) {
  std::vector<SLayoutBoxChild> children;
  const CPartsListTable* registry = owner.GetRegistry();
  if (registry == nullptr)
    return children;
  for (const std::shared_ptr<CGUIComponent>& child : CComponentNumberRange(registry, owner.Model().childNumbers)) {
    SLayoutBoxChild entry;
    entry.parts = child;
    const CGUIModel& model = child->Model();
    entry.counted = model.shown && model.shownInEditor && child->IsShownByLinkedCheckBox() &&
                    (!model.windowShowLink || windowShown);
    const CGUIView* view = child->GetView();
    const int64_t width = view ? view->GetWidth(1) : 0;
    const int64_t height = view ? view->GetHeight(1) : 0;
    entry.width = width + model.margins[2] + model.margins[3];
    entry.height = height + model.margins[0] + model.margins[1];
    children.push_back(std::move(entry));
  }
  return children;
}

}  // namespace

// ===========================================================================
// The model
// ===========================================================================

void CGUILayoutBoxModel::SetLayoutType(uint8_t type) { SetWidgetField(m_layoutType, type, m_changed); }

// The size passes through FiniteDumpFloat before the comparison, so the check sees the value that
// would be stored; an unchanged pair leaves m_changed alone.
void CGUILayoutBoxModel::SetWrap(bool allowed, float size) {
  size = FiniteDumpFloat(size);
  if (allowed == m_wrapAllowed && size == m_wrapSize)
    return;
  m_wrapAllowed = allowed;
  m_wrapSize = size;
  m_changed = true;
}

void CGUILayoutBoxModel::SetWrapSizeIsRate(bool rate) { SetWidgetField(m_wrapRate, rate, m_changed); }

void CGUILayoutBoxModel::SetArrangement(uint8_t arrangement) { SetWidgetField(m_arrangement, arrangement, m_changed); }

// Ordered top, bottom, left, right, as LayoutStack and Measure index it; an identical set does not
// mark the model changed.
void CGUILayoutBoxModel::SetPadding(int32_t top, int32_t bottom, int32_t left, int32_t right) {
  const int32_t values[4] = {top, bottom, left, right};
  if (std::equal(values, values + 4, m_padding))
    return;
  std::copy(values, values + 4, m_padding);
  m_changed = true;
}

bool CGUILayoutBoxModel::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteU8(m_layoutType);
  writer.WriteBool(m_wrapAllowed);
  writer.WriteFloat(m_wrapSize);
  writer.WriteBool(m_wrapRate);
  writer.WriteU8(m_arrangement);
  for (int32_t padding : m_padding)
    writer.WriteInt32(padding);
  return true;
}

// Byte fields are read through ReadWidgetByteField, which is given the record version and
// kLayoutBoxByteFieldsVersion. The wrap size goes through the same FiniteDumpFloat as SetWrap, and
// only a complete read sets m_changed; on failure, the fields read before it stay overwritten.
bool CGUILayoutBoxModel::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  auto readByteField = [&](uint8_t& field) {
    return ReadWidgetByteField(reader, version, kLayoutBoxByteFieldsVersion, field);
  };
  if (!readByteField(m_layoutType) || !reader.ReadBool(m_wrapAllowed) || !reader.ReadFloat(m_wrapSize) ||
      !reader.ReadBool(m_wrapRate) || !readByteField(m_arrangement))
    return false;
  m_wrapSize = FiniteDumpFloat(m_wrapSize);
  for (int32_t& padding : m_padding) {
    if (!reader.ReadInt32(padding))
      return false;
  }
  m_changed = true;
  return true;
}

// The wrap-rate row takes kLayoutBoxRateFlagEXVersion, and ReadEX passes the EX version through
// the key context for it.
const WidgetKeys<CGUILayoutBoxModel>& CGUILayoutBoxModel::Keys() {
  using M = CGUILayoutBoxModel;
  using K = SWidgetKeyRows<M>;
  static const WidgetKeys<M> keys = {
      K::IntKey<&M::m_layoutType>(SJIS("レイアウトタイプ"), 0),
      K::BoolKey<&M::m_wrapAllowed>(SJIS("折り返し許可"), 0),
      K::FloatKey<&M::m_wrapSize>(SJIS("折り返しサイズ"), 0.0f),
      K::BoolKeySince<&M::m_wrapRate>(SJIS("折り返しサイズをレートとして認識する"), 0, kLayoutBoxRateFlagEXVersion),
      K::IntKey<&M::m_arrangement>(SJIS("配置"), 0),
      K::IntArrayKey<&M::m_padding>(SJIS("パディング"), 0),
  };
  return keys;
}

bool CGUILayoutBoxModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

// The changed mark is set even when the tree held none of the keys.
bool CGUILayoutBoxModel::ReadEX(int32_t version, const common::CEXTreeReader& tree) {
  SWidgetKeyContext context;
  context.version = version;
  ReadWidgetKeys(Keys(), *this, tree, context);
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateLayoutBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  return new CGUILayoutBoxView(context, registry, owner);
}

// Parts whose view is not a layout box get origin mode 1.
int32_t GetLayoutBoxChildOriginMode(const CGUIComponent& parts) {
  const CGUIView* view = parts.GetView();
  if (view == nullptr || view->GetViewType() != kPartsTypeLayoutBox)
    return 1;
  return static_cast<const CGUILayoutBoxView*>(view)->GetChildOriginMode();
}

CGUILayoutBoxView::CGUILayoutBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeLayoutBox, context, registry, owner,
                     {0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15,
                      16, 17, 18, 19, 20, 21, 22, 23, 25, 27, 28, 29}) {}

// A vertical box with arrangement 5, or with 8 while wrapping, is forced; children then get origin
// mode 1 and are laid out from the top left. A free box is never forced.
bool CGUILayoutBoxView::IsForced() const {
  const uint8_t type = m_model.GetLayoutType();
  const uint8_t a = m_model.GetArrangement();
  const bool wrap = m_model.IsWrapAllowed();
  if (type == kLayoutBoxVertical)
    return a == 4 || a == 5 || a == 6 || (wrap && (a == 2 || a == 8));
  if (type == kLayoutBoxHorizontal)
    return a == 2 || a == 5 || a == 8 || (wrap && (a == 4 || a == 6));
  return false;
}

int32_t CGUILayoutBoxView::GetChildOriginMode() const { return IsForced() ? 1 : m_model.GetArrangement(); }

// Arrangements 1, 4 and 7 align left and 3, 6 and 9 right, while a forced box counts as left and
// top aligned and never right or bottom; the top and bottom tests use 1 to 3 and 7 to 9 in the
// same way.
bool CGUILayoutBoxView::IsLeftAligned() const {
  const uint8_t a = m_model.GetArrangement();
  return IsForced() || a == 1 || a == 4 || a == 7;
}

bool CGUILayoutBoxView::IsRightAligned() const {
  const uint8_t a = m_model.GetArrangement();
  return !IsForced() && (a == 3 || a == 6 || a == 9);
}

bool CGUILayoutBoxView::IsTopAligned() const {
  const uint8_t a = m_model.GetArrangement();
  return IsForced() || a == 1 || a == 2 || a == 3;
}

bool CGUILayoutBoxView::IsBottomAligned() const {
  const uint8_t a = m_model.GetArrangement();
  return !IsForced() && (a == 7 || a == 8 || a == 9);
}

// Uses the client height for a vertical box and the client width for any other type, converted to
// view units.
float CGUILayoutBoxView::GetWindowExtent() const {
  const int size = m_model.GetLayoutType() == kLayoutBoxVertical ? systemservice::GetWindowClientHeight()
                                                                  : systemservice::GetWindowClientWidth();
  return systemservice::WindowToViewFloat(float(size));
}

// Takes pixels and, when the model holds rates, stores them as a share of the window extent: 300
// pixels of a 1200 extent stores 0.25.
void CGUILayoutBoxView::SetWrap(bool allowed, float pixels) {
  float size = pixels;
  if (m_model.IsWrapSizeRate()) {
    // Without a window there is nothing to take a rate of: the stored rate
    // stays.
    const float extent = GetWindowExtent();
    size = extent == 0.0f ? m_model.GetWrapSize() : pixels / extent;
  }
  m_model.SetWrap(allowed, size);
}

// The inverse of SetWrap: a rate of 0.25 in a 1200 extent reads back as 300 pixels.
float CGUILayoutBoxView::GetWrapSizePixels() const {
  if (!m_model.IsWrapSizeRate())
    return m_model.GetWrapSize();
  return m_model.GetWrapSize() * GetWindowExtent();
}

// Truncates toward zero and saturates to int32.
int32_t CGUILayoutBoxView::GetWrapLimit() const { return LayoutBoxToInt(double(GetWrapSizePixels())); }

// Extra size along the stacking direction grows the wrap size by that many pixels, so a vertical
// box wrapping at 400 given extraHeight 50 then wraps at 450; the changed mark is cleared before
// the layout.
void CGUILayoutBoxView::Update(int32_t, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  const uint8_t type = m_model.GetLayoutType();
  if (type == kLayoutBoxVertical && extraHeight != 0)
    SetWrap(m_model.IsWrapAllowed(), GetWrapSizePixels() + float(extraHeight));
  else if (type == kLayoutBoxHorizontal && extraWidth != 0)
    SetWrap(m_model.IsWrapAllowed(), GetWrapSizePixels() + float(extraWidth));
  m_model.SetChanged(false);
  Layout(state);
  NotifyCreated();
}

void CGUILayoutBoxView::Layout(const SPartsDrawState& state) {
  CGUIComponent& owner = GetOwner();
  if (!state.shown) {
    // A hidden box still lays out when its tree holds a mask of somebody's.
    const CPartsListTable* registry = owner.GetRegistry();
    bool clipper = false;
    if (registry != nullptr) {
      // The callback returns false once a clipper is found, which ends the walk early.
      owner.WalkTree([&](CGUIComponent& parts) {
        clipper = clipper || registry->AlphaClippers().HasEntry(parts.GetNumber());
        return !clipper;
      });
    }
    if (!clipper)
      return;
  }
  const uint8_t type = m_model.GetLayoutType();
  // Unknown layout types leave the children where they are.
  if (type != kLayoutBoxFree && type != kLayoutBoxVertical && type != kLayoutBoxHorizontal)
    return;
  int32_t width = 0, height = 0;
  GetSize(width, height, 1);
  int32_t ox = 0, oy = 0;
  GetWidgetOriginOffset(owner.Model().originMode, width, height, ox, oy);
  if (type == kLayoutBoxFree) {
    LayoutFree(ox, oy);
    return;
  }
  int32_t ax = 0, ay = 0;
  // The stack starts offset by the box's own origin offset minus the offset the child origin mode
  // gives for the same size.
  GetWidgetOriginOffset(GetChildOriginMode(), width, height, ax, ay);
  LayoutStack(type == kLayoutBoxVertical, state.windowShown != 0, ox - ax, oy - ay);
}

// Children keep their own positions; only their layout offsets change, to the box's origin offset.
void CGUILayoutBoxView::LayoutFree(int32_t ox, int32_t oy) {
  const CGUIComponent& owner = GetOwner();
  const CPartsListTable* registry = owner.GetRegistry();
  if (registry == nullptr)
    return;
  for (const std::shared_ptr<CGUIComponent>& child : CComponentNumberRange(registry, owner.Model().childNumbers)) {
    child->layoutOffsetX = float(ox);
    child->layoutOffsetY = float(oy);
  }
}

// The start is the padding on the aligned sides, and right or bottom alignment runs in the
// negative direction: right-aligned with right padding 8 and offset 0 starts x at -8 and subtracts
// each child's width.
void CGUILayoutBoxView::LayoutStack(bool vertical, bool windowShown, int32_t offsetX, int32_t offsetY) {
  const bool left = IsLeftAligned(), right = IsRightAligned();
  const bool top = IsTopAligned(), bottom = IsBottomAligned();
  const int64_t x0 = int64_t(left ? m_model.GetPadding(2) : right ? -int64_t(m_model.GetPadding(3)) : 0) + offsetX;
  const int64_t y0 = int64_t(top ? m_model.GetPadding(0) : bottom ? -int64_t(m_model.GetPadding(1)) : 0) + offsetY;
  const int64_t dx = right ? -1 : 1;
  const int64_t dy = bottom ? -1 : 1;
  const bool wrap = m_model.IsWrapAllowed();
  const int64_t limit = GetWrapLimit();
  int64_t x = x0, y = y0;
  int64_t band = 0;  // the column's width or the row's height
  for (const SLayoutBoxChild& child : CollectLayoutBoxChildren(GetOwner(), windowShown)) {
    if (vertical) {
      // A counted child wraps when it would carry the run beyond the limit measured from the
      // start: with limit 300 and children 120 tall, the third needs 360, so it starts a new
      // column one band to the side. A lone child taller than the limit wraps onto a band of 0 and
      // stays in place.
      if (child.counted && wrap && std::llabs(child.height * dy + y - y0) > limit) {
        x += band * dx;
        band = 0;
        y = y0;
      }
    } else if (child.counted && wrap && std::llabs(child.width * dx + x - x0) > limit) {
      y += band * dy;
      band = 0;
      x = x0;
    }
    CGUIModel& model = child.parts->Model();
    // Every child, counted or not, gets the child origin mode and a position; only counted
    // children advance the run and widen the band.
    model.originMode = uint8_t(GetChildOriginMode());
    // Margins on an aligned side push the child inward, so bottom alignment subtracts the bottom
    // margin.
    const int64_t px = (left ? model.margins[2] : right ? -int64_t(model.margins[3]) : 0) + x;
    const int64_t py = (top ? model.margins[0] : bottom ? -int64_t(model.margins[1]) : 0) + y;
    child.parts->SetPosition(float(px), float(py));
    if (!child.counted)
      continue;
    if (vertical) {
      band = std::max(band, child.width);
      y += child.height * dy;
    } else {
      band = std::max(band, child.height);
      x += child.width * dx;
    }
  }
}

// A free box's size is the furthest right and lower edges of its counted children, taken from
// their positions and anchor offsets; the first counted child seeds both maxima, and no counted
// child gives 0 by 0.
void CGUILayoutBoxView::Measure(float& width, float& height) const {
  width = height = 0.0f;
  const uint8_t type = m_model.GetLayoutType();
  const CGUIComponent& owner = GetOwner();
  const std::vector<SLayoutBoxChild> children = CollectLayoutBoxChildren(owner, owner.GetDrawState().windowShown != 0);
  if (type == kLayoutBoxFree) {
    bool any = false;
    double right = 0.0, lower = 0.0;
    for (const SLayoutBoxChild& child : children) {
      if (!child.counted)
        continue;
      const CGUIView* view = child.parts->GetView();
      const int32_t w = view ? view->GetWidth(1) : 0;
      const int32_t h = view ? view->GetHeight(1) : 0;
      const uint8_t mode = child.parts->Model().originMode;
      const double edgeX = double(child.parts->GetX()) + GetAnchorOffsetX(mode, w) + w;
      const double edgeY = double(child.parts->GetY()) + GetAnchorOffsetY(mode, h) + h;
      right = any ? std::max(right, edgeX) : edgeX;
      lower = any ? std::max(lower, edgeY) : edgeY;
      any = true;
    }
    width = float(right);
    height = float(lower);
    return;
  }
  if (type != kLayoutBoxVertical && type != kLayoutBoxHorizontal)
    return;
  const bool vertical = type == kLayoutBoxVertical;
  const bool wrap = m_model.IsWrapAllowed();
  const int64_t limit = GetWrapLimit();
  // Along: the stacking direction; across: the other one.
  int64_t along = 0, across = 0, longest = 0, sum = 0;
  for (const SLayoutBoxChild& child : children) {
    if (!child.counted)
      continue;
    const int64_t childAlong = vertical ? child.height : child.width;
    const int64_t childAcross = vertical ? child.width : child.height;
    // In a vertical box with limit 300 and children 120 tall and 50, 60 and 70 wide, the runs are
    // [120, 120] and [120], so longest is 240 and sum is 60 + 70 = 130, before padding is added.
    if (wrap && limit < along + childAlong) {
      sum += across;
      longest = std::max(longest, along);
      along = across = 0;
    }
    along += childAlong;
    across = std::max(across, childAcross);
  }
  sum += across;
  longest = std::max(longest, along);
  const int64_t paddingX = int64_t(m_model.GetPadding(2)) + m_model.GetPadding(3);
  const int64_t paddingY = int64_t(m_model.GetPadding(0)) + m_model.GetPadding(1);
  width = float(paddingX + (vertical ? sum : longest));
  height = float(paddingY + (vertical ? longest : sum));
}

void CGUILayoutBoxView::GetSize(int32_t& width, int32_t& height, int32_t) const {
  // Nested boxes measure their children's boxes; damaged child lists can
  // lead back to this box, so the depth is bounded.
  static thread_local int32_t depth = 0;
  // During a layer update the measure reruns only while m_sizeDirty is set and then clears it, so
  // later calls in that update reuse the cache; outside one, every call remeasures. Past the depth
  // bound, the cached size is returned unchanged.
  if (depth < kLayoutBoxMeasureDepth && (!IsLayerUpdateRunning() || m_sizeDirty)) {
    ++depth;
    if (IsLayerUpdateRunning())
      m_sizeDirty = false;
    float w = 0.0f, h = 0.0f;
    Measure(w, h);
    // Sizes round up, so 10.2 becomes 11.
    m_contentWidth = LayoutBoxToInt(std::ceil(double(w)));
    m_contentHeight = LayoutBoxToInt(std::ceil(double(h)));
    --depth;
  }
  width = m_contentWidth;
  height = m_contentHeight;
}

}  // namespace partsengine
