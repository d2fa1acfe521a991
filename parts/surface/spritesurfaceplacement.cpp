// The per-frame path of the sprite surface holder: the drawing state into
// the record, the draw list, and the hit test against the placed quads.
//
// The record gets two quads: the drawn quad covers the stored image (for a
// trimmed CG kept with its margins, the trimmed pixels at their place in the
// canvas), the canvas quad the whole canvas; without margins they are the
// same.  The anchor places the canvas.  Both quads go through the parts
// matrix and projection into clip space; the record derives their screen
// corners, which the hit test reads.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/sprites/sprite.h"
#include "graphics/sprites/spriteengine.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

namespace {

// A colour channel for the record: negative values 0, above 255 255.
int32_t ClampPlacementChannel(int64_t value) { return value < 0 ? 0 : (value > 255 ? 255 : static_cast<int32_t>(value)); }

// Whether two floats hold the same bits (as the placement inputs compare).
bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

int32_t ClampIndex(int32_t value, int32_t size) { return std::clamp(value, 0, size - 1); }

// The record's screen corners carry the camera's float noise (an upright
// sprite at x = 20 may start at 19.999998): hit tests read them snapped to
// 1/256 pixel, so a sprite's own first row and column stay on it.
float Snap(float value) {
  if (!std::isfinite(value) || std::fabs(value) > 1.0e6f)
    return value;
  return std::round(value * 256.0f) / 256.0f;
}

void SnapCorners(const float in[4][4], float out[4][4]) {
  for (int i = 0; i < 4; ++i) {
    out[i][0] = Snap(in[i][0]);
    out[i][1] = Snap(in[i][1]);
    out[i][2] = in[i][2];
    out[i][3] = in[i][3];
  }
}

// Twice the signed area of (a, b, c) in screen pixels (positive when the
// corners run clockwise on the screen, as an upright quad's do).
float DoubleArea(const float a[4], const float b[4], const float c[4]) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// The weights of corners b and c at point p in the triangle (a, b, c); the
// triangle's doubled area is `area` (not 0).
void Weights(float px, float py, const float a[4], const float b[4], const float c[4], float area, float& wb,
             float& wc) {
  wb = ((px - a[0]) * (c[1] - a[1]) - (py - a[1]) * (c[0] - a[0])) / area;
  wc = ((b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0])) / area;
}

}  // namespace

// ===========================================================================
// Geometry
// ===========================================================================

SSourceArea ComputeSourceArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t visibleWidth,
                              int32_t visibleHeight, const common::CRect& area, bool horizontalFlip,
                              bool verticalFlip) {
  // 64-bit throughout: margins come from CG files and areas from scripts.
  int64_t l = left, t = top, r = right, b = bottom;
  int64_t vw = visibleWidth, vh = visibleHeight;
  double tu0 = 0.0, tv0 = 0.0, tu1 = static_cast<double>(vw), tv1 = static_cast<double>(vh);
  const int64_t canvasWidth = l + vw + r;
  const int64_t canvasHeight = t + vh + b;
  const int64_t x = area.position.x, y = area.position.y, w = area.size.width, h = area.size.height;
  if (w > 0 && h > 0 && x < canvasWidth && y < canvasHeight) {
    const int64_t cw = std::min(canvasWidth - x, w);
    const int64_t ch = std::min(canvasHeight - y, h);
    const int64_t u0 = std::max<int64_t>(0, x - l);
    const int64_t v0 = std::max<int64_t>(0, y - t);
    const int64_t u1 = std::max<int64_t>(0, std::min(vw + l, x + cw) - l);
    const int64_t v1 = std::max<int64_t>(0, std::min(vh + t, y + ch) - t);
    r = std::max<int64_t>(0, x + cw - vw - l);
    b = std::max<int64_t>(0, y + ch - vh - t);
    l = std::max<int64_t>(0, l - x);
    t = std::max<int64_t>(0, t - y);
    vw = u1 - u0;
    vh = v1 - v0;
    tu0 = static_cast<double>(u0), tv0 = static_cast<double>(v0);
    tu1 = static_cast<double>(u1), tv1 = static_cast<double>(v1);
  }
  if (horizontalFlip)
    std::swap(tu0, tu1);
  if (verticalFlip)
    std::swap(tv0, tv1);
  auto narrow = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  SSourceArea out;
  out.tu0 = static_cast<float>(tu0);
  out.tv0 = static_cast<float>(tv0);
  out.tu1 = static_cast<float>(tu1);
  out.tv1 = static_cast<float>(tv1);
  out.left = narrow(l);
  out.top = narrow(t);
  out.right = narrow(r);
  out.bottom = narrow(b);
  out.visibleWidth = narrow(vw);
  out.visibleHeight = narrow(vh);
  return out;
}

void BuildQuad(float x, float y, float w, float h, bool horizontalFlip, bool verticalFlip, SPointF out[4]) {
  float x0 = x, x1 = x + w, y0 = y, y1 = y + h;
  if (horizontalFlip)
    std::swap(x0, x1);
  if (verticalFlip)
    std::swap(y0, y1);
  out[0] = SPointF{x0, y0};
  out[1] = SPointF{x1, y0};
  out[2] = SPointF{x0, y1};
  out[3] = SPointF{x1, y1};
}

// ===========================================================================
// ApplyDrawState
// ===========================================================================

void CSpriteSurface::ApplyDrawState(const SPartsDrawState& state) {
  chipmunk::CSprite* sprite = m_sprite.get();
  if (sprite == nullptr)
    return;
  const CProjection& projection = state.projection ? *state.projection : GetGlobalProjection();
  const uint64_t stamp = CPlacementStampScope::Current();
  if (stamp != 0 && stamp == m_placedStamp && m_writes == m_placedWrites && m_placedValid &&
      KeepsPlacement(state, projection))
    return;
  const int32_t* add = state.addColor;
  // Negative add values darken only when all three are 0 or below.
  const bool subtract = add[0] < 1 && add[1] < 1 && add[2] < 1;
  sprite->sourceRectOn = state.clipSet != 0;
  sprite->sourceRect = state.clipRect;
  for (int i = 0; i < 3; ++i) {
    sprite->multiplyColor[i] = ClampPlacementChannel(state.multiplyColor[i]);
    sprite->addColor[i] = ClampPlacementChannel(subtract ? -int64_t{add[i]} : int64_t{add[i]});
  }
  sprite->multiplyColor[3] = 255;
  sprite->addColor[3] = 0;
  sprite->subtract = subtract;
  const SPartsTransform& transform = state.transform;
  sprite->repeatScale[0] = transform.scaleX;
  sprite->repeatScale[1] = transform.scaleY;
  sprite->drawMode = state.drawFilter;
  sprite->linearFilter = state.textureFiltering != 0;
  sprite->repeat = state.textureAddressing != 0;
  sprite->alpha = state.alpha;
  sprite->visible = m_visible && state.shown != 0;
  if (sprite->clipper != state.clipperSprite)
    sprite->SetClipper(state.clipperSprite);
  m_transformed = transform.rotated != 0;

  // A parts that did not move keeps its quads (most parts, most frames).
  SPlacementInputs inputs;
  ReadPlacementInputs(state, projection, inputs);
  m_placedWrites = ++m_writes;
  m_placedStamp = stamp;
  m_placedShown = state.shown;
  if (m_placedValid && std::memcmp(&inputs, &m_placed, sizeof(inputs)) == 0)
    return;
  m_placed = inputs;
  m_placedValid = true;

  const bool flipH = transform.horizontalFlip != 0;
  const bool flipV = transform.verticalFlip != 0;
  const int32_t left = m_leftTopMargin.width;
  const int32_t top = m_leftTopMargin.height;
  const int32_t right = m_rightBottomMargin.width;
  const int32_t bottom = m_rightBottomMargin.height;
  const int64_t visibleWidth = int64_t{GetWidth()} - left - right;
  const int64_t visibleHeight = int64_t{GetHeight()} - top - bottom;
  auto narrow = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const SSourceArea a = ComputeSourceArea(left, top, right, bottom, narrow(visibleWidth), narrow(visibleHeight),
                                          state.surfaceArea, flipH, flipV);
  float texels[8] = {a.tu0, a.tv0, a.tu1, a.tv0, a.tu0, a.tv1, a.tu1, a.tv1};
  if (m_hasArea) {
    const float ax = static_cast<float>(m_area.position.x);
    const float ay = static_cast<float>(m_area.position.y);
    for (int i = 0; i < 8; i += 2) {
      texels[i] += ax;
      texels[i + 1] += ay;
    }
  }

  // The anchor places the whole canvas.
  const int64_t canvasWidth = int64_t{a.left} + a.visibleWidth + a.right;
  const int64_t canvasHeight = int64_t{a.top} + a.visibleHeight + a.bottom;
  const int32_t anchor = state.originMode;
  const int32_t offsetX = GetAnchorOffsetX(anchor, narrow(canvasWidth));
  const int32_t offsetY = GetAnchorOffsetY(anchor, narrow(canvasHeight));
  const float halfWidth = transform.halfScreenWidth;
  const float halfHeight = transform.halfScreenHeight;

  SPointF quad[4];
  float drawn[16];
  float canvas[16];
  BuildQuad(static_cast<float>(int64_t{offsetX} + a.left), static_cast<float>(int64_t{offsetY} + a.top),
            static_cast<float>(a.visibleWidth), static_cast<float>(a.visibleHeight), flipH, flipV, quad);
  ProjectQuadToClip(transform.matrix, quad, halfWidth, halfHeight, projection, drawn);
  const float* canvasQuad = drawn;
  if (HasMargins()) {
    BuildQuad(static_cast<float>(offsetX), static_cast<float>(offsetY), static_cast<float>(canvasWidth),
              static_cast<float>(canvasHeight), flipH, flipV, quad);
    ProjectQuadToClip(transform.matrix, quad, halfWidth, halfHeight, projection, canvas);
    canvasQuad = canvas;
  }
  sprite->SetTransform(drawn, canvasQuad, texels, common::CSize(projection.width, projection.height));
}

// What a stamped state may differ in from the last placement's: the shown
// flag and surface area the sprite and its parts set, the size of a surface
// an asynchronous load fills, and the camera (the stamp vouches for equal
// projection values the update compares, not for all the placement reads).
bool CSpriteSurface::KeepsPlacement(const SPartsDrawState& state, const CProjection& projection) const {
  const common::CRect& surfaceArea = state.surfaceArea;
  const auto& p = projection.matrix.m;
  return state.shown == m_placedShown && surfaceArea.position.x == m_placed.surfaceArea[0] &&
         surfaceArea.position.y == m_placed.surfaceArea[1] && surfaceArea.size.width == m_placed.surfaceArea[2] &&
         surfaceArea.size.height == m_placed.surfaceArea[3] && GetWidth() == m_placed.size[0] &&
         GetHeight() == m_placed.size[1] && SameFloat(p[0][0], m_placed.projection[0]) &&
         SameFloat(p[1][1], m_placed.projection[1]) && SameFloat(p[2][2], m_placed.projection[2]) &&
         SameFloat(p[2][3], m_placed.projection[3]) && SameFloat(p[3][2], m_placed.projection[4]) &&
         SameFloat(p[3][3], m_placed.projection[5]) && SameFloat(projection.kx, m_placed.projection[6]) &&
         SameFloat(projection.ky, m_placed.projection[7]) && projection.width == m_placed.viewSize[0] &&
         projection.height == m_placed.viewSize[1];
}

void CSpriteSurface::ReadPlacementInputs(const SPartsDrawState& state, const CProjection& projection,
                                         SPlacementInputs& inputs) const {
  static_assert(sizeof(SPlacementInputs) == 46 * sizeof(int32_t), "SPlacementInputs has padding");
  const SPartsTransform& transform = state.transform;
  std::memcpy(inputs.matrix, transform.matrix.m, sizeof(inputs.matrix));
  inputs.halfScreenWidth = transform.halfScreenWidth;
  inputs.halfScreenHeight = transform.halfScreenHeight;
  inputs.flips = (transform.horizontalFlip != 0 ? 1 : 0) | (transform.verticalFlip != 0 ? 2 : 0);
  inputs.originMode = state.originMode;
  const common::CRect& surfaceArea = state.surfaceArea;
  inputs.surfaceArea[0] = surfaceArea.position.x;
  inputs.surfaceArea[1] = surfaceArea.position.y;
  inputs.surfaceArea[2] = surfaceArea.size.width;
  inputs.surfaceArea[3] = surfaceArea.size.height;
  inputs.size[0] = GetWidth();
  inputs.size[1] = GetHeight();
  inputs.margins[0] = m_leftTopMargin.width;
  inputs.margins[1] = m_leftTopMargin.height;
  inputs.margins[2] = m_rightBottomMargin.width;
  inputs.margins[3] = m_rightBottomMargin.height;
  inputs.hasMargins = HasMargins() ? 1 : 0;
  inputs.hasArea = m_hasArea ? 1 : 0;
  inputs.area[0] = m_hasArea ? m_area.position.x : 0;
  inputs.area[1] = m_hasArea ? m_area.position.y : 0;
  inputs.area[2] = m_hasArea ? m_area.size.width : 0;
  inputs.area[3] = m_hasArea ? m_area.size.height : 0;
  // What the projection of the quads reads of the camera.
  const auto& p = projection.matrix.m;
  const float camera[8] = {p[0][0], p[1][1], p[2][2], p[2][3], p[3][2], p[3][3], projection.kx, projection.ky};
  std::memcpy(inputs.projection, camera, sizeof(camera));
  inputs.viewSize[0] = projection.width;
  inputs.viewSize[1] = projection.height;
}

// ===========================================================================
// Draw
// ===========================================================================

void CSpriteSurface::Draw() {
  chipmunk::CSprite* sprite = m_sprite.get();
  if (sprite == nullptr || !sprite->visible || sprite->surface.IsNull() || sprite->alpha <= 0 || IsTextureEmpty())
    return;
  if (m_holdOneFrame) {
    m_holdOneFrame = false;
    return;
  }
  chipmunk::PushDrawSprite(m_sprite);
}

// ===========================================================================
// Hit test
// ===========================================================================

bool CSpriteSurface::HitTest(int32_t x, int32_t y, bool pixelTest) const {
  const chipmunk::CSprite* sprite = m_sprite.get();
  if (sprite == nullptr || sprite->surface.IsNull())
    return false;
  float canvas[4][4];
  float drawn[4][4];
  SnapCorners(sprite->secondScreenCorners, canvas);
  SnapCorners(sprite->screenCorners, drawn);
  auto bounds = [](const float corners[4][4], int axis, int32_t& low, int32_t& high) {
    float lo = corners[0][axis], hi = corners[0][axis];
    for (int i = 1; i < 4; ++i) {
      lo = std::min(lo, corners[i][axis]);
      hi = std::max(hi, corners[i][axis]);
    }
    low = FloatToIntSaturated(lo);
    high = FloatToIntSaturated(hi);
  };
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  bounds(canvas, 0, minX, maxX);
  bounds(canvas, 1, minY, maxY);
  if (x < minX || x >= maxX || y < minY || y >= maxY)
    return false;
  bounds(drawn, 0, minX, maxX);
  bounds(drawn, 1, minY, maxY);
  if (!m_transformed)
    return !pixelTest || HitTestPixel(x, y, minX, maxX, minY, maxY);
  if (pixelTest)
    return HitTestTransformedPixel(x, y, drawn);
  SPointF corners[4];
  for (int i = 0; i < 4; ++i)
    corners[i] = SPointF{canvas[i][0], canvas[i][1]};
  return IsPointInQuad(x, y, corners);
}

bool CSpriteSurface::IsTexelOpaque(float u, float v) const {
  const chipmunk::CSprite* sprite = m_sprite.get();
  ISurface* surface = sprite->surface.Get();
  const int32_t width = surface->GetWidth();
  const int32_t height = surface->GetHeight();
  if (width < 1 || height < 1)
    return false;
  int32_t iu = FloatToIntSaturated(std::floor(u));
  int32_t iv = FloatToIntSaturated(std::floor(v));
  if (sprite->repeat) {
    iu %= width;
    iv %= height;
  }
  iu = ClampIndex(iu, width);
  iv = ClampIndex(iv, height);
  return surface->GetPixelAddress(iu, iv)[3] != 0;
}

// Texels are sampled at the centre of the screen pixel: a mirrored sprite's
// pixel k from the left shows texel (width - 1 - k), as it is drawn.
bool CSpriteSurface::HitTestPixel(int32_t x, int32_t y, int32_t minX, int32_t maxX, int32_t minY,
                                  int32_t maxY) const {
  // An empty drawn quad (a trimmed CG cropped to its margin) shows nothing.
  if (maxX <= minX || maxY <= minY)
    return false;
  const chipmunk::CSprite* sprite = m_sprite.get();
  const float fx = (static_cast<float>(int64_t{x} - minX) + 0.5f) / static_cast<float>(int64_t{maxX} - minX);
  const float fy = (static_cast<float>(int64_t{y} - minY) + 0.5f) / static_cast<float>(int64_t{maxY} - minY);
  const float sx = sprite->repeat ? sprite->repeatScale[0] : 1.0f;
  const float sy = sprite->repeat ? sprite->repeatScale[1] : 1.0f;
  const float* t = sprite->texels;
  return IsTexelOpaque(t[0] + (t[2] - t[0]) * sx * fx, t[1] + (t[5] - t[1]) * sy * fy);
}

bool CSpriteSurface::HitTestTransformedPixel(int32_t x, int32_t y, const float c[4][4]) const {
  const chipmunk::CSprite* sprite = m_sprite.get();
  const float area012 = DoubleArea(c[0], c[1], c[2]);
  const float area132 = DoubleArea(c[1], c[3], c[2]);
  // Degenerate, or seen from behind.
  if (!(area012 >= 1e-4f) || !(area132 >= 1e-4f))
    return false;
  float lo = c[0][0], hi = c[0][0];
  for (int i = 1; i < 4; ++i) {
    lo = std::min(lo, c[i][0]);
    hi = std::max(hi, c[i][0]);
  }
  if (x < FloatToIntSaturated(lo) || int64_t{x} > int64_t{FloatToIntSaturated(hi)} - 1)
    return false;
  const float px = static_cast<float>(x) + 0.5f;
  const float py = static_cast<float>(y) + 0.5f;
  const bool upright = c[0][0] == c[2][0] && c[1][0] == c[3][0] && c[0][1] == c[1][1] && c[2][1] == c[3][1];
  float w1 = 0.0f, w2 = 0.0f;
  Weights(px, py, c[0], c[1], c[2], area012, w1, w2);
  if (!upright) {
    // Inside the wedge at corner 0 and the wedge at corner 3: inside the quad.
    float v1 = 0.0f, v2 = 0.0f;
    Weights(px, py, c[1], c[3], c[2], area132, v1, v2);
    const float w1In132 = 1.0f - v1 - v2;  // corner 1 is the first of (1, 3, 2)
    if (w1 < 0.0f || w2 < 0.0f || w1In132 < 0.0f || v2 < 0.0f)
      return false;
  }
  const float w0 = 1.0f - w1 - w2;
  const float* t = sprite->texels;
  float u = 0.0f, v = 0.0f;
  const float depth0 = c[0][2];
  const bool perspective = std::fabs(c[1][2] - depth0) >= 1e-4f || std::fabs(c[2][2] - depth0) >= 1e-4f ||
                           std::fabs(c[3][2] - depth0) >= 1e-4f;
  if (perspective && c[0][3] != 0.0f && c[1][3] != 0.0f && c[2][3] != 0.0f) {
    const float q0 = w0 / c[0][3], q1 = w1 / c[1][3], q2 = w2 / c[2][3];
    const float inverseW = q0 + q1 + q2;
    if (inverseW == 0.0f)
      return false;
    u = (q0 * t[0] + q1 * t[2] + q2 * t[4]) / inverseW;
    v = (q0 * t[1] + q1 * t[3] + q2 * t[5]) / inverseW;
  } else {
    u = w0 * t[0] + w1 * t[2] + w2 * t[4];
    v = w0 * t[1] + w1 * t[3] + w2 * t[5];
  }
  if (sprite->repeat) {
    u *= sprite->repeatScale[0];
    v *= sprite->repeatScale[1];
  }
  return IsTexelOpaque(u, v);
}

}  // namespace partsengine
