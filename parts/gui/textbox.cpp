/*
 * A text box keeps its size, font, text, maximum character count, four colours, CG name and input
 * state in a model whose setters flag changes, and it draws through three sub-parts: background,
 * text and caret. Update rebuilds the background and caret surfaces when the model changed.
 * UpdateText then copies outside changes of the model's text into the edit buffer, positions the
 * sub-parts, scrolls so the caret stays visible, feeds the input method, and writes the edit text
 * back to the model. RaiseChangedFixed ends each update with Changed or a pending Fixed. Key
 * events reach HandleKey, which edits the buffer split at the caret. The spin box shares the
 * colour record helpers.
 */
#include "parts/gui/textbox.h"

#include <algorithm>
#include <cmath>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "media/cg/cgmanager.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/inputsource.h"
#include "parts/core/partsview.h"
#include "parts/gui/widgetfaces.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

namespace {

// Pixels between the box's edge and its text.
constexpr int32_t kTextBoxInset = 3;

bool ReadTextBoxFlag(fileimage::CFileImageAnalyser& reader, bool& flag) {
  // Only a byte of exactly 1 reads as true; the flag is untouched when the read fails.
  uint8_t byte = 0;
  if (!reader.ReadU8(byte))
    return false;
  flag = byte == 1;
  return true;
}

int32_t TextBoxCeilToInt(float value) {
  // Rounds up and saturates: 2.3 gives 3, 3e10 gives INT32_MAX, and NaN fails the first test and
  // gives INT32_MIN. The bounds are written as 2^31 because INT32_MAX has no exact float.
  const float up = std::ceil(value);
  if (!(up > -2147483648.0f))
    return INT32_MIN;
  if (!(up < 2147483648.0f))
    return INT32_MAX;
  return int32_t(up);
}

}  // namespace

// ===========================================================================
// Shared record helpers
// ===========================================================================

const std::string& TextBoxColourKey(int32_t index) {
  // Only the low two bits select the key, so index 4 names the same key as 0.
  switch (index & 3) {
    case 0:
      return SJIS("背景色");
    case 1:
      return SJIS("読み取り専用背景色");
    case 2:
      return SJIS("枠色");
    default:
      return SJIS("選択色");
  }
}

void WriteTextBoxColours(fileimage::CFileImageMaker& writer, const STextBoxColour (&colours)[4]) {
  // Twelve int32 values are written: each colour in index order, as red, green, blue.
  for (const STextBoxColour& colour : colours) {
    for (int32_t channel : colour.rgb)
      writer.WriteInt32(channel);
  }
}

bool ReadTextBoxColours(fileimage::CFileImageAnalyser& reader, STextBoxColour (&colours)[4]) {
  for (STextBoxColour& colour : colours) {
    for (int32_t& channel : colour.rgb) {
      // A short read stops at once, with the earlier colours already overwritten.
      if (!reader.ReadInt32(channel))
        return false;
    }
  }
  return true;
}

void ReadTextBoxColoursEX(const common::CEXTreeReader& tree, STextBoxColour (&colours)[4]) {
  // There is one default per colour, used for all three channels and matching the model's starting
  // colours. A missing key or element takes it.
  static constexpr int32_t kDefaults[4] = {255, 150, 100, 200};
  for (int32_t i = 0; i < 4; ++i) {
    const common::CEXArrayReader array(tree.GetArray(TextBoxColourKey(i)));
    for (int32_t c = 0; c < 3; ++c)
      colours[i].rgb[c] = array.GetInt(c, kDefaults[i]);
  }
}

void DumpTextBoxColours(CDumpWriter& writer, const STextBoxColour (&colours)[4]) {
  // Each colour is dumped as a three-int row under its key, the layout ReadTextBoxColoursEX reads
  // back.
  for (int32_t i = 0; i < 4; ++i)
    writer.WriteInts(TextBoxColourKey(i), {colours[i].rgb[0], colours[i].rgb[1], colours[i].rgb[2]});
}

// ===========================================================================
// The model
// ===========================================================================

CTextBoxModelBase::CTextBoxModelBase(int32_t width, int32_t height, int32_t fontSize) {
  m_face.width = width;
  m_face.height = height;
  // GetDrawProperty recomputes the drawn font size from the height, so this size matters only to
  // what is saved and dumped.
  m_face.textProperty.Construct(0, fontSize, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0);
}

void CTextBoxModelBase::SetSize(int32_t width, int32_t height) { m_face.SetSize(width, height, m_changed); }

void CTextBoxModelBase::SetTextProperty(const textsurface::CTextSurfaceProperty& property) {
  m_face.SetTextProperty(property, m_changed);
}

void CTextBoxModelBase::SetReadOnly(bool readOnly) { SetWidgetField(m_readOnly, readOnly, m_changed); }

void CTextBoxModelBase::SetText(const std::string& text) {
  // Equality is tested before truncation, so a long text that cuts down to the stored one still
  // marks the model changed.
  if (text == m_text)
    return;
  m_text = text;
  TruncateSJISString(m_text, m_maxChars);
  m_changed = true;
}

void CTextBoxModelBase::SetMaxChars(int32_t count) {
  if (count == m_maxChars)
    return;
  m_maxChars = count;
  // Lowering the maximum cuts the stored text at once.
  TruncateSJISString(m_text, m_maxChars);
  m_changed = true;
}

void CTextBoxModelBase::SetColour(int32_t index, int32_t red, int32_t green, int32_t blue) {
  SetWidgetField(m_colours[index & 3], STextBoxColour{{red, green, blue}}, m_changed);
}

void CTextBoxModelBase::SetCharSpacing(int32_t spacing) { m_face.SetCharSpacing(spacing, m_changed); }

CGUITextBoxModel::CGUITextBoxModel() : CTextBoxModelBase(200, 30, 24) {}

void CGUITextBoxModel::SetCGName(const std::string& name) { m_face.SetCGName(name, m_changed); }

bool CGUITextBoxModel::Save(fileimage::CFileImageMaker& writer) const {
  using P = EWidgetFacePiece;
  // The order is size and font, read-only, text, maximum characters, colours, CG name and spacing,
  // and the input state last; Load reads the same order.
  m_face.Save(writer, {P::kSize, P::kFont});
  writer.WriteBool(m_readOnly);
  writer.WriteCString(m_text);
  writer.WriteInt32(m_maxChars);
  WriteTextBoxColours(writer, m_colours);
  m_face.Save(writer, {P::kCGName, P::kCharSpacing});
  writer.WriteBool(m_inputState);
  return true;
}

bool CGUITextBoxModel::Load(int32_t, fileimage::CFileImageAnalyser& reader) {
  using P = EWidgetFacePiece;
  if (!m_face.Load(reader, {P::kSize}))
    return false;
  // The text look is stored only whole.
  textsurface::CTextSurfaceProperty property;
  if (!ReadWidgetFont(reader, property))
    return false;
  m_face.textProperty = property;
  // A failure here leaves the fields read so far already changed.
  if (!ReadTextBoxFlag(reader, m_readOnly) || !reader.ReadCString(m_text) || !reader.ReadInt32(m_maxChars) ||
      !ReadTextBoxColours(reader, m_colours))
    return false;
  if (!m_face.Load(reader, {P::kCGName, P::kCharSpacing}) || !ReadTextBoxFlag(reader, m_inputState))
    return false;
  // The text is cut to the loaded maximum in case the record holds more than it allows.
  TruncateSJISString(m_text, m_maxChars);
  m_changed = true;
  return true;
}

const WidgetKeys<CGUITextBoxModel>& CGUITextBoxModel::Keys() {
  using M = CGUITextBoxModel;
  using K = SWidgetKeyRows<M>;
  using F = SWidgetFaceRows<M, &M::m_face>;
  // The table is built once, on the first call, and is shared by Dump and ReadEX for every text
  // box; the font row depends on the Size row coming first.
  static const WidgetKeys<M> keys = {
      F::Size(200, 30),
      // The font size defaults to the height read above less 6.
      K::CustomKey(
          std::string(),
          [](const M& model, CDumpWriter& writer, const SWidgetKey<M>&, const SWidgetKeyContext&) {
            DumpWidgetFont(writer, model.m_face.textProperty);
          },
          [](M& model, const common::CEXTreeReader& tree, const SWidgetKey<M>&, const SWidgetKeyContext&) {
            // With height 30 the default font size is 24, the same as the constructor's.
            ReadWidgetFontEX(tree, model.m_face.textProperty, model.m_face.height - 6, 0);
          }),
      K::BoolKey<&M::m_readOnly>(WidgetReadOnlyKey(), 0),
      K::StringKey<&M::m_text>(WidgetTextKey()),
      K::IntKey<&M::m_maxChars>(WidgetMaxCharsKey(), 2000),
      K::FieldKey<&M::m_colours, &DumpTextBoxColours, &ReadTextBoxColoursEX>(),
      F::CGName<&M::SetCGName>(),
      F::CharSpacing(),
      K::BoolKey<&M::m_inputState>(SJIS("入力状態"), 1),
  };
  return keys;
}

bool CGUITextBoxModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

bool CGUITextBoxModel::ReadEX(const common::CEXTreeReader& tree) {
  ReadWidgetKeys(Keys(), *this, tree);
  TruncateSJISString(m_text, m_maxChars);
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateTextBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  return new CGUITextBoxView(context, registry, owner);
}

// The sub-parts are added as background, text and caret; Rebuild sets their kinds.
CGUITextBoxView::CGUITextBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeTextBox, context, registry, owner, {kEventScroll, kEventChangedFlg, kEventSelected}),
      m_background(AddSubPart()),
      m_text(AddSubPart()),
      m_caret(AddSubPart()) {}

void CGUITextBoxView::GetSize(int32_t& width, int32_t& height, int32_t) const {
  // Negative sizes count as 0, and a CG larger than the box raises the reported width or height.
  // An empty name or a failed size lookup reports the model size alone.
  width = std::max(m_model.GetWidth(), 0);
  height = std::max(m_model.GetHeight(), 0);
  if (m_model.GetCGName().empty())
    return;
  int32_t cgWidth = 0, cgHeight = 0;
  if (!cgmanager::GetCGSize(m_model.GetCGName(), cgWidth, cgHeight))
    return;
  width = std::max(width, cgWidth);
  height = std::max(height, cgHeight);
}

textsurface::CTextSurfaceProperty CGUITextBoxView::GetDrawProperty() const {
  textsurface::CTextSurfaceProperty property = m_model.GetTextProperty();
  // The drawn size ignores the model's font size. It is the box height less 6, rounded up to even,
  // less twice the thicker of weight and edge. Height 30 with weight 1.2 gives 24, a thickness of
  // 2 and a size of 20; height 31 gives 26 less 4, which is 22.
  int64_t size = int64_t(GetHeight(1)) - 6;
  size += size & 1;
  const int64_t thick = std::max(TextBoxCeilToInt(property.weight), TextBoxCeilToInt(property.edgeWidth));
  size -= 2 * thick;
  property.fontSize = int32_t(std::clamp<int64_t>(size, INT32_MIN, INT32_MAX));
  return property;
}

bool CGUITextBoxView::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  m_subject.MarkCreatedSent();
  if (!m_model.Load(version, reader))
    return false;
  // The edit buffer is reset to the loaded text, and that text is recorded as reported, so the
  // load raises no Changed.
  MoveEditToStart(m_model.GetText());
  m_lastReported = m_model.GetText();
  return true;
}

bool CGUITextBoxView::ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) {
  m_subject.MarkCreatedSent();
  if (!m_model.ReadEX(tree))
    return false;
  // As in Load, the text read raises no Changed.
  MoveEditToStart(m_model.GetText());
  m_lastReported = m_model.GetText();
  return true;
}

void CGUITextBoxView::SetInputState(bool on) {
  // Opening is told whether the text is empty; the model keeps the state so BeginTextInput can
  // reopen it.
  if (on)
    m_input.Open(m_model.GetText().empty());
  else
    m_input.Close();
  m_model.SetInputState(on);
}

void CGUITextBoxView::BeginTextInput() {
  // A blink count of 0 shows the caret at once, since the caret shows for the first 500 of every
  // 1000.
  m_blink = 0;
  m_input.BeginCollect();
  if (m_model.GetInputState())
    m_input.Open(m_model.GetText().empty());
  else
    m_input.Close();
}

void CGUITextBoxView::EndTextInput() {
  // Losing focus raises Fixed at once. It then closes input, discards collected input, and resets
  // the selection, Shift and Control, so a modifier held at that moment does not stay set.
  SFixedEventArgs fixed;
  m_subject.Notify(fixed);
  m_input.Close();
  m_input.EndCollect();
  m_input.ClearCollected();
  ClearSelection();
  m_shift = false;
  m_control = false;
}

void CGUITextBoxView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  // Extra size grows the model and forces a rebuild before the text is laid out.
  if (extraWidth != 0 || extraHeight != 0) {
    m_model.SetSize(GrowWidgetExtent(m_model.GetWidth(), extraWidth),
                    GrowWidgetExtent(m_model.GetHeight(), extraHeight));
    m_model.SetChanged(true);
  }
  m_blink = AdvanceCaretBlink(m_blink, elapsed);
  m_set.UpdateMouseOver();
  if (m_model.IsChanged())
    Rebuild();
  UpdateText(state);
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  NotifyCreated();
}

void CGUITextBoxView::Rebuild() {
  m_model.SetChanged(false);
  const int32_t width = m_model.GetWidth();
  const int32_t height = m_model.GetHeight();
  // Surfaces are built only for a positive width and height; the sub-part kinds below are set in
  // every case.
  if (width > 0 && height > 0) {
    m_background->SetType(kPartsTypeLowLevel, 1);
    m_caret->SetType(kPartsTypeLowLevel, 1);
    CGUIPartsView& background = PartsViewOf(*m_background);
    ClearConstruction(background, 1);
    int32_t cgWidth = 0, cgHeight = 0;
    const std::string& cg = m_model.GetCGName();
    // When the CG's size is known, the background is that CG copied onto a surface of at least the
    // box size, with no fill or frame. Otherwise the background is filled with the read-only or
    // normal colour.
    if (!cg.empty() && cgmanager::GetCGSize(cg, cgWidth, cgHeight)) {
      if (CConstructionSprite* sprite = GetConstructionSprite(background, 1)) {
        sprite->AddCreateSurface(std::max(width, cgWidth), std::max(height, cgHeight));
        sprite->AddCGPartCopy(cg, cgWidth, cgHeight, cgWidth, cgHeight);
      }
    } else {
      ConstructionCreatePixelSurface(background, width, height, 1);
      if (CConstructionSprite* sprite = GetConstructionSprite(background, 1)) {
        const STextBoxColour& fill = m_model.GetColour(m_model.IsReadOnly() ? 1 : 0);
        const STextBoxColour& frame = m_model.GetColour(2);
        sprite->AddFill(width, height, fill.rgb[0], fill.rgb[1], fill.rgb[2]);
        // Two rectangles one pixel apart draw a two-pixel frame over the fill.
        sprite->AddRectangle(1, 1, width - 2, height - 2, frame.rgb[0], frame.rgb[1], frame.rgb[2]);
        sprite->AddRectangle(0, 0, width, height, frame.rgb[0], frame.rgb[1], frame.rgb[2]);
      }
    }
    BuildConstruction(background, 1);
    CGUIPartsView& caret = PartsViewOf(*m_caret);
    ClearConstruction(caret, 1);
    // The caret is one pixel wide and 6 pixels shorter than the box, in the text colour.
    ConstructionCreatePixelSurface(caret, 1, GetHeight(1) - 6, 1);
    if (CConstructionSprite* sprite = GetConstructionSprite(caret, 1)) {
      const common::SColor& colour = m_model.GetTextProperty().color;
      sprite->AddFill(1, GetHeight(1) - 6, colour.r, colour.g, colour.b);
    }
    BuildConstruction(caret, 1);
  }
  m_background->SetType(kPartsTypeLowLevel, 1);
  m_text->SetType(kPartsTypeLowLevel, 1);
  m_caret->SetType(kPartsTypeLowLevel, 1);
  // Clicks are allowed on the background, while UpdateText lets the pointer pass through the text
  // and the caret.
  m_background->Model().clickAllowed = true;
}

void CGUITextBoxView::CopyOwnerSettings() {
  const CGUIModel& owner = GetOwner().Model();
  // Called on every shown update, so later changes to the owner follow.
  m_set.ForEach([&](CGUIComponent& part) {
    CGUIModel& model = part.Model();
    model.mipmap = owner.mipmap;
    model.soundNames[2] = owner.soundNames[2];
    model.soundNames[3] = owner.soundNames[3];
    model.pointerPassesThrough = owner.pointerPassesThrough;
    model.swipeMode = owner.swipeMode;
  });
}

int32_t CGUITextBoxView::MeasureText(const std::string& text, bool dropLastSpacing) const {
  if (text.empty())
    return 0;
  const textsurface::CTextSurfaceProperty property = GetDrawProperty();
  const int64_t spacing = m_model.GetCharSpacing();
  int64_t width = 0;
  // Each SJIS character adds its drawn width plus the spacing, and dropLastSpacing removes the
  // spacing after the last one. For "ab" with widths 10 and 11 and spacing 2, the result is 25, or
  // 23 with the spacing dropped.
  for (size_t i = 0; i < text.size();) {
    const size_t length = SJISCharOffset(text.substr(i), 1);
    const int32_t drawn = TextEditCharWidth(property, text.substr(i, length));
    width += drawn + spacing;
    i += length;
  }
  if (dropLastSpacing)
    width -= spacing;
  // The result is clamped to half the int32 range so that sums with the scroll and offsets stay in
  // range.
  return int32_t(std::clamp<int64_t>(width, INT32_MIN / 2, INT32_MAX / 2));
}

void CGUITextBoxView::ClampScroll(int32_t width) {
  const int64_t w = width;
  const int64_t boxWidth = GetWidth(1);
  int64_t scroll = m_scroll;
  // w is the caret's distance from the text start. A caret left of the box scrolls so it sits at
  // 3, and one past the last column scrolls to boxWidth - 7. Box 100, caret 150 and scroll 0: 151
  // exceeds 94, so the scroll becomes -57 and the caret sits at 93.
  if (scroll + w < 0)
    scroll = 3 - w;
  if (boxWidth - 6 < scroll + w + 1)
    scroll = boxWidth - 7 - w;
  // The scroll never goes positive.
  scroll = std::min<int64_t>(scroll, 0);
  m_scroll = int32_t(std::max<int64_t>(scroll, INT32_MIN / 2));
}

void CGUITextBoxView::OnRangeRemoved(const std::string& removed) {
  // Removing text shifts the scroll right by the removed width, without the trailing spacing when
  // nothing follows the caret; UpdateText's ClampScroll bounds the result.
  const int64_t scroll = int64_t(m_scroll) + MeasureText(removed, m_after.empty());
  m_scroll = int32_t(std::clamp<int64_t>(scroll, INT32_MIN / 2, INT32_MAX / 2));
}

void CGUITextBoxView::SetCaretFromMouse() {
  int32_t mouseX = 0, mouseY = 0;
  ReadInputPointer(mouseX, mouseY);
  float originX = 0.0f, originY = 0.0f;
  GetOwner().GetScreenOrigin(originX, originY);
  int32_t x0 = 0, y0 = 0;
  GetWidgetOriginOffset(GetOwner().Model().originMode, GetWidth(1), GetHeight(1), x0, y0);
  // The pointer becomes an x inside the text area: converted from window to view coordinates, less
  // the owner's screen origin, the origin-mode offset and the inset.
  const int64_t x = int64_t(systemservice::WindowToViewInt(mouseX)) - int64_t(originX) - x0 - kTextBoxInset;
  const textsurface::CTextSurfaceProperty property = GetDrawProperty();
  const int64_t size = property.fontSize;
  const int64_t thick = std::max(std::min<int64_t>(TextBoxCeilToInt(property.edgeWidth), size),
                                 std::min<int64_t>(TextBoxCeilToInt(property.weight), size));
  // q is a quarter of the cell: the font size rounded up to even plus twice the thickness, with
  // each thickness capped at the size. Size 20 with no weight or edge gives 5.
  const int64_t q = (size + (size & 1) + 2 * thick) / 4;
  std::string rest = EditText();
  m_before.clear();
  m_after.clear();
  int64_t left = m_scroll;
  // A character moves before the caret once the pointer is more than q pixels past its left edge,
  // so a click close to its left side leaves the caret before it.
  while (q + left < x && !rest.empty()) {
    const size_t length = std::min(SJISCharOffset(rest, 1), rest.size());
    const std::string character = rest.substr(0, length);
    rest.erase(0, length);
    m_before += character;
    const int32_t drawn = TextEditCharWidth(property, character);
    left += drawn + int64_t(m_model.GetCharSpacing());
  }
  m_after = rest;
}

void CGUITextBoxView::InputMethodStep(int32_t x, int32_t y) {
  m_input.SetPosition(x, y);
  const textsurface::CTextSurfaceProperty property = GetDrawProperty();
  // The font size is the cell size times the display scale; the caller has already scaled the
  // position.
  m_input.SetFont(property.fontType, int32_t(float(property.GetCellSize()) * systemservice::GetDisplayScale()));
  if (!m_model.IsReadOnly()) {
    std::string typed = m_input.TakeCollected();
    // Newlines are dropped from typed input, which is inserted up to the maximum. In a read-only
    // box the input is discarded, because the clear below runs in every case.
    typed.erase(std::remove(typed.begin(), typed.end(), '\n'), typed.end());
    if (!typed.empty())
      InsertText(typed, m_model.GetMaxChars());
  }
  m_input.ClearCollected();
}

void CGUITextBoxView::UpdateHighlight() {
  const STextBoxColour& colour = m_model.GetColour(3);
  // The selection is painted in colour 3, with the focus passed along.
  ShowSelectionHighlight(PartsViewOf(*m_text).GetTextSprite(1), IsFocused(), colour.rgb[0], colour.rgb[1],
                         colour.rgb[2]);
}

bool CGUITextBoxView::IsCaretShown() const { return m_caret->Model().shown; }

void CGUITextBoxView::UpdateText(const SPartsDrawState& state) {
  // The caret starts each update hidden and is shown only while the box is focused in the active
  // controller.
  m_caret->Model().shown = false;
  if (state.shown) {
    // Text set on the model from outside replaces the edit buffer and moves the caret to the
    // start.
    if (m_model.GetText() != EditText())
      MoveEditToStart(m_model.GetText());
    const int32_t width = GetWidth(1);
    const int32_t height = GetHeight(1);
    const textsurface::CTextSurfaceProperty property = GetDrawProperty();
    int32_t x0 = 0, y0 = 0;
    GetWidgetOriginOffset(GetOwner().Model().originMode, width, height, x0, y0);
    CopyOwnerSettings();
    m_background->Model().x = float(x0);
    m_background->Model().y = float(y0);
    m_text->Model().x = float(x0 + kTextBoxInset);
    m_text->Model().y = float(y0 + kTextBoxInset);
    CTextSprite* sprite = PartsViewOf(*m_text).GetTextSprite(1);
    if (sprite != nullptr) {
      sprite->SetTextProperty(property);
      sprite->SetCharSpacing(m_model.GetCharSpacing());
    }
    // The composition being typed is drawn at the caret, which follows it;
    // it is not part of the box's text until the input method commits it.
    std::string composition;
    if (IsFocused() && GetOwner().IsInActiveController()) {
      composition = m_input.Composition();
      // start is where the composition begins and w is where the caret ends after it; the trailing
      // spacing is dropped only when nothing follows.
      const int32_t start = MeasureText(m_before, m_after.empty() && composition.empty());
      const int32_t w = composition.empty() ? start : MeasureText(m_before + composition, m_after.empty());
      ClampScroll(w);
      const float caretX = float(int64_t(m_scroll) + x0 + kTextBoxInset + w);
      const float caretY = float(y0 + kTextBoxInset);
      m_caret->Model().x = caretX;
      m_caret->Model().y = caretY;
      // The caret shows for the first 500 of every 1000 blink units.
      m_caret->Model().shown = (m_blink % 1000) < 500;
      float originX = 0.0f, originY = 0.0f;
      GetOwner().GetScreenOrigin(originX, originY);
      const float scale = systemservice::GetDisplayScale();
      const float compositionX = float(int64_t(m_scroll) + x0 + kTextBoxInset + start);
      // The input method window goes to the composition's start, in screen coordinates scaled for
      // the display.
      InputMethodStep(int32_t((originX + compositionX) * scale), int32_t((originY + caretY) * scale));
    }
    if (sprite != nullptr) {
      const std::string text = composition.empty() ? EditText() : m_before + composition + m_after;
      if (sprite->GetText() != text)
        sprite->SetText(text);
    }
    UpdateHighlight();
    if (sprite != nullptr)
      sprite->SetTextRect(-m_scroll, 0, std::max(width - 6, 0), std::max(height - 6, 0));
    // The edit text is written back, so the comparison at the top of the next update finds the two
    // equal.
    m_model.SetText(EditText());
    m_caret->Model().pointerPassesThrough = true;
    m_text->Model().pointerPassesThrough = true;
  }
  // Runs even while hidden.
  RaiseChangedFixed();
}

void CGUITextBoxView::RaiseChangedFixed() {
  const std::string text = EditText();
  // Changed takes precedence, so a Fixed from Enter waits for an update in which the text did not
  // change.
  if (text != m_lastReported) {
    SChangedEventArgs changed;
    m_subject.Notify(changed);
    m_lastReported = text;
  } else if (m_fixedPending) {
    m_fixedPending = false;
    SFixedEventArgs fixed;
    m_subject.Notify(fixed);
  }
}

void CGUITextBoxView::OnEvent(IEventSender*, const IEventArgs& args) {
  // Every event is forwarded first; only the four key events go on to HandleKey.
  m_subject.Notify(args);
  const int32_t type = args.GetEventType();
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
  HandleKey(type, key);
}

void CGUITextBoxView::HandleKey(int32_t type, int32_t key) {
  // While the input method is busy, every key is ignored except a Shift release, so Shift cannot
  // stay set.
  if (m_input.IsBusy()) {
    if (type == kEventKeyUp && key == kTextEditKeyShift)
      m_shift = false;
    return;
  }
  const bool readOnly = m_model.IsReadOnly();
  switch (type) {
    case kEventKeyTrigger:
      // A click without Shift moves the caret and sets the anchor there. With Shift the old anchor
      // stays, and the key-down's caret move extends the selection.
      if (key == kTextEditKeyLeftButton && !m_shift) {
        SetCaretFromMouse();
        m_anchor = CaretIndex();
      } else if (key == kTextEditKeyEnter) {
        // Enter is armed on its trigger; Fixed becomes pending only when the release follows, and
        // RaiseChangedFixed raises it.
        m_enterPressed = true;
      }
      return;
    case kEventKeyDown:
      if (key == kTextEditKeyLeftButton) {
        SetCaretFromMouse();
        m_blink = 0;
      } else if (key == kTextEditKeyShift) {
        // The anchor is set only when nothing is selected, so pressing Shift again extends the
        // existing selection.
        if (!HasSelection())
          m_anchor = CaretIndex();
        m_shift = true;
      } else if (key == kTextEditKeyControl) {
        m_control = true;
      } else if (IsTextEditBlinkKey(key, false)) {
        // Keys that IsTextEditBlinkKey accepts restart the blink, so the caret shows at once.
        m_blink = 0;
      }
      return;
    case kEventKeyPress:
      switch (key) {
        case kTextEditKeyLeft:
        case kTextEditKeyRight:
        case kTextEditKeyHome:
        case kTextEditKeyEnd:
          if (key == kTextEditKeyLeft)
            CaretLeft();
          else if (key == kTextEditKeyRight)
            CaretRight();
          else if (key == kTextEditKeyHome)
            CaretHome();
          else
            CaretEnd();
          // Without Shift a caret move drops the selection; with Shift it extends from the anchor.
          if (!m_shift)
            ClearSelection();
          return;
        case kTextEditKeyBackspace:
          if (!readOnly)
            DeleteBackward();
          return;
        case kTextEditKeyDelete:
          if (!readOnly)
            DeleteForward();
          return;
        case kTextEditKeyC:
          // Copy works in a read-only box; cut and paste do not.
          if (m_control)
            Copy(false);
          return;
        case kTextEditKeyX:
          if (m_control && !readOnly)
            Cut(false);
          return;
        case kTextEditKeyV:
          if (m_control && !readOnly)
            Paste(false, m_model.GetMaxChars());
          return;
        case kTextEditKeyA:
          if (m_control)
            SelectAll();
          return;
        default:
          return;
      }
    case kEventKeyUp:
      // Releasing the button or Shift while the caret is still on the anchor drops the empty
      // selection.
      if ((key == kTextEditKeyLeftButton || key == kTextEditKeyShift) && m_anchor == CaretIndex())
        ClearSelection();
      if (key == kTextEditKeyControl)
        m_control = false;
      if (key == kTextEditKeyEnter) {
        m_fixedPending = m_enterPressed;
        m_enterPressed = false;
      }
      if (key == kTextEditKeyShift)
        m_shift = false;
      return;
    default:
      return;
  }
}

}  // namespace partsengine
