#include "scene3d/resources/polfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "scene3d/resources/binaryio.h"
#include "scene3d/resources/polformat.h"
#include "scene3d/scene/errorqueue.h"

namespace sealengine {

namespace {

// Least bytes a record can take, to test a count before sizing from it.
constexpr uint64_t kMinOldMaterial = 1 + 4 + 4;        // name, texture count, sub-material count
constexpr uint64_t kMinOldSubMaterial = 1 + 4;         // name, texture count
constexpr uint64_t kMinMaterial = 1 + 4 + 4 + 4;       // name, flag, texture count, child count
constexpr uint64_t kMinSlot = 4;                       // marker
// Marker, name, material index and the counts of vertices, UV set 1,
// colours and faces.
constexpr uint64_t kMinLegacyRecord = 4 + 1 + 4 + 4 + 4 + 4 + 4;
constexpr uint64_t kMinBone = 1 + pol::kBoneFixedSize;

// NaN sorts after every number, so the orders below stay strict.
float SortKey(float value) { return std::isnan(value) ? std::numeric_limits<float>::infinity() : value; }

uint8_t ColorChannel(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f))
    return 0;
  if (scaled >= 255.0f)
    return 255;
  return static_cast<uint8_t>(scaled);
}

class CReader {
public:
  CReader(CPolFile& file, const uint8_t* data, size_t size) : m_file(file), m_in(data, size) {}

  bool Read();

private:
  // A signed count whose records take at least `least` bytes each: false
  // for a negative count or one the bytes left cannot hold.
  bool Fits(int32_t count, uint64_t least) const {
    return count >= 0 && static_cast<uint64_t>(count) * least <= m_in.GetRemaining();
  }
  bool ReadCount(int32_t& count, uint64_t least) { return m_in.ReadInt32(count) && Fits(count, least); }
  float ReadFloat() {
    float value = 0.0f;
    m_in.ReadFloat(value);
    return value;
  }
  int32_t ReadInt() { return m_in.ReadInt32Unchecked(); }

  bool ReadTextures(std::vector<SPolTexture>& textures);
  bool ReadOldMaterials();
  bool ReadMaterial(SPolMaterial& material, int depth);
  bool ReadObjects();
  bool ReadObject(SPolObject& object);
  bool ReadVertices(SPolObject& object);
  bool ReadUVSet(SPolObject& object, int32_t& count);
  bool ReadColors(std::vector<uint32_t>& colors);
  bool ReadBytes(std::vector<uint8_t>& bytes);
  bool ReadFaces(SPolObject& object, int32_t thirdUVCount, const std::vector<uint32_t>& colors,
                 const std::vector<uint8_t>& alphas, const std::vector<uint8_t>& layers);
  bool ReadLegacyTrailer();
  bool ReadBones();
  bool ResolveBones();

  CPolFile& m_file;
  fileimage::CFileImageAnalyser m_in;
};

bool CReader::Read() {
  std::string tag;
  int32_t version = 0;
  if (!m_in.ReadCString(tag) || tag != pol::kTag || !m_in.ReadInt32(version) ||
      static_cast<uint32_t>(version) > static_cast<uint32_t>(pol::kMaxVersion))
    return false;
  m_file.version = version;
  if (version >= pol::kRecursiveMaterialVersion) {
    int32_t count = 0;
    if (!ReadCount(count, kMinMaterial))
      return false;
    m_file.materials.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      auto material = std::make_unique<SPolMaterial>();
      if (!ReadMaterial(*material, 1))
        return false;
      m_file.materials.push_back(std::move(material));
    }
  } else if (!ReadOldMaterials()) {
    return false;
  }
  return ReadObjects() && ReadBones() && ResolveBones();
}

bool CReader::ReadTextures(std::vector<SPolTexture>& textures) {
  const bool factors = m_file.version >= pol::kTextureFactorVersion;
  int32_t count = 0;
  if (!ReadCount(count, factors ? 1 + 4 + 8 : 1 + 4))
    return false;
  textures.assign(static_cast<size_t>(count), SPolTexture{});
  for (SPolTexture& texture : textures) {
    if (!m_in.ReadCString(texture.fileName) || !m_in.ReadInt32(texture.kind))
      return false;
    if (factors) {
      if (!m_in.ReadFloat(texture.factorA) || !m_in.ReadFloat(texture.factorB))
        return false;
    } else {
      texture.factorA = texture.factorB = 1.0f;
    }
  }
  return true;
}

bool CReader::ReadOldMaterials() {
  int32_t count = 0;
  if (!m_in.ReadInt32(count))
    return false;
  if (count <= 0)
    return true;
  if (!Fits(count, kMinOldMaterial))
    return false;
  m_file.materials.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto material = std::make_unique<SPolMaterial>();
    int32_t subCount = 0;
    if (!m_in.ReadCString(material->name) || !ReadTextures(material->textures) || !m_in.ReadInt32(subCount))
      return false;
    material->multiMaterial = subCount != 0;
    if (subCount > 0) {
      if (!Fits(subCount, kMinOldSubMaterial))
        return false;
      material->subMaterials.reserve(static_cast<size_t>(subCount));
      for (int32_t s = 0; s < subCount; ++s) {
        auto sub = std::make_unique<SPolMaterial>();
        if (!m_in.ReadCString(sub->name) || !ReadTextures(sub->textures))
          return false;
        material->subMaterials.push_back(std::move(sub));
      }
    }
    m_file.materials.push_back(std::move(material));
  }
  return true;
}

bool CReader::ReadMaterial(SPolMaterial& material, int depth) {
  if (depth > CPolFile::kMaxMaterialDepth)
    return false;
  int32_t flag = 0;
  int32_t childCount = 0;
  if (!m_in.ReadCString(material.name) || !m_in.ReadInt32(flag) || !ReadTextures(material.textures) ||
      !m_in.ReadInt32(childCount))
    return false;
  material.multiMaterial = flag != 0;
  if (childCount <= 0)
    return true;
  if (!Fits(childCount, kMinMaterial))
    return false;
  material.subMaterials.reserve(static_cast<size_t>(childCount));
  for (int32_t i = 0; i < childCount; ++i) {
    auto child = std::make_unique<SPolMaterial>();
    if (!ReadMaterial(*child, depth + 1))
      return false;
    material.subMaterials.push_back(std::move(child));
  }
  return true;
}

bool CReader::ReadObjects() {
  int32_t slots = 0;
  if (!m_in.ReadInt32(slots))
    return false;
  if (slots > 0 && !Fits(slots, kMinSlot))
    return false;
  for (int32_t i = 0; i < slots; ++i) {
    int32_t marker = 0;
    if (!m_in.ReadInt32(marker))
      return false;
    if (marker == pol::kEmptySlot)
      continue;
    if (marker != pol::kObjectSlot)
      return false;
    auto object = std::make_unique<SPolObject>();
    if (!ReadObject(*object))
      return false;
    if (m_file.version <= pol::kLegacyTrailerLastVersion && !ReadLegacyTrailer())
      return false;
    for (const SPolVertex& vertex : object->vertices) {
      const math3d::S3D& p = vertex.position;
      const float squared = p.x * p.x + p.y * p.y + p.z * p.z;
      if (squared > m_file.largestSquaredRadius)
        m_file.largestSquaredRadius = squared;
    }
    m_file.objects.push_back(std::move(object));
  }
  return true;
}

// Items 1 to 10 of an object record, with the face sort and the weight
// trimming that follow them.
bool CReader::ReadObject(SPolObject& object) {
  if (!m_in.ReadCString(object.name) || !m_in.ReadInt32(object.materialIndex) || !ReadVertices(object))
    return false;
  int32_t count = 0;
  if (!ReadUVSet(object, count))
    return false;
  if (m_file.version >= pol::kSecondUVVersion) {
    if (!ReadUVSet(object, count))
      return false;
    object.hasSecondUV = count > 0;
  }
  int32_t thirdUVCount = 0;
  if (m_file.version >= pol::kThirdUVVersion && !ReadUVSet(object, thirdUVCount))
    return false;
  std::vector<uint32_t> colors;
  std::vector<uint8_t> alphas;
  std::vector<uint8_t> layers;
  if (!ReadColors(colors))
    return false;
  if (m_file.version >= pol::kAlphaListVersion && !ReadBytes(alphas))
    return false;
  if (m_file.version >= pol::kThirdUVVersion && !ReadBytes(layers))
    return false;
  object.twoLayer = thirdUVCount > 0 && !layers.empty();
  if (!ReadFaces(object, thirdUVCount, colors, alphas, layers))
    return false;

  std::stable_sort(object.faces.begin(), object.faces.end(), [](const SPolFace& a, const SPolFace& b) {
    return SortKey(a.lowestHeight) < SortKey(b.lowestHeight);
  });
  for (SPolVertex& vertex : object.vertices) {
    if (vertex.weights.size() < 5)
      continue;
    std::stable_sort(vertex.weights.begin(), vertex.weights.end(), [](const SPolWeight& a, const SPolWeight& b) {
      return SortKey(-a.weight) < SortKey(-b.weight);
    });
    vertex.weights.resize(4);
    float sum = 0.0f;
    for (const SPolWeight& weight : vertex.weights)
      sum += weight.weight;
    // Four weights summing to 0 are left as they are.
    if (sum != 0.0f) {
      const float inverse = 1.0f / sum;
      for (SPolWeight& weight : vertex.weights)
        weight.weight *= inverse;
    }
  }
  return true;
}

bool CReader::ReadVertices(SPolObject& object) {
  const bool shortWeights = m_file.version >= pol::kShortWeightVersion;
  int32_t count = 0;
  if (!ReadCount(count, 12 + (shortWeights ? 2 : 4)))
    return false;
  object.vertices.resize(static_cast<size_t>(count));
  for (SPolVertex& vertex : object.vertices) {
    if (!ReadVector3(m_in, vertex.position))
      return false;
    vertex.position = {vertex.position.x * m_file.unitScale, vertex.position.y * m_file.unitScale,
                       vertex.position.z * m_file.unitScale};
    int32_t weightCount = 0;
    if (shortWeights) {
      uint8_t bytes[2];
      if (!m_in.ReadBytes(bytes, 2))
        return false;
      weightCount = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
    } else if (!m_in.ReadInt32(weightCount)) {
      return false;
    }
    if (!Fits(weightCount, shortWeights ? pol::kShortWeightSize : pol::kLongWeightSize))
      return false;
    vertex.weights.reserve(static_cast<size_t>(weightCount));
    float sum = 0.0f;
    for (int32_t i = 0; i < weightCount; ++i) {
      SPolWeight weight;
      if (shortWeights) {
        uint8_t bytes[2];
        m_in.ReadBytes(bytes, 2);
        weight.boneId = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
      } else {
        weight.boneId = ReadInt();
      }
      weight.weight = ReadFloat();
      sum += weight.weight;
      vertex.weights.push_back(weight);
    }
    if (sum > 0.0f && (sum < 0.95f || sum > 1.05f)) {
      const float inverse = 1.0f / sum;
      for (SPolWeight& weight : vertex.weights)
        weight.weight *= inverse;
    }
  }
  return true;
}

bool CReader::ReadUVSet(SPolObject& object, int32_t& count) {
  if (!ReadCount(count, 8))
    return false;
  object.uvs.reserve(object.uvs.size() + static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    SPolUV uv;
    uv.u = ReadFloat();
    uv.v = ReadFloat();
    object.uvs.push_back(uv);
  }
  return true;
}

bool CReader::ReadColors(std::vector<uint32_t>& colors) {
  const bool packed = m_file.version >= pol::kPackedColorVersion;
  int32_t count = 0;
  if (!ReadCount(count, packed ? 4 : 12))
    return false;
  colors.resize(static_cast<size_t>(count));
  for (uint32_t& color : colors) {
    if (packed) {
      color = static_cast<uint32_t>(ReadInt());
      continue;
    }
    const uint32_t r = ColorChannel(ReadFloat());
    const uint32_t g = ColorChannel(ReadFloat());
    const uint32_t b = ColorChannel(ReadFloat());
    color = 0xFF000000u | r << 16 | g << 8 | b;
  }
  return true;
}

bool CReader::ReadBytes(std::vector<uint8_t>& bytes) {
  int32_t count = 0;
  if (!ReadCount(count, 1))
    return false;
  bytes.resize(static_cast<size_t>(count));
  return count == 0 || m_in.ReadBytes(bytes.data(), count);
}

bool CReader::ReadFaces(SPolObject& object, int32_t thirdUVCount, const std::vector<uint32_t>& colors,
                        const std::vector<uint8_t>& alphas, const std::vector<uint8_t>& layers) {
  const bool hasThirdUV = thirdUVCount > 0;
  const int groups = (object.hasSecondUV ? 1 : 0) + (hasThirdUV ? 1 : 0) + (alphas.empty() ? 0 : 1) +
                     (layers.empty() ? 0 : 1);
  int32_t count = 0;
  if (!ReadCount(count, pol::kFaceBaseSize + pol::kFaceGroupSize * groups))
    return false;
  object.faces.resize(static_cast<size_t>(count));
  const auto inList = [](int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; };
  for (SPolFace& face : object.faces) {
    for (int32_t& index : face.vertices)
      index = ReadInt();
    for (int32_t& index : face.uv1)
      index = ReadInt();
    if (object.hasSecondUV)
      for (int32_t& index : face.uv2)
        index = ReadInt();
    if (hasThirdUV)
      for (int32_t& index : face.uv3)
        index = ReadInt();
    int32_t colorIndex[3], alphaIndex[3] = {}, layerIndex[3] = {};
    for (int32_t& index : colorIndex)
      index = ReadInt();
    if (!alphas.empty())
      for (int32_t& index : alphaIndex)
        index = ReadInt();
    if (!layers.empty())
      for (int32_t& index : layerIndex)
        index = ReadInt();
    for (math3d::S3D& normal : face.normals)
      normal = ReadVector3Unchecked(m_in);
    face.subMaterial = ReadInt();

    for (int k = 0; k < 3; ++k) {
      if (!inList(face.vertices[k], object.vertices.size()) || !inList(face.uv1[k], object.uvs.size()) ||
          (object.hasSecondUV && !inList(face.uv2[k], object.uvs.size())) ||
          (hasThirdUV && !inList(face.uv3[k], object.uvs.size())))
        return false;
      uint32_t color = 0xFFFFFFFFu;
      if (!colors.empty()) {
        if (!inList(colorIndex[k], colors.size()))
          return false;
        color = colors[static_cast<size_t>(colorIndex[k])];
      }
      if (!alphas.empty()) {
        if (!inList(alphaIndex[k], alphas.size()))
          return false;
        color = (color & 0x00FFFFFFu) | static_cast<uint32_t>(alphas[static_cast<size_t>(alphaIndex[k])]) << 24;
      }
      if (!layers.empty()) {
        if (!inList(layerIndex[k], layers.size()))
          return false;
        face.layers[k] = layers[static_cast<size_t>(layerIndex[k])];
      }
      face.colors[k] = color;
    }
    face.lowestHeight = object.vertices[static_cast<size_t>(face.vertices[0])].position.y;
    for (int k = 1; k < 3; ++k)
      face.lowestHeight =
          std::min(face.lowestHeight, object.vertices[static_cast<size_t>(face.vertices[k])].position.y);
  }
  return true;
}

bool CReader::ReadLegacyTrailer() {
  int32_t marker = 0;
  int32_t count = 0;
  if (!m_in.ReadInt32(marker) || marker != pol::kLegacyTrailerMarker || !m_in.ReadInt32(count))
    return false;
  if (count > 0 && !Fits(count, kMinLegacyRecord))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t recordMarker = 0;
    if (!m_in.ReadInt32(recordMarker) || recordMarker != pol::kLegacyRecordMarker)
      return false;
    SPolObject discarded;
    if (!ReadObject(discarded))
      return false;
  }
  return true;
}

bool CReader::ReadBones() {
  int32_t count = 0;
  if (!ReadCount(count, kMinBone))
    return false;
  m_file.bones.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    SPolBone bone;
    if (!m_in.ReadCString(bone.name) || m_in.GetRemaining() < static_cast<size_t>(pol::kBoneFixedSize))
      return false;
    bone.id = ReadInt();
    bone.parentId = ReadInt();
    const math3d::S3D position = ReadVector3Unchecked(m_in);
    bone.position = {position.x * m_file.unitScale, position.y * m_file.unitScale, position.z * m_file.unitScale};
    bone.rotation.w = ReadFloat();
    bone.rotation.x = ReadFloat();
    bone.rotation.y = ReadFloat();
    bone.rotation.z = ReadFloat();
    m_file.bones.push_back(std::move(bone));
  }
  return true;
}

bool CReader::ResolveBones() {
  // The first bone of each ID.
  std::unordered_map<int32_t, int32_t> byId;
  for (size_t i = 0; i < m_file.bones.size(); ++i)
    byId.try_emplace(m_file.bones[i].id, static_cast<int32_t>(i));
  const auto find = [&byId](int32_t id) {
    const auto it = byId.find(id);
    return it == byId.end() ? -1 : it->second;
  };
  for (SPolBone& bone : m_file.bones)
    bone.parentIndex = find(bone.parentId);
  if (!m_file.bones.empty()) {
    for (const auto& object : m_file.objects)
      for (const SPolVertex& vertex : object->vertices)
        if (vertex.weights.empty())
          return ReportError(SJIS("ボーンが存在するPOLデータにおいて、ボーン関連づけが存在しない頂点が含まれていました\n\n"
                                  "オブジェクト名 = [") +
                             object->name + "]");
  }
  for (const auto& object : m_file.objects)
    for (SPolVertex& vertex : object->vertices)
      for (SPolWeight& weight : vertex.weights)
        weight.boneIndex = find(weight.boneId);
  return true;
}

}  // namespace

bool CPolFile::Read(const uint8_t* data, size_t size) {
  materials.clear();
  objects.clear();
  bones.clear();
  largestSquaredRadius = 0.0f;
  if (data == nullptr)
    return false;
  return CReader(*this, data, size).Read();
}

}  // namespace sealengine
