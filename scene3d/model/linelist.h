// Line lists: coloured line segments drawn with one world matrix, for the
// debug lines of a line-list instance, the bone gizmos and vertex-normal
// lines of a motion object and the renderer's own debug lines; and the CPU
// skinning of polygon-data vertices and normals those normal lines need.
//
// A line list with depth test or depth write on draws in the opaque pass
// (0), hidden by nearer geometry; with both off it draws only in the overlay
// pass (6), over everything.
//
// Main thread only.  The vertex buffer pointer has its own reader/writer
// lock, so the device side may look at it while the list is refilled.
#pragma once

#include <cstdint>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "interfaces/ivertexbuffer.h"
#include "scene3d/common/drawinstance.h"
#include "scene3d/math/linesegment.h"

class IGraphEngine;
class IMatrixList;

namespace sealengine {

class CPolyData;
struct SPolyDataPosition;

class CLineListView final : public IDrawInstance {
public:
  // Line lists sort behind everything.
  static constexpr float kSortDepth = 3.4028235e38f;
  // Normal lines: this long in model units, red at the vertex, green at the
  // tip.
  static constexpr float kNormalLineLength = 0.05f;
  static constexpr uint32_t kNormalBaseColour = 0xFFFF0000u;
  static constexpr uint32_t kNormalTipColour = 0xFF00FF00u;

  CLineListView();
  ~CLineListView() override;
  CLineListView(const CLineListView&) = delete;
  CLineListView& operator=(const CLineListView&) = delete;

  // Fills the list: two vertices a segment, each end's colour multiplied by
  // the packed tint channel by channel.  An empty list only sets the count
  // to 0 (buffer and depth switches stay); the buffer is made again only
  // when the count changes.  False when no buffer can be had, made, locked
  // or unlocked.
  bool SetLines(const std::vector<SLineSegment>& segments, const math3d::SColorF& tint, bool depthTest,
                bool depthWrite, IGraphEngine* engine);
  // One line per normal record of the model, from the skinned vertex along
  // its skinned normal; depth-tested (opaque pass).  A model without normal
  // records releases the buffer.  The list's world becomes `world`.
  bool RebuildNormalLines(const math3d::SMatrix& world, const IMatrixList& skin, const CPolyData& polyData,
                          IGraphEngine* engine);
  // Releases the vertex buffer; nothing to draw afterwards.
  void ReleaseBuffer();

  void SetWorld(const math3d::SMatrix& world) { m_world = world; }
  // Pulls the lines slightly toward the camera, so lines lying on a
  // surface (a collision floor on its visible floor) pass the depth test
  // there; off at construction.
  void SetZOffset(bool on) { m_zOffset = on; }
  bool IsZOffset() const { return m_zOffset; }
  const math3d::SMatrix& GetWorld() const { return m_world; }
  int32_t GetLineCount() const { return m_lineCount; }
  bool IsDepthTest() const { return m_depthTest; }
  bool IsDepthWrite() const { return m_depthWrite; }
  bool HasBuffer() const { return m_vertexBuffer.IsNotNull(); }
  // The pass the list draws in: 0 with either depth switch on, else 6.
  int GetDrawPass() const { return m_depthTest || m_depthWrite ? kPassOpaque : kPassOverlay; }

  // ---- IDrawInstance ------------------------------------------------------------
  bool Draw(int pass, CRenderContext* context, IGraphEngine* engine) override;
  bool DrawShadowCaster(CShadowMap*, IGraphEngine*) override { return true; }
  bool IsTranslucent() override { return false; }
  float GetSortDepth() override { return kSortDepth; }
  uint32_t GetSortKey(int) override { return 0; }
  bool HasShadowBounds() override { return false; }
  const CSphereVolume& GetBoundingSphere() override { return EmptySphereVolume(); }

private:
  common::CInterfacePtr<IVertexBuffer> m_vertexBuffer;
  int32_t m_lineCount = 0;
  bool m_depthTest = true;
  bool m_depthWrite = true;
  bool m_zOffset = false;
  math3d::SMatrix m_world;
};

// The colour channel by channel (alpha, red, green, blue) times the tint's,
// (x * y) / 255.
uint32_t ModulateLineColour(uint32_t colour, uint32_t tint);

// The skinned position of vertex record `vertex`: with one bone, the point
// through that bone's matrix; otherwise the weighted sum over its bones
// ((0, 0, 0) without bones).  Bone numbers outside the matrix list and
// vertex numbers outside the model's vertex list are skipped, never read:
// a vertex outside the list answers false.
bool SkinVertexPosition(const CPolyData& polyData, int32_t vertex, const IMatrixList& skin, math3d::S3D& out);
// The skinned normal: with one bone, the normal through that bone's 3 x 3
// part, normalised; otherwise the weighted sum of the normalised turned
// normals, normalised.  A zero vector stays as it is.  The same skipping.
bool SkinVertexNormal(const CPolyData& polyData, int32_t vertex, const math3d::S3D& normal, const IMatrixList& skin,
                      math3d::S3D& out);

}  // namespace sealengine
