// The CG sprite (type 17): one CG by name, optionally mirrored, through one
// sprite surface, with a surface area choosing the part shown.  It is also
// the kind the parts tree makes for a new slot and for unknown type codes.
//
// Invariant: a non-empty CG name means the surface holds that CG, loaded
// through the CG manager and transformed as the transform byte says (0 as
// stored, 1 mirrored left to right, 2 top to bottom); an empty name means
// the surface holds nothing.
//
// Save block: CG name (zero-ended), transform (one byte; an int32 whose low
// byte counts in data older than version 39), area x, y, width, height
// (int32 each).
#pragma once

#include <cstdint>
#include <string>

#include "base/types.h"
#include "parts/core/sprite.h"
#include "parts/sprites/spritekinds.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

class CCGSprite final : public CSprite {
public:
  CCGSprite() = default;

  // Shows a CG.  True at once when name and transform are unchanged; false
  // for a transform above 2 or a CG that does not exist or cannot be loaded,
  // in which case the sprite keeps what it showed.  An empty name empties it.
  bool SetCG(const std::string& name, int32_t transform);
  // The same with the CG manager's loader thread decoding; transform 0.
  bool SetCGAsync(const std::string& name);
  // Ignored when any value is negative; marks the sprite dirty even when
  // the values are unchanged.
  void SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height);

  const std::string& GetCGName() const { return m_name; }
  uint8_t GetTransform() const { return m_transform; }
  const common::CRect& GetSurfaceArea() const { return m_area; }
  // Taking the holder to change it ends what KeepsPlacementUnder vouches
  // for, and from then on the image's size is watched as for an image the
  // loader thread fills.  Later writes through a holder kept from here are
  // seen by the holder's own count.
  CSpriteSurface& Surface() {
    m_kept.Forget();
    m_kept.WatchSize(true);
    return m_surface;
  }
  const CSpriteSurface& Surface() const { return m_surface; }
  // Whether the last ApplyDrawState ran under this placement stamp (not 0)
  // and nothing changed the sprite, its holder or the size of its image
  // since: SetMipmap with the value given then, an ApplyDrawState under the
  // stamp with the same shown flag and camera, and ClearDirty would change
  // nothing.  Only an image the loader thread fills changes its size by
  // itself.
  bool KeepsPlacementUnder(uint64_t stamp) const override {
    return !m_dirty && m_kept.Keeps(stamp, m_surface);
  }

  int32_t GetType() const override { return kSpriteTypeCG; }
  bool IsDirty() const override { return m_dirty; }
  // The image is empty until the loader or the worker has filled it; asking
  // takes the holder as Surface() does.
  bool IsLoading() override { return Surface().IsTextureEmpty(); }
  bool IsPlacedUnderStamp() const override { return true; }
  bool OffersClipperSprite() const override { return true; }
  void ClearDirty() override { m_dirty = false; }
  void Draw() override { m_surface.Draw(); }
  void ApplyDrawState(SPartsDrawState& state) override;
  void SetMipmap(bool mipmap) override;
  bool HasSprite() const override { return m_surface.HasSprite(); }
  bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SuspendTextures() override {
    ForgetPlacement();
    m_surface.SuspendTexture();
  }
  void ResumeTextures() override {
    ForgetPlacement();
    m_surface.ResumeTexture();
  }
  void AdvanceTime(int32_t) override {}
  void RestartTime() override {}
  bool Save(fileimage::CFileImageMaker& writer) const override;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string& indent, std::string& out) const override;
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) override;
  void CollectEngineSprites(EngineSpriteList& list) const override;

private:
  void SetTextureMode(bool suspended);
  // Every member that may write to the holder calls this first.
  void ForgetPlacement() { m_kept.Forget(); }

  std::string m_name;
  uint8_t m_transform = 0;
  CSpriteSurface m_surface;
  common::CRect m_area;
  bool m_dirty = true;
  // The stamp of the last placement and, while the image's size may still
  // change, the size read before it.
  CKeptPlacement m_kept;
};

}  // namespace partsengine
