// Line lists and the CPU skinning of their normal lines.
#include "scene3d/model/linelist.h"

#include <cstring>

#include "interfaces/igraphengine.h"
#include "interfaces/imatrixlist.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/meshvertex.h"
#include "scene3d/resources/polydata.h"

namespace sealengine {

namespace {

// Marks the second colour of every line vertex.
constexpr uint32_t kLineSecondColour = 0xFFFFFFFFu;

SMeshVertex MakeLineVertex(const math3d::S3D& position, uint32_t colour) {
  SMeshVertex vertex;
  // Zeroing the whole vertex leaves every field other than position and the two colours at zero.
  std::memset(&vertex, 0, sizeof vertex);
  vertex.position[0] = position.x;
  vertex.position[1] = position.y;
  vertex.position[2] = position.z;
  vertex.color0 = colour;
  vertex.color1 = kLineSecondColour;
  return vertex;
}

// The upper 3 x 3 part of the matrix applied to a direction.
math3d::S3D TurnLineNormal(const math3d::S3D& v, const math3d::SMatrix& m) {
  // Only the upper 3 x 3 is used, so the translation row never shifts a direction.
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

const SPolyDataPosition* FindSkinnedVertex(const CPolyData& polyData, int32_t vertex) {
  // Negative or past-the-end indices give null, which both skinning functions turn into false.
  if (vertex < 0 || static_cast<size_t>(vertex) >= polyData.positions.size())
    return nullptr;
  return &polyData.positions[static_cast<size_t>(vertex)];
}

// The weight of slot k of the vertex; a missing weight counts 0.
float SkinWeightAt(const SPolyDataPosition& position, size_t k) {
  return k < position.weights.size() ? position.weights[k] : 0.0f;
}

}  // namespace

// Each byte is multiplied channel by channel, alpha included, and scaled back by 255. Example:
// 0x80 with 0xFF gives 0x80, and 0x80 with 0x80 gives 16384 / 255 = 64 (0x40). The largest
// product, 65025, fits easily.
uint32_t ModulateLineColour(uint32_t colour, uint32_t tint) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t x = (colour >> shift) & 0xFFu;
    const uint32_t y = (tint >> shift) & 0xFFu;
    out |= ((x * y) / 255u) << shift;
  }
  return out;
}

bool SkinVertexPosition(const CPolyData& polyData, int32_t vertex, const IMatrixList& skin, math3d::S3D& out) {
  out = {};
  const SPolyDataPosition* position = FindSkinnedVertex(polyData, vertex);
  if (position == nullptr)
    return false;
  // A single bone is applied at full weight without reading weights. A missing matrix leaves the
  // zero result but still returns true.
  if (position->bones.size() == 1) {
    if (const math3d::SMatrix* matrix = skin.Get(position->bones[0]))
      math3d::TransformCoord(position->point, *matrix, out);
    return true;
  }
  // Weights of bones whose matrix is missing are dropped without rescaling the others. A vertex
  // with no bones yields zero and true.
  for (size_t k = 0; k < position->bones.size(); ++k) {
    const math3d::SMatrix* matrix = skin.Get(position->bones[k]);
    if (matrix == nullptr)
      continue;
    math3d::S3D moved;
    math3d::TransformCoord(position->point, *matrix, moved);
    out = math3d::Add(out, math3d::Scale(moved, SkinWeightAt(*position, k)));
  }
  return true;
}

bool SkinVertexNormal(const CPolyData& polyData, int32_t vertex, const math3d::S3D& normal, const IMatrixList& skin,
                      math3d::S3D& out) {
  out = {};
  const SPolyDataPosition* position = FindSkinnedVertex(polyData, vertex);
  if (position == nullptr)
    return false;
  if (position->bones.size() == 1) {
    if (const math3d::SMatrix* matrix = skin.Get(position->bones[0]))
      math3d::Normalize(TurnLineNormal(normal, *matrix), out);
    return true;
  }
  math3d::S3D sum;
  for (size_t k = 0; k < position->bones.size(); ++k) {
    const math3d::SMatrix* matrix = skin.Get(position->bones[k]);
    if (matrix == nullptr)
      continue;
    math3d::S3D turned;
    // Each turned normal is normalised before weighting, and the weighted sum is normalised again,
    // so bone scale does not change the length.
    math3d::Normalize(TurnLineNormal(normal, *matrix), turned);
    sum = math3d::Add(sum, math3d::Scale(turned, SkinWeightAt(*position, k)));
  }
  math3d::Normalize(sum, out);
  return true;
}

// ---- CLineListView ------------------------------------------------------------------

CLineListView::CLineListView() { math3d::SetIdentity(m_world); }

CLineListView::~CLineListView() { m_vertexBuffer.Release(); }

// A count of 0 makes the next SetLines with any segments recreate the buffer's storage.
void CLineListView::ReleaseBuffer() {
  m_vertexBuffer.Release();
  m_lineCount = 0;
}

bool CLineListView::SetLines(const std::vector<SLineSegment>& segments, const math3d::SColorF& tint, bool depthTest,
                             bool depthWrite, IGraphEngine* engine) {
  // The buffer is kept, and Draw skips a count of 0.
  if (segments.empty()) {
    m_lineCount = 0;
    return true;
  }
  const int32_t count = static_cast<int32_t>(segments.size());
  // Storage is remade only when the line count changes, and engine is needed only when no buffer
  // exists yet. A fill with the same count just rewrites the existing dynamic buffer.
  if (count != m_lineCount) {
    if (m_vertexBuffer.IsNull()) {
      if (engine == nullptr)
        return false;
      m_vertexBuffer.Attach(engine->CreateVertexBuffer());
      if (m_vertexBuffer.IsNull())
        return false;
    }
    // A buffer that could not be made holds nothing: the next fill makes it
    // again whatever its count.
    m_lineCount = 0;
    if (!m_vertexBuffer->CreateDynamic(count * 2, kMeshVertexCodes, kMeshVertexCodeCount, true))
      return false;
    m_lineCount = count;
  }

  // The tint is packed once and modulated into both ends of every segment.
  const uint32_t packedTint = math3d::PackColorARGB(tint);
  const common::CInterfacePtr<IVertexBuffer> buffer = m_vertexBuffer;
  if (buffer.IsNull())
    return false;
  void* memory = buffer->Lock();
  if (memory == nullptr)
    return false;
  auto* out = static_cast<uint8_t*>(memory);
  for (const SLineSegment& segment : segments) {
    const SMeshVertex ends[2] = {
        MakeLineVertex(segment.start.position, ModulateLineColour(segment.start.color, packedTint)),
        MakeLineVertex(segment.end.position, ModulateLineColour(segment.end.color, packedTint))};
    // Vertices 2i and 2i + 1 form line i, matching the count x 2 vertices created above.
    std::memcpy(out, ends, sizeof ends);
    out += sizeof ends;
  }
  if (!buffer->Unlock())
    return false;
  // The depth flags change only after a complete fill, so every earlier failure keeps the previous
  // ones.
  m_depthTest = depthTest;
  m_depthWrite = depthWrite;
  return true;
}

bool CLineListView::RebuildNormalLines(const math3d::SMatrix& world, const IMatrixList& skin,
                                       const CPolyData& polyData, IGraphEngine* engine) {
  // No normals means the buffer is released rather than left holding old lines.
  if (polyData.normals.empty()) {
    ReleaseBuffer();
    return true;
  }
  std::vector<SLineSegment> segments;
  segments.reserve(polyData.normals.size());
  for (const SPolyDataNormal& record : polyData.normals) {
    math3d::S3D base, direction;
    // Records whose vertex index is out of range are skipped, so there can be fewer lines than
    // normals.
    if (!SkinVertexPosition(polyData, record.position, skin, base) ||
        !SkinVertexNormal(polyData, record.position, record.normal, skin, direction))
      continue;
    SLineSegment segment;
    segment.start = {base, kNormalBaseColour};
    segment.end = {math3d::Add(base, math3d::Scale(direction, kNormalLineLength)), kNormalTipColour};
    segments.push_back(segment);
  }
  // The world matrix is stored before filling, so it takes effect even if the fill fails.
  m_world = world;
  return SetLines(segments, math3d::SColorF{1.0f, 1.0f, 1.0f, 1.0f}, true, true, engine);
}

bool CLineListView::Draw(int pass, CRenderContext* context, IGraphEngine* engine) {
  // A pass other than the view's own, or no lines, is not an error.
  if (pass != GetDrawPass() || m_lineCount <= 0)
    return true;
  const common::CInterfacePtr<IVertexBuffer> buffer = m_vertexBuffer;
  // An absent, unmade or unfilled buffer also draws nothing and reports success. Only a missing
  // context fails.
  if (buffer.IsNull() || !buffer->IsCreated() || !buffer->IsFilled())
    return true;
  if (context == nullptr)
    return false;
  CDrawParam draw;
  draw.SetWorldMatrix(m_world);
  draw.lighting = 0;
  draw.zOffset = m_zOffset ? 1 : 0;
  // Without an engine the depth and blend state set by earlier draws is left in place.
  if (engine != nullptr) {
    engine->SetZTest(m_depthTest);
    engine->SetZWrite(m_depthWrite);
    engine->SetBlendMode(0);
  }
  // The buffer is bound before the shader, and the lines are drawn only if both succeed.
  if (!buffer->Bind() || !context->BindShader(draw))
    return false;
  return buffer->DrawLines();
}

}  // namespace sealengine
