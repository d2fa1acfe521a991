/*
 * Packs surfaces into square pages by recursive quadrant splitting. CTextureAtlas keeps a
 * free-rectangle list and a placement list, and CTextureAtlasSet tries its pages in order before
 * opening a new one of kPageSide. Add fixes a page's colour and alpha flags from its first
 * surface, and FindSpace halves a free rectangle down to the smallest quadrant that still fits.
 * Finish then drops pages with one placement or none and trims the rest, which empties their free
 * lists, so a trimmed page takes no more surfaces. GetPlacement and Render read the placements to
 * give texture coordinates and the page image.
 */
#include "scene3d/resources/textureatlas.h"

#include <algorithm>

#include "interfaces/igraph.h"
#include "interfaces/isurfacefactory.h"

namespace sealengine {

CTextureAtlas::CTextureAtlas(const common::CSize& size) : m_size(size) {
  // The whole page is the first free rectangle.
  m_free.emplace_back(0, 0, size.width, size.height);
}

bool CTextureAtlas::Holds(ISurface* surface) const {
  return std::any_of(m_placements.begin(), m_placements.end(),
                     [surface](const STexturePlacement& p) { return p.surface.Get() == surface; });
}

bool CTextureAtlas::Add(ISurface* surface) {
  if (surface == nullptr)
    return false;
  // An empty page takes any flags; every later surface must match those of the first one placed.
  if (!m_placements.empty() && (surface->HasColour() != m_colour || surface->HasAlpha() != m_alpha))
    return false;
  // A surface already on this page is refused, so it appears at most once per page.
  if (Holds(surface))
    return false;
  common::CRect quadrant;
  if (!FindSpace(surface->GetWidth(), surface->GetHeight(), quadrant))
    return false;
  // The flags are set only after space is found, so a refused first surface leaves the page unset.
  if (m_placements.empty()) {
    m_colour = surface->HasColour();
    m_alpha = surface->HasAlpha();
  }
  m_placements.push_back({common::CInterfacePtr<ISurface>(surface), quadrant});
  return true;
}

bool CTextureAtlas::FindSpace(int32_t width, int32_t height, common::CRect& quadrant) {
  // Anything over half a page side is refused, so every placement comes from at least one split;
  // on a 2048 page a 1025-wide surface fails here.
  if (width > m_size.width / 2 || height > m_size.height / 2)
    return false;
  size_t chosen = m_free.size();
  for (size_t i = 0; i < m_free.size(); ++i) {
    const common::CSize& size = m_free[i].size;
    if (size.width < width || size.height < height)
      continue;
    // Keeps the first fitting rectangle unless a later one is narrower or lower: with free
    // 1024x1024 then 512x512, a 300x300 surface takes the 512 one.
    if (chosen == m_free.size() || size.width < m_free[chosen].size.width ||
        size.height < m_free[chosen].size.height)
      chosen = i;
  }
  if (chosen == m_free.size())
    return false;
  common::CRect r = m_free[chosen];
  // The chosen rectangle leaves the free list; only the quadrants it does not use return to it.
  m_free.erase(m_free.begin() + static_cast<std::ptrdiff_t>(chosen));
  for (;;) {
    const int32_t halfWidth = r.size.width / 2;
    const int32_t halfHeight = r.size.height / 2;
    // Stops once a quarter would be too small: a 300x200 surface in a 1024 square splits once to
    // 512, then stops because 300 > 256, taking a 512x512 quadrant.
    if (width > halfWidth || height > halfHeight)
      break;
    const int32_t x = r.position.x, y = r.position.y;
    // The right, lower and lower-right quarters become free, and the loop goes on in the
    // upper-left one.
    m_free.emplace_back(x + halfWidth, y, halfWidth, halfHeight);
    m_free.emplace_back(x, y + halfHeight, halfWidth, halfHeight);
    m_free.emplace_back(x + halfWidth, y + halfHeight, halfWidth, halfHeight);
    r = common::CRect(x, y, halfWidth, halfHeight);
  }
  quadrant = r;
  return true;
}

bool CTextureAtlas::GetPlacement(ISurface* surface, float& uScale, float& uOffset, float& vScale,
                                 float& vOffset) const {
  for (const STexturePlacement& p : m_placements) {
    if (p.surface.Get() != surface)
      continue;
    const float width = static_cast<float>(m_size.width);
    const float height = static_cast<float>(m_size.height);
    // The scales use the surface's own size rather than its quadrant's, so the unused part of a
    // quadrant is never sampled: a 300-wide surface at x 512 on a 2048 page gives uScale
    // 0.146484375 and uOffset 0.25.
    uScale = static_cast<float>(surface->GetWidth()) / width;
    uOffset = static_cast<float>(p.quadrant.position.x) / width;
    vScale = static_cast<float>(surface->GetHeight()) / height;
    vOffset = static_cast<float>(p.quadrant.position.y) / height;
    return true;
  }
  return false;
}

void CTextureAtlas::Trim() {
  int32_t right = 0, bottom = 0;
  for (const STexturePlacement& p : m_placements) {
    // The right and bottom edges of the used quadrants bound the trimmed page.
    right = std::max(right, p.quadrant.position.x + p.quadrant.size.width);
    bottom = std::max(bottom, p.quadrant.position.y + p.quadrant.size.height);
  }
  // Rounds up to a power of two but never grows the page: quadrants reaching x 1536 keep 2048, and
  // ones within 512 give 512. GetPlacement divides by the trimmed size, so it gives the right
  // scales only after Trim.
  m_size.width = std::min(m_size.width, common::RoundUpToPowerOfTwo(right));
  m_size.height = std::min(m_size.height, common::RoundUpToPowerOfTwo(bottom));
  m_free.clear();
}

common::CInterfacePtr<ISurface> CTextureAtlas::Render(ISurfaceFactory* factory, IGraph* graph) const {
  if (factory == nullptr || graph == nullptr)
    return {};
  ISurface* made = nullptr;
  // The surface kind follows the page's flags; with neither flag no surface is made and an empty
  // pointer is returned.
  if (m_colour && m_alpha)
    made = factory->CreateSurface(m_size.width, m_size.height, 32);
  else if (m_colour)
    made = factory->CreateColourSurface(m_size.width, m_size.height, 32);
  else if (m_alpha)
    made = factory->CreateAlphaSurface(m_size.width, m_size.height);
  common::CInterfacePtr<ISurface> page(made, common::AdoptRef);
  if (page.IsNull())
    return {};
  // A new surface is transparent black already: only the placements are
  // copied, and what no copy covers is never written.
  for (const STexturePlacement& p : m_placements)
    graph->CopyPixels(page.Get(), p.quadrant.position.x, p.quadrant.position.y, p.surface.Get(), 0, 0,
                      p.surface->GetWidth(), p.surface->GetHeight());
  return page;
}

bool CTextureAtlasSet::Add(ISurface* surface) {
  // Pages are tried in order, so earlier pages fill first.
  for (const auto& page : m_pages)
    if (page->Add(surface))
      return true;
  auto page = std::make_unique<CTextureAtlas>(m_pageSize);
  // A surface that an empty page refuses, null or over half a side, opens no page.
  if (!page->Add(surface))
    return false;
  m_pages.push_back(std::move(page));
  return true;
}

void CTextureAtlasSet::Finish() {
  // A page holding a single surface saves nothing, so it goes; FindPage then gives -1 for that
  // surface, and later pages move down one index.
  m_pages.erase(std::remove_if(m_pages.begin(), m_pages.end(),
                               [](const auto& page) { return page->GetPlacements().size() <= 1; }),
                m_pages.end());
  for (const auto& page : m_pages)
    page->Trim();
}

int32_t CTextureAtlasSet::FindPage(ISurface* surface) const {
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i]->Holds(surface))
      return static_cast<int32_t>(i);
  return -1;
}

}  // namespace sealengine
