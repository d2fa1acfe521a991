// The 3D resource manager: every 3D data file is read through it.
//
// A data file comes from one of two places:
//   - the 3D archive ("3D.afa", archive number 8), where data files are
//     stored packed as "ZLB" files under their name + ".zlb";
//   - in debug mode only, the data folder of loose files, which wins over
//     the archive.  The folder tree is listed once by Init; existence tests
//     never touch the disk afterwards.
// Names are relative paths with backslashes; file lookups ignore ASCII
// letter case.
//
// The manager also owns the caches of shared resources and the 3D EX
// definition set.  Init and Reset run on the main thread while nothing
// loads; everything else may be called from the loading workers too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "base/nutria.h"
#include "base/thread.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/exdefinitionset.h"
#include "scene3d/resources/lightparam.h"
#include "scene3d/resources/motiondata.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/resources/resourcefileimage.h"
#include "scene3d/resources/resourcesurface.h"

class IAFAFile;
class IDecodeCG;
class IGraph;
class ISurface;
class ISurfaceFactory;

namespace sealengine {

class CGameTextureCache;
class CParticleEffect;

// File names inside a model folder N (base = N's last component):
// N\base.pol, N\base.png, N\base.txtex and N\motion.mot.
std::string MakePolFileName(const std::string& name);
std::string MakePngFileName(const std::string& name);
std::string MakeTxtexFileName(const std::string& name);
std::string MakeMotFileName(const std::string& model, const std::string& motion);

// A relative path that stays below its folder: not empty, no root, no
// drive, no ".." step (Shift-JIS aware, "\" or "/" as separators).  Names
// from scripts and saves pass it before they reach the disk.
bool StaysInsideFolder(const std::string& path);

// The most bytes a data file of each kind may hold, loose or unpacked from
// its "ZLB" copy; a larger file or claim is refused before anything is read
// or reserved.
//   model      a few million triangles with every optional list
//   motion     about 3,000 frames of 1,000 bones (44 bytes a key)
//   light      one 172-byte record, with room for tools that pad it
//   bone       40 bytes a bone and a few colliders
//   sound      a whole sound in memory, as the sound layer keeps one
inline constexpr uint32_t kMaxPolFileBytes = 256u << 20;
inline constexpr uint32_t kMaxMotFileBytes = 128u << 20;
inline constexpr uint32_t kMaxLightFileBytes = 4u << 10;
inline constexpr uint32_t kMaxBoneFileBytes = 64u << 20;
inline constexpr uint32_t kMaxSoundFileBytes = 256u << 20;

class CResourceManager {
public:
  // Any interface may be null (an archive-less manager reads loose files
  // only, and only in debug mode).
  CResourceManager(IAFAFile* archive, ISurfaceFactory* surfaceFactory, IGraph* graph, IDecodeCG* decoder,
                   bool debugMode);
  ~CResourceManager();
  CResourceManager(const CResourceManager&) = delete;
  CResourceManager& operator=(const CResourceManager&) = delete;

  // Prepares the manager for a data folder: a decompressor, a new EX
  // definition set (the folder's definitions only in debug mode) and, in
  // debug mode, the listing of every file below the folder.  False when no
  // decompressor can be made.
  bool Init(const std::string& folder);
  // Clears the caches and drops the definition set and the decompressor.
  void Reset();
  // Empties every cache; objects handed out stay with their holders.
  void ClearCaches();

  // Debug mode only: the loose file exists (as listed by Init).
  bool Exists(const std::string& name) const;
  // Exists, or the archive holds name + ".zlb".
  bool ExistsPlainOrZlb(const std::string& name) const;

  // The archive entry into `memory`.  A missing archive or entry answers
  // true and leaves `memory` empty; an entry that cannot be read is
  // reported and answers false.
  bool LoadArchiveEntry(const std::string& name, common::CInterfacePtr<IMemory>& memory) const;
  // The archive's name + ".zlb" unpacked.  Missing: true and empty.  A bad
  // "ZLB" file, or one that unpacks to more than maxBytes, fails silently
  // and leaves `memory` alone.
  bool LoadZlb(const std::string& name, common::CInterfacePtr<IMemory>& memory, uint32_t maxBytes) const;
  // The data file as a memory: the loose file when it exists, else the
  // archive's packed copy; either holds at most maxBytes (the kind's cap
  // above).
  bool LoadMemory(const std::string& name, common::CInterfacePtr<IMemory>& memory, uint32_t maxBytes) const;
  // The same into a file image.  True with an unloaded image means the file
  // is missing.
  bool LoadResourceFile(const std::string& name, CResourceFileImage& image, uint32_t maxBytes) const;

  // Whether a model folder has motion files: a loose ".mot" directly in it
  // (debug mode), or the archive's marker entry folder + "\HasMotion".  A
  // model name that leads out of the data folder has none (and ListMotions
  // lists none).
  bool HasMotion(const std::string& model) const;
  // The motion names (file names without folder and extension) of a model
  // folder: the loose ones first (debug mode), then the archive's; a name
  // present in both is listed twice.
  std::vector<std::string> ListMotions(const std::string& model) const;

  // The motion of a model (its file model\motion.mot and the model's
  // definition), shared through the motion cache under model + "/" +
  // motion; empty when the file is missing or does not read.
  common::CInterfacePtr<CMotionData> GetMotionData(const std::string& model, const std::string& motion);
  // Adds the text as the model's run-time definition and, when the motion
  // is cached, reads its extra data again from it.  False when the text
  // gives no tree (or there is no run-time reader) or the motion is not
  // cached (the text then serves the next load).
  bool ApplyMotionDataDefinitionText(const std::string& model, const std::string& motion, const std::string& text);

  // ---- loaders ----------------------------------------------------------------
  // The model N's polygon data (file N\base.pol, N's definition), shared
  // through the polygon-data cache under N; the merge flag is not part of the
  // key.  The short form merges.  Empty when the file is missing or does not
  // build (nothing is cached then).
  common::CInterfacePtr<CPolyData> GetPolyData(const std::string& name, bool merge, CGameTextureCache& textures);
  common::CInterfacePtr<CPolyData> GetPolyData(const std::string& name, CGameTextureCache& textures) {
    return GetPolyData(name, true, textures);
  }
  // The constant mesh list of a polygon data, shared through the mesh-list
  // cache under the polygon data's name: the skinning flag is not part of
  // the key, so the first request's choice holds.  A polygon data without a
  // name (made from triangles) gets a new list every time.  Empty when the
  // list does not build.
  common::CInterfacePtr<CConstMeshList> GetConstMeshList(const CPolyData& polyData, bool skinning,
                                                         CSurfaceTextureCache& textures);
  // A new, uncached polygon data of one material "material" and the object
  // "mainmesh" (and "collision" with the flag) from a triangle list: three
  // positions a triangle, one colour (red, green, blue, alpha in 0..1) a
  // position.  Empty when the counts differ or it does not build.
  common::CInterfacePtr<CPolyData> CreatePolyDataFromTriangles(const std::vector<math3d::S3D>& positions,
                                                               const std::vector<math3d::SColorF>& colours,
                                                               bool withCollision, CGameTextureCache& textures);
  // The file's light parameters; none when it is missing, empty or does
  // not read.  Not cached.
  std::unique_ptr<SLightParam> LoadLightParam(const std::string& name) const;
  // A new effect named N, loaded from N's definition when there is one (an
  // effect without one has no emitters), with the sound of N\base.wav.
  // Null when the definition does not load.
  std::shared_ptr<CParticleEffect> CreateParticleEffect(const std::string& name);
  // A whole sound file, shared through the sound-file cache (held under the
  // manager's lock, across the read); empty when missing.
  common::CInterfacePtr<IMemory> GetSoundMemory(const std::string& name);
  // Adds the text as the model's run-time definition and, when its polygon
  // data is cached, applies its extra data again.  False when the text gives
  // no tree (or there is no run-time reader) or the model is not cached.
  bool ApplyPolyDataDefinitionText(const std::string& model, const std::string& text);
  // The "POL" file image CreatePolyDataFromTriangles builds from.
  static std::vector<uint8_t> MakeTrianglePolImage(const std::vector<math3d::S3D>& positions,
                                                   const std::vector<math3d::SColorF>& colours, bool withCollision);

  // ---- texture images ------------------------------------------------------
  // Surfaces shared through the surface cache; empty when an image is
  // missing or does not decode (no message), or cannot be combined.  Images
  // come from the loose file when it exists, else from the archive entry
  // name + ".qnt".
  //   GetSurface (I)                    key I
  //   GetAlphaMappedSurface (C, A)      key C + "/" + A (+ ":A" inverted)
  //   GetInvertedAlphaSurface (I)       key I + ":A"
  // A loose colour image needs a loose alpha map: a missing one is reported.
  common::CInterfacePtr<CResourceSurface> GetSurface(const std::string& image);
  common::CInterfacePtr<CResourceSurface> GetAlphaMappedSurface(const std::string& colour, const std::string& alpha,
                                                                bool invert);
  common::CInterfacePtr<CResourceSurface> GetInvertedAlphaSurface(const std::string& image);
  // A new surface of the source scaled down by 2^shift in each direction
  // (each side at least 1; a shift of 31 or more gives 1 x 1); not cached.
  // Empty for a shift of 0 or less.
  common::CInterfacePtr<ISurface> MakeReducedSurface(ISurface* source, int32_t shift) const;

  // The decoded loose file / archive entry image + ".qnt"; empty when
  // missing, unreadable or not an image.
  common::CInterfacePtr<ISurface> LoadImageFile(const std::string& image) const;
  common::CInterfacePtr<ISurface> LoadImageFromArchive(const std::string& image) const;
  // A new surface with the colour image's colour and an alpha taken from the
  // alpha map (its alpha, or its byte 0 when it has none); images of
  // different sizes are reported.  The inverted form gives 255 minus that
  // byte (see CopyInvertedAlpha) and reports nothing.
  common::CInterfacePtr<ISurface> MergeAlphaMap(ISurface* colour, ISurface* alpha) const;
  common::CInterfacePtr<ISurface> MergeInvertedAlphaMap(ISurface* colour, ISurface* alpha) const;
  // A colour-only surface with the image's colour and 255 minus byte 0 of
  // each pixel as alpha (alpha 0 when the image has no alpha).
  common::CInterfacePtr<ISurface> MakeInvertedAlphaImage(ISurface* image) const;
  // Pixel steps; false when the sizes differ or the destination has no
  // colour.  CopyColour: whole pixels, or 255s when the source has no
  // colour.  CopyAlpha: the source's alpha, or its byte 0 without alpha.
  // CopyInvertedAlpha: 255 minus byte 0 when the source has colour, else 255
  // minus its alpha.  The alpha steps write byte 3 only.
  bool CopyColour(ISurface* destination, ISurface* source) const;
  bool CopyAlpha(ISurface* destination, ISurface* source) const;
  bool CopyInvertedAlpha(ISurface* destination, ISurface* source) const;

  bool IsDebugMode() const { return m_debugMode; }
  const std::string& GetDataFolder() const { return m_folder; }
  IAFAFile* GetArchive() const { return m_archive.Get(); }
  ISurfaceFactory* GetSurfaceFactory() const { return m_surfaceFactory.Get(); }
  IGraph* GetGraph() const { return m_graph.Get(); }
  IDecodeCG* GetDecoder() const { return m_decoder.Get(); }
  CEXDefinitionSet* GetDefinitionSet() const { return m_definitions.get(); }
  CSurfaceCache& GetSurfaceCache() { return m_surfaceCache; }
  CResourceCache<CMotionData>& GetMotionCache() { return m_motionCache; }
  CResourceCache<CPolyData>& GetPolyDataCache() { return m_polyDataCache; }
  CResourceCache<CConstMeshList>& GetConstMeshListCache() { return m_constMeshListCache; }
  thread::CCriticalSection& GetLock() { return m_lock; }

private:
  common::CInterfacePtr<ISurface> LoadImage(const std::string& image) const;
  common::CInterfacePtr<ISurface> DecodeImage(const uint8_t* data, size_t size) const;
  common::CInterfacePtr<ISurface> MergeWithAlpha(ISurface* colour, ISurface* alpha, bool invert) const;
  common::CInterfacePtr<CResourceSurface> WrapSurface(ISurface* surface, const std::string& key);

  std::string FolderPath(const std::string& name) const { return m_folder + name; }

  const bool m_debugMode;
  std::string m_folder;
  common::CInterfacePtr<ISurfaceFactory> m_surfaceFactory;
  common::CInterfacePtr<IGraph> m_graph;
  common::CInterfacePtr<IDecodeCG> m_decoder;
  std::unordered_set<std::string> m_folderFiles;  // lower-cased full paths
  common::CInterfacePtr<IAFAFile> m_archive;
  // The archive's entry names (key form), listed by Init on the main thread:
  // the archive's own listing belongs to that thread.
  std::vector<std::string> m_archiveNames;
  std::unique_ptr<CEXDefinitionSet> m_definitions;
  common::CInterfacePtr<IDecompressor> m_decompressor;
  thread::CCriticalSection m_lock;
  CResourceCache<CMotionData> m_motionCache;
  CResourceCache<CPolyData> m_polyDataCache;
  CResourceCache<CConstMeshList> m_constMeshListCache;
  CSurfaceCache m_surfaceCache;
  std::unordered_map<std::string, common::CInterfacePtr<IMemory>> m_soundFiles;  // under m_lock
};

}  // namespace sealengine
