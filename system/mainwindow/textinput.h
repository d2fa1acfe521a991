// Text typed through the input method on the main window: the entered text
// (Shift-JIS), the input method switched on and off, and the place and size
// of the composition in view coordinates.
//
// The window hands every committed text event to OnTextInput and every
// composition event to OnTextEditing, and every 200 ms gives the current
// view transform to SetViewTransform.
//
// The system's text input is on only while typed text is collected or the
// input method is open, so an input method left on does not take the
// game's keys while no text box wants them.
#pragma once

#include <string>
#include <vector>

#include "interfaces/iwindowservices.h"

namespace platform {
class ITextInput;
}

namespace mainwindow {

class CInputString final : public IInputString {
public:
  // Talks to `input` (the system's text input when null).
  explicit CInputString(platform::ITextInput* input = nullptr);

  // ---- IInputString ----------------------------------------------------------
  void AddText(const char* text) override;
  void SetViewTransform(int offsetX, int offsetY, float scaleX, float scaleY) override;
  void SetFont(int size, const char* face, int weight) override;
  void SetCompositionPos(int x, int y) override;
  void Enable() override;
  void Disable() override;
  void OpenIME() override;
  void CloseIME() override;
  bool IsIMEOpen() override;
  const char* GetText() override { return m_text.c_str(); }
  void ClearText() override { m_text.clear(); }
  bool IsComposing() override { return m_composing; }
  bool UpdateCandidates() override;
  const char* GetComposition() override { return m_composition.c_str(); }

  // ---- fed by the window -------------------------------------------------------
  // Committed text (UTF-8).  Each character goes to AddText in Shift-JIS;
  // control characters and characters Shift-JIS cannot hold are dropped.
  void OnTextInput(const std::string& utf8);
  // The composition in progress (UTF-8); empty when it ended.
  void OnTextEditing(const std::string& utf8);
  // Performs the stored font and position requests again under the current
  // transform (after the view changed without a transform change).
  void ReapplyRequests();
  // Turns the system's text input on or off as collecting and the input
  // method ask (off at start: nothing collects yet).
  void SyncTextInput();

  const std::vector<std::string>& Candidates() const { return m_candidates; }
  // The composition's font height in client pixels (0 before any font).
  int AppliedFontHeight() const { return m_appliedFontHeight; }

private:
  void ApplyFont();
  void ApplyPosition();

  platform::ITextInput& m_input;
  std::string m_text;  // Shift-JIS
  std::string m_composition;  // Shift-JIS
  std::vector<std::string> m_candidates;
  bool m_enabled = false;
  bool m_composing = false;
  bool m_imeOpen = false;  // what the game last asked for
  int m_offsetX = 0;
  int m_offsetY = 0;
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  bool m_hasFont = false;
  int m_fontSize = 0;
  std::string m_fontFace;
  int m_fontWeight = 0;
  bool m_hasPosition = false;
  int m_positionX = 0;
  int m_positionY = 0;
  int m_appliedFontHeight = 0;
};

}  // namespace mainwindow
