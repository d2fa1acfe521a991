/*
 * Gives the button-like views shared helpers for their per-state sprites. These cover the state
 * suffixes for CG and flat names, the construction-sprite steps addressed by state, the flat name
 * of a state's flat sprite, and checks that a CG or flat exists. They also measure text and place
 * it inside a face. Every construction helper except ApplyConstructionBuilder first finds the
 * state's construction sprite through GetConstructionSprite and answers false when there is none.
 */
#include "parts/gui/widgetfaces.h"

#include <algorithm>
#include <limits>

#include "base/path.h"
#include "base/sjis.h"
#include "media/cg/cgmanager.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/flat/flatsprite.h"
#include "parts/gui/plaincg.h"

namespace partsengine {

namespace {

// The margin around a placed text.
constexpr int32_t kWidgetTextMargin = 3;

// The sums below are taken in 64 bits and clamped, so they never wrap: 3000000000 comes back as
// 2147483647.
int32_t SaturateFaceInt(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::string WidgetNormalSuffix() { return SJIS("／通常"); }
std::string WidgetOnCursorSuffix() { return SJIS("／オン"); }
std::string WidgetDownSuffix() { return SJIS("／ダウン"); }
std::string WidgetDisabledSuffix() { return SJIS("／無効"); }

// Any index other than 0 to 2, a negative one included, gives the disabled suffix.
std::string WidgetStateSuffix(int32_t index) {
  switch (index) {
    case 0:
      return WidgetNormalSuffix();
    case 1:
      return WidgetOnCursorSuffix();
    case 2:
      return WidgetDownSuffix();
    default:
      return WidgetDisabledSuffix();
  }
}

CConstructionSprite* GetConstructionSprite(CGUIPartsView& view, int32_t state) {
  SpritePtr slot = view.GetLLParts()->GetSprite(kSpriteTypeConstruction, state);
  // The slot's type is checked as well, so a sprite of another type there answers null rather than
  // being cast.
  if (!slot || slot->GetType() != kSpriteTypeConstruction)
    return nullptr;
  return static_cast<CConstructionSprite*>(slot.Get());
}

bool ClearConstruction(CGUIPartsView& view, int32_t state) {
  CConstructionSprite* sprite = GetConstructionSprite(view, state);
  if (sprite == nullptr)
    return false;
  sprite->ClearSteps();
  return true;
}

bool ConstructionCreatePixelSurface(CGUIPartsView& view, int32_t width, int32_t height, int32_t state) {
  CConstructionSprite* sprite = GetConstructionSprite(view, state);
  return sprite != nullptr && sprite->AddCreatePixelOnlySurface(width, height);
}

bool ConstructionCreateCGSurface(CGUIPartsView& view, const std::string& name, int32_t state) {
  CConstructionSprite* sprite = GetConstructionSprite(view, state);
  return sprite != nullptr && sprite->AddCreateCGSurface(name);
}

bool ConstructionAddText(CGUIPartsView& view, int32_t x, int32_t y, const std::string& text,
                         const textsurface::CTextSurfaceProperty& property, int32_t charSpacing, int32_t lineSpacing,
                         int32_t state) {
  CConstructionSprite* sprite = GetConstructionSprite(view, state);
  if (sprite == nullptr)
    return false;
  CConstructionProcess step;
  step.SetTextBlend(x, y, text, property, charSpacing, lineSpacing);
  sprite->AddStep(step);
  return true;
}

bool ApplyConstructionBuilder(CGUIPartsView& view, IAddConstructionPartsProcess* drawer, int32_t width, int32_t height,
                              int32_t state) {
  // A null drawer adds nothing and still answers true, as does a drawer's call, so the result
  // never reports failure.
  if (drawer != nullptr)
    drawer->AddConstruction(*view.GetLLParts(), width, height, state);
  return true;
}

bool BuildConstruction(CGUIPartsView& view, int32_t state) {
  CConstructionSprite* sprite = GetConstructionSprite(view, state);
  return sprite != nullptr && sprite->Build();
}

bool SetStateFlat(CGUIPartsView& view, const std::string& name, int32_t state) {
  SpritePtr slot = view.GetLLParts()->GetSprite(kSpriteTypeFlat, state);
  if (!slot || slot->GetType() != kSpriteTypeFlat)
    return false;
  // The answer is SetFlatName's own; a missing or wrong-typed slot answers false.
  return static_cast<CFlatSprite&>(*slot.Get()).SetFlatName(name);
}

bool WidgetFlatExists(SSpriteContext* context, const std::string& name) {
  // An empty name, no context or no flat manager each answer false without asking the manager.
  return !name.empty() && context != nullptr && context->flatFileManager != nullptr &&
         context->flatFileManager->Exists(name);
}

bool WidgetCGExists(const std::string& name) { return !name.empty() && cgmanager::ExistsCG(name); }

void MeasureWidgetText(const textsurface::CTextSurfaceProperty& property, const std::string& text, int32_t charSpacing,
                       int32_t lineSpacing, int32_t& width, int32_t& height) {
  width = height = 0;
  if (text.empty())
    return;
  const int64_t cell = property.GetCellSize();
  int64_t widest = 0;
  int64_t line = 0;
  int64_t lines = 1;
  for (size_t i = 0; i < text.size();) {
    // A line feed closes the line, so a text ending in one counts an extra, empty line in the
    // height.
    if (text[i] == '\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      ++i;
      continue;
    }
    // A lead byte in the last position is measured as a one-byte character.
    const size_t length = common::IsSJISLeadByte(uint8_t(text[i])) && i + 1 < text.size() ? 2 : 1;
    int32_t drawn = 0;
    // A character that cannot be measured adds width 0, but its spacing is still added.
    if (!textsurface::GetCharWidth(property, text.substr(i, length), drawn))
      drawn = 0;
    line += int64_t(charSpacing) + drawn;
    i += length;
  }
  widest = std::max(widest, line);
  // Every character adds its spacing, and one spacing comes off the widest line: widths 10 and 10
  // with spacing 2 give 24 - 2 = 22.
  width = SaturateFaceInt(widest - charSpacing);
  // Three lines with cell 16 and line spacing 4 give 3 * 16 + 2 * 4 = 56.
  height = SaturateFaceInt(lines * cell + (lines - 1) * int64_t(lineSpacing));
}

void PlaceWidgetText(int32_t areaWidth, int32_t areaHeight, int32_t textWidth, int32_t textHeight, int32_t position,
                     int32_t& x, int32_t& y) {
  x = y = 0;
  // A position outside 1 to 9 leaves the text at 0, 0 without the margin.
  if (position < 1 || position > 9)
    return;
  // The spare room is negative when the text is larger than the area, which puts a centred or
  // far-side text above or left of the margin.
  const int64_t spareX = int64_t(areaWidth) - textWidth - 2 * kWidgetTextMargin;
  const int64_t spareY = int64_t(areaHeight) - textHeight - 2 * kWidgetTextMargin;
  // Positions 1 to 3 form the top row, 4 to 6 the middle and 7 to 9 the bottom, each running left,
  // centre, right. Position 5 in a 100 by 40 area with a 20 by 10 text gives spareX 74 and x = 37
  // + 3 = 40, and spareY 24 and y = 12 + 3 = 15.
  const int32_t column = (position - 1) % 3;
  const int32_t row = (position - 1) / 3;
  x = SaturateFaceInt((column == 0 ? 0 : column == 1 ? spareX / 2 : spareX) + kWidgetTextMargin);
  y = SaturateFaceInt((row == 0 ? 0 : row == 1 ? spareY / 2 : spareY) + kWidgetTextMargin);
}

}  // namespace partsengine
