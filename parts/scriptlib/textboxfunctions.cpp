// "PartsEngine" text box functions (widget code 4): the one-line box's size,
// font, read-only flag, text and its maximum length, its four colours, CG,
// character spacing, input state and the reset of its edit buffer.  Each
// takes the parts' text box view (a parts with another view gets a new text
// box first); a number below 1 names no box: setters do nothing, getters
// answer 0, false or "".  Every setter but the input state's stores and
// marks the box for a rebuild at the next frame update only when a value
// differs.
#include "parts/core/partsnumber.h"
#include "parts/gui/textbox.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptvalues.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUITextBoxView> kTextBox(kPartsTypeTextBox);

// The model's colour slots as the script names them.
constexpr int32_t kTextBoxBackColour = 0;
constexpr int32_t kTextBoxReadOnlyBackColour = 1;
constexpr int32_t kTextBoxFrameColour = 2;
constexpr int32_t kTextBoxSelectColour = 3;

int32_t TextBoxColourChannel(int32_t parts, int32_t slot, int32_t channel) {
  return kTextBox.Read(parts, 0, [&](const CGUITextBoxModel& m) { return m.GetColour(slot).rgb[channel]; });
}

}  // namespace

void SetTextBoxSize(int32_t parts, int32_t width, int32_t height) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) { m.SetSize(width, height); });
}

// The font's colours are clamped to 0..255.
void SetTextBoxFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue, float weight,
                    int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) {
    m.SetTextProperty(MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
  });
}

// Nothing written unless all ten references name variables.
void GetTextBoxFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                    CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth) {
  if (const CGUITextBoxModel* model = kTextBox.Model(parts))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.WriteAllOrNothing(
        model->GetTextProperty());
}

void SetTextBoxReadOnly(int32_t parts, bool readOnly) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) { m.SetReadOnly(readOnly); });
}
bool IsTextBoxReadOnly(int32_t parts) {
  return kTextBox.Read(parts, false, [](const CGUITextBoxModel& m) { return m.IsReadOnly(); });
}

// ---- the text and its maximum ------------------------------------------------------------
// Both cut the text to the maximum number of characters; a two-byte
// character counts once and is never split, and a maximum of 0 or less
// empties the text.

void SetTextBoxText(int32_t parts, const std::string& text) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) { m.SetText(text); });
}
std::string GetTextBoxText(int32_t parts) {
  return kTextBox.Read(parts, std::string(), [](const CGUITextBoxModel& m) { return m.GetText(); });
}

void SetTextBoxMaxChars(int32_t parts, int32_t count) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) { m.SetMaxChars(count); });
}
int32_t GetTextBoxMaxChars(int32_t parts) {
  return kTextBox.Read(parts, 0, [](const CGUITextBoxModel& m) { return m.GetMaxChars(); });
}

// ---- colours: stored as given, not clamped; all three when any differs ----------------------

void SetTextBoxBackColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) { m.SetColour(kTextBoxBackColour, red, green, blue); });
}
int32_t GetTextBoxBackColorR(int32_t parts) { return TextBoxColourChannel(parts, kTextBoxBackColour, 0); }
int32_t GetTextBoxBackColorG(int32_t parts) { return TextBoxColourChannel(parts, kTextBoxBackColour, 1); }
int32_t GetTextBoxBackColorB(int32_t parts) { return TextBoxColourChannel(parts, kTextBoxBackColour, 2); }

void SetTextBoxReadOnlyBackColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) { m.SetColour(kTextBoxReadOnlyBackColour, red, green, blue); });
}
int32_t GetTextBoxReadOnlyBackColorR(int32_t parts) {
  return TextBoxColourChannel(parts, kTextBoxReadOnlyBackColour, 0);
}
int32_t GetTextBoxReadOnlyBackColorG(int32_t parts) {
  return TextBoxColourChannel(parts, kTextBoxReadOnlyBackColour, 1);
}
int32_t GetTextBoxReadOnlyBackColorB(int32_t parts) {
  return TextBoxColourChannel(parts, kTextBoxReadOnlyBackColour, 2);
}

void SetTextBoxFrameColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) { m.SetColour(kTextBoxFrameColour, red, green, blue); });
}
int32_t GetTextBoxFrameColorR(int32_t parts) { return TextBoxColourChannel(parts, kTextBoxFrameColour, 0); }
int32_t GetTextBoxFrameColorG(int32_t parts) { return TextBoxColourChannel(parts, kTextBoxFrameColour, 1); }
int32_t GetTextBoxFrameColorB(int32_t parts) { return TextBoxColourChannel(parts, kTextBoxFrameColour, 2); }

void SetTextBoxSelectColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) { m.SetColour(kTextBoxSelectColour, red, green, blue); });
}
int32_t GetTextBoxSelectColorR(int32_t parts) { return TextBoxColourChannel(parts, kTextBoxSelectColour, 0); }
int32_t GetTextBoxSelectColorG(int32_t parts) { return TextBoxColourChannel(parts, kTextBoxSelectColour, 1); }
int32_t GetTextBoxSelectColorB(int32_t parts) { return TextBoxColourChannel(parts, kTextBoxSelectColour, 2); }

// ---- CG, spacing, input ----------------------------------------------------------------------

void SetTextBoxCGName(int32_t parts, const std::string& name) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) { m.SetCGName(name); });
}
std::string GetTextBoxCGName(int32_t parts) {
  return kTextBox.Read(parts, std::string(), [](const CGUITextBoxModel& m) { return m.GetCGName(); });
}

void SetTextBoxCharSpacing(int32_t parts, int32_t spacing) {
  kTextBox.Change(parts, [&](CGUITextBoxModel& m) { m.SetCharSpacing(spacing); });
}
int32_t GetTextBoxCharSpacing(int32_t parts) {
  return kTextBox.Read(parts, 0, [](const CGUITextBoxModel& m) { return m.GetCharSpacing(); });
}

// Opens or closes the main window's input method on every call, whether or
// not the box has the focus and also when the state is already stored; the
// state itself is kept without a rebuild mark.
void SetTextBoxInputState(int32_t parts, bool active) {
  if (CGUITextBoxView* view = kTextBox.View(parts))
    view->SetInputState(active);
}
bool GetTextBoxInputState(int32_t parts) {
  return kTextBox.Read(parts, false, [](const CGUITextBoxModel& m) { return m.GetInputState(); });
}

// The edit buffer starts again from the stored text: all of it selected,
// the caret at its end.
void ResetTextBoxInput(int32_t parts) {
  if (CGUITextBoxView* view = kTextBox.View(parts))
    view->ResetInput();
}

}  // namespace partsengine::script
