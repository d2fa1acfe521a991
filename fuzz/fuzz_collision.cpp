// Collision and height grids over arbitrary triangles (any floats: huge,
// tiny, infinite, not numbers) and every query with arbitrary points, radii,
// segments and cameras: no crash, no hang, no undefined conversion; and the
// links always equal those of the walk over every pair of every cell.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "scene3d/common/camera.h"
#include "scene3d/common/projection.h"
#include "scene3d/math/heightgrid.h"
#include "scene3d/scene/detectgrid.h"
#include "tests/support/collisionfloors.h"
#include "tests/support/collisioninput.h"

namespace {

// Reads the input as consecutive 4-byte floats. Reads past the end give 0.0f, and so do trailing
// bytes too few for a float, yet the offset still advances, so reads never fail.
class CFloatReader {
public:
  CFloatReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  float Next() {
    float v = 0.0f;
    if (m_offset + sizeof v <= m_size)
      std::memcpy(&v, m_data + m_offset, sizeof v);
    m_offset += sizeof v;
    return v;
  }
  // Reinterprets the float's bits as an int32, so every integer, negatives included, can be
  // reached.
  int32_t NextInt() {
    const float v = Next();
    int32_t i = 0;
    std::memcpy(&i, &v, sizeof i);
    return i;
  }
  math3d::S3D Point() {
    // Separate declarators are sequenced, which fixes the read order as x, y, z; function
    // arguments would give no such order.
    const float x = Next(), y = Next(), z = Next();
    return {x, y, z};
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_offset = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFloatReader in(data, size);
  const float claimed = in.Next();
  // The range check is done in float before converting. NaN fails both comparisons and gives 0,
  // huge or infinite values give 0, and 3.7 truncates to 3.
  const int count = claimed >= 0.0f && claimed <= static_cast<float>(collisioninput::kMaxTriangles)
                        ? static_cast<int>(claimed)
                        : 0;
  collisionfloors::Triangles triangles(static_cast<size_t>(count));
  for (auto& t : triangles)
    for (auto& p : t.points)
      p = in.Point();

  const auto grid = collisionfloors::MakeGrid(triangles, in.Point());
  // The grid's links must equal those of the walk over every pair; any difference traps.
  if (collisionfloors::LinkIndices(grid->GetPolygons()) != collisionfloors::PairWalkLinks(*grid))
    __builtin_trap();
  sealengine::CHeightDetectGrid heights;
  heights.Build(triangles);

  // Each of the four rounds takes fresh floats from the input; once the input is spent, every
  // value is 0.0f.
  for (int round = 0; round < 4; ++round) {
    const math3d::S3D a = in.Point(), b = in.Point();
    const float r = in.Next();
    math3d::SMatrix m;
    for (auto& row : m.m)
      for (float& v : row)
        v = in.Next();
    float y = 0.0f;
    math3d::S3D out;
    grid->GetHeight(a.x, a.z, y);
    grid->FindPolygonAt(b.x, b.z);
    grid->MoveWithCollision(a, b, r, out);
    grid->PickSegment(a, b, m, out);
    grid->CollectPolygons(in.NextInt(), in.NextInt(), in.NextInt(), in.NextInt());
    heights.GetHeight(b.x, b.z, y);
    heights.PickSegment(a, b, m, out);
    sealengine::SProjection projection;
    const float view = in.Next();
    // Only the last argument comes from the input.
    projection.Set(100, 100, 1.0f, 1000.0f, view);
    // Elements of a braced list are evaluated left to right, so the point is read before the two
    // floats.
    grid->FindRoute(a, b, {in.Point(), in.Next(), in.Next()}, projection);
  }
  std::vector<sealengine::SDetectLine> lines;
  grid->GetDebugLines(lines);
  return 0;
}
