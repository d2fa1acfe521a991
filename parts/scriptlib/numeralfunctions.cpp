// "PartsEngine" numeral sprite functions (sprite type 22): a number shown
// as glyphs from per-glyph CGs (display type 0), one CG cut by twelve
// widths (1) or text in a font (2), with separators, spacing, a digit count
// and zero padding.  Like every sprite function they give the state's slot
// a numeral sprite first (another kind is replaced by a default one); a
// state outside 0..3 names no slot: setters answer false, getters their
// empty value and write nothing.
#include <iterator>
#include <vector>

#include "parts/core/partsview.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"
#include "parts/scriptlib/scriptvalues.h"
#include "parts/sprites/numeralsprite.h"

namespace partsengine::script {

namespace {

CNumeralSprite* NumeralSpriteOf(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetNumeralSprite(state) : nullptr;
}

// The highest display type (text in a font).
constexpr uint32_t kLastNumeralDisplayType = 2;

}  // namespace

// ---- what the glyphs are made of -------------------------------------------------------------

// Display type 0: glyph i is the CG named by the name formatted with i.
bool SetPartsNumeralCG(int32_t parts, const std::string& name, int32_t state) {
  CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetCGName(name);
  return true;
}

std::string GetPartsNumeralCG(int32_t parts, int32_t state) {
  const CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  return sprite ? sprite->GetCGName() : std::string();
}

// Display type 1: the CG cut into the ten digits, the minus sign and the
// separator by these widths, left to right.
bool SetPartsNumeralCGWithWidths(int32_t parts, const std::string& name, int32_t w0, int32_t w1, int32_t w2,
                                 int32_t w3, int32_t w4, int32_t w5, int32_t w6, int32_t w7, int32_t w8, int32_t w9,
                                 int32_t w10, int32_t w11, int32_t state) {
  CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetCGNameWithWidths(name, {w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11});
  return true;
}

void GetPartsNumeralWidths(int32_t parts, CRefInt w0, CRefInt w1, CRefInt w2, CRefInt w3, CRefInt w4, CRefInt w5,
                           CRefInt w6, CRefInt w7, CRefInt w8, CRefInt w9, CRefInt w10, CRefInt w11,
                           int32_t state) {
  const CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  if (!sprite)
    return;
  const std::vector<int32_t> widths = sprite->GetWidths();
  const CRefInt* out[CNumeralSprite::kGlyphCount] = {&w0, &w1, &w2, &w3, &w4, &w5, &w6, &w7, &w8, &w9, &w10, &w11};
  for (size_t i = 0; i < widths.size() && i < std::size(out); ++i)
    out[i]->Set(widths[i]);
}

// Display type 2 in this font.
void SetPartsNumeralFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue,
                         float weight, int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth,
                         int32_t state) {
  if (CNumeralSprite* sprite = NumeralSpriteOf(parts, state))
    sprite->SetTextProperty(
        MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
}

void GetPartsNumeralFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                         CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth,
                         int32_t state) {
  if (const CNumeralSprite* sprite = NumeralSpriteOf(parts, state))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.Write(
        sprite->GetTextProperty());
}

void SetPartsNumeralFullWidth(int32_t parts, bool fullWidth, int32_t state) {
  if (CNumeralSprite* sprite = NumeralSpriteOf(parts, state))
    sprite->SetFullWidth(fullWidth);
}

bool IsPartsNumeralFullWidth(int32_t parts, int32_t state) {
  const CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  return sprite && sprite->GetFullWidth();
}

// Values outside 0..2 change nothing.
void SetPartsNumeralDisplayType(int32_t parts, int32_t type, int32_t state) {
  if (CNumeralSprite* sprite = NumeralSpriteOf(parts, state); sprite && uint32_t(type) <= kLastNumeralDisplayType)
    sprite->SetDisplayType(static_cast<uint8_t>(type));
}

int32_t GetPartsNumeralDisplayType(int32_t parts, int32_t state) {
  const CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  return sprite ? sprite->GetDisplayType() : 0;
}

// ---- the number and its layout ---------------------------------------------------------------

// The glyphs are built again even for the value shown; true.
bool SetPartsNumeralValue(int32_t parts, int32_t value, int32_t state) {
  CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetValue(value);
  return true;
}

int32_t GetPartsNumeralValue(int32_t parts, int32_t state) {
  const CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  return sprite ? sprite->GetValue() : 0;
}

// Thousands separators; true.
bool SetPartsNumeralComma(int32_t parts, bool comma, int32_t state) {
  CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetSeparators(comma);
  return true;
}

bool IsPartsNumeralComma(int32_t parts, int32_t state) {
  const CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  return sprite && sprite->GetSeparators();
}

bool SetPartsNumeralSpacing(int32_t parts, int32_t spacing, int32_t state) {
  CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetSpacing(spacing);
  return true;
}

int32_t GetPartsNumeralSpacing(int32_t parts, int32_t state) {
  const CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  return sprite ? sprite->GetSpacing() : 0;
}

// Below 1 stores 0; true.
bool SetPartsNumeralDigits(int32_t parts, int32_t digits, int32_t state) {
  CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetDigitCount(digits);
  return true;
}

int32_t GetPartsNumeralDigits(int32_t parts, int32_t state) {
  const CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  return sprite ? sprite->GetDigitCount() : 0;
}

// Any values, no rebuild; true.
bool SetPartsNumeralSurfaceArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetSurfaceArea(x, y, width, height);
  return true;
}

void GetPartsNumeralSurfaceArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height, int32_t state) {
  if (const CNumeralSprite* sprite = NumeralSpriteOf(parts, state)) {
    const common::CRect& area = sprite->GetSurfaceArea();
    x.Set(area.position.x);
    y.Set(area.position.y);
    width.Set(area.size.width);
    height.Set(area.size.height);
  }
}

void SetPartsNumeralZeroPadding(int32_t parts, bool zeroPadding, int32_t state) {
  if (CNumeralSprite* sprite = NumeralSpriteOf(parts, state))
    sprite->SetZeroPadding(zeroPadding);
}

bool IsPartsNumeralZeroPadding(int32_t parts, int32_t state) {
  const CNumeralSprite* sprite = NumeralSpriteOf(parts, state);
  return sprite && sprite->GetZeroPadding();
}

}  // namespace partsengine::script
