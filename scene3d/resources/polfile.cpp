/*
 * Parses a ".pol" byte image into the CPolFile records, one anonymous-namespace CReader per call,
 * using the cursor in a fileimage analyser. Reading runs in file order: header, then materials
 * (old or recursive layout by version), then objects with their vertices, UV sets, colour, alpha
 * and layer lists and faces, then bones. Bone IDs are resolved to positions last, after every
 * object has been read. Before a count sizes a list it is checked against the bytes left, using
 * the least size of one record. After each object's faces are read, they are reordered by their
 * lowest height.
 */
#include "scene3d/resources/polfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/binaryio.h"
#include "scene3d/resources/polformat.h"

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
// A bone record is its name (at least the NUL) followed by the fixed block.
constexpr uint64_t kMinBone = 1 + pol::kBoneFixedSize;

// NaN sorts after every number, so the orders below stay strict.
float SortKey(float value) { return std::isnan(value) ? std::numeric_limits<float>::infinity() : value; }

// A face height as an unsigned number in the order SortKey gives it: -0 and
// +0 alike, NaN with +infinity.
uint32_t PolHeightOrder(float value) {
  // SortKey moves NaN to +infinity so it lands after every number.
  float key = SortKey(value);
  // Equality is also true for -0, which becomes +0 here, so both zeros give the same bits.
  if (key == 0.0f)
    key = 0.0f;
  uint32_t bits = 0;
  std::memcpy(&bits, &key, 4);
  // Negative floats have all bits flipped and positive ones only the sign bit set, so unsigned
  // order matches float order: 1.0f (0x3F800000) gives 0xBF800000, and -1.0f (0xBF800000) gives
  // 0x407FFFFF, which is smaller.
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Little-endian values of a block whose length was checked beforehand.
int32_t PolLoadInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
// The four bytes are reinterpreted as an IEEE float by bit copy, not by value conversion.
float PolLoadFloat(const uint8_t* p) {
  const int32_t bits = PolLoadInt32(p);
  float value = 0.0f;
  std::memcpy(&value, &bits, 4);
  return value;
}

// Maps 0..1 to 0..255 by truncation, so 0.5 gives 127 (127.5 cut). Negative values and NaN fail
// the first test and give 0; values of 1 or more give 255.
uint8_t ColorChannel(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f))
    return 0;
  if (scaled >= 255.0f)
    return 255;
  return static_cast<uint8_t>(scaled);
}

// Declared here because ReadObject, defined above it, calls it.
void SortFacesByHeight(std::vector<SPolFace>& faces);

// Holds the file being filled and the input cursor; every Read* method returns false at the first
// short or bad record and leaves the cursor where it stopped.
class CReader {
public:
  CReader(CPolFile& file, const uint8_t* data, size_t size) : m_file(file), m_in(data, size) {}

  bool Read();

private:
  // A signed count whose records take at least `least` bytes each: false
  // for a negative count or one the bytes left cannot hold.
  bool Fits(int32_t count, uint64_t least) const {
    // Count and least are at most 2^31 and small, so the product fits in 64 bits without overflow.
    return count >= 0 && static_cast<uint64_t>(count) * least <= m_in.GetRemaining();
  }
  bool ReadCount(int32_t& count, uint64_t least) { return m_in.ReadInt32(count) && Fits(count, least); }
  float ReadFloat() {
    float value = 0.0f;
    m_in.ReadFloat(value);
    return value;
  }
  // No length check: callers first make sure enough bytes remain, as ReadBones does for its fixed
  // block.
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
  // The cursor for a block of `size` bytes, moved past it; null when fewer
  // remain.
  const uint8_t* TakeBlock(size_t size) {
    const uint8_t* block = m_in.GetCursor();
    // Skip takes an int, so larger sizes are refused before the cast.
    if (size > m_in.GetRemaining() || size > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        !m_in.Skip(static_cast<int>(size)))
      return nullptr;
    return block;
  }

  CPolFile& m_file;
  fileimage::CFileImageAnalyser m_in;
  // One vertex's weights as read, before they are cut to the kept few.
  std::vector<SPolWeight> m_weights;
};

bool CReader::Read() {
  std::string tag;
  int32_t version = 0;
  // Because version is compared as unsigned, a negative version becomes huge and is rejected along
  // with anything above kMaxVersion.
  if (!m_in.ReadCString(tag) || tag != pol::kTag || !m_in.ReadInt32(version) ||
      static_cast<uint32_t>(version) > static_cast<uint32_t>(pol::kMaxVersion))
    return false;
  m_file.version = version;
  // Recursive layout: a negative count fails here, unlike the old layout, which treats it as no
  // materials.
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
  // Bones are resolved only after all objects exist, since resolution also walks every vertex's
  // weights.
  return ReadObjects() && ReadBones() && ResolveBones();
}

bool CReader::ReadTextures(std::vector<SPolTexture>& textures) {
  const bool factors = m_file.version >= pol::kTextureFactorVersion;
  int32_t count = 0;
  // Each texture record is at least a NUL name and a kind, plus two floats when the version has
  // factors.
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
      // Without factors in the file, both factors default to 1.
      texture.factorA = texture.factorB = 1.0f;
    }
  }
  return true;
}

bool CReader::ReadOldMaterials() {
  int32_t count = 0;
  if (!m_in.ReadInt32(count))
    return false;
  // Zero or negative means no materials, not a failure.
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
    // Any nonzero count, even a negative one, marks the material multi while reading no
    // sub-materials.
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
  // Depth starts at 1 for top-level materials, so a chain of 65 nested levels fails.
  if (depth > CPolFile::kMaxMaterialDepth)
    return false;
  int32_t flag = 0;
  int32_t childCount = 0;
  if (!m_in.ReadCString(material.name) || !m_in.ReadInt32(flag) || !ReadTextures(material.textures) ||
      !m_in.ReadInt32(childCount))
    return false;
  material.multiMaterial = flag != 0;
  // Zero or negative child count ends the material with no children.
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
  // Each slot is at least its 4-byte marker; a count of zero or less reads no slots.
  if (slots > 0 && !Fits(slots, kMinSlot))
    return false;
  for (int32_t i = 0; i < slots; ++i) {
    int32_t marker = 0;
    if (!m_in.ReadInt32(marker))
      return false;
    // Empty slots add nothing, so objects holds only the filled slots, in file order.
    if (marker == pol::kEmptySlot)
      continue;
    if (marker != pol::kObjectSlot)
      return false;
    auto object = std::make_unique<SPolObject>();
    if (!ReadObject(*object))
      return false;
    // Versions 0 and 1 follow each object with a trailer that must be read to reach the next slot.
    if (m_file.version <= pol::kLegacyTrailerLastVersion && !ReadLegacyTrailer())
      return false;
    // Positions are already scaled, so the radius is in scaled units.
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
  // All UV sets are appended to one list; count is reused, so after the second call it holds set
  // 2's length.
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
  // Two layers need both a non-empty third UV set and a layer list.
  object.twoLayer = thirdUVCount > 0 && !layers.empty();
  if (!ReadFaces(object, thirdUVCount, colors, alphas, layers))
    return false;

  SortFacesByHeight(object.faces);
  return true;
}

// Faces in ascending lowest height, equal heights in file order.  Files
// mostly hold them in that order already; otherwise the faces move once,
// after their keys (height order, then file position) are sorted.
void SortFacesByHeight(std::vector<SPolFace>& faces) {
  // An early pass lets an already ordered list return without allocating.
  bool sorted = true;
  for (size_t i = 1; i < faces.size() && sorted; ++i)
    sorted = PolHeightOrder(faces[i - 1].lowestHeight) <= PolHeightOrder(faces[i].lowestHeight);
  if (sorted)
    return;
  std::vector<uint64_t> keys(faces.size());
  // The height order sits in the high half and the file position in the low half, so equal heights
  // keep file order. For example, heights 2, 1, 1 at positions 0, 1, 2 sort to 1, 2, 0.
  for (size_t i = 0; i < faces.size(); ++i)
    keys[i] = static_cast<uint64_t>(PolHeightOrder(faces[i].lowestHeight)) << 32 | i;
  std::sort(keys.begin(), keys.end());
  std::vector<SPolFace> ordered;
  ordered.reserve(faces.size());
  for (const uint64_t key : keys)
    ordered.push_back(std::move(faces[static_cast<size_t>(key & 0xFFFFFFFFu)]));
  faces.swap(ordered);
}

bool CReader::ReadVertices(SPolObject& object) {
  const bool shortWeights = m_file.version >= pol::kShortWeightVersion;
  int32_t count = 0;
  // Each vertex is at least 12 position bytes plus its weight count field (2 bytes from version 2,
  // otherwise 4).
  if (!ReadCount(count, 12 + (shortWeights ? 2 : 4)))
    return false;
  object.vertices.resize(static_cast<size_t>(count));
  const size_t countSize = shortWeights ? 2 : 4;
  const size_t weightSize = shortWeights ? pol::kShortWeightSize : pol::kLongWeightSize;
  for (SPolVertex& vertex : object.vertices) {
    const uint8_t* p = TakeBlock(12 + countSize);
    if (p == nullptr)
      return false;
    vertex.position = {PolLoadFloat(p) * m_file.unitScale, PolLoadFloat(p + 4) * m_file.unitScale,
                       PolLoadFloat(p + 8) * m_file.unitScale};
    // The short count is signed, so a high bit gives a negative count that Fits then rejects.
    const int32_t weightCount = shortWeights ? static_cast<int16_t>(p[12] | p[13] << 8) : PolLoadInt32(p + 12);
    if (!Fits(weightCount, weightSize))
      return false;
    const uint8_t* w = TakeBlock(static_cast<size_t>(weightCount) * weightSize);
    if (w == nullptr)
      return false;
    // This buffer is a member reused for each vertex, so its capacity carries over between
    // vertices.
    m_weights.resize(static_cast<size_t>(weightCount));
    float sum = 0.0f;
    for (SPolWeight& weight : m_weights) {
      weight = SPolWeight{};
      if (shortWeights) {
        weight.boneId = static_cast<int16_t>(w[0] | w[1] << 8);
        weight.weight = PolLoadFloat(w + 2);
      } else {
        weight.boneId = PolLoadInt32(w);
        weight.weight = PolLoadFloat(w + 4);
      }
      w += weightSize;
      sum += weight.weight;
    }
    // A sum inside 0.95 to 1.05 is kept as it is; otherwise the weights are scaled to sum to 1, so
    // 0.3 and 0.3 become 0.5 and 0.5. A sum of zero or less is left unscaled.
    if (sum > 0.0f && (sum < 0.95f || sum > 1.05f)) {
      const float inverse = 1.0f / sum;
      for (SPolWeight& weight : m_weights)
        weight.weight *= inverse;
    }
    // More weights than a vertex keeps: the heaviest (the first of equal
    // ones), summing to 1 again unless they sum to 0.
    if (m_weights.size() > kMaxPolVertexWeights) {
      // SortKey on the negated weight puts the heaviest first and NaN weights last. With 0.4, 0.2,
      // 0.2, 0.1, 0.1, the last 0.1 is dropped and the kept 0.9 is scaled back to 1.
      std::stable_sort(m_weights.begin(), m_weights.end(), [](const SPolWeight& a, const SPolWeight& b) {
        return SortKey(-a.weight) < SortKey(-b.weight);
      });
      m_weights.resize(kMaxPolVertexWeights);
      float kept = 0.0f;
      for (const SPolWeight& weight : m_weights)
        kept += weight.weight;
      if (kept != 0.0f) {
        const float inverse = 1.0f / kept;
        for (SPolWeight& weight : m_weights)
          weight.weight *= inverse;
      }
    }
    for (const SPolWeight& weight : m_weights)
      vertex.weights.push_back(weight);
  }
  return true;
}

// Appends count UV pairs to object.uvs and reports count back to the caller.
bool CReader::ReadUVSet(SPolObject& object, int32_t& count) {
  if (!ReadCount(count, 8))
    return false;
  const uint8_t* p = TakeBlock(static_cast<size_t>(count) * 8);
  if (p == nullptr)
    return false;
  // Reserving from the current size keeps earlier sets in place ahead of this one.
  object.uvs.reserve(object.uvs.size() + static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i, p += 8)
    object.uvs.push_back({PolLoadFloat(p), PolLoadFloat(p + 4)});
  return true;
}

bool CReader::ReadColors(std::vector<uint32_t>& colors) {
  const bool packed = m_file.version >= pol::kPackedColorVersion;
  int32_t count = 0;
  if (!ReadCount(count, packed ? 4 : 12))
    return false;
  colors.resize(static_cast<size_t>(count));
  if (packed) {
    const uint8_t* p = TakeBlock(static_cast<size_t>(count) * 4);
    if (p == nullptr)
      return false;
    for (uint32_t& color : colors) {
      // A packed word is stored as read, already in 0xAARRGGBB form.
      color = static_cast<uint32_t>(PolLoadInt32(p));
      p += 4;
    }
    return true;
  }
  // Unpacked colours are three floats per entry, with the alpha byte forced to 0xFF.
  for (uint32_t& color : colors) {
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
  // With zero bytes, data() may not point to storage, so the read is skipped.
  return count == 0 || m_in.ReadBytes(bytes.data(), count);
}

bool CReader::ReadFaces(SPolObject& object, int32_t thirdUVCount, const std::vector<uint32_t>& colors,
                        const std::vector<uint8_t>& alphas, const std::vector<uint8_t>& layers) {
  const bool hasThirdUV = thirdUVCount > 0;
  // Each optional index triple adds 12 bytes. Base 76 is three vertex, three UV1 and three colour
  // indices (36), nine normal floats (36) and the sub-material (4). Second UV plus alphas gives
  // 100.
  const int groups = (object.hasSecondUV ? 1 : 0) + (hasThirdUV ? 1 : 0) + (alphas.empty() ? 0 : 1) +
                     (layers.empty() ? 0 : 1);
  const size_t faceSize = static_cast<size_t>(pol::kFaceBaseSize + pol::kFaceGroupSize * groups);
  int32_t count = 0;
  if (!ReadCount(count, faceSize))
    return false;
  object.faces.resize(static_cast<size_t>(count));
  const auto inList = [](int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; };
  for (SPolFace& face : object.faces) {
    const uint8_t* p = TakeBlock(faceSize);
    if (p == nullptr)
      return false;
    // Reads three int32 indices and advances the shared block pointer, so triples must be taken in
    // file order.
    const auto take = [&p](int32_t(&indices)[3]) {
      for (int32_t& index : indices) {
        index = PolLoadInt32(p);
        p += 4;
      }
    };
    take(face.vertices);
    take(face.uv1);
    if (object.hasSecondUV)
      take(face.uv2);
    if (hasThirdUV)
      take(face.uv3);
    // The colour triple is always present in the record, even when the colour list is empty.
    int32_t colorIndex[3], alphaIndex[3] = {}, layerIndex[3] = {};
    take(colorIndex);
    if (!alphas.empty())
      take(alphaIndex);
    if (!layers.empty())
      take(layerIndex);
    for (math3d::S3D& normal : face.normals) {
      normal = {PolLoadFloat(p), PolLoadFloat(p + 4), PolLoadFloat(p + 8)};
      p += 12;
    }
    face.subMaterial = PolLoadInt32(p);

    // Indices are checked before any list is read through them. Every UV index is checked against
    // the whole combined UV list.
    for (int k = 0; k < 3; ++k) {
      if (!inList(face.vertices[k], object.vertices.size()) || !inList(face.uv1[k], object.uvs.size()) ||
          (object.hasSecondUV && !inList(face.uv2[k], object.uvs.size())) ||
          (hasThirdUV && !inList(face.uv3[k], object.uvs.size())))
        return false;
      // With no colour list, a vertex is opaque white.
      uint32_t color = 0xFFFFFFFFu;
      if (!colors.empty()) {
        if (!inList(colorIndex[k], colors.size()))
          return false;
        color = colors[static_cast<size_t>(colorIndex[k])];
      }
      if (!alphas.empty()) {
        if (!inList(alphaIndex[k], alphas.size()))
          return false;
        // An alpha entry replaces only the top byte of the colour.
        color = (color & 0x00FFFFFFu) | static_cast<uint32_t>(alphas[static_cast<size_t>(alphaIndex[k])]) << 24;
      }
      if (!layers.empty()) {
        if (!inList(layerIndex[k], layers.size()))
          return false;
        face.layers[k] = layers[static_cast<size_t>(layerIndex[k])];
      }
      face.colors[k] = color;
    }
    // The vertex indices have been checked above, so these lookups are in range.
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
  // Each discarded record is at least its marker plus an object's name and five counts.
  if (count > 0 && !Fits(count, kMinLegacyRecord))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t recordMarker = 0;
    if (!m_in.ReadInt32(recordMarker) || recordMarker != pol::kLegacyRecordMarker)
      return false;
    // The records are parsed only to move the cursor past them; their contents are dropped.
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
    // The 36 fixed bytes are id, parentId, three position floats and four rotation floats, read
    // next without checks.
    if (!m_in.ReadCString(bone.name) || m_in.GetRemaining() < static_cast<size_t>(pol::kBoneFixedSize))
      return false;
    bone.id = ReadInt();
    bone.parentId = ReadInt();
    const math3d::S3D position = ReadVector3Unchecked(m_in);
    bone.position = {position.x * m_file.unitScale, position.y * m_file.unitScale, position.z * m_file.unitScale};
    // The file stores w first; SQuaternion holds it last.
    bone.rotation.w = ReadFloat();
    bone.rotation.x = ReadFloat();
    bone.rotation.y = ReadFloat();
    bone.rotation.z = ReadFloat();
    m_file.bones.push_back(std::move(bone));
  }
  return true;
}

bool CReader::ResolveBones() {
  // The first bone of each ID: (ID, position) pairs in ascending order,
  // searched by halving.
  std::vector<std::pair<int32_t, int32_t>> byId;
  byId.reserve(m_file.bones.size());
  for (size_t i = 0; i < m_file.bones.size(); ++i)
    byId.emplace_back(m_file.bones[i].id, static_cast<int32_t>(i));
  std::sort(byId.begin(), byId.end());
  const auto find = [&byId](int32_t id) {
    // Searching for (id, INT_MIN) finds the first pair with that ID; the pairs are sorted by
    // position, so this is the earliest such bone. For IDs 7, 3, 7 at positions 0, 1, 2, ID 7
    // resolves to 0.
    const auto it = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, std::numeric_limits<int32_t>::min()));
    return it == byId.end() || it->first != id ? -1 : it->second;
  };
  for (SPolBone& bone : m_file.bones)
    bone.parentIndex = find(bone.parentId);
  // Only a file with bones requires weights; the report ends the read before any weight gets its
  // bone index.
  if (!m_file.bones.empty()) {
    for (const auto& object : m_file.objects)
      for (const SPolVertex& vertex : object->vertices)
        if (vertex.weights.empty())
          return ReportError(SJIS("ボーンが存在するPOLデータにおいて、ボーン関連づけが存在しない頂点が含まれていました\n\n"
                                  "オブジェクト名 = [") +
                             object->name + "]");
  }
  // A weight whose ID matches no bone keeps boneIndex -1.
  for (const auto& object : m_file.objects)
    for (SPolVertex& vertex : object->vertices)
      for (SPolWeight& weight : vertex.weights)
        weight.boneIndex = find(weight.boneId);
  return true;
}

}  // namespace

bool CPolFile::Read(const uint8_t* data, size_t size) {
  // Earlier records are dropped first; unitScale and version are not reset, and unitScale must be
  // set by the caller before reading.
  materials.clear();
  objects.clear();
  bones.clear();
  largestSquaredRadius = 0.0f;
  // Null data fails after the records are cleared, so the file is then empty.
  if (data == nullptr)
    return false;
  return CReader(*this, data, size).Read();
}

}  // namespace sealengine
