/*
 * Builds a unit sphere mesh in engine vertex and index buffers and places it with SetSphere as a
 * scale by the radius plus a translation. Draw renders it half see-through in the alpha-blend
 * pass. MakeBoundingSphere merges sphere volumes into one enclosing sphere, which the caster fit
 * uses for its light box.
 */
#include "scene3d/render/sphere.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "interfaces/igraphengine.h"
#include "interfaces/iindexbuffer.h"
#include "interfaces/ivertexbuffer.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"

namespace sealengine {

namespace {

// The 3D vertex: element codes 1-10 (position, normal, tangent, two colours,
// three texture coordinates, blend indices, blend weights).
constexpr int32_t kVertexCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Fields follow kVertexCodes in order, and the assertion pins the layout at 88 bytes. That is 36
// for three float triples, 8 for two colours, 24 for three coordinate pairs, 4 for blend indices
// and 16 for weights.
struct SSphereVertex {
  float position[3];
  float normal[3];
  float tangent[3];
  uint32_t color0;
  uint32_t color1;
  float texcoord0[2];
  float texcoord1[2];
  float texcoord2[2];
  uint32_t blendIndices;
  float blendWeights[4];
};
static_assert(sizeof(SSphereVertex) == 88);

SSphereVertex MakeVertex(const math3d::S3D& position) {
  // Zero-initialised, so tangent, texture coordinates and blend data stay 0; on the unit sphere
  // the normal points the same way as the position.
  SSphereVertex v{};
  v.position[0] = position.x;
  v.position[1] = position.y;
  v.position[2] = position.z;
  math3d::S3D normal;
  math3d::Normalize(position, normal);
  v.normal[0] = normal.x;
  v.normal[1] = normal.y;
  v.normal[2] = normal.z;
  v.color0 = CSphere::kColor;
  v.color1 = 0xFFFFFFFF;
  return v;
}

}  // namespace

CSphere::CSphere() { math3d::SetIdentity(m_world); }

CSphere::~CSphere() { ReleaseBuffers(); }

void CSphere::ReleaseBuffers() {
  m_indexBuffer.Release();
  m_vertexBuffer.Release();
}

bool CSphere::Create(IGraphEngine* engine) {
  ReleaseBuffers();
  // m_ready stays false unless both buffers are created and filled, and Draw skips the sphere
  // until then.
  m_ready = false;
  m_stacks = kStacks;
  m_slices = kSlices;
  if (engine == nullptr)
    return false;
  m_vertexBuffer = common::AdoptInterface(engine->CreateVertexBuffer());
  if (m_vertexBuffer.IsNull() ||
      !m_vertexBuffer->CreateDynamic(GetVertexCount(), kVertexCodes, static_cast<int>(std::size(kVertexCodes)), false) ||
      !FillVertices())
    return false;
  m_indexBuffer = common::AdoptInterface(engine->CreateIndexBuffer());
  if (m_indexBuffer.IsNull() || !m_indexBuffer->CreateDynamic(GetIndexCount(), false) || !FillIndices())
    return false;
  m_ready = true;
  return true;
}

bool CSphere::FillVertices() {
  void* memory = m_vertexBuffer->Lock();
  if (memory == nullptr)
    return false;
  auto* out = static_cast<uint8_t*>(memory);
  auto put = [&out](const SSphereVertex& v) {
    std::memcpy(out, &v, sizeof v);
    out += sizeof v;
  };
  put(MakeVertex({0.0f, 1.0f, 0.0f}));
  for (int ring = 1; ring <= m_stacks - 2; ++ring) {
    // The poles count as rows, so rings 1 .. stacks - 2 split 0 .. π into stacks - 1 steps; with 5
    // stacks the rings sit at π/4, π/2 and 3π/4. In all, 2 + (stacks - 2) × slices vertices are
    // written.
    const float theta = static_cast<float>(ring) / static_cast<float>(m_stacks - 1) * 3.1415927f;
    const float y = std::cos(theta);
    const float r = std::sqrt(1.0f - y * y);
    for (int j = 0; j < m_slices; ++j) {
      const float phi = static_cast<float>(j) * 6.2831855f / static_cast<float>(m_slices);
      put(MakeVertex({r * std::sin(phi), y, r * std::cos(phi)}));
    }
  }
  put(MakeVertex({0.0f, -1.0f, 0.0f}));
  return m_vertexBuffer->Unlock();
}

bool CSphere::FillIndices() {
  void* memory = m_indexBuffer->Lock();
  if (memory == nullptr)
    return false;
  std::vector<uint16_t> indices;
  indices.reserve(static_cast<size_t>(GetIndexCount()));
  auto triangle = [&indices](int a, int b, int c) {
    indices.push_back(static_cast<uint16_t>(a));
    indices.push_back(static_cast<uint16_t>(b));
    indices.push_back(static_cast<uint16_t>(c));
  };
  const int n = m_slices;
  // The top fan runs from the north pole (vertex 0) to the first ring, which starts at vertex 1.
  for (int k = 0; k < n; ++k)
    triangle(0, 1 + k, 1 + (k + 1) % n);
  // Each pair of neighbouring rings gives two triangles per slice, and % n wraps the last slice
  // back to the ring's first vertex. With 5 stacks and 8 slices that is 8 + 32 + 8 = 48 triangles
  // in all.
  for (int ring = 1; ring <= m_stacks - 3; ++ring) {
    const int a = 1 + (ring - 1) * n;
    const int b = a + n;
    for (int k = 0; k < n; ++k) {
      triangle(a + k, b + k, b + (k + 1) % n);
      triangle(a + k, b + (k + 1) % n, a + (k + 1) % n);
    }
  }
  const int vertexCount = GetVertexCount();
  // last is the first vertex of the bottom ring; this fan lists each triangle's ring vertices in
  // the opposite order to the top fan.
  const int last = vertexCount - n - 1;
  for (int k = 0; k < n; ++k)
    triangle(last + (k + 1) % n, last + k, vertexCount - 1);
  // The 16-bit indices are copied in one block into the locked buffer.
  std::memcpy(memory, indices.data(), indices.size() * sizeof(uint16_t));
  return m_indexBuffer->Unlock();
}

bool CSphere::SetSphere(const CSphereVolume& volume) {
  // A buffer the engine made again after a device reset comes back empty.
  if (m_vertexBuffer.IsNotNull() && !m_vertexBuffer->IsFilled() && !FillVertices())
    return false;
  if (m_indexBuffer.IsNotNull() && !m_indexBuffer->IsFilled() && !FillIndices())
    return false;
  // Scaling the unit mesh by the radius and translating it by the centre in row 3 makes it match
  // the volume.
  math3d::SetScalingByValue(m_world, volume.radius, volume.radius, volume.radius);
  m_world.m[3][0] = volume.x;
  m_world.m[3][1] = volume.y;
  m_world.m[3][2] = volume.z;
  return true;
}

bool CSphere::Draw(int pass, CRenderContext* context, IGraphEngine* engine) {
  // Missing buffers, another pass or an unready mesh draw nothing but still report success.
  if (m_vertexBuffer.IsNull() || m_indexBuffer.IsNull())
    return true;
  if (pass != kPassAlphaBlend || !m_ready)
    return true;
  if (!m_vertexBuffer->Bind() || !m_indexBuffer->Bind())
    return false;
  // Half see-through over what is already drawn, leaving the depth buffer
  // to the models it marks.
  CDrawParam draw;
  draw.SetWorldMatrix(m_world);
  if (engine != nullptr) {
    engine->SetBlendMode(1);
    engine->SetZTest(true);
    engine->SetZWrite(false);
  }
  draw.colorFactor = 0.5f;
  if (context == nullptr || !context->BindShader(draw))
    return false;
  // The last argument is a triangle count: the index count divided by 3.
  return m_vertexBuffer->DrawIndexedTriangles(0, 0, GetVertexCount(), 0, GetIndexCount() / 3);
}

CSphereVolume MakeBoundingSphere(const std::vector<CSphereVolume>& spheres) {
  // An empty list gives a default-constructed volume.
  if (spheres.empty())
    return CSphereVolume();
  constexpr float kLargest = 3.4028235e38f;
  math3d::S3D lo{kLargest, kLargest, kLargest};
  math3d::S3D hi{-kLargest, -kLargest, -kLargest};
  for (const CSphereVolume& s : spheres) {
    lo = {std::min(lo.x, s.x - s.radius), std::min(lo.y, s.y - s.radius), std::min(lo.z, s.z - s.radius)};
    hi = {std::max(hi.x, s.x + s.radius), std::max(hi.y, s.y + s.radius), std::max(hi.z, s.z + s.radius)};
  }
  // The centre is the middle of the box around all spheres. The radius is then the largest centre
  // distance plus that sphere's radius, so every sphere lies inside. Example: centres (0,0,0) and
  // (10,0,0) with radius 1 each give the box -1 .. 11, centre 5 and radius 5 + 1 = 6.
  CSphereVolume merged((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, 0.0f);
  for (const CSphereVolume& s : spheres) {
    const float dx = s.x - merged.x;
    const float dy = s.y - merged.y;
    const float dz = s.z - merged.z;
    merged.radius = std::max(merged.radius, std::sqrt(dx * dx + dy * dy + dz * dz) + s.radius);
  }
  return merged;
}

}  // namespace sealengine
