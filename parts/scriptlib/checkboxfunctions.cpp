// "PartsEngine" check box functions (widget code 1): the box's size, enabled
// and checked states, colour, font, image names and their overrides, text,
// button mode and spacings.  Each takes the parts' check box view (a parts
// with another view gets a new check box first); a number below 1 names no
// box: setters do nothing, getters answer 0, false or "".  Every setter
// stores and marks the box for a rebuild at the next frame update only when
// a value differs.
#include "parts/core/partsnumber.h"
#include "parts/gui/checkbox.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptvalues.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUICheckBoxView> kCheckBox(kPartsTypeCheckBox);

}  // namespace

void SetCheckBoxSize(int32_t parts, int32_t width, int32_t height) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetSize(width, height); });
}

// The normal unchecked CG's size (the override's "／通常" image when the
// override is set, else the base name's); the stored size when there is no
// such CG or it measures 0.
int32_t GetCheckBoxWidth(int32_t parts) {
  const CGUICheckBoxView* view = kCheckBox.View(parts);
  return view ? view->GetCGWidth() : 0;
}

int32_t GetCheckBoxHeight(int32_t parts) {
  const CGUICheckBoxView* view = kCheckBox.View(parts);
  return view ? view->GetCGHeight() : 0;
}

void SetCheckBoxEnabled(int32_t parts, bool enabled) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetEnabled(enabled); });
}

bool IsCheckBoxEnabled(int32_t parts) {
  return kCheckBox.Read(parts, false, [](const CGUICheckBoxModel& m) { return m.IsEnabled(); });
}

// Only while the box is enabled: a new state is stored and raises
// ChangedFlg, which the script reads as a message of the parts.
void SetCheckBoxChecked(int32_t parts, bool checked) {
  if (CGUICheckBoxView* view = kCheckBox.View(parts))
    view->SetChecked(checked);
}

bool IsCheckBoxChecked(int32_t parts) {
  return kCheckBox.Read(parts, false, [](const CGUICheckBoxModel& m) { return m.IsChecked(); });
}

// Stored as given, not clamped.
void SetCheckBoxColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetColour(red, green, blue); });
}

int32_t GetCheckBoxColorR(int32_t parts) {
  return kCheckBox.Read(parts, 0, [](const CGUICheckBoxModel& m) { return m.GetRed(); });
}
int32_t GetCheckBoxColorG(int32_t parts) {
  return kCheckBox.Read(parts, 0, [](const CGUICheckBoxModel& m) { return m.GetGreen(); });
}
int32_t GetCheckBoxColorB(int32_t parts) {
  return kCheckBox.Read(parts, 0, [](const CGUICheckBoxModel& m) { return m.GetBlue(); });
}

// The font's colours are clamped to 0..255.
void SetCheckBoxFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue, float weight,
                     int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) {
    m.SetTextProperty(MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
  });
}

// Nothing written unless all ten references name variables.
void GetCheckBoxFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                     CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth) {
  if (const CGUICheckBoxModel* model = kCheckBox.Model(parts))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.WriteAllOrNothing(
        model->GetTextProperty());
}

// ---- image names ----------------------------------------------------------------------

void SetCheckBoxCGName(int32_t parts, const std::string& name) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetCGName(name); });
}
std::string GetCheckBoxCGName(int32_t parts) {
  return kCheckBox.Read(parts, std::string(), [](const CGUICheckBoxModel& m) { return m.GetCGName(); });
}

void SetCheckBoxOverrideCGName(int32_t parts, const std::string& name) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetOverrideCGName(name); });
}
std::string GetCheckBoxOverrideCGName(int32_t parts) {
  return kCheckBox.Read(parts, std::string(), [](const CGUICheckBoxModel& m) { return m.GetOverrideCGName(); });
}

void SetCheckBoxOverrideCheckCGName(int32_t parts, const std::string& name) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetOverrideCheckedCGName(name); });
}
std::string GetCheckBoxOverrideCheckCGName(int32_t parts) {
  return kCheckBox.Read(parts, std::string(), [](const CGUICheckBoxModel& m) { return m.GetOverrideCheckedCGName(); });
}

void SetCheckBoxFlatName(int32_t parts, const std::string& name) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetFlatName(name); });
}
std::string GetCheckBoxFlatName(int32_t parts) {
  return kCheckBox.Read(parts, std::string(), [](const CGUICheckBoxModel& m) { return m.GetFlatName(); });
}

void SetCheckBoxOverrideFlatName(int32_t parts, const std::string& name) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetOverrideFlatName(name); });
}
std::string GetCheckBoxOverrideFlatName(int32_t parts) {
  return kCheckBox.Read(parts, std::string(), [](const CGUICheckBoxModel& m) { return m.GetOverrideFlatName(); });
}

void SetCheckBoxOverrideCheckFlatName(int32_t parts, const std::string& name) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetOverrideCheckedFlatName(name); });
}
std::string GetCheckBoxOverrideCheckFlatName(int32_t parts) {
  return kCheckBox.Read(parts, std::string(),
                        [](const CGUICheckBoxModel& m) { return m.GetOverrideCheckedFlatName(); });
}

// ---- text, mode and spacings -------------------------------------------------------------

void SetCheckBoxText(int32_t parts, const std::string& text) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetText(text); });
}
std::string GetCheckBoxText(int32_t parts) {
  return kCheckBox.Read(parts, std::string(), [](const CGUICheckBoxModel& m) { return m.GetText(); });
}

// The position's low 8 bits.
void SetCheckBoxTextPosition(int32_t parts, int32_t position) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetTextPosition(uint8_t(position & 0xFF)); });
}
int32_t GetCheckBoxTextPosition(int32_t parts) {
  return kCheckBox.Read(parts, 0, [](const CGUICheckBoxModel& m) { return int32_t(m.GetTextPosition()); });
}

void SetCheckBoxButtonMode(int32_t parts, bool buttonMode) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetButtonMode(buttonMode); });
}
bool IsCheckBoxButtonMode(int32_t parts) {
  return kCheckBox.Read(parts, false, [](const CGUICheckBoxModel& m) { return m.IsButtonMode(); });
}

void SetCheckBoxCharSpacing(int32_t parts, int32_t spacing) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetCharSpacing(spacing); });
}
int32_t GetCheckBoxCharSpacing(int32_t parts) {
  return kCheckBox.Read(parts, 0, [](const CGUICheckBoxModel& m) { return m.GetCharSpacing(); });
}

void SetCheckBoxLineSpacing(int32_t parts, int32_t spacing) {
  kCheckBox.Change(parts, [&](CGUICheckBoxModel& m) { m.SetLineSpacing(spacing); });
}
int32_t GetCheckBoxLineSpacing(int32_t parts) {
  return kCheckBox.Read(parts, 0, [](const CGUICheckBoxModel& m) { return m.GetLineSpacing(); });
}

}  // namespace partsengine::script
