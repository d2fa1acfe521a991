/*
 * Builds a renderable model from a parsed polygon file: materials with their textures, bones,
 * positions, a shared table of normal records, and objects that hold triangle lists. Build runs
 * its steps in a fixed order: it reads materials, converts objects in material order, computes
 * tangents when any material has a normal map, applies extra data, doubles both-sided objects and
 * counts triangles. It then packs eligible textures into atlas materials, sorts, optionally
 * merges, and builds the height grid. CNormalIndex removes duplicate normal records while objects
 * are converted and doubled, so equal corners share one index. ReapplyExtraData undoes the
 * doubling and the settings, then runs the later steps again on the built objects.
 */
#include "scene3d/resources/polydata.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>

#include "base/format/format.h"
#include "base/sjis.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/polformat.h"
#include "scene3d/resources/textureatlas.h"

namespace sealengine {

namespace {

// Name markers such as "(sprite)" are matched with a plain substring search, so their case must
// match exactly, but they may sit anywhere in the name.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Texture files lie in the model's folder: folder + "\" + file (no second
// backslash when the folder ends in one).
std::string TexturePath(const std::string& folder, const std::string& file) {
  // An empty file name gives an empty path, which LoadMaterialTextures reads as no light map or no
  // normal map.
  if (file.empty())
    return {};
  if (!folder.empty() && folder.back() == '\\')
    return folder + file;
  return folder + "\\" + file;
}

// Everything before the last backslash; empty without one.
std::string FolderOf(const std::string& path) {
  // Example: "models\car\car.pol" gives "models\car"; "car.pol" gives an empty string.
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Floats are compared exactly, so -0 and +0 count as equal and any NaN component makes two records
// differ; the normal index depends on both facts.
bool SameNormal(const SPolyDataNormal& a, const SPolyDataNormal& b) {
  return a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z &&
         a.position == b.position && a.sourceObject == b.sourceObject && a.subMaterialKey == b.subMaterialKey;
}


math3d::S3D PolyNormalised(const math3d::S3D& v) {
  // A zero-length vector comes back unchanged instead of being divided by zero; ComputeTangents
  // relies on getting zero back.
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f)
    return v;
  return {v.x / length, v.y / length, v.z / length};
}

std::unique_ptr<CPolyDataMaterial> MakeMaterial(const SPolMaterial& source) {
  // Deep-copies the material tree; a null sub-material at any depth makes the whole result null,
  // so the caller gets either the full tree or nothing.
  auto material = std::make_unique<CPolyDataMaterial>();
  material->name = source.name;
  material->multiMaterial = source.multiMaterial ? 1 : 0;
  // Texture entries without a file name are dropped here, so later lookups by kind never find
  // them.
  for (const SPolTexture& texture : source.textures)
    if (!texture.fileName.empty())
      material->textures.push_back(texture);
  // The sprite flag comes only from the material's name marker; MakeObjects passes it on to each
  // object it creates.
  material->sprite = Contains(source.name, "(sprite)");
  for (const auto& child : source.subMaterials) {
    if (!child)
      return nullptr;
    std::unique_ptr<CPolyDataMaterial> made = MakeMaterial(*child);
    if (!made)
      return nullptr;
    material->children.push_back(std::move(made));
  }
  return material;
}

bool LoadMaterialTextures(CPolyDataMaterial& material, const std::string& folder, CGameTextureCache& cache) {
  // Clears what an earlier call left, so a repeated load starts from an empty list and no maps.
  material.textureList.clear();
  material.lightMap.reset();
  material.normalMap.reset();
  const std::string colour = TexturePath(folder, material.GetTextureFile(pol::kTextureColor));
  const std::string alpha = TexturePath(folder, material.GetTextureFile(pol::kTextureAlphaMap));
  CGameTextureList list;
  // The colour and alpha files load together as one list of frames; a failure here returns false
  // without a message of its own.
  if (!list.Load(colour, alpha, cache))
    return false;
  material.textureList = list.GetFrames();

  const std::string lightMap = TexturePath(folder, material.GetTextureFile(pol::kTextureLightMap));
  if (!lightMap.empty()) {
    // A light map is optional, but once one is named, a failure to load it fails the material, and
    // the result of ReportError is returned.
    material.lightMap = cache.Get(lightMap, "");
    if (!material.lightMap)
      return ReportError(
          common::FormatString(SJIS("ライトマップテクスチャ【 %s 】\nの読み込みに失敗しました"), lightMap.c_str()));
  }
  const std::string normal = TexturePath(folder, material.GetTextureFile(pol::kTextureNormalMap));
  if (!normal.empty()) {
    // The second normal file is optional and is passed along even when its path is empty.
    const std::string second = TexturePath(folder, material.GetTextureFile(pol::kTextureNormalSecond));
    material.normalMap = cache.GetNormal(normal, second);
    if (!material.normalMap) {
      if (!second.empty())
        return ReportError(common::FormatString(SJIS("法線テクスチャ【 %s / %s 】\nの読み込みに失敗しました"),
                                                normal.c_str(), second.c_str()));
      return ReportError(common::FormatString(SJIS("法線テクスチャ【 %s 】\nの読み込みに失敗しました"), normal.c_str()));
    }
  }
  // Sub-materials load from the same folder; null slots are skipped, and the first failure stops
  // the walk.
  for (const auto& child : material.children)
    if (child && !LoadMaterialTextures(*child, folder, cache))
      return false;
  return true;
}

bool HasNormalTexture(const CPolyDataMaterial& material) {
  // True when this material or any sub-material at any depth has a normal map; Build uses this to
  // decide whether tangents are needed.
  if (material.normalMap)
    return true;
  for (const auto& child : material.children)
    if (child && HasNormalTexture(*child))
      return true;
  return false;
}

}  // namespace

// ---- the normal table's index ------------------------------------------------------

// Finds the first normal record equal to a given one, as a search of the
// table from its start would, without walking the table.  Equal records
// share their position, so each position keeps the chain of its records in
// table order, and a search walks only that chain.  A position with more
// records than kChainLimit (a hub of many faces with their own normals)
// moves them to a hash index on the six values (-0 and +0 alike, as they
// compare equal), so no search is long.  A record holding a NaN equals
// nothing: it is appended and never indexed.
class CPolyData::CNormalIndex {
public:
  // The index of the normals already there: the first of equal records is
  // the one found.
  CNormalIndex(std::vector<SPolyDataNormal>& normals, const std::vector<SPolyDataPosition>& positions)
      : m_normals(normals), m_positions(positions) {
    // m_next gets one slot per record, duplicates included. A later duplicate is never inserted,
    // so it stays reachable by its index, but Find never returns it.
    m_next.assign(normals.size(), -1);
    for (size_t i = 0; i < normals.size(); ++i)
      if (Indexable(normals[i]) && Find(normals[i]) < 0)
        Insert(static_cast<int32_t>(i));
  }

  // Returns the index of the earliest equal record, or appends the record and returns the new
  // index; with 10 records and no match the result is 10. A record holding a NaN is appended on
  // every call.
  int32_t FindOrAdd(const SPolyDataNormal& record) {
    const bool indexable = Indexable(record);
    if (indexable) {
      const int32_t found = Find(record);
      if (found >= 0)
        return found;
    }
    const int32_t index = static_cast<int32_t>(m_normals.size());
    m_normals.push_back(record);
    m_next.push_back(-1);
    if (indexable)
      Insert(index);
    return index;
  }

private:
  static constexpr uint32_t kChainLimit = 16;
  static constexpr uint32_t kHashed = UINT32_MAX;  // a chain's length once hashed

  struct SChain {
    int32_t first = -1;
    int32_t last = -1;
    uint32_t length = 0;
  };

  static bool Indexable(const SPolyDataNormal& r) {
    return !std::isnan(r.normal.x) && !std::isnan(r.normal.y) && !std::isnan(r.normal.z);
  }

  // The chain of the record's position; null for a position outside the
  // table (searched through the hash) or one already hashed.
  SChain* ChainOf(int32_t position) {
    // A position out of range has no chain, so its records go to the hash. m_chains grows lazily
    // to the current size of positions, because ConvertObject appends positions after the index is
    // made.
    if (position < 0 || static_cast<size_t>(position) >= m_positions.size())
      return nullptr;
    if (static_cast<size_t>(position) >= m_chains.size())
      m_chains.resize(m_positions.size());
    SChain& chain = m_chains[static_cast<size_t>(position)];
    // kHashed marks a position whose records moved into the hash; its old links stay in place but
    // are no longer read.
    return chain.length == kHashed ? nullptr : &chain;
  }

  // The index of an equal record, or -1.
  int32_t Find(const SPolyDataNormal& record) {
    if (const SChain* chain = ChainOf(record.position)) {
      for (int32_t index = chain->first; index >= 0; index = m_next[static_cast<size_t>(index)])
        if (SameNormal(m_normals[static_cast<size_t>(index)], record))
          return index;
      return -1;
    }
    // An empty hash means no record outside the chains has been stored yet.
    return m_hash.empty() ? -1 : FindHashed(record);
  }

  // Adds the record at `index`, known not to be there yet.
  void Insert(int32_t index) {
    SChain* chain = ChainOf(m_normals[static_cast<size_t>(index)].position);
    if (chain == nullptr) {
      InsertHashed(index);
      return;
    }
    // Appending at the tail keeps each chain in table order, so the first match Find meets is the
    // earliest record.
    if (chain->last >= 0)
      m_next[static_cast<size_t>(chain->last)] = index;
    else
      chain->first = index;
    chain->last = index;
    // Example: the 17th record at one position pushes the length to 17, over the limit of 16. All
    // 17 records, the new one included, go into the hash, and the chain is retired.
    if (++chain->length <= kChainLimit)
      return;
    for (int32_t i = chain->first; i >= 0; i = m_next[static_cast<size_t>(i)])
      InsertHashed(i);
    chain->length = kHashed;
  }

  // ---- the hash index of long chains ----

  static uint64_t Bits(float value) {
    // Since -0.0f == 0.0f is true, this assignment turns a negative zero into a positive one
    // before its bits are read, which matches SameNormal.
    if (value == 0.0f)
      value = 0.0f;  // -0 hashes as +0
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
  }
  static uint64_t Hash(const SPolyDataNormal& r) {
    // The hash mixes the same six values that SameNormal compares, so equal records always hash
    // alike.
    uint64_t h = Bits(r.normal.x);
    const auto mix = [&h](uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(Bits(r.normal.y));
    mix(Bits(r.normal.z));
    mix(static_cast<uint32_t>(r.position));
    mix(static_cast<uint32_t>(r.sourceObject));
    mix(static_cast<uint32_t>(r.subMaterialKey));
    // Slot reads only the top bits; this final multiplication carries the lower bits up into them.
    return h * 0x9E3779B97F4A7C15ull;
  }
  // m_shift is 64 minus log2 of the table size, so the result is always a valid slot; 16 slots
  // give a shift of 60 and slots 0 to 15.
  size_t Slot(uint64_t hash) const { return static_cast<size_t>(hash >> m_shift); }

  int32_t FindHashed(const SPolyDataNormal& record) const {
    const size_t mask = m_hash.size() - 1;
    // Linear probing stops at the first empty slot; the table is kept at most half full, so an
    // empty slot always exists.
    for (size_t slot = Slot(Hash(record));; slot = (slot + 1) & mask) {
      const int32_t index = m_hash[slot];
      if (index < 0)
        return -1;
      if (SameNormal(m_normals[static_cast<size_t>(index)], record))
        return index;
    }
  }

  void InsertHashed(int32_t index) {
    // Example: with 8 records in 16 slots, a 9th gives 18 > 16, so the table first grows to 32
    // slots. The first call, on an empty table, creates 16 slots.
    if ((m_hashCount + 1) * 2 > m_hash.size())
      Grow(m_hashCount + 1);
    Place(index);
    ++m_hashCount;
  }

  void Place(int32_t index) {
    const size_t mask = m_hash.size() - 1;
    size_t slot = Slot(Hash(m_normals[static_cast<size_t>(index)]));
    while (m_hash[slot] >= 0)
      slot = (slot + 1) & mask;
    m_hash[slot] = index;
  }

  // Room for at least `count` records at half load.
  void Grow(size_t count) {
    // Picks the smallest power of two, starting at 16, that holds count records at half load; a
    // count of 9 needs 18, which gives 32 slots and 5 bits.
    size_t capacity = 16;
    int bits = 4;
    while (capacity < count * 2) {
      capacity *= 2;
      ++bits;
    }
    // The table never shrinks.
    if (capacity <= m_hash.size())
      return;
    // The new empty table is swapped in and the shift is set before the old entries are placed
    // again, because Place reads both.
    std::vector<int32_t> old(capacity, -1);
    old.swap(m_hash);
    m_shift = 64 - bits;
    for (int32_t index : old)
      if (index >= 0)
        Place(index);
  }

  // These refer to the CPolyData's own normals and positions; FindOrAdd appends to the normals.
  std::vector<SPolyDataNormal>& m_normals;
  const std::vector<SPolyDataPosition>& m_positions;
  std::vector<SChain> m_chains;  // by position
  std::vector<int32_t> m_next;   // by record: the next record of its chain, -1 at the end
  // Indices into the normals by hash, linear probing; -1 is empty.
  std::vector<int32_t> m_hash;
  // The number of records in m_hash; it decides when the table grows.
  size_t m_hashCount = 0;
  // 60 matches the 16-slot table that the first Grow creates.
  int m_shift = 60;
};

// ---- materials ----------------------------------------------------------------------

std::string CPolyDataMaterial::GetTextureFile(int32_t kind) const {
  // The first texture of the requested kind wins; the result is an empty string when there is
  // none.
  for (const SPolTexture& texture : textures)
    if (texture.kind == kind)
      return texture.fileName;
  return {};
}

CPolyDataMaterial* CPolyData::FindMaterial(int32_t number, int32_t subMaterial) const {
  // An unknown number gives null. A material without children is returned for any sub-material
  // number. With children, an in-range non-null child is returned, and otherwise the first child,
  // which may itself be null.
  const auto found = materials.find(number);
  if (found == materials.end())
    return nullptr;
  CPolyDataMaterial* material = found->second.get();
  if (material->children.empty())
    return material;
  if (subMaterial >= 0 && static_cast<size_t>(subMaterial) < material->children.size() &&
      material->children[static_cast<size_t>(subMaterial)])
    return material->children[static_cast<size_t>(subMaterial)].get();
  return material->children.front().get();
}

void ResetObjectSettings(CPolyDataObject& object, bool materialSprite) {
  const std::string& name = object.name;
  // Defaults come from name markers: "(nomakeshadow)" and "(nolighting)" turn features off, while
  // "(alpha)", "(env)", "(both)" and "(sprite)" turn them on. This runs when an object is created
  // and again in ReapplyExtraData, so extra data always lands on these defaults.
  object.sprite = materialSprite || Contains(name, "(sprite)");
  object.skyDome = false;
  object.shadowDraw = true;
  object.shadowDrawValue = 1.0f;
  object.shadowCast = !Contains(name, "(nomakeshadow)");
  object.lighting = !Contains(name, "(nolighting)");
  object.alphaBlend = Contains(name, "(alpha)");
  object.environmentMap = Contains(name, "(env)");
  object.bothSided = Contains(name, "(both)");
  object.depthWrite = true;
  object.parallaxScale = 0.1f;
  object.reliefScale = 0.1f;
  object.scroll[0] = object.scroll[1] = 0.0f;
  object.specularColor[0] = object.specularColor[1] = object.specularColor[2] = 1.0f;
  object.specularColor[3] = 0.0f;
  object.specularStrength = 0.0f;
  object.heightCollision = false;
  object.blendMode = 0;
  object.mergeAllowed = true;
}

// ---- the build ------------------------------------------------------------------------

bool CPolyData::Build(const uint8_t* data, size_t size, IEXTreeReader* tree, const std::string& path,
                      CGameTextureCache& textures, CResourceManager& manager, ISurfaceFactory* surfaceFactory,
                      IGraph* graph, bool merge) {
  // Every output is cleared first, so each build starts empty; building the grid from an empty
  // list empties it.
  heightGrid.Build({});
  tangents.clear();
  bones.clear();
  objects.clear();
  positions.clear();
  normals.clear();
  materials.clear();
  motions.clear();
  sourcePath = path;

  CPolFile pol;
  pol.unitScale = kUnitScale;
  if (!pol.Read(data, size))
    return false;
  boundingRadius = std::sqrt(pol.largestSquaredRadius);
  // Materials load before the objects are converted, because conversion looks at a material's
  // children to split faces by sub-material.
  if (!ReadMaterials(pol, textures))
    return false;
  for (const SPolBone& bone : pol.bones)
    bones.push_back({bone.name, bone.parentIndex, bone.rotation, bone.position});

  // Objects grouped by ascending material number, file order within a group.
  std::vector<size_t> order(pol.objects.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // A null object fails the build before the sort can read its materialIndex.
  for (const auto& object : pol.objects)
    if (!object)
      return false;
  // The stable sort keeps file order among objects with the same material number, so positions and
  // normals are appended grouped by material.
  std::stable_sort(order.begin(), order.end(), [&pol](size_t a, size_t b) {
    return pol.objects[a]->materialIndex < pol.objects[b]->materialIndex;
  });
  // A single index serves the whole build, shared by conversion and doubling, so records added by
  // one are found by the other.
  CNormalIndex normalIndex(normals, positions);
  for (const size_t index : order)
    if (!ConvertObject(pol, index, normalIndex))
      return false;

  // Tangents are computed only when some material at any depth has a normal map; otherwise
  // tangents stays empty.
  bool normalMapped = false;
  for (const auto& [number, material] : materials)
    normalMapped = normalMapped || HasNormalTexture(*material);
  if (normalMapped)
    ComputeTangents();
  // The order of extra data, then doubling, then counting matches ReapplyExtraData, so doubling
  // sees the settings that ApplyExtraData leaves.
  ApplyExtraData(tree);
  DoubleBothSided(normalIndex);
  CountTriangles();
  // Combining runs on the doubled triangles, so back faces get atlas coordinates too; sorting and
  // merging come later, so they work on the new material numbers.
  if (!CombineTextures(manager, surfaceFactory, graph, textures.GetReductionLevel()))
    return false;
  SortObjects();
  if (merge)
    MergeObjects();
  return BuildHeightGrid();
}

bool CPolyData::ReadMaterials(const CPolFile& pol, CGameTextureCache& textures) {
  // Texture paths are resolved against the folder of the model file.
  const std::string folder = FolderOf(sourcePath);
  for (size_t i = 0; i < pol.materials.size(); ++i) {
    if (!pol.materials[i])
      return false;
    std::unique_ptr<CPolyDataMaterial> material = MakeMaterial(*pol.materials[i]);
    if (!material || !LoadMaterialTextures(*material, folder, textures))
      return false;
    // The material number is its index in the file, which is what an object's materialIndex refers
    // to.
    materials.try_emplace(static_cast<int32_t>(i), std::move(material));
  }
  return true;
}

bool CPolyData::ConvertObject(const CPolFile& pol, size_t index, CNormalIndex& normalIndex) {
  if (index >= pol.objects.size() || !pol.objects[index])
    return false;
  const SPolObject& source = *pol.objects[index];
  const auto top = materials.find(source.materialIndex);
  // Only a material that exists and has sub-materials makes face.subMaterial matter.
  const bool multi = top != materials.end() && !top->second->children.empty();

  // This object's vertices are appended after those of earlier objects; face vertex indices are
  // offset by base.
  const size_t base = positions.size();
  positions.resize(base + source.vertices.size());
  for (size_t v = 0; v < source.vertices.size(); ++v) {
    const SPolVertex& vertex = source.vertices[v];
    SPolyDataPosition& position = positions[base + v];
    position.point = vertex.position;
    for (const SPolWeight& weight : vertex.weights) {
      position.bones.push_back(weight.boneIndex);
      position.weights.push_back(weight.weight);
    }
  }

  // One triangle list per sub-material key (one key, 0, when the material
  // has no children), keys ascending: the faces are counted per key first,
  // so every list is sized once; an object without faces makes no list.
  std::vector<int32_t> keys;
  std::vector<size_t> counts;
  if (multi) {
    // The map yields the keys in ascending order with their counts; faces with keys 2, 0, 2 give
    // keys {0, 2} and counts {1, 2}.
    std::map<int32_t, size_t> perKey;
    for (const SPolFace& face : source.faces)
      ++perKey[face.subMaterial];
    for (const auto& [key, count] : perKey) {
      keys.push_back(key);
      counts.push_back(count);
    }
  } else if (!source.faces.empty()) {
    keys.push_back(0);
    counts.push_back(source.faces.size());
  }
  std::vector<std::vector<SPolyDataTriangle>> lists(keys.size());
  for (size_t i = 0; i < lists.size(); ++i)
    lists[i].reserve(counts[i]);

  const auto inList = [](int32_t i, size_t count) { return i >= 0 && static_cast<size_t>(i) < count; };
  size_t list = 0;
  for (const SPolFace& face : source.faces) {
    const int32_t key = multi ? face.subMaterial : 0;
    // Neighbouring faces usually share a key, so the search is skipped while the key repeats;
    // lower_bound always finds the key, because every face's key was counted.
    if (keys[list] != key)
      list = static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
    SPolyDataTriangle triangle;
    for (int c = 0; c < 3; ++c) {
      // Corners are read in the order 2, 1, 0, which reverses each face's winding.
      const int k = 2 - c;
      SPolyDataCorner& corner = triangle.corners[c];
      // Any vertex or UV index out of range fails the whole build.
      if (!inList(face.vertices[k], source.vertices.size()))
        return false;
      corner.position = static_cast<int32_t>(base) + face.vertices[k];
      // The record carries the position, the file object index and the key, so corners share a
      // normal index only when all of these and the normal match.
      corner.normal = normalIndex.FindOrAdd({face.normals[k], corner.position, static_cast<int32_t>(index), key});
      const int32_t* sets[3] = {face.uv1, face.uv2, face.uv3};
      for (int s = 0; s < 3; ++s) {
        if (!inList(sets[s][k], source.uvs.size()))
          return false;
        const SPolUV& uv = source.uvs[static_cast<size_t>(sets[s][k])];
        corner.uv[s][0] = uv.u;
        // v is shifted by one; a source v of -0.25 becomes 0.75.
        corner.uv[s][1] = uv.v + 1.0f;
      }
      corner.color = face.colors[k];
      corner.layer = face.layers[k];
    }
    lists[list].push_back(triangle);
  }
  for (size_t i = 0; i < lists.size(); ++i)
    if (!MakeObjects(source, source.materialIndex, keys[i], std::move(lists[i])))
      return false;
  return true;
}

bool CPolyData::MakeObjects(const SPolObject& source, int32_t material, int32_t key,
                            std::vector<SPolyDataTriangle>&& triangles) {
  // A key with no matching non-null child falls back to sub-material 0; a material without
  // children keeps the key as given.
  int32_t subMaterial = key;
  const auto top = materials.find(material);
  if (top != materials.end() && !top->second->children.empty()) {
    const auto& children = top->second->children;
    if (key < 0 || static_cast<size_t>(key) >= children.size() || !children[static_cast<size_t>(key)])
      subMaterial = 0;
  }
  const CPolyDataMaterial* found = FindMaterial(material, subMaterial);
  const bool materialSprite = found != nullptr && found->sprite;

  // Bones are counted with one mark per bone of the skeleton; indices that
  // name no bone stay out of bone lists.
  std::vector<uint8_t> used(bones.size(), 0);
  std::vector<int32_t> list;
  std::unique_ptr<CPolyDataObject> object;
  const auto start = [&] {
    // Clearing only the marks of the previous list readies used for the next object without
    // touching every bone.
    object = std::make_unique<CPolyDataObject>();
    object->name = source.name;
    object->material = material;
    object->subMaterial = subMaterial;
    object->secondUV = source.hasSecondUV;
    object->twoLayer = source.twoLayer;
    object->collision = source.name == "collision";
    ResetObjectSettings(*object, materialSprite);
    for (const int32_t bone : list)
      used[static_cast<size_t>(bone)] = 0;
    list.clear();
  };
  // The current object takes triangles [first, end) in one go when it ends.
  size_t first = 0;
  const auto finish = [&](size_t end) {
    // An object of all the triangles (no split) takes the list itself.
    if (first == 0 && end == triangles.size())
      object->triangles = std::move(triangles);
    else
      object->triangles.assign(triangles.begin() + static_cast<ptrdiff_t>(first),
                               triangles.begin() + static_cast<ptrdiff_t>(end));
    first = end;
    // Bones are stored sorted, which UnionSize and set_union in MergeObjects require.
    std::sort(list.begin(), list.end());
    object->bones = list;
    objects.push_back(std::move(object));
  };
  const auto isBone = [this](int32_t bone) { return bone >= 0 && static_cast<size_t>(bone) < bones.size(); };

  start();
  std::vector<int32_t> added;
  for (size_t i = 0; i < triangles.size(); ++i) {
    const SPolyDataTriangle& triangle = triangles[i];
    // added collects, once each, this triangle's bones that are not yet in the object, skipping
    // indices outside the skeleton.
    added.clear();
    for (const SPolyDataCorner& corner : triangle.corners) {
      if (corner.position < 0 || static_cast<size_t>(corner.position) >= positions.size())
        return false;
      for (const int32_t bone : positions[static_cast<size_t>(corner.position)].bones)
        if (isBone(bone) && !used[static_cast<size_t>(bone)] &&
            std::find(added.begin(), added.end(), bone) == added.end())
          added.push_back(bone);
    }
    // A triangle never splits: when its new bones do not fit, the object
    // ends before it (a triangle of its own always fits).
    if (list.size() + added.size() > static_cast<size_t>(boneLimit) && i > first) {
      finish(i);
      start();
    }
    for (const int32_t bone : added) {
      used[static_cast<size_t>(bone)] = 1;
      list.push_back(bone);
    }
  }
  // The last object always ends here, taking everything from first to the end of the list.
  finish(triangles.size());
  return true;
}

void CPolyData::ComputeTangents() {
  // Tangents are kept per position, summed over every triangle that uses the position, and
  // normalised at the end.
  tangents.assign(positions.size(), math3d::S3D{});
  for (const auto& object : objects)
    for (const SPolyDataTriangle& triangle : object->triangles) {
      const math3d::S3D& p0 = positions[static_cast<size_t>(triangle.corners[0].position)].point;
      const math3d::S3D& p1 = positions[static_cast<size_t>(triangle.corners[1].position)].point;
      const math3d::S3D& p2 = positions[static_cast<size_t>(triangle.corners[2].position)].point;
      const float vA = triangle.corners[0].uv[0][1];
      const float vB = triangle.corners[1].uv[0][1];
      const float vC = triangle.corners[2].uv[0][1];
      const math3d::S3D e1 = Sub(p1, p0);
      const math3d::S3D e2 = Sub(p2, p0);
      // Built from the two edges weighted by the primary UV's v differences: t = e1 * (vC - vA) -
      // e2 * (vB - vA).
      math3d::S3D t{e1.x * (vC - vA) - e2.x * (vB - vA), e1.y * (vC - vA) - e2.y * (vB - vA),
                    e1.z * (vC - vA) - e2.z * (vB - vA)};
      // A zero tangent, for example when all three corners share the same v, becomes +X before
      // summing, so such triangles still add a unit vector.
      t = t.x == 0.0f && t.y == 0.0f && t.z == 0.0f ? math3d::S3D{1.0f, 0.0f, 0.0f} : PolyNormalised(t);
      for (const SPolyDataCorner& corner : triangle.corners) {
        math3d::S3D& sum = tangents[static_cast<size_t>(corner.position)];
        sum = {sum.x + t.x, sum.y + t.y, sum.z + t.z};
      }
    }
  for (math3d::S3D& tangent : tangents) {
    tangent = PolyNormalised(tangent);
    // After normalising, the length is 1, 0 or NaN; the negated test replaces both 0 and NaN with
    // +X, as when two opposite tangents cancel.
    if (!(tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z >= 0.25f))
      tangent = {1.0f, 0.0f, 0.0f};
  }
}

void CPolyData::DoubleBothSided(CNormalIndex& normalIndex) {
  for (const auto& object : objects) {
    if (!object->bothSided)
      continue;
    std::vector<SPolyDataTriangle>& triangles = object->triangles;
    // Only the first count triangles are mirrored, so the object ends up with its fronts followed
    // by their backs in the same order; MergeObjects and ReapplyExtraData depend on this layout.
    const size_t count = triangles.size();
    triangles.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
      // The triangle is taken by value, so growing the vector cannot invalidate it.
      SPolyDataTriangle triangle = triangles[i];
      for (SPolyDataCorner& corner : triangle.corners) {
        SPolyDataNormal record = normals[static_cast<size_t>(corner.normal)];
        record.normal = {-record.normal.x, -record.normal.y, -record.normal.z};
        // Negated records equal earlier flipped ones, so doubling again after ReapplyExtraData
        // reuses them instead of appending.
        corner.normal = normalIndex.FindOrAdd(record);
      }
      // Swapping two corners reverses the winding, so the back side faces the other way.
      std::swap(triangle.corners[1], triangle.corners[2]);
      triangles.push_back(triangle);
    }
  }
}

void CPolyData::CountTriangles() {
  size_t count = 0;
  for (const auto& object : objects)
    count += object->triangles.size();
  // The sum is clamped so that it fits into the 32-bit field.
  triangleCount = static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
}

void CPolyData::SortObjects() {
  // Objects are ordered by material, then sub-material, then opaque before alpha-blended, then
  // non-sprites before sprites; the stable sort keeps conversion order among equal objects.
  std::stable_sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
    if (a->material != b->material)
      return a->material < b->material;
    if (a->subMaterial != b->subMaterial)
      return a->subMaterial < b->subMaterial;
    if (a->alphaBlend != b->alphaBlend)
      return !a->alphaBlend;
    return !a->sprite && b->sprite;
  });
}

namespace {

bool SameSettings(const CPolyDataObject& a, const CPolyDataObject& b) {
  // Every compared setting must match; mergeAllowed, the name and the bones are not compared here.
  return a.material == b.material && a.subMaterial == b.subMaterial && a.secondUV == b.secondUV &&
         a.twoLayer == b.twoLayer && a.sprite == b.sprite && a.skyDome == b.skyDome && a.shadowDraw == b.shadowDraw &&
         a.shadowDrawValue == b.shadowDrawValue && a.depthWrite == b.depthWrite &&
         a.parallaxScale == b.parallaxScale && a.reliefScale == b.reliefScale && a.scroll[0] == b.scroll[0] &&
         a.scroll[1] == b.scroll[1] && a.specularColor[0] == b.specularColor[0] &&
         a.specularColor[1] == b.specularColor[1] && a.specularColor[2] == b.specularColor[2] &&
         a.specularColor[3] == b.specularColor[3] && a.specularStrength == b.specularStrength &&
         a.heightCollision == b.heightCollision && a.collision == b.collision && a.blendMode == b.blendMode &&
         a.lighting == b.lighting && a.shadowCast == b.shadowCast && a.alphaBlend == b.alphaBlend &&
         a.environmentMap == b.environmentMap && a.bothSided == b.bothSided;
}

size_t UnionSize(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  // Counts the distinct values in the union of two ascending lists without building it; {1, 3} and
  // {3, 4} give 3.
  size_t count = 0;
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() || j != b.end()) {
    if (j == b.end() || (i != a.end() && *i < *j))
      ++i;
    else if (i == a.end() || *j < *i)
      ++j;
    else
      ++i, ++j;
    ++count;
  }
  return count;
}

}  // namespace

void CPolyData::MergeObjects() {
  // Each surviving object absorbs every later object with the same settings whose bones fit;
  // absorbed objects are reset to null, skipped, and removed at the end.
  for (size_t i = 0; i < objects.size(); ++i) {
    CPolyDataObject* target = objects[i].get();
    if (target == nullptr)
      continue;
    for (size_t j = i + 1; j < objects.size(); ++j) {
      CPolyDataObject* other = objects[j].get();
      // The union is checked on each pass, because the target's bones grow with every merge.
      if (other == nullptr || !target->mergeAllowed || !other->mergeAllowed || !SameSettings(*target, *other) ||
          UnionSize(target->bones, other->bones) > static_cast<size_t>(boneLimit))
        continue;
      std::vector<SPolyDataTriangle>& triangles = target->triangles;
      if (target->bothSided) {
        // A both-sided object holds its fronts, then their backs: the merged
        // one keeps that shape (all fronts, then all backs), so that a new
        // definition can drop the backs as the second half and double again.
        const auto otherBacks = other->triangles.begin() + static_cast<ptrdiff_t>(other->triangles.size() / 2);
        // Example: a target F1 B1 and another object F2 B2 become F1 F2 B1 B2; both objects are
        // both-sided, since SameSettings compares bothSided.
        triangles.insert(triangles.begin() + static_cast<ptrdiff_t>(triangles.size() / 2),
                         other->triangles.begin(), otherBacks);
        triangles.insert(triangles.end(), otherBacks, other->triangles.end());
      } else {
        triangles.insert(triangles.end(), other->triangles.begin(), other->triangles.end());
      }
      std::vector<int32_t> merged;
      std::set_union(target->bones.begin(), target->bones.end(), other->bones.begin(), other->bones.end(),
                     std::back_inserter(merged));
      target->bones = std::move(merged);
      ++target->mergeCount;
      objects[j].reset();
    }
  }
  // Removes the absorbed slots and keeps the others in order.
  objects.erase(std::remove(objects.begin(), objects.end(), nullptr), objects.end());
}

// ---- texture combining ----------------------------------------------------------------

namespace {

// Strict bounds: exactly 0 or 1 does not count as inside.
bool InsideUnit(float value) { return value > 0.0f && value < 1.0f; }

// The colour surface an object's texture would bring into an atlas: null
// when the object cannot be combined.
ISurface* CombinableSurface(const CPolyDataObject& object, const CPolyDataMaterial* material) {
  // Only a single plain colour texture qualifies: no light or normal map, one layer, no
  // environment map or scroll, at most one frame, and every texture factor exactly 1.
  if (material == nullptr || material->lightMap || material->normalMap || object.twoLayer || object.environmentMap ||
      object.scroll[0] != 0.0f || object.scroll[1] != 0.0f || material->textureList.size() > 1)
    return nullptr;
  for (const SPolTexture& texture : material->textures)
    if (texture.factorA != 1.0f || texture.factorB != 1.0f)
      return nullptr;
  // Every primary UV of every triangle, backs included, must lie strictly inside (0, 1); because
  // ConvertObject adds 1 to v, the source v must lie strictly between -1 and 0.
  for (const SPolyDataTriangle& triangle : object.triangles)
    for (const SPolyDataCorner& corner : triangle.corners)
      if (!InsideUnit(corner.uv[0][0]) || !InsideUnit(corner.uv[0][1]))
        return nullptr;
  if (material->textureList.empty() || !material->textureList.front())
    return nullptr;
  return material->textureList.front()->GetLoadedSurface().Get();
}

}  // namespace

bool CPolyData::CombineTextures(CResourceManager& manager, ISurfaceFactory* surfaceFactory, IGraph* graph,
                                int32_t reductionLevel) {
  CTextureAtlasSet atlases;
  std::vector<CPolyDataMaterial*> combined;
  // The surface each object brings; the game textures hold the surfaces
  // for the whole step.
  std::vector<ISurface*> surfaces(objects.size(), nullptr);
  for (size_t i = 0; i < objects.size(); ++i) {
    CPolyDataMaterial* material = FindMaterial(objects[i]->material, objects[i]->subMaterial);
    ISurface* surface = CombinableSurface(*objects[i], material);
    surfaces[i] = surface;
    if (surface == nullptr)
      continue;
    // A surface already on a page is reused, so objects sharing a texture share one placement; a
    // material is listed once, and only when its surface got onto a page.
    if (atlases.FindPage(surface) >= 0 || atlases.Add(surface))
      if (std::find(combined.begin(), combined.end(), material) == combined.end())
        combined.push_back(material);
  }
  atlases.Finish();

  // A page whose material number is taken by a file material keeps its
  // objects where they are: moving them would draw atlas coordinates on the
  // file material's texture.
  const auto& pages = atlases.GetPages();
  std::vector<bool> placed(pages.size(), false);
  for (size_t i = 0; i < pages.size(); ++i) {
    // Each page becomes a new material with one texture; a failed render or texture fails the
    // build.
    const common::CInterfacePtr<ISurface> surface = pages[i]->Render(surfaceFactory, graph);
    if (surface.IsNull())
      return false;
    const std::string name = common::FormatString("Combine(%d) Numof(%d)", static_cast<int>(i),
                                                  static_cast<int>(pages[i]->GetPlacements().size()));
    auto material = std::make_unique<CPolyDataMaterial>();
    material->name = name;
    auto texture = std::make_shared<CGameTexture>();
    texture->SetReductionLevel(reductionLevel);
    if (!texture->SetSurface(manager, surface.Get(), name))
      return false;
    material->textureList.push_back(std::move(texture));
    // try_emplace leaves an existing material in place and returns false, which marks the page as
    // not placed.
    placed[i] = materials.try_emplace(firstCombinedMaterial + static_cast<int32_t>(i), std::move(material)).second;
  }

  for (size_t i = 0; i < objects.size(); ++i) {
    if (surfaces[i] == nullptr)
      continue;
    const int32_t page = atlases.FindPage(surfaces[i]);
    if (page < 0 || !placed[static_cast<size_t>(page)])
      continue;
    float uScale = 1.0f, uOffset = 0.0f, vScale = 1.0f, vOffset = 0.0f;
    pages[static_cast<size_t>(page)]->GetPlacement(surfaces[i], uScale, uOffset, vScale, vOffset);
    CPolyDataObject& object = *objects[i];
    // The object moves to the page's material, sub-material 0, and its UVs are remapped; with
    // uScale 0.5 and uOffset 0.25, u 0.2 becomes 0.35.
    object.material = firstCombinedMaterial + page;
    object.subMaterial = 0;
    for (SPolyDataTriangle& triangle : object.triangles)
      for (SPolyDataCorner& corner : triangle.corners) {
        corner.uv[0][0] = corner.uv[0][0] * uScale + uOffset;
        corner.uv[0][1] = corner.uv[0][1] * vScale + vOffset;
      }
  }

  // A listed material is dropped only when no object still resolves to it, for instance when its
  // page was not placed or one of its objects could not be combined.
  for (CPolyDataMaterial* material : combined) {
    const bool used = std::any_of(objects.begin(), objects.end(), [&](const auto& o) {
      return FindMaterial(o->material, o->subMaterial) == material;
    });
    if (used)
      continue;
    // A top-level material is erased from the map, and the pointer is set to null because it now
    // dangles.
    for (auto it = materials.begin(); it != materials.end(); ++it) {
      if (it->second.get() == material) {
        materials.erase(it);
        material = nullptr;
        break;
      }
    }
    if (material == nullptr)
      continue;
    // A sub-material: its slot becomes empty.
    const std::function<bool(CPolyDataMaterial&)> drop = [&](CPolyDataMaterial& parent) {
      for (auto& child : parent.children) {
        if (child.get() == material) {
          child.reset();
          return true;
        }
        if (child && drop(*child))
          return true;
      }
      return false;
    };
    for (auto& [number, top] : materials)
      if (drop(*top))
        break;
  }
  return true;
}

bool CPolyData::BuildHeightGrid() {
  // Without height-collision objects, collection is skipped and the grid stays empty as Build left
  // it.
  const bool any = std::any_of(objects.begin(), objects.end(), [](const auto& o) { return o->heightCollision; });
  if (!any)
    return true;
  std::vector<SCollisionTriangle> collected;
  // The filter accepts only height-collision objects; a failure here fails the build.
  if (!CollectTriangles(collected, [](const CPolyDataObject& o) { return o.heightCollision; }))
    return false;
  heightGrid.Build(collected);
  return true;
}

void CPolyData::ReapplyExtraData(IEXTreeReader* tree) {
  for (const auto& object : objects) {
    // Halving drops the backs that DoubleBothSided appended, relying on the fronts-then-backs
    // layout; the settings then return to their name defaults before extra data applies again.
    if (object->bothSided)
      object->triangles.resize(object->triangles.size() / 2);
    const CPolyDataMaterial* material = FindMaterial(object->material, object->subMaterial);
    ResetObjectSettings(*object, material != nullptr && material->sprite);
  }
  ApplyExtraData(tree);
  // A fresh index over the current table finds the flipped records made before, so doubling reuses
  // them; the count is then refreshed.
  CNormalIndex normalIndex(normals, positions);
  DoubleBothSided(normalIndex);
  CountTriangles();
}

}  // namespace sealengine
