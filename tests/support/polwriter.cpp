/*
 * Serialises an SPolFile into the .pol byte layout. Write emits the header, materials, slots and
 * bones and hands each part to a private CWriter that holds the version and a file image maker, so
 * every nested record checks the same version gates. A set optional count replaces the list size,
 * yet the list is still written in full, which lets tests make counts and data disagree. FaceSize
 * repeats Object's per-object group test, and MakeGridModel builds a regular version 4 model for
 * Write.
 */
#include "tests/support/polwriter.h"

#include <cstring>

#include "base/fileimage.h"
#include "scene3d/resources/polformat.h"

namespace polwriter {

namespace pol = sealengine::pol;

namespace {

class CWriter {
public:
  explicit CWriter(int32_t version) : m_version(version) {}

  void Int(int32_t value) { m_out.WriteInt32(value); }
  // Writes the float's bits as a 32-bit int, so the value round-trips exactly.
  void Float(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    m_out.WriteInt32(bits);
  }
  // Only the low 16 bits are kept: -1 becomes 0xFFFF and 70000 becomes 4464.
  void Short(int32_t value) { m_out.WriteU16(value & 0xFFFF); }
  void CString(const std::string& text) { m_out.WriteCString(text); }

  void Textures(const SMaterial& material) {
    Int(material.textureCount.value_or(static_cast<int32_t>(material.textures.size())));
    for (const STexture& texture : material.textures) {
      CString(texture.name);
      Int(texture.kind);
      // The two factors exist only from kTextureFactorVersion on; older textures are a name and a
      // kind.
      if (m_version >= pol::kTextureFactorVersion) {
        Float(texture.factorA);
        Float(texture.factorB);
      }
    }
  }

  // In the recursive layout each sub-material is a full record at any depth: name, flag, textures,
  // sub count, and its own subs.
  void RecursiveMaterial(const SMaterial& material) {
    CString(material.name);
    Int(material.multiFlag);
    Textures(material);
    Int(material.subCount.value_or(static_cast<int32_t>(material.subMaterials.size())));
    for (const SMaterial& sub : material.subMaterials)
      RecursiveMaterial(sub);
  }

  // The old layout has no flag and one level: subs write a name and textures only, and their own
  // sub-materials are dropped.
  void OldMaterial(const SMaterial& material) {
    CString(material.name);
    Textures(material);
    Int(material.subCount.value_or(static_cast<int32_t>(material.subMaterials.size())));
    for (const SMaterial& sub : material.subMaterials) {
      CString(sub.name);
      Textures(sub);
    }
  }

  // The default count is the number of u,v pairs, so 6 floats give 3. An odd trailing float is
  // still written but not counted.
  void UVSet(const std::vector<float>& uvs, std::optional<int32_t> count = std::nullopt) {
    Int(count.value_or(static_cast<int32_t>(uvs.size() / 2)));
    for (float value : uvs)
      Float(value);
  }

  void Bytes(const std::vector<uint8_t>& bytes) {
    Int(static_cast<int32_t>(bytes.size()));
    m_out.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
  }

  void Triple(const int32_t values[3]) {
    for (int k = 0; k < 3; ++k)
      Int(values[k]);
  }

  void Object(const SObject& object) {
    CString(object.name);
    Int(object.material);
    Int(object.vertexCount.value_or(static_cast<int32_t>(object.vertices.size())));
    // From kShortWeightVersion the weight count and the bone ids shrink to 16 bits; the weight
    // values stay floats.
    const bool shortWeights = m_version >= pol::kShortWeightVersion;
    for (const SVertex& vertex : object.vertices) {
      Float(vertex.x);
      Float(vertex.y);
      Float(vertex.z);
      const int32_t count = vertex.weightCount.value_or(static_cast<int32_t>(vertex.weights.size()));
      shortWeights ? Short(count) : Int(count);
      for (const SWeight& weight : vertex.weights) {
        shortWeights ? Short(weight.boneId) : Int(weight.boneId);
        Float(weight.weight);
      }
    }
    UVSet(object.uv1, object.uv1Count);
    // The UV lists are written whenever the version allows, with count 0 when empty, but the face
    // groups only when the list is non-empty. This is decided once per object, so every face has
    // the same size, as FaceSize computes.
    const bool second = m_version >= pol::kSecondUVVersion && !object.uv2.empty();
    const bool third = m_version >= pol::kThirdUVVersion && !object.uv3.empty();
    if (m_version >= pol::kSecondUVVersion)
      UVSet(object.uv2);
    if (m_version >= pol::kThirdUVVersion)
      UVSet(object.uv3);
    // From kPackedColorVersion each colour is one int; before that it is three floats taken from
    // floatColors.
    if (m_version >= pol::kPackedColorVersion) {
      Int(static_cast<int32_t>(object.colors.size()));
      for (uint32_t color : object.colors)
        Int(static_cast<int32_t>(color));
    } else {
      Int(static_cast<int32_t>(object.floatColors.size()));
      for (const SFloatColor& color : object.floatColors) {
        Float(color.r);
        Float(color.g);
        Float(color.b);
      }
    }
    const bool alpha = m_version >= pol::kAlphaListVersion && !object.alphas.empty();
    const bool layer = m_version >= pol::kThirdUVVersion && !object.layers.empty();
    if (m_version >= pol::kAlphaListVersion)
      Bytes(object.alphas);
    if (m_version >= pol::kThirdUVVersion)
      Bytes(object.layers);
    Int(object.faceCount.value_or(static_cast<int32_t>(object.faces.size())));
    // Each face holds vertices, uv1, the optional UV groups, colours, the optional alpha and layer
    // groups, nine normal floats and the sub-material.
    for (const SFace& face : object.faces) {
      Triple(face.vertices);
      Triple(face.uv1);
      if (second)
        Triple(face.uv2);
      if (third)
        Triple(face.uv3);
      Triple(face.colors);
      if (alpha)
        Triple(face.alphas);
      if (layer)
        Triple(face.layers);
      for (float value : face.normals)
        Float(value);
      Int(face.subMaterial);
    }
  }

  void LegacyTrailer(const SObject& object) {
    Int(object.legacyMarker);
    Int(static_cast<int32_t>(object.legacy.size()));
    // Each legacy record is preceded by the owning object's legacyRecordMarker and written as a
    // full Object; the records' own legacy lists are not written.
    for (const SObject& record : object.legacy) {
      Int(object.legacyRecordMarker);
      Object(record);
    }
  }

  const std::vector<uint8_t>& Result() const { return m_out.GetBytes(); }

private:
  int32_t m_version;
  fileimage::CFileImageMaker m_out;
};

}  // namespace

int FaceSize(const SObject& object, int32_t version) {
  int groups = 0;
  // Each optional group adds one kFaceGroupSize. For example, at a version with third UVs, an
  // object with uv2 and layers but no uv3 or alphas has 2 groups.
  groups += version >= pol::kSecondUVVersion && !object.uv2.empty();
  groups += version >= pol::kThirdUVVersion && !object.uv3.empty();
  groups += version >= pol::kAlphaListVersion && !object.alphas.empty();
  groups += version >= pol::kThirdUVVersion && !object.layers.empty();
  return pol::kFaceBaseSize + pol::kFaceGroupSize * groups;
}

Bytes Write(const SPolFile& file) {
  CWriter out(file.version);
  out.CString(file.tag);
  out.Int(file.version);
  out.Int(file.materialCount.value_or(static_cast<int32_t>(file.materials.size())));
  for (const SMaterial& material : file.materials)
    file.version >= pol::kRecursiveMaterialVersion ? out.RecursiveMaterial(material) : out.OldMaterial(material);
  out.Int(file.slotCount.value_or(static_cast<int32_t>(file.slots.size())));
  for (const SSlot& slot : file.slots) {
    out.Int(slot.marker);
    // Any marker other than kObjectSlot makes the slot just that marker.
    if (slot.marker != pol::kObjectSlot)
      continue;
    out.Object(slot.object);
    if (file.version <= pol::kLegacyTrailerLastVersion)
      out.LegacyTrailer(slot.object);
  }
  out.Int(file.boneCount.value_or(static_cast<int32_t>(file.bones.size())));
  for (const SBone& bone : file.bones) {
    out.CString(bone.name);
    out.Int(bone.id);
    out.Int(bone.parentId);
    // Each bone is its position followed by the quaternion with w first.
    for (float value : {bone.x, bone.y, bone.z, bone.qw, bone.qx, bone.qy, bone.qz})
      out.Float(value);
  }
  return out.Result();
}

SPolFile MakeGridModel(int objects, int side, int bones) {
  SPolFile file;
  // The version is set explicitly, so the model keeps the version 4 layout even if the struct's
  // default changes.
  file.version = 4;
  SMaterial material;
  material.name = "grid";
  material.textures.push_back({"grid.png", pol::kTextureColor, 1.0f, 1.0f});
  file.materials.push_back(material);
  for (int b = 0; b < bones; ++b)
    file.bones.push_back({"bone" + std::to_string(b), b, b - 1, 0.0f, static_cast<float>(b), 0.0f});
  for (int o = 0; o < objects; ++o) {
    SSlot slot;
    SObject& object = slot.object;
    object.name = "grid" + std::to_string(o);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        // Vertices lie at (x, o, y), so each object sits one unit above the previous one.
        SVertex vertex{static_cast<float>(x), static_cast<float>(o), static_cast<float>(y), {}, {}};
        // Each vertex splits 0.75 and 0.25 between bones (x+y)%bones and the next one; with no
        // bones both weights go to bone 0.
        vertex.weights.push_back({bones > 0 ? (x + y) % bones : 0, 0.75f});
        vertex.weights.push_back({bones > 0 ? (x + y + 1) % bones : 0, 0.25f});
        object.vertices.push_back(vertex);
        object.uv1.push_back(static_cast<float>(x) / static_cast<float>(side));
        object.uv1.push_back(static_cast<float>(y) / static_cast<float>(side));
        // The alpha byte is full and the low bits are x*7+y, so neighbouring vertices get
        // different colours.
        object.colors.push_back(0xFF000000u | static_cast<uint32_t>(x * 7 + y));
      }
    for (int y = 0; y + 1 < side; ++y)
      for (int x = 0; x + 1 < side; ++x) {
        // Vertex a = y*side+x is the cell's top-left corner. With side 3 there are 9 vertices and
        // 4 cells, giving 8 faces.
        const int a = y * side + x;
        const int corners[2][3] = {{a, a + side, a + 1}, {a + 1, a + side, a + side + 1}};
        for (const auto& c : corners) {
          SFace face;
          for (int k = 0; k < 3; ++k)
            face.vertices[k] = face.uv1[k] = face.colors[k] = c[k];
          object.faces.push_back(face);
        }
      }
    file.slots.push_back(std::move(slot));
  }
  return file;
}

}  // namespace polwriter
