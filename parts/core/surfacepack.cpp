#include "parts/core/surfacepack.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "interfaces/igraph.h"
#include "interfaces/isurfacefactory.h"

namespace partsengine {

// ===========================================================================
// CSurfacePack
// ===========================================================================

int32_t CSurfacePack::AddNode(int32_t x, int32_t y, int32_t width, int32_t height) {
  CSurfacePackNode node;
  node.rect = common::CRect(x, y, width, height);
  m_nodes.push_back(std::move(node));
  return static_cast<int32_t>(m_nodes.size()) - 1;
}

bool CSurfacePack::Insert(ISurface* surface) {
  if (!surface)
    return false;
  const int32_t width = surface->GetWidth();
  const int32_t height = surface->GetHeight();
  // A cell must fit the pack, so anything wider than that is refused here,
  // before the sizes + 2 could overflow.
  if (width < 1 || height < 1 || width > m_size || height > m_size)
    return false;
  const int32_t cellWidth = width + 2;
  const int32_t cellHeight = height + 2;
  if (HasRoot()) {
    if (surface->HasAlpha() != m_alpha)
      return false;
    return InsertIntoTree(surface, cellWidth, cellHeight);
  }
  m_free.push_back({m_size, m_size, AddNode(0, 0, m_size, m_size)});
  if (!InsertIntoTree(surface, cellWidth, cellHeight)) {
    m_nodes.clear();
    m_free.clear();
    return false;
  }
  m_alpha = surface->HasAlpha();
  return true;
}

bool CSurfacePack::InsertIntoTree(ISurface* surface, int32_t cellWidth, int32_t cellHeight) {
  if (cellWidth < m_minCellWidth || cellHeight < m_minCellHeight) {
    // Smaller than announced: the leaves left out may take it.
    m_minCellWidth = 3;
    m_minCellHeight = 3;
    CollectFreeLeaves();
  }
  // The first empty leaf in tree order that is wide and high enough: the
  // leaf the walk down the tree (first child first) would reach.
  const size_t count = m_free.size();
  size_t found = 0;
  while (found < count && (m_free[found].width < cellWidth || m_free[found].height < cellHeight))
    ++found;
  if (found == count)
    return false;

  // Cut where more room is left: a column when there is more to the right,
  // else a row; the cell goes into the first child, which is cut once more
  // the other way unless it fits exactly.  The second children are the new
  // empty leaves, the inner one first in tree order.
  int32_t index = m_free[found].node;
  SFreeLeaf left[2];
  int32_t leftCount = 0;
  for (;;) {
    const common::CRect rect = m_nodes[size_t(index)].rect;
    const int32_t x = rect.position.x;
    const int32_t y = rect.position.y;
    const int32_t w = rect.size.width;
    const int32_t h = rect.size.height;
    if (cellWidth == w && cellHeight == h)
      break;
    int32_t first;
    int32_t second;
    if (h - cellHeight < w - cellWidth) {
      first = AddNode(x, y, cellWidth, h);
      second = AddNode(x + cellWidth, y, w - cellWidth, h);
    } else {
      first = AddNode(x, y, w, cellHeight);
      second = AddNode(x, y + cellHeight, w, h - cellHeight);
    }
    CSurfacePackNode& cut = m_nodes[size_t(index)];
    cut.children[0] = first;
    cut.children[1] = second;
    // A leaf narrower or lower than the smallest cell refuses every cell.
    const common::CSize rest = m_nodes[size_t(second)].rect.size;
    if (rest.width >= m_minCellWidth && rest.height >= m_minCellHeight)
      left[leftCount++] = {rest.width, rest.height, second};
    index = first;
  }
  // Two cuts at most, the second one's leftover lying before the first one's.
  if (leftCount == 2)
    std::swap(left[0], left[1]);
  if (leftCount == 0)
    m_free.erase(m_free.begin() + std::ptrdiff_t(found));
  else
    m_free[found] = left[0];
  if (leftCount == 2)
    m_free.insert(m_free.begin() + std::ptrdiff_t(found) + 1, left[1]);

  CSurfacePackNode& node = m_nodes[size_t(index)];
  m_held.emplace_back(surface);
  node.surface = surface;
  const common::CRect& rect = node.rect;
  m_positions.emplace(surface, common::CPoint(rect.position.x + 1, rect.position.y + 1));
  m_usedRight = std::max(m_usedRight, rect.position.x + rect.size.width);
  m_usedBottom = std::max(m_usedBottom, rect.position.y + rect.size.height);
  return true;
}

void CSurfacePack::ExpectCellsOfAtLeast(int32_t cellWidth, int32_t cellHeight) {
  cellWidth = std::max(cellWidth, 3);
  cellHeight = std::max(cellHeight, 3);
  const bool lower = cellWidth < m_minCellWidth || cellHeight < m_minCellHeight;
  m_minCellWidth = cellWidth;
  m_minCellHeight = cellHeight;
  if (lower) {
    // Leaves left out before may take these cells.
    CollectFreeLeaves();
    return;
  }
  m_free.erase(std::remove_if(m_free.begin(), m_free.end(),
                              [this](const SFreeLeaf& leaf) {
                                return leaf.width < m_minCellWidth || leaf.height < m_minCellHeight;
                              }),
               m_free.end());
}

void CSurfacePack::CollectFreeLeaves() {
  m_free.clear();
  if (m_nodes.empty())
    return;
  // First child first, with a stack of the second children still to visit.
  std::vector<int32_t> pending{0};
  while (!pending.empty()) {
    const int32_t index = pending.back();
    pending.pop_back();
    const CSurfacePackNode& node = m_nodes[size_t(index)];
    if (!node.IsLeaf()) {
      pending.push_back(node.children[1]);
      pending.push_back(node.children[0]);
    } else if (!node.surface && node.rect.size.width >= m_minCellWidth && node.rect.size.height >= m_minCellHeight) {
      m_free.push_back({node.rect.size.width, node.rect.size.height, index});
    }
  }
}

bool CSurfacePack::Render(ISurfaceFactory* factory, IGraph* graph) {
  m_atlas.Release();
  if (m_positions.empty())
    return true;
  m_nodes[0].rect.size = common::CSize(m_usedRight, m_usedBottom);
  if (!factory || !graph)
    return false;
  ISurface* atlas = m_alpha ? factory->CreateSurface(m_usedRight, m_usedBottom, 32)
                            : factory->CreateColourSurface(m_usedRight, m_usedBottom, 32);
  if (!atlas)
    return false;
  m_atlas.Attach(atlas);
  if (atlas->GetWidth() < m_usedRight || atlas->GetHeight() < m_usedBottom || atlas->GetPixelAddress(0, 0) == nullptr) {
    m_atlas.Release();
    return false;
  }
  for (const CSurfacePackNode& node : m_nodes) {
    if (node.surface)
      Blit(node, graph);
  }
  return true;
}

void CSurfacePack::Blit(const CSurfacePackNode& node, IGraph* graph) {
  ISurface* atlas = m_atlas.Get();
  const int32_t x = node.rect.position.x;
  const int32_t y = node.rect.position.y;
  const int32_t w = node.rect.size.width;
  const int32_t h = node.rect.size.height;
  // The surface itself, then its border in one pass over the rows just
  // written: each row's end pixels repeated outwards, then the first and
  // last rows (corners included) repeated above and below.
  graph->CopyPixels(atlas, x + 1, y + 1, node.surface, 0, 0, w - 2, h - 2);
  const ptrdiff_t pitch = atlas->GetPitch();
  uint8_t* top = atlas->GetPixelAddress(x, y);
  const size_t rowBytes = size_t(w) * 4;
  uint8_t* row = top + pitch;
  for (int32_t r = 1; r < h - 1; ++r, row += pitch) {
    std::memcpy(row, row + 4, 4);
    std::memcpy(row + rowBytes - 4, row + rowBytes - 8, 4);
  }
  std::memcpy(top, top + pitch, rowBytes);
  uint8_t* bottom = top + pitch * (h - 1);
  std::memcpy(bottom, bottom - pitch, rowBytes);
}

void CSurfacePack::Reserve(size_t surfaces) {
  // A placement adds at most four nodes (a cut, then the exact cell) and
  // one empty leaf.
  m_nodes.reserve(m_nodes.size() + 1 + 4 * surfaces);
  m_free.reserve(m_free.size() + 1 + surfaces);
  m_positions.reserve(m_positions.size() + surfaces);
}

bool CSurfacePack::FindSurface(ISurface* surface, common::CPoint& position) const {
  const auto found = m_positions.find(surface);
  if (found == m_positions.end())
    return false;
  position = found->second;
  return true;
}

// ===========================================================================
// CSurfacePackList
// ===========================================================================

bool CSurfacePackList::Build(const std::vector<common::CInterfacePtr<ISurface>>& surfaces, ISurfaceFactory* factory,
                             IGraph* graph) {
  // Largest side first; the sizes are read once.
  std::vector<std::pair<int32_t, ISurface*>> order;
  order.reserve(surfaces.size());
  int32_t minWidth = m_packSize;
  int32_t minHeight = m_packSize;
  for (const auto& surface : surfaces) {
    ISurface* s = surface.Get();
    order.emplace_back(s ? std::max(s->GetWidth(), s->GetHeight()) : -1, s);
    if (s) {
      minWidth = std::min(minWidth, s->GetWidth());
      minHeight = std::min(minHeight, s->GetHeight());
    }
  }
  // The build's smallest cells; a surface no pack takes ends the build
  // before it is searched for, whatever its size.
  m_minCellWidth = std::clamp(minWidth, 1, INT32_MAX - 2) + 2;
  m_minCellHeight = std::clamp(minHeight, 1, INT32_MAX - 2) + 2;
  for (const auto& pack : m_packs)
    pack->ExpectCellsOfAtLeast(m_minCellWidth, m_minCellHeight);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  m_pending = order.size();
  for (const auto& entry : order) {
    const bool placed = Insert(entry.second);
    --m_pending;
    if (!placed)
      return false;
  }
  for (const auto& pack : m_packs) {
    if (!pack->Render(factory, graph))
      return false;
  }
  return true;
}

bool CSurfacePackList::Insert(ISurface* surface) {
  for (const auto& pack : m_packs) {
    if (pack->Insert(surface))
      return true;
  }
  auto pack = std::make_unique<CSurfacePack>(m_packSize);
  pack->Reserve(m_pending);
  if (m_pending > 0)
    pack->ExpectCellsOfAtLeast(m_minCellWidth, m_minCellHeight);
  if (!pack->Insert(surface))
    return false;
  m_packs.push_back(std::move(pack));
  return true;
}

bool CSurfacePackList::Find(ISurface* surface, ISurface*& atlas, common::CPoint& position) const {
  for (const auto& pack : m_packs) {
    if (pack->HasRoot() && pack->FindSurface(surface, position)) {
      atlas = pack->GetAtlas();
      return true;
    }
  }
  return false;
}

}  // namespace partsengine
