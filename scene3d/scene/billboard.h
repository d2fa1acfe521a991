// The billboard: a billboard instance drawn as one textured quad that always
// faces the camera, its picture one of a sequence of frames.
//
// The frames of data name "fx\spark" are "fx\spark\spark.png",
// "fx\spark\spark[1].png", "fx\spark\spark[2].png" ...; the instance's
// current motion frame, truncated toward zero, picks one.  The quad's
// corners are the instance's billboard corners in camera units (right, up,
// and a value for the vertex's second texture coordinate) around the
// instance's position; it draws only in the alpha-blended pass (4).
//
// Reset and LoadFrames run on the loading worker (or inline); the device
// steps, Update and drawing on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "interfaces/itexture.h"
#include "interfaces/ivertexbuffer.h"
#include "scene3d/common/drawinstance.h"
#include "scene3d/resources/gametexture.h"

class IGraphEngine;

namespace sealengine {

class CInstance;

// The frame files of a billboard data name, frame 0 first.
std::vector<std::string> MakeBillboardFramePaths(const std::string& name, int32_t count);
// A motion frame as a frame number: truncated toward zero; -1 for NaN,
// limited to the int32 range.
int32_t TruncateBillboardFrame(float frame);

class CBillboard final : public IDrawInstance {
public:
  static constexpr int kCornerCount = 4;
  // Blend 0 draws normally, 1 additively.
  static constexpr int32_t kBlendNormal = 0;
  static constexpr int32_t kBlendAdditive = 1;
  // Alpha-tested frames drop pixels of alpha 0 only.
  static constexpr uint32_t kAlphaReference = 1;

  CBillboard();
  ~CBillboard() override;
  CBillboard(const CBillboard&) = delete;
  CBillboard& operator=(const CBillboard&) = delete;

  // Drops frames, textures and the vertex buffer; no frame, no name.
  void Reset();
  // The pictures of `count` frames from the game-texture cache; false at the
  // first that cannot be had (the frames before it stay).  True for a count
  // of 0 or less.
  bool LoadFrames(const std::string& name, int32_t count, CGameTextureCache& cache);
  // One engine texture per frame; a frame without a picture fails, a texture
  // the engine cannot make is reported with the picture's size.
  bool CreateTextures(IGraphEngine* engine);
  // The four-vertex dynamic buffer, unless one of at least four vertices is
  // held.
  bool CreateVertexBuffer(IGraphEngine* engine);
  // The view marks the billboard built once its device objects exist.
  void SetBuilt(bool built) { m_built = built; }
  // The instance's position, corners, texture coordinates, alpha, material
  // factor and frame; once built, the depth and the four vertices facing the
  // camera (up u, right r).  False with fewer than four corners or texture
  // coordinates, or when the buffer cannot be filled.
  bool Update(CInstance& instance, const math3d::S3D& up, const math3d::S3D& right,
              const math3d::SMatrix& viewProjection);

  // ---- IDrawInstance ------------------------------------------------------------
  bool Draw(int pass, CRenderContext* context, IGraphEngine* engine) override;
  bool DrawShadowCaster(CShadowMap*, IGraphEngine*) override { return true; }
  bool IsTranslucent() override { return true; }
  float GetSortDepth() override { return m_depth; }
  // 0 for which = 0; else a key of the current frame's texture (0 without).
  uint32_t GetSortKey(int which) override;
  bool HasShadowBounds() override { return false; }
  const CSphereVolume& GetBoundingSphere() override { return EmptySphereVolume(); }

  bool IsBuilt() const { return m_built; }
  const std::string& GetName() const { return m_name; }
  int32_t GetFrameCount() const { return m_frameCount; }
  int32_t GetCurrentFrame() const { return m_currentFrame; }
  const std::vector<GameTexturePtr>& GetFrames() const { return m_frames; }
  size_t GetTextureCount() const { return m_textures.size(); }
  ITexture* GetFrameTexture(size_t i) const { return i < m_textures.size() ? m_textures[i].Get() : nullptr; }
  float GetAlpha() const { return m_alpha; }
  float GetMaterialFactor() const { return m_materialFactor; }
  int32_t GetBlend() const { return m_blend; }
  void SetBlend(int32_t blend) { m_blend = blend; }
  const math3d::S3D& GetCentre() const { return m_centre; }

private:
  // The texture of the current frame when that frame has a picture.
  ITexture* CurrentTexture() const;

  bool m_built = false;
  math3d::S3D m_centre;
  math3d::S3D m_corners[kCornerCount];
  float m_texCoords[kCornerCount][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  int32_t m_blend = kBlendNormal;
  common::CInterfacePtr<IVertexBuffer> m_vertexBuffer;
  std::vector<GameTexturePtr> m_frames;
  std::vector<common::CInterfacePtr<ITexture>> m_textures;
  std::string m_name;
  int32_t m_frameCount = 0;
  int32_t m_currentFrame = -1;
  float m_alpha = 1.0f;
  float m_materialFactor = 0.0f;
  float m_depth = 0.0f;
};

}  // namespace sealengine
