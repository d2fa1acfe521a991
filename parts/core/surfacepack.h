// Gathers many small surfaces (the characters of a text) into a few atlas
// surfaces, so that they draw from one texture each instead of one texture
// per surface.
//
// Each pack is a square of the list's pack size filled by a guillotine
// packer, largest surfaces first.  A surface takes a cell of its size plus a
// one-pixel border on every side that repeats its edge pixels (so sampling
// at its edges never bleeds in a neighbour); its pixels sit at the cell's
// position + (1, 1).  All surfaces of a pack share one alpha kind, and a
// pack's atlas is only as large as the part of the square its cells use.
//
// Atlases made with the engine's own surface factory are kept apart: once
// the last reference to one is gone, its memory waits in a small pool for
// the next pack of about its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "interfaces/isurface.h"

class IGraph;
class ISurfaceFactory;

namespace partsengine {

// One rectangle of a pack: an empty leaf, a leaf holding a surface (exactly
// its size + 2 each way), or an inner node cut into two children.
struct CSurfacePackNode {
  common::CRect rect;
  ISurface* surface = nullptr;  // the pack holds its reference
  int32_t children[2] = {-1, -1};  // node indexes; both -1 in a leaf

  bool IsLeaf() const { return children[0] < 0; }
};

class CSurfacePack {
public:
  explicit CSurfacePack(int32_t size) : m_size(size) {}
  CSurfacePack(const CSurfacePack&) = delete;
  CSurfacePack& operator=(const CSurfacePack&) = delete;
  virtual ~CSurfacePack();

  // Places the surface: the first empty leaf in tree order (first child
  // first) that can hold its cell.  The empty leaves are kept apart in that
  // order, so a placement scans a flat list instead of walking the tree.  A pack that holds surfaces takes only
  // surfaces of its alpha kind; the first one sets it.
  bool Insert(ISurface* surface);
  // Makes the atlas of the used extent (with alpha when the pack's surfaces
  // have it) and copies every surface with its border into it.  True with no
  // atlas when nothing is placed; false when no atlas can be made.
  bool Render(ISurfaceFactory* factory, IGraph* graph);
  // The position of the surface's pixels in the atlas; compared by identity.
  bool FindSurface(ISurface* surface, common::CPoint& position) const;
  // Room for about this many more surfaces, so that placing them allocates
  // nothing.
  void Reserve(size_t surfaces);
  // The cells still to come are at least this wide and high: empty leaves
  // narrower or lower than that are left out of the search.  A smaller cell
  // later brings them back, so placements never depend on it.
  void ExpectCellsOfAtLeast(int32_t cellWidth, int32_t cellHeight);

  bool HasRoot() const { return !m_nodes.empty(); }
  bool HasAlpha() const { return m_alpha; }
  ISurface* GetAtlas() const { return m_atlas.Get(); }
  const std::vector<CSurfacePackNode>& GetNodes() const { return m_nodes; }

private:
  // An empty leaf that can still take a cell, in tree order.
  struct SFreeLeaf {
    int32_t width;
    int32_t height;
    int32_t node;
  };

  bool InsertIntoTree(ISurface* surface, int32_t cellWidth, int32_t cellHeight);
  // Gathers the empty leaves of at least the smallest cell size again, in
  // tree order.
  void CollectFreeLeaves();
  int32_t AddNode(int32_t x, int32_t y, int32_t width, int32_t height);
  // The slot of the surface in the position table, or the empty slot where
  // it would go.
  size_t PositionSlot(ISurface* surface) const;
  void GrowPositions(size_t count);
  void Blit(const CSurfacePackNode& node, IGraph* graph);

  int32_t m_size;
  std::vector<CSurfacePackNode> m_nodes;  // index 0 is the root
  std::vector<SFreeLeaf> m_free;  // the empty leaves of at least the smallest cell
  // The smallest cell the search expects; no cell is below 3 x 3.
  int32_t m_minCellWidth = 3;
  int32_t m_minCellHeight = 3;
  std::vector<ISurface*> m_held;  // the placed surfaces, a reference each
  bool m_alpha = false;
  common::CInterfacePtr<ISurface> m_atlas;
  // Where each surface's pixels lie (its first placement): open addressing
  // by identity, a power of two of slots at most half full; an empty slot
  // has no surface.
  struct SPosition {
    ISurface* surface;
    common::CPoint position;
  };
  std::vector<SPosition> m_positions;
  size_t m_positionCount = 0;
  int32_t m_usedRight = 0;
  int32_t m_usedBottom = 0;
};

class CSurfacePackList {
public:
  explicit CSurfacePackList(int32_t packSize) : m_packSize(packSize) {}
  CSurfacePackList(const CSurfacePackList&) = delete;
  CSurfacePackList& operator=(const CSurfacePackList&) = delete;
  virtual ~CSurfacePackList() = default;

  // Packs every surface, largest side first, then renders every pack.  The
  // first surface no pack can take (larger than a pack with its border, or
  // null) or the first atlas that cannot be made ends it with false.
  bool Build(const std::vector<common::CInterfacePtr<ISurface>>& surfaces, ISurfaceFactory* factory, IGraph* graph);
  // The same over surfaces the caller holds.
  bool Build(const std::vector<ISurface*>& surfaces, ISurfaceFactory* factory, IGraph* graph);
  // Offers the surface to each pack in creation order, then to a new one.
  bool Insert(ISurface* surface);
  // The atlas holding the surface and where its pixels lie there: the first
  // pack that has it.
  bool Find(ISurface* surface, ISurface*& atlas, common::CPoint& position) const;

  int32_t GetPackSize() const { return m_packSize; }
  const std::vector<std::unique_ptr<CSurfacePack>>& GetPacks() const { return m_packs; }

private:
  int32_t m_packSize;
  std::vector<std::unique_ptr<CSurfacePack>> m_packs;
  size_t m_pending = 0;  // surfaces of the running build still to place
  // The smallest cell width and height of the running build's surfaces.
  int32_t m_minCellWidth = 3;
  int32_t m_minCellHeight = 3;
};

// The atlas memory kept for later packs: at most two atlases of a whole
// 2048 square (32 MB and a little) in 16 buffers.
struct SAtlasPoolState {
  size_t buffers = 0;
  size_t bytes = 0;
};
SAtlasPoolState GetAtlasPoolState();
// Frees the kept atlas memory.
void ReleaseAtlasPool();

}  // namespace partsengine
