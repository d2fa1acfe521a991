/*
 * Resolves resource names to bytes. In debug mode a name is first tested against the loose-file
 * set Init lists once; otherwise, or when it is absent there, it goes to the archive's ".zlb"
 * entry, which LoadZlb unpacks with the decompressor Init creates. LoadMemory and LoadResourceFile
 * make that choice, and GetMotionData caches what they return. Init must run before any load,
 * because it fills the folder listing, the archive names, the definition set and the decompressor.
 * Reset and the destructor empty the caches before dropping the definition set.
 */
#include "scene3d/resources/resourcemanager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/file.h"
#include "base/istring.h"
#include "base/path.h"
#include "base/sjis.h"
#include "interfaces/iafafile.h"
#include "interfaces/idecodecg.h"
#include "interfaces/igraph.h"
#include "interfaces/isurfacefactory.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/zlbfile.h"
#include "scene3d/resources/zlbformat.h"

namespace sealengine {

namespace {

// ".mot" motion files and the archive's marker of a folder that has them.
constexpr const char* kMotionExtension = "mot";
constexpr const char* kHasMotionMarker = "\\HasMotion";

// A folder name as the archive lists it: ASCII lower case, backslashes.
std::string ArchiveFolderForm(const std::string& name) {
  // Lower-cases first, then turns '/' into a backslash only in single-byte characters; the byte
  // after a Shift-JIS lead byte is left alone. For example, "Chara/Hero/" becomes "chara\hero"
  // once the trailing backslash is removed.
  std::string folder = common::ToLowerSJIS(name);
  bool trail = false;
  for (char& c : folder) {
    if (trail) {
      trail = false;
      continue;
    }
    if (common::IsSJISLeadByte(static_cast<uint8_t>(c)))
      trail = true;
    else if (c == '/')
      c = '\\';
  }
  return common::RemoveTrailingBackslash(folder);
}

std::string InModelFolder(const std::string& model, const std::string& file) {
  // For example, MakePolFileName("chara\hero") gives "chara\hero\hero.pol".
  return common::AddTrailingBackslash(model) + file;
}

}  // namespace

std::string MakePolFileName(const std::string& name) { return InModelFolder(name, common::GetFileName(name) + ".pol"); }
std::string MakePngFileName(const std::string& name) { return InModelFolder(name, common::GetFileName(name) + ".png"); }
std::string MakeTxtexFileName(const std::string& name) {
  return InModelFolder(name, common::GetFileName(name) + ".txtex");
}
std::string MakeMotFileName(const std::string& model, const std::string& motion) {
  return InModelFolder(model, motion + ".mot");
}

bool StaysInsideFolder(const std::string& path) {
  // Rooted and drive forms are rejected before splitting. An empty component or "." is allowed, so
  // "a\\b" and "." pass.
  if (path.empty() || path[0] == '\\' || path[0] == '/' || (path.size() > 1 && path[1] == ':'))
    return false;
  std::string part;
  auto endPart = [&part]() {
    const bool parent = part == "..";
    part.clear();
    return !parent;
  };
  // Splits on either separator and fails on any ".." component. "a\..\b" fails at its second
  // separator, while "a..b" passes.
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte with its trail byte is copied as one character, so a trail byte equal to a
    // backslash does not split. A lead byte at the very end is kept as an ordinary byte.
    if (common::IsSJISLeadByte(c) && i + 1 < path.size()) {
      part += path[i];
      part += path[++i];
    } else if (c == '\\' || c == '/') {
      if (!endPart())
        return false;
    } else {
      part += path[i];
    }
  }
  // The last component has no separator after it, so "a\.." is caught here.
  return endPart();
}

CResourceManager::CResourceManager(IAFAFile* archive, ISurfaceFactory* surfaceFactory, IGraph* graph,
                                   IDecodeCG* decoder, bool debugMode)
    : m_debugMode(debugMode),
      m_surfaceFactory(surfaceFactory),
      m_graph(graph),
      m_decoder(decoder),
      m_archive(archive) {}

CResourceManager::~CResourceManager() {
  // Caches are emptied before the definition set goes, in the same order Reset uses.
  ClearCaches();
  m_definitions.reset();
}

bool CResourceManager::Init(const std::string& folder) {
  // Reset first, so a second Init starts from empty caches and a new definition set.
  Reset();
  // The trailing backslash lets FolderPath append a name directly.
  m_folder = common::AddTrailingBackslash(folder);
  m_decompressor = nutria::CreateZlibDecompressor();
  if (m_decompressor.IsNull())
    return false;
  m_archiveNames.clear();
  if (m_archive) {
    const int32_t count = m_archive->GetEntryCount();
    // Entry names are copied here once. ListMotions reads only this copy, never the archive's
    // listing.
    for (int32_t i = 0; i < count; ++i) {
      common::CStringWrapper name;
      m_archive->GetEntryName(&name, i);
      m_archiveNames.push_back(name.str());
    }
  }
  // Outside debug mode the set gets an empty folder, so only the archive's definitions count.
  m_definitions = std::make_unique<CEXDefinitionSet>(m_archive.Get(), m_debugMode ? m_folder : std::string());
  m_folderFiles.clear();
  // Lower-cased so Exists ignores ASCII case. Files added to the folder after Init are never seen.
  if (m_debugMode)
    for (const std::string& path : filesystem::ListFilesRecursive(common::RemoveTrailingBackslash(m_folder)))
      m_folderFiles.insert(common::ToLowerSJIS(path));
  return true;
}

void CResourceManager::Reset() {
  ClearCaches();
  m_definitions.reset();
  m_decompressor.Release();
}

void CResourceManager::ClearCaches() {
  // Only the sound map needs m_lock here.
  m_motionCache.Clear();
  m_polyDataCache.Clear();
  m_surfaceCache.Clear();
  m_constMeshListCache.Clear();
  {
    thread::CCriticalLock lock(m_lock);
    m_soundFiles.clear();
  }
}

bool CResourceManager::Exists(const std::string& name) const {
  // Outside debug mode no loose file counts, so every load goes to the archive.
  if (!m_debugMode)
    return false;
  return m_folderFiles.count(common::ToLowerSJIS(FolderPath(name))) != 0;
}

bool CResourceManager::ExistsPlainOrZlb(const std::string& name) const {
  if (Exists(name))
    return true;
  return m_archive && m_archive->Exists((name + zlb::kExtension).c_str());
}

bool CResourceManager::LoadArchiveEntry(const std::string& name, common::CInterfacePtr<IMemory>& memory) const {
  if (m_archive.IsNull() || !m_archive->Exists(name.c_str()))
    return true;
  memory = common::AdoptInterface(m_archive->ReadAll(name.c_str()));
  if (memory.IsNull())
    return ReportError(SJIS("AFAデータ【 ") + name + SJIS(" 】の取得に失敗しました"));
  return true;
}

bool CResourceManager::LoadZlb(const std::string& name, common::CInterfacePtr<IMemory>& memory,
                               uint32_t maxBytes) const {
  // Three outcomes: false on a read error or a zero-size entry, true with memory empty when there
  // is no entry, otherwise whatever ReadZlbFile answers.
  common::CInterfacePtr<IMemory> packed;
  if (!LoadArchiveEntry(name + zlb::kExtension, packed))
    return false;
  if (packed.IsNull())
    return true;
  // An entry that exists but holds no bytes is an error, unlike an absent one.
  if (packed->GetSize() <= 0)
    return false;
  return ReadZlbFile(packed->GetData(), static_cast<size_t>(packed->GetSize()), m_decompressor.Get(), memory,
                     maxBytes);
}

bool CResourceManager::LoadMemory(const std::string& name, common::CInterfacePtr<IMemory>& memory,
                                  uint32_t maxBytes) const {
  // A listed loose file that then fails to read gives false, with no fallback to the archive.
  if (Exists(name)) {
    memory = filesystem::ReadFileToMemory(FolderPath(name), maxBytes);
    return memory.IsNotNull();
  }
  return LoadZlb(name, memory, maxBytes);
}

bool CResourceManager::LoadResourceFile(const std::string& name, CResourceFileImage& image, uint32_t maxBytes) const {
  // Same choice as LoadMemory, filling the image through its byte or memory callback.
  if (Exists(name))
    return image.LoadBytes(
        [&](std::vector<uint8_t>& bytes) { return filesystem::ReadFileToVector(FolderPath(name), bytes, maxBytes); });
  return image.LoadMemory([&](common::CInterfacePtr<IMemory>& memory) { return LoadZlb(name, memory, maxBytes); });
}

bool CResourceManager::HasMotion(const std::string& model) const {
  if (!StaysInsideFolder(model))
    return false;
  if (m_debugMode) {
    // Scans only the model's own folder, not its subfolders.
    const std::vector<std::string> files = filesystem::ListFiles(common::RemoveTrailingBackslash(FolderPath(model)));
    if (std::any_of(files.begin(), files.end(),
                    [](const std::string& file) { return common::GetExtensionLower(file) == kMotionExtension; }))
      return true;
  }
  // For example, model "chara\hero\" tests the entry "chara\hero\HasMotion".
  return m_archive && m_archive->Exists((common::RemoveTrailingBackslash(model) + kHasMotionMarker).c_str());
}

namespace {

// "hero" and "walk" give "hero/walk". GetMotionData and ApplyMotionDataDefinitionText must build
// the same key to find the same entry.
std::string MotionKey(const std::string& model, const std::string& motion) { return model + "/" + motion; }

}  // namespace

common::CInterfacePtr<CMotionData> CResourceManager::GetMotionData(const std::string& model,
                                                                   const std::string& motion) {
  const std::string key = MotionKey(model, motion);
  return m_motionCache.GetOrLoad(key, [&]() -> common::CInterfacePtr<CMotionData> {
    CResourceFileImage image;
    if (!LoadResourceFile(MakeMotFileName(model, motion), image, kMaxMotFileBytes) || !image.IsLoaded())
      return {};
    common::CInterfacePtr<CMotionData> data(new CMotionData(key, &m_motionCache), common::AdoptRef);
    // The tree is looked up by model, not by the motion key, so every motion of a model reads the
    // same definition.
    IEXTreeReader* tree = m_definitions ? m_definitions->GetTree(model) : nullptr;
    if (!data->Load(image.GetData(), image.GetSize(), tree))
      return {};
    return data;
  });
}

bool CResourceManager::ApplyMotionDataDefinitionText(const std::string& model, const std::string& motion,
                                                     const std::string& text) {
  IEXTreeReader* tree = m_definitions ? m_definitions->AddText(model, text) : nullptr;
  if (tree == nullptr)
    return false;
  const common::CInterfacePtr<CMotionData> data = m_motionCache.Find(MotionKey(model, motion));
  if (data.IsNull())
    return false;
  data->ReloadExtraData(tree);
  return true;
}

std::vector<std::string> CResourceManager::ListMotions(const std::string& model) const {
  std::vector<std::string> motions;
  if (!StaysInsideFolder(model))
    return motions;
  if (m_debugMode)
    for (const std::string& file : filesystem::ListFiles(common::RemoveTrailingBackslash(FolderPath(model))))
      if (common::GetExtensionLower(file) == kMotionExtension)
        motions.push_back(common::RemoveExtension(file));
  if (m_archive.IsNull())
    return motions;
  // Packed files keep their own extension in the archive's names:
  // walk.mot.zlb is listed as walk.mot.
  const std::string folder = ArchiveFolderForm(model);
  // Exact parent equality keeps only direct children. For example, "chara\hero\walk.mot" under
  // folder "chara\hero" gives "walk".
  for (const std::string& name : m_archiveNames)
    if (common::GetParentDirectory(name) == folder && common::GetExtensionLower(name) == kMotionExtension)
      motions.push_back(common::RemoveExtension(common::GetFileName(name)));
  return motions;
}

}  // namespace sealengine
