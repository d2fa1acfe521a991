// "PartsEngine" multi-line text box functions (widget code 7): size, font,
// read-only mode, text and its maximum, the four colours, the two scroll
// bars, the CG name, spacings and padding.  Each takes the parts' multi-line
// text box view (a parts with another view gets a fresh one first); a
// number below 1 names no box: setters do nothing, getters answer 0, false
// or "", and the font getter writes nothing.  Every setter stores and marks
// the box for a rebuild at the next frame update only when a value differs;
// a colour, the padding and the font are stored whole when any value
// differs.
#include "parts/core/partsnumber.h"
#include "parts/gui/multilinetextbox.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptvalues.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUIMultiTextBoxView> kMultiTextBox(kPartsTypeMultiTextBox);

// Colour slots of the model.
constexpr int32_t kMultiTextBoxBackColour = 0;
constexpr int32_t kMultiTextBoxReadOnlyBackColour = 1;
constexpr int32_t kMultiTextBoxFrameColour = 2;
constexpr int32_t kMultiTextBoxSelectionColour = 3;

void SetMultiTextBoxColour(int32_t parts, int32_t slot, int32_t red, int32_t green, int32_t blue) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetColour(slot, red, green, blue);
}

int32_t GetMultiTextBoxColour(int32_t parts, int32_t slot, int32_t channel) {
  return kMultiTextBox.Read(parts, 0, [&](const CGUIMultiTextBoxModel& m) { return m.GetColour(slot).rgb[channel]; });
}

}  // namespace

void SetMultiTextBoxSize(int32_t parts, int32_t width, int32_t height) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetSize(width, height);
}

// The font's colours are clamped to 0..255.
void SetMultiTextBoxFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue,
                         float weight, int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetTextProperty(
        MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
}

// Nothing written unless all ten references name variables.
void GetMultiTextBoxFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                         CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth) {
  if (const CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.WriteAllOrNothing(
        model->GetTextProperty());
}

void SetMultiTextBoxReadOnly(int32_t parts, bool readOnly) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetReadOnly(readOnly);
}

bool IsMultiTextBoxReadOnly(int32_t parts) {
  return kMultiTextBox.Read(parts, false, [](const CGUIMultiTextBoxModel& m) { return m.IsReadOnly(); });
}

// A different text is stored, then cut to the maximum characters (a two-
// byte character counts as one and is never split, a line feed as one).
void SetMultiTextBoxText(int32_t parts, const std::string& text) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetText(text);
}

std::string GetMultiTextBoxText(int32_t parts) {
  return kMultiTextBox.Read(parts, std::string(), [](const CGUIMultiTextBoxModel& m) { return m.GetText(); });
}

// A different maximum is stored and the text cut to it (0 or less empties
// it); an equal one changes nothing.
void SetMultiTextBoxMaxChars(int32_t parts, int32_t count) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetMaxChars(count);
}

int32_t GetMultiTextBoxMaxChars(int32_t parts) {
  return kMultiTextBox.Read(parts, 0, [](const CGUIMultiTextBoxModel& m) { return m.GetMaxChars(); });
}

// The colours are stored as given, not clamped.
void SetMultiTextBoxBackColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  SetMultiTextBoxColour(parts, kMultiTextBoxBackColour, red, green, blue);
}
int32_t GetMultiTextBoxBackColorR(int32_t parts) { return GetMultiTextBoxColour(parts, kMultiTextBoxBackColour, 0); }
int32_t GetMultiTextBoxBackColorG(int32_t parts) { return GetMultiTextBoxColour(parts, kMultiTextBoxBackColour, 1); }
int32_t GetMultiTextBoxBackColorB(int32_t parts) { return GetMultiTextBoxColour(parts, kMultiTextBoxBackColour, 2); }

void SetMultiTextBoxReadOnlyBackColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  SetMultiTextBoxColour(parts, kMultiTextBoxReadOnlyBackColour, red, green, blue);
}
int32_t GetMultiTextBoxReadOnlyBackColorR(int32_t parts) {
  return GetMultiTextBoxColour(parts, kMultiTextBoxReadOnlyBackColour, 0);
}
int32_t GetMultiTextBoxReadOnlyBackColorG(int32_t parts) {
  return GetMultiTextBoxColour(parts, kMultiTextBoxReadOnlyBackColour, 1);
}
int32_t GetMultiTextBoxReadOnlyBackColorB(int32_t parts) {
  return GetMultiTextBoxColour(parts, kMultiTextBoxReadOnlyBackColour, 2);
}

void SetMultiTextBoxFrameColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  SetMultiTextBoxColour(parts, kMultiTextBoxFrameColour, red, green, blue);
}
int32_t GetMultiTextBoxFrameColorR(int32_t parts) { return GetMultiTextBoxColour(parts, kMultiTextBoxFrameColour, 0); }
int32_t GetMultiTextBoxFrameColorG(int32_t parts) { return GetMultiTextBoxColour(parts, kMultiTextBoxFrameColour, 1); }
int32_t GetMultiTextBoxFrameColorB(int32_t parts) { return GetMultiTextBoxColour(parts, kMultiTextBoxFrameColour, 2); }

void SetMultiTextBoxSelectionColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  SetMultiTextBoxColour(parts, kMultiTextBoxSelectionColour, red, green, blue);
}
int32_t GetMultiTextBoxSelectionColorR(int32_t parts) {
  return GetMultiTextBoxColour(parts, kMultiTextBoxSelectionColour, 0);
}
int32_t GetMultiTextBoxSelectionColorG(int32_t parts) {
  return GetMultiTextBoxColour(parts, kMultiTextBoxSelectionColour, 1);
}
int32_t GetMultiTextBoxSelectionColorB(int32_t parts) {
  return GetMultiTextBoxColour(parts, kMultiTextBoxSelectionColour, 2);
}

// The first scroll bar is the vertical one, the second the horizontal one.
void SetMultiTextBoxScrollBarShown1(int32_t parts, bool shown) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetScrollbarShown(0, shown);
}

void SetMultiTextBoxScrollBarShown2(int32_t parts, bool shown) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetScrollbarShown(1, shown);
}

bool IsMultiTextBoxScrollBarShown1(int32_t parts) {
  return kMultiTextBox.Read(parts, false, [](const CGUIMultiTextBoxModel& m) { return m.IsScrollbarShown(0); });
}

bool IsMultiTextBoxScrollBarShown2(int32_t parts) {
  return kMultiTextBox.Read(parts, false, [](const CGUIMultiTextBoxModel& m) { return m.IsScrollbarShown(1); });
}

// The base name also names the scroll bars' and the background's images
// (base + "／縦スクロール", "／横スクロール", "／背景"; none for an empty base).
void SetMultiTextBoxCGName(int32_t parts, const std::string& name) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetCGName(name);
}

std::string GetMultiTextBoxCGName(int32_t parts) {
  return kMultiTextBox.Read(parts, std::string(), [](const CGUIMultiTextBoxModel& m) { return m.GetCGName(); });
}

void SetMultiTextBoxCharSpacing(int32_t parts, int32_t spacing) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetCharSpacing(spacing);
}

int32_t GetMultiTextBoxCharSpacing(int32_t parts) {
  return kMultiTextBox.Read(parts, 0, [](const CGUIMultiTextBoxModel& m) { return m.GetCharSpacing(); });
}

void SetMultiTextBoxLineSpacing(int32_t parts, int32_t spacing) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetLineSpacing(spacing);
}

int32_t GetMultiTextBoxLineSpacing(int32_t parts) {
  return kMultiTextBox.Read(parts, 0, [](const CGUIMultiTextBoxModel& m) { return m.GetLineSpacing(); });
}

// Top, bottom, left and right, in this order.
void SetMultiTextBoxPadding(int32_t parts, int32_t top, int32_t bottom, int32_t left, int32_t right) {
  if (CGUIMultiTextBoxModel* model = kMultiTextBox.Model(parts))
    model->SetPadding(top, bottom, left, right);
}

int32_t GetMultiTextBoxPadding1(int32_t parts) {
  return kMultiTextBox.Read(parts, 0, [](const CGUIMultiTextBoxModel& m) { return m.GetPadding(0); });
}
int32_t GetMultiTextBoxPadding2(int32_t parts) {
  return kMultiTextBox.Read(parts, 0, [](const CGUIMultiTextBoxModel& m) { return m.GetPadding(1); });
}
int32_t GetMultiTextBoxPadding3(int32_t parts) {
  return kMultiTextBox.Read(parts, 0, [](const CGUIMultiTextBoxModel& m) { return m.GetPadding(2); });
}
int32_t GetMultiTextBoxPadding4(int32_t parts) {
  return kMultiTextBox.Read(parts, 0, [](const CGUIMultiTextBoxModel& m) { return m.GetPadding(3); });
}

}  // namespace partsengine::script
