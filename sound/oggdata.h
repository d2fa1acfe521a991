// Ogg Vorbis sound data: the whole compressed file in memory, decoded by
// vorbisfile through read callbacks over that copy into 16-bit signed
// little-endian PCM.  Decoded bytes wait in a queue of chunks (one decoder
// output of up to 4096 bytes each) so that a read of any size is served
// from whole outputs.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "sound/sounddata.h"

namespace kiwi {

class CSoundDataOgg final : public common::SuicideRefCounter<ISoundData> {
public:
  CSoundDataOgg();
  ~CSoundDataOgg() override;

  bool Open(const char* path, uint32_t offset, uint32_t length) override;
  bool OpenMemory(const void* bytes, uint32_t size) override;
  bool Close() override;
  // Delivers min(requested, size - position) bytes; bytes the decoder cannot
  // give (a stream shorter than it claims, a decoding error) are zeros.
  bool Read(void* destination, uint32_t requested, uint32_t* delivered) override;
  // Moves to frame pos × 8 / (bits × channels); no range test.
  bool Seek(uint32_t position) override;
  bool IsOpen() override { return m_open; }
  bool GetFormat(IWaveFormat* format) override;
  int32_t GetPosition() override { return static_cast<int32_t>(m_position); }
  uint32_t GetSize() override { return m_size; }

  // The vorbisfile callbacks' side (public for them only).
  size_t ReadCompressed(void* destination, size_t itemSize, size_t count);
  int SeekCompressed(int64_t offset, int whence);
  long TellCompressed() const;

private:
  bool StartDecoder();
  void FreeDecoder();

  std::list<std::vector<uint8_t>> m_decoded;
  std::vector<uint8_t> m_compressed;
  int32_t m_formatTag = 0;
  int32_t m_channels = 0;
  int32_t m_samplesPerSec = 0;
  int32_t m_avgBytesPerSec = 0;
  int32_t m_blockAlign = 0;
  int32_t m_bitsPerSample = 0;
  const uint8_t* m_cursor = nullptr;
  uint32_t m_length = 0;
  const uint8_t* m_base = nullptr;
  void* m_decoder = nullptr;  // vorbisfile's OggVorbis_File
  bool m_open = false;
  int32_t m_totalFrames = 0;
  uint32_t m_size = 0;
  uint32_t m_position = 0;
};

// Loop points of an Ogg file: 0 and its length in frames.
void ReadOggLoopPoints(const std::string& path, int32_t& loopStart, int32_t& loopEnd);

}  // namespace kiwi
