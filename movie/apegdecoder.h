// An open APEG movie file: its header, index and sound in memory, and the
// pictures handed one by one, in file order, to the picture decoder.
//
// Seeks: the player stores a file offset as the pending seek (from another
// thread; 0 means none), with what it is sent for (movie/seekplan.h).  The
// next DecodeNextPicture jumps there, drops the reference pictures and
// enters skip mode 2: every picture before the first I picture is passed
// over (mode 2 -> 1), then every B picture before the next P or I picture
// (mode 1 -> 0), since those would need a forward reference the decoder no
// longer holds.  The two pictures decoded in modes 2 and 1 are marked
// settled at once.  A seek sent for a picture reads the chunk heads from the
// seek point first and decodes only what that picture needs (its plan):
// a picture the plan passes over counts for the skip modes as decoded, so
// every picture decoded gets what it would get in a decode of everything.
//
// Every length in the file is checked against what the file holds and
// against what its kind can need before anything is reserved or read: the
// header block, the sound and each picture's payload have their caps below;
// sizes beyond kMaxPictureSide are refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/file.h"
#include "movie/apegformat.h"
#include "movie/apegheader.h"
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
  // False at the end of the file (ReachedEnd), on a short read or an
  // unknown chunk; a picture whose bitstream fails part-way still counts
  // as decoded.
  bool DecodeNextPicture(CFrameBuffer& frame, uint32_t& time);
  // Takes a pending seek and moves past what the next DecodeNextPicture
  // would pass over, up to the chunk it decodes (NextPictureOffset).  False
  // where DecodeNextPicture would fail before decoding.
  bool AdvanceToNextPicture();
  // The offset of the chunk the next DecodeNextPicture decodes, after an
  // AdvanceToNextPicture that found one.
  uint32_t NextPictureOffset() const { return m_head.offset; }
  // The last false of DecodeNextPicture or AdvanceToNextPicture came at the
  // end of the file, after the last whole chunk: the pictures ran out, no
  // chunk failed.
  bool ReachedEnd() const { return m_reachedEnd; }

  // A seek to a file offset, for everything from there or for the picture of
  // a time (seekplan.h); taken by the next DecodeNextPicture.
  void SetPendingSeek(uint32_t offset, EReach reach = EReach::kEverything, int64_t time = 0);
  uint32_t GetPendingSeek() const { return m_pendingSeek.load(std::memory_order_acquire); }
  // Makes the pending seek now, as the next DecodeNextPicture would; on the
  // decoding thread.
  void TakePendingSeek();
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
  // The chunk offset of the picture a reset to `time` decoding from the
  // chunk at `seekOffset` shows: the first picture in file order at or
  // after the time that the skip modes let through, or, past every one, the
  // first of the latest time.  Reads chunk heads only, at their offsets,
  // leaving the decoding alone (any thread).  False when the chunks do not
  // tell (see seekplan.h).
  bool FindResetPicture(uint32_t seekOffset, int64_t time, uint32_t& offset) const;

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
  // The file position; the file size once a skipped last chunk reached the end.
  uint32_t GetPosition() const { return m_atEnd ? m_file.GetSize() : m_file.GetPosition(); }
  uint32_t GetSize() const { return m_file.GetSize(); }
  CPictureDecoder& Pictures() { return m_pictures; }

private:
  bool ReadHeader();
  bool ReadThumbnailAndSound(ESound sound);
  // Reads the run of pictures the skip modes let through from the chunk at
  // `offset` until the reach and time are settled (RunSettlesPlan), the
  // file ends (`toTheEnd`) or a chunk does not fit; false for the latter.
  bool ScanRun(uint32_t offset, EReach reach, int64_t time, std::vector<SRunPicture>& pictures, bool& toTheEnd) const;
  // Makes the plan of a seek just taken.
  void PlanSeek();
  // Moves the position past the payload of the chunk whose head was read.
  void PassChunk(uint32_t length);

  filesystem::CFile m_file;
  CApegHeader m_header;
  std::vector<uint8_t> m_sound;
  // Where the sound's bytes lie in the file, and how many there are (both
  // checked against the file at Open).
  uint32_t m_soundOffset = 0;
  uint32_t m_soundSize = 0;
  CPictureDecoder m_pictures{&m_header};
  std::atomic<uint32_t> m_pendingSeek{0};
  // What the pending seek is sent for.  Under the lock.
  std::mutex m_seekLock;
  EReach m_pendingReach = EReach::kEverything;
  int64_t m_pendingTime = 0;
  // The seek taken last: its offset and what it was sent for, until its
  // plan is made; then the plan (empty lists for none).
  bool m_planWanted = false;
  uint32_t m_seekOffset = 0;
  EReach m_reach = EReach::kEverything;
  int64_t m_reachTime = 0;
  bool m_planned = false;
  SSeekPlan m_plan;
  int m_skipMode = 0;
  bool m_atEnd = false;
  bool m_reachedEnd = false;
  // The head of the chunk AdvanceToNextPicture stopped at.
  struct SHead {
    bool ready = false;
    uint32_t offset = 0;
    char kind = 'I';
    uint32_t length = 0;
  } m_head;
  uint32_t m_lastOffset = 0;
  bool m_lastOnTheWay = false;
  bool m_lastIsTarget = false;
  std::vector<uint8_t> m_payload;  // reused from picture to picture
};

}  // namespace apeg
