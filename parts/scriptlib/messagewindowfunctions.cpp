// "PartsEngine" message window functions: the window's look, its key-wait
// mark, its message with the read judgement, and the background flat and
// text reveal of its sub-parts.  Every function gives the parts (made when
// missing) the message window view first, replacing a view of another kind;
// a number below 1 makes setters do nothing, getters answer 0, false or ""
// (IsMessageWindowFlatAtEnd true) and reference getters write nothing.
// Setters change the model only; the window applies a changed model at its
// next update.
#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/llparts.h"
#include "parts/core/partsnumber.h"
#include "parts/core/partsview.h"
#include "parts/flat/flatsprite.h"
#include "parts/gui/messagewindow.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"
#include "parts/scriptlib/scriptvalues.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUIMessageWindowView> kMessageWindow(kPartsTypeMessageWindow);

// The flat the background shows in its state-1 slot; null for a CG or plain
// background, whose slot is left as it is.
CFlatSprite* MessageWindowBackgroundFlat(CGUIMessageWindowView& window) {
  CGUIPartsView* view = window.Background().GetPartsView();
  CLLParts* llparts = view ? view->GetLLParts() : nullptr;
  SpritePtr slot = llparts ? llparts->GetSlot(1) : SpritePtr();
  return slot && slot->GetType() == kSpriteTypeFlat ? static_cast<CFlatSprite*>(slot.Get()) : nullptr;
}

}  // namespace

// ---- look ------------------------------------------------------------------------------

void SetMessageWindowActive(int32_t parts, bool active) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetActive(active); });
}

// Stored as given; the tint clamps.
void SetMessageWindowInactiveColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetInactiveMultiplyColor(red, green, blue); });
}
int32_t GetMessageWindowInactiveColorR(int32_t parts) {
  return kMessageWindow.Read(parts, 0, [](const CGUIMessageWindowModel& m) { return m.GetInactiveRed(); });
}
int32_t GetMessageWindowInactiveColorG(int32_t parts) {
  return kMessageWindow.Read(parts, 0, [](const CGUIMessageWindowModel& m) { return m.GetInactiveGreen(); });
}
int32_t GetMessageWindowInactiveColorB(int32_t parts) {
  return kMessageWindow.Read(parts, 0, [](const CGUIMessageWindowModel& m) { return m.GetInactiveBlue(); });
}

void SetMessageWindowCGName(int32_t parts, const std::string& name) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetCGName(name); });
}
std::string GetMessageWindowCGName(int32_t parts) {
  return kMessageWindow.Read(parts, std::string(), [](const CGUIMessageWindowModel& m) { return m.GetCGName(); });
}
void SetMessageWindowFlatName(int32_t parts, const std::string& name) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetFlatName(name); });
}
std::string GetMessageWindowFlatName(int32_t parts) {
  return kMessageWindow.Read(parts, std::string(), [](const CGUIMessageWindowModel& m) { return m.GetFlatName(); });
}

// ---- the background flat -------------------------------------------------------------------

// Only stored: nothing is drawn again for it.
void SetMessageWindowFlatEndFrame(int32_t parts, int32_t frame) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetFlatFrameThreshold(frame); });
}
int32_t GetMessageWindowFlatEndFrame(int32_t parts) {
  return kMessageWindow.Read(parts, 0, [](const CGUIMessageWindowModel& m) { return m.GetFlatFrameThreshold(); });
}

// The background flat's frame has reached the end frame (a background that
// shows no flat is at frame 0); true without a view, so a script waiting
// for the end never waits for ever.
bool IsMessageWindowFlatAtEnd(int32_t parts) {
  const CGUIMessageWindowView* window = kMessageWindow.View(parts);
  return !window || window->IsFlatFrameReached();
}

// False when the background shows no flat (a CG background stays).
bool RestartMessageWindowFlat(int32_t parts) {
  CGUIMessageWindowView* window = kMessageWindow.View(parts);
  CFlatSprite* flat = window ? MessageWindowBackgroundFlat(*window) : nullptr;
  if (!flat)
    return false;
  flat->Playback().Restart();
  return true;
}

bool SeekMessageWindowFlatToEnd(int32_t parts) {
  CGUIMessageWindowView* window = kMessageWindow.View(parts);
  CFlatSprite* flat = window ? MessageWindowBackgroundFlat(*window) : nullptr;
  return flat && flat->Playback().SeekToEnd();
}

// ---- the key-wait mark -------------------------------------------------------------------

// The four together: all stored when any differs.
void SetMessageWindowKeyWaitCG(int32_t parts, const std::string& name, int32_t start, int32_t count, int32_t time) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetKeyWaitMarkLoopCG(name, start, count, time); });
}
// A reference that names no variable is skipped.
void GetMessageWindowKeyWaitCG(int32_t parts, CRefString name, CRefInt start, CRefInt count, CRefInt time) {
  const CGUIMessageWindowView* window = kMessageWindow.View(parts);
  if (!window)
    return;
  const CGUIMessageWindowModel& m = window->Model();
  name.Set(m.GetKeyWaitMarkCGName());
  start.Set(m.GetKeyWaitMarkLoopStart());
  count.Set(m.GetKeyWaitMarkLoopCount());
  time.Set(m.GetKeyWaitMarkLoopTime());
}

void SetMessageWindowKeyWaitFlatName(int32_t parts, const std::string& name) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetKeyWaitMarkFlatName(name); });
}
std::string GetMessageWindowKeyWaitFlatName(int32_t parts) {
  return kMessageWindow.Read(parts, std::string(),
                             [](const CGUIMessageWindowModel& m) { return m.GetKeyWaitMarkFlatName(); });
}

// x and y from the window's origin; z the mark's drawing order.
void SetMessageWindowKeyWaitPos(int32_t parts, int32_t x, int32_t y, int32_t z) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetKeyWaitMarkPos(x, y, z); });
}
int32_t GetMessageWindowKeyWaitPosX(int32_t parts) {
  return kMessageWindow.Read(parts, 0, [](const CGUIMessageWindowModel& m) { return m.GetKeyWaitMarkX(); });
}
int32_t GetMessageWindowKeyWaitPosY(int32_t parts) {
  return kMessageWindow.Read(parts, 0, [](const CGUIMessageWindowModel& m) { return m.GetKeyWaitMarkY(); });
}
int32_t GetMessageWindowKeyWaitPosZ(int32_t parts) {
  return kMessageWindow.Read(parts, 0, [](const CGUIMessageWindowModel& m) { return m.GetKeyWaitMarkZ(); });
}

// Shows or hides the mark when the window next applies its model.
void SetMessageWindowKeyWaitShown(int32_t parts, bool shown) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetKeyWaitMarkShow(shown); });
}
bool IsMessageWindowKeyWaitShown(int32_t parts) {
  return kMessageWindow.Read(parts, false, [](const CGUIMessageWindowModel& m) { return m.IsKeyWaitMarkShown(); });
}

// ---- the message ----------------------------------------------------------------------------

// Nothing for the stored text and number.  Otherwise both are stored and
// the message judged read by the message-skip store: a number above 0 by
// its read mark, then a read name by its record (false when the store is
// off or has no record of that name with the id, else whether the recorded
// position reaches readPos); with neither the judgement stays.  The shown
// text is emptied and the reveal starts again when the window next applies
// its model.
void SetMessageWindowText(int32_t parts, const std::string& text, int32_t messageNumber, const std::string& readName,
                          int32_t readId, int32_t readPos) {
  if (CGUIMessageWindowView* window = kMessageWindow.View(parts))
    window->SetMessage(text, messageNumber, readName, readId, readPos);
}
std::string GetMessageWindowText(int32_t parts) {
  return kMessageWindow.Read(parts, std::string(), [](const CGUIMessageWindowModel& m) { return m.GetText(); });
}

// Applies the model to the sub-parts now and shows the whole text.
void RefreshMessageWindowText(int32_t parts) {
  if (CGUIMessageWindowView* window = kMessageWindow.View(parts))
    window->Rebuild();
}

// False while the model has changes the window has not applied; then
// whether no character is still waiting to be revealed.
bool IsMessageWindowTextAtStart(int32_t parts) {
  CGUIMessageWindowView* window = kMessageWindow.View(parts);
  return window && window->IsTextDisplayFinished();
}

// ---- the text's look --------------------------------------------------------------------------

void SetMessageWindowTextArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetTextArea(x, y, width, height); });
}
void GetMessageWindowTextArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height) {
  const CGUIMessageWindowView* window = kMessageWindow.View(parts);
  if (!window)
    return;
  const common::CRect& area = window->Model().GetTextArea();
  x.Set(area.position.x);
  y.Set(area.position.y);
  width.Set(area.size.width);
  height.Set(area.size.height);
}

// The low 8 bits: 1 to 9 the point of the area in keypad order.
void SetMessageWindowTextPosition(int32_t parts, int32_t position) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetTextPosition(uint8_t(position & 0xFF)); });
}
int32_t GetMessageWindowTextPosition(int32_t parts) {
  return kMessageWindow.Read(parts, 0, [](const CGUIMessageWindowModel& m) { return m.GetTextPosition(); });
}

// Colours clamped to 0..255.
void SetMessageWindowFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue,
                          float weight, int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) {
    m.SetTextProperty(type, size, red, green, blue, weight, edgeWidth, edgeRed, edgeGreen, edgeBlue);
  });
}
void GetMessageWindowFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                          CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth) {
  if (const CGUIMessageWindowView* window = kMessageWindow.View(parts))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.Write(
        window->Model().GetTextProperty());
}

// Milliseconds per character before the script's speed rate.
void SetMessageWindowCharSpeed(int32_t parts, int32_t speed) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetCharSpeed(speed); });
}
int32_t GetMessageWindowCharSpeed(int32_t parts) {
  return kMessageWindow.Read(parts, 0, [](const CGUIMessageWindowModel& m) { return m.GetCharSpeed(); });
}

void SetMessageWindowSpacing(int32_t parts, int32_t charSpacing, int32_t lineSpacing) {
  kMessageWindow.Change(parts, [&](CGUIMessageWindowModel& m) { m.SetSpacing(charSpacing, lineSpacing); });
}
void GetMessageWindowSpacing(int32_t parts, CRefInt charSpacing, CRefInt lineSpacing) {
  const CGUIMessageWindowView* window = kMessageWindow.View(parts);
  if (!window)
    return;
  charSpacing.Set(window->Model().GetCharSpacing());
  lineSpacing.Set(window->Model().GetLineSpacing());
}

}  // namespace partsengine::script
