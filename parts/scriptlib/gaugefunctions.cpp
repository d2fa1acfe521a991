// "PartsEngine" gauge sprite functions: the horizontal gauge (sprite type
// 20) and the vertical gauge (21), one set of bodies for both.  A gauge
// shows its CG cut to numerator / denominator of its width or height.
// Like every sprite function they give the state's slot the gauge kind
// first (another kind, the other gauge included, is replaced by a default
// one); a state outside 0..3 names no slot: setters answer false, getters
// their empty value and write nothing.
#include "parts/core/partsview.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"
#include "parts/sprites/gaugesprite.h"

namespace partsengine::script {

namespace {

constexpr bool kHorizontalGauge = false;
constexpr bool kVerticalGauge = true;

CGaugeSprite* GaugeSpriteOf(bool vertical, int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetGaugeSprite(vertical, state) : nullptr;
}

// False when the CG cannot be loaded (the gauge keeps its CG); an unchanged
// name is true at once.
bool SetGaugeCGOf(bool vertical, int32_t parts, const std::string& name, int32_t state) {
  CGaugeSprite* sprite = GaugeSpriteOf(vertical, parts, state);
  return sprite && sprite->SetCGName(name);
}

std::string GetGaugeCGOf(bool vertical, int32_t parts, int32_t state) {
  const CGaugeSprite* sprite = GaugeSpriteOf(vertical, parts, state);
  return sprite ? sprite->GetCGName() : std::string();
}

// Both stored together (changed when either differs); true.
bool SetGaugeRateOf(bool vertical, int32_t parts, float numerator, float denominator, int32_t state) {
  CGaugeSprite* sprite = GaugeSpriteOf(vertical, parts, state);
  if (!sprite)
    return false;
  sprite->SetValue(numerator, denominator);
  return true;
}

float GetGaugeNumeratorOf(bool vertical, int32_t parts, int32_t state) {
  const CGaugeSprite* sprite = GaugeSpriteOf(vertical, parts, state);
  return sprite ? sprite->GetNumerator() : 0.0f;
}

float GetGaugeDenominatorOf(bool vertical, int32_t parts, int32_t state) {
  const CGaugeSprite* sprite = GaugeSpriteOf(vertical, parts, state);
  return sprite ? sprite->GetDenominator() : 0.0f;
}

void SetGaugeReverseOf(bool vertical, int32_t parts, bool reverse, int32_t state) {
  if (CGaugeSprite* sprite = GaugeSpriteOf(vertical, parts, state))
    sprite->SetReverse(reverse);
}

bool IsGaugeReverseOf(bool vertical, int32_t parts, int32_t state) {
  const CGaugeSprite* sprite = GaugeSpriteOf(vertical, parts, state);
  return sprite && sprite->GetReverse();
}

// Any values; true.
bool SetGaugeSurfaceAreaOf(bool vertical, int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t state) {
  CGaugeSprite* sprite = GaugeSpriteOf(vertical, parts, state);
  if (!sprite)
    return false;
  sprite->SetSurfaceArea(x, y, width, height);
  return true;
}

void GetGaugeSurfaceAreaOf(bool vertical, int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height,
                           int32_t state) {
  if (const CGaugeSprite* sprite = GaugeSpriteOf(vertical, parts, state)) {
    const common::CRect& area = sprite->GetSurfaceArea();
    x.Set(area.position.x);
    y.Set(area.position.y);
    width.Set(area.size.width);
    height.Set(area.size.height);
  }
}

}  // namespace

// ---- horizontal gauge ----------------------------------------------------------------------

bool SetPartsHGaugeCG(int32_t parts, const std::string& name, int32_t state) {
  return SetGaugeCGOf(kHorizontalGauge, parts, name, state);
}
std::string GetPartsHGaugeCG(int32_t parts, int32_t state) { return GetGaugeCGOf(kHorizontalGauge, parts, state); }
bool SetPartsHGaugeRate(int32_t parts, float numerator, float denominator, int32_t state) {
  return SetGaugeRateOf(kHorizontalGauge, parts, numerator, denominator, state);
}
float GetPartsHGaugeNumerator(int32_t parts, int32_t state) {
  return GetGaugeNumeratorOf(kHorizontalGauge, parts, state);
}
float GetPartsHGaugeDenominator(int32_t parts, int32_t state) {
  return GetGaugeDenominatorOf(kHorizontalGauge, parts, state);
}
void SetPartsHGaugeReverse(int32_t parts, bool reverse, int32_t state) {
  SetGaugeReverseOf(kHorizontalGauge, parts, reverse, state);
}
bool IsPartsHGaugeReverse(int32_t parts, int32_t state) { return IsGaugeReverseOf(kHorizontalGauge, parts, state); }
bool SetPartsHGaugeSurfaceArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  return SetGaugeSurfaceAreaOf(kHorizontalGauge, parts, x, y, width, height, state);
}
void GetPartsHGaugeSurfaceArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height, int32_t state) {
  GetGaugeSurfaceAreaOf(kHorizontalGauge, parts, x, y, width, height, state);
}

// ---- vertical gauge --------------------------------------------------------------------------

bool SetPartsVGaugeCG(int32_t parts, const std::string& name, int32_t state) {
  return SetGaugeCGOf(kVerticalGauge, parts, name, state);
}
std::string GetPartsVGaugeCG(int32_t parts, int32_t state) { return GetGaugeCGOf(kVerticalGauge, parts, state); }
bool SetPartsVGaugeRate(int32_t parts, float numerator, float denominator, int32_t state) {
  return SetGaugeRateOf(kVerticalGauge, parts, numerator, denominator, state);
}
float GetPartsVGaugeNumerator(int32_t parts, int32_t state) {
  return GetGaugeNumeratorOf(kVerticalGauge, parts, state);
}
float GetPartsVGaugeDenominator(int32_t parts, int32_t state) {
  return GetGaugeDenominatorOf(kVerticalGauge, parts, state);
}
void SetPartsVGaugeReverse(int32_t parts, bool reverse, int32_t state) {
  SetGaugeReverseOf(kVerticalGauge, parts, reverse, state);
}
bool IsPartsVGaugeReverse(int32_t parts, int32_t state) { return IsGaugeReverseOf(kVerticalGauge, parts, state); }
bool SetPartsVGaugeSurfaceArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  return SetGaugeSurfaceAreaOf(kVerticalGauge, parts, x, y, width, height, state);
}
void GetPartsVGaugeSurfaceArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height, int32_t state) {
  GetGaugeSurfaceAreaOf(kVerticalGauge, parts, x, y, width, height, state);
}

}  // namespace partsengine::script
