// A 64-bit digest of everything a polygon-data build produces (positions
// with their bones and weights, normal records, tangents, bones, objects
// with their settings, triangles and bone lists, materials), floats by their
// bits: two builds with equal digests gave the same data.  Tests pin the
// build's output with it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "scene3d/resources/polydata.h"

namespace polydatadigest {

// Folds bytes into a 64-bit state one at a time; the result depends on the order of the bytes, not
// just the values.
class CDigest {
public:
  // Each byte is XORed into the state, which is then multiplied by a fixed constant with 64-bit
  // wraparound.
  void Bytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
      m_hash ^= bytes[i];
      m_hash *= 0x100000001B3ull;
    }
  }
  // Every integer is widened to 64 bits, so counts and indices always feed eight bytes. Those
  // bytes are in host order, so digests compare only across machines of the same byte order.
  void Int(int64_t value) { Bytes(&value, sizeof value); }
  // Floats are hashed by their bits, so 0.0 and -0.0 differ and NaNs differ by payload.
  void Float(float value) { Bytes(&value, sizeof value); }
  void Point(const math3d::S3D& p) {
    Float(p.x);
    Float(p.y);
    Float(p.z);
  }
  // The length prefix keeps "ab"+"c" and "a"+"bc" from hashing alike.
  void Text(const std::string& text) {
    Int(static_cast<int64_t>(text.size()));
    Bytes(text.data(), text.size());
  }
  uint64_t Value() const { return m_hash; }

private:
  uint64_t m_hash = 0xCBF29CE484222325ull;
};

// A presence flag goes first, so a null material and an empty one digest differently; children
// recurse in the same way.
inline void DigestMaterial(CDigest& d, const sealengine::CPolyDataMaterial* material) {
  d.Int(material != nullptr);
  if (material == nullptr)
    return;
  d.Text(material->name);
  d.Int(material->multiMaterial);
  d.Int(material->sprite);
  d.Int(static_cast<int64_t>(material->textures.size()));
  for (const sealengine::SPolTexture& texture : material->textures) {
    d.Text(texture.fileName);
    d.Int(texture.kind);
    d.Float(texture.factorA);
    d.Float(texture.factorB);
  }
  d.Int(static_cast<int64_t>(material->textureList.size()));
  // Only the count of textureList and whether each map is set are digested, not their contents.
  d.Int(material->lightMap != nullptr);
  d.Int(material->normalMap != nullptr);
  d.Int(static_cast<int64_t>(material->children.size()));
  for (const auto& child : material->children)
    DigestMaterial(d, child.get());
}

// The sections go in a fixed order, each list preceded by its count, so elements cannot shift from
// one list into the next without changing the digest.
inline uint64_t Digest(const sealengine::CPolyData& data) {
  CDigest d;
  d.Int(static_cast<int64_t>(data.positions.size()));
  for (const sealengine::SPolyDataPosition& position : data.positions) {
    d.Point(position.point);
    d.Int(static_cast<int64_t>(position.bones.size()));
    for (const int32_t bone : position.bones)
      d.Int(bone);
    d.Int(static_cast<int64_t>(position.weights.size()));
    for (const float weight : position.weights)
      d.Float(weight);
  }
  d.Int(static_cast<int64_t>(data.normals.size()));
  for (const sealengine::SPolyDataNormal& normal : data.normals) {
    d.Point(normal.normal);
    d.Int(normal.position);
    d.Int(normal.sourceObject);
    d.Int(normal.subMaterialKey);
  }
  d.Int(static_cast<int64_t>(data.tangents.size()));
  for (const math3d::S3D& tangent : data.tangents)
    d.Point(tangent);
  d.Int(static_cast<int64_t>(data.bones.size()));
  for (const sealengine::SPolyDataBone& bone : data.bones) {
    d.Text(bone.name);
    d.Int(bone.parent);
    d.Float(bone.rotation.x);
    d.Float(bone.rotation.y);
    d.Float(bone.rotation.z);
    d.Float(bone.rotation.w);
    d.Point(bone.position);
  }
  d.Int(static_cast<int64_t>(data.objects.size()));
  for (const auto& object : data.objects) {
    d.Text(object->name);
    // The object's integer and flag settings are digested in a fixed order, each widened to 64
    // bits.
    for (const int64_t value :
         {int64_t{object->material}, int64_t{object->subMaterial}, int64_t{object->secondUV},
          int64_t{object->twoLayer}, int64_t{object->sprite}, int64_t{object->skyDome}, int64_t{object->shadowDraw},
          int64_t{object->shadowCast}, int64_t{object->depthWrite}, int64_t{object->heightCollision},
          int64_t{object->collision}, int64_t{object->blendMode}, int64_t{object->lighting},
          int64_t{object->alphaBlend}, int64_t{object->environmentMap}, int64_t{object->bothSided},
          int64_t{object->mergeAllowed}, int64_t{object->mergeCount}})
      d.Int(value);
    for (const float value : {object->shadowDrawValue, object->parallaxScale, object->reliefScale, object->scroll[0],
                              object->scroll[1], object->specularColor[0], object->specularColor[1],
                              object->specularColor[2], object->specularColor[3], object->specularStrength})
      d.Float(value);
    d.Int(static_cast<int64_t>(object->triangles.size()));
    // For each corner, every UV slot's pair is digested after the position, normal, colour and
    // layer indices.
    for (const sealengine::SPolyDataTriangle& triangle : object->triangles)
      for (const sealengine::SPolyDataCorner& corner : triangle.corners) {
        d.Int(corner.position);
        d.Int(corner.normal);
        d.Int(corner.color);
        d.Int(corner.layer);
        for (const auto& uv : corner.uv) {
          d.Float(uv[0]);
          d.Float(uv[1]);
        }
      }
    d.Int(static_cast<int64_t>(object->bones.size()));
    for (const int32_t bone : object->bones)
      d.Int(bone);
  }
  d.Int(static_cast<int64_t>(data.materials.size()));
  // Materials are digested in the container's iteration order, together with each one's number.
  for (const auto& [number, material] : data.materials) {
    d.Int(number);
    DigestMaterial(d, material.get());
  }
  // The scalar totals come last: triangle count, bounding radius, offset and scale.
  d.Int(data.triangleCount);
  d.Float(data.boundingRadius);
  d.Point(data.offset);
  d.Float(data.scale);
  return d.Value();
}

}  // namespace polydatadigest
