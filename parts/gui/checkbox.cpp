/*
 * Keeps a check box's look, names and checked state in the model, which saves and loads its record
 * and dumps or reads EX data through one key table; the view turns mouse and key events into
 * sub-part states and toggles. Update drives each frame: it grows the size by any extra extent,
 * refreshes mouse-over, rebuilds the box's three states when the model is changed, shows or hides
 * the label, places the sub-parts while shown, then updates them. The box's images come from a
 * flat, else a CG, else the plain drawer. A state change goes to the check subject before the
 * owner's subject.
 */
#include "parts/gui/checkbox.h"

#include <algorithm>
#include <climits>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "media/cg/cgmanager.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/gui/button.h"
#include "parts/gui/plaincg.h"
#include "parts/gui/widgetfaces.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

namespace {

// Image index used for every state while disabled, in place of state - 1.
constexpr int32_t kCheckBoxDisabledImage = 3;

// Example: base "box", checked, no checked override, index 1 gives "box" + "／チェック" +
// WidgetStateSuffix(1); an empty base gives an empty name even when overrides are set.
std::string CheckBoxImageName(const std::string& base, const std::string& overrideName,
                              const std::string& checkedOverride, bool checked, int32_t index) {
  if (base.empty())
    return std::string();
  std::string stem;
  if (checked)
    stem = checkedOverride.empty() ? base + SJIS("／チェック") : checkedOverride;
  else
    stem = overrideName.empty() ? base : overrideName;
  return stem + WidgetStateSuffix(index);
}

// The plain drawer's routine of a look, by state index (0-2 enabled, 3
// disabled).
CGUIPlainCG::Routine CheckBoxRoutine(bool checked, bool buttonMode, int32_t index) {
  using P = CGUIPlainCG;
  // Indexed with index & 3, so any index maps onto the four entries.
  static constexpr P::Routine kUnchecked[4] = {&P::DrawNormal, &P::DrawOnCursor, &P::DrawDown, &P::DrawDisabled};
  static constexpr P::Routine kChecked[4] = {&P::DrawCheckNormal, &P::DrawCheckOnCursor, &P::DrawCheckDown,
                                             &P::DrawCheckDisabled};
  // In button mode a checked box draws as a pressed button: normal and down both use the down
  // routine.
  static constexpr P::Routine kPressed[4] = {&P::DrawDown, &P::DrawPressedOnCursor, &P::DrawDown, &P::DrawDisabled};
  if (!checked)
    return kUnchecked[index & 3];
  return buttonMode ? kPressed[index & 3] : kChecked[index & 3];
}

}  // namespace

// ===========================================================================
// The model
// ===========================================================================

void CGUICheckBoxModel::SetChecked(bool checked) { SetWidgetField(m_checked, checked, m_changed); }

// The face compares the name and marks m_changed itself.
void CGUICheckBoxModel::SetCGName(const std::string& name) { m_face.SetCGName(name, m_changed); }
void CGUICheckBoxModel::SetOverrideCGName(const std::string& name) {
  SetWidgetField(m_overrideCGName, name, m_changed);
}
void CGUICheckBoxModel::SetOverrideCheckedCGName(const std::string& name) {
  SetWidgetField(m_overrideCheckedCGName, name, m_changed);
}
void CGUICheckBoxModel::SetFlatName(const std::string& name) { m_face.SetFlatName(name, m_changed); }
void CGUICheckBoxModel::SetOverrideFlatName(const std::string& name) {
  SetWidgetField(m_overrideFlatName, name, m_changed);
}
void CGUICheckBoxModel::SetOverrideCheckedFlatName(const std::string& name) {
  SetWidgetField(m_overrideCheckedFlatName, name, m_changed);
}
void CGUICheckBoxModel::SetButtonMode(bool on) { SetWidgetField(m_buttonMode, on, m_changed); }

std::string CGUICheckBoxModel::GetImageCGName(bool checked, int32_t index) const {
  return CheckBoxImageName(m_face.cgName, m_overrideCGName, m_overrideCheckedCGName, checked, index);
}

std::string CGUICheckBoxModel::GetImageFlatName(bool checked, int32_t index) const {
  return CheckBoxImageName(m_face.flatName, m_overrideFlatName, m_overrideCheckedFlatName, checked, index);
}

// The field order must match Load's read order exactly; the four override names are always
// written, so each saved record has the override layout.
bool CGUICheckBoxModel::Save(fileimage::CFileImageMaker& writer) const {
  using P = EWidgetFacePiece;
  m_face.Save(writer, {P::kSize, P::kEnabled});
  writer.WriteBool(m_checked);
  m_face.Save(writer, {P::kColour, P::kFont});
  for (const std::string* name : {&m_face.cgName, &m_overrideCGName, &m_overrideCheckedCGName, &m_face.flatName,
                                  &m_overrideFlatName, &m_overrideCheckedFlatName, &m_text})
    writer.WriteCString(*name);
  writer.WriteU8(m_textPosition);
  writer.WriteBool(m_buttonMode);
  m_face.Save(writer, {P::kCharSpacing, P::kLineSpacing});
  return true;
}

bool CGUICheckBoxModel::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  using P = EWidgetFacePiece;
  // Any failed read returns false at once, leaving the fields read before it set and m_changed
  // untouched.
  if (!m_face.Load(reader, {P::kSize, P::kEnabled}) || !reader.ReadBool(m_checked) ||
      !m_face.Load(reader, {P::kColour, P::kFont}))
    return false;
  // Records before kWidgetOverrideNamesVersion hold no overrides; the override fields then keep
  // the values they had.
  const bool overrides = version >= kWidgetOverrideNamesVersion;
  if (!m_face.Load(reader, {P::kCGName}))
    return false;
  if (overrides && (!reader.ReadCString(m_overrideCGName) || !reader.ReadCString(m_overrideCheckedCGName)))
    return false;
  if (!m_face.Load(reader, {P::kFlatName}))
    return false;
  if (overrides && (!reader.ReadCString(m_overrideFlatName) || !reader.ReadCString(m_overrideCheckedFlatName)))
    return false;
  // ReadWidgetByteField reads the text position as an int32 before kButtonBytePositionVersion, a
  // byte from then on.
  if (!reader.ReadCString(m_text) ||
      !ReadWidgetByteField(reader, version, kButtonBytePositionVersion, m_textPosition) ||
      !reader.ReadBool(m_buttonMode) || !m_face.Load(reader, {P::kCharSpacing, P::kLineSpacing}))
    return false;
  // Set only after the whole record is read, so the next Update rebuilds.
  m_changed = true;
  return true;
}

const WidgetKeys<CGUICheckBoxModel>& CGUICheckBoxModel::Keys() {
  using M = CGUICheckBoxModel;
  using K = SWidgetKeyRows<M>;
  using F = SWidgetFaceRows<M, &M::m_face>;
  // The rows follow the save order, and their defaults are a fresh check box's: 16 x 16, enabled,
  // colour 200, font 16 and 255, text position 4, unchecked, not button mode.
  static const WidgetKeys<M> keys = {
      F::Size(16, 16),
      F::Enabled(SJIS("有効状態"), 1),
      K::BoolKey<&M::m_checked>(SJIS("チェック状態"), 0),
      F::Colour(200),
      F::Font(16, 255),
      F::CGName(),
      K::StringKey<&M::m_overrideCGName>(SJIS("上書きＣＧ名")),
      K::StringKey<&M::m_overrideCheckedCGName>(SJIS("上書きチェックＣＧ名")),
      F::FlatName(),
      K::StringKey<&M::m_overrideFlatName>(SJIS("上書きフラット名")),
      K::StringKey<&M::m_overrideCheckedFlatName>(SJIS("上書きチェックフラット名")),
      K::StringKey<&M::m_text>(WidgetTextKey()),
      K::IntKey<&M::m_textPosition>(WidgetTextPositionKey(), 4),
      K::BoolKey<&M::m_buttonMode>(SJIS("ボタンモード"), 0),
      F::CharSpacing(),
      F::LineSpacing(),
  };
  return keys;
}

bool CGUICheckBoxModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

bool CGUICheckBoxModel::ReadEX(const common::CEXTreeReader& tree) {
  ReadWidgetKeys(Keys(), *this, tree);
  // Always marked changed, even when no key was present.
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateCheckBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  return new CGUICheckBoxView(context, registry, owner);
}

// m_box is added before m_label, so the box is the first sub-part.
CGUICheckBoxView::CGUICheckBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeCheckBox, context, registry, owner, {kEventScroll, kEventChanged, kEventSelected}),
      m_box(AddSubPart()),
      m_label(AddSubPart()) {
  // Check-subject events go out with m_subject as sender and the owner as source.
  m_checkSubject.SetSender(&m_subject);
  m_checkSubject.SetSource(&owner);
}

void CGUICheckBoxView::SetSubPartStates(int32_t state) {
  PartsViewOf(*m_box).SetState(state);
  PartsViewOf(*m_label).SetState(state);
}

// Sub-part states are 1 normal, 2 on-cursor, 3 down, matching the states Rebuild builds.
void CGUICheckBoxView::OnEvent(IEventSender*, const IEventArgs& args) {
  switch (args.GetEventType()) {
    case kEventMouseEnter:
    case kEventMouseLeave:
      SetSubPartStates(args.GetEventType() == kEventMouseEnter ? 2 : 1);
      break;
    case kEventMouseClick:
      if (!m_model.IsEnabled())
        return;
      break;
    case kEventMouseOnCursor:
      // While key 1 is held over the box the down look is kept.
      if (m_pressed)
        return;
      SetSubPartStates(2);
      break;
    case kEventKeyDown:
      // A press counts only while some sub-part is hovered.
      if (static_cast<const SKeyDownEventArgs&>(args).key == 1 && m_set.IsAnyPartHovered()) {
        SetSubPartStates(3);
        m_pressed = true;
      }
      break;
    case kEventKeyUp:
      // The release is passed on before any toggle and clears m_pressed even off the box; the
      // return keeps it from being passed on twice.
      if (static_cast<const SKeyUpEventArgs&>(args).key == 1) {
        m_subject.Notify(args);
        m_pressed = false;
        if (m_set.IsAnyPartHovered())
          SetChecked(!m_model.IsChecked());
        return;
      }
      break;
    default:
      break;
  }
  m_subject.Notify(args);
}

// Observers of the check subject may call SetChecked again (a radio box setting it back);
// comparing with `before` then keeps the owner from hearing a change that was undone.
void CGUICheckBoxView::SetChecked(bool checked) {
  if (!m_model.IsEnabled() || checked == m_model.IsChecked())
    return;
  const bool before = m_model.IsChecked();
  m_model.SetChecked(checked);
  SChangedFlgEventArgs changed(checked);
  m_checkSubject.Notify(changed);
  if (m_model.IsChecked() != before)
    m_subject.Notify(changed);
}

void CGUICheckBoxView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  // Any extra extent grows the stored size and forces a rebuild in this same call.
  if (extraWidth != 0 || extraHeight != 0) {
    m_model.SetSize(GrowWidgetExtent(m_model.GetWidth(), extraWidth),
                    GrowWidgetExtent(m_model.GetHeight(), extraHeight));
    m_model.SetChanged(true);
  }
  m_set.UpdateMouseOver();
  if (m_model.IsChanged())
    Rebuild();
  // Recomputed every frame, so a text or mode change hides or shows the label without a rebuild.
  m_label->Model().shown = !m_model.GetText().empty() && !m_model.IsButtonMode();
  if (state.shown)
    Synchronise();
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  NotifyCreated();
}

void CGUICheckBoxView::Rebuild() {
  // Cleared first, so anything marking the model changed during the rebuild causes another rebuild
  // next Update.
  m_model.SetChanged(false);
  m_label->SetType(kPartsTypeLowLevel, 1);
  m_box->SetType(kPartsTypeLowLevel, 1);
  m_label->Model().clickAllowed = true;
  m_box->Model().clickAllowed = true;
  CGUIPartsView& box = PartsViewOf(*m_box);
  // Enabled: state s uses image index s - 1; disabled: all three use the disabled image.
  for (int32_t state = 1; state <= 3; ++state)
    BuildBoxState(box, state, m_model.IsEnabled() ? state - 1 : kCheckBoxDisabledImage);
  // In button mode the text is on the box, so the label's text sprite is left alone.
  if (m_model.IsButtonMode())
    return;
  CGUIPartsView& label = PartsViewOf(*m_label);
  SpritePtr slot = label.GetLLParts()->GetSprite(kSpriteTypeText, 1);
  // No text sprite in the slot (or another type there) leaves the label's text unset.
  if (!slot || slot->GetType() != kSpriteTypeText)
    return;
  auto& text = static_cast<CTextSprite&>(*slot.Get());
  text.SetTextProperty(m_model.GetTextProperty());
  text.SetCharSpacing(m_model.GetCharSpacing());
  text.SetLineSpacing(m_model.GetLineSpacing());
  text.SetText(m_model.GetText());
}

// A flat is used only when it exists, else a CG that exists, else the plain drawer.
void CGUICheckBoxView::BuildBoxState(CGUIPartsView& box, int32_t state, int32_t index) {
  const bool checked = m_model.IsChecked();
  const std::string flat = m_model.GetImageFlatName(checked, index);
  if (WidgetFlatExists(GetSpriteContext(), flat)) {
    SetStateFlat(box, flat, state);
    return;
  }
  const std::string cg = m_model.GetImageCGName(checked, index);
  if (WidgetCGExists(cg)) {
    box.SetCG(cg, 0, state);
    int32_t width = 0, height = 0;
    // Only the unchecked normal CG sets the model's size, so the drawer fallback and the size read
    // later follow that image.
    if (!checked && index == 0 && cgmanager::GetCGSize(cg, width, height))
      m_model.SetSize(width, height);
    return;
  }
  const int32_t width = m_model.GetWidth();
  const int32_t height = m_model.GetHeight();
  // A zero or negative size leaves this state without an image.
  if (width <= 0 || height <= 0)
    return;
  CGUIPlainCG drawer(m_model.GetRed(), m_model.GetGreen(), m_model.GetBlue());
  drawer.SetRoutine(CheckBoxRoutine(checked, m_model.IsButtonMode(), index));
  // Outside button mode the text belongs to the label, so an empty text is measured and drawn on
  // the box.
  const std::string text = m_model.IsButtonMode() ? m_model.GetText() : std::string();
  const textsurface::CTextSurfaceProperty& property = m_model.GetTextProperty();
  int32_t textWidth = 0, textHeight = 0, x = 0, y = 0;
  MeasureWidgetText(property, text, m_model.GetCharSpacing(), m_model.GetLineSpacing(), textWidth, textHeight);
  PlaceWidgetText(width, height, textWidth, textHeight, m_model.GetTextPosition(), x, y);
  // The down state's text moves one pixel right and down, e.g. (10, 7) becomes (11, 8).
  if (state == 3) {
    ++x;
    ++y;
  }
  // Clear, surface, drawer, text, build: each step draws onto what the step before made.
  ClearConstruction(box, state);
  ConstructionCreatePixelSurface(box, width, height, state);
  ApplyConstructionBuilder(box, &drawer, width, height, state);
  ConstructionAddText(box, x, y, text, property, m_model.GetCharSpacing(), m_model.GetLineSpacing(), state);
  BuildConstruction(box, state);
}

void CGUICheckBoxView::Synchronise() {
  const CGUIModel& owner = GetOwner().Model();
  const bool enabled = m_model.IsEnabled();
  for (CGUIComponent* part : {m_box, m_label}) {
    // The label is hidden in button mode, so its settings are not kept in step.
    if (part == m_label && m_model.IsButtonMode())
      continue;
    CGUIModel& model = part->Model();
    model.mipmap = owner.mipmap;
    model.pointerPassesThrough = owner.pointerPassesThrough;
    model.swipeMode = owner.swipeMode;
    // Sound names 2 and 3 follow the owner only while enabled; a disabled box gets them cleared.
    for (int32_t index : {2, 3}) {
      if (enabled)
        model.soundNames[index] = owner.soundNames[index];
      else
        model.soundNames[index].clear();
    }
  }
  // Both sub-parts are centred on half the check box's height: with height 20, a box 16 high sits
  // at oy + 2 and a label 12 high at oy + 4; the label starts right after the box's width. Sums
  // are made in 64 bits before conversion.
  int32_t ox = 0, oy = 0;
  GetWidgetOriginOffset(owner.originMode, GetWidth(1), GetHeight(1), ox, oy);
  const int32_t half = GetHeight(1) / 2;
  CGUIPartsView& box = PartsViewOf(*m_box);
  CGUIPartsView& label = PartsViewOf(*m_label);
  const int32_t boxWidth = box.GetWidth(1);
  const int32_t boxHeight = box.GetHeight(1);
  const int32_t labelHeight = label.GetHeight(1);
  m_box->Model().pixelHitTest = owner.pixelHitTest;
  m_box->Model().x = float(ox);
  m_box->Model().y = float(int64_t(oy) + half - boxHeight / 2);
  m_label->Model().x = float(int64_t(ox) + boxWidth);
  m_label->Model().y = float(int64_t(oy) + half - labelHeight / 2);
}

bool CGUICheckBoxView::GetUncheckedCGSize(int32_t& width, int32_t& height) const {
  const std::string cg = m_model.GetImageCGName(false, 0);
  // An empty name skips the CG lookup.
  return !cg.empty() && cgmanager::GetCGSize(cg, width, height);
}

int32_t CGUICheckBoxView::GetCGWidth() const {
  int32_t width = 0, height = 0;
  // A width that reads as 0 falls back to the model's.
  return GetUncheckedCGSize(width, height) && width != 0 ? width : m_model.GetWidth();
}

int32_t CGUICheckBoxView::GetCGHeight() const {
  int32_t width = 0, height = 0;
  return GetUncheckedCGSize(width, height) && height != 0 ? height : m_model.GetHeight();
}

// The state argument is ignored. A non-empty flat name is used without checking the flat exists;
// without a sprite context width and height stay as passed in.
void CGUICheckBoxView::GetSize(int32_t& width, int32_t& height, int32_t) const {
  const int32_t index = m_model.IsEnabled() ? 0 : kCheckBoxDisabledImage;
  const std::string flat = m_model.GetImageFlatName(false, index);
  const std::string cg = m_model.GetImageCGName(false, index);
  if (!flat.empty()) {
    if (SSpriteContext* context = GetSpriteContext())
      GetFlatPartsSize(*context, flat, width, height);
  } else if (!cg.empty()) {
    cgmanager::GetCGSize(cg, width, height);
  } else {
    width = m_model.GetWidth();
    height = m_model.GetHeight();
  }
  if (m_model.GetText().empty() || m_model.IsButtonMode())
    return;
  int32_t textWidth = 0, textHeight = 0;
  MeasureWidgetText(m_model.GetTextProperty(), m_model.GetText(), m_model.GetCharSpacing(), m_model.GetLineSpacing(),
                    textWidth, textHeight);
  // Summed in 64 bits and clamped, so a huge text width cannot wrap; e.g. a 16-wide box with
  // 80-wide text gives 96, and the height is the larger of the two.
  width = int32_t(std::clamp<int64_t>(int64_t(width) + textWidth, INT32_MIN, INT32_MAX));
  height = std::max(height, textHeight);
}

}  // namespace partsengine
