// "PartsEngine" layout box functions: the stacking type, wrapping, the
// arrangement anchor and the four paddings of a layout box.  Every function
// gives the parts (made when missing) the layout box view first, replacing a
// view of another kind; a number below 1 makes setters do nothing and
// getters answer 0, false or 0.0 (the alignment 1).  A setter marks the
// model changed only when a value differs; the box lays its children out
// again at its next update.
#include "parts/gui/layoutbox.h"

#include "parts/core/partsnumber.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUILayoutBoxView> kLayoutBox(kPartsTypeLayoutBox);

}  // namespace

// 1 stacks top to bottom, 2 left to right, anything else leaves the
// children where they are; only the low 8 bits are kept.
void SetLayoutBoxType(int32_t parts, int32_t type) {
  kLayoutBox.Change(parts, [&](CGUILayoutBoxModel& m) { m.SetLayoutType(uint8_t(type & 0xFF)); });
}
int32_t GetLayoutBoxType(int32_t parts) {
  return kLayoutBox.Read(parts, 0, [](const CGUILayoutBoxModel& m) { return m.GetLayoutType(); });
}

// The flag and the size together: both stored when either differs.  The
// size is stored as given (a rate when the rate flag is set).
void SetLayoutBoxWrap(int32_t parts, bool wrap, float size) {
  kLayoutBox.Change(parts, [&](CGUILayoutBoxModel& m) { m.SetWrap(wrap, size); });
}
bool IsLayoutBoxWrap(int32_t parts) {
  return kLayoutBox.Read(parts, false, [](const CGUILayoutBoxModel& m) { return m.IsWrapAllowed(); });
}
float GetLayoutBoxWrapSize(int32_t parts) {
  return kLayoutBox.Read(parts, 0.0f, [](const CGUILayoutBoxModel& m) { return m.GetWrapSize(); });
}

void SetLayoutBoxWrapSizeIsRate(int32_t parts, bool isRate) {
  kLayoutBox.Change(parts, [&](CGUILayoutBoxModel& m) { m.SetWrapSizeIsRate(isRate); });
}
bool IsLayoutBoxWrapSizeRate(int32_t parts) {
  return kLayoutBox.Read(parts, false, [](const CGUILayoutBoxModel& m) { return m.IsWrapSizeRate(); });
}

// The anchor 1 to 9 in keypad order; only the low 8 bits are kept.
void SetLayoutBoxAlignment(int32_t parts, int32_t alignment) {
  kLayoutBox.Change(parts, [&](CGUILayoutBoxModel& m) { m.SetArrangement(uint8_t(alignment & 0xFF)); });
}
// The anchor the box places by: one that cannot hold for the stacking
// direction (a centre across a vertical stack, or across the wrap) reads
// as 1.  1 without a view.
int32_t GetLayoutBoxAlignment(int32_t parts) {
  const CGUILayoutBoxView* box = kLayoutBox.View(parts);
  return box ? box->GetChildOriginMode() : 1;
}

// Top, bottom, left, right: all four stored when any differs.
void SetLayoutBoxPadding(int32_t parts, int32_t top, int32_t bottom, int32_t left, int32_t right) {
  kLayoutBox.Change(parts, [&](CGUILayoutBoxModel& m) { m.SetPadding(top, bottom, left, right); });
}
int32_t GetLayoutBoxPadding1(int32_t parts) {
  return kLayoutBox.Read(parts, 0, [](const CGUILayoutBoxModel& m) { return m.GetPadding(0); });
}
int32_t GetLayoutBoxPadding2(int32_t parts) {
  return kLayoutBox.Read(parts, 0, [](const CGUILayoutBoxModel& m) { return m.GetPadding(1); });
}
int32_t GetLayoutBoxPadding3(int32_t parts) {
  return kLayoutBox.Read(parts, 0, [](const CGUILayoutBoxModel& m) { return m.GetPadding(2); });
}
int32_t GetLayoutBoxPadding4(int32_t parts) {
  return kLayoutBox.Read(parts, 0, [](const CGUILayoutBoxModel& m) { return m.GetPadding(3); });
}

}  // namespace partsengine::script
