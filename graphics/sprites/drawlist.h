// A sprite draw list: an ordered list of sprite records turned into drawing
// once per frame.  Build makes each sprite's texture and writes six vertices
// per textured sprite into one dynamic vertex buffer; Draw walks the list
// and draws each run of adjacent sprites with equal drawing state in one
// call, letting a sprite's 3D plug-in draw in its place.
//
// Invariants: the vertex buffers form a ring of five, so a buffer the GPU
// may still read is written again only at every fifth build; a buffer grows
// to exactly the vertices it needs and never shrinks.  The list keeps the
// first vertex of each entry as the build wrote it, so a sprite pushed twice
// is drawn from each of its two places; an entry that changed since the
// build falls back to the sprite's own first vertex.  A run only takes
// entries whose vertices follow one another, and never reads past what the
// last build wrote.  Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "graphics/sprites/sprite.h"
#include "interfaces/ivertexbuffer.h"

class IGraphEngine;

namespace chipmunk {

class CSpriteDrawList {
public:
  static constexpr int kRingSize = 5;

  bool Build(const common::CRect& viewRect, IGraphEngine* engine);
  bool Draw(IGraphEngine* engine);

  void Push(std::shared_ptr<CSprite> sprite) { m_sprites.push_back(std::move(sprite)); }
  // Replaces the sprites by snapshot copies of the other list's sprites.
  // The copies live side by side in one block of records that the next copy
  // rewrites in place while this list is its only holder.  A list that takes
  // copies takes nothing else (no Push).
  void CopySprites(const CSpriteDrawList& other);
  // Empties the list; snapshot records stay for the next copy to reuse,
  // with their entries.
  void ClearSprites();
  // Empties the list and lets the snapshot records go.
  void DropSprites() {
    m_sprites.clear();
    m_spareEntries.clear();
    m_copies.reset();
  }
  // The sprites and the ring of buffers (the current buffer stays until the
  // next build replaces it).
  void Reset();

  const std::vector<std::shared_ptr<CSprite>>& Sprites() const { return m_sprites; }
  const common::CRect& ViewRect() const { return m_viewRect; }
  size_t RingSize() const { return m_ring.size(); }
  IVertexBuffer* CurrentBuffer() const { return m_current.Get(); }

private:
  bool RotateRing(IGraphEngine* engine);
  bool WriteVertices();
  void DrawBatch(IGraphEngine* engine, CSprite* head, int32_t firstVertex, int size);
  // The first vertex the build wrote for entry `index`; -1 for none.
  int32_t FirstVertexOf(size_t index) const;

  std::vector<common::CInterfacePtr<IVertexBuffer>> m_ring;
  common::CInterfacePtr<IVertexBuffer> m_current;
  common::CRect m_viewRect;
  std::vector<std::shared_ptr<CSprite>> m_sprites;
  // Per entry of the last build: the sprite and its first vertex (-1: none).
  std::vector<std::pair<const CSprite*, int32_t>> m_firstVertices;
  int m_vertexCount = 0;  // written by the last build into the current buffer
  // The records of snapshot copies; the entries share its ownership.
  std::shared_ptr<std::deque<CSprite>> m_copies;
  // The entries of the copies last emptied from the list, each still sharing
  // the records (empty while the list holds its entries), so that the next
  // copy takes them back instead of making new shares.
  std::vector<std::shared_ptr<CSprite>> m_spareEntries;
};

}  // namespace chipmunk
