// The rectangle detection sprite (type 23): an invisible hit area.  In
// rectangle mode it is a width x height box placed like a parts image of
// that size (origin mode, transform, projection); in quadrilateral mode it is
// any four-cornered shape in screen pixels around the parts' screen origin,
// scaled by the display scale, which follows the parts' position but not its
// rotation, scale or flips.  It owns no surface, draws nothing and is never
// dirty.
//
// Corners in the order upper-left, upper-right, lower-left, lower-right; in
// rectangle mode the upper-right x is the width and the lower-left y the
// height.
//
// Save block: rectangle mode (one byte), the eight corner floats, the area
// (four int32).
#pragma once

#include <cstdint>

#include "base/types.h"
#include "parts/core/sprite.h"
#include "parts/sprites/spritekinds.h"
#include "parts/surface/projection.h"

namespace partsengine {

class CRectangleDetectionSprite final : public CSprite {
public:
  CRectangleDetectionSprite() = default;

  // Rectangle mode with corners (0, 0), (width, 0), (0, height), (width,
  // height).
  void SetRectSize(int32_t width, int32_t height);
  // Quadrilateral mode with these corners.
  void SetQuad(int32_t upperLeftX, int32_t upperLeftY, int32_t upperRightX, int32_t upperRightY,
               int32_t lowerLeftX, int32_t lowerLeftY, int32_t lowerRightX, int32_t lowerRightY);
  // The eight corner values, truncated toward zero, in SetQuad's order.
  void GetQuad(int32_t out[8]) const;
  // Stored without checks.
  void SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_area = common::CRect(x, y, width, height);
  }
  const common::CRect& GetSurfaceArea() const { return m_area; }
  bool IsRectangleMode() const { return m_rectangleMode; }
  const SPointF* GetCorners() const { return m_corners; }
  // The parts tree's corner rewrite on each update (rectangle mode only):
  // corners (0, 0), (width, 0), (0, height), (width, height), as floats.
  void SetRectCorners(float width, float height);

  // In rectangle mode the extra size is added to what the sprite reports,
  // so it grows again on every update.
  void ApplyExtraSize(int32_t extraWidth, int32_t extraHeight) override {
    if (IsRectangleMode())
      SetRectCorners(float(extraWidth) + float(GetWidth()), float(extraHeight) + float(GetHeight()));
  }
  int32_t GetType() const override { return kSpriteTypeRectangleDetection; }
  bool IsDirty() const override { return false; }
  void ClearDirty() override {}
  void Draw() override {}
  void ApplyDrawState(SPartsDrawState&) override {}
  void SetMipmap(bool) override {}
  bool HasSprite() const override { return true; }
  bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SuspendTextures() override {}
  void ResumeTextures() override {}
  void AdvanceTime(int32_t) override {}
  void RestartTime() override {}
  bool Save(fileimage::CFileImageMaker& writer) const override;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string& indent, std::string& out) const override;
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) override;
  void CollectEngineSprites(EngineSpriteList&) const override {}

private:
  SPointF m_corners[4];
  common::CRect m_area;
  bool m_rectangleMode = true;
};

}  // namespace partsengine
