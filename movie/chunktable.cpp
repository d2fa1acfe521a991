// The chunk heads of an open movie file, kept.
#include "movie/chunktable.h"

#include <algorithm>
#include <iterator>

namespace apeg {

// Resets the chunk count as well, so a cleared table takes chunks again up to kMaxKnownChunks.
void CChunkTable::Clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_spans.clear();
  m_intra.clear();
  m_broken.clear();
  m_size = 0;
}

// The span is the last one starting at or before the offset, and it holds the offset only if it
// lies before that span's last end; for chunks [100,140) and [140,200), offset 150 gives index 1
// and offset 200 gives null.
const CChunkTable::SSpan* CChunkTable::SpanOf(uint32_t offset, size_t& index) const {
  auto after = m_spans.upper_bound(offset);
  if (after == m_spans.begin())
    return nullptr;
  const SSpan& span = std::prev(after)->second;
  if (offset >= span.chunks.back().end)
    return nullptr;
  // The last chunk starting at or before the offset.
  auto chunk = std::upper_bound(span.chunks.begin(), span.chunks.end(), offset,
                                [](uint32_t at, const SChunk& c) { return at < c.offset; });
  index = size_t(std::prev(chunk) - span.chunks.begin());
  return &span;
}

bool CChunkTable::Add(const SChunk& chunk) {
  std::lock_guard<std::mutex> lock(m_lock);
  // A chunk must at least hold its 8-byte head; the sum is taken in 64 bits so an offset near
  // UINT32_MAX cannot wrap past the test.
  if (uint64_t(chunk.offset) + 8 > chunk.end)
    return false;
  size_t index = 0;
  // An offset inside a known span either starts a chunk already kept, or lies inside one and is
  // noted as broken.
  if (const SSpan* known = SpanOf(chunk.offset, index)) {
    if (known->chunks[index].offset == chunk.offset)
      return true;
    m_broken.insert(chunk.offset);
    return false;
  }
  auto next = m_spans.lower_bound(chunk.offset);
  // A new chunk running past the start of the next span would overlap that span's first chunk.
  if (next != m_spans.end() && chunk.end > next->first) {
    m_broken.insert(chunk.offset);
    return false;
  }
  // A full table still answers true, so callers treat the chunk as accepted though nothing is
  // kept.
  if (m_size >= kMaxKnownChunks)
    return true;
  // After the span that ends where the chunk starts, or a span of its own.
  auto span = next == m_spans.begin() ? m_spans.end() : std::prev(next);
  // The chunk joins the span before it only when that span ends exactly at its offset; otherwise
  // it starts a span keyed by its own offset.
  if (span == m_spans.end() || span->second.chunks.back().end != chunk.offset)
    span = m_spans.emplace_hint(next, chunk.offset, SSpan{});
  span->second.chunks.push_back(chunk);
  // A chunk ending where the next span begins closes the gap: the two spans merge, and each span's
  // chunks stay back to back.
  if (next != m_spans.end() && next->first == chunk.end) {
    std::vector<SChunk>& joined = span->second.chunks;
    joined.insert(joined.end(), next->second.chunks.begin(), next->second.chunks.end());
    m_spans.erase(next);
  }
  if (chunk.kind == 'I')
    m_intra.emplace(chunk.time, chunk.offset);
  // Counts chunks, not spans, so merging spans leaves it unchanged.
  ++m_size;
  return true;
}

void CChunkTable::MarkBroken(uint32_t offset) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_broken.insert(offset);
}

bool CChunkTable::IsBroken(uint32_t offset) const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_broken.count(offset) != 0;
}

bool CChunkTable::Find(uint32_t offset, SChunk& chunk) const {
  std::lock_guard<std::mutex> lock(m_lock);
  size_t index = 0;
  const SSpan* span = SpanOf(offset, index);
  if (!span || span->chunks[index].offset != offset)
    return false;
  chunk = span->chunks[index];
  return true;
}

void CChunkTable::Following(uint32_t offset, size_t count, std::vector<SChunk>& chunks) const {
  chunks.clear();
  std::lock_guard<std::mutex> lock(m_lock);
  size_t index = 0;
  const SSpan* span = SpanOf(offset, index);
  if (!span || span->chunks[index].offset != offset)
    return;
  // The count is cut at the span's end, so the chunks returned never skip a gap.
  const size_t end = std::min(span->chunks.size(), index + count);
  chunks.assign(span->chunks.begin() + std::ptrdiff_t(index), span->chunks.begin() + std::ptrdiff_t(end));
}

bool CChunkTable::LatestIntraAtOrBefore(int64_t time, SChunk& chunk) const {
  if (time < 0)
    return false;
  std::lock_guard<std::mutex> lock(m_lock);
  const uint32_t at = uint32_t(std::min<int64_t>(time, UINT32_MAX));
  auto after = m_intra.upper_bound({at, UINT32_MAX});
  if (after == m_intra.begin())
    return false;
  size_t index = 0;
  const SSpan* span = SpanOf(std::prev(after)->second, index);
  if (!span)
    return false;
  chunk = span->chunks[index];
  return true;
}

size_t CChunkTable::Size() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_size;
}

}  // namespace apeg
