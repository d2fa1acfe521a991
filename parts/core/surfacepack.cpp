#include "parts/core/surfacepack.h"

#include <algorithm>

#include "interfaces/igraph.h"
#include "interfaces/isurfacefactory.h"

namespace partsengine {

// ===========================================================================
// CSurfacePack
// ===========================================================================

int32_t CSurfacePack::AddNode(int32_t parent, int32_t x, int32_t y, int32_t width, int32_t height) {
  CSurfacePackNode node;
  node.rect = common::CRect(x, y, width, height);
  node.parent = parent;
  node.freeWidth = width;
  node.freeHeight = height;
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
  AddNode(-1, 0, 0, m_size, m_size);
  if (!InsertIntoTree(surface, cellWidth, cellHeight)) {
    m_nodes.clear();
    return false;
  }
  m_alpha = surface->HasAlpha();
  return true;
}

bool CSurfacePack::InsertIntoTree(ISurface* surface, int32_t cellWidth, int32_t cellHeight) {
  // Depth first, first child first, without recursion: a pack of thousands
  // of tiny cells makes long chains of nodes.  An entry of -1 - i marks that
  // both children of node i refused, which is recorded at i.
  std::vector<int32_t>& stack = m_walk;
  stack.assign(1, 0);
  while (!stack.empty()) {
    const int32_t entry = stack.back();
    stack.pop_back();
    if (entry < 0) {
      CSurfacePackNode& refused = m_nodes[size_t(-1 - entry)];
      refused.refusedWidth = cellWidth;
      refused.refusedHeight = cellHeight;
      continue;
    }
    const CSurfacePackNode& node = m_nodes[size_t(entry)];
    if (node.surface || node.freeWidth < cellWidth || node.freeHeight < cellHeight)
      continue;
    if (node.refusedWidth > 0 && cellWidth >= node.refusedWidth && cellHeight >= node.refusedHeight)
      continue;
    if (node.IsLeaf()) {
      Place(entry, surface, cellWidth, cellHeight);
      return true;
    }
    stack.push_back(-1 - entry);
    stack.push_back(node.children[1]);
    stack.push_back(node.children[0]);
  }
  return false;
}

void CSurfacePack::Place(int32_t index, ISurface* surface, int32_t cellWidth, int32_t cellHeight) {
  const common::CRect rect = m_nodes[size_t(index)].rect;
  const int32_t x = rect.position.x;
  const int32_t y = rect.position.y;
  const int32_t w = rect.size.width;
  const int32_t h = rect.size.height;
  if (cellWidth == w && cellHeight == h) {
    CSurfacePackNode& node = m_nodes[size_t(index)];
    m_held.emplace_back(surface);
    node.surface = surface;
    m_positions.emplace(surface, common::CPoint(x + 1, y + 1));
    m_usedRight = std::max(m_usedRight, x + w);
    m_usedBottom = std::max(m_usedBottom, y + h);
    UpdateFreeExtents(index);
    return;
  }
  // Cut where more room is left: a column when there is more to the right,
  // else a row; the cell then goes into the first child.
  int32_t first;
  int32_t second;
  if (h - cellHeight < w - cellWidth) {
    first = AddNode(index, x, y, cellWidth, h);
    second = AddNode(index, x + cellWidth, y, w - cellWidth, h);
  } else {
    first = AddNode(index, x, y, w, cellHeight);
    second = AddNode(index, x, y + cellHeight, w, h - cellHeight);
  }
  m_nodes[size_t(index)].children[0] = first;
  m_nodes[size_t(index)].children[1] = second;
  Place(first, surface, cellWidth, cellHeight);
}

void CSurfacePack::UpdateFreeExtents(int32_t index) {
  for (; index >= 0; index = m_nodes[size_t(index)].parent) {
    CSurfacePackNode& node = m_nodes[size_t(index)];
    int32_t freeWidth = 0;
    int32_t freeHeight = 0;
    if (node.IsLeaf()) {
      if (!node.surface) {
        freeWidth = node.rect.size.width;
        freeHeight = node.rect.size.height;
      }
    } else {
      for (int32_t child : node.children) {
        freeWidth = std::max(freeWidth, m_nodes[size_t(child)].freeWidth);
        freeHeight = std::max(freeHeight, m_nodes[size_t(child)].freeHeight);
      }
    }
    // Above an unchanged node nothing changes either.
    if (node.freeWidth == freeWidth && node.freeHeight == freeHeight && !node.IsLeaf())
      return;
    node.freeWidth = freeWidth;
    node.freeHeight = freeHeight;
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
  for (const CSurfacePackNode& node : m_nodes) {
    if (node.surface)
      Blit(node, graph);
  }
  return true;
}

void CSurfacePack::Blit(const CSurfacePackNode& node, IGraph* graph) {
  ISurface* atlas = m_atlas.Get();
  ISurface* source = node.surface;
  const int32_t x = node.rect.position.x;
  const int32_t y = node.rect.position.y;
  const int32_t w = node.rect.size.width;
  const int32_t h = node.rect.size.height;
  const int32_t sw = w - 2;
  const int32_t sh = h - 2;
  graph->CopyPixels(atlas, x + 1, y + 1, source, 0, 0, sw, sh);
  // The border repeats the edge pixels: the side columns from the copy just
  // made, then the top and bottom rows across the whole cell, corners
  // included.
  graph->CopyPixels(atlas, x, y + 1, atlas, x + 1, y + 1, 1, sh);
  graph->CopyPixels(atlas, x + w - 1, y + 1, atlas, x + w - 2, y + 1, 1, sh);
  graph->CopyPixels(atlas, x, y, atlas, x, y + 1, w, 1);
  graph->CopyPixels(atlas, x, y + h - 1, atlas, x, y + h - 2, w, 1);
}

void CSurfacePack::Reserve(size_t surfaces) {
  // A placement adds at most four nodes (a cut, then the exact cell).
  m_nodes.reserve(m_nodes.size() + 1 + 4 * surfaces);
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
  for (const auto& surface : surfaces) {
    ISurface* s = surface.Get();
    order.emplace_back(s ? std::max(s->GetWidth(), s->GetHeight()) : -1, s);
  }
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
