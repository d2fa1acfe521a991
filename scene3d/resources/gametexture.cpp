/*
 * Loads game textures through the resource manager and shares them through a keyed cache. Each
 * texture keeps its loaded surface and, for the current reduction level, a reduced copy. The four
 * load variants each release both surfaces, take a surface from a different manager call, and then
 * pass through one finishing step. That step builds the reduced copy, reports a side that is no
 * power of two, and stores the name and its checksum. On a miss the cache loads under its lock,
 * and it gives the new texture the cache's level before loading so the copy matches; a level
 * change rebuilds every cached copy. Animated textures become frame lists found by probing
 * numbered file names through the same cache.
 */
#include "scene3d/resources/gametexture.h"

#include <zlib.h>

#include <array>

#include "base/format/format.h"
#include "base/path.h"
#include "base/sjis.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/resourcemanager.h"

namespace sealengine {

namespace {

// Set bits of every byte value.
constexpr std::array<uint8_t, 256> MakeBitCounts() {
  // Each entry is the low bit of i plus the already-filled count of i/2 (i shifted right once),
  // e.g. 6 = 110: counts[3] = 2 plus bit 0 gives 2. Entry 0 stays 0 because the array starts
  // zeroed.
  std::array<uint8_t, 256> counts{};
  for (int i = 0; i < 256; ++i)
    counts[i] = static_cast<uint8_t>((i & 1) + counts[i / 2]);
  return counts;
}
constexpr std::array<uint8_t, 256> kBitCounts = MakeBitCounts();

// Sums the counts of the four bytes; e.g. 0x00000280 gives counts[0x80] + counts[0x02] = 1 + 1 =
// 2.
int CountBits(uint32_t value) {
  return kBitCounts[value & 0xFF] + kBitCounts[(value >> 8) & 0xFF] + kBitCounts[(value >> 16) & 0xFF] +
         kBitCounts[value >> 24];
}

uint32_t NameChecksum(const std::string& name) {
  // Returns early so an empty name never reaches zlib; crc32(0, Z_NULL, 0) is zlib's starting
  // value for a fresh checksum.
  if (name.empty())
    return 0;
  return static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
}

std::string TextureKey(const std::string& name, const std::string& second) {
  // Keys look like "rock.png" or "rock.png+rock_a.png", so the same name with and without a second
  // image gets separate entries.
  return second.empty() ? name : name + "+" + second;
}

}  // namespace

std::string MakeTextureFrameName(int32_t frame, const std::string& name) {
  if (name.empty())
    return {};
  return common::RemoveExtension(name) + common::FormatString("[%d]", frame) + "." + common::GetExtensionLower(name);
}

// ---- CGameTexture ----------------------------------------------------------------

bool CGameTexture::Finish(CResourceManager& manager, ISurface* surface, const std::string& name, EKind kind) {
  // Callers have already released both surfaces, so a missing surface leaves the texture empty.
  if (surface == nullptr)
    return false;
  // The loaded surface must be in place first: CreateReducedSurface and IsPowerOfTwoSize both read
  // m_loaded.
  m_loaded.Reset(surface);
  if (!CreateReducedSurface(manager))
    return false;
  // The size check only reports; a 640 x 480 image still loads and the call returns true.
  if (!IsPowerOfTwoSize()) {
    const std::string format = kind == EKind::kNormal ? SJIS("法線テクスチャ [%s]\nは２の累乗サイズではありません")
                                                : SJIS("テクスチャ [%s]\nは２の累乗サイズではありません");
    ReportError(common::FormatString(format, name.c_str()));
  }
  // The name and checksum are written only once the surfaces are in place.
  m_name = name;
  m_nameChecksum = NameChecksum(name);
  return true;
}

bool CGameTexture::Load(CResourceManager& manager, const std::string& name) {
  ReleaseTextures();
  return Finish(manager, manager.GetSurface(name).Get(), name, EKind::kColour);
}

bool CGameTexture::LoadWithAlphaMap(CResourceManager& manager, const std::string& colour, const std::string& alpha) {
  ReleaseTextures();
  return Finish(manager, manager.GetAlphaMappedSurface(colour, alpha, false).Get(), colour, EKind::kColour);
}

bool CGameTexture::LoadNormal(CResourceManager& manager, const std::string& name) {
  ReleaseTextures();
  return Finish(manager, manager.GetInvertedAlphaSurface(name).Get(), name, EKind::kNormal);
}

bool CGameTexture::LoadNormalWithSecond(CResourceManager& manager, const std::string& name,
                                        const std::string& second) {
  ReleaseTextures();
  return Finish(manager, manager.GetAlphaMappedSurface(name, second, true).Get(), name, EKind::kNormal);
}

// Unlike the loads, there is no null check and no power-of-two report here.
bool CGameTexture::SetSurface(CResourceManager& manager, ISurface* surface, const std::string& name) {
  ReleaseTextures();
  m_loaded.Reset(surface);
  if (!CreateReducedSurface(manager))
    return false;
  m_name = name;
  m_nameChecksum = NameChecksum(name);
  return true;
}

bool CGameTexture::CreateReducedSurface(CResourceManager& manager) {
  // The old copy goes first, so at level 0, or when making the copy fails, no reduced surface
  // remains.
  m_reduced.Release();
  const int32_t level = GetReductionLevel();
  if (level <= 0)
    return true;
  // The local copy holds its own reference for the duration of the manager call.
  const common::CInterfacePtr<ISurface> loaded = m_loaded;
  common::CInterfacePtr<ISurface> reduced = manager.MakeReducedSurface(loaded.Get(), level);
  if (reduced.IsNull())
    return false;
  m_reduced = std::move(reduced);
  return true;
}

bool CGameTexture::IsPowerOfTwoSize() const {
  const common::CInterfacePtr<ISurface> loaded = m_loaded;
  if (loaded.IsNull())
    return false;
  // A power of two has exactly one set bit: 512 passes, 640 (two bits) fails, and 0 (no bits)
  // fails.
  return CountBits(static_cast<uint32_t>(loaded->GetWidth())) == 1 &&
         CountBits(static_cast<uint32_t>(loaded->GetHeight())) == 1;
}

void CGameTexture::ReleaseTextures() {
  m_reduced.Release();
  m_loaded.Release();
}

common::CInterfacePtr<ISurface> CGameTexture::GetDrawSurface() const {
  // At level 0 this is the loaded surface, even if m_reduced was never made.
  return GetReductionLevel() > 0 ? m_reduced : m_loaded;
}

// ---- CGameTextureCache ----------------------------------------------------------------

template <class Load>
GameTexturePtr CGameTextureCache::GetOrLoad(const std::string& key, const Load& load) {
  // The lock stays held through the whole load, so two threads asking for the same missing key
  // load it once: the second one finds the entry.
  thread::CCriticalLock lock(m_lock);
  const auto found = m_textures.find(key);
  if (found != m_textures.end())
    return found->second;
  GameTexturePtr texture = std::make_shared<CGameTexture>();
  // The level is set before loading so the finishing step builds the reduced copy for the cache's
  // current level.
  texture->SetReductionLevel(m_reductionLevel.load(std::memory_order_acquire));
  // A failed load is not inserted, so the next request tries again.
  if (!load(*texture))
    return nullptr;
  m_textures.emplace(key, texture);
  return texture;
}

GameTexturePtr CGameTextureCache::Get(const std::string& name, const std::string& alpha) {
  return GetOrLoad(TextureKey(name, alpha), [&](CGameTexture& texture) {
    return alpha.empty() ? texture.Load(m_manager, name) : texture.LoadWithAlphaMap(m_manager, name, alpha);
  });
}

GameTexturePtr CGameTextureCache::GetNormal(const std::string& name, const std::string& second) {
  return GetOrLoad(TextureKey(name, second), [&](CGameTexture& texture) {
    return second.empty() ? texture.LoadNormal(m_manager, name)
                          : texture.LoadNormalWithSecond(m_manager, name, second);
  });
}

void CGameTextureCache::PurgeUnused() {
  thread::CCriticalLock lock(m_lock);
  for (auto it = m_textures.begin(); it != m_textures.end();) {
    // A count of 1 means only the map holds the texture; any list or material still holding it
    // keeps the entry.
    if (it->second.use_count() == 1)
      it = m_textures.erase(it);
    else
      ++it;
  }
}

bool CGameTextureCache::SetReductionLevel(int32_t level) {
  // Every frame asks for the level it wants: the usual answer is that
  // nothing changes, and that must not wait for a worker's decode.
  if (level == m_reductionLevel.load(std::memory_order_acquire))
    return true;
  thread::CCriticalLock lock(m_lock);
  // The level is checked again under the lock because another thread may have changed it between
  // the two reads; the lock already orders this read, so relaxed suffices.
  if (level == m_reductionLevel.load(std::memory_order_relaxed))
    return true;
  for (auto& [key, texture] : m_textures) {
    // Textures loaded after another thread's level change already have that level and skip the
    // rebuild.
    if (texture->GetReductionLevel() == level)
      continue;
    texture->SetReductionLevel(level);
    // A texture without a loaded surface only takes the new level.
    if (texture->GetLoadedSurface().IsNotNull() && !texture->CreateReducedSurface(m_manager))
      return false;
  }
  // The level is stored last, so the lock-free fast path sees the new level only after every copy
  // has been rebuilt.
  m_reductionLevel.store(level, std::memory_order_release);
  return true;
}

int32_t CGameTextureCache::GetReductionLevel() const { return m_reductionLevel.load(std::memory_order_acquire); }

size_t CGameTextureCache::GetEntryCount() const {
  thread::CCriticalLock lock(m_lock);
  return m_textures.size();
}

// ---- CGameTextureList ----------------------------------------------------------------

bool CGameTextureList::Load(const std::string& name, const std::string& alpha, CGameTextureCache& cache) {
  // Earlier frames are dropped first, even when this load then fails.
  m_frames.clear();
  if (name.empty())
    return true;
  GameTexturePtr first = cache.Get(name, alpha);
  if (!first) {
    if (!alpha.empty())
      ReportError(common::FormatString(SJIS("テクスチャ【 %s 】\n【 %s 】\nの読み込みに失敗しました"), name.c_str(),
                                       alpha.c_str()));
    else
      ReportError(common::FormatString(SJIS("テクスチャ【 %s 】\nの読み込みに失敗しました"), name.c_str()));
    return false;
  }
  m_frames.push_back(std::move(first));
  CResourceManager& manager = cache.GetManager();
  // Frames are probed upward until a file is missing or fails to load; e.g. tree.png with
  // tree[1].png and tree[2].png present but no tree[3].png gives three frames. With no alpha,
  // frameAlpha is empty, so cache.Get takes the plain load.
  for (int32_t frame = 1;; ++frame) {
    const std::string frameName = MakeTextureFrameName(frame, name);
    const std::string frameAlpha = MakeTextureFrameName(frame, alpha);
    if (!manager.ExistsPlainOrZlb(frameName) || (!alpha.empty() && !manager.ExistsPlainOrZlb(frameAlpha)))
      break;
    GameTexturePtr texture = cache.Get(frameName, frameAlpha);
    // A later frame that fails stops the list without a report; the frames so far are kept and the
    // call still returns true.
    if (!texture)
      break;
    m_frames.push_back(std::move(texture));
  }
  return true;
}

GameTexturePtr CGameTextureList::Get(int32_t index) const {
  if (m_frames.empty())
    return nullptr;
  // With three frames, an index of 5 or -1 both give frame 0.
  if (index < 0 || static_cast<size_t>(index) >= m_frames.size())
    return m_frames.front();
  return m_frames[static_cast<size_t>(index)];
}

}  // namespace sealengine
