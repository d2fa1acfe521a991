// The draw list and the instanced mesh batches.
#include "scene3d/common/meshdrawlist.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "interfaces/igraphengine.h"
#include "scene3d/model/mesh.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/resources/constmeshlist.h"

namespace sealengine {

namespace {

// -1, 0 or 1 with NaN above every number and equal to NaN.
int CompareBatchFloat(float a, float b) {
  // Any NaN ranks above every number and two NaNs tie, so the order stays total: (NaN, 3) gives 1,
  // (NaN, NaN) gives 0.
  const bool aNan = std::isnan(a), bNan = std::isnan(b);
  if (aNan || bNan)
    return aNan == bNan ? 0 : aNan ? 1 : -1;
  // Only < is used, so +0 and -0 tie here even though their bits differ.
  return a < b ? -1 : b < a ? 1 : 0;
}

// Every value the order compares the same bits: equal (a NaN equals
// itself).  Neighbours in a frame's list are mostly copies of one mesh.
bool SameBatchBits(const CMesh& a, const CMesh& b) {
  // Bytes rather than ==, so a field holding the same NaN on both sides still counts as equal; a
  // false answer only sends the caller on to the full comparison, where -0 against +0 is still
  // settled as equal.
  return std::memcmp(a.multiplyColour, b.multiplyColour, sizeof(a.multiplyColour)) == 0 &&
         std::memcmp(a.addColour, b.addColour, sizeof(a.addColour)) == 0 &&
         std::memcmp(&a.materialFactor, &b.materialFactor, sizeof(float)) == 0 && a.textureIndex == b.textureIndex &&
         std::memcmp(&a.scrollU, &b.scrollU, sizeof(float)) == 0 &&
         std::memcmp(&a.scrollV, &b.scrollV, sizeof(float)) == 0;
}

// Orders by geometry serial, then multiply colour, add colour, material factor, texture index,
// scroll U and scroll V; 0 means the two meshes can share one instanced draw.
int CompareBatchMeshes(const CMesh& a, const CMesh& b) {
  const uint32_t ga = a.GetGeometrySerial(), gb = b.GetGeometrySerial();
  if (ga != gb)
    return ga < gb ? -1 : 1;
  if (SameBatchBits(a, b))
    return 0;
  for (int c = 0; c < 4; ++c)
    if (const int r = CompareBatchFloat(a.multiplyColour[c], b.multiplyColour[c]); r != 0)
      return r;
  for (int c = 0; c < 4; ++c)
    if (const int r = CompareBatchFloat(a.addColour[c], b.addColour[c]); r != 0)
      return r;
  if (const int r = CompareBatchFloat(a.materialFactor, b.materialFactor); r != 0)
    return r;
  if (a.textureIndex != b.textureIndex)
    return a.textureIndex < b.textureIndex ? -1 : 1;
  if (const int r = CompareBatchFloat(a.scrollU, b.scrollU); r != 0)
    return r;
  return CompareBatchFloat(a.scrollV, b.scrollV);
}

// The world matrices of batch[first, first + count) as instances.
void SetBatchInstances(CDrawParam& draw, const std::vector<CMesh*>& batch, size_t first, size_t count) {
  // The same draw param serves every chunk, so the previous chunk's matrices must go first.
  draw.instanceMatrices.clear();
  for (size_t i = first; i < first + count; ++i)
    draw.instanceMatrices.push_back(batch[i]->GetOwner()->world);
}

}  // namespace

bool MeshInstancingLess(const CMesh& a, const CMesh& b) { return CompareBatchMeshes(a, b) < 0; }

bool MeshInstancingEqual(const CMesh& a, const CMesh& b) { return CompareBatchMeshes(a, b) == 0; }

// Every mesh of a batch compared equal, so the front mesh's state stands for all of them and only
// the world matrices differ; an empty batch or one this pass skips is not a failure.
bool DrawMeshBatch(const std::vector<CMesh*>& batch, int pass, CRenderContext* context, IGraphEngine* engine) {
  if (batch.empty() || !batch.front()->PassesDrawTest(pass))
    return true;
  const CMesh& first = *batch.front();
  if (context == nullptr || first.GetBuffers() == nullptr)
    return false;
  CDrawParam draw;
  first.Fill(draw, pass, engine);
  // Placement comes from the instance matrices, so the shared world matrix must add nothing.
  math3d::SetIdentity(draw.worldMatrix);
  const CMeshPart& part = first.GetGeometry()->GetPart();
  const size_t step = static_cast<size_t>(CDrawParam::kMaxInstances);
  // Chunks of at most kMaxInstances: with a limit of 128, 300 meshes go as 128, 128 and 44, with
  // the buffers bound before each.
  for (size_t at = 0; at < batch.size(); at += step) {
    SetBatchInstances(draw, batch, at, std::min(step, batch.size() - at));
    if (!first.GetBuffers()->Bind() || !part.DrawInstanced(*context, draw, first.GetBuffers()->GetVertexBuffer()))
      return false;
  }
  // After the last chunk, alpha test is switched off when the front mesh asks for it in this pass.
  if (first.EndsWithAlphaTestOff(pass) && engine != nullptr)
    engine->SetAlphaTest(false, 0);
  return true;
}

// The shadow counterpart of DrawMeshBatch, using the front mesh's caster state and leaving the
// world matrix as FillCaster set it.
bool DrawMeshBatchShadowCasters(const std::vector<CMesh*>& batch, CShadowMap* shadowMap) {
  if (batch.empty() || !batch.front()->PassesCasterTest())
    return true;
  const CMesh& first = *batch.front();
  if (shadowMap == nullptr || first.GetBuffers() == nullptr)
    return false;
  CDrawParam draw;
  first.FillCaster(draw);
  const CMeshPart& part = first.GetGeometry()->GetPart();
  const size_t step = static_cast<size_t>(CDrawParam::kMaxInstances);
  for (size_t at = 0; at < batch.size(); at += step) {
    SetBatchInstances(draw, batch, at, std::min(step, batch.size() - at));
    if (!first.GetBuffers()->Bind() ||
        !part.DrawShadowCasterInstanced(*shadowMap, nullptr, first.GetBuffers()->GetVertexBuffer(), 0, draw))
      return false;
  }
  return true;
}

void CDrawList::GroupPending(bool instancing) {
  if (!instancing) {
    // Without instancing every pending mesh is drawn alone.
    singles.insert(singles.end(), pending.begin(), pending.end());
    pending.clear();
    return;
  }
  // A frame usually adds its meshes in the order of the last one, often
  // already sorted: a sorted list is left as it is (the stable sort would),
  // and one comparison of each neighbouring pair both checks the order and
  // finds where the runs of equal meshes end.
  std::vector<size_t> runEnds;
  bool sorted = true;
  for (size_t i = 1; i < pending.size() && sorted; ++i) {
    const int order = CompareBatchMeshes(*pending[i - 1], *pending[i]);
    sorted = order <= 0;
    // runEnds gets each index where a new run starts: A, A, B gives 0 and then -1, so runEnds is
    // {2}.
    if (order < 0)
      runEnds.push_back(i);
  }
  if (!sorted) {
    const auto less = [](const CMesh* a, const CMesh* b) { return MeshInstancingLess(*a, *b); };
    // Stable, so meshes that compare equal keep the order they were added in.
    std::stable_sort(pending.begin(), pending.end(), less);
    runEnds.clear();
    for (size_t i = 1; i < pending.size(); ++i)
      if (!MeshInstancingEqual(*pending[i - 1], *pending[i]))
        runEnds.push_back(i);
  }
  // The last run ends at the list's end; an empty list adds no run.
  if (!pending.empty())
    runEnds.push_back(pending.size());
  size_t start = 0;
  for (const size_t end : runEnds) {
    // A run of one goes to the singles and a longer run becomes a batch, so A, A, B gives the
    // batch [0, 2) and the single B.
    if (end - start == 1)
      singles.push_back(pending[start]);
    else
      batches.emplace_back(pending.begin() + static_cast<std::ptrdiff_t>(start),
                           pending.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
  }
  pending.clear();
}

// Batches draw before singles, and the first failed draw ends the pass with false.
bool CDrawList::DrawPass(int pass, CRenderContext* context, IGraphEngine* engine) const {
  for (const auto& batch : batches)
    if (!DrawMeshBatch(batch, pass, context, engine))
      return false;
  for (IDrawInstance* single : singles)
    if (!single->Draw(pass, context, engine))
      return false;
  return true;
}

bool CDrawList::DrawShadowCasters(CShadowMap* shadowMap, IGraphEngine* engine) const {
  for (const auto& batch : batches)
    if (!DrawMeshBatchShadowCasters(batch, shadowMap))
      return false;
  for (IDrawInstance* single : singles)
    if (!single->DrawShadowCaster(shadowMap, engine))
      return false;
  return true;
}

void CDrawList::Clear() {
  singles.clear();
  pending.clear();
  batches.clear();
}

}  // namespace sealengine
