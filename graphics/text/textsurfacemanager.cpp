/*
 * Keeps one lock-guarded character rasteriser with a cache of the surfaces it draws, plus
 * process-wide globals that own that manager and a dash rasteriser. MakeTextSurface trims the
 * cache and answers a hit by refreshing its use stamp. Otherwise Render draws the character, for a
 * font-pack character from the pack's nearest stored size and then scaled, and the result is
 * stored with its byte cost. The free functions reach both objects under a shared lock.
 * CreateComponent must run before InitializeServices, which fails without both objects.
 */
#include "graphics/text/textsurfacemanager.h"

#include <algorithm>
#include <cmath>
#include <shared_mutex>
#include <vector>

#include "base/path.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "interfaces/imainsystem.h"

namespace textsurface {

// Strict weak order for std::map: the property decides first, and the text only breaks the tie
// when neither property is less than the other.
bool CTextSurfaceCacheProperty::operator<(const CTextSurfaceCacheProperty& other) const {
  if (property < other.property)
    return true;
  if (other.property < property)
    return false;
  // std::string compares bytes as unsigned char, shorter first on a tie.
  return text < other.text;
}

// ---- the manager -------------------------------------------------------------------

void CTextSurfaceManager::SetSurfaceFactory(const common::CInterfacePtr<ISurfaceFactory>& factory) {
  // The creater gets the factory for drawing, while the manager keeps its own copy for the scaling
  // step in Render.
  thread::CCriticalLock lock(m_lock);
  m_creater.SetSurfaceFactory(factory);
  m_factory = factory;
}

void CTextSurfaceManager::SetGraph(const common::CInterfacePtr<IGraph>& graph) {
  thread::CCriticalLock lock(m_lock);
  m_creater.SetGraph(graph);
  m_graph = graph;
}

void CTextSurfaceManager::SetFontPackPath(const std::string& path) {
  thread::CCriticalLock lock(m_lock);
  m_creater.SetFontPackPath(path);
}

std::string CTextSurfaceManager::GetFontPackPath() {
  thread::CCriticalLock lock(m_lock);
  return m_creater.GetFontPackPath();
}

size_t CTextSurfaceManager::GetCacheCount() {
  thread::CCriticalLock lock(m_lock);
  return m_cache.size();
}

int64_t CTextSurfaceManager::GetCachedBytes() {
  thread::CCriticalLock lock(m_lock);
  return m_cachedBytes;
}

bool CTextSurfaceManager::GetCharWidth(const CTextSurfaceProperty& property, const std::string& text, int32_t& width) {
  thread::CCriticalLock lock(m_lock);
  return m_creater.GetCharWidth(property, text, width);
}

void CTextSurfaceManager::TrimCache() {
  // Trimming happens only here, before a lookup, so after an insertion the cached bytes can stay
  // above kCacheLimit until the next MakeTextSurface call.
  if (m_cachedBytes < kCacheLimit)
    return;
  using Item = std::pair<int64_t, decltype(m_cache)::iterator>;
  std::vector<Item> byUse;
  byUse.reserve(m_cache.size());
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
    byUse.emplace_back(it->second->lastUse, it);
  // Most recent first; the least recent are taken from the end.
  std::sort(byUse.begin(), byUse.end(), [](const Item& a, const Item& b) { return a.first > b.first; });
  // At least one entry goes on each trim. With 17 MiB cached, the least recently used entries are
  // erased until the sum drops under 8 MiB.
  while (!byUse.empty()) {
    auto it = byUse.back().second;
    byUse.pop_back();
    ISurface* surface = it->second->surface.Get();
    // Uses the same width × height × 4 formula as the insertion, computed in 64 bits so large
    // surfaces cannot overflow an int.
    m_cachedBytes -= int64_t{surface->GetWidth()} * surface->GetHeight() * 4;
    m_cache.erase(it);
    if (m_cachedBytes < kTrimTarget)
      break;
  }
}

common::CInterfacePtr<ISurface> CTextSurfaceManager::Render(const CTextSurfaceProperty& property,
                                                            const std::string& text) {
  // A font-pack character is drawn from the nearest stored size (a size
  // value, four times a pixel size) and scaled to the asked size afterwards.
  const bool fromPack = property.IsExternalFont() && m_creater.EnsureFontPack();
  const int32_t requested = SaturateToInt32(int64_t{property.fontSize} * kSuperSample);
  const int32_t nearest =
      fromPack ? m_creater.GetFontPack().GetNearestSize(property.fontType - kFontTypeExternal, requested) : 0;
  CTextSurfaceProperty drawn(property);
  if (fromPack)
    drawn.fontSize = nearest / kSuperSample;
  common::CInterfacePtr<ISurface> rendered = m_creater.CreateCharSurface(drawn, text);
  // Text not from a pack, a failed drawing, or no positive stored size returns the drawing
  // unscaled.
  if (rendered.IsNull() || !fromPack || nearest <= 0)
    return rendered;

  // Example: asked 96 with nearest 80 gives a ratio of 1.2, so a 20×30 drawing becomes 24×36;
  // fractions are truncated.
  const float ratio = static_cast<float>(requested) / static_cast<float>(nearest);
  const int32_t width = rendered->GetWidth();
  const int32_t height = rendered->GetHeight();
  const double scaledWidth = std::trunc(static_cast<double>(static_cast<float>(width) * ratio));
  const double scaledHeight = std::trunc(static_cast<double>(static_cast<float>(height) * ratio));
  // When the size is unchanged after truncation, the drawing is returned as it is, with no copy.
  if (scaledWidth == width && scaledHeight == height)
    return rendered;
  ISurfaceFactory* factory = m_factory.Get();
  IGraph* graph = m_graph.Get();
  // A missing service, or a size below 1 or beyond int32, fails the whole render rather than
  // returning the unscaled drawing.
  if (!factory || !graph || scaledWidth < 1 || scaledHeight < 1 || scaledWidth > INT32_MAX || scaledHeight > INT32_MAX)
    return {};
  common::CInterfacePtr<ISurface> scaled = common::AdoptInterface(
      factory->CreateSurface(static_cast<int32_t>(scaledWidth), static_cast<int32_t>(scaledHeight), 32));
  if (scaled.IsNull())
    return {};
  graph->StretchPixelsBilinear(scaled.Get(), 0, 0, static_cast<float>(scaledWidth), static_cast<float>(scaledHeight),
                               rendered.Get(), 0, 0, static_cast<float>(width), static_cast<float>(height));
  return scaled;
}

common::CInterfacePtr<ISurface> CTextSurfaceManager::MakeTextSurface(const CTextSurfaceProperty& property,
                                                                     const std::string& text) {
  thread::CCriticalLock lock(m_lock);
  // Trimming before the lookup can evict the very entry about to be asked for; that entry is then
  // drawn again.
  TrimCache();
  CTextSurfaceCacheProperty key(property, text);
  if (auto found = m_cache.find(key); found != m_cache.end()) {
    // A hit refreshes its use stamp and hands out the cached surface itself, so every caller with
    // the same key shares one object.
    found->second->lastUse = m_useCounter++;
    return found->second->surface;
  }
  common::CInterfacePtr<ISurface> surface = Render(property, text);
  // Failures are not stored, so the next call with this key draws again.
  if (surface.IsNull())
    return {};
  auto entry = std::make_unique<SCacheEntry>();
  entry->surface = surface;
  entry->lastUse = m_useCounter++;
  m_cachedBytes += int64_t{surface->GetWidth()} * surface->GetHeight() * 4;
  m_cache.emplace(std::move(key), std::move(entry));
  return surface;
}

// ---- the component ------------------------------------------------------------------

namespace {

struct SGlobals {
  std::shared_mutex lock;
  std::unique_ptr<CTextSurfaceManager> manager;
  std::unique_ptr<CDashTextSurfaceCreater> dash;
};

SGlobals& Globals() {
  // A function-local static is built on first use, so the component's lock exists before any free
  // function touches it.
  static SGlobals globals;
  return globals;
}

}  // namespace

bool CreateComponent() {
  SGlobals& g = Globals();
  std::unique_lock lock(g.lock);
  // The old objects are dropped first, dash before manager, under the exclusive lock so that no
  // reader holds them in the meantime.
  g.dash.reset();
  g.manager.reset();
  g.manager = std::make_unique<CTextSurfaceManager>();
  g.dash = std::make_unique<CDashTextSurfaceCreater>();
  return true;
}

void DestroyComponent() {
  SGlobals& g = Globals();
  std::unique_lock lock(g.lock);
  g.dash.reset();
  g.manager.reset();
}

CTextSurfaceManager* GetManagerForTest() {
  SGlobals& g = Globals();
  std::shared_lock lock(g.lock);
  return g.manager.get();
}

bool Initialize(IMainSystem* mainSystem) {
  if (!mainSystem)
    return false;
  auto* ini = common::Query<IQeb40Ini>(mainSystem);
  if (!ini)
    return false;
  common::CInterfacePtr<IGraph> graph;
  graph::AssignGlobalGraph(graph);
  const char* codeName = ini->GetCodeName();
  return InitializeServices(codeName ? codeName : "", surfacefactory::GetSurfaceFactory(), graph);
}

bool InitializeServices(const std::string& codeName, const common::CInterfacePtr<ISurfaceFactory>& factory,
                        const common::CInterfacePtr<IGraph>& graph) {
  if (factory.IsNull() || graph.IsNull())
    return false;
  SGlobals& g = Globals();
  // A shared lock is enough here: the global pointers only need to stay in place, and the
  // manager's setters take the manager's own lock.
  std::shared_lock lock(g.lock);
  if (!g.manager || !g.dash)
    return false;
  // For the code name "code.ain", the pack path is "codeFont.fnl".
  g.manager->SetFontPackPath(common::RemoveExtension(codeName) + "Font.fnl");
  g.manager->SetSurfaceFactory(factory);
  g.manager->SetGraph(graph);
  g.dash->SetSurfaceFactory(factory);
  g.dash->SetGraph(graph);
  return true;
}

common::CInterfacePtr<ISurface> MakeTextSurface(const CTextSurfaceProperty& property, const std::string& text) {
  SGlobals& g = Globals();
  std::shared_lock lock(g.lock);
  return g.manager ? g.manager->MakeTextSurface(property, text) : common::CInterfacePtr<ISurface>();
}

bool GetCharWidth(const CTextSurfaceProperty& property, const std::string& text, int32_t& width) {
  SGlobals& g = Globals();
  std::shared_lock lock(g.lock);
  // Without a component, the width is still written, as 0.
  if (!g.manager) {
    width = 0;
    return false;
  }
  return g.manager->GetCharWidth(property, text, width);
}

common::CInterfacePtr<ISurface> CreateDashTextSurface(int32_t width, int32_t height,
                                                      const CTextSurfaceProperty& property) {
  SGlobals& g = Globals();
  std::shared_lock lock(g.lock);
  return g.dash ? g.dash->CreateSurface(width, height, property) : common::CInterfacePtr<ISurface>();
}

}  // namespace textsurface
