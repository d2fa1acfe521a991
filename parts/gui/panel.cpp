/*
 * Implements the panel. The model keeps a size, an RGBA colour, four fade band widths and a
 * changed flag. The view turns these into one construction sprite on its single drawing sub-part.
 * Setters that see a difference, Load and ReadEX raise the flag; Update then calls Rebuild, which
 * clears the flag and replays surface creation, the alpha fill and the per-side gradients into
 * state 1 of the drawing. While the panel is shown, Update also copies the owner's sound and
 * pointer settings to the drawing, and GetClipperSprite reads that same state 1 back as an engine
 * sprite.
 */
#include "parts/gui/panel.h"

#include <algorithm>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/llparts.h"
#include "parts/core/partsview.h"
#include "parts/gui/widgetfaces.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

// ===========================================================================
// The model
// ===========================================================================

void CGUIPanelModel::SetSize(int32_t width, int32_t height) {
  if (width == m_width && height == m_height)
    return;
  m_width = width;
  m_height = height;
  m_changed = true;
}

void CGUIPanelModel::SetColor(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  const int32_t values[4] = {red, green, blue, alpha};
  if (std::equal(values, values + 4, m_color))
    return;
  std::copy(values, values + 4, m_color);
  m_changed = true;
}

// The comparison uses the width as given, before the clamp: with a stored 0, SetGradient(side, -5)
// marks the model changed yet stores 0 again. The mask side & 3 keeps any index inside the four
// bands.
void CGUIPanelModel::SetGradient(int32_t side, int32_t width) {
  int32_t& band = m_gradient[side & 3];
  if (width != band)
    m_changed = true;
  band = width < 1 ? 0 : width;
}

bool CGUIPanelModel::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteInt32(m_width);
  writer.WriteInt32(m_height);
  for (int32_t channel : m_color)
    writer.WriteInt32(channel);
  for (int32_t band : m_gradient)
    writer.WriteInt32(band);
  return true;
}

// Reads the fields in the order Save writes them; the version argument is ignored.
bool CGUIPanelModel::Load(int32_t, fileimage::CFileImageAnalyser& reader) {
  if (!reader.ReadInt32(m_width) || !reader.ReadInt32(m_height))
    return false;
  for (int32_t& channel : m_color) {
    if (!reader.ReadInt32(channel))
      return false;
  }
  for (int32_t& band : m_gradient) {
    if (!reader.ReadInt32(band))
      return false;
  }
  m_changed = true;
  return true;
}

const WidgetKeys<CGUIPanelModel>& CGUIPanelModel::Keys() {
  using M = CGUIPanelModel;
  using K = SWidgetKeyRows<M>;
  // Every key here defaults to 0, so EX data without a size gives a 0 by 0 panel, which Rebuild
  // leaves undrawn.
  static const WidgetKeys<M> keys = {
      K::IntsKey<&M::m_width, &M::m_height>(WidgetSizeKey(), {0, 0}),
      K::IntArrayKey<&M::m_color>(SJIS("色"), 0),
      K::IntArrayKey<&M::m_gradient>(SJIS("アルファグラデーション"), 0),
  };
  return keys;
}

bool CGUIPanelModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

bool CGUIPanelModel::ReadEX(const common::CEXTreeReader& tree) {
  ReadWidgetKeys(Keys(), *this, tree);
  // Marked changed whatever was read, so the next Update rebuilds the drawing.
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreatePanelView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  return new CGUIPanelView(context, registry, owner);
}

CGUIPanelView::CGUIPanelView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypePanel, context, registry, owner,
                     {kEventScroll, kEventChanged, kEventChangedFlg, kEventSelected}),
      m_drawing(AddSubPart()) {}

void CGUIPanelView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  if (extraWidth != 0 || extraHeight != 0) {
    // The sum is taken in 64 bits and then narrowed, e.g. width 200 with extraWidth 30 becomes
    // 230. SetChanged(true) forces a rebuild even when SetSize saw no difference.
    m_model.SetSize(int32_t(int64_t(m_model.GetWidth()) + extraWidth), int32_t(int64_t(m_model.GetHeight()) + extraHeight));
    m_model.SetChanged(true);
  }
  m_set.UpdateMouseOver();
  if (m_model.IsChanged())
    Rebuild();
  if (state.shown)
    SynchroniseDrawing();
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  NotifyCreated();
}

void CGUIPanelView::Rebuild() {
  // Cleared before the size check so that a zero or negative size, which returns early, does not
  // rebuild on every Update.
  m_model.SetChanged(false);
  m_drawing->SetType(kPartsTypeLowLevel, 1);
  const int32_t width = m_model.GetWidth();
  const int32_t height = m_model.GetHeight();
  if (width < 1 || height < 1)
    return;
  CGUIPartsView& view = PartsViewOf(*m_drawing);
  ClearConstruction(view, 1);
  CConstructionSprite* sprite = GetConstructionSprite(view, 1);
  if (sprite == nullptr)
    return;
  const int32_t alpha = m_model.GetColor(3);
  sprite->AddCreateSurface(width, height);
  sprite->AddFillWithAlpha(width, height, m_model.GetColor(0), m_model.GetColor(1), m_model.GetColor(2), alpha);
  // Each band is capped at the length of the side it runs across: with height 50 and a top band of
  // 80, the fade spans all 50 rows, from alpha 0 at the top to the fill alpha.
  if (const int32_t top = std::min(m_model.GetGradient(0), height); top != 0)
    sprite->AddAlphaMapGradientVertical(0, width, top, 0, alpha);
  if (const int32_t bottom = std::min(m_model.GetGradient(1), height); bottom != 0)
    sprite->AddAlphaMapGradientVertical(height - bottom, width, bottom, alpha, 0);
  if (const int32_t left = std::min(m_model.GetGradient(2), width); left != 0)
    sprite->AddAlphaMapGradientHorizontal(0, left, height, 0, alpha);
  if (const int32_t right = std::min(m_model.GetGradient(3), width); right != 0)
    sprite->AddAlphaMapGradientHorizontal(width - right, right, height, alpha, 0);
  BuildConstruction(view, 1);
}

void CGUIPanelView::SynchroniseDrawing() {
  // Places the drawing at the panel's origin and copies the owner's sound names 2 and 3 and its
  // pointer settings, so the drawing sub-part follows the panel's values for them.
  PlaceAtOrigin(*m_drawing);
  const CGUIModel& owner = GetOwner().Model();
  CGUIModel& drawing = m_drawing->Model();
  drawing.soundNames[2] = owner.soundNames[2];
  drawing.soundNames[3] = owner.soundNames[3];
  drawing.pixelHitTest = owner.pixelHitTest;
  drawing.pointerPassesThrough = owner.pointerPassesThrough;
  drawing.swipeMode = owner.swipeMode;
  drawing.clickAllowed = owner.clickAllowed;
}

std::shared_ptr<chipmunk::CSprite> CGUIPanelView::GetClipperSprite() const {
  CGUIPartsView* view = m_drawing->GetPartsView();
  if (view == nullptr)
    return nullptr;
  SpritePtr sprite = view->GetLLParts()->GetSlot(1);
  // Only a CG or construction in slot 1 is used; of its collected engine sprites the first is
  // returned.
  if (!sprite || (sprite->GetType() != kPartsTypeCG && sprite->GetType() != kPartsTypeConstruction))
    return nullptr;
  EngineSpriteList sprites;
  sprite->CollectEngineSprites(sprites);
  return sprites.empty() ? nullptr : sprites.front();
}

}  // namespace partsengine
