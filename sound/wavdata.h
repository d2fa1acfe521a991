// WAV sound data: the PCM bytes of a RIFF WAVE file's "data" chunk, handed
// out unchanged, from an open file or from a copy of the file's bytes.
//
// Layout (little-endian): "RIFF", the RIFF size, "WAVE", then chunks of an
// id (4 bytes), a body size (uint32) and the body.  The next chunk starts
// right after a body; no pad byte is skipped after an odd size.  The "fmt "
// body is exactly 16 bytes.  "smpl" holds the loop points read for the
// debug sound folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/file.h"
#include "sound/sounddata.h"

namespace kiwi {

namespace wav {
constexpr char kRiffTag[] = "RIFF";
constexpr char kWaveTag[] = "WAVE";
constexpr char kFormatChunk[] = "fmt ";
constexpr char kDataChunk[] = "data";
constexpr char kSampleChunk[] = "smpl";
constexpr uint32_t kFormatBodySize = 16;
constexpr uint32_t kHeaderSize = 12;        // "RIFF", size, "WAVE"
constexpr uint32_t kChunkHeaderSize = 8;    // id, body size
constexpr uint32_t kLoopStartOffset = 44;   // in the "smpl" body
constexpr uint32_t kLoopEndOffset = 48;
}  // namespace wav

class CSoundDataWav final : public common::SuicideRefCounter<ISoundData> {
public:
  CSoundDataWav() = default;
  ~CSoundDataWav() override;

  bool Open(const char* path, uint32_t offset, uint32_t length) override;
  bool OpenMemory(const void* bytes, uint32_t size) override;
  bool Close() override;
  bool Read(void* destination, uint32_t requested, uint32_t* delivered) override;
  bool Seek(uint32_t position) override;
  bool IsOpen() override;
  bool GetFormat(IWaveFormat* format) override;
  int32_t GetPosition() override;
  uint32_t GetSize() override { return m_dataSize; }

private:
  bool ParseFile();
  bool ParseImage();
  void ReadFormat(const uint8_t* body);

  filesystem::CFile m_file;
  uint32_t m_regionLength = 0;
  int32_t m_regionOffset = -1;
  uint32_t m_dataSize = 0;
  int32_t m_dataStart = -1;
  CWaveFormat m_format;
  uint32_t m_position = 0;
  std::vector<uint8_t> m_image;
};

// The loop points of a loose sound file in sample frames: a WAV file's
// "smpl" loop, else its whole "data" chunk; an Ogg file's whole length.
// Both 0 when the file tells nothing.
void ReadLoopPoints(const std::string& path, int32_t& loopStart, int32_t& loopEnd);

}  // namespace kiwi
