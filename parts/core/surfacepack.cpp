#include "parts/core/surfacepack.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "interfaces/igraph.h"
#include "interfaces/isurfacefactory.h"
#include "media/surface/surface.h"

namespace partsengine {

// ===========================================================================
// Atlas memory
// ===========================================================================
//
// A text's cells cover a small part of its atlas (the cut rule lays many of
// them along two edges of the square), so most of the cost of a fresh atlas
// is zeroing memory that nothing is drawn on.  Atlas pixel memory is
// therefore kept for the next pack once the last reference to its atlas is
// gone.  A kept buffer is all zero except the cells its last atlas wrote;
// the next atlas that takes it clears only those, and not even those that
// it writes again whole (the same cell at the same place).
//
// That list is only worth anything while nobody else could have written:
// the first time anybody but the pack asks the atlas for its pixels (to
// upload, read or draw on them), the atlas stops trusting it and its buffer
// is cleared whole when taken again.

namespace {

// The pool keeps at most two atlases of a whole 2048 square (32 MB and a
// little) in at most 16 buffers; the buffers kept longest go first.
constexpr size_t kPoolBytes =
    2 * (size_t(surfacefactory::PitchForWidth(2048)) * 2048 + size_t(surfacefactory::kSpareBytes));
constexpr size_t kPoolBuffers = 16;

struct SFreeBytes {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};

// Pixel memory for an atlas, with what may not be zero in it.
struct SAtlasMemory {
  std::unique_ptr<uint8_t, SFreeBytes> bytes;
  uint8_t* pixels = nullptr;  // the first row; a multiple of 8
  size_t size = 0;  // bytes from `pixels` to the end of the block
  // The cells written, rows `pitch` bytes apart; everything else is zero
  // unless `anywhere`.
  std::vector<common::CRect> cells;
  int64_t pitch = 0;
  bool anywhere = false;
};

// Zeroed memory for `size` bytes from a multiple of 8; false when there is
// none.
bool AllocateAtlasMemory(size_t size, SAtlasMemory& out) {
  out.bytes.reset(static_cast<uint8_t*>(std::calloc(size + 7, 1)));
  if (!out.bytes)
    return false;
  const uintptr_t start = reinterpret_cast<uintptr_t>(out.bytes.get());
  out.pixels = out.bytes.get() + (((start + 7) & ~uintptr_t{7}) - start);
  out.size = size;
  return true;
}

class CAtlasMemoryPool {
public:
  // The buffer that fits `size` best, when one is no more than a quarter
  // larger.
  bool Take(size_t size, SAtlasMemory& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto best = m_buffers.end();
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it) {
      if (it->size >= size && it->size - size <= size / 4 && (best == m_buffers.end() || it->size < best->size))
        best = it;
    }
    if (best == m_buffers.end())
      return false;
    m_bytes -= best->size;
    out = std::move(*best);
    m_buffers.erase(best);
    return true;
  }

  void Give(SAtlasMemory&& memory) {
    if (memory.size > kPoolBytes)
      return;
    std::deque<SAtlasMemory> dropped;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_bytes += memory.size;
      m_buffers.push_back(std::move(memory));
      while (m_bytes > kPoolBytes || m_buffers.size() > kPoolBuffers) {
        m_bytes -= m_buffers.front().size;
        dropped.push_back(std::move(m_buffers.front()));
        m_buffers.pop_front();
      }
    }
    // Freed outside the lock.
  }

  SAtlasPoolState GetState() {
    std::lock_guard<std::mutex> lock(m_lock);
    return {m_buffers.size(), m_bytes};
  }

  void Clear() {
    std::deque<SAtlasMemory> dropped;
    std::lock_guard<std::mutex> lock(m_lock);
    dropped.swap(m_buffers);
    m_bytes = 0;
  }

private:
  std::mutex m_lock;
  std::deque<SAtlasMemory> m_buffers;  // oldest first
  size_t m_bytes = 0;
};

CAtlasMemoryPool& Pool() {
  static auto* pool = new CAtlasMemoryPool;  // lives for the run: atlases may go after static destruction began
  return *pool;
}

// An atlas surface: to its users exactly what the surface factory makes
// (32 bits, the factory's pitch and spare bytes, zero where nothing was
// drawn), whose memory goes back to the pool with its last reference.
class CAtlasSurface final : public common::SuicideRefCounter<ISurface> {
public:
  // An atlas on memory of the pool or fresh memory, all zero but for the
  // given cells, which the caller writes whole before anybody else sees the
  // atlas.  Null when the size is out of the factory's range or no memory
  // is left.
  static CAtlasSurface* Create(int32_t width, int32_t height, bool alpha, const std::vector<common::CRect>& cells) {
    if (width < 1 || height < 1)
      return nullptr;
    const int64_t pitch = surfacefactory::PitchForWidth(width);
    const int64_t bytes = pitch * height + surfacefactory::kSpareBytes;
    if (bytes > surfacefactory::kMaxSurfaceBytes)
      return nullptr;
    const size_t size = static_cast<size_t>(bytes);
    SAtlasMemory memory;
    if (Pool().Take(size, memory))
      ClearForCells(memory, pitch, cells);
    else if (!AllocateAtlasMemory(size, memory))
      return nullptr;
    memory.cells = cells;
    memory.pitch = pitch;
    memory.anywhere = false;
    return new CAtlasSurface(std::move(memory), width, height, alpha);
  }

  ~CAtlasSurface() override {
    m_memory.anywhere = m_lent.load(std::memory_order_relaxed);
    Pool().Give(std::move(m_memory));
  }

  uint8_t* GetPixelAddress(int32_t x, int32_t y) override {
    if (!m_lent.load(std::memory_order_relaxed))
      m_lent.store(true, std::memory_order_relaxed);
    return m_pixelStart + static_cast<ptrdiff_t>(x) * 4 + static_cast<ptrdiff_t>(y) * m_pitch;
  }
  uint8_t* GetAuxPixelAddress(int32_t, int32_t) override { return nullptr; }
  int32_t GetWidth() override { return m_width; }
  int32_t GetHeight() override { return m_height; }
  int32_t GetBitsPerPixel() override { return 32; }
  int32_t GetPitch() override { return m_pitch; }
  int32_t GetAuxPitch() override { return 0; }
  bool HasColour() override { return true; }
  bool HasAlpha() override { return m_alpha; }

  // The pack has written its cells: from here on, whoever asks for the
  // pixels may write any of them.
  void FinishWriting() { m_lent.store(false, std::memory_order_relaxed); }

private:
  CAtlasSurface(SAtlasMemory&& memory, int32_t width, int32_t height, bool alpha)
      : m_memory(std::move(memory)),
        m_pixelStart(m_memory.pixels),
        m_width(width),
        m_height(height),
        m_pitch(static_cast<int32_t>(m_memory.pitch)),
        m_alpha(alpha) {}

  // Brings kept memory back to zero, but for the cells that the next atlas
  // (rows `pitch` apart) writes again whole at the same place.
  static void ClearForCells(SAtlasMemory& memory, int64_t pitch, const std::vector<common::CRect>& cells) {
    if (memory.anywhere) {
      std::memset(memory.pixels, 0, memory.size);
      return;
    }
    uint8_t* start = memory.pixels;
    const bool samePitch = memory.pitch == pitch;
    for (size_t i = 0; i < memory.cells.size(); ++i) {
      const common::CRect& cell = memory.cells[i];
      if (samePitch && i < cells.size() && cells[i] == cell)
        continue;
      uint8_t* row = start + static_cast<ptrdiff_t>(cell.position.y) * memory.pitch + ptrdiff_t{cell.position.x} * 4;
      const size_t rowBytes = static_cast<size_t>(cell.size.width) * 4;
      for (int32_t r = 0; r < cell.size.height; ++r, row += memory.pitch)
        std::memset(row, 0, rowBytes);
    }
  }

  SAtlasMemory m_memory;
  uint8_t* m_pixelStart;
  int32_t m_width;
  int32_t m_height;
  int32_t m_pitch;
  bool m_alpha;
  // Somebody else may have written: set by every pixel request after the
  // pack's own writes.
  std::atomic<bool> m_lent{true};
};

}  // namespace

SAtlasPoolState GetAtlasPoolState() { return Pool().GetState(); }

void ReleaseAtlasPool() { Pool().Clear(); }

// ===========================================================================
// CSurfacePack
// ===========================================================================

CSurfacePack::~CSurfacePack() {
  for (ISurface* surface : m_held)
    surface->Release();
}

size_t CSurfacePack::PositionSlot(ISurface* surface) const {
  const size_t mask = m_positions.size() - 1;
  size_t slot = size_t((uint64_t(reinterpret_cast<uintptr_t>(surface)) * 0x9E3779B97F4A7C15u) >> 32) & mask;
  while (m_positions[slot].surface != nullptr && m_positions[slot].surface != surface)
    slot = (slot + 1) & mask;
  return slot;
}

void CSurfacePack::GrowPositions(size_t count) {
  if (2 * count <= m_positions.size())
    return;
  size_t slots = 16;
  while (slots < 2 * count)
    slots *= 2;
  if (slots <= m_positions.size())
    return;
  std::vector<SPosition> old(slots, SPosition{nullptr, common::CPoint()});
  old.swap(m_positions);
  for (const SPosition& entry : old) {
    if (entry.surface)
      m_positions[PositionSlot(entry.surface)] = entry;
  }
}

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
  m_held.push_back(surface);
  surface->AddRef();
  node.surface = surface;
  const common::CRect& rect = node.rect;
  GrowPositions(m_positionCount + 1);
  SPosition& entry = m_positions[PositionSlot(surface)];
  if (!entry.surface) {
    entry = {surface, common::CPoint(rect.position.x + 1, rect.position.y + 1)};
    ++m_positionCount;
  }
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
  if (m_positionCount == 0)
    return true;
  m_nodes[0].rect.size = common::CSize(m_usedRight, m_usedBottom);
  if (!factory || !graph)
    return false;
  // The engine's own factory makes plain memory surfaces: an atlas of the
  // same kind may then come from the pool.
  CAtlasSurface* pooled = nullptr;
  ISurface* atlas = nullptr;
  if (dynamic_cast<surfacefactory::CSurfaceFactory*>(factory)) {
    // The cells in node order, the order they are drawn in.
    std::vector<common::CRect> cells;
    cells.reserve(m_held.size());
    for (const CSurfacePackNode& node : m_nodes) {
      if (node.surface)
        cells.push_back(node.rect);
    }
    pooled = CAtlasSurface::Create(m_usedRight, m_usedBottom, m_alpha, cells);
    atlas = pooled;
  } else {
    atlas = m_alpha ? factory->CreateSurface(m_usedRight, m_usedBottom, 32)
                    : factory->CreateColourSurface(m_usedRight, m_usedBottom, 32);
  }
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
  if (pooled)
    pooled->FinishWriting();
  return true;
}

void CSurfacePack::Blit(const CSurfacePackNode& node, IGraph* graph) {
  ISurface* atlas = m_atlas.Get();
  ISurface* surface = node.surface;
  const int32_t x = node.rect.position.x;
  const int32_t y = node.rect.position.y;
  const int32_t w = node.rect.size.width;
  const int32_t h = node.rect.size.height;
  const ptrdiff_t pitch = atlas->GetPitch();
  uint8_t* top = atlas->GetPixelAddress(x, y);
  const size_t rowBytes = size_t(w) * 4;
  const size_t surfaceBytes = rowBytes - 8;
  const uint8_t* source = surface->GetPixelAddress(0, 0);
  const ptrdiff_t sourcePitch = surface->GetPitch();
  if (source != nullptr && surface->GetBitsPerPixel() == 32 && sourcePitch >= ptrdiff_t(surfaceBytes)) {
    // Each row of the cell straight from its surface row (the first and
    // last twice), its end pixels repeated outwards: every pixel is written
    // once, and nothing is read back from rows still on their way out.
    uint8_t* row = top;
    for (int32_t r = 0; r < h; ++r, row += pitch) {
      const uint8_t* from = source + ptrdiff_t{std::clamp(r - 1, 0, h - 3)} * sourcePitch;
      std::memcpy(row, from, 4);
      std::memcpy(row + 4, from, surfaceBytes);
      std::memcpy(row + 4 + surfaceBytes, from + surfaceBytes - 4, 4);
    }
    return;
  }
  // A surface whose pixels cannot be read: the pixel engine's copy over a
  // cleared cell (it leaves what it cannot copy as it was), then the border
  // from the rows written.
  uint8_t* row = top;
  for (int32_t r = 0; r < h; ++r, row += pitch)
    std::memset(row, 0, rowBytes);
  graph->CopyPixels(atlas, x + 1, y + 1, surface, 0, 0, w - 2, h - 2);
  row = top + pitch;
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
  m_held.reserve(m_held.size() + surfaces);
  GrowPositions(m_positionCount + surfaces);
}

bool CSurfacePack::FindSurface(ISurface* surface, common::CPoint& position) const {
  if (m_positionCount == 0 || surface == nullptr)
    return false;
  const SPosition& entry = m_positions[PositionSlot(surface)];
  if (entry.surface != surface)
    return false;
  position = entry.position;
  return true;
}

// ===========================================================================
// CSurfacePackList
// ===========================================================================

namespace {

// Largest side first, equal sides in their given order.  A text's sides
// span a few dozen values: they are counted instead of compared.
void SortLargestFirst(std::vector<std::pair<int32_t, ISurface*>>& order) {
  if (order.size() < 2)
    return;
  int32_t low = order[0].first;
  int32_t high = order[0].first;
  for (const auto& entry : order) {
    low = std::min(low, entry.first);
    high = std::max(high, entry.first);
  }
  const int64_t span = int64_t{high} - low + 1;
  if (span > 4096) {
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return;
  }
  // starts[k]: where the entries of side high - k begin.
  std::vector<size_t> starts(size_t(span) + 1, 0);
  for (const auto& entry : order)
    ++starts[size_t(high - entry.first) + 1];
  for (size_t k = 1; k < starts.size(); ++k)
    starts[k] += starts[k - 1];
  std::vector<std::pair<int32_t, ISurface*>> sorted(order.size());
  for (const auto& entry : order)
    sorted[starts[size_t(high - entry.first)]++] = entry;
  order.swap(sorted);
}

}  // namespace

bool CSurfacePackList::Build(const std::vector<common::CInterfacePtr<ISurface>>& surfaces, ISurfaceFactory* factory,
                             IGraph* graph) {
  std::vector<ISurface*> raw;
  raw.reserve(surfaces.size());
  for (const auto& surface : surfaces)
    raw.push_back(surface.Get());
  return Build(raw, factory, graph);
}

bool CSurfacePackList::Build(const std::vector<ISurface*>& surfaces, ISurfaceFactory* factory, IGraph* graph) {
  // Largest side first; the sizes are read once.
  std::vector<std::pair<int32_t, ISurface*>> order;
  order.reserve(surfaces.size());
  int32_t minWidth = m_packSize;
  int32_t minHeight = m_packSize;
  for (ISurface* s : surfaces) {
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
  SortLargestFirst(order);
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
