// What the picture chunks of one open movie file say, read once and kept.
//
// A chunk head gives the picture's kind, its payload's length and, at the
// start of the payload, its presentation time.  The decoder reads each head
// once, as it decodes or as a seek's plan looks ahead (apegdecoder.h), and
// the table keeps what it read: so a plan for a picture far from any seek
// point reads the chunks between only the first time, and the game's thread
// answers questions about the chunks (which picture a pause shows, the group
// a time lies in) from memory, without reading the file.
//
// Chunks are kept in spans of chunks known to follow each other in the file
// (a span starts where a read started: the first picture chunk, a seek
// point, an I picture a seek went to); a span that grows up to the next one
// joins it.  The I pictures, the places a decode can start from, are kept
// apart by time.  At most kMaxKnownChunks chunks are kept; past that the
// table keeps what it has and the decoder reads the heads it needs again.
//
// Any thread may use it: one lock guards it, held only for a lookup or an
// insertion, never for a file read.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace apeg {

// Chunks a table keeps at most (16 bytes each): over 19 hours of pictures
// at 60 a second.
inline constexpr uint32_t kMaxKnownChunks = 1u << 22;

// A picture chunk: where it starts, where the next one starts, its kind
// ('I', 'P' or 'B') and its presentation time (a payload too short to hold
// one has none: `timed` is false).
struct SChunk {
  uint32_t offset = 0;
  uint32_t end = 0;
  uint32_t time = 0;
  char kind = 'I';
  bool timed = true;

  uint32_t PayloadLength() const { return end - offset - 8; }
};

class CChunkTable {
public:
  CChunkTable() = default;
  CChunkTable(const CChunkTable&) = delete;
  CChunkTable& operator=(const CChunkTable&) = delete;

  void Clear();
  // Keeps a chunk read at its offset.  One already known is left as it is,
  // and a full table keeps no more.  False for a chunk that overlaps a
  // known one (read from inside a chunk): its offset is noted as broken.
  bool Add(const SChunk& chunk);
  // Notes that no chunk can be read at `offset` (a damaged or unknown head),
  // so that nothing reads it again.
  void MarkBroken(uint32_t offset);
  bool IsBroken(uint32_t offset) const;

  // The chunk starting at `offset`; false when it is not known.
  bool Find(uint32_t offset, SChunk& chunk) const;
  // Up to `count` known chunks from the one at `offset` on, each starting
  // where the one before it ends; empty when the chunk at `offset` is not
  // known.
  void Following(uint32_t offset, size_t count, std::vector<SChunk>& chunks) const;
  // The known I picture with the greatest time not above `time`, the
  // latest in the file among those of that time; false for none.
  bool LatestIntraAtOrBefore(int64_t time, SChunk& chunk) const;
  size_t Size() const;

private:
  struct SSpan {
    std::vector<SChunk> chunks;  // in file order, each starting where the one before ends
  };
  // The span holding the chunk at `offset`, and its place there; null when
  // none does.  Under the lock.
  const SSpan* SpanOf(uint32_t offset, size_t& index) const;

  mutable std::mutex m_lock;
  std::map<uint32_t, SSpan> m_spans;  // by the offset of their first chunk
  std::set<std::pair<uint32_t, uint32_t>> m_intra;  // I pictures: (time, offset)
  std::set<uint32_t> m_broken;
  size_t m_size = 0;
};

}  // namespace apeg
