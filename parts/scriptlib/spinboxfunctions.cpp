// "PartsEngine" spin box functions: the value between its bounds, the step
// and decimals it is shown with, and the look of the box and its text box.
// Every function gives the parts (made when missing) the spin box view
// first, replacing a view of another kind; a number below 1 makes setters
// do nothing, getters answer 0, 0.0, false or "" and the font getter
// writes nothing.  A setter marks the model changed only when a value
// differs (floats compared exactly); the box rebuilds at its next update.
#include "parts/gui/spinbox.h"

#include "parts/core/partsnumber.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptvalues.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUISpinBoxView> kSpinBox(kPartsTypeSpinBox);

// The spin box colours in model order.
enum ESpinBoxColour : int32_t {
  kSpinBoxBackColour = 0,
  kSpinBoxReadOnlyBackColour = 1,
  kSpinBoxFrameColour = 2,
  kSpinBoxSelectionColour = 3,
};

// One channel (0 red, 1 green, 2 blue) of colour `which`.
int32_t SpinBoxColourChannel(int32_t parts, int32_t which, int32_t channel) {
  return kSpinBox.Read(parts, 0, [&](const CGUISpinBoxModel& m) { return m.GetColour(which).rgb[channel]; });
}

}  // namespace

void SetSpinBoxSize(int32_t parts, int32_t width, int32_t height) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) { m.SetSize(width, height); });
}

// All ten stored when any differs; colours clamped to 0..255.
void SetSpinBoxFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue, float weight,
                    int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) {
    m.SetStyle(MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
  });
}
// All ten or nothing: a reference that names no variable writes none.
void GetSpinBoxFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                    CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth) {
  if (const CGUISpinBoxView* box = kSpinBox.View(parts))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.WriteAllOrNothing(
        box->Model().GetStyle());
}

void SetSpinBoxReadOnly(int32_t parts, bool readOnly) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) { m.SetReadOnly(readOnly); });
}
bool IsSpinBoxReadOnly(int32_t parts) {
  return kSpinBox.Read(parts, false, [](const CGUISpinBoxModel& m) { return m.IsReadOnly(); });
}

// ---- the value ---------------------------------------------------------------------------

// A different value is stored clamped (below the minimum: the minimum, else
// at most the maximum); the text box shows the stored value with the
// decimals at once, also when nothing changed.
void SetSpinBoxValue(int32_t parts, float value) {
  if (CGUISpinBoxView* box = kSpinBox.View(parts))
    box->SetValue(value);
}
float GetSpinBoxValue(int32_t parts) {
  return kSpinBox.Read(parts, 0.0f, [](const CGUISpinBoxModel& m) { return m.GetValue(); });
}

// Not clamped: the value an emptied text box commits.
void SetSpinBoxDefaultValue(int32_t parts, float value) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) {
    if (value == m.GetDefaultValue())
      return;
    m.SetDefaultValue(value);
    m.SetChanged(true);
  });
}
float GetSpinBoxDefaultValue(int32_t parts) {
  return kSpinBox.Read(parts, 0.0f, [](const CGUISpinBoxModel& m) { return m.GetDefaultValue(); });
}

// A different bound clamps the value again; the text box keeps its text
// until the box rebuilds.
void SetSpinBoxMax(int32_t parts, float max) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) { m.SetMaximum(max); });
}
float GetSpinBoxMax(int32_t parts) {
  return kSpinBox.Read(parts, 0.0f, [](const CGUISpinBoxModel& m) { return m.GetMaximum(); });
}
void SetSpinBoxMin(int32_t parts, float min) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) { m.SetMinimum(min); });
}
float GetSpinBoxMin(int32_t parts) {
  return kSpinBox.Read(parts, 0.0f, [](const CGUISpinBoxModel& m) { return m.GetMinimum(); });
}

// What one press of a button, a key or a wheel notch adds.
void SetSpinBoxStep(int32_t parts, float step) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) {
    if (step == m.GetIncrement())
      return;
    m.SetIncrement(step);
    m.SetChanged(true);
  });
}
float GetSpinBoxStep(int32_t parts) {
  return kSpinBox.Read(parts, 0.0f, [](const CGUISpinBoxModel& m) { return m.GetIncrement(); });
}

// The digits after the point the value is shown with.
void SetSpinBoxDecimals(int32_t parts, int32_t digits) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) {
    if (digits == m.GetDecimals())
      return;
    m.SetDecimals(digits);
    m.SetChanged(true);
  });
}
int32_t GetSpinBoxDecimals(int32_t parts) {
  return kSpinBox.Read(parts, 0, [](const CGUISpinBoxModel& m) { return m.GetDecimals(); });
}

// ---- colours: stored unclamped, all three when any differs --------------------------------

void SetSpinBoxBackColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) { m.SetColour(kSpinBoxBackColour, red, green, blue); });
}
int32_t GetSpinBoxBackColorR(int32_t parts) { return SpinBoxColourChannel(parts, kSpinBoxBackColour, 0); }
int32_t GetSpinBoxBackColorG(int32_t parts) { return SpinBoxColourChannel(parts, kSpinBoxBackColour, 1); }
int32_t GetSpinBoxBackColorB(int32_t parts) { return SpinBoxColourChannel(parts, kSpinBoxBackColour, 2); }

void SetSpinBoxReadOnlyBackColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) { m.SetColour(kSpinBoxReadOnlyBackColour, red, green, blue); });
}
int32_t GetSpinBoxReadOnlyBackColorR(int32_t parts) {
  return SpinBoxColourChannel(parts, kSpinBoxReadOnlyBackColour, 0);
}
int32_t GetSpinBoxReadOnlyBackColorG(int32_t parts) {
  return SpinBoxColourChannel(parts, kSpinBoxReadOnlyBackColour, 1);
}
int32_t GetSpinBoxReadOnlyBackColorB(int32_t parts) {
  return SpinBoxColourChannel(parts, kSpinBoxReadOnlyBackColour, 2);
}

void SetSpinBoxFrameColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) { m.SetColour(kSpinBoxFrameColour, red, green, blue); });
}
int32_t GetSpinBoxFrameColorR(int32_t parts) { return SpinBoxColourChannel(parts, kSpinBoxFrameColour, 0); }
int32_t GetSpinBoxFrameColorG(int32_t parts) { return SpinBoxColourChannel(parts, kSpinBoxFrameColour, 1); }
int32_t GetSpinBoxFrameColorB(int32_t parts) { return SpinBoxColourChannel(parts, kSpinBoxFrameColour, 2); }

void SetSpinBoxSelectionColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) { m.SetColour(kSpinBoxSelectionColour, red, green, blue); });
}
int32_t GetSpinBoxSelectionColorR(int32_t parts) { return SpinBoxColourChannel(parts, kSpinBoxSelectionColour, 0); }
int32_t GetSpinBoxSelectionColorG(int32_t parts) { return SpinBoxColourChannel(parts, kSpinBoxSelectionColour, 1); }
int32_t GetSpinBoxSelectionColorB(int32_t parts) { return SpinBoxColourChannel(parts, kSpinBoxSelectionColour, 2); }

// ---- CG and text ------------------------------------------------------------------------

// The base name of the box's CGs ("／背景" and the button names follow it).
void SetSpinBoxCGName(int32_t parts, const std::string& name) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) { m.SetCGName(name); });
}
std::string GetSpinBoxCGName(int32_t parts) {
  return kSpinBox.Read(parts, std::string(), [](const CGUISpinBoxModel& m) { return m.GetCGName(); });
}

void SetSpinBoxCharSpacing(int32_t parts, int32_t spacing) {
  kSpinBox.Change(parts, [&](CGUISpinBoxModel& m) { m.SetCharSpacing(spacing); });
}
int32_t GetSpinBoxCharSpacing(int32_t parts) {
  return kSpinBox.Read(parts, 0, [](const CGUISpinBoxModel& m) { return m.GetCharSpacing(); });
}

// The text box (kept a text box) drops what is typed but not committed:
// its edit buffer goes back to the shown text.
void ResetSpinBoxInput(int32_t parts) {
  if (CGUISpinBoxView* box = kSpinBox.View(parts))
    box->ResetInput();
}

}  // namespace partsengine::script
