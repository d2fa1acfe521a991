/*
 * Reads a RIFF WAVE sound from a region of a file or from an in-memory copy, and hands out the PCM
 * bytes of its "data" chunk by offset. Open and OpenMemory first close any earlier sound.
 * ParseFile or ParseImage then walks the chunks up to "data", recording the format, the data start
 * and the data size. m_position is an absolute offset into the file or image, so GetPosition, Read
 * and Seek subtract or add m_dataStart. ReadLoopPoints separately probes a loose file for loop
 * frames in sample frames.
 */
#include "sound/wavdata.h"

#include <algorithm>
#include <cstring>

#include "platform/process.h"
#include "sound/oggdata.h"

namespace kiwi {
namespace {

// Little-endian: the bytes 10 00 00 00 give 16.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
bool IsTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

CSoundDataWav::~CSoundDataWav() { Close(); }

// The body is the 16-byte "fmt " body, with its fields at offsets 0, 2, 4, 8, 12 and 14.
void CSoundDataWav::ReadFormat(const uint8_t* body) {
  m_format.formatTag = U16(body);
  m_format.channels = U16(body + 2);
  m_format.samplesPerSec = static_cast<int32_t>(U32(body + 4));
  m_format.avgBytesPerSec = static_cast<int32_t>(U32(body + 8));
  m_format.blockAlign = U16(body + 12);
  m_format.bitsPerSample = U16(body + 14);
}

bool CSoundDataWav::Open(const char* path, uint32_t offset, uint32_t length) {
  Close();
  if (!path || !m_file.OpenRead(path))
    return false;
  m_regionOffset = static_cast<int32_t>(offset);
  // The min keeps an offset past the file's end from wrapping: with a 100-byte file and an offset
  // of 120, the region is 0 bytes.
  m_regionLength = length == kToEnd ? m_file.GetSize() - std::min(offset, m_file.GetSize()) : length;
  return ParseFile();
}

bool CSoundDataWav::ParseFile() {
  uint8_t tag[4];
  uint32_t riffSize = 0;
  if (!m_file.Read(tag, 4) || !IsTag(tag, wav::kRiffTag) || !m_file.ReadU32(riffSize) || !m_file.Read(tag, 4) ||
      !IsTag(tag, wav::kWaveTag))
    return false;
  // Each round reads a chunk id and size. A "fmt " chunk of any size but 16 fails, and any other
  // chunk is skipped by seeking past its body.
  for (;;) {
    uint32_t size = 0;
    if (!m_file.Read(tag, 4) || !m_file.ReadU32(size))
      return false;
    if (IsTag(tag, wav::kFormatChunk)) {
      uint8_t body[wav::kFormatBodySize];
      if (size != wav::kFormatBodySize || !m_file.Read(body, sizeof body))
        return false;
      ReadFormat(body);
      continue;
    }
    if (IsTag(tag, wav::kDataChunk)) {
      // A size past the file's end counts to the end: nothing beyond is there.
      m_dataSize = std::min(size, m_file.GetSize() - m_file.GetPosition());
      m_dataStart = static_cast<int32_t>(m_file.GetPosition());
      m_position = m_file.GetPosition();
      return true;
    }
    // The sum is taken in 64 bits so that a huge size cannot wrap. A skip landing at or past the
    // end fails, since no "data" chunk can follow.
    const uint64_t next = static_cast<uint64_t>(m_file.GetPosition()) + size;
    if (next >= m_file.GetSize() || !m_file.Seek(static_cast<uint32_t>(next)))
      return false;
  }
}

bool CSoundDataWav::OpenMemory(const void* bytes, uint32_t size) {
  Close();
  if (!bytes || size == 0)
    return false;
  const auto* p = static_cast<const uint8_t*>(bytes);
  m_image.assign(p, p + size);
  // Kept for as long as the sound is loaded.
  platform::GiveBackSparePages(m_image.data(), m_image.size());
  return ParseImage();
}

bool CSoundDataWav::ParseImage() {
  const uint8_t* image = m_image.data();
  const uint64_t length = m_image.size();
  // An image must hold at least 16 bytes, with "RIFF" at offset 0 and "WAVE" at offset 8; the RIFF
  // size field is not checked.
  if (length <= 3 || !IsTag(image, wav::kRiffTag) || length <= 11 || !IsTag(image + 8, wav::kWaveTag) ||
      length <= 15)
    return false;
  // Offsets in 64 bits: a chunk size near 4 GiB ends the walk at the image's
  // end instead of wrapping around to an earlier chunk.
  uint64_t p = wav::kHeaderSize;
  // Trailing bytes too few for an id end the walk with false. An id without its full 8-byte header
  // fails as well.
  while (p + 4 <= length) {
    if (p + wav::kChunkHeaderSize > length)
      return false;
    const uint32_t size = U32(image + p + 4);
    if (IsTag(image + p, wav::kFormatChunk)) {
      if (size != wav::kFormatBodySize || p + wav::kChunkHeaderSize + wav::kFormatBodySize > length)
        return false;
      ReadFormat(image + p + wav::kChunkHeaderSize);
      p += wav::kChunkHeaderSize + wav::kFormatBodySize;
      continue;
    }
    if (IsTag(image + p, wav::kDataChunk)) {
      const uint64_t start = p + wav::kChunkHeaderSize;
      // Only the bytes the image holds are data.
      m_dataSize = static_cast<uint32_t>(std::min<uint64_t>(size, length - start));
      m_dataStart = static_cast<int32_t>(start);
      m_position = static_cast<uint32_t>(start);
      m_regionLength = static_cast<uint32_t>(length);
      m_regionOffset = 0;
      return true;
    }
    p += wav::kChunkHeaderSize + static_cast<uint64_t>(size);
  }
  return false;
}

// Close fails only when the open file will not close, and then leaves every field as it was.
// Otherwise it returns to the unopened state, where -1 marks that no data chunk is known;
// shrink_to_fit releases the image's memory.
bool CSoundDataWav::Close() {
  if (m_file.IsOpen() && !m_file.Close())
    return false;
  m_regionLength = 0;
  m_regionOffset = -1;
  m_dataSize = 0;
  m_dataStart = -1;
  m_format.Clear();
  m_position = 0;
  m_image.clear();
  m_image.shrink_to_fit();
  return true;
}

// OpenMemory refuses size 0, so a loaded image is never empty.
bool CSoundDataWav::IsOpen() { return m_file.IsOpen() || !m_image.empty(); }

int32_t CSoundDataWav::GetPosition() {
  if (!IsOpen())
    return -1;
  // With the data starting at byte 44 and m_position at 144, the position is 100.
  return static_cast<int32_t>(m_position - static_cast<uint32_t>(m_dataStart));
}

// At the end of the data the answer is false with 0 delivered. A read near the end is cut short:
// with 1000 data bytes, at 900, a request for 256 delivers 100. The position moves only on
// success.
bool CSoundDataWav::Read(void* destination, uint32_t requested, uint32_t* delivered) {
  uint32_t dummy = 0;
  uint32_t& out = delivered ? *delivered : dummy;
  out = 0;
  if (!IsOpen() || m_dataStart < 0)
    return false;
  const int32_t at = GetPosition();
  if (at < 0 || static_cast<uint32_t>(at) >= m_dataSize)
    return false;
  const uint32_t n = std::min(m_dataSize - static_cast<uint32_t>(at), requested);
  if (n > 0) {
    if (m_file.IsOpen()) {
      if (!m_file.Read(destination, n))
        return false;
    } else {
      if (static_cast<uint64_t>(m_position) + n > m_image.size())
        return false;
      std::memcpy(destination, m_image.data() + m_position, n);
    }
  }
  m_position += n;
  out = n;
  return true;
}

// The position counts from the data start. Seeking to exactly the data size fails, so the end
// itself cannot be sought.
bool CSoundDataWav::Seek(uint32_t position) {
  if (!IsOpen() || position >= m_dataSize)
    return false;
  const uint32_t target = static_cast<uint32_t>(m_dataStart) + position;
  if (m_file.IsOpen() && !m_file.Seek(target))
    return false;
  m_position = target;
  return true;
}

bool CSoundDataWav::GetFormat(IWaveFormat* format) {
  if (!IsOpen() || !format)
    return false;
  m_format.CopyTo(format);
  return true;
}

// ---- loop points of a loose file -----------------------------------------------

void ReadLoopPoints(const std::string& path, int32_t& loopStart, int32_t& loopEnd) {
  // Both are zeroed first, so every early return leaves them at 0.
  loopStart = 0;
  loopEnd = 0;
  filesystem::CFile file;
  if (!file.OpenRead(path))
    return;
  uint8_t tag[4] = {};
  // A file whose first three bytes are "Ogg" is closed and handed to the Ogg reader.
  if (file.GetSize() >= 3 && file.Read(tag, 3) && std::memcmp(tag, "Ogg", 3) == 0) {
    file.Close();
    ReadOggLoopPoints(path, loopStart, loopEnd);
    return;
  }
  uint32_t riffSize = 0;
  // After "WAVE" the first chunk id is read here; each later id is read at the bottom of the loop.
  // A chunk of size 0 ends the search.
  if (file.GetSize() == 0 || !file.Seek(0) || !file.Read(tag, 4) || !IsTag(tag, wav::kRiffTag) ||
      !file.ReadU32(riffSize) || riffSize == 0 || !file.Read(tag, 4) || !IsTag(tag, wav::kWaveTag) ||
      !file.Read(tag, 4))
    return;
  uint16_t channels = 0;
  uint16_t bits = 0;
  for (;;) {
    uint32_t size = 0;
    if (!file.ReadU32(size) || size == 0)
      return;
    const uint32_t body = file.GetPosition();
    if (IsTag(tag, wav::kSampleChunk)) {
      uint32_t start = 0;
      uint32_t end = 0;
      // The loop end follows the loop start directly, so two reads in a row take both.
      if (file.Seek(body + wav::kLoopStartOffset) && file.ReadU32(start) && file.ReadU32(end)) {
        loopStart = static_cast<int32_t>(start);
        loopEnd = static_cast<int32_t>(end);
      }
      return;
    }
    if (IsTag(tag, wav::kFormatChunk)) {
      uint8_t word[2];
      if (file.Seek(body + 2) && file.Read(word, 2))
        channels = U16(word);
      if (file.Seek(body + 14) && file.Read(word, 2))
        bits = U16(word);
    } else if (IsTag(tag, wav::kDataChunk)) {
      // Without a format read so far nothing is known of the frames.
      loopStart = 0;
      // Frames are the size divided by the bytes per sample, then by the channels: 176400 bytes of
      // 16-bit stereo give 44100. Below 8 bits, bits / 8 is 0 and the end stays 0. The walk goes
      // on after "data", so a later "smpl" overrides this value.
      loopEnd = (bits / 8 != 0 && channels != 0) ? static_cast<int32_t>(size / (bits / 8u) / channels) : 0;
    }
    const uint64_t next = static_cast<uint64_t>(body) + size;
    // A next offset beyond 32 bits ends the search.
    if (next > UINT32_MAX || !file.Seek(static_cast<uint32_t>(next)) || !file.Read(tag, 4))
      return;
  }
}

}  // namespace kiwi
