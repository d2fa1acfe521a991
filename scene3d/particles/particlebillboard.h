// Billboard particles: each billboard particle owns a CParticleBillboard
// holding its texture frames and, every frame, its six vertices; a particle
// effect view gathers the billboards of all its particles into one
// CParticleBillboardBatch, sorts them, writes every vertex into one dynamic
// vertex buffer and draws runs of alike billboards with one call each.
//
// Texture frames of the texture N in the effect E: E\N.bmp, .tga or .png
// (the first that exists, a ".zlb" packed copy counting), then E\N_01,
// E\N_02, ... ("%s_%02d") while they exist.  A particle shows frame
// trunc(max(age, 0)) mod the frame count.
//
// Loading runs where the particle is initialised (possibly a loader
// thread); everything else on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "interfaces/itexture.h"
#include "interfaces/ivertexbuffer.h"
#include "scene3d/math/linesegment.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/meshvertex.h"

class IGraphEngine;

namespace sealengine {

class CDrawParam;
class CParticleEffect;
class CParticleBillboardBatch;
class CRenderContext;

// The texture of "<effect>\<name>" with the first extension of .bmp, .tga,
// .png whose file (or packed copy) exists; null when none loads.  The
// effect name gets a trailing backslash unless it has one.
GameTexturePtr FindBillboardTexture(const std::string& effectName, const std::string& name,
                                    CGameTextureCache& textures);

class CParticleBillboard {
public:
  static constexpr int kVertexCount = 6;
  // The blend types an emitter may name.
  static constexpr int32_t kBlendAlpha = 0;
  static constexpr int32_t kBlendAdditive = 1;
  static constexpr int32_t kBlendMultiply = 2;
  static constexpr int32_t kBlendScreen = 3;
  static constexpr int32_t kBlendScreenOption = 4;

  CParticleBillboard() = default;
  CParticleBillboard(const CParticleBillboard&) = delete;
  CParticleBillboard& operator=(const CParticleBillboard&) = delete;

  // Drops the textures; no frame.
  void Reset();
  // The emitter's blend type and texture frames.  False only for an emitter
  // index outside the effect; a missing base texture is reported and the
  // numbered frames still load.
  bool LoadTextures(const CParticleEffect& effect, int32_t emitterIndex, CGameTextureCache& textures);
  // One engine texture per frame, unless they are already made; a frame
  // without a picture fails, a texture the engine cannot make is reported
  // with the picture's size.
  bool CreateTextures(IGraphEngine* engine);
  // The frame's state: colours, frame index by age and, when a frame is
  // shown, the packed colour, the vertices and a place in the batch.
  void Prepare(const math3d::SMatrix& matrix, const math3d::S3D& normal, const float multiply[4], const float add[4],
               float alpha, bool softFogEdge, float depth, CParticleBillboardBatch& batch, float age);
  // The vertex colour (A8R8G8B8) of the multiply colour and alpha for the
  // current frame's texture.
  uint32_t PackColor(const float multiply[4], float alpha) const;
  // The quad (-1, 1) .. (1, -1) through the matrix as two triangles.
  void BuildVertices(const math3d::SMatrix& matrix, const math3d::S3D& normal, uint32_t colour);

  // The draw order: farther first, then the smaller texture key, blend type
  // and add colour (R, G, B, A).
  bool DrawsBefore(const CParticleBillboard& other) const;
  // Same texture key, blend type and add colour: one draw call for both.
  bool CanBatchWith(const CParticleBillboard& other) const;
  // Draws `triangles` triangles of the bound buffer from `firstVertex` with
  // this billboard's texture and blend; nothing without a texture for the
  // frame; false for a blend type it does not know or a failing step.
  bool Draw(CRenderContext* context, IGraphEngine* engine, IVertexBuffer* buffer, int firstVertex, int triangles);
  // The engine blend state of the blend type (and the option switch of type
  // 4); false for other types.
  bool SetBlendState(IGraphEngine* engine, CDrawParam& draw) const;
  // The quad's four edges and a cross at the position along them.
  void AddGuideOutline(std::vector<SLineSegment>& lines, const math3d::S3D& position, bool highlight) const;

  // The name checksum of the current frame's texture; 0 without a frame.
  uint32_t GetTextureKey() const;
  int32_t GetFrameIndex() const { return m_frameIndex; }
  int32_t GetBlendType() const { return m_blendType; }
  void SetBlendType(int32_t type) { m_blendType = type; }
  float GetDepth() const { return m_depth; }
  const float* GetAddColor() const { return m_addColor; }
  bool IsSoftFogEdge() const { return m_softFogEdge; }
  const SMeshVertex* GetVertices() const { return m_vertices; }
  const std::vector<GameTexturePtr>& GetTextures() const { return m_textures; }
  size_t GetGpuTextureCount() const { return m_gpuTextures.size(); }
  // Appends a frame (tests and tools build billboards without files).
  void AddTexture(GameTexturePtr texture) { m_textures.push_back(std::move(texture)); }

private:
  ITexture* CurrentGpuTexture() const;

  int32_t m_blendType = 0;
  float m_addColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool m_softFogEdge = true;
  math3d::S3D m_corners[4];
  SMeshVertex m_vertices[kVertexCount] = {};
  std::vector<GameTexturePtr> m_textures;
  std::vector<common::CInterfacePtr<ITexture>> m_gpuTextures;
  int32_t m_frameIndex = -1;
  float m_depth = 0.0f;
};

class CParticleBillboardBatch {
public:
  CParticleBillboardBatch() = default;
  CParticleBillboardBatch(const CParticleBillboardBatch&) = delete;
  CParticleBillboardBatch& operator=(const CParticleBillboardBatch&) = delete;

  void Clear() { m_billboards.clear(); }
  void Add(CParticleBillboard* billboard) { m_billboards.push_back(billboard); }
  // Stable, by DrawsBefore.
  void Sort();
  // A buffer of at least six vertices a billboard; it only grows.
  bool PrepareVertexBuffer(IGraphEngine* engine);
  // Every billboard's vertices in list order, one upload.
  bool UploadVertices();
  // Depth test on, depth write off, cull mode 0 while the runs draw, 2
  // after; one draw call a run.
  bool Draw(CRenderContext* context, IGraphEngine* engine);
  void ReleaseBuffer() { m_buffer.Release(); }

  const std::vector<CParticleBillboard*>& GetBillboards() const { return m_billboards; }
  IVertexBuffer* GetBuffer() const { return m_buffer.Get(); }

private:
  std::vector<CParticleBillboard*> m_billboards;
  common::CInterfacePtr<IVertexBuffer> m_buffer;
};

}  // namespace sealengine
