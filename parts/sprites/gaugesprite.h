// The gauge sprites: a CG cut to a fraction.  The numerator over the
// denominator decides how much of the image's width (horizontal gauge, type
// 20) or height (vertical gauge, type 21) shows; the shown part stays at one
// end of the image.  Without the reverse flag a horizontal gauge shows its
// left part and fills to the right, a vertical gauge its bottom part and
// fills upward; with it, the other end.  A numerator equal to the
// denominator, or a denominator of 0 or less, shows the whole image; a
// numerator of 0 or less hides the gauge.  The cut is made anew every time
// the drawing state is applied.
//
// Save block (both kinds): CG name (zero-ended), numerator and denominator
// (float bits), reverse (byte), area x, y, width, height (int32 each).
#pragma once

#include <cstdint>
#include <string>

#include "base/types.h"
#include "parts/core/sprite.h"
#include "parts/sprites/spritekinds.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

class CGaugeSprite : public CSprite {
public:
  // True at once for the current name; otherwise loads the CG (margins
  // kept; an empty name empties the gauge).  A CG that cannot be loaded
  // answers false and the gauge keeps its CG and name.
  bool SetCGName(const std::string& name);
  // Dirty when either differs (exactly: a NaN always differs).
  void SetValue(float numerator, float denominator);
  void SetReverse(bool reverse);
  // Any values; dirty when one differs.
  void SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height);

  const std::string& GetCGName() const { return m_name; }
  float GetNumerator() const { return m_numerator; }
  float GetDenominator() const { return m_denominator; }
  bool GetReverse() const { return m_reverse; }
  const common::CRect& GetSurfaceArea() const { return m_area; }
  const CSpriteSurface& Surface() const { return m_surface; }

  int32_t GetType() const override { return m_vertical ? kSpriteTypeVGauge : kSpriteTypeHGauge; }
  bool IsDirty() const override { return m_dirty; }
  void ClearDirty() override { m_dirty = false; }
  void Draw() override { m_surface.Draw(); }
  // The cut, then the state to the surface.
  void ApplyDrawState(SPartsDrawState& state) override;
  void SetMipmap(bool mipmap) override;
  bool HasSprite() const override { return m_surface.HasSprite(); }
  // Only the shown part is hit.
  bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) override;
  // The full gauge's size, whatever is shown.
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SuspendTextures() override { m_surface.SuspendTexture(); }
  void ResumeTextures() override { m_surface.ResumeTexture(); }
  void AdvanceTime(int32_t) override {}
  void RestartTime() override {}
  bool Save(fileimage::CFileImageMaker& writer) const override;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string& indent, std::string& out) const override;
  // Missing numbers give 0.0, so such a gauge shows its whole image.
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) override;
  void CollectEngineSprites(EngineSpriteList& list) const override { list.push_back(m_surface.GetSprite()); }

protected:
  explicit CGaugeSprite(bool vertical) : m_vertical(vertical) {}

private:
  void SetTextureMode(bool suspended);

  bool m_vertical;
  std::string m_name;
  float m_numerator = 100.0f;
  float m_denominator = 100.0f;
  bool m_reverse = false;
  CSpriteSurface m_surface;
  common::CRect m_area;
  bool m_dirty = true;
};

class CHGaugeSprite final : public CGaugeSprite {
public:
  CHGaugeSprite() : CGaugeSprite(false) {}
};

class CVGaugeSprite final : public CGaugeSprite {
public:
  CVGaugeSprite() : CGaugeSprite(true) {}
};

}  // namespace partsengine
