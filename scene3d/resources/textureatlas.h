// Texture atlases: the small colour textures of a model packed into
// 2048 x 2048 pages, each texture in a power-of-two quadrant of its page.
//
// A page keeps a list of free rectangles, starting with the whole page.  A
// surface takes the first free rectangle it fits, unless a later one is
// narrower or lower; the rectangle is halved (its three other quadrants go
// back to the free list) while the surface still fits a quarter of it.
// Surfaces wider or taller than half a page are never placed, and a page
// holds only surfaces with the same colour and alpha flags.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "interfaces/isurface.h"

class IGraph;
class ISurfaceFactory;

namespace sealengine {

struct STexturePlacement {
  common::CInterfacePtr<ISurface> surface;
  common::CRect quadrant;
};

class CTextureAtlas {
public:
  explicit CTextureAtlas(const common::CSize& size);

  bool Add(ISurface* surface);
  bool Holds(ISurface* surface) const;
  // The texture coordinates of the page that show the surface:
  // u' = u x uScale + uOffset, likewise v.
  bool GetPlacement(ISurface* surface, float& uScale, float& uOffset, float& vScale, float& vOffset) const;
  // Trims the page to the powers of two around its placements.
  void Trim();
  // The page: cleared to 0 and every surface copied whole to its place.
  common::CInterfacePtr<ISurface> Render(ISurfaceFactory* factory, IGraph* graph) const;

  const common::CSize& GetSize() const { return m_size; }
  const std::vector<common::CRect>& GetFreeRectangles() const { return m_free; }
  const std::vector<STexturePlacement>& GetPlacements() const { return m_placements; }

private:
  bool FindSpace(int32_t width, int32_t height, common::CRect& quadrant);

  common::CSize m_size;
  bool m_colour = false;
  bool m_alpha = false;
  std::vector<common::CRect> m_free;
  std::vector<STexturePlacement> m_placements;
};

class CTextureAtlasSet {
public:
  static constexpr int32_t kPageSide = 2048;

  // The first page that takes the surface, or a new page.
  bool Add(ISurface* surface);
  // Drops the pages of one placement or none and trims the others.
  void Finish();
  // The index of the first page holding the surface, -1 when none does.
  int32_t FindPage(ISurface* surface) const;

  std::vector<std::unique_ptr<CTextureAtlas>>& GetPages() { return m_pages; }
  const std::vector<std::unique_ptr<CTextureAtlas>>& GetPages() const { return m_pages; }

private:
  common::CSize m_pageSize{kPageSide, kPageSide};
  std::vector<std::unique_ptr<CTextureAtlas>> m_pages;
};

}  // namespace sealengine
