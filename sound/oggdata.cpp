/*
 * Decodes an Ogg Vorbis sound, held whole in memory, to 16-bit PCM. Open or OpenMemory copies the
 * compressed bytes into m_compressed. StartDecoder then opens a vorbisfile decoder whose callbacks
 * read that copy through m_cursor, and fixes the PCM format and size. Read decodes in chunks into
 * the m_decoded queue until it holds enough, hands out bytes from the front and fills any
 * shortfall with silence; m_position counts PCM bytes delivered. Seek turns a byte position into a
 * frame and drops the queue, and Close resets every field.
 */
#include "sound/oggdata.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/file.h"

namespace kiwi {
namespace {

OggVorbis_File* Decoder(void* decoder) { return static_cast<OggVorbis_File*>(decoder); }

// The callbacks get the object back as the data source, because StartDecoder passes this to
// ov_open_callbacks.
size_t ReadCallback(void* destination, size_t itemSize, size_t count, void* source) {
  return static_cast<CSoundDataOgg*>(source)->ReadCompressed(destination, itemSize, count);
}
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  return static_cast<CSoundDataOgg*>(source)->SeekCompressed(offset, whence);
}
// Does nothing; the compressed bytes stay in m_compressed until Close clears them.
int CloseCallback(void*) { return 1; }
long TellCallback(void* source) { return static_cast<CSoundDataOgg*>(source)->TellCompressed(); }

// Bytes asked of each ov_read call, and the size of Read's stack buffer.
constexpr uint32_t kDecodeChunk = 4096;

}  // namespace

CSoundDataOgg::CSoundDataOgg() = default;

CSoundDataOgg::~CSoundDataOgg() { Close(); }

size_t CSoundDataOgg::ReadCompressed(void* destination, size_t itemSize, size_t count) {
  if (itemSize == 0)
    return 0;
  // left is the number of bytes between the cursor and the end. Copying at most that makes the end
  // of the data return 0. The count returned is in bytes, not items.
  const size_t left = m_length - static_cast<size_t>(m_cursor - m_base);
  const size_t n = std::min(itemSize * count, left);
  if (n == 0)
    return 0;
  std::memcpy(destination, m_cursor, n);
  m_cursor += n;
  return n;
}

int CSoundDataOgg::SeekCompressed(int64_t offset, int whence) {
  // Only the low 32 bits of the offset count; the cursor stays inside the file.
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(offset));
  int64_t at = 0;
  switch (whence) {
    case SEEK_SET:
      at = low;
      break;
    case SEEK_CUR:
      at = (m_cursor - m_base) + static_cast<int64_t>(low);
      break;
    case SEEK_END:
      at = static_cast<int64_t>(m_length) + low;
      break;
    default:
      return -1;
  }
  // For example, on 1000 bytes, SEEK_END with -10 lands at 990, and SEEK_SET 5000 lands at 1000.
  at = std::clamp<int64_t>(at, 0, m_length);
  m_cursor = m_base + at;
  return 0;
}

long CSoundDataOgg::TellCompressed() const { return static_cast<long>(m_cursor - m_base); }

void CSoundDataOgg::FreeDecoder() {
  if (!m_decoder)
    return;
  // ov_clear frees the decoder's internals before the struct itself is deleted.
  ov_clear(Decoder(m_decoder));
  delete Decoder(m_decoder);
  m_decoder = nullptr;
}

bool CSoundDataOgg::StartDecoder() {
  // Can be called again: any earlier decoder is freed and the cursor restarts at the front of
  // m_compressed.
  FreeDecoder();
  m_decoder = new OggVorbis_File();
  std::memset(m_decoder, 0, sizeof(OggVorbis_File));
  m_base = m_cursor = m_compressed.data();
  m_length = static_cast<uint32_t>(m_compressed.size());
  const ov_callbacks callbacks{&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
  if (ov_open_callbacks(this, Decoder(m_decoder), nullptr, 0, callbacks) != 0) {
    // vorbisfile leaves nothing to clear after a failed open.
    std::memset(m_decoder, 0, sizeof(OggVorbis_File));
    return false;
  }
  // With -1, ov_pcm_total and ov_info describe the whole stream rather than one link.
  const ogg_int64_t total = ov_pcm_total(Decoder(m_decoder), -1);
  const vorbis_info* info = ov_info(Decoder(m_decoder), -1);
  if (!info || total < 0)
    return false;
  // The length is the stream's own claim (its last granule position).  Each
  // audio packet costs at least one lacing byte and decodes to at most half
  // a long block, so the compressed bytes bound what it can hold.
  const long longBlock = vorbis_info_blocksize(const_cast<vorbis_info*>(info), 1);
  if (info->channels <= 0 || longBlock <= 0)
    return false;
  // For example, 1000 bytes with a long block of 2048 allow at most 1002 × 1024 = 1026048 frames.
  // For stereo, fitting is INT32_MAX / 4 = 536870911 frames, which keeps the byte size within
  // int32.
  const int64_t reachable = (static_cast<int64_t>(m_length) + 2) * (longBlock / 2);
  const int64_t fitting = std::numeric_limits<int32_t>::max() / (static_cast<int64_t>(info->channels) * 2);
  // The smallest of the three bounds becomes the frame count.
  m_totalFrames = static_cast<int32_t>(std::min({static_cast<int64_t>(total), reachable, fitting}));
  m_channels = info->channels;
  m_samplesPerSec = static_cast<int32_t>(info->rate);
  m_formatTag = 1;
  m_bitsPerSample = 16;
  // The output is always 16-bit. For example, stereo at 44100 gives a blockAlign of 4 and 176400
  // bytes per second.
  m_blockAlign = m_channels * 2;
  m_avgBytesPerSec = m_blockAlign * m_samplesPerSec;
  // m_size is in PCM bytes; for example, 1000 stereo frames give 4000.
  m_size = static_cast<uint32_t>(m_totalFrames) * static_cast<uint32_t>(m_channels) * 2u;
  m_open = true;
  return true;
}

bool CSoundDataOgg::Open(const char* path, uint32_t offset, uint32_t length) {
  Close();
  filesystem::CFile file;
  if (!path || !file.OpenRead(path))
    return false;
  // kToEnd takes the file's full size as the byte count.
  const uint32_t n = length == kToEnd ? file.GetSize() : length;
  // A zero length or an offset at or past the end fails before anything is allocated.
  if (n == 0 || offset >= file.GetSize() || !file.Seek(offset))
    return false;
  m_compressed.resize(n);
  if (!file.Read(m_compressed.data(), n))
    return false;
  file.Close();
  m_position = 0;
  return StartDecoder();
}

bool CSoundDataOgg::OpenMemory(const void* bytes, uint32_t size) {
  Close();
  if (!bytes || size == 0)
    return false;
  const auto* p = static_cast<const uint8_t*>(bytes);
  // The bytes are copied, so the caller's buffer is not needed once this returns.
  m_compressed.assign(p, p + size);
  m_position = 0;
  return StartDecoder();
}

bool CSoundDataOgg::Close() {
  m_compressed.clear();
  m_compressed.shrink_to_fit();
  FreeDecoder();
  m_open = false;
  m_decoded.clear();
  m_formatTag = m_channels = m_samplesPerSec = m_avgBytesPerSec = m_blockAlign = m_bitsPerSample = 0;
  m_totalFrames = 0;
  m_size = 0;
  m_position = 0;
  m_base = m_cursor = nullptr;
  m_length = 0;
  return true;
}

bool CSoundDataOgg::Read(void* destination, uint32_t requested, uint32_t* delivered) {
  uint32_t dummy = 0;
  // delivered is optional; when it is null, the count goes to a local instead.
  uint32_t& out = delivered ? *delivered : dummy;
  out = 0;
  // At or past the end, Read answers false and delivers 0.
  if (m_position >= m_size)
    return false;
  // For example, with m_size 4000, position 3000 and 2048 requested, n is 1000.
  const uint32_t n = std::min(m_size - m_position, requested);
  // queued counts decoded bytes left over from earlier reads.
  size_t queued = 0;
  for (const auto& chunk : m_decoded)
    queued += chunk.size();
  if (m_decoder && m_open) {
    char buffer[kDecodeChunk];
    while (queued < n) {
      int bitstream = 0;
      // Asks for little-endian, 16-bit, signed samples.
      const long k = ov_read(Decoder(m_decoder), buffer, kDecodeChunk, 0, 2, 1, &bitstream);
      // 0 (end of stream) and negative values (errors) both stop decoding; whatever is still
      // missing is filled with silence below.
      if (k <= 0)
        break;
      m_decoded.emplace_back(buffer, buffer + k);
      queued += static_cast<size_t>(k);
    }
  }
  auto* to = static_cast<uint8_t*>(destination);
  uint32_t copied = 0;
  while (copied < n && !m_decoded.empty()) {
    std::vector<uint8_t>& chunk = m_decoded.front();
    const uint32_t take = std::min<uint32_t>(n - copied, static_cast<uint32_t>(chunk.size()));
    std::memcpy(to + copied, chunk.data(), take);
    copied += take;
    // A chunk that is only partly used keeps its remainder at the front for the next read.
    if (take == chunk.size())
      m_decoded.pop_front();
    else
      chunk.erase(chunk.begin(), chunk.begin() + take);
  }
  // What the decoder could not give is silence, never what the caller's
  // buffer held before.
  if (copied < n)
    std::memset(to + copied, 0, n - copied);
  // The position advances by n even when silence filled part of it, so reads always reach m_size.
  m_position += n;
  out = n;
  return true;
}

bool CSoundDataOgg::Seek(uint32_t position) {
  if (!m_open || !m_decoder)
    return false;
  // Bits per frame; for example, 16-bit stereo gives 32, and byte 4000 becomes frame 4000 × 8 / 32
  // = 1000.
  uint32_t divisor = static_cast<uint32_t>(m_bitsPerSample * m_channels);
  if (divisor == 0)
    divisor = 32;
  const uint32_t frame = static_cast<uint32_t>(static_cast<uint64_t>(position) * 8u / divisor);
  ov_pcm_seek(Decoder(m_decoder), frame);
  // Queued decoded bytes belong to the old position, so they are dropped.
  m_decoded.clear();
  m_position = position;
  return true;
}

bool CSoundDataOgg::GetFormat(IWaveFormat* format) {
  if (!format)
    return false;
  format->SetFormatTag(m_formatTag);
  format->SetChannels(m_channels);
  format->SetSamplesPerSec(m_samplesPerSec);
  format->SetAvgBytesPerSec(m_avgBytesPerSec);
  format->SetBlockAlign(m_blockAlign);
  format->SetBitsPerSample(m_bitsPerSample);
  return true;
}

// Sets a loop from frame 0 to the last frame, and leaves both values unchanged if the file fails
// to open.
void ReadOggLoopPoints(const std::string& path, int32_t& loopStart, int32_t& loopEnd) {
  auto ogg = common::AdoptInterface(new CSoundDataOgg());
  if (!ogg->Open(path.c_str(), 0, ISoundData::kToEnd))
    return;
  auto format = NewWaveFormat();
  if (!ogg->GetFormat(format.Get()))
    return;
  loopStart = 0;
  // Size divided by block align gives frames; for example, 4000 bytes of stereo give 1000.
  loopEnd = static_cast<int32_t>(ogg->GetSize() / GetBlockAlign(format.Get()));
}

}  // namespace kiwi
