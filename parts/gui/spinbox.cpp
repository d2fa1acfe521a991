/*
 * A spin box keeps a float value in a model that clamps it between a minimum and a maximum. It
 * shows that value through three sub-parts the view creates: a text box, an up button and a down
 * button. Model setters only flag a change; the view's Update rebuilds the sub-parts from the
 * model when flagged, places them, and raises Changed once the value differs from the last one
 * reported. Wheel turns, the Up and Down keys and button clicks reach OnEvent, step the value and
 * raise Fixed, while text box edits are parsed back into the value. Save and Load use one fixed
 * field order, and Dump and ReadEX share one key table.
 */
#include "parts/gui/spinbox.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/gui/button.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

namespace {

// The sub-part's view as the widget of the type (made when it has another).
template <class View>
View& SpinBoxPartView(CGUIComponent& part, int32_t type) {
  // The cast is unchecked, so the caller must pass the type constant whose view class is View, as
  // the text box and button uses below do.
  return *static_cast<View*>(part.GetTypedView(type));
}

}  // namespace

bool ParseSpinBoxNumber(const std::string& text, float& value) {
  const char* start = text.c_str();
  char* end = nullptr;
  // strtof skips leading white space and converts the longest numeric prefix, so "12x" gives 12
  // and " 3.5" gives 3.5.
  const float parsed = std::strtof(start, &end);
  // When nothing is converted, as for empty text or "abc", value is left untouched and the call
  // fails; OnEvent relies on this to tell junk from a number.
  if (end == start)
    return false;
  value = parsed;
  return true;
}

std::string FormatSpinBoxValue(float value, int32_t decimals) {
  // With decimals 2, 3.14159 becomes "3.14"; with decimals 0 it becomes "3".
  return common::FormatString("%.*f", int(decimals), value);
}

// ===========================================================================
// The model
// ===========================================================================

CGUISpinBoxModel::CGUISpinBoxModel() : m_maximum(FLT_MAX), m_minimum(-FLT_MAX) {
  // These match the Size(200, 30) and Font(16, 0) rows of Keys, so a fresh model agrees with one
  // read from EX data that lacks those keys.
  m_face.width = 200;
  m_face.height = 30;
  m_face.textProperty.Construct(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0);
}

float CGUISpinBoxModel::Clamp(float value) const {
  // The minimum is tested first, so when the minimum lies above the maximum, values below the
  // minimum get the minimum and all others get the maximum. With minimum 10 and maximum 5, 7
  // becomes 10 and 12 becomes 5.
  if (value < m_minimum)
    return m_minimum;
  // A value equal to the maximum stays itself: with a maximum of +0 a
  // value of -0 keeps its sign, so a clamped value clamps to itself again.
  return value <= m_maximum ? value : m_maximum;
}

void CGUISpinBoxModel::SetSize(int32_t width, int32_t height) { m_face.SetSize(width, height, m_changed); }

void CGUISpinBoxModel::SetStyle(const textsurface::CTextSurfaceProperty& property) {
  m_face.SetTextProperty(property, m_changed);
}

void CGUISpinBoxModel::SetReadOnly(bool readOnly) { SetWidgetField(m_readOnly, readOnly, m_changed); }

void CGUISpinBoxModel::SetValue(float value) {
  value = FiniteDumpFloat(value);
  // The comparison is made before clamping. Asking for 150 with a maximum of 100 and a current
  // value of 100 still stores 100 and marks the model changed, so the next update rebuilds.
  if (value == m_value)
    return;
  m_value = Clamp(value);
  m_changed = true;
}

void CGUISpinBoxModel::SetMaximum(float maximum) {
  maximum = FiniteDumpFloat(maximum);
  if (maximum == m_maximum)
    return;
  m_maximum = maximum;
  // A new bound re-clamps the stored value at once; the bounds may cross, with the result Clamp
  // gives for that case.
  m_value = Clamp(m_value);
  m_changed = true;
}

void CGUISpinBoxModel::SetMinimum(float minimum) {
  minimum = FiniteDumpFloat(minimum);
  if (minimum == m_minimum)
    return;
  m_minimum = minimum;
  m_value = Clamp(m_value);
  m_changed = true;
}

void CGUISpinBoxModel::SetColour(int32_t index, int32_t red, int32_t green, int32_t blue) {
  // The & 3 maps any index into the four slots: 5 writes slot 1 and -1 writes slot 3.
  SetWidgetField(m_colours[index & 3], STextBoxColour{{red, green, blue}}, m_changed);
}

void CGUISpinBoxModel::SetCGName(const std::string& name) { m_face.SetCGName(name, m_changed); }

std::string CGUISpinBoxModel::GetDerivedCGName(const std::string& suffix) const {
  // Rebuild hands these derived names to the sub-parts; an empty base keeps them empty, so the
  // text box falls back to its own fill and frame.
  return m_face.cgName.empty() ? std::string() : m_face.cgName + suffix;
}

void CGUISpinBoxModel::SetCharSpacing(int32_t spacing) { m_face.SetCharSpacing(spacing, m_changed); }

bool CGUISpinBoxModel::Save(fileimage::CFileImageMaker& writer) const {
  using P = EWidgetFacePiece;
  // The face is written in two pieces so that the read-only flag, the five floats, the decimals
  // and the colours sit between the font and the CG name, the order Load reads back.
  m_face.Save(writer, {P::kSize, P::kFont});
  writer.WriteBool(m_readOnly);
  for (float value : {m_value, m_defaultValue, m_maximum, m_minimum, m_increment})
    writer.WriteFloat(value);
  writer.WriteInt32(m_decimals);
  WriteTextBoxColours(writer, m_colours);
  m_face.Save(writer, {P::kCGName, P::kCharSpacing});
  return true;
}

// The version argument is not used; the one layout Save writes is read.
bool CGUISpinBoxModel::Load(int32_t, fileimage::CFileImageAnalyser& reader) {
  using P = EWidgetFacePiece;
  if (!m_face.Load(reader, {P::kSize}))
    return false;
  // The text look is stored only whole.
  textsurface::CTextSurfaceProperty property;
  if (!ReadWidgetFont(reader, property))
    return false;
  m_face.textProperty = property;
  uint8_t readOnly = 0;
  if (!reader.ReadU8(readOnly))
    return false;
  // Only a byte of exactly 1 counts as read-only; any other value reads as false.
  m_readOnly = readOnly == 1;
  // Pointers let one loop read into each member in Save's order; a failed read stops with the
  // earlier members already overwritten.
  for (float* value : {&m_value, &m_defaultValue, &m_maximum, &m_minimum, &m_increment}) {
    if (!reader.ReadFloat(*value))
      return false;
    *value = FiniteDumpFloat(*value);
  }
  if (!reader.ReadInt32(m_decimals) || !ReadTextBoxColours(reader, m_colours) ||
      !m_face.Load(reader, {P::kCGName, P::kCharSpacing}))
    return false;
  // A value on a bound is what a clamp made of it before the save, and
  // stays: with a minimum above the maximum a second clamp would move it to
  // the other bound at every load.  Any other value is clamped.
  if (m_value != m_minimum && m_value != m_maximum)
    m_value = Clamp(m_value);
  // Marking the model changed makes the next Update rebuild the sub-parts from the loaded fields.
  m_changed = true;
  return true;
}

const WidgetKeys<CGUISpinBoxModel>& CGUISpinBoxModel::Keys() {
  using M = CGUISpinBoxModel;
  using K = SWidgetKeyRows<M>;
  using F = SWidgetFaceRows<M, &M::m_face>;
  // The table is built once, on the first call, and is shared by Dump and ReadEX for every spin
  // box; each row gives a field, its key and its default.
  static const WidgetKeys<M> keys = {
      F::Size(200, 30),
      F::Font(16, 0),
      K::BoolKey<&M::m_readOnly>(WidgetReadOnlyKey(), 0),
      K::FloatKey<&M::m_value>(SJIS("値"), 0.0f),
      K::FloatKey<&M::m_defaultValue>(SJIS("デフォルト値"), 0.0f),
      K::FloatKey<&M::m_maximum>(SJIS("最大値"), FLT_MAX),
      K::FloatKey<&M::m_minimum>(SJIS("最小値"), -FLT_MAX),
      K::FloatKey<&M::m_increment>(SJIS("増分値"), 1.0f),
      K::IntKey<&M::m_decimals>(SJIS("小数点以下の表示桁数"), 0),
      K::FieldKey<&M::m_colours, &DumpTextBoxColours, &ReadTextBoxColoursEX>(),
      F::CGName<&M::SetCGName>(),
      F::CharSpacing(),
  };
  return keys;
}

bool CGUISpinBoxModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

bool CGUISpinBoxModel::ReadEX(const common::CEXTreeReader& tree) {
  ReadWidgetKeys(Keys(), *this, tree);
  // Unlike Load, the value is clamped whether or not it sits on a bound.
  m_value = Clamp(m_value);
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateSpinBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  return new CGUISpinBoxView(context, registry, owner);
}

CGUISpinBoxView::CGUISpinBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeSpinBox, context, registry, owner, {kEventScroll, kEventChangedFlg, kEventSelected}),
      m_textBox(AddSubPart()),
      m_up(AddSubPart()),
      m_down(AddSubPart()) {
  // Input on the text box starts off, and this view's own input, which IsInputBusy asks later, is
  // closed.
  TextBoxView().Model().SetInputState(false);
  m_input.Close();
  struct SButtonSetup {
    CGUIComponent* part;
    uint8_t origin;
    const char* mark;
  };
  // Each button gets an origin mode, a text position and its mark as text; the marks are converted
  // from UTF-8 to SJIS.
  for (const SButtonSetup& setup : {SButtonSetup{m_up, 3, "▲"}, SButtonSetup{m_down, 9, "▼"}}) {
    setup.part->Model().originMode = setup.origin;
    CGUIButtonModel& button = SpinBoxPartView<CGUIButtonView>(*setup.part, kPartsTypeButton).Model();
    button.SetTextPosition(5);
    button.SetText(common::SJISFromUTF8Literal(setup.mark));
  }
}

CGUITextBoxView& CGUISpinBoxView::TextBoxView() const {
  return SpinBoxPartView<CGUITextBoxView>(*m_textBox, kPartsTypeTextBox);
}

void CGUISpinBoxView::BeginTextInput() { m_textBox->RaiseFocus(); }

void CGUISpinBoxView::EndTextInput() { m_textBox->RaiseLostFocus(); }

void CGUISpinBoxView::ShowValue() {
  // The text always comes from the stored, clamped value, so whatever is in the box is replaced.
  TextBoxView().Model().SetText(FormatSpinBoxValue(m_model.GetValue(), m_model.GetDecimals()));
}

void CGUISpinBoxView::SetValue(float value) {
  m_model.SetValue(value);
  ShowValue();
}

void CGUISpinBoxView::ResetInput() { TextBoxView().ResetInput(); }

void CGUISpinBoxView::Step(int32_t count) {
  // For value 9.5, increment 0.5 and count -2, the target is 8.5; SetValue then clamps it, so
  // stepping past a bound stops at the bound.
  const float next = float(count) * m_model.GetIncrement() + m_model.GetValue();
  m_model.SetValue(next);
  ShowValue();
  SFixedEventArgs fixed;
  // Fixed is raised even when the clamp left the value unchanged; Changed comes later from Place.
  m_subject.Notify(fixed);
}

bool CGUISpinBoxView::IsInputBusy() { return m_input.IsBusy(); }

void CGUISpinBoxView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  // Extra width or height grows the model's size and forces a rebuild.
  if (extraWidth != 0 || extraHeight != 0) {
    m_model.SetSize(GrowWidgetExtent(m_model.GetWidth(), extraWidth),
                    GrowWidgetExtent(m_model.GetHeight(), extraHeight));
    m_model.SetChanged(true);
  }
  m_set.UpdateMouseOver();
  // The rebuild runs before Place and before the sub-parts' own updates, so both see this update's
  // sizes and text.
  if (m_model.IsChanged())
    Rebuild();
  Place(state);
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  NotifyCreated();
}

void CGUISpinBoxView::Rebuild() {
  // The flag is cleared first; the setters below flag the sub-parts' own models, not this one.
  m_model.SetChanged(false);
  const int32_t w = m_model.GetWidth();
  const int32_t h = m_model.GetHeight();
  CGUITextBoxView& textBox = TextBoxView();
  CGUITextBoxModel& box = textBox.Model();
  // The text box is 2 pixels less than the height narrower than the whole: width 200 and height 30
  // give 172. The arithmetic is done in 64 bits before narrowing.
  box.SetSize(int32_t(int64_t(w) - h + 2), h);
  box.SetTextProperty(m_model.GetStyle());
  box.SetReadOnly(m_model.IsReadOnly());
  for (int32_t i = 0; i < 4; ++i) {
    const STextBoxColour& colour = m_model.GetColour(i);
    box.SetColour(i, colour.rgb[0], colour.rgb[1], colour.rgb[2]);
  }
  box.SetCGName(m_model.GetDerivedCGName(SJIS("／背景")));
  box.SetCharSpacing(m_model.GetCharSpacing());
  // While the text box has focus its text is left alone, so a value clamped during typing does not
  // overwrite what is being typed; Fixed shows the value again.
  if (!textBox.IsFocused())
    ShowValue();
  textsurface::CTextSurfaceProperty mark = m_model.GetStyle();
  // The marks use half the height less 2: height 30 gives size 13.
  mark.fontSize = h / 2 - 2;
  struct SButtonBuild {
    CGUIComponent* part;
    int32_t height;
    const char* suffix;
  };
  const bool readOnly = m_model.IsReadOnly();
  const STextBoxColour& tint = m_model.GetColour(1);
  for (const SButtonBuild& build :
       {SButtonBuild{m_up, h / 2, "／上ボタン"}, SButtonBuild{m_down, h - h / 2, "／下ボタン"}}) {
    CGUIButtonModel& button = SpinBoxPartView<CGUIButtonView>(*build.part, kPartsTypeButton).Model();
    button.SetSize(h, build.height);
    button.SetTextProperty(mark);
    button.SetCGName(m_model.GetDerivedCGName(common::SJISFromUTF8Literal(build.suffix)));
    // Read-only buttons hold their state and are multiplied by the read-only background colour;
    // otherwise white leaves them untinted.
    build.part->Model().stateHold = readOnly;
    if (readOnly)
      build.part->Model().SetMultiplyColor(tint.rgb[0], tint.rgb[1], tint.rgb[2]);
    else
      build.part->Model().SetMultiplyColor(255, 255, 255);
  }
}

void CGUISpinBoxView::Place(const SPartsDrawState& state) {
  // Placement and the copied owner settings happen only while shown. The value check below runs on
  // every update, so a value changed while hidden is still reported.
  if (state.shown) {
    const int32_t w = m_model.GetWidth();
    const int32_t h = m_model.GetHeight();
    int32_t ox = 0, oy = 0;
    GetWidgetOriginOffset(GetOwner().Model().originMode, w, h, ox, oy);
    const CGUIModel& owner = GetOwner().Model();
    m_set.ForEach([&](CGUIComponent& part) {
      CGUIModel& model = part.Model();
      model.mipmap = owner.mipmap;
      model.pointerPassesThrough = owner.pointerPassesThrough;
      model.swipeMode = owner.swipeMode;
      model.soundNames[2] = owner.soundNames[2];
      model.soundNames[3] = owner.soundNames[3];
    });
    m_textBox->Model().x = float(ox);
    m_textBox->Model().y = float(oy);
    // Both buttons are anchored at the whole width w, and the down button also at height h; the
    // origin modes set in the constructor then apply to these points.
    m_up->Model().x = float(w) + float(ox);
    m_up->Model().y = float(oy);
    m_down->Model().x = float(w) + float(ox);
    m_down->Model().y = float(h) + float(oy);
  }
  const float value = m_model.GetValue();
  // Changed is raised once for each new value, compared with the last one reported; AfterLoad sets
  // that to the loaded value.
  if (value != m_lastReported) {
    SChangedEventArgs changed;
    m_subject.Notify(changed);
    m_lastReported = value;
  }
}

void CGUISpinBoxView::OnEvent(IEventSender* sender, const IEventArgs& args) {
  // Tells which sub-part sent an event by comparing that sub-part's subject with the sender.
  const auto from = [&](CGUIComponent* part) { return static_cast<IEventSender*>(&part->Subject()) == sender; };
  switch (args.GetEventType()) {
    case kEventMouseWheel: {
      // The event is forwarded first, even when input is busy or the box is read-only.
      m_subject.Notify(args);
      if (IsInputBusy() || m_model.IsReadOnly())
        return;
      const auto& wheel = static_cast<const SMouseWheelEventArgs&>(args);
      // The forward and backward counts are subtracted in 64 bits: 3 forward and 1 backward step
      // twice upward.
      Step(int32_t(int64_t(wheel.forward) - wheel.backward));
      return;
    }
    case kEventKeyPress: {
      m_subject.Notify(args);
      if (IsInputBusy() || m_model.IsReadOnly())
        return;
      const int32_t key = static_cast<const SKeyPressEventArgs&>(args).key;
      // A left-button press steps only when it came from one of the buttons; the Up and Down keys
      // step whatever the sender.
      if (key == kTextEditKeyLeftButton && from(m_up))
        Step(1);
      else if (key == kTextEditKeyLeftButton && from(m_down))
        Step(-1);
      else if (key == kTextEditKeyUp)
        Step(1);
      else if (key == kTextEditKeyDown)
        Step(-1);
      return;
    }
    case kEventChanged: {
      // Text box edits update the value during typing, without forwarding and without rewriting
      // the text. Unparsable text leaves the value as it was, and Changed follows from Place.
      float parsed = 0.0f;
      if (ParseSpinBoxNumber(TextBoxView().EditText(), parsed) && parsed != m_model.GetValue())
        m_model.SetValue(parsed);
      return;
    }
    case kEventFixed: {
      m_subject.Notify(args);
      const std::string text = TextBoxView().EditText();
      float target = 0.0f;
      // Empty text commits the default value and unparsable text keeps the current one. ShowValue
      // then rewrites the box, so with 2 decimals a typed "3.14159" ends as "3.14".
      if (!ParseSpinBoxNumber(text, target))
        target = text.empty() ? m_model.GetDefaultValue() : m_model.GetValue();
      if (target != m_model.GetValue())
        m_model.SetValue(target);
      ShowValue();
      return;
    }
    default:
      // Every other event is forwarded unchanged.
      m_subject.Notify(args);
      return;
  }
}

}  // namespace partsengine
