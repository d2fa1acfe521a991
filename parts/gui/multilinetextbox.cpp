/*
 * Implements a multi-line text box: a model that holds the size, font, text, colours, scroll
 * positions, scroll-bar flags, CG names and padding, with saving, loading, dumping and EX reading,
 * and a view that owns five sub-parts (background, text, caret, vertical bar, horizontal bar).
 * Each update grows the size by any extra extents, advances the caret blink, rebuilds the
 * sub-parts when the model changed, then lets UpdateText place them, take typed input and write
 * the edited text and scroll positions back to the model. The caret is the split of the edited
 * text into m_before and m_after, which mouse, key and input-method handling all move. A changed
 * event goes out whenever the edited text differs from the last one reported.
 */
#include "parts/gui/multilinetextbox.h"

#include <algorithm>

#include "base/fileimage.h"
#include "base/path.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "media/cg/cgmanager.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/inputsource.h"
#include "parts/core/partsview.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/widgetfaces.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

namespace {

// A shown scroll bar's thickness when its background CG gives none.
constexpr int32_t kMultiTextBoxBarThickness = 16;

// Clamps a 64-bit geometry sum to the int32 range so large sizes or paddings saturate instead of
// wrapping; e.g. INT32_MAX plus 10 gives INT32_MAX.
int32_t MultiTextBoxSaturate(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Only a byte of exactly 1 reads as true; any other value reads as false. The result is false only
// when the byte cannot be read, and then the flag is left as it was.
bool ReadMultiTextBoxFlag(fileimage::CFileImageAnalyser& reader, bool& flag) {
  uint8_t byte = 0;
  if (!reader.ReadU8(byte))
    return false;
  flag = byte == 1;
  return true;
}

// Whether byte `position` of the text falls on the second byte of a two-
// byte character, walking from `from`.
bool SplitsSJISChar(const std::string& text, size_t from, size_t position) {
  // Steps one character at a time, taking two bytes for a lead byte. The walk overshoots only when
  // the position lies inside a two-byte character; e.g. a lead byte at 0 with position 1 moves i
  // from 0 to 2, so the result is true, while positions 0 and 2 give false.
  size_t i = from;
  while (i < position && i < text.size())
    i += common::IsSJISLeadByte(uint8_t(text[i])) ? 2 : 1;
  return i > position;
}

}  // namespace

// ===========================================================================
// The model
// ===========================================================================

CGUIMultiTextBoxModel::CGUIMultiTextBoxModel() : CTextBoxModelBase(256, 256, 16) {}

void CGUIMultiTextBoxModel::SetScrollbarShown(int32_t index, bool shown) {
  // index & 1 folds any index onto the two flags: even indices address the vertical bar (0) and
  // odd ones the horizontal bar (1), matching ScrollbarThickness.
  SetWidgetField(m_scrollbarShown[index & 1], shown, m_changed);
}

void CGUIMultiTextBoxModel::SetCGName(const std::string& name) {
  // An unchanged name returns early, so no rebuild is marked. A new name also derives the
  // horizontal-bar, vertical-bar and background CG names by appending a suffix to it; an empty
  // name clears all three.
  if (name == m_face.cgName)
    return;
  m_face.cgName = name;
  m_hScrollbarCGName = name.empty() ? std::string() : name + SJIS("／横スクロール");
  m_vScrollbarCGName = name.empty() ? std::string() : name + SJIS("／縦スクロール");
  m_backgroundCGName = name.empty() ? std::string() : name + SJIS("／背景");
  m_changed = true;
}

void CGUIMultiTextBoxModel::SetLineSpacing(int32_t spacing) { m_face.SetLineSpacing(spacing, m_changed); }

// Padding order is top, bottom, left, right, so the geometry code reads left as index 2 and right
// as index 3. The whole array is compared, so setting the same four values marks nothing.
void CGUIMultiTextBoxModel::SetPadding(int32_t top, int32_t bottom, int32_t left, int32_t right) {
  const int32_t padding[4] = {top, bottom, left, right};
  if (std::equal(padding, padding + 4, m_padding))
    return;
  std::copy(padding, padding + 4, m_padding);
  m_changed = true;
}

// The record order is size and font, read-only flag, zero-ended text, maximum characters, colours,
// vertical then horizontal scroll position, the two bar flags, CG name with the spacings, and the
// four paddings. Load reads exactly this order. The result is always true.
bool CGUIMultiTextBoxModel::Save(fileimage::CFileImageMaker& writer) const {
  using P = EWidgetFacePiece;
  m_face.Save(writer, {P::kSize, P::kFont});
  writer.WriteBool(m_readOnly);
  writer.WriteCString(m_text);
  writer.WriteInt32(m_maxChars);
  WriteTextBoxColours(writer, m_colours);
  writer.WriteInt32(m_scrollPos[0]);
  writer.WriteInt32(m_scrollPos[1]);
  writer.WriteBool(m_scrollbarShown[0]);
  writer.WriteBool(m_scrollbarShown[1]);
  m_face.Save(writer, {P::kCGName, P::kCharSpacing, P::kLineSpacing});
  for (int32_t padding : m_padding)
    writer.WriteInt32(padding);
  return true;
}

bool CGUIMultiTextBoxModel::Load(int32_t, fileimage::CFileImageAnalyser& reader) {
  using P = EWidgetFacePiece;
  // Reads the pieces in Save's order. Each failure returns false at once, and any fields read
  // before it keep their new values.
  if (!m_face.Load(reader, {P::kSize}))
    return false;
  // The text look is stored only whole.
  textsurface::CTextSurfaceProperty property;
  // A short font record returns before the face's text property is touched.
  if (!ReadWidgetFont(reader, property))
    return false;
  m_face.textProperty = property;
  // The reads short-circuit, so the first failing read ends the load and every later field keeps
  // its old value.
  if (!ReadMultiTextBoxFlag(reader, m_readOnly) || !reader.ReadCString(m_text) || !reader.ReadInt32(m_maxChars) ||
      !ReadTextBoxColours(reader, m_colours) || !reader.ReadInt32(m_scrollPos[0]) ||
      !reader.ReadInt32(m_scrollPos[1]) || !ReadMultiTextBoxFlag(reader, m_scrollbarShown[0]) ||
      !ReadMultiTextBoxFlag(reader, m_scrollbarShown[1]))
    return false;
  std::string cgName;
  if (!reader.ReadCString(cgName))
    return false;
  // The name goes through SetCGName so the bar and background CG names are derived again from the
  // loaded name.
  SetCGName(cgName);
  if (!m_face.Load(reader, {P::kCharSpacing, P::kLineSpacing}))
    return false;
  for (int32_t& padding : m_padding) {
    if (!reader.ReadInt32(padding))
      return false;
  }
  // Marked changed whatever SetCGName did, so the next update rebuilds every sub-part from the
  // loaded values.
  m_changed = true;
  return true;
}

const WidgetKeys<CGUIMultiTextBoxModel>& CGUIMultiTextBoxModel::Keys() {
  using M = CGUIMultiTextBoxModel;
  using K = SWidgetKeyRows<M>;
  using F = SWidgetFaceRows<M, &M::m_face>;
  // Built once, on the first call, and shared by Dump and ReadEX. The rows follow the save order,
  // and the CG name row writes through SetCGName so EX data also derives the bar and background
  // names.
  static const WidgetKeys<M> keys = {
      F::Size(256, 256),
      F::Font(16, 0),
      K::BoolKey<&M::m_readOnly>(WidgetReadOnlyKey(), 0),
      K::StringKey<&M::m_text>(WidgetTextKey()),
      K::IntKey<&M::m_maxChars>(WidgetMaxCharsKey(), 2000),
      K::FieldKey<&M::m_colours, &DumpTextBoxColours, &ReadTextBoxColoursEX>(),
      K::IntArrayKey<&M::m_scrollPos>(SJIS("スクロール位置"), 0),
      K::BoolArrayKey<&M::m_scrollbarShown>(SJIS("スクロールバー表示"), 1),
      F::CGName<&M::SetCGName>(),
      F::CharSpacing(),
      F::LineSpacing(),
      K::IntArrayKey<&M::m_padding>(SJIS("パディング"), 3),
  };
  return keys;
}

bool CGUIMultiTextBoxModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

bool CGUIMultiTextBoxModel::ReadEX(const common::CEXTreeReader& tree) {
  // The result of reading the keys is not checked. The model is always marked changed and true is
  // returned.
  ReadWidgetKeys(Keys(), *this, tree);
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateMultiTextBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  // The caller receives the only pointer to the new view.
  return new CGUIMultiTextBoxView(context, registry, owner);
}

// The sub-parts are added in the order background, text, caret, vertical bar, horizontal bar.
CGUIMultiTextBoxView::CGUIMultiTextBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeMultiTextBox, context, registry, owner,
                     {kEventScroll, kEventChangedFlg, kEventSelected}),
      m_background(AddSubPart()),
      m_text(AddSubPart()),
      m_caret(AddSubPart()),
      m_vbar(AddSubPart()),
      m_hbar(AddSubPart()) {
  // The bar sub-parts are asked for their scroll-bar views at construction; VScrollbar and
  // HScrollbar later static_cast the result of this same call.
  m_vbar->GetTypedView(kPartsTypeVScrollbar);
  m_hbar->GetTypedView(kPartsTypeHScrollbar);
}

void CGUIMultiTextBoxView::CollectDrawParts(LLPartsList& list, bool collect) {
  // The bars are collected after the base's own parts, and only when they are shown, shown in the
  // editor and not fully transparent.
  CGUIWidgetView::CollectDrawParts(list, collect);
  for (CGUIComponent* bar : {m_vbar, m_hbar}) {
    const CGUIModel& model = bar->Model();
    if (!model.shown || !model.shownInEditor || model.alpha == 0)
      continue;
    if (CGUIView* view = bar->GetView())
      view->CollectDrawParts(list, collect);
  }
}

CGUIScrollbarView& CGUIMultiTextBoxView::VScrollbar() const {
  return *static_cast<CGUIScrollbarView*>(m_vbar->GetTypedView(kPartsTypeVScrollbar));
}

CGUIScrollbarView& CGUIMultiTextBoxView::HScrollbar() const {
  return *static_cast<CGUIScrollbarView*>(m_hbar->GetTypedView(kPartsTypeHScrollbar));
}

// Seeds both bars from the stored scroll positions and sets m_restoreScroll so that Rebuild
// applies them again once the bars' sizes, totals and display lengths are set. Recording the text
// as already reported keeps a load or EX read from firing a changed event.
void CGUIMultiTextBoxView::AfterModelRead() {
  VScrollbar().Model().SetScrollPos(m_model.GetScrollPos(0));
  HScrollbar().Model().SetScrollPos(m_model.GetScrollPos(1));
  m_restoreScroll = true;
  MoveEditToStart(m_model.GetText());
  m_lastReported = m_model.GetText();
}

bool CGUIMultiTextBoxView::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  // Marked as sent before the model is read, so this happens even when the data turns out short.
  m_subject.MarkCreatedSent();
  if (!m_model.Load(version, reader))
    return false;
  AfterModelRead();
  return true;
}

bool CGUIMultiTextBoxView::ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) {
  m_subject.MarkCreatedSent();
  if (!m_model.ReadEX(tree))
    return false;
  AfterModelRead();
  return true;
}

void CGUIMultiTextBoxView::BeginTextInput() {
  // Resetting the blink to 0 makes the caret visible at once, since it is shown while blink % 1000
  // is below 500.
  m_blink = 0;
  m_input.BeginCollect();
  m_input.Open(m_model.GetText().empty());
}

void CGUIMultiTextBoxView::EndTextInput() {
  // Selection and the Shift and Control states are dropped, so a later focus does not start with a
  // stuck modifier, and any collected input is discarded.
  ClearSelection();
  m_shift = false;
  m_control = false;
  m_input.Close();
  m_input.EndCollect();
  m_input.ClearCollected();
}

// ---- geometry ------------------------------------------------------------------------

int32_t CGUIMultiTextBoxView::ScrollbarThickness(int32_t index) const {
  // A hidden bar takes no room. Index 0 gives the vertical bar's width and index 1 the horizontal
  // bar's height.
  if (!m_model.IsScrollbarShown(index))
    return 0;
  return index == 0 ? VScrollbar().GetWidth(1) : HScrollbar().GetHeight(1);
}

int32_t CGUIMultiTextBoxView::GetVisibleWidth() const {
  const int32_t width = PartsViewOf(*m_background).GetWidth(1);
  // The background width less right padding, left padding and the vertical bar; e.g. 256 wide with
  // 3 on each side and a 16-pixel bar gives 234.
  return MultiTextBoxSaturate(int64_t(width) - m_model.GetPadding(3) - m_model.GetPadding(2) - ScrollbarThickness(0));
}

int32_t CGUIMultiTextBoxView::GetVisibleHeight() const {
  const int32_t height = PartsViewOf(*m_background).GetHeight(1);
  return MultiTextBoxSaturate(int64_t(height) - m_model.GetPadding(1) - m_model.GetPadding(0) - ScrollbarThickness(1));
}

void CGUIMultiTextBoxView::GetTextArea(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  // The area starts at the background's position, offset by the left and top padding, and spans
  // the visible width and height.
  left = MultiTextBoxSaturate(int64_t(m_background->Model().x) + m_model.GetPadding(2));
  top = MultiTextBoxSaturate(int64_t(m_background->Model().y) + m_model.GetPadding(0));
  right = MultiTextBoxSaturate(int64_t(left) + GetVisibleWidth());
  bottom = MultiTextBoxSaturate(int64_t(top) + GetVisibleHeight());
}

void CGUIMultiTextBoxView::MeasureToCaret(int32_t& x, int32_t& y) const {
  // Walks the text before the caret, adding each character's width plus character spacing; a
  // newline resets x and adds one line pitch. A lead byte cut off at the end of the text stops the
  // walk.
  const textsurface::CTextSurfaceProperty& property = m_model.GetTextProperty();
  const int64_t spacing = m_model.GetCharSpacing();
  const int64_t pitch = int64_t(GetLineHeight()) + m_model.GetLineSpacing();
  int64_t cx = 0, cy = 0;
  const std::string& text = m_before;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      cx = 0;
      cy += pitch;
      ++i;
      continue;
    }
    const size_t length = common::IsSJISLeadByte(uint8_t(text[i])) ? 2 : 1;
    if (i + length > text.size())
      break;
    const int32_t drawn = TextEditCharWidth(property, text.substr(i, length));
    cx += drawn + spacing;
    i += length;
  }
  // At a line end (nothing after the caret, or a newline next) the trailing spacing is removed so
  // the caret sits right after the last glyph; e.g. two glyphs of 10 with spacing 2 give 24, then
  // 22.
  if (m_after.empty() || m_after[0] == '\n')
    cx -= spacing;
  x = MultiTextBoxSaturate(cx);
  y = MultiTextBoxSaturate(cy);
}

void CGUIMultiTextBoxView::GetCaretOffset(int32_t& x, int32_t& y) const {
  int32_t mx = 0, my = 0;
  MeasureToCaret(mx, my);
  int32_t x0 = 0, y0 = 0;
  // Adds the origin-mode offset and the left and top padding, then subtracts the bars' scroll
  // positions, so the result is in the owner's coordinates.
  GetWidgetOriginOffset(GetOwner().Model().originMode, m_model.GetWidth(), m_model.GetHeight(), x0, y0);
  x = MultiTextBoxSaturate(int64_t(x0) + m_model.GetPadding(2) + mx - HScrollbar().GetScrollPos());
  y = MultiTextBoxSaturate(int64_t(y0) + m_model.GetPadding(0) + my - VScrollbar().GetScrollPos());
}

void CGUIMultiTextBoxView::PlaceCaret() {
  int32_t cx = 0, cy = 0;
  GetCaretOffset(cx, cy);
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  GetTextArea(left, top, right, bottom);
  // Clips the one-pixel caret to the text area vertically. cutTop is how far the line pokes above
  // the top and cutBottom how far it pokes below the bottom; e.g. line height 20, top 15, caret y
  // 10 gives cutTop 5, caret y 15 and 15 rows shown.
  const int64_t lineHeight = GetLineHeight();
  const int64_t cutTop = std::max<int64_t>(int64_t(top) - cy, 0);
  const int64_t cutBottom = std::max<int64_t>(lineHeight + cy - bottom, 0);
  m_caret->Model().x = float(cx);
  m_caret->Model().y = float(cy + cutTop);
  const int64_t shown = lineHeight - (cutTop + cutBottom);
  // A caret clipped away entirely (negative height) keeps its previous surface area.
  if (shown >= 0) {
    if (CConstructionSprite* sprite = GetConstructionSprite(PartsViewOf(*m_caret), 1))
      sprite->SetSurfaceArea(0, 0, 1, MultiTextBoxSaturate(shown));
  }
}

bool CGUIMultiTextBoxView::IsCaretShown() const { return m_caret->Model().shown; }

void CGUIMultiTextBoxView::ScrollToCaret() {
  const int64_t lineHeight = GetLineHeight();
  // With a line height under 2 the box is not scrolled at all.
  if (lineHeight < 2)
    return;
  int32_t cx = 0, cy = 0;
  GetCaretOffset(cx, cy);
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  GetTextArea(left, top, right, bottom);
  CGUIScrollbarModel& horizontal = HScrollbar().Model();
  CGUIScrollbarModel& vertical = VScrollbar().Model();
  // Scrolls by the least amount needed to bring the caret, taken as one pixel wide and one line
  // high, into the text area; e.g. bottom 200, caret y 190, line height 20 scrolls down by 10.
  if (left > cx)
    horizontal.SetScrollPos(MultiTextBoxSaturate(int64_t(horizontal.GetScrollPos()) - (int64_t(left) - cx)));
  else if (right < int64_t(cx) + 1)
    horizontal.SetScrollPos(MultiTextBoxSaturate(int64_t(horizontal.GetScrollPos()) + (int64_t(cx) + 1 - right)));
  if (top > cy)
    vertical.SetScrollPos(MultiTextBoxSaturate(int64_t(vertical.GetScrollPos()) - (int64_t(top) - cy)));
  else if (bottom < lineHeight + cy)
    vertical.SetScrollPos(MultiTextBoxSaturate(int64_t(vertical.GetScrollPos()) + (lineHeight + cy - bottom)));
}

// ---- update ----------------------------------------------------------------------------

void CGUIMultiTextBoxView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth,
                                  int32_t extraHeight) {
  // Extra extents grow the stored size and force a rebuild in this same update.
  if (extraWidth != 0 || extraHeight != 0) {
    m_model.SetSize(GrowWidgetExtent(m_model.GetWidth(), extraWidth),
                    GrowWidgetExtent(m_model.GetHeight(), extraHeight));
    m_model.SetChanged(true);
  }
  m_blink = AdvanceCaretBlink(m_blink, elapsed);
  // The rebuild runs before UpdateText so placement and clipping use the current bars and
  // surfaces. The sub-parts are updated after the text, and the created notification comes last.
  if (m_model.IsChanged())
    Rebuild();
  UpdateText(state);
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  if (IsFocused() && GetOwner().IsInActiveController())
    PlaceComposition();
  m_set.UpdateMouseOver();
  NotifyCreated();
}

void CGUIMultiTextBoxView::Rebuild() {
  // Cleared first, so a change made while rebuilding marks the model for the next update.
  m_model.SetChanged(false);
  m_background->SetType(kPartsTypeLowLevel, 1);
  m_caret->SetType(kPartsTypeLowLevel, 1);
  m_text->SetType(kPartsTypeLowLevel, 1);
  if (CTextSprite* sprite = PartsViewOf(*m_text).GetTextSprite(1)) {
    sprite->SetTextProperty(m_model.GetTextProperty());
    sprite->SetShowNewline(true);
    sprite->SetDashJoin(false);
    sprite->SetCharSpacing(m_model.GetCharSpacing());
    sprite->SetLineSpacing(m_model.GetLineSpacing());
  }
  const int32_t w = m_model.GetWidth();
  const int32_t h = m_model.GetHeight();
  const int32_t lineHeight = GetLineHeight();
  // A zero or negative size skips both the background and the caret constructions, and they stay
  // as built before.
  if (w > 0 && h > 0) {
    CGUIPartsView& background = PartsViewOf(*m_background);
    ClearConstruction(background, 1);
    if (CConstructionSprite* sprite = GetConstructionSprite(background, 1)) {
      int32_t cgWidth = 0, cgHeight = 0;
      const std::string& cg = m_model.GetBackgroundCGName();
      // A background CG makes the surface at least the box size and copies the CG in. Without one
      // the box is filled with colour 1 when read-only, else colour 0, and colour 2 draws an outer
      // frame plus one inset by a pixel.
      if (!cg.empty() && cgmanager::GetCGSize(cg, cgWidth, cgHeight)) {
        sprite->AddCreateSurface(std::max(w, cgWidth), std::max(h, cgHeight));
        sprite->AddCGPartCopy(cg, cgWidth, cgHeight, cgWidth, cgHeight);
      } else {
        const STextBoxColour& fill = m_model.GetColour(m_model.IsReadOnly() ? 1 : 0);
        const STextBoxColour& frame = m_model.GetColour(2);
        sprite->AddCreateSurface(w, h);
        sprite->AddFill(w, h, fill.rgb[0], fill.rgb[1], fill.rgb[2]);
        sprite->AddRectangle(1, 1, w - 2, h - 2, frame.rgb[0], frame.rgb[1], frame.rgb[2]);
        sprite->AddRectangle(0, 0, w, h, frame.rgb[0], frame.rgb[1], frame.rgb[2]);
      }
    }
    BuildConstruction(background, 1);
    CGUIPartsView& caret = PartsViewOf(*m_caret);
    ClearConstruction(caret, 1);
    if (CConstructionSprite* sprite = GetConstructionSprite(caret, 1)) {
      const common::SColor& colour = m_model.GetTextProperty().color;
      // The caret is a one-pixel-wide, line-high opaque bar in the text colour.
      sprite->AddCreateSurface(1, lineHeight);
      sprite->AddFillWithAlpha(1, lineHeight, colour.r, colour.g, colour.b, 255);
    }
    BuildConstruction(caret, 1);
  }
  int32_t textWidth = 0, textHeight = 0;
  // The whole text is measured to give the bars their totals.
  MeasureTextEditLines(m_model.GetTextProperty(), m_model.GetText(), m_model.GetCharSpacing(), m_model.GetLineSpacing(),
                       textWidth, textHeight);
  CGUIScrollbarView& vbar = VScrollbar();
  CGUIScrollbarView& hbar = HScrollbar();
  vbar.Model().SetCGName(m_model.GetVScrollbarCGName());
  hbar.Model().SetCGName(m_model.GetHScrollbarCGName());
  int32_t thickness[2] = {0, 0};
  // A shown bar takes its thickness from its background CG's width (vertical) or height
  // (horizontal), or 16 when it has none. A hidden bar keeps 0, so the other bar spans the full
  // side; e.g. only the vertical bar shown with no CG gives a 16 x h vertical bar.
  for (int32_t index = 0; index < 2; ++index) {
    if (!m_model.IsScrollbarShown(index))
      continue;
    CGUIScrollbarView& bar = index == 0 ? vbar : hbar;
    int32_t cgWidth = 0, cgHeight = 0;
    const std::string cg = bar.GetBackgroundCGName();
    if (cg.empty() || !cgmanager::GetCGSize(cg, cgWidth, cgHeight))
      cgWidth = cgHeight = 0;
    thickness[index] = index == 0 ? cgWidth : cgHeight;
    if (thickness[index] == 0)
      thickness[index] = kMultiTextBoxBarThickness;
  }
  const int32_t vT = thickness[0];
  const int32_t hT = thickness[1];
  m_vbar->Model().shown = m_model.IsScrollbarShown(0);
  vbar.SetSize(vT, MultiTextBoxSaturate(int64_t(h) - hT));
  vbar.Model().SetPrevSize(vT);
  vbar.Model().SetNextSize(vT);
  vbar.SetTotal(textHeight);
  vbar.SetDisplay(MultiTextBoxSaturate(int64_t(h) - m_model.GetPadding(1) - m_model.GetPadding(0) - hT));
  m_hbar->Model().shown = m_model.IsScrollbarShown(1);
  hbar.SetSize(MultiTextBoxSaturate(int64_t(w) - vT), hT);
  hbar.Model().SetPrevSize(hT);
  hbar.Model().SetNextSize(hT);
  hbar.SetTotal(textWidth);
  hbar.SetDisplay(MultiTextBoxSaturate(int64_t(w) - m_model.GetPadding(3) - m_model.GetPadding(2) - vT));
  // Applied only once after a load or EX read, now that the bars have their totals and display
  // lengths.
  if (m_restoreScroll) {
    m_restoreScroll = false;
    vbar.Model().SetScrollPos(m_model.GetScrollPos(0));
    hbar.Model().SetScrollPos(m_model.GetScrollPos(1));
  }
  m_background->Model().clickAllowed = true;
}

void CGUIMultiTextBoxView::UpdateText(const SPartsDrawState& state) {
  // The caret is hidden every update and shown again only when focused, inside the area and in the
  // blink's on half.
  m_caret->Model().shown = false;
  if (state.shown) {
    // A text set from outside, different from the edited one, moves the caret to its start.
    if (m_model.GetText() != EditText())
      MoveEditToStart(m_model.GetText());
    const int32_t w = m_model.GetWidth();
    const int32_t h = m_model.GetHeight();
    int32_t x0 = 0, y0 = 0;
    GetWidgetOriginOffset(GetOwner().Model().originMode, w, h, x0, y0);
    const CGUIModel& owner = GetOwner().Model();
    // Every sub-part takes the owner's mipmap, its third and fourth sound names, pointer
    // pass-through and swipe mode each update.
    m_set.ForEach([&](CGUIComponent& part) {
      CGUIModel& model = part.Model();
      model.mipmap = owner.mipmap;
      model.soundNames[2] = owner.soundNames[2];
      model.soundNames[3] = owner.soundNames[3];
      model.pointerPassesThrough = owner.pointerPassesThrough;
      model.swipeMode = owner.swipeMode;
    });
    m_background->Model().x = float(x0);
    m_background->Model().y = float(y0);
    m_text->Model().x = float(int64_t(x0) + m_model.GetPadding(2));
    m_text->Model().y = float(int64_t(y0) + m_model.GetPadding(0));
    // The vertical bar is pinned to the right edge and the horizontal bar to the bottom edge,
    // using each bar's current size.
    m_vbar->Model().x = float(int64_t(x0) + w - VScrollbar().GetWidth(1));
    m_vbar->Model().y = float(y0);
    m_hbar->Model().x = float(x0);
    m_hbar->Model().y = float(int64_t(y0) + h - HScrollbar().GetHeight(1));
    if (IsFocused() && GetOwner().IsInActiveController()) {
      PlaceCaret();
      int32_t cx = 0, cy = 0;
      GetCaretOffset(cx, cy);
      int32_t left = 0, top = 0, right = 0, bottom = 0;
      GetTextArea(left, top, right, bottom);
      const int64_t lineHeight = GetLineHeight();
      // The caret counts as inside unless it is wholly right of, left of, below or above the text
      // area.
      const bool inside = !(cx > right || left > int64_t(cx) + 1 || cy >= bottom || top >= lineHeight + cy);
      m_caret->Model().shown = inside && (m_blink % 1000) < 500;
      // The input method gets the font's cell size scaled to display pixels.
      m_input.SetFont(m_model.GetTextProperty().fontType,
                      int32_t(float(m_model.GetTextProperty().GetCellSize()) * systemservice::GetDisplayScale()));
      TakeInput();
      if (m_scrollToCaret) {
        m_scrollToCaret = false;
        ScrollToCaret();
      }
    }
    CTextSprite* sprite = PartsViewOf(*m_text).GetTextSprite(1);
    // The composition being typed is drawn at the caret until it is
    // committed; it is not the box's text.
    const std::string composition =
        IsFocused() && GetOwner().IsInActiveController() ? m_input.Composition() : std::string();
    // A pending composition is drawn between the text before and after the caret.
    const std::string shown = composition.empty() ? EditText() : m_before + composition + m_after;
    if (sprite != nullptr && sprite->GetText() != shown)
      sprite->SetText(shown);
    UpdateHighlight();
    if (sprite != nullptr)
      sprite->SetTextRect(std::max(HScrollbar().GetScrollPos(), 0), std::max(VScrollbar().GetScrollPos(), 0),
                          std::max(GetVisibleWidth(), 0), std::max(GetVisibleHeight(), 0));
    // Writing back lets the model, and so a later save, follow the edits and scrolling.
    m_model.SetText(EditText());
    m_model.SetScrollPos(VScrollbar().GetScrollPos(), HScrollbar().GetScrollPos());
  }
  // Checked outside the shown branch, so a text change is reported even while the box is hidden.
  const std::string text = EditText();
  if (text != m_lastReported) {
    SChangedEventArgs changed;
    m_subject.Notify(changed);
    m_lastReported = text;
  }
}

void CGUIMultiTextBoxView::PlaceComposition() {
  // Places the composition window at the caret in screen pixels, clamped into the visible text
  // area.
  const float scale = systemservice::GetDisplayScale();
  float originX = 0.0f, originY = 0.0f;
  GetOwner().GetScreenOrigin(originX, originY);
  const float x = (originX + m_caret->Model().x) * scale;
  const float y = (originY + m_caret->Model().y) * scale;
  float left = 0.0f, top = 0.0f;
  GetOwner().GetScreenTopLeft(left, top, GetOwner().GetDrawState(), 1);
  left *= scale;
  top *= scale;
  const float width = float(GetVisibleWidth()) * scale;
  const float height = float(GetVisibleHeight()) * scale;
  m_input.SetPosition(int32_t(std::max(left, std::min(x, left + width))),
                      int32_t(std::max(top, std::min(y, top + height))));
}

void CGUIMultiTextBoxView::TakeInput() {
  // A read-only box drops what was typed, and the collection is cleared either way.
  if (!m_model.IsReadOnly()) {
    const std::string typed = m_input.TakeCollected();
    if (!typed.empty())
      Insert(typed);
  }
  m_input.ClearCollected();
}

void CGUIMultiTextBoxView::UpdateHighlight() {
  const STextBoxColour& colour = m_model.GetColour(3);
  ShowSelectionHighlight(PartsViewOf(*m_text).GetTextSprite(1), IsFocused(), colour.rgb[0], colour.rgb[1],
                         colour.rgb[2]);
}

void CGUIMultiTextBoxView::SetCaretFromMouse() {
  int32_t mouseX = 0, mouseY = 0;
  ReadInputPointer(mouseX, mouseY);
  float originX = 0.0f, originY = 0.0f;
  GetOwner().GetScreenOrigin(originX, originY);
  int32_t x0 = 0, y0 = 0;
  GetWidgetOriginOffset(GetOwner().Model().originMode, m_model.GetWidth(), m_model.GetHeight(), x0, y0);
  // The pointer is turned into text coordinates by removing the screen origin, the origin-mode
  // offset and the left and top padding.
  const int64_t x = int64_t(systemservice::WindowToViewInt(mouseX)) - int64_t(originX) - x0 - m_model.GetPadding(2);
  const int64_t y = int64_t(systemservice::WindowToViewInt(mouseY)) - int64_t(originY) - y0 - m_model.GetPadding(0);
  const textsurface::CTextSurfaceProperty& property = m_model.GetTextProperty();
  const int64_t lineHeight = GetLineHeight();
  const int64_t pitch = lineHeight + m_model.GetLineSpacing();
  // A character is passed while the pointer lies more than a quarter line beyond its start, or
  // while the pointer is below the current line's bottom (one pitch plus that quarter, less the
  // vertical scroll).
  const int64_t q = lineHeight / 4;
  const int64_t hpos = HScrollbar().GetScrollPos();
  int64_t cx = -hpos;
  int64_t lineBottom = pitch + q - VScrollbar().GetScrollPos();
  std::string rest = EditText();
  m_before.clear();
  m_after.clear();
  while (!rest.empty() && (q + cx < x || lineBottom < y)) {
    std::string character = PopFirstSJISChar(rest);
    if (character.empty())
      break;
    // A newline on the pointer's line stops the walk, so a click past a line's end lands at that
    // line's end.
    if (character == "\n" && lineBottom >= y) {
      rest.insert(0, character);
      break;
    }
    m_before += character;
    if (character == "\n") {
      lineBottom += pitch;
      cx = -hpos;
    } else {
      const int32_t drawn = TextEditCharWidth(property, character);
      cx += drawn + int64_t(m_model.GetCharSpacing());
    }
  }
  m_after = rest;
}

// ---- caret moves -------------------------------------------------------------------------

void CGUIMultiTextBoxView::SetCaretByte(size_t position) {
  // The position is clamped to the text length.
  std::string text = EditText();
  position = std::min(position, text.size());
  m_before = text.substr(0, position);
  m_after = text.substr(position);
}

void CGUIMultiTextBoxView::CaretUp() {
  // Keeps the byte column on the line above, or goes to that line's end when it is shorter; e.g.
  // in "abcd\nxy" with the caret after "xy", n is 4, col is 3 and p is -1, so the caret moves to
  // byte 2. A column that lands inside a two-byte character moves one byte forward. With no
  // newline before the caret nothing moves.
  const size_t n = m_before.rfind('\n');
  if (n == std::string::npos)
    return;
  const std::string text = EditText();
  const size_t col = m_before.size() - n;
  const size_t above = n == 0 ? std::string::npos : text.rfind('\n', n - 1);
  const int64_t p = above == std::string::npos ? -1 : int64_t(above);
  size_t position = int64_t(col) < int64_t(n) - p ? size_t(p + int64_t(col)) : n;
  if (SplitsSJISChar(text, size_t(p + 1), position))
    ++position;
  SetCaretByte(position);
}

void CGUIMultiTextBoxView::CaretDown() {
  // Same column on the next line, or its end when it is shorter; e.g. in "ab\ncd" with the caret
  // at 1, col is 2, a is 2 and e is 5, giving byte 4. With no newline after the caret nothing
  // moves.
  const std::string text = EditText();
  const size_t i = m_before.size();
  const size_t before = m_before.rfind('\n');
  const int64_t p = before == std::string::npos ? -1 : int64_t(before);
  const int64_t col = int64_t(i) - p;
  const size_t a = text.find('\n', i);
  if (a == std::string::npos)
    return;
  size_t e = text.find('\n', a + 1);
  if (e == std::string::npos)
    e = text.size();
  size_t position;
  if (col >= int64_t(e - a)) {
    position = e;
  } else {
    position = a + size_t(col);
    if (SplitsSJISChar(text, a + 1, position))
      ++position;
  }
  SetCaretByte(position);
}

void CGUIMultiTextBoxView::LineHome() {
  // Moves the current line's part before the caret into m_after, leaving the newline in m_before.
  const size_t n = m_before.rfind('\n');
  const size_t start = n == std::string::npos ? 0 : n + 1;
  if (start >= m_before.size())
    return;
  m_after.insert(0, m_before.substr(start));
  m_before.erase(start);
}

void CGUIMultiTextBoxView::LineEnd() {
  // Moves the text up to, but not including, the next newline, or all of m_after when there is
  // none.
  const size_t end = std::min(m_after.find('\n'), m_after.size());
  m_before += m_after.substr(0, end);
  m_after.erase(0, end);
}

void CGUIMultiTextBoxView::Insert(const std::string& text) {
  // Insertion is held to the model's maximum character count, and the box scrolls to the caret on
  // the next focused update.
  InsertText(text, m_model.GetMaxChars());
  m_scrollToCaret = true;
}

// ---- events ---------------------------------------------------------------------------------

void CGUIMultiTextBoxView::OnEvent(IEventSender* sender, const IEventArgs& args) {
  const int32_t type = args.GetEventType();
  if (type == kEventMouseWheel) {
    const auto& wheel = static_cast<const SMouseWheelEventArgs&>(args);
    CGUIScrollbarModel& vertical = VScrollbar().Model();
    // Each wheel notch moves three lines; e.g. one backward notch at line height 20 scrolls down
    // by 60.
    const int64_t moved = (int64_t(wheel.backward) - wheel.forward) * GetLineHeight() * 3;
    vertical.SetScrollPos(MultiTextBoxSaturate(int64_t(vertical.GetScrollPos()) + moved));
    m_subject.Notify(args);
    return;
  }
  // Every event is forwarded to the subject before it is handled; non-key events end there.
  m_subject.Notify(args);
  int32_t key = 0;
  switch (type) {
    case kEventKeyTrigger:
      key = static_cast<const SKeyTriggerEventArgs&>(args).key;
      break;
    case kEventKeyDown:
      key = static_cast<const SKeyDownEventArgs&>(args).key;
      break;
    case kEventKeyPress:
      key = static_cast<const SKeyPressEventArgs&>(args).key;
      break;
    case kEventKeyUp:
      key = static_cast<const SKeyUpEventArgs&>(args).key;
      break;
    default:
      return;
  }
  // The sender is compared with the bars' subjects so that clicks on a bar do not move the caret.
  const bool fromScrollbar = static_cast<IEventSender*>(&m_vbar->Subject()) == sender ||
                             static_cast<IEventSender*>(&m_hbar->Subject()) == sender;
  HandleKey(type, key, fromScrollbar);
}

void CGUIMultiTextBoxView::HandleKey(int32_t type, int32_t key, bool fromScrollbar) {
  if (key == kTextEditKeyLeftButton && fromScrollbar)
    return;
  // While the input method is busy only a Shift release is tracked, so Shift cannot stay stuck
  // after composing.
  if (IsFocused() && m_input.IsBusy()) {
    if (type == kEventKeyUp && key == kTextEditKeyShift)
      m_shift = false;
    return;
  }
  const bool readOnly = m_model.IsReadOnly();
  switch (type) {
    case kEventKeyTrigger:
      // A left click without Shift opens input, places the caret under the pointer and starts a
      // new selection there; with Shift the anchor stays and the click extends the selection.
      if (key == kTextEditKeyLeftButton && !m_shift) {
        m_input.Open(m_model.GetText().empty());
        SetCaretFromMouse();
        m_anchor = CaretIndex();
      }
      return;
    case kEventKeyDown:
      if (key == kTextEditKeyLeftButton) {
        SetCaretFromMouse();
        m_scrollToCaret = true;
      } else if (key == kTextEditKeyShift) {
        // The anchor is set only when there is no selection, so Shift grows an existing selection
        // from its old anchor.
        if (!HasSelection())
          m_anchor = CaretIndex();
        m_shift = true;
      } else if (key == kTextEditKeyControl) {
        m_control = true;
      } else if (IsTextEditBlinkKey(key, true)) {
        m_blink = 0;
        m_scrollToCaret = true;
      }
      return;
    case kEventKeyPress: {
      bool moved = false;
      bool caretKey = true;
      switch (key) {
        case kTextEditKeyLeft:
          moved = CaretLeft();
          break;
        case kTextEditKeyRight:
          moved = CaretRight();
          break;
        case kTextEditKeyUp:
          if ((moved = CaretIndex() > 0))
            CaretUp();
          break;
        case kTextEditKeyDown:
          if ((moved = !m_after.empty()))
            CaretDown();
          break;
        case kTextEditKeyHome:
          if ((moved = CaretIndex() > 0)) {
            if (m_control)
              CaretHome();
            else
              LineHome();
          }
          break;
        case kTextEditKeyEnd:
          if ((moved = !m_after.empty())) {
            if (m_control)
              CaretEnd();
            else
              LineEnd();
          }
          break;
        default:
          caretKey = false;
          break;
      }
      // A caret move without Shift drops the selection, while with Shift it extends it.
      if (caretKey && moved && !m_shift)
        ClearSelection();
      if (!caretKey) {
        switch (key) {
          case kTextEditKeyBackspace:
            if (!readOnly)
              DeleteBackward();
            break;
          case kTextEditKeyDelete:
            if (!readOnly)
              DeleteForward();
            break;
          case kTextEditKeyEnter:
            if (!readOnly)
              Insert("\n");
            break;
          case kTextEditKeyC:
            if (m_control)
              Copy(true);
            break;
          case kTextEditKeyX:
            if (m_control && !readOnly)
              Cut(true);
            break;
          case kTextEditKeyV:
            if (m_control && !readOnly) {
              Paste(true, m_model.GetMaxChars());
              m_scrollToCaret = true;
            }
            break;
          case kTextEditKeyA:
            if (m_control)
              SelectAll();
            break;
          case kTextEditKeyLeftButton:
            m_blink = 0;
            break;
          default:
            break;
        }
      }
      // Every key press except the left button scrolls the caret into view at once.
      if (key != kTextEditKeyLeftButton)
        ScrollToCaret();
      return;
    }
    case kEventKeyUp:
      // Releasing the button or Shift with the caret back on the anchor drops the empty selection.
      if ((key == kTextEditKeyLeftButton || key == kTextEditKeyShift) && m_anchor == CaretIndex())
        ClearSelection();
      if (key == kTextEditKeyControl)
        m_control = false;
      if (key == kTextEditKeyShift)
        m_shift = false;
      return;
    default:
      return;
  }
}

}  // namespace partsengine
