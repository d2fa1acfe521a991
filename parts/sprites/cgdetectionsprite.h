// The CG detection sprite (type 25): an invisible hit area shaped by a CG.
// The CG is loaded (margins kept) only to be placed and to test the mouse
// against its opaque pixels; nothing is ever drawn.  Hit tests always test
// pixels, whatever the caller asks.
//
// Save block: CG name (zero-ended), area x, y, width, height (int32 each).
#pragma once

#include <cstdint>
#include <string>

#include "base/types.h"
#include "parts/core/sprite.h"
#include "parts/sprites/spritekinds.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

class CCGDetectionSprite final : public CSprite {
public:
  CCGDetectionSprite() = default;

  // True at once for the current name; otherwise loads the CG (an empty
  // name empties the sprite).  A CG that cannot be loaded answers false and
  // the old CG and name stay.
  bool SetCGName(const std::string& name);
  // Any values, negative ones included; dirty when one differs.
  void SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height);

  const std::string& GetCGName() const { return m_name; }
  const common::CRect& GetSurfaceArea() const { return m_area; }
  const CSpriteSurface& Surface() const { return m_surface; }

  int32_t GetType() const override { return kSpriteTypeCGDetection; }
  bool IsDirty() const override { return m_dirty; }
  void ClearDirty() override { m_dirty = false; }
  void Draw() override {}
  void ApplyDrawState(SPartsDrawState& state) override;
  void SetMipmap(bool) override {}
  // Always: so the parts tree asks the size even before a CG is set.
  bool HasSprite() const override { return true; }
  bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SuspendTextures() override {}
  void ResumeTextures() override {}
  void AdvanceTime(int32_t) override {}
  void RestartTime() override {}
  bool Save(fileimage::CFileImageMaker& writer) const override;
  // True whenever the block is whole, also when its CG is gone.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string& indent, std::string& out) const override;
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) override;
  void CollectEngineSprites(EngineSpriteList&) const override {}

private:
  std::string m_name;
  CSpriteSurface m_surface;
  common::CRect m_area;
  bool m_dirty = true;
};

}  // namespace partsengine
