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
#include <unordered_set>
#include <vector>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "base/nutria.h"
#include "base/thread.h"
#include "scene3d/resources/exdefinitionset.h"
#include "scene3d/resources/motiondata.h"
#include "scene3d/resources/resourcefileimage.h"
#include "scene3d/resources/resourcesurface.h"

class IAFAFile;
class IDecodeCG;
class IGraph;
class ISurfaceFactory;

namespace sealengine {

// File names inside a model folder N (base = N's last component):
// N\base.pol, N\base.png, N\base.txtex and N\motion.mot.
std::string MakePolFileName(const std::string& name);
std::string MakePngFileName(const std::string& name);
std::string MakeTxtexFileName(const std::string& name);
std::string MakeMotFileName(const std::string& model, const std::string& motion);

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
  // "ZLB" file fails silently and leaves `memory` alone.
  bool LoadZlb(const std::string& name, common::CInterfacePtr<IMemory>& memory) const;
  // The data file as a memory: the loose file when it exists, else the
  // archive's packed copy.
  bool LoadMemory(const std::string& name, common::CInterfacePtr<IMemory>& memory) const;
  // The same into a file image.  True with an unloaded image means the file
  // is missing.
  bool LoadResourceFile(const std::string& name, CResourceFileImage& image) const;

  // Whether a model folder has motion files: a loose ".mot" directly in it
  // (debug mode), or the archive's marker entry folder + "\HasMotion".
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

  bool IsDebugMode() const { return m_debugMode; }
  const std::string& GetDataFolder() const { return m_folder; }
  IAFAFile* GetArchive() const { return m_archive.Get(); }
  ISurfaceFactory* GetSurfaceFactory() const { return m_surfaceFactory.Get(); }
  IGraph* GetGraph() const { return m_graph.Get(); }
  IDecodeCG* GetDecoder() const { return m_decoder.Get(); }
  CEXDefinitionSet* GetDefinitionSet() const { return m_definitions.get(); }
  CSurfaceCache& GetSurfaceCache() { return m_surfaceCache; }
  CResourceCache<CMotionData>& GetMotionCache() { return m_motionCache; }
  thread::CCriticalSection& GetLock() { return m_lock; }

private:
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
  CSurfaceCache m_surfaceCache;
};

}  // namespace sealengine
