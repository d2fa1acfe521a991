// The frame's draw list and the instanced drawing of equal meshes.
//
// Draw instances put themselves into the list: most as single draws, opaque
// unskinned meshes as pending draws that may share one instanced draw.
// Grouping sorts the pending meshes by the instancing order, cuts them into
// runs of equal meshes and makes each run of two or more an instanced batch
// (each run of one a single draw); without instancing every pending mesh
// becomes a single draw.  A batch is drawn in draws of at most
// CDrawParam::kMaxInstances meshes, the first mesh deciding the state.
//
// Main thread only.  The list holds no references: its draws live as long
// as the objects that added them, which outlive the frame.
#pragma once

#include <vector>

class IGraphEngine;

namespace sealengine {

class CMesh;
class CRenderContext;
class CShadowMap;
class IDrawInstance;

// The instancing order: geometry, multiply colour, add colour, material
// factor, texture frame, scroll U, scroll V, each ascending.  Floats order
// totally (NaN after every number and equal to itself), so a bad colour
// cannot break the sort.
bool MeshInstancingLess(const CMesh& a, const CMesh& b);
// Equal in every value the order compares: the meshes share one draw.
bool MeshInstancingEqual(const CMesh& a, const CMesh& b);

// One instanced batch in the pass: nothing (true) when the first mesh does
// not draw in it; else the first mesh's draw parameter with an identity
// world and the batch's world matrices as instances, at most
// CDrawParam::kMaxInstances a draw.  False at the first failing bind or draw.
bool DrawMeshBatch(const std::vector<CMesh*>& batch, int pass, CRenderContext* context, IGraphEngine* engine);
// The batch's shadow casters, batched the same way, when the first mesh
// casts.
bool DrawMeshBatchShadowCasters(const std::vector<CMesh*>& batch, CShadowMap* shadowMap);

class CDrawList {
public:
  // Sorts and cuts the pending meshes into batches and single draws, then
  // empties the pending list.
  void GroupPending(bool instancing);
  // Every batch, then every single draw, in the pass; false at the first
  // failure.
  bool DrawPass(int pass, CRenderContext* context, IGraphEngine* engine) const;
  bool DrawShadowCasters(CShadowMap* shadowMap, IGraphEngine* engine) const;
  void Clear();

  std::vector<IDrawInstance*> singles;
  std::vector<CMesh*> pending;
  std::vector<std::vector<CMesh*>> batches;
};

}  // namespace sealengine
