#include "parts/surface/drawstate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "parts/surface/drawstatecopy.h"
#include "parts/surface/projection.h"

namespace partsengine {

namespace {

// -value with 32-bit wrap-around (the offset of an INT32_MIN size stays
// defined).
int32_t NegateAnchor(int32_t value) { return static_cast<int32_t>(0u - static_cast<uint32_t>(value)); }


constexpr float kColorFactor = 0.003921569f;  // 1 / 255 in single precision
constexpr float kProjectionTolerance = 1.1920929e-7f;

// trunc((a x b) x 1/255): the product in integers (wide, so no value the
// script or a file sets can overflow it), the factor in single precision.
int32_t MultiplyChannel(int32_t a, int32_t b) {
  return FloatToIntSaturated(static_cast<float>(static_cast<int64_t>(a) * b) * kColorFactor);
}

int32_t SaturatedAdd(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

math3d::SMatrix Scaling(float x, float y) {
  math3d::SMatrix m;
  math3d::SetScaling(m, math3d::S3D{x, y, 1.0f});
  return m;
}

// The point on the reference plane that the screen pixel (x, y) maps to,
// in view units: the fourth row of BuildPartsMatrix.
math3d::S3D PartsPositionToView(float x, float y, const CProjection& projection) {
  return TransformByProjection(
      math3d::S3D{x * projection.xToUnit, -(y * projection.yToUnit), projection.referenceDepth}, projection.inverse);
}

// Whether every entry is finite.  A product with a matrix of zeros and ones
// may then leave out the terms that multiply by 0: each is a zero, and
// adding a zero changes no other value (at most the sign of a zero result).
bool IsFinitePartsMatrix(const math3d::SMatrix& matrix) {
  uint32_t bits[16];
  std::memcpy(bits, matrix.m, sizeof(bits));
  uint32_t notFinite = 0;
  for (uint32_t value : bits)
    notFinite |= (value & 0x7F800000u) == 0x7F800000u ? 1u : 0u;
  return notFinite == 0;
}

}  // namespace

// ===========================================================================
// SPartsTransform
// ===========================================================================

SPartsTransform::SPartsTransform() {
  int32_t width = 0;
  int32_t height = 0;
  GetPartsScreenSize(width, height);
  halfScreenWidth = static_cast<float>(width) * 0.5f;
  halfScreenHeight = static_cast<float>(height) * 0.5f;
  math3d::SetIdentity(matrix);
}

math3d::SMatrix BuildPartsMatrix(float x, float y, const CProjection& projection, float scaleX, float scaleY,
                                 float rotationX, float rotationY, float rotationZ) {
  // The pixel position on the reference plane, in view units.
  const math3d::S3D position = PartsPositionToView(x, y, projection);
  math3d::SMatrix m = Scaling(scaleX, scaleY);
  // Each rotation only when its angle is not 0 (a NaN is not 0).
  const float ay = -rotationY * math3d::kDegreesToRadians;
  const float ax = -rotationX * math3d::kDegreesToRadians;
  const float az = -rotationZ * math3d::kDegreesToRadians;
  math3d::SMatrix r;
  if (ay != 0.0f) {
    math3d::SetRotationYCosSin(r, std::cos(ay), std::sin(ay));
    math3d::MultiplyMatrix(m, m, r);
  }
  if (ax != 0.0f) {
    math3d::SetRotationXCosSin(r, std::cos(ax), std::sin(ax));
    math3d::MultiplyMatrix(m, m, r);
  }
  if (az != 0.0f) {
    math3d::SetRotationZCosSin(r, std::cos(az), std::sin(az));
    math3d::MultiplyMatrix(m, m, r);
  }
  m.m[3][0] = position.x;
  m.m[3][1] = position.y;
  return m;
}

void SPartsTransform::Compose(float x, float y, const CProjection& projection, float sx, float sy, float rx, float ry,
                              float rz, int32_t originX, int32_t originY, bool flipH, bool flipV) {
  horizontalFlip ^= flipH ? 1 : 0;
  verticalFlip ^= flipV ? 1 : 0;
  scaleX *= sx;
  scaleY *= sy;
  if (rx != 0.0f || ry != 0.0f || rz != 0.0f)
    rotated = 1;
  // A parts placed without flips, origin offset or rotation (most of them):
  // the flips matrix is the identity and BuildPartsMatrix a scaling with a
  // fourth row, so the product changes the first, second and fourth rows
  // alone, by the same sums the full products form.
  if (!flipH && !flipV && originX == 0 && originY == 0 && rx == 0.0f && ry == 0.0f && rz == 0.0f &&
      std::isfinite(sx) && std::isfinite(sy) && IsFinitePartsMatrix(matrix)) {
    const math3d::S3D position = PartsPositionToView(x, y, projection);
    if (std::isfinite(position.x) && std::isfinite(position.y)) {
      auto& m = matrix.m;
      for (int j = 0; j < 4; ++j) {
        m[3][j] = position.x * m[0][j] + position.y * m[1][j] + m[3][j];
        m[0][j] = sx * m[0][j];
        m[1][j] = sy * m[1][j];
      }
      return;
    }
  }
  math3d::SMatrix f = Scaling(flipH ? -1.0f : 1.0f, flipV ? -1.0f : 1.0f);
  if (originX != 0 || originY != 0) {
    math3d::SMatrix offset;
    math3d::SetTranslationByValue(offset, -static_cast<float>(originX) * projection.kx,
                                  -static_cast<float>(originY) * projection.ky, 0.0f);
    math3d::MultiplyMatrix(f, f, offset);
  }
  math3d::MultiplyMatrix(f, f, BuildPartsMatrix(x, y, projection, sx, sy, rx, ry, rz));
  math3d::MultiplyMatrix(matrix, f, matrix);
}

void SPartsTransform::Translate(float x, float y, const CProjection& projection) {
  if (!IsFinitePartsMatrix(matrix)) {
    math3d::MultiplyMatrix(matrix, BuildPartsMatrix(x, y, projection, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f), matrix);
    return;
  }
  // BuildPartsMatrix at scale 1 without rotation is the identity with a
  // fourth row: the product changes the fourth row alone.
  const math3d::S3D position = PartsPositionToView(x, y, projection);
  auto& m = matrix.m;
  for (int j = 0; j < 4; ++j)
    m[3][j] = position.x * m[0][j] + position.y * m[1][j] + m[3][j];
}

void SPartsTransform::Combine(const SPartsTransform& other) {
  horizontalFlip ^= other.horizontalFlip ? 1 : 0;
  verticalFlip ^= other.verticalFlip ? 1 : 0;
  scaleX *= other.scaleX;
  scaleY *= other.scaleY;
  if (other.rotated)
    rotated = 1;
  math3d::MultiplyMatrix(matrix, other.matrix, matrix);
}

// ===========================================================================
// SPartsDrawState
// ===========================================================================

const CProjection& SPartsDrawState::GetProjection() const {
  return projection ? *projection : GetGlobalProjection();
}

SPartsDrawState& SPartsDrawState::Apply(float x, float y, float scaleX, const SPartsDrawParams& p) {
  for (int i = 0; i < 3; ++i) {
    multiplyColor[i] = MultiplyChannel(multiplyColor[i], p.multiplyColor[i]);
    addColor[i] = SaturatedAdd(addColor[i], p.addColor[i]);
  }
  alpha = MultiplyChannel(alpha, p.alpha);
  shown = shown && p.shown ? 1 : 0;
  if (p.drawFilter != 0)
    drawFilter = p.drawFilter;
  if (p.textureFiltering == 0)
    textureFiltering = 0;
  if (p.textureAddressing == 1)
    textureAddressing = 1;
  originMode = p.originMode;
  surfaceArea = p.surfaceArea;
  if (p.alphaClipper)
    alphaClipper = p.alphaClipper;
  const std::shared_ptr<CGUIComponent> clipper = alphaClipper.lock();
  clipperSprite = clipper ? GetAlphaClipperMaskSprite(*clipper) : nullptr;
  transform.Compose(x, y, GetProjection(), scaleX, p.scaleY, p.rotationX, p.rotationY, p.rotationZ, p.originX,
                    p.originY, p.flipHorizontal != 0, p.flipVertical != 0);
  return *this;
}

void SPartsDrawState::Multiply(const SPartsDrawState& other) {
  for (int i = 0; i < 3; ++i) {
    multiplyColor[i] = MultiplyChannel(other.multiplyColor[i], multiplyColor[i]);
    addColor[i] = SaturatedAdd(addColor[i], other.addColor[i]);
  }
  alpha = MultiplyChannel(other.alpha, alpha);
  shown = shown && other.shown ? 1 : 0;
  if (other.drawFilter != 0)
    drawFilter = other.drawFilter;
  if (other.textureFiltering == 0)
    textureFiltering = 0;
  if (other.textureAddressing == 1)
    textureAddressing = 1;
  surfaceArea = other.surfaceArea;
  originMode = other.originMode & 0xFF;
  if (!other.alphaClipper.expired())
    alphaClipper = other.alphaClipper;
  if (other.clipperSprite)
    clipperSprite = other.clipperSprite;
  transform.Combine(other.transform);
}

void SPartsDrawState::IntersectClip(const common::CRect& rect) {
  if (!clipSet) {
    clipRect = rect;
    clipSet = 1;
    return;
  }
  // Wide arithmetic: rectangles come from the script and from files.
  const int64_t oldLeft = clipRect.position.x;
  const int64_t oldTop = clipRect.position.y;
  const int64_t left = std::max<int64_t>(oldLeft, rect.position.x);
  const int64_t top = std::max<int64_t>(oldTop, rect.position.y);
  const int64_t right = std::min<int64_t>(int64_t(rect.position.x) + rect.size.width, oldLeft + clipRect.size.width);
  const int64_t bottom = std::min<int64_t>(int64_t(rect.position.y) + rect.size.height, oldTop + clipRect.size.height);
  auto narrow = [](int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  };
  clipRect = common::CRect(narrow(left), narrow(top), narrow(right - left), narrow(bottom - top));
}

void SPartsDrawState::ResetClipAndClipper() {
  clipSet = 0;
  clipRect = common::CRect();
  alphaClipper.reset();
  clipperSprite.reset();
}

void SPartsDrawState::ResetUnlessInherited(const SPartsTransform& source, bool keepAlpha, bool keepAddColor,
                                           bool keepMultiplyColor, bool keepDrawFilter) {
  for (int i = 0; i < 3; ++i) {
    if (!keepMultiplyColor)
      multiplyColor[i] = 255;
    if (!keepAddColor)
      addColor[i] = 0;
  }
  if (!keepDrawFilter)
    drawFilter = 0;
  if (!keepAlpha)
    alpha = 255;
  transform = source;
}

void SPartsDrawState::CopyInherited(const SPartsDrawState& source, const SPartsTransform& sourceTransform,
                                    bool takeAlpha, bool takeAddColor, bool takeMultiplyColor, bool takeDrawFilter) {
  for (int i = 0; i < 3; ++i) {
    if (takeMultiplyColor)
      multiplyColor[i] = source.multiplyColor[i];
    if (takeAddColor)
      addColor[i] = source.addColor[i];
  }
  if (takeDrawFilter)
    drawFilter = source.drawFilter;
  if (takeAlpha)
    alpha = source.alpha;
  transform = sourceTransform;
}

void SPartsDrawState::SetProjection(const CProjection& given) {
  if (projection && projection->width == given.width && projection->height == given.height &&
      std::fabs(projection->nearZ - given.nearZ) <= kProjectionTolerance &&
      std::fabs(projection->farZ - given.farZ) <= kProjectionTolerance &&
      std::fabs(projection->angle - given.angle) <= kProjectionTolerance)
    return;
  projection = MakeSharedProjection(given);
}

void SPartsDrawState::Translate(float x, float y) { transform.Translate(x, y, GetProjection()); }

// Every field of SPartsDrawState: a field added to the state must be added
// here (the size check below fails until it is).
void AssignDrawState(SPartsDrawState& target, const SPartsDrawState& source) {
  static_assert(sizeof(void*) != 8 || sizeof(SPartsDrawState) == 272, "a field of SPartsDrawState is not copied");
  if (&target == &source)
    return;
  target.transform = source.transform;
  target.surfaceArea = source.surfaceArea;
  target.clipSet = source.clipSet;
  target.clipRect = source.clipRect;
  target.originMode = source.originMode;
  for (int i = 0; i < 3; ++i) {
    target.multiplyColor[i] = source.multiplyColor[i];
    target.addColor[i] = source.addColor[i];
  }
  target.drawFilter = source.drawFilter;
  target.textureFiltering = source.textureFiltering;
  target.textureAddressing = source.textureAddressing;
  target.alpha = source.alpha;
  target.shown = source.shown;
  target.windowShown = source.windowShown;
  target.windowBrightnessRate = source.windowBrightnessRate;
  target.windowAlphaRate = source.windowAlphaRate;
  if (target.alphaClipper.owner_before(source.alphaClipper) || source.alphaClipper.owner_before(target.alphaClipper))
    target.alphaClipper = source.alphaClipper;
  if (target.clipperSprite != source.clipperSprite)
    target.clipperSprite = source.clipperSprite;
  if (target.projection != source.projection)
    target.projection = source.projection;
}

int32_t GetAnchorOffsetX(int32_t originMode, int32_t width) {
  switch (originMode) {
    case 2: case 5: case 8: return NegateAnchor(width / 2);
    case 3: case 6: case 9: return NegateAnchor(width);
    default: return 0;
  }
}

int32_t GetAnchorOffsetY(int32_t originMode, int32_t height) {
  switch (originMode) {
    case 4: case 5: case 6: return NegateAnchor(height / 2);
    case 7: case 8: case 9: return NegateAnchor(height);
    default: return 0;
  }
}

}  // namespace partsengine
