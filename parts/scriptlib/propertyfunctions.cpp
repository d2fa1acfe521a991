// "PartsEngine" model properties: show flags, alpha, colours, draw filter,
// scale, rotation, clip area, flips, margins, links to other parts and the
// texture sampling flags.  Every function makes a missing parts; a number
// below 1 makes setters do nothing and getters answer their empty value.
// Setters store and nothing else: the next frame update applies the values.
#include <algorithm>

#include "parts/core/component.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {
namespace {

// Keeps a channel within 0..255: 300 becomes 255 and -5 becomes 0.
int32_t ClampChannel(int32_t value) { return std::clamp(value, 0, 255); }

}  // namespace

// StoreModel goes through PartsOf, so showing or hiding a number that names no parts yet makes
// that parts.
void SetPartsShow(int32_t parts, bool shown) {
  StoreModel(parts, [&](CGUIModel& m) { m.shown = shown; });
}
bool IsPartsShow(int32_t parts) {
  // Answers false both for a hidden parts and for a number below 1, so callers cannot tell the two
  // apart.
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.shown; });
}
void SetPartsEditorShow(int32_t parts, bool shown) {
  StoreModel(parts, [&](CGUIModel& m) { m.shownInEditor = shown; });
}
bool IsPartsEditorShow(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.shownInEditor; });
}
void SetPartsMessageWindowShowLink(int32_t parts, bool linked) {
  StoreModel(parts, [&](CGUIModel& m) { m.windowShowLink = linked; });
}
bool IsPartsMessageWindowShowLink(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.windowShowLink; });
}
void SetPartsMessageWindowEffectLink(int32_t parts, bool linked) {
  StoreModel(parts, [&](CGUIModel& m) { m.windowEffectLink = linked; });
}
bool IsPartsMessageWindowEffectLink(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.windowEffectLink; });
}

void SetPartsAlpha(int32_t parts, int32_t alpha) {
  // Alpha is the only value here clamped on the way in: SetPartsAlpha(p, 300) stores 255, and
  // GetPartsAlpha then answers 255.
  StoreModel(parts, [&](CGUIModel& m) { m.alpha = ClampChannel(alpha); });
}
int32_t GetPartsAlpha(int32_t parts) {
  // Answers 0 for a number below 1, the same as a fully transparent parts.
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.alpha; });
}

void SetPartsAddColor(int32_t parts, int32_t r, int32_t g, int32_t b) {
  // The three channels go through the model's SetAddColor, which decides how they are stored; the
  // getters below read entries 0, 1 and 2 back as red, green and blue.
  StoreModel(parts, [&](CGUIModel& m) { m.SetAddColor(r, g, b); });
}
int32_t GetPartsAddColorR(int32_t parts) {
  // Entry 0 is red, 1 green and 2 blue, as SetPartsAddColor passes them.
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.addColor[0]; });
}
int32_t GetPartsAddColorG(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.addColor[1]; });
}
int32_t GetPartsAddColorB(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.addColor[2]; });
}
void SetPartsSubtractColorMode(int32_t parts, bool subtract) {
  StoreModel(parts, [&](CGUIModel& m) { m.subtractColor = subtract; });
}
bool IsPartsSubtractColorMode(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.subtractColor; });
}
void SetPartsMultiplyColor(int32_t parts, int32_t r, int32_t g, int32_t b) {
  // The same pattern as the add colour: CGUIModel::SetMultiplyColor stores, and entries 0 to 2
  // read back as red, green and blue.
  StoreModel(parts, [&](CGUIModel& m) { m.SetMultiplyColor(r, g, b); });
}
int32_t GetPartsMultiplyColorR(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.multiplyColor[0]; });
}
int32_t GetPartsMultiplyColorG(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.multiplyColor[1]; });
}
int32_t GetPartsMultiplyColorB(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.multiplyColor[2]; });
}

// The low 8 bits.
void SetPartsDrawFilter(int32_t parts, int32_t filter) {
  // Masking keeps only the low byte, so 0x1FF is stored as 255 and -1 also as 255.
  StoreModel(parts, [&](CGUIModel& m) { m.drawFilter = uint8_t(filter & 0xFF); });
}
int32_t GetPartsDrawFilter(int32_t parts) {
  // The value is stored as uint8_t, so this always answers 0..255.
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.drawFilter; });
}

void SetPartsScaleX(int32_t parts, float x) {
  StoreModel(parts, [&](CGUIModel& m) { m.scaleX = x; });
}
void SetPartsScaleY(int32_t parts, float y) {
  StoreModel(parts, [&](CGUIModel& m) { m.scaleY = y; });
}
float GetPartsScaleX(int32_t parts) {
  // 0.0 for a number below 1, which is the same value as a parts scaled to nothing.
  return ReadModel(parts, 0.0f, [](const CGUIModel& m) { return m.scaleX; });
}
float GetPartsScaleY(int32_t parts) {
  return ReadModel(parts, 0.0f, [](const CGUIModel& m) { return m.scaleY; });
}
void SetPartsRotateX(int32_t parts, float angle) {
  // The angle is stored as given, with no wrapping into a fixed range; GetPartsRotateX answers the
  // same value.
  StoreModel(parts, [&](CGUIModel& m) { m.rotationX = angle; });
}
void SetPartsRotateY(int32_t parts, float angle) {
  StoreModel(parts, [&](CGUIModel& m) { m.rotationY = angle; });
}
void SetPartsRotateZ(int32_t parts, float angle) {
  StoreModel(parts, [&](CGUIModel& m) { m.rotationZ = angle; });
}
float GetPartsRotateX(int32_t parts) {
  return ReadModel(parts, 0.0f, [](const CGUIModel& m) { return m.rotationX; });
}
float GetPartsRotateY(int32_t parts) {
  return ReadModel(parts, 0.0f, [](const CGUIModel& m) { return m.rotationY; });
}
float GetPartsRotateZ(int32_t parts) {
  return ReadModel(parts, 0.0f, [](const CGUIModel& m) { return m.rotationZ; });
}

void SetPartsClipEnabled(int32_t parts, bool enabled) {
  // Only the flag changes; the stored rectangle stays, so clipping can be turned off and on again
  // without sending the area again.
  StoreModel(parts, [&](CGUIModel& m) { m.clipEnabled = enabled; });
}
bool IsPartsClipEnabled(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.clipEnabled; });
}
// A rectangle equal to the stored one changes nothing, the enabled flag
// included; another is stored and turns clipping on.
void SetPartsClipArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height) {
  StoreModel(parts, [&](CGUIModel& m) {
    const common::CRect area(x, y, width, height);
    // Because of this early return, sending the same rectangle again after
    // SetPartsClipEnabled(false) leaves clipping off.
    if (m.clipArea == area)
      return;
    m.clipArea = area;
    // A different rectangle always turns clipping back on, even if the script turned it off
    // earlier.
    m.clipEnabled = true;
  });
}
int32_t GetPartsClipX(int32_t parts) {
  // The clip getters read the stored rectangle whether or not clipping is enabled.
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.clipArea.position.x; });
}
int32_t GetPartsClipY(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.clipArea.position.y; });
}
int32_t GetPartsClipWidth(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.clipArea.size.width; });
}
int32_t GetPartsClipHeight(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.clipArea.size.height; });
}

void SetPartsReverseTB(int32_t parts, bool reversed) {
  // TB (top to bottom) sets the vertical flip and LR (left to right) the horizontal one.
  StoreModel(parts, [&](CGUIModel& m) { m.flipVertical = reversed; });
}
void SetPartsReverseLR(int32_t parts, bool reversed) {
  StoreModel(parts, [&](CGUIModel& m) { m.flipHorizontal = reversed; });
}
bool IsPartsReverseTB(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.flipVertical; });
}
bool IsPartsReverseLR(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.flipHorizontal; });
}

void SetPartsMargin(int32_t parts, int32_t m1, int32_t m2, int32_t m3, int32_t m4) {
  // The four arguments go to slots 0 to 3 in order, which GetPartsMargin1 to GetPartsMargin4 read
  // back.
  StoreModel(parts, [&](CGUIModel& m) {
    m.margins[0] = m1;
    m.margins[1] = m2;
    m.margins[2] = m3;
    m.margins[3] = m4;
  });
}
int32_t GetPartsMargin1(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.margins[0]; });
}
int32_t GetPartsMargin2(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.margins[1]; });
}
int32_t GetPartsMargin3(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.margins[2]; });
}
int32_t GetPartsMargin4(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.margins[3]; });
}

// One use moves from the old clipper's number to the new one in the main
// scene's registry; the same number again changes no count.
void SetPartsAlphaClipper(int32_t parts, int32_t clipper) {
  // GetParts makes a missing parts, so a first call with a new number creates it.
  std::shared_ptr<CGUIComponent> p = GetParts(parts);
  // Without a registry the number is still stored below, but no clipper counts change.
  CPartsListTable* registry = p ? p->GetRegistry() : nullptr;
  // Setting the number already stored returns before touching the counts; without this check,
  // setting 5 on a parts already using 5 would release and add again for nothing.
  if (!p || p->Model().alphaClipperNumber == clipper)
    return;
  if (registry) {
    // Moving from clipper 3 to 7 releases one use of 3 and then adds one use of 7.
    registry->AlphaClippers().ReleaseClipper(p->Model().alphaClipperNumber);
    registry->AlphaClippers().AddClipper(clipper);
  }
  p->Model().alphaClipperNumber = clipper;
}
int32_t GetPartsAlphaClipper(int32_t parts) {
  // Unlike the other getters here, this answers -1, not 0, for a number below 1.
  return ReadModel(parts, -1, [](const CGUIModel& m) { return m.alphaClipperNumber; });
}

// The parts' fade toward the linked parts' on-cursor state starts again.
void SetPartsOnCursorShowLink(int32_t parts, int32_t link) {
  StoreModel(parts, [&](CGUIModel& m) {
    m.onCursorShowLinkNumber = link;
    // The fade goes back to 0 on every call, even when the same link number is set again.
    m.onCursorFade = 0.0f;
  });
}
int32_t GetPartsOnCursorShowLink(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.onCursorShowLinkNumber; });
}
void SetPartsScrollXLink(int32_t parts, int32_t scrollbar) {
  // The number is stored without checking that it names a scroll bar; the Y, alpha and check box
  // links below are stored the same way.
  StoreModel(parts, [&](CGUIModel& m) { m.scrollXLinkNumber = scrollbar; });
}
void SetPartsScrollYLink(int32_t parts, int32_t scrollbar) {
  StoreModel(parts, [&](CGUIModel& m) { m.scrollYLinkNumber = scrollbar; });
}
int32_t GetPartsScrollXLink(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.scrollXLinkNumber; });
}
int32_t GetPartsScrollYLink(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.scrollYLinkNumber; });
}
void SetPartsScrollAlphaLink(int32_t parts, int32_t scrollbar) {
  StoreModel(parts, [&](CGUIModel& m) { m.scrollAlphaLinkNumber = scrollbar; });
}
int32_t GetPartsScrollAlphaLink(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.scrollAlphaLinkNumber; });
}
void SetPartsCheckBoxShowLink(int32_t parts, int32_t checkbox) {
  StoreModel(parts, [&](CGUIModel& m) { m.checkBoxShowLinkNumber = checkbox; });
}
int32_t GetPartsCheckBoxShowLink(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.checkBoxShowLinkNumber; });
}

// The low 8 bits.
void SetPartsTextureFilter(int32_t parts, int32_t filter) {
  // For example, 258 is stored as 2.
  StoreModel(parts, [&](CGUIModel& m) { m.textureFiltering = uint8_t(filter & 0xFF); });
}
int32_t GetPartsTextureFilter(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.textureFiltering; });
}
void SetPartsTextureAddressing(int32_t parts, int32_t mode) {
  // Addressing is masked to its low byte too, so 257 is stored as 1.
  StoreModel(parts, [&](CGUIModel& m) { m.textureAddressing = uint8_t(mode & 0xFF); });
}
int32_t GetPartsTextureAddressing(int32_t parts) {
  return ReadModel(parts, 0, [](const CGUIModel& m) { return m.textureAddressing; });
}
void SetPartsMipmap(int32_t parts, bool enabled) {
  // Stored like the other flags; IsPartsMipmap answers false for a number below 1.
  StoreModel(parts, [&](CGUIModel& m) { m.mipmap = enabled; });
}
bool IsPartsMipmap(int32_t parts) {
  return ReadModel(parts, false, [](const CGUIModel& m) { return m.mipmap; });
}

}  // namespace partsengine::script
