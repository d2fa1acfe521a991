// An open APEG movie file: its header, index and sound in memory, and the
// pictures handed one by one, in file order, to the picture decoder.
//
// Seeks: a caller asks for a seek from another thread (SetPendingSeek,
// with what it is sent for, movie/seekplan.h); the decoding side takes it
// (TakePendingSeek) and, before the next picture, plans it (PlanSeek).
//   - A seek for everything (kEverything) jumps to its file offset, drops
//     the reference pictures and enters skip mode 2: every picture before
//     the first I picture is passed over (mode 2 -> 1), then every B picture
//     before the next P or I picture (mode 1 -> 0), since those would need a
//     forward reference the decoder no longer holds.  The two pictures
//     decoded in modes 2 and 1 are marked settled at once.
//   - A seek for the picture of a time (kDue, kFirstAtOrAfter) finds that
//     picture from the chunk heads, wherever it lies from the seek points,
//     and decodes only what it needs: it starts from the latest place a
//     decode can start from at or before the time (the latest known I
//     picture or seek point; a seek point whose chunk is no I picture, or
//     lies later than its time, is passed by for the one before it, down
//     to the first picture chunk), reads the chunk heads from there to the
//     picture (the chunk table keeps them: each is read once), and plans
//     the way from the latest I picture before it (seekplan.h).  Where the
//     decoder already stands on that way, with every reference since that I
//     picture decoded, it goes on from where it stands; otherwise it jumps
//     to that I picture as a seek for everything does.  A picture the plan
//     passes over counts for the skip modes as decoded, so every picture
//     decoded gets what it would get in a decode of everything.  A run the
//     heads cannot settle (a chunk that does not read, a picture without a
//     time) decodes everything from its I picture.
//
// Every length in the file is checked against what the file holds and
// against what its kind can need before anything is reserved or read: the
// header block, the sound and each picture's payload have their caps below;
// sizes beyond kMaxPictureSide are refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/file.h"
#include "movie/apegformat.h"
#include "movie/apegheader.h"
#include "movie/chunktable.h"
#include "movie/picturedecoder.h"
#include "movie/seekplan.h"

namespace apeg {

class CFrameBuffer;

// The header block: its fixed fields and at most 2^21 seek points.
inline constexpr uint32_t kMaxHeaderBytes = format::kIndexOffset + (1u << 21) * format::kIndexEntrySize;
// A movie's sound is one sound file that the sound engine holds whole: at
// most 256 MiB of samples, with its header and tags within a further MiB.
inline constexpr uint32_t kMaxSoundBytes = (256u << 20) + (1u << 20);
// What one macroblock's codes can take: six blocks of 64 coefficients, each
// at most an escape code of 28 bits, with room to spare for the block ends,
// DC sizes, type, quantiser, vectors and pattern.
inline constexpr uint32_t kMaxMacroblockBytes = 2048;
// A picture's payload: its time, its header and its macroblocks.  A chunk
// longer than this for the movie's size is damaged.
uint32_t MaxPicturePayloadBytes(uint32_t width, uint32_t height);

class CApegDecoder {
public:
  CApegDecoder();
  virtual ~CApegDecoder();
  CApegDecoder(const CApegDecoder&) = delete;
  CApegDecoder& operator=(const CApegDecoder&) = delete;

  // Whether Open keeps the whole embedded sound in memory, or only its head
  // (its first kSoundHeadBytes: what tells its format), for a caller that
  // asks whether the movie would open before it needs the sound whole
  // (ReadWholeSound reads the rest).  Either way the sound chunk must fit
  // the file.
  enum class ESound { kRead, kHead };
  static constexpr uint32_t kSoundHeadBytes = 64u << 10;

  // Opens the file and reads it up to its first picture chunk.  Fails for a
  // missing file, another magic, a short or inconsistent header, a version
  // other than 3 or 5 (with a debug message), an oversized picture, or a
  // missing "SOND" chunk.  Whatever was open before is forgotten.
  bool Open(const std::string& path, ESound sound = ESound::kRead);
  void Close();

  // Decodes the next picture that the skip mode and the seek's plan let
  // through into the frame and writes its time (the caller presets 0).
  // With `takeSeek`, a pending seek is taken (and planned) first; a caller
  // that takes seeks itself at a moment of its choosing passes false.
  // False at the end of the file (ReachedEnd), on a short read or an
  // unknown chunk; a picture whose bitstream fails part-way still counts
  // as decoded.
  bool DecodeNextPicture(CFrameBuffer& frame, uint32_t& time, bool takeSeek = true);
  // Moves past what the next DecodeNextPicture would pass over, up to the
  // chunk it decodes (NextPictureOffset), taking a pending seek first as
  // DecodeNextPicture does.  False where DecodeNextPicture would fail
  // before decoding.
  bool AdvanceToNextPicture(bool takeSeek = true);
  // The offset of the chunk the next DecodeNextPicture decodes, after an
  // AdvanceToNextPicture that found one.
  uint32_t NextPictureOffset() const { return m_head.chunk.offset; }
  // The last false of DecodeNextPicture or AdvanceToNextPicture came at the
  // end of the file, after the last whole chunk: the pictures ran out, no
  // chunk failed.
  bool ReachedEnd() const { return m_reachedEnd; }

  // A seek (see above): for everything from the chunk at `offset`, or for
  // the picture of a time (the offset then only tells that a seek waits:
  // any value but 0).  Any thread.
  void SetPendingSeek(uint32_t offset, EReach reach = EReach::kEverything, int64_t time = 0);
  uint32_t GetPendingSeek() const { return m_pendingSeek.load(std::memory_order_acquire); }
  // Takes the pending seek: a seek for everything is made now; one for a
  // picture waits for PlanSeek.  On the decoding side.
  void TakePendingSeek();
  // A seek taken waits for its plan.
  bool PlanWanted() const { return m_planWanted; }
  // Plans the seek taken last, reading the chunk heads the table lacks, and
  // moves the decoding where the plan starts.  False when `stop` said so
  // first (it is asked every few hundred chunks read): the seek still waits
  // for its plan.  True at once when none waits.
  bool PlanSeek(const std::function<bool()>& stop = {});
  // Where the decoding goes on from since the last seek: the chunk the run
  // started from (the decoder's place, when the plan went on from there)
  // and the time of the I picture its references start from.
  uint32_t GetRunStart() const { return m_runStart; }
  uint32_t GetRunStartTime() const { return m_runStartTime; }
  int GetSkipMode() const { return m_skipMode; }

  // About the picture DecodeNextPicture decoded last: its chunk's offset;
  // whether the seek's plan decoded it only as a reference on the way to
  // the picture it was sent for (it is never shown); whether it is that
  // picture.
  uint32_t LastPictureOffset() const { return m_lastOffset; }
  bool LastPictureOnTheWay() const { return m_lastOnTheWay; }
  bool LastPictureIsTarget() const { return m_lastIsTarget; }
  // The time of the picture due that the latest seek sent for a play found
  // (seekplan.h); false when it has no plan.
  bool PlannedDue(int64_t& due) const;

  // A place a decode can start from: a chunk's offset and its time.
  struct SStart {
    uint32_t offset = 0;
    uint32_t time = 0;
  };
  // The latest place a seek for `time` would start from as far as is known
  // without reading the file: the latest known I picture or seek point at
  // or before the time (seek points found to be no I picture, or later than
  // their time, passed by), or the first picture chunk.  Any thread.
  SStart StartAtOrBefore(uint32_t time) const;
  // The chunk offset of the picture a reset to `time` shows: the first
  // picture in file order at or after the time that a decode from the
  // latest I picture at or before it lets through, or, past every one, the
  // first of the latest time.  KnownResetPicture answers from the chunk
  // table alone, reading nothing (any thread; false when the table does not
  // tell); FindResetPicture reads the heads it lacks (false when the chunks
  // do not tell).
  bool KnownResetPicture(int64_t time, uint32_t& offset) const;
  bool FindResetPicture(int64_t time, uint32_t& offset) const;
  // What the chunk heads read so far said.
  const CChunkTable& GetChunks() const { return m_chunks; }
  // Chunk heads read from the file so far, whichever thread read them.
  uint64_t GetHeadReads() const { return m_headReads.load(std::memory_order_relaxed); }
  // For tests: called on the thread that reads chunk heads for a seek's
  // plan each time it asks whether to stop, with that question (empty:
  // none).  Set while no decoder reads.
  static void SetScanHookForTest(std::function<void(const std::function<bool()>& stop)> hook);

  const CApegHeader& GetHeader() const { return m_header; }
  // The embedded sound file, or its head after Open with ESound::kHead
  // until ReadWholeSound; empty for a movie without sound.
  const std::vector<uint8_t>& GetSound() const { return m_sound; }
  bool IsSoundWhole() const { return m_sound.size() == m_soundSize; }
  // Reads what Open left of the sound (GetSound is then the whole file),
  // and comes back to the file position it left.  False when the file
  // does not give it; the head stays.  Not while pictures are decoded.
  bool ReadWholeSound();
  // Lets go of the sound read so far, once something else holds its own
  // copy (the sound channel): a long track is not kept twice for as long as
  // the movie lives.  GetSound is then empty until the next Open.
  void ReleaseSound() { std::vector<uint8_t>().swap(m_sound); }
  bool IsOpen() const { return m_file.IsOpen(); }
  // The offset of the next chunk the decoding looks at (the file's size at
  // its end).
  uint32_t GetPosition() const { return m_position; }
  uint32_t GetSize() const { return m_file.GetSize(); }
  CPictureDecoder& Pictures() { return m_pictures; }

private:
  class CHeadReader;
  enum class EWalk : uint8_t;

  bool ReadHeader();
  bool ReadThumbnailAndSound(ESound sound);
  // Collects the run of pictures the skip modes let through from the I
  // picture at `start` (starting afresh at every later I picture not after
  // `time`), until the reach and time are settled, the file ends, a chunk
  // does not read, or `stop` says so.
  EWalk WalkRun(CHeadReader& heads, uint32_t start, EReach reach, int64_t time, const std::function<bool()>& stop,
                std::vector<SRunPicture>& run) const;
  // The reset picture's chunk from a run walked with `heads`.
  bool ResetPictureWith(CHeadReader& heads, int64_t time, uint32_t& offset) const;
  // A seek point at `offset` is known to be no place to start from for
  // `time`: no chunk reads there, or its chunk is no I picture or lies later.
  bool IsBadStart(uint32_t offset, uint32_t time) const;
  // Jumps to the chunk at `offset` (kept where it is when the offset lies
  // outside the file), dropping the references, in skip mode 2.
  void JumpTo(uint32_t offset);

  filesystem::CFile m_file;
  CApegHeader m_header;
  std::vector<uint8_t> m_sound;
  // Where the sound's bytes lie in the file, and how many there are (both
  // checked against the file at Open).
  uint32_t m_soundOffset = 0;
  uint32_t m_soundSize = 0;
  CPictureDecoder m_pictures{&m_header};
  // The chunk heads read so far (any thread reads it; it has its own lock).
  mutable CChunkTable m_chunks;
  // The first picture chunk's offset.
  uint32_t m_firstChunk = 0;
  std::atomic<uint32_t> m_pendingSeek{0};
  // What the pending seek is sent for.  Under the lock.
  std::mutex m_seekLock;
  EReach m_pendingReach = EReach::kEverything;
  int64_t m_pendingTime = 0;
  // The seek taken last, until its plan is made; then the plan (empty lists
  // for none).
  bool m_planWanted = false;
  EReach m_reach = EReach::kEverything;
  int64_t m_reachTime = 0;
  bool m_planned = false;
  SSeekPlan m_plan;
  uint32_t m_runStart = 0;
  uint32_t m_runStartTime = 0;
  // The offset of the I picture from which every reference picture has
  // been decoded in file order up to the decoding's place (kNowhere before
  // the first I picture after a jump): the decoding can go on to any
  // picture whose references start there or later.
  static constexpr uint32_t kNowhere = UINT32_MAX;
  uint32_t m_continuousFrom = kNowhere;
  int m_skipMode = 0;
  uint32_t m_position = 0;
  bool m_reachedEnd = false;
  // The chunk AdvanceToNextPicture stopped at (at m_position).
  struct SHead {
    bool ready = false;
    SChunk chunk;
  } m_head;
  uint32_t m_lastOffset = 0;
  bool m_lastOnTheWay = false;
  bool m_lastIsTarget = false;
  std::vector<uint8_t> m_payload;  // reused from picture to picture
  mutable std::atomic<uint64_t> m_headReads{0};
  // The decoding side's head reader (its window of the file ahead).
  std::unique_ptr<CHeadReader> m_heads;
};

}  // namespace apeg
