// The 3D layer sprite (type 27): the place in the 2D draw order where the 3D
// scene draws.  It holds a 1 x 1 colour-only surface, whose engine sprite
// stands for the layer, and one draw plug-in of the 3D scene bound to the
// number of its parts.  Binding goes through the parts engine's draw plug-in
// manager, which attaches the plug-in to the engine sprite of the layer in
// the parts' normal state; the engine sprite then draws the plug-in in its
// place and builds it on every update.  The layer has no image, no size and
// no hit area of its own.
//
// Failures write a debug line ("【３Ｄレイヤパーツ】...") and answer false;
// nothing is shown to the player.  A failed unbind or release keeps the
// plug-in id, so a later Release tries again.
//
// Save block: one byte, 1 with a plug-in; then, with one, the state record
// of the plug-in's scene as the 3D scene writes it (SaveSceneState).
// Loading a 1 makes and binds a new plug-in before its scene reads the
// record (LoadSceneState); any other byte releases the plug-in.  Dump and
// ReadEX carry nothing.
#pragma once

#include <cstdint>

#include "parts/core/sprite.h"
#include "parts/sprites/spritekinds.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

class C3DLayerSprite final : public CSprite {
public:
  explicit C3DLayerSprite(int32_t partsNumber) : m_partsNumber(partsNumber) {}
  ~C3DLayerSprite() override;

  // Release, then the pixel surface, a new plug-in and its binding to the
  // parts number.  A plug-in whose binding fails is released at once.
  bool Create();
  // Unbinds and releases the plug-in (a failure keeps the id and the
  // surface and answers false), then releases the surface.
  bool Release3DLayer();

  int32_t GetPluginId() const override { return m_pluginId; }
  int32_t GetPartsNumber() const { return m_partsNumber; }
  const CSpriteSurface& Surface() const { return m_surface; }

  int32_t GetType() const override { return kSpriteType3DLayer; }
  bool IsDirty() const override { return m_dirty; }
  // Lets the engine sprite build its attached plug-in, then clears the flag.
  void ClearDirty() override;
  void Draw() override { m_surface.Draw(); }
  void ApplyDrawState(SPartsDrawState& state) override;
  void SetMipmap(bool mipmap) override;
  bool HasSprite() const override { return m_surface.HasSprite(); }
  bool HitTest(int32_t, int32_t, const SPartsDrawState&, bool) override { return false; }
  int32_t GetWidth() const override { return 0; }
  int32_t GetHeight() const override { return 0; }
  void SuspendTextures() override {}
  void ResumeTextures() override {}
  void AdvanceTime(int32_t) override {}
  void RestartTime() override {}
  bool Save(fileimage::CFileImageMaker& writer) const override;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string&, std::string&) const override { return true; }
  bool ReadEX(int32_t, const common::CEXTreeReader&, bool) override { return true; }
  void CollectEngineSprites(EngineSpriteList& list) const override { list.push_back(m_surface.GetSprite()); }

private:
  int32_t m_partsNumber;
  CSpriteSurface m_surface;
  bool m_dirty = true;
  int32_t m_pluginId = -1;
};

}  // namespace partsengine
