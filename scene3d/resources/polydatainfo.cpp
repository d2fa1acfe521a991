// Queries of a built polygon model: bones, collision triangles, bounds, the
// export arrays and the debugging texts.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <set>
#include <unordered_set>

#include "base/format/format.h"
#include "base/path.h"
#include "base/sjis.h"
#include "interfaces/isurface.h"
#include "scene3d/resources/polydata.h"

namespace sealengine {

// An index out of range, negative ones included, leaves the name untouched and answers false.
bool CPolyData::GetBoneName(int32_t index, std::string& name) const {
  if (index < 0 || static_cast<size_t>(index) >= bones.size())
    return false;
  name = bones[static_cast<size_t>(index)].name;
  return true;
}

// Same range rule as GetBoneName. The parent is written only for a valid index, and it may itself
// be -1.
bool CPolyData::GetBoneParent(int32_t index, int32_t& parent) const {
  if (index < 0 || static_cast<size_t>(index) >= bones.size())
    return false;
  parent = bones[static_cast<size_t>(index)].parent;
  return true;
}

// Three passes run in turn. For example, bones A (parent -1), B (parent 0) and MyRoot (parent -1)
// give 2. Without any "(Root)" or "Root" name, the first parentless bone wins.
int32_t CPolyData::FindRootBone() const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name.find("(Root)") != std::string::npos)
      return static_cast<int32_t>(i);
  std::vector<int32_t> parentless;
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].parent == -1)
      parentless.push_back(static_cast<int32_t>(i));
  // With no bones, or when every bone has a parent, the answer falls back to 0.
  if (parentless.empty())
    return 0;
  for (const int32_t i : parentless)
    if (bones[static_cast<size_t>(i)].name.find("Root") != std::string::npos)
      return parentless.size() == 1 ? parentless.front() : i;
  return parentless.front();
}

bool CPolyData::CollectTriangles(std::vector<SCollisionTriangle>& triangles,
                                 const std::function<bool(const CPolyDataObject&)>& accept) const {
  // Triangles are appended after whatever the vector already holds, with objects visited in stored
  // order.
  for (const auto& object : objects) {
    if (!accept(*object))
      continue;
    for (const SPolyDataTriangle& triangle : object->triangles) {
      SCollisionTriangle out;
      for (int c = 0; c < 3; ++c) {
        const int32_t index = triangle.corners[c].position;
        // A bad index stops the call at once. Triangles already appended from earlier objects or
        // corners stay in the output.
        if (index < 0 || static_cast<size_t>(index) >= positions.size())
          return false;
        out.points[c] = positions[static_cast<size_t>(index)].point;
      }
      triangles.push_back(out);
    }
  }
  return true;
}

bool CPolyData::HasCollisionObject() const {
  return std::any_of(objects.begin(), objects.end(), [](const auto& o) { return o->collision; });
}

bool CPolyData::CollectCollisionTriangles(std::vector<SCollisionTriangle>& triangles) const {
  return CollectTriangles(triangles, [](const CPolyDataObject& o) { return o.collision; });
}

bool CPolyData::GetBoundingBox(math3d::S3D& minimum, math3d::S3D& maximum) const {
  // With no positions the outputs are left untouched.
  if (positions.empty())
    return false;
  // Starting from the extreme float values lets the first position set both corners.
  math3d::S3D low{FLT_MAX, FLT_MAX, FLT_MAX};
  math3d::S3D high{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const SPolyDataPosition& position : positions) {
    const math3d::S3D& p = position.point;
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  minimum = low;
  maximum = high;
  return true;
}

std::vector<float> CPolyData::ExportPositions(const math3d::SMatrix& matrix) const {
  const auto& m = matrix.m;
  std::vector<float> out;
  out.reserve(positions.size() * 3);
  for (const SPolyDataPosition& position : positions) {
    const math3d::S3D& p = position.point;
    // The point is a row vector times the matrix, so row 3 supplies the translation and column 3
    // gives w.
    float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    float z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    // A w of 0 is left undivided so no division by zero happens, and a w of 1 needs no division.
    if (w != 1.0f && w != 0.0f) {
      x /= w;
      y /= w;
      z /= w;
    }
    // Three floats per position, in position order, so entry i*3 is position i's x.
    out.insert(out.end(), {x, y, -z});
  }
  return out;
}

std::vector<int32_t> CPolyData::ExportPolygonIndices() const {
  std::vector<int32_t> out;
  // Entries are position indices, and the bit-inverted third entry marks each triangle's end.
  // Corners at positions 4, 5, 6 give 4, 6, -6.
  for (const auto& object : objects)
    for (const SPolyDataTriangle& triangle : object->triangles)
      out.insert(out.end(),
                 {triangle.corners[0].position, triangle.corners[2].position, ~triangle.corners[1].position});
  return out;
}

std::string CPolyData::Describe() const {
  std::string text = common::FormatString(SJIS("頂点数 = %d\n"), static_cast<int>(positions.size()));
  text += common::FormatString(SJIS("法線数 = %d\n"), static_cast<int>(normals.size()));
  text += common::FormatString(SJIS("ボーン数 = %d\n"), static_cast<int>(bones.size()));
  text += "\n";
  text += common::FormatString(SJIS("オブジェクト数 = %d\n"), static_cast<int>(objects.size()));
  const std::string line = SJIS(
      " \"%s\" 統合(%d)\n    Mat(%2d, %2d), Alpha(%d), Sprite(%d), UVWrap(%d), 使用ボーン数 = %3d, ポリゴン数 = %4d\n");
  // Objects print in stored order, each after its index. A null slot prints only the index and a
  // line break.
  for (size_t i = 0; i < objects.size(); ++i) {
    text += common::FormatString("[%3d]", static_cast<int>(i));
    const CPolyDataObject* object = objects[i].get();
    if (object == nullptr) {
      text += "\n";
      continue;
    }
    // Only the first UV set is checked, and a value exactly 0 or 1 already counts as wrapping.
    bool wraps = false;
    std::set<int32_t> used;
    for (const SPolyDataTriangle& triangle : object->triangles)
      for (const SPolyDataCorner& corner : triangle.corners) {
        const float u = corner.uv[0][0];
        const float v = corner.uv[0][1];
        wraps = wraps || u <= 0.0f || u >= 1.0f || v <= 0.0f || v >= 1.0f;
        // Bones are counted through the positions the corners use. Out-of-range positions and -1
        // indices are skipped, and the set counts each bone once.
        if (corner.position >= 0 && static_cast<size_t>(corner.position) < positions.size())
          for (const int32_t bone : positions[static_cast<size_t>(corner.position)].bones)
            if (bone >= 0)
              used.insert(bone);
      }
    text += common::FormatString(line, object->name.c_str(), object->mergeCount, object->material,
                                 object->subMaterial, object->alphaBlend ? 1 : 0, object->sprite ? 1 : 0,
                                 wraps ? 1 : 0, static_cast<int>(used.size()),
                                 static_cast<int>(object->triangles.size()));
  }
  return text;
}

namespace {

void DescribeTexture(std::string& text, const GameTexturePtr& texture) {
  // A missing texture still writes four empty lines, so every material block has the same line
  // count.
  if (!texture) {
    text += "\n\n\n\n";
    return;
  }
  const common::CInterfacePtr<ISurface> surface = texture->GetLoadedSurface();
  // A texture without a loaded surface reports width, height and alpha as 0.
  const int width = surface ? surface->GetWidth() : 0;
  const int height = surface ? surface->GetHeight() : 0;
  const int alpha = surface && surface->HasAlpha() ? 1 : 0;
  text += common::FormatString("%d\n%d\n%d\n%s\n", width, height, alpha, common::GetFileName(texture->GetName()).c_str());
}

void DescribeMaterial(std::string& text, const CPolyDataMaterial& material, int level) {
  // Depth shows as one '>' per level: a top-level material has no prefix, its children one.
  text += std::string(static_cast<size_t>(level), '>') + material.name + "\n";
  // Only the colour texture, the first of textureList, is described, not its frames.
  DescribeTexture(text, material.textureList.empty() ? nullptr : material.textureList.front());
  DescribeTexture(text, material.lightMap);
  DescribeTexture(text, material.normalMap);
  for (const auto& child : material.children)
    if (child)
      DescribeMaterial(text, *child, level + 1);
}

void GatherMaterialTextures(const CPolyDataMaterial& material, std::vector<CGameTexture*>& out,
                            std::unordered_set<const CGameTexture*>& seen) {
  // The seen set is shared across all materials and children. A texture used several times is
  // listed once, at its first use.
  const auto add = [&](const GameTexturePtr& texture) {
    if (texture && seen.insert(texture.get()).second)
      out.push_back(texture.get());
  };
  for (const GameTexturePtr& texture : material.textureList)
    add(texture);
  add(material.lightMap);
  add(material.normalMap);
  for (const auto& child : material.children)
    if (child)
      GatherMaterialTextures(*child, out, seen);
}

}  // namespace

std::string CPolyData::DescribeMaterials() const {
  std::string text;
  // Materials are visited in ascending number order, and null entries are skipped.
  for (const auto& [number, material] : materials)
    if (material)
      DescribeMaterial(text, *material, 0);
  return text;
}

std::vector<CGameTexture*> CPolyData::GatherTextures() const {
  std::vector<CGameTexture*> out;
  std::unordered_set<const CGameTexture*> seen;
  for (const auto& [number, material] : materials)
    if (material)
      GatherMaterialTextures(*material, out, seen);
  return out;
}

int32_t CPolyData::EstimateTextureMemory() const {
  // Each texture's share is computed in single precision and truncated; the
  // sum stops at the largest int.
  int64_t total = 0;
  for (const CGameTexture* texture : GatherTextures()) {
    const common::CInterfacePtr<ISurface> surface = texture->GetLoadedSurface();
    if (!surface)
      continue;
    // A 256 x 256 surface, for example, counts 256 * 256 * 4 * 1.5 = 393216 bytes.
    const float bytes = static_cast<float>(surface->GetWidth()) * static_cast<float>(surface->GetHeight()) * 4.0f * 1.5f;
    // A share at or above the int limit counts as INT32_MAX, so the cast cannot overflow. The
    // 64-bit total is capped again on return.
    total += bytes >= 2147483647.0f ? INT32_MAX : static_cast<int64_t>(bytes);
  }
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// The full texture list is built just to be counted.
int32_t CPolyData::CountTextures() const { return static_cast<int32_t>(GatherTextures().size()); }

}  // namespace sealengine
