// The drawing state: what a parts inherits from its parent and hands on to
// its children and sprites after applying its own properties.
//
// SPartsTransform carries the accumulated placement matrix from parts space
// to view space (row vectors: A x B applies A first).  A parts placed at
// (x, y) without rotation or depth is drawn at screen pixel (x, y); the
// matrix holds positions as view-space offsets on the projection's reference
// plane (see projection.h).
//
// Colours and alpha combine by integer product times 0.003921569 in single
// precision, truncated toward zero; add colours add up unclamped (the sprites
// clamp what they hand on).
#pragma once

#include <cstdint>
#include <memory>

#include "base/math3d.h"
#include "base/types.h"

namespace chipmunk {
class CSprite;
}

namespace partsengine {

class CGUIComponent;
class CProjection;

struct SPartsTransform {
  // The half screen from the parts' screen size (0 while there is none),
  // an identity matrix, no flips, scale 1.
  SPartsTransform();

  // Folds one parts' placement in: the flips toggle, the scales multiply, a
  // non-zero rotation sets the rotated flag; then
  // matrix := flips x origin offset x BuildPartsMatrix(...) x matrix, so the
  // flips and the origin offset act in the parts' own space and the parent's
  // matrix acts last.
  void Compose(float x, float y, const CProjection& projection, float scaleX, float scaleY, float rotationX,
               float rotationY, float rotationZ, int32_t originX, int32_t originY, bool flipHorizontal,
               bool flipVertical);
  // matrix := BuildPartsMatrix(x, y, projection, 1, 1, 0, 0, 0) x matrix.
  void Translate(float x, float y, const CProjection& projection);
  // Folds another transform in after this one: matrix := other x matrix.
  void Combine(const SPartsTransform& other);

  float halfScreenWidth = 0.0f;
  float halfScreenHeight = 0.0f;
  math3d::SMatrix matrix;
  uint8_t verticalFlip = 0;
  uint8_t horizontalFlip = 0;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  uint8_t rotated = 0;
};

// Scales, rotates about Y, then X, then Z (degrees; each only when not 0),
// then moves to the view-space point of the pixel position (x, y).
math3d::SMatrix BuildPartsMatrix(float x, float y, const CProjection& projection, float scaleX, float scaleY,
                                 float rotationX, float rotationY, float rotationZ);

// One parts' draw parameters, as the component fills them.
struct SPartsDrawParams {
  float scaleY = 1.0f;
  common::CRect surfaceArea;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  float rotationZ = 0.0f;
  int32_t originX = 0;
  int32_t originY = 0;
  uint8_t originMode = 1;
  uint8_t flipHorizontal = 0;
  uint8_t flipVertical = 0;
  int32_t addColor[3] = {0, 0, 0};
  int32_t multiplyColor[3] = {255, 255, 255};
  uint8_t drawFilter = 0;
  uint8_t textureFiltering = 1;
  uint8_t textureAddressing = 0;
  int32_t alpha = 255;
  uint8_t shown = 1;
  std::shared_ptr<CGUIComponent> alphaClipper;
};

struct SPartsDrawState {
  SPartsDrawState() = default;

  // Applies one parts' parameters to this state, which holds what it
  // inherits; the projection is the state's own or the global one.
  SPartsDrawState& Apply(float x, float y, float scaleX, const SPartsDrawParams& params);
  // Folds a child state in (the layers of a flat animation).
  void Multiply(const SPartsDrawState& other);
  // Narrows the clip rectangle (or sets it when none is set).  An empty
  // result is kept and contains no point.
  void IntersectClip(const common::CRect& rect);
  void ResetClipAndClipper();
  // Resets the values whose keep flag is clear, then takes the transform.
  void ResetUnlessInherited(const SPartsTransform& source, bool keepAlpha, bool keepAddColor, bool keepMultiplyColor,
                            bool keepDrawFilter);
  // Takes the values whose flag is set from the source, then the transform.
  void CopyInherited(const SPartsDrawState& source, const SPartsTransform& sourceTransform, bool takeAlpha,
                     bool takeAddColor, bool takeMultiplyColor, bool takeDrawFilter);
  // Keeps the state's copy when it matches the given projection (size, near,
  // far and angle); otherwise takes a new shared copy.
  void SetProjection(const CProjection& projection);
  // The transform's Translate with the state's (or the global) projection.
  void Translate(float x, float y);
  // The state's projection, or the global one.
  const CProjection& GetProjection() const;

  SPartsTransform transform;
  common::CRect surfaceArea;
  uint8_t clipSet = 0;
  // A point is inside when x <= px < x + width and y <= py < y + height.
  common::CRect clipRect;
  int32_t originMode = 1;  // 1-9, keypad order; only the low byte is written
  int32_t multiplyColor[3] = {255, 255, 255};
  int32_t addColor[3] = {0, 0, 0};
  uint8_t drawFilter = 0;
  uint8_t textureFiltering = 1;
  uint8_t textureAddressing = 0;
  int32_t alpha = 255;
  uint8_t shown = 1;
  // The message window's link values, read by the parts that follow it.
  uint8_t windowShown = 1;
  float windowBrightnessRate = 1.0f;
  float windowAlphaRate = 1.0f;
  // The parts whose image masks this parts, and its sprite-engine sprite.
  // Held weakly: a parts may clip itself, and a widget's sub-parts inherit
  // the clipper, so a strong hold would keep a removed widget alive
  // through its own sub-parts.
  std::weak_ptr<CGUIComponent> alphaClipper;
  std::shared_ptr<chipmunk::CSprite> clipperSprite;
  // Empty: the global projection.
  std::shared_ptr<CProjection> projection;
};

// The offsets that put the anchor of a box (origin mode 1-9, keypad layout)
// on the origin: x is -(width / 2) for modes 2, 5, 8 and -width for 3, 6, 9;
// y is -(height / 2) for modes 4, 5, 6 and -height for 7, 8, 9; halves round
// toward zero; every other mode gives 0.
int32_t GetAnchorOffsetX(int32_t originMode, int32_t width);
int32_t GetAnchorOffsetY(int32_t originMode, int32_t height);

// The sprite a parts offers to mask the parts it clips; empty when it
// offers none.  Defined by the component.
std::shared_ptr<chipmunk::CSprite> GetAlphaClipperMaskSprite(const CGUIComponent& clipper);

}  // namespace partsengine
