/*
 * Holds the sprite kinds' shared helpers: surface-area clipping and its EX forms, the opening
 * deferrals, and the 3D layer scene pointer. Deferrals nest through a file-scope pointer: each one
 * stores the previous current deferral when constructed and restores it when destroyed, so nesting
 * unwinds in reverse order.
 */
#include "parts/core/sprite.h"

#include <algorithm>
#include <atomic>

#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"

namespace partsengine {

namespace {

std::atomic<I3DLayerScene*> g_3DLayerScene{nullptr};
CSpriteOpeningDeferral* g_openingDeferral = nullptr;

common::CRect ClipArea(int32_t imageWidth, int32_t imageHeight, const common::CRect& area) {
  const int32_t x = std::max(area.position.x, 0);
  const int32_t y = std::max(area.position.y, 0);
  const int64_t w = area.size.width;
  const int64_t h = area.size.height;
  // 64-bit sums keep w + x from overflowing. For example, with an image 100 wide, x -5 and width
  // 200 become x 0 and width 100, while x 30 and width 50 keep 50.
  const int64_t width = w + x > imageWidth ? int64_t{imageWidth} - x : w;
  const int64_t height = h + y > imageHeight ? int64_t{imageHeight} - y : h;
  return common::CRect(x, y, static_cast<int32_t>(width), static_cast<int32_t>(height));
}

}  // namespace

common::CRect ClipSurfaceArea(int32_t imageWidth, int32_t imageHeight, const common::CRect& area) {
  // For example, width 0 and height 50 are still clipped here, whereas ClipSurfaceAreaEither gives
  // the whole image.
  if (area.size.width < 1 && area.size.height < 1)
    return common::CRect(0, 0, imageWidth, imageHeight);
  return ClipArea(imageWidth, imageHeight, area);
}

common::CRect ClipSurfaceAreaEither(int32_t imageWidth, int32_t imageHeight, const common::CRect& area) {
  if (area.size.width < 1 || area.size.height < 1)
    return common::CRect(0, 0, imageWidth, imageHeight);
  return ClipArea(imageWidth, imageHeight, area);
}

const std::string& SurfaceAreaKey() { return SJIS("サーフェイスエリア"); }

void DumpSurfaceArea(CDumpWriter& writer, const common::CRect& area) {
  writer.WriteInts(SurfaceAreaKey(), {area.position.x, area.position.y, area.size.width, area.size.height});
}

common::CRect ReadEXSurfaceArea(const common::CEXTreeReader& tree, bool& present) {
  IEXArrayReader* array = tree.GetArray(SurfaceAreaKey());
  present = array != nullptr;
  const common::CEXArrayReader values(array);
  return common::CRect(values.GetInt(0, 0), values.GetInt(1, 0), values.GetInt(2, 0), values.GetInt(3, 0));
}

CSpriteOpeningDeferral::CSpriteOpeningDeferral() : m_previous(g_openingDeferral) { g_openingDeferral = this; }

CSpriteOpeningDeferral::~CSpriteOpeningDeferral() {
  g_openingDeferral = m_previous;
  // The list is moved out first, so the loop walks a local copy and a Leave inside ForgetDeferral
  // finds nothing to erase.
  const std::vector<CSprite*> joined = std::move(m_joined);
  m_joined.clear();
  for (CSprite* sprite : joined)
    sprite->ForgetDeferral();
}

CSpriteOpeningDeferral* CSpriteOpeningDeferral::Current() { return g_openingDeferral; }

bool CSpriteOpeningDeferral::OpenAll() {
  bool opened = true;
  // A sprite opened may make others go (a player that closes): each is
  // taken off the list before it opens, and one that left is not opened.
  while (!m_joined.empty()) {
    CSprite* const sprite = m_joined.front();
    m_joined.erase(m_joined.begin());
    // Held while it opens: nothing it does lets it go under its own feet.
    const SpritePtr held(sprite);
    // The sprite is opened before the && test, so every joined sprite is tried even after an
    // earlier failure.
    opened = sprite->OpenDeferred() && opened;
  }
  return opened;
}

void CSpriteOpeningDeferral::Join(CSprite* sprite) {
  // Null pointers and sprites already joined are ignored.
  if (sprite && std::find(m_joined.begin(), m_joined.end(), sprite) == m_joined.end())
    m_joined.push_back(sprite);
}

void CSpriteOpeningDeferral::Leave(CSprite* sprite) { std::erase(m_joined, sprite); }

void Set3DLayerScene(I3DLayerScene* scene) { g_3DLayerScene.store(scene); }

I3DLayerScene* Get3DLayerScene() { return g_3DLayerScene.load(); }

}  // namespace partsengine
