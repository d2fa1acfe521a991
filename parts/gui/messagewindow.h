// The message window (parts type 10): the window that shows a game's
// scenario text.  Three sub-parts, made in this order: the background (a
// flat, else a CG, else a grey 1024 x 256 plain face), the text (a text
// sprite with markup that reveals the message character by character) and
// the key-wait mark (a flat, else a loop CG, else a CG, else the text "▼").
//
// Script calls only change the model; the next update (or Rebuild) applies a
// changed model to the sub-parts in one pass.  Every update the window then
// tints its background from the drawing state's brightness and alpha rates
// and places the sub-parts by the owner's origin mode.  The per-character
// time is the model's speed times the script's speed rate, and a message
// judged read takes its colour from the script; both script functions are
// required of every program.
//
// Save block, in order: active (byte); inactive colour R, G, B (int32); CG
// name, flat name, mark CG name, mark flat name (zero-ended); mark loop start,
// count, switch time, mark x, y, z (int32); text (zero-ended); text area x,
// y, width, height (int32); text position (a byte, an int32 before version
// 39); font type, size, colour B, G, R (int32), weight, edge (float), edge
// colour B, G, R (int32); character speed, character spacing, line spacing
// (int32); already read (byte); message number (int32).  The flat frame
// threshold and the mark's shown flag are never saved.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/types.h"
#include "interfaces/textsurface.h"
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

template <class Model>
struct SWidgetKey;

class CTextSprite;

// The first data version whose text position is one byte.
inline constexpr int32_t kMessageWindowBytePositionVersion = 39;
// The size of the window without a flat or a CG, and of its grey face.
inline constexpr int32_t kMessageWindowPlainWidth = 1024;
inline constexpr int32_t kMessageWindowPlainHeight = 256;

class CGUIMessageWindowModel {
public:
  CGUIMessageWindowModel();
  virtual ~CGUIMessageWindowModel() = default;
  CGUIMessageWindowModel(const CGUIMessageWindowModel&) = default;
  CGUIMessageWindowModel& operator=(const CGUIMessageWindowModel&) = default;

  // Every setter marks the model changed only when a value differs, unless
  // said otherwise.
  void SetActive(bool active);
  bool IsActive() const { return m_active; }
  // Stored as given; clamped only when the window is tinted.
  void SetInactiveMultiplyColor(int32_t red, int32_t green, int32_t blue);
  int32_t GetInactiveRed() const { return m_inactiveColor[0]; }
  int32_t GetInactiveGreen() const { return m_inactiveColor[1]; }
  int32_t GetInactiveBlue() const { return m_inactiveColor[2]; }
  void SetCGName(const std::string& name);
  const std::string& GetCGName() const { return m_face.cgName; }
  void SetFlatName(const std::string& name);
  const std::string& GetFlatName() const { return m_face.flatName; }
  // Not a drawn value: never marks the model changed.
  void SetFlatFrameThreshold(int32_t frame) { m_flatFrameThreshold = frame; }
  int32_t GetFlatFrameThreshold() const { return m_flatFrameThreshold; }

  // ---- the key-wait mark ----------------------------------------------------------
  void SetKeyWaitMarkLoopCG(const std::string& name, int32_t start, int32_t count, int32_t milliseconds);
  const std::string& GetKeyWaitMarkCGName() const { return m_markCGName; }
  int32_t GetKeyWaitMarkLoopStart() const { return m_markLoopStart; }
  int32_t GetKeyWaitMarkLoopCount() const { return m_markLoopCount; }
  int32_t GetKeyWaitMarkLoopTime() const { return m_markLoopTime; }
  void SetKeyWaitMarkFlatName(const std::string& name);
  const std::string& GetKeyWaitMarkFlatName() const { return m_markFlatName; }
  void SetKeyWaitMarkPos(int32_t x, int32_t y, int32_t z);
  int32_t GetKeyWaitMarkX() const { return m_markPos[0]; }
  int32_t GetKeyWaitMarkY() const { return m_markPos[1]; }
  int32_t GetKeyWaitMarkZ() const { return m_markPos[2]; }
  void SetKeyWaitMarkShow(bool shown);
  bool IsKeyWaitMarkShown() const { return m_markShown; }

  // ---- the message --------------------------------------------------------------------
  // Nothing when text and number are both the stored ones.  Otherwise stores
  // them and judges the message read: a number above 0 by the message-skip
  // store's flag; a scenario name by its record (same tag, recorded position
  // at least the given one); with neither the judgement stays.
  void SetMessage(const std::string& text, int32_t number, const std::string& scenarioName, int32_t scenarioTag,
                  int32_t position);
  const std::string& GetText() const { return m_text; }
  int32_t GetMessageNumber() const { return m_messageNumber; }
  bool IsAlreadyRead() const { return m_alreadyRead; }

  // ---- the text's look --------------------------------------------------------------
  // Only the point of the area named by the text position places the text.
  void SetTextArea(int32_t x, int32_t y, int32_t width, int32_t height);
  const common::CRect& GetTextArea() const { return m_textArea; }
  // 1-9 in keypad order; any other value places nothing.
  void SetTextPosition(uint8_t position);
  uint8_t GetTextPosition() const { return m_textPosition; }
  // Colours clamped to 0..255, both alphas 255.
  void SetTextProperty(int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue, float weight,
                       float edgeWidth, int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue);
  const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_face.textProperty; }
  // Milliseconds per character before the script's speed rate.
  void SetCharSpeed(int32_t milliseconds);
  int32_t GetCharSpeed() const { return m_charSpeed; }
  void SetSpacing(int32_t charSpacing, int32_t lineSpacing);
  int32_t GetCharSpacing() const { return m_face.charSpacing; }
  int32_t GetLineSpacing() const { return m_face.lineSpacing; }

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // False when the record ends early (the fields read before stay set); the
  // mark hidden and the model changed on success.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // A missing key reads as 0 or empty (the message number as -1); without
  // the mark group the whole mark is reset.  The mark hidden; changed.
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  bool m_active = false;
  int32_t m_inactiveColor[3] = {255, 255, 255};
  // The CG and flat names, the text look (size 26, white) and the spacings
  // (line spacing 3).
  SWidgetFace m_face;
  int32_t m_flatFrameThreshold = 0;
  std::string m_markCGName;
  std::string m_markFlatName;
  int32_t m_markLoopStart = 0;
  int32_t m_markLoopCount = 0;
  int32_t m_markLoopTime = 0;
  int32_t m_markPos[3] = {0, 0, 0};
  bool m_markShown = false;
  std::string m_text;
  common::CRect m_textArea{10, 15, 0, 0};
  uint8_t m_textPosition = 1;
  int32_t m_charSpeed = 23;
  bool m_alreadyRead = false;
  int32_t m_messageNumber = -1;
  bool m_changed = true;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIMessageWindowModel>>& Keys();
};

class CGUIMessageWindowView final : public CGUIWidgetView {
public:
  CGUIMessageWindowView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  // The flat's size, else the CG's, else 1024 x 256; a flat or CG that
  // cannot be had leaves the outputs as they were.
  void GetSize(int32_t& width, int32_t& height, int32_t state) const override;
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  // Created counts as sent; the model read, the sub-parts rebuilt and the
  // text shown whole.  Short data leaves the sub-parts as they were.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override;
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) override;

  // A new text or number goes to the model and starts the reveal from the
  // beginning with the next update; the same text and number change
  // nothing, whatever the scenario arguments.
  void SetMessage(const std::string& text, int32_t number, const std::string& scenarioName, int32_t scenarioTag,
                  int32_t position);
  // Applies the model now and shows the whole text.
  void Rebuild();
  // False while the model has changes not applied; then whether every
  // character has been revealed.
  bool IsTextDisplayFinished();
  // The background flat's frame has reached the threshold (a background
  // that is no flat counts as frame 0).
  bool IsFlatFrameReached() const;
  void RestartFlat();
  void SeekFlatToEnd();

  CGUIMessageWindowModel& Model() { return m_model; }
  const CGUIMessageWindowModel& Model() const { return m_model; }
  CGUIComponent& Background() const { return *m_background; }
  CGUIComponent& TextPart() const { return *m_textPart; }
  CGUIComponent& Mark() const { return *m_mark; }
  // The read-once brightness colour ("Ｅ＿メッセージウィンドウ.明るさ乗算色").
  int32_t GetBrightnessColor(int32_t channel) const { return m_brightness[channel % 3]; }
  // The text sub-part's text sprite.
  CTextSprite* GetTextSprite() const;

private:
  ~CGUIMessageWindowView() override = default;
  void RebuildSubParts();
  void RebuildBackground();
  void RebuildText();
  void RebuildMark();
  void TintAndPlace(const SPartsDrawState& state);
  void ShowWholeText();

  CGUIComponent* m_background;
  CGUIComponent* m_textPart;
  CGUIComponent* m_mark;
  int32_t m_brightness[3] = {0, 0, 0};
  CGUIMessageWindowModel m_model;
};

// A new message window view; the pointer holds its one reference.
CGUIView* CreateMessageWindowView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
