// The resource manager's loaders of polygon data, polygon data from
// triangle lists, light parameters and sound files, and the run-time
// replacement of a model's definition.
#include <cmath>

#include "base/fileimage.h"
#include "base/path.h"
#include "scene3d/resources/polformat.h"
#include "scene3d/resources/resourcemanager.h"

namespace sealengine {

namespace {

// The triangle image's positions are in the file's units: metres x 1 / 0.0254.
constexpr float kInchesPerMetre = 39.370079f;

// Returns the unit normal of triangle p0, p1, p2 as the cross product of (p2 - p0) and (p1 - p0).
// For example, p0 = (0,0,0), p1 = (1,0,0) and p2 = (0,1,0) give a = (0,1,0), b = (1,0,0) and n =
// (0,0,-1), which already has length 1.
math3d::S3D FaceNormal(const math3d::S3D& p0, const math3d::S3D& p1, const math3d::S3D& p2) {
  const math3d::S3D a{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
  const math3d::S3D b{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
  math3d::S3D n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A triangle with collinear or repeated corners has zero length, and its normal stays (0,0,0)
  // rather than being divided by zero.
  if (length != 0.0f)
    n = {n.x / length, n.y / length, n.z / length};
  return n;
}

}  // namespace

common::CInterfacePtr<CPolyData> CResourceManager::GetPolyData(const std::string& name, bool merge,
                                                               CGameTextureCache& textures) {
  // The lambda builds the data only when the cache has none under name. An empty result is what
  // keeps a failed load out of the cache.
  return m_polyDataCache.GetOrLoad(name, [&]() -> common::CInterfacePtr<CPolyData> {
    const std::string path = MakePolFileName(name);
    CResourceFileImage image;
    // A read error and a missing file (true, but no image loaded) both give an empty result. The
    // file may hold at most kMaxPolFileBytes.
    if (!LoadResourceFile(path, image, kMaxPolFileBytes) || !image.IsLoaded())
      return {};
    common::CInterfacePtr<CPolyData> data(new CPolyData(name, &m_polyDataCache), common::AdoptRef);
    // The definition set exists only between Init and Reset. Outside that window the data builds
    // with no tree.
    IEXTreeReader* tree = m_definitions ? m_definitions->GetTree(name) : nullptr;
    // merge reaches Build but not the cache key, so the first successful load fixes it for every
    // later caller of that name.
    if (!data->Build(image.GetData(), image.GetSize(), tree, path, textures, *this, m_surfaceFactory.Get(),
                     m_graph.Get(), merge))
      return {};
    return data;
  });
}

common::CInterfacePtr<CConstMeshList> CResourceManager::GetConstMeshList(const CPolyData& polyData, bool skinning,
                                                                         CSurfaceTextureCache& textures) {
  const std::string& name = polyData.GetKey();
  // Shared by the cached and uncached paths. The list is tied to the given cache, or to none for
  // unnamed data.
  auto load = [&](CResourceCacheBase* cache) -> common::CInterfacePtr<CConstMeshList> {
    common::CInterfacePtr<CConstMeshList> list(new CConstMeshList(name, cache), common::AdoptRef);
    if (!list->Build(polyData, skinning, textures))
      return {};
    return list;
  };
  // Models made from triangles have no name: a list of their own each.
  if (name.empty())
    return load(nullptr);
  // Named polygon data share one list per name. load runs only when the cache has no list yet.
  return m_constMeshListCache.GetOrLoad(name, [&] { return load(&m_constMeshListCache); });
}

// Writes, in order: the tag and version, a one-entry material table, the object count, then each
// object's vertices, texture coordinates, colours and triangles, and finally a zero bone count.
// With the flag, "collision" repeats every vertex and triangle of "mainmesh". Positions are scaled
// by kInchesPerMetre, so 1.0 is written as 39.370079.
std::vector<uint8_t> CResourceManager::MakeTrianglePolImage(const std::vector<math3d::S3D>& positions,
                                                            const std::vector<math3d::SColorF>& colours,
                                                            bool withCollision) {
  fileimage::CFileImageMaker maker;
  maker.WriteCString(pol::kTag);
  maker.WriteInt32(pol::kRecursiveMaterialVersion);
  // One material without textures or sub-materials.
  maker.WriteInt32(1);
  maker.WriteCString("material");
  for (int i = 0; i < 3; ++i)
    maker.WriteInt32(0);
  const int32_t count = static_cast<int32_t>(positions.size());
  // Integer division drops leftover positions. For example, 7 positions give 2 triangles, and the
  // seventh vertex is written but no triangle uses it.
  const int32_t triangles = count / 3;
  maker.WriteInt32(withCollision ? 2 : 1);
  // The break relies on "collision" being the last name in the list.
  for (const char* name : {"mainmesh", "collision"}) {
    if (!withCollision && std::string(name) == "collision")
      break;
    maker.WriteInt32(pol::kObjectSlot);
    maker.WriteCString(name);
    maker.WriteInt32(0);  // material
    maker.WriteInt32(count);
    for (const math3d::S3D& p : positions) {
      maker.WriteFloat(p.x * kInchesPerMetre);
      maker.WriteFloat(p.y * kInchesPerMetre);
      maker.WriteFloat(p.z * kInchesPerMetre);
      maker.WriteU16(0);  // no weights
    }
    maker.WriteInt32(3);  // three texture coordinates of (0, 0)
    for (int i = 0; i < 6; ++i)
      maker.WriteInt32(0);
    maker.WriteInt32(0);  // no second and third sets
    maker.WriteInt32(0);
    // The colour count equals the vertex count only because CreatePolyDataFromTriangles refuses
    // lists of different sizes.
    maker.WriteInt32(static_cast<int32_t>(colours.size()));
    for (const math3d::SColorF& colour : colours)
      maker.WriteInt32(static_cast<int32_t>(math3d::PackColorARGB(colour)));
    maker.WriteInt32(0);  // no alpha or layer lists
    maker.WriteInt32(0);
    maker.WriteInt32(triangles);
    // Triangle i names vertices 3i, 3i+1 and 3i+2, so triangle 2 uses 6, 7 and 8, and no vertex is
    // shared between triangles.
    for (int32_t i = 0; i < triangles; ++i) {
      for (int k = 0; k < 3; ++k)
        maker.WriteInt32(3 * i + k);
      for (int k = 0; k < 3; ++k)
        maker.WriteInt32(0);
      for (int k = 0; k < 3; ++k)
        maker.WriteInt32(3 * i + k);
      // One face normal per triangle, written once for each of its three corners, so every corner
      // of a face gets the same normal.
      const math3d::S3D n = FaceNormal(positions[static_cast<size_t>(3 * i)],
                                       positions[static_cast<size_t>(3 * i + 1)],
                                       positions[static_cast<size_t>(3 * i + 2)]);
      for (int k = 0; k < 3; ++k) {
        maker.WriteFloat(n.x);
        maker.WriteFloat(n.y);
        maker.WriteFloat(n.z);
      }
      maker.WriteInt32(0);  // sub-material
    }
  }
  maker.WriteInt32(0);  // no bones
  // Copies the maker's bytes into a vector the caller owns.
  return std::vector<uint8_t>(maker.GetData(), maker.GetData() + maker.GetSize());
}

common::CInterfacePtr<CPolyData> CResourceManager::CreatePolyDataFromTriangles(
    const std::vector<math3d::S3D>& positions, const std::vector<math3d::SColorF>& colours, bool withCollision,
    CGameTextureCache& textures) {
  // The INT32_MAX limit keeps the count within the int32 fields the image writes. Unequal lists
  // give an empty result before anything is built.
  if (positions.size() != colours.size() || positions.size() > static_cast<size_t>(INT32_MAX))
    return {};
  const std::vector<uint8_t> image = MakeTrianglePolImage(positions, colours, withCollision);
  // Built directly rather than through GetOrLoad, so the data is not shared. Its empty name also
  // makes GetConstMeshList give it a list of its own.
  common::CInterfacePtr<CPolyData> data(new CPolyData("", &m_polyDataCache), common::AdoptRef);
  // No definition tree and no path, and merge is off.
  if (!data->Build(image.data(), image.size(), nullptr, "", textures, *this, m_surfaceFactory.Get(), m_graph.Get(),
                   false))
    return {};
  return data;
}

std::unique_ptr<SLightParam> CResourceManager::LoadLightParam(const std::string& name) const {
  CResourceFileImage image;
  // A zero-byte file counts as missing, just like an absent one. The result belongs to the caller.
  if (!LoadResourceFile(name, image, kMaxLightFileBytes) || image.GetSize() == 0)
    return nullptr;
  auto param = std::make_unique<SLightParam>();
  fileimage::CFileImageAnalyser reader(image.GetData(), image.GetSize());
  if (!param->Read(reader))
    return nullptr;
  return param;
}

common::CInterfacePtr<IMemory> CResourceManager::GetSoundMemory(const std::string& name) {
  // The lock is held across lookup, read and insert, so two threads cannot both load the same
  // sound. Any other sound request waits while one file is read.
  thread::CCriticalLock lock(m_lock);
  const auto found = m_soundFiles.find(name);
  if (found != m_soundFiles.end())
    return found->second;
  common::CInterfacePtr<IMemory> memory;
  // A failure is not stored, so the next call tries the file again.
  if (!LoadMemory(name, memory, kMaxSoundFileBytes) || memory.IsNull())
    return {};
  m_soundFiles.emplace(name, memory);
  return memory;
}

// AddText has already run by the time an uncached model makes this return false.
bool CResourceManager::ApplyPolyDataDefinitionText(const std::string& model, const std::string& text) {
  IEXTreeReader* tree = m_definitions ? m_definitions->AddText(model, text) : nullptr;
  if (tree == nullptr)
    return false;
  const common::CInterfacePtr<CPolyData> data = m_polyDataCache.Find(model);
  if (data.IsNull())
    return false;
  data->ReapplyExtraData(tree);
  return true;
}

}  // namespace sealengine
