// Meshes: the draw instance of one mesh record of a model, drawn with its
// material from the constant mesh list and with the world matrix and bone
// matrices of the object that owns it; the owner's list of its meshes, which
// builds them, sets their colours, alpha, texture frame, scroll and depth
// every frame and hands them to the frame's draw list.
//
// Opaque, unskinned meshes go to the draw list's pending list, where equal
// meshes of any owner are grouped and drawn instanced (meshdrawlist.h).
//
// Main thread only, except CMeshList::Build and ComputeCentres, which run
// where the owner is built (possibly a loading worker).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "scene3d/common/drawinstance.h"

class IGraphEngine;
class IMatrixList;
class ITexture;

namespace sealengine {

class CConstMeshList;
class CDrawList;
class CDrawParam;
class CMeshBuffers;
class CMeshListNode;
class CMeshNode;
class CMotionData;
class CPolyData;
class CPolyDataObject;

// What every owner of meshes embeds and all its meshes point to.
struct SMeshOwner {
  SMeshOwner() { math3d::SetIdentity(world); }

  bool receivesShadow = false;
  bool castsShadow = false;
  bool edge = false;
  // Translucent meshes take part in the depth pre-pass (pass 2).
  bool depthPrePass = false;
  math3d::SMatrix world;
  IMatrixList* bones = nullptr;  // the current skinning matrices; borrowed
};

class CMesh final : public IDrawInstance {
public:
  // Alpha-tested meshes cut at 192 / 255.
  static constexpr uint32_t kCutOutAlphaReference = 192;
  // Engine blend modes the meshes use.
  static constexpr int kBlendNone = 0;
  static constexpr int kBlendAlpha = 1;
  static constexpr int kBlendAdditive = 3;
  // The record's blend type that draws additively (pass 5).
  static constexpr int32_t kBlendTypeAdditive = 1;

  // `record` and `geometry` belong to the polygon data and the constant mesh
  // list the owner keeps; `buffers` are that list's.
  CMesh(SMeshOwner* owner, CMeshNode* material, CMeshNode* secondMaterial, const CPolyDataObject* record,
        const CMeshListNode* geometry, const CMeshBuffers* buffers, bool skinned);
  CMesh(const CMesh&) = delete;
  CMesh& operator=(const CMesh&) = delete;

  // ---- IDrawInstance ------------------------------------------------------------
  bool Draw(int pass, CRenderContext* context, IGraphEngine* engine) override;
  bool DrawShadowCaster(CShadowMap* shadowMap, IGraphEngine* engine) override;
  // The alpha-blend flag is set or the alpha is not exactly 1.
  bool IsTranslucent() override { return !IsOpaque(); }
  float GetSortDepth() override { return depth; }
  // 0: the light map's key; otherwise the texture frame's.  A key is the
  // texture's serial, 0 without one.
  uint32_t GetSortKey(int which) override;
  bool HasShadowBounds() override { return false; }
  const CSphereVolume& GetBoundingSphere() override { return EmptySphereVolume(); }

  // ---- drawing, also for instanced groups ------------------------------------
  bool IsOpaque() const;
  // Whether the mesh draws in the pass at all.
  bool DrawsInPass(int pass) const;
  // Draws in the pass unless it has no triangles or no record, is a no-draw
  // mesh with a material, or the pass is not one of its passes.
  bool PassesDrawTest(int pass) const;
  // Whether the mesh casts a shadow this frame.
  bool PassesCasterTest() const;
  // The draw parameter of the pass, and the engine's blend, alpha test and
  // depth states for it.
  void Fill(CDrawParam& draw, int pass, IGraphEngine* engine) const;
  // A caster's draw parameter: only the texture frame's texture.
  void FillCaster(CDrawParam& draw) const;
  // The cut-out alpha test is switched off again after a draw in the pass.
  bool EndsWithAlphaTestOff(int pass) const;
  // The texture of the frame (the first when the frame is outside the
  // list) of a material; null without one.
  ITexture* FrameTexture(const CMeshNode* node) const;

  const CPolyDataObject* GetRecord() const { return m_record; }
  const CMeshListNode* GetGeometry() const { return m_geometry; }
  const CMeshBuffers* GetBuffers() const { return m_buffers; }
  const SMeshOwner* GetOwner() const { return m_owner; }
  CMeshNode* GetMaterial() const { return m_material; }
  CMeshNode* GetSecondMaterial() const { return m_secondMaterial; }
  const std::string& GetName() const { return m_name; }
  bool IsSkinned() const { return m_skinned; }
  int32_t GetTriangleCount() const;
  // The geometry's serial; 0 without geometry.
  uint32_t GetGeometrySerial() const;

  math3d::S3D centre;
  float depth = 0.0f;
  float multiplyColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float addColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float alpha = 0.0f;  // 0 until the owner first sets the colours
  float materialFactor = 0.0f;
  int32_t textureIndex = 0;
  float scrollU = 0.0f;  // kept in [0, 1)
  float scrollV = 0.0f;

private:
  const CPolyDataObject* m_record;
  const CMeshListNode* m_geometry;
  const CMeshBuffers* m_buffers;
  SMeshOwner* m_owner;
  std::string m_name;
  bool m_skinned;
  CMeshNode* m_material;
  CMeshNode* m_secondMaterial;
};

// A scroll offset after `step`, wrapped into [0, 1); 0 for a value that is
// not finite.
float WrapMeshScroll(float offset, float step);

class CMeshList {
public:
  CMeshList() = default;
  CMeshList(const CMeshList&) = delete;
  CMeshList& operator=(const CMeshList&) = delete;

  // Destroys the old meshes, then one mesh per node of the constant mesh
  // list (a mesh record with triangles) with the materials its record
  // names.  A missing material is reported by the mesh's name and fails.
  bool Build(const CPolyData& polyData, SMeshOwner* owner, const CConstMeshList* meshList);
  void Clear();
  // The centre of each mesh's bounding box in model space.
  void ComputeCentres(const CPolyData& polyData);
  // Each centre through `matrix` (world x view-projection): z, divided by
  // w unless w is 0 or 1.
  void ComputeDepths(const math3d::SMatrix& matrix);
  // Advances the texture scroll of meshes whose record scrolls.
  void Scroll(float elapsedMilliseconds);

  // Colours, alpha and texture frame.  Without a motion every mesh takes the
  // plain value; with one, a mesh that has a key list under its name in
  // the motion takes the value combined with its key list sampled at the
  // frame, any other the plain value (texture frame 0).
  void SetMultiplyColours(const float colour[4], const CMotionData* motion, float frame);
  void SetAddColours(const float colour[4], const CMotionData* motion, float frame);
  void SetAlpha(float alpha, const CMotionData* motion, float frame);
  void SetTextureFrames(const CMotionData* motion, float frame);
  void SetMaterialFactor(float factor);

  // Only while the list's buffers are valid: translucent or skinned meshes
  // to the single draws, the rest to the pending instanced draws.
  void AddTo(CDrawList& drawList) const;
  bool AnyDraws(int pass) const;
  bool DrawAll(int pass, CRenderContext* context, IGraphEngine* engine) const;
  bool DrawAllShadowCasters(CShadowMap* shadowMap, IGraphEngine* engine) const;
  bool AnyTranslucent() const;
  // The first non-zero key of the meshes, else 0.
  uint32_t FirstSortKey(int which) const;

  const std::vector<std::unique_ptr<CMesh>>& GetMeshes() const { return m_meshes; }
  const CConstMeshList* GetConstMeshList() const { return m_constMeshList; }

private:
  const CConstMeshList* m_constMeshList = nullptr;
  std::vector<std::unique_ptr<CMesh>> m_meshes;
};

}  // namespace sealengine
