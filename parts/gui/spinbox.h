// The spin box (parts type 11): a floating-point value between a minimum
// and a maximum, shown with a fixed number of decimals in a text box
// sub-part and stepped by an increment through an up and a down button
// stacked at the right end, the Up and Down keys and the wheel.  The text
// box's edits are parsed back into the value.  It raises Changed at the
// update after its value changed and Fixed at once for every step and
// commit.
//
// Clamping: a value below the minimum becomes the minimum, otherwise the
// smaller of the value and the maximum (the value itself when they are
// equal, so a zero keeps its sign).  A load clamps a value that lies on
// neither bound, so a saved value loads as it was saved.
//
// Save block, in order: width, height (int32); the font (type, size,
// colour B, G, R, weight, edge, edge colour B, G, R); read-only (byte);
// value, default value, maximum, minimum, increment (float); decimals;
// background, read-only background, frame and selection colours R, G, B
// (int32 each); CG name (zero-ended); character spacing (int32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/textsurface.h"
#include "parts/core/dumpwriter.h"
#include "parts/gui/textbox.h"
#include "parts/gui/textedit.h"
#include "parts/gui/widgetface.h"
#include "parts/gui/widgetview.h"

namespace partsengine {

template <class Model>
struct SWidgetKey;

class CGUISpinBoxModel {
public:
  CGUISpinBoxModel();
  virtual ~CGUISpinBoxModel() = default;
  CGUISpinBoxModel(const CGUISpinBoxModel&) = default;
  CGUISpinBoxModel& operator=(const CGUISpinBoxModel&) = default;

  float Clamp(float value) const;

  // Every setter marks the model changed only when a value differs.
  void SetSize(int32_t width, int32_t height);
  int32_t GetWidth() const { return m_face.width; }
  int32_t GetHeight() const { return m_face.height; }
  void SetStyle(const textsurface::CTextSurfaceProperty& property);
  const textsurface::CTextSurfaceProperty& GetStyle() const { return m_face.textProperty; }
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return m_readOnly; }
  // The value clamped; changed when it differs.
  void SetValue(float value);
  float GetValue() const { return m_value; }
  // Stored as given, but finite (FiniteDumpFloat), as every float here.
  void SetDefaultValue(float value) { m_defaultValue = FiniteDumpFloat(value); }
  float GetDefaultValue() const { return m_defaultValue; }
  // The value is clamped anew.
  void SetMaximum(float maximum);
  float GetMaximum() const { return m_maximum; }
  void SetMinimum(float minimum);
  float GetMinimum() const { return m_minimum; }
  void SetIncrement(float increment) { m_increment = FiniteDumpFloat(increment); }
  float GetIncrement() const { return m_increment; }
  void SetDecimals(int32_t decimals) { m_decimals = decimals; }
  int32_t GetDecimals() const { return m_decimals; }
  // 0 background, 1 read-only background, 2 frame, 3 selection.
  void SetColour(int32_t index, int32_t red, int32_t green, int32_t blue);
  const STextBoxColour& GetColour(int32_t index) const { return m_colours[index & 3]; }
  void SetCGName(const std::string& name);
  const std::string& GetCGName() const { return m_face.cgName; }
  // The base name + suffix, empty without a base name.
  std::string GetDerivedCGName(const std::string& suffix) const;
  void SetCharSpacing(int32_t spacing);
  int32_t GetCharSpacing() const { return m_face.charSpacing; }

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // False on a short record; the value clamped and changed on success.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // Missing keys: 200 x 30, font size 16, the fresh limits and colours.
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  // 200 x 30, a black text look of size 16, CG name, character spacing.
  SWidgetFace m_face;
  bool m_readOnly = false;
  float m_value = 0.0f;
  float m_defaultValue = 0.0f;
  float m_maximum;
  float m_minimum;
  float m_increment = 1.0f;
  int32_t m_decimals = 0;
  STextBoxColour m_colours[4] = {{{255, 255, 255}}, {{150, 150, 150}}, {{100, 100, 100}}, {{200, 200, 200}}};
  bool m_changed = true;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUISpinBoxModel>>& Keys();
};

class CGUISpinBoxView final : public CGUIWidgetView {
public:
  CGUISpinBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool TakesWheel() const override { return IsFocused(); }
  bool IsCreatedWhenLoaded() const override { return true; }

  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  void GetSize(int32_t& width, int32_t& height, int32_t) const override {
    width = m_model.GetWidth();
    height = m_model.GetHeight();
  }
  // The focus goes to the text box and leaves it.
  void BeginTextInput() override;
  void EndTextInput() override;
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override { return m_model.Load(version, reader); }
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) override {
    return m_model.ReadEX(tree);
  }
  // A loaded value raises no Changed.
  void AfterLoad() override { m_lastReported = m_model.GetValue(); }

  // n increments; Fixed in every case.
  void Step(int32_t count);
  // The value in the text box, "%.*f" with the decimals.
  void ShowValue();
  // The script's value: stored clamped, then shown.
  void SetValue(float value);
  // The text box's edit buffer reset to its text.
  void ResetInput();

  CGUISpinBoxModel& Model() { return m_model; }
  const CGUISpinBoxModel& Model() const { return m_model; }
  CGUIComponent& TextBox() const { return *m_textBox; }
  CGUIComponent& UpButton() const { return *m_up; }
  CGUIComponent& DownButton() const { return *m_down; }
  CGUITextBoxView& TextBoxView() const;

private:
  ~CGUISpinBoxView() override = default;
  void Rebuild();
  void Place(const SPartsDrawState& state);
  bool IsInputBusy();

  CGUIComponent* m_textBox;
  CGUIComponent* m_up;
  CGUIComponent* m_down;
  float m_lastReported = 0.0f;
  CGUISpinBoxModel m_model;
  CTextEditInput m_input;
};

// The first number at the text's start ("%f" scan); false when none.
bool ParseSpinBoxNumber(const std::string& text, float& value);
// "%.*f" of the value with the decimals as precision.
std::string FormatSpinBoxValue(float value, int32_t decimals);

// A new spin box view; the pointer holds its one reference.
CGUIView* CreateSpinBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
