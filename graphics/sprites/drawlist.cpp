// Sprite draw lists: building textures and vertices, drawing in runs.
#include "graphics/sprites/drawlist.h"

#include <cstdint>
#include <iterator>

#include "interfaces/igraphengine.h"

namespace chipmunk {

namespace {

constexpr size_t kCopyLookAhead = 4;

// Asks the cache for every line of a record (a hint only).
void PrefetchRecord(const CSprite* record, bool forWriting) {
  const char* bytes = reinterpret_cast<const char*>(record);
  for (size_t offset = 0; offset < sizeof(CSprite); offset += 64) {
    if (forWriting)
      __builtin_prefetch(bytes + offset, 1);
    else
      __builtin_prefetch(bytes + offset, 0);
  }
}

}  // namespace

bool CSpriteDrawList::Build(const common::CRect& viewRect, IGraphEngine* engine) {
  m_viewRect = viewRect;
  m_firstVertices.clear();
  m_vertexCount = 0;
  for (const std::shared_ptr<CSprite>& sprite : m_sprites) {
    if (!sprite->BuildTexture(engine))
      return false;
    if (sprite->clipper && !sprite->clipper->BuildTexture(engine))
      return false;
  }
  if (!RotateRing(engine))
    return false;
  if (m_sprites.empty())
    return true;
  const int needed = kVerticesPerSprite * static_cast<int>(m_sprites.size());
  if (m_current->GetVertexCount() < needed &&
      !m_current->CreateDynamic(needed, kSpriteVertexCodes, static_cast<int>(std::size(kSpriteVertexCodes)), true))
    return false;
  return WriteVertices();
}

bool CSpriteDrawList::RotateRing(IGraphEngine* engine) {
  if (m_ring.empty()) {
    if (engine == nullptr)
      return false;
    for (int i = 0; i < kRingSize; ++i) {
      common::CInterfacePtr<IVertexBuffer> buffer(engine->CreateVertexBuffer(), common::AdoptRef);
      if (buffer.IsNull()) {
        m_ring.clear();
        return false;
      }
      m_ring.push_back(std::move(buffer));
    }
  }
  m_current = m_ring.front();
  m_ring.erase(m_ring.begin());
  m_ring.push_back(m_current);
  return true;
}

bool CSpriteDrawList::WriteVertices() {
  auto* out = static_cast<SSpriteVertex*>(m_current->Lock());
  if (out == nullptr)
    return false;
  int count = 0;
  m_firstVertices.reserve(m_sprites.size());
  for (const std::shared_ptr<CSprite>& sprite : m_sprites) {
    const int before = count;
    sprite->WriteVertices(out, count, m_viewRect);
    m_firstVertices.emplace_back(sprite.get(), count > before ? before : -1);
  }
  m_vertexCount = count;
  return m_current->Unlock();
}

bool CSpriteDrawList::Draw(IGraphEngine* engine) {
  IVertexBuffer* buffer = m_current.Get();
  if (buffer == nullptr || !buffer->IsFilled())
    return true;
  if (!buffer->Bind())
    return false;
  CSprite* head = nullptr;
  int32_t first = -1;
  int size = 0;
  for (size_t i = 0; i < m_sprites.size(); ++i) {
    CSprite* sprite = m_sprites[i].get();
    if (IDrawD3DPlugin* plugin = sprite->drawPlugin.Get()) {
      if (head != nullptr)
        DrawBatch(engine, head, first, size);
      head = nullptr;
      if (!plugin->Draw() || !buffer->Bind())
        return false;
      continue;
    }
    const int32_t vertex = FirstVertexOf(i);
    if (head != nullptr && first >= 0 && vertex == first + kVerticesPerSprite * size &&
        sprite->IsSameDrawState(*head)) {
      ++size;
      continue;
    }
    if (head != nullptr)
      DrawBatch(engine, head, first, size);
    head = sprite;
    first = vertex;
    size = 1;
  }
  if (head != nullptr)
    DrawBatch(engine, head, first, size);
  if (engine != nullptr)
    engine->ResetRenderStates();
  return true;
}

int32_t CSpriteDrawList::FirstVertexOf(size_t index) const {
  const CSprite* sprite = m_sprites[index].get();
  if (index < m_firstVertices.size() && m_firstVertices[index].first == sprite)
    return m_firstVertices[index].second;
  return sprite->HasTexture() ? sprite->GetFirstVertex() : -1;
}

// A batch whose set-up fails is skipped; the list goes on.  So is one
// without vertices or reaching past what the last build wrote.
void CSpriteDrawList::DrawBatch(IGraphEngine* engine, CSprite* head, int32_t firstVertex, int size) {
  const bool drawable = firstVertex >= 0 && firstVertex + int64_t{kVerticesPerSprite} * size <= m_vertexCount;
  if (!head->SetupShader(engine, m_viewRect) || !drawable)
    return;
  m_current->DrawTriangles(firstVertex, 2 * size);
}

void CSpriteDrawList::ClearSprites() {
  if (m_copies && m_spareEntries.empty())
    m_spareEntries.swap(m_sprites);
  m_sprites.clear();
}

void CSpriteDrawList::CopySprites(const CSpriteDrawList& other) {
  const size_t count = other.m_sprites.size();
  if (m_sprites.empty())
    m_sprites.swap(m_spareEntries);
  m_spareEntries.clear();
  // Each entry holds one share of the block: with no other holder the
  // records can be rewritten; otherwise (a sprite is still used elsewhere)
  // the old block stays with its holders and a new one is made.
  const bool exclusive = m_copies && static_cast<size_t>(m_copies.use_count()) == 1 + m_sprites.size();
  if (!exclusive) {
    m_sprites.clear();
    m_copies = std::make_shared<std::deque<CSprite>>();
  }
  // Entry i shares record i.  Entries kept from the last copy keep their
  // share; those past the new count go first, so that no entry outlives its
  // record.  Records at the end of a deque keep their places as it grows or
  // shrinks there.
  std::deque<CSprite>& copies = *m_copies;
  if (m_sprites.size() > count)
    m_sprites.resize(count);
  while (copies.size() > count)
    copies.pop_back();
  while (copies.size() < count)
    copies.emplace_back();
  m_sprites.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // The copy runs at the speed of memory: the records a few entries ahead
    // are fetched while this one is copied.
    if (i + kCopyLookAhead < count) {
      PrefetchRecord(other.m_sprites[i + kCopyLookAhead].get(), false);
      PrefetchRecord(&copies[i + kCopyLookAhead], true);
    }
    CSprite* record = &copies[i];
    record->CopyFrom(*other.m_sprites[i]);
    if (i == m_sprites.size())
      m_sprites.emplace_back(m_copies, record);
    else if (m_sprites[i].get() != record)
      m_sprites[i] = std::shared_ptr<CSprite>(m_copies, record);
  }
}

void CSpriteDrawList::Reset() {
  m_sprites.clear();
  m_spareEntries.clear();
  m_copies.reset();
  m_firstVertices.clear();
  m_vertexCount = 0;
  m_ring.clear();
}

}  // namespace chipmunk
