// "PartsEngine" button functions (widget code 0): the button's size, enabled
// state, colour, font, image names, text and spacings.  Each takes the
// parts' button view (a parts with another view gets a new button first);
// a number below 1 names no button: setters do nothing, getters answer 0,
// false or "".  Every setter stores and marks the button for a rebuild at
// the next frame update only when a value differs.
#include "parts/core/partsnumber.h"
#include "parts/gui/button.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptvalues.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUIButtonView> kButton(kPartsTypeButton);

}  // namespace

void SetButtonSize(int32_t parts, int32_t width, int32_t height) {
  if (CGUIButtonModel* model = kButton.Model(parts))
    model->SetSize(width, height);
}

void SetButtonEnabled(int32_t parts, bool enabled) {
  if (CGUIButtonModel* model = kButton.Model(parts))
    model->SetEnabled(enabled);
}

bool IsButtonEnabled(int32_t parts) {
  return kButton.Read(parts, false, [](const CGUIButtonModel& m) { return m.IsEnabled(); });
}

// Stored as given, not clamped.
void SetButtonColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  if (CGUIButtonModel* model = kButton.Model(parts))
    model->SetColour(red, green, blue);
}

int32_t GetButtonColorR(int32_t parts) {
  return kButton.Read(parts, 0, [](const CGUIButtonModel& m) { return m.GetRed(); });
}
int32_t GetButtonColorG(int32_t parts) {
  return kButton.Read(parts, 0, [](const CGUIButtonModel& m) { return m.GetGreen(); });
}
int32_t GetButtonColorB(int32_t parts) {
  return kButton.Read(parts, 0, [](const CGUIButtonModel& m) { return m.GetBlue(); });
}

// The font's colours are clamped to 0..255.
void SetButtonFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue, float weight,
                   int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth) {
  if (CGUIButtonModel* model = kButton.Model(parts))
    model->SetTextProperty(
        MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
}

// Nothing written unless all ten references name variables.
void GetButtonFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                   CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth) {
  if (const CGUIButtonModel* model = kButton.Model(parts))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.WriteAllOrNothing(
        model->GetTextProperty());
}

// The base name also names the four state images (base + "／通常", "／オン",
// "／ダウン", "／無効"; none for an empty base).
void SetButtonCGName(int32_t parts, const std::string& name) {
  if (CGUIButtonModel* model = kButton.Model(parts))
    model->SetCGName(name);
}

std::string GetButtonCGName(int32_t parts) {
  return kButton.Read(parts, std::string(), [](const CGUIButtonModel& m) { return m.GetCGName(); });
}

void SetButtonFlatName(int32_t parts, const std::string& name) {
  if (CGUIButtonModel* model = kButton.Model(parts))
    model->SetFlatName(name);
}

std::string GetButtonFlatName(int32_t parts) {
  return kButton.Read(parts, std::string(), [](const CGUIButtonModel& m) { return m.GetFlatName(); });
}

void SetButtonText(int32_t parts, const std::string& text) {
  if (CGUIButtonModel* model = kButton.Model(parts))
    model->SetText(text);
}

std::string GetButtonText(int32_t parts) {
  return kButton.Read(parts, std::string(), [](const CGUIButtonModel& m) { return m.GetText(); });
}

// The position's low 8 bits.
void SetButtonTextPosition(int32_t parts, int32_t position) {
  if (CGUIButtonModel* model = kButton.Model(parts))
    model->SetTextPosition(uint8_t(position & 0xFF));
}

int32_t GetButtonTextPosition(int32_t parts) {
  return kButton.Read(parts, 0, [](const CGUIButtonModel& m) { return int32_t(m.GetTextPosition()); });
}

void SetButtonCharSpacing(int32_t parts, int32_t spacing) {
  if (CGUIButtonModel* model = kButton.Model(parts))
    model->SetCharSpacing(spacing);
}

int32_t GetButtonCharSpacing(int32_t parts) {
  return kButton.Read(parts, 0, [](const CGUIButtonModel& m) { return m.GetCharSpacing(); });
}

void SetButtonLineSpacing(int32_t parts, int32_t spacing) {
  if (CGUIButtonModel* model = kButton.Model(parts))
    model->SetLineSpacing(spacing);
}

int32_t GetButtonLineSpacing(int32_t parts) {
  return kButton.Read(parts, 0, [](const CGUIButtonModel& m) { return m.GetLineSpacing(); });
}

}  // namespace partsengine::script
