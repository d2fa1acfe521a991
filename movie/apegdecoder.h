// An open APEG movie file: its header, index and sound in memory, and the
// pictures handed one by one, in file order, to the picture decoder.
//
// Seeks: the player stores a file offset as the pending seek (from another
// thread; 0 means none).  The next DecodeNextPicture jumps there, drops the
// reference pictures and enters skip mode 2: every picture before the first
// I picture is passed over (mode 2 -> 1), then every B picture before the
// next P or I picture (mode 1 -> 0), since those would need a forward
// reference the decoder no longer holds.  The two pictures decoded in modes
// 2 and 1 are marked settled at once.
//
// Every length in the file is checked against what the file holds and
// against what its kind can need before anything is reserved or read: the
// header block, the sound and each picture's payload have their caps below;
// sizes beyond kMaxPictureSide are refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file.h"
#include "movie/apegformat.h"
#include "movie/apegheader.h"
#include "movie/picturedecoder.h"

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

  // Decodes the next picture that the skip mode lets through into the frame
  // and writes its time (the caller presets 0).  False at the end of the
  // file, on a short read or an unknown chunk; a picture whose bitstream
  // fails part-way still counts as decoded.
  bool DecodeNextPicture(CFrameBuffer& frame, uint32_t& time);

  void SetPendingSeek(uint32_t offset) { m_pendingSeek.store(offset, std::memory_order_release); }
  uint32_t GetPendingSeek() const { return m_pendingSeek.load(std::memory_order_acquire); }
  // Makes the pending seek now, as the next DecodeNextPicture would; on the
  // decoding thread.
  void TakePendingSeek();
  int GetSkipMode() const { return m_skipMode; }

  const CApegHeader& GetHeader() const { return m_header; }
  // The embedded sound file, or its head after Open with ESound::kHead
  // until ReadWholeSound; empty for a movie without sound.
  const std::vector<uint8_t>& GetSound() const { return m_sound; }
  bool IsSoundWhole() const { return m_sound.size() == m_soundSize; }
  // Reads what Open left of the sound (GetSound is then the whole file),
  // and comes back to the file position it left.  False when the file
  // does not give it; the head stays.  Not while pictures are decoded.
  bool ReadWholeSound();
  bool IsOpen() const { return m_file.IsOpen(); }
  // The file position; the file size once a skipped last chunk reached the end.
  uint32_t GetPosition() const { return m_atEnd ? m_file.GetSize() : m_file.GetPosition(); }
  uint32_t GetSize() const { return m_file.GetSize(); }
  CPictureDecoder& Pictures() { return m_pictures; }

private:
  bool ReadHeader();
  bool ReadThumbnailAndSound(ESound sound);

  filesystem::CFile m_file;
  CApegHeader m_header;
  std::vector<uint8_t> m_sound;
  // Where the sound's bytes lie in the file, and how many there are (both
  // checked against the file at Open).
  uint32_t m_soundOffset = 0;
  uint32_t m_soundSize = 0;
  CPictureDecoder m_pictures{&m_header};
  std::atomic<uint32_t> m_pendingSeek{0};
  int m_skipMode = 0;
  bool m_atEnd = false;
  std::vector<uint8_t> m_payload;  // reused from picture to picture
};

}  // namespace apeg
