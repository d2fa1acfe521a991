// The translucent sphere that marks an instance's bounding sphere, and the
// merging of spheres into one that encloses them all.
#pragma once

#include <cstdint>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "interfaces/iindexbuffer.h"
#include "interfaces/ivertexbuffer.h"
#include "scene3d/common/drawinstance.h"

namespace sealengine {

// A unit sphere of 16 stacks (pole to pole) and 16 slices, scaled by the
// radius and moved to the centre of the sphere it shows.  Its vertices use
// the 88-byte 3D vertex (element codes 1-10) in red at half alpha.
class CSphere final : public IDrawInstance {
public:
  static constexpr int kStacks = 16;
  static constexpr int kSlices = 16;
  static constexpr uint32_t kColor = 0x80FF0000;

  CSphere();
  ~CSphere() override;

  // Makes and fills both buffers; ready only when all of it succeeded.
  bool Create(IGraphEngine* engine);
  // Refills a buffer the engine made again empty (false when that fails),
  // then places the sphere.
  bool SetSphere(const CSphereVolume& volume);

  bool Draw(int pass, CRenderContext* context, IGraphEngine* engine) override;
  bool IsTranslucent() override { return true; }
  float GetSortDepth() override { return 0.0f; }
  uint32_t GetSortKey(int) override { return 0; }
  bool HasShadowBounds() override { return false; }
  const CSphereVolume& GetBoundingSphere() override { return EmptySphereVolume(); }

  bool IsReady() const { return m_ready; }
  const math3d::SMatrix& GetWorldMatrix() const { return m_world; }
  int GetVertexCount() const { return (m_stacks - 2) * m_slices + 2; }
  int GetIndexCount() const { return (m_stacks - 2) * m_slices * 6; }

private:
  void ReleaseBuffers();
  bool FillVertices();
  bool FillIndices();

  int m_stacks = 0;
  int m_slices = 0;
  common::CInterfacePtr<IVertexBuffer> m_vertexBuffer;
  common::CInterfacePtr<IIndexBuffer> m_indexBuffer;
  bool m_ready = false;
  math3d::SMatrix m_world;
};

// One sphere enclosing all: centred in the box of every sphere's extent,
// with the radius reaching the farthest sphere's far side.  An empty list
// gives the empty sphere.
CSphereVolume MakeBoundingSphere(const std::vector<CSphereVolume>& spheres);

}  // namespace sealengine
