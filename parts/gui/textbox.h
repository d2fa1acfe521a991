// The text box (parts type 4): one line of editable Shift-JIS text with a
// caret, a selection by mouse or by Shift and the arrow keys, the
// clipboard, typed text from the main window's input method, horizontal
// scrolling, a maximum character count and a read-only mode.  It raises
// Changed whenever its text differs from the text it last reported, and
// Fixed when Enter is released in it or when it loses the focus.
//
// Sub-parts: the background (fill and two frame outlines, or a CG; it takes
// the focus), the text (a text sprite drawn at the height's size) and the
// caret (one pixel wide).
//
// Save block, in order: width, height, font type, font size (int32); font
// colour B, G, R (int32); weight, edge (float); edge colour B, G, R; read-
// only (byte); text (zero-ended); maximum characters; background, read-only
// background, frame and selection colours R, G, B (int32 each); CG name
// (zero-ended); character spacing (int32); input state (byte).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/textsurface.h"
#include "parts/gui/textedit.h"
#include "parts/gui/widgetface.h"
#include "parts/gui/widgetview.h"

namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CDumpWriter;
template <class Model>
struct SWidgetKey;

// Three colour channels R, G, B, stored as given.
struct STextBoxColour {
  int32_t rgb[3];
  bool operator==(const STextBoxColour& other) const = default;
};

// What both text boxes keep and set alike: size, font, read-only flag, text
// with its maximum, the four colours and the character spacing.  Every
// setter marks the model changed only when it stores.
class CTextBoxModelBase {
public:
  void SetSize(int32_t width, int32_t height);
  int32_t GetWidth() const { return m_face.width; }
  int32_t GetHeight() const { return m_face.height; }
  void SetTextProperty(const textsurface::CTextSurfaceProperty& property);
  const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_face.textProperty; }
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return m_readOnly; }
  // Stored, then cut to the maximum characters (a line feed counts as one).
  void SetText(const std::string& text);
  const std::string& GetText() const { return m_text; }
  // The stored text is cut to a new maximum.
  void SetMaxChars(int32_t count);
  int32_t GetMaxChars() const { return m_maxChars; }
  // 0 background, 1 read-only background, 2 frame, 3 selection.
  void SetColour(int32_t index, int32_t red, int32_t green, int32_t blue);
  const STextBoxColour& GetColour(int32_t index) const { return m_colours[index & 3]; }
  void SetCharSpacing(int32_t spacing);
  int32_t GetCharSpacing() const { return m_face.charSpacing; }

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

protected:
  // A box of the given size with a black font of fontSize.
  CTextBoxModelBase(int32_t width, int32_t height, int32_t fontSize);
  ~CTextBoxModelBase() = default;
  CTextBoxModelBase(const CTextBoxModelBase&) = default;
  CTextBoxModelBase& operator=(const CTextBoxModelBase&) = default;

  // Size, text look, CG name (kept by the boxes that have one), character
  // and line spacing.
  SWidgetFace m_face;
  bool m_readOnly = false;
  std::string m_text;
  int32_t m_maxChars = 2000;
  STextBoxColour m_colours[4] = {{{255, 255, 255}}, {{150, 150, 150}}, {{100, 100, 100}}, {{200, 200, 200}}};
  bool m_changed = true;
};

class CGUITextBoxModel : public CTextBoxModelBase {
public:
  CGUITextBoxModel();
  virtual ~CGUITextBoxModel() = default;
  CGUITextBoxModel(const CGUITextBoxModel&) = default;
  CGUITextBoxModel& operator=(const CGUITextBoxModel&) = default;

  void SetCGName(const std::string& name);
  const std::string& GetCGName() const { return m_face.cgName; }
  // Stored without marking changed.
  void SetInputState(bool on) { m_inputState = on; }
  bool GetInputState() const { return m_inputState; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // False at the first short read (what was read before stays); on success
  // the text is cut to the maximum and the model changed.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // Missing keys: 200 x 30, font size the height less 6, maximum 2000, the
  // fresh colours, input state on.  Changed.
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  bool m_inputState = true;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUITextBoxModel>>& Keys();
};

// Model record helpers the multi-line box shares.
void WriteTextBoxColours(fileimage::CFileImageMaker& writer, const STextBoxColour (&colours)[4]);
bool ReadTextBoxColours(fileimage::CFileImageAnalyser& reader, STextBoxColour (&colours)[4]);
void ReadTextBoxColoursEX(const common::CEXTreeReader& tree, STextBoxColour (&colours)[4]);
void DumpTextBoxColours(CDumpWriter& writer, const STextBoxColour (&colours)[4]);
// The four colour keys of the dump and EX data.
const std::string& TextBoxColourKey(int32_t index);

class CGUITextBoxView final : public CGUIWidgetView, public CTextEditCore {
public:
  CGUITextBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  // The model's size (0 at least), raised to the CG's.
  void GetSize(int32_t& width, int32_t& height, int32_t state) const override;
  void BeginTextInput() override;
  void EndTextInput() override;
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override;
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) override;

  // Switches the input method at once, then stores the flag.
  void SetInputState(bool on);
  // The whole model text selected, the caret at its end.
  void ResetInput() { ResetEdit(m_model.GetText()); }

  // The look the text is drawn, measured and composed with: the model's,
  // sized from the height.
  textsurface::CTextSurfaceProperty GetDrawProperty() const;
  int32_t GetScrollOffset() const { return m_scroll; }
  bool IsCaretShown() const;

  CGUITextBoxModel& Model() { return m_model; }
  const CGUITextBoxModel& Model() const { return m_model; }
  CGUIComponent& Background() const { return *m_background; }
  CGUIComponent& TextPart() const { return *m_text; }
  CGUIComponent& Caret() const { return *m_caret; }

protected:
  void CommitEditText(const std::string& text) override { m_model.SetText(text); }
  void OnRangeRemoved(const std::string& removed) override;

private:
  ~CGUITextBoxView() override = default;
  void Rebuild();
  void UpdateText(const SPartsDrawState& state);
  void CopyOwnerSettings();
  int32_t MeasureText(const std::string& text, bool dropLastSpacing) const;
  void ClampScroll(int32_t width);
  void SetCaretFromMouse();
  void InputMethodStep(int32_t x, int32_t y);
  void UpdateHighlight();
  void RaiseChangedFixed();
  void HandleKey(int32_t type, int32_t key);

  CGUIComponent* m_background;
  CGUIComponent* m_text;
  CGUIComponent* m_caret;
  int32_t m_scroll = 0;
  bool m_enterPressed = false;
  bool m_fixedPending = false;
  CGUITextBoxModel m_model;
};

// A new text box view; the pointer holds its one reference.
CGUIView* CreateTextBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
