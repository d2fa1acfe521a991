// Writes RIFF WAVE images for tests and fuzz seeds with the reader's own
// constants (sound/wavdata.h): any format fields, extra chunks before or
// after "data" (odd sizes are written without a pad byte, as the reader
// expects), a "smpl" loop, an 18-byte "fmt " and a claimed data size.
//
//   wavwriter::SWave wave;
//   wave.pcm = wavwriter::Pcm16({100, -100, 200, -200});
//   wave.loop = {{10, 20}};
//   wavwriter::Bytes bytes = wavwriter::Write(wave);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wavwriter {

using Bytes = std::vector<uint8_t>;

struct SChunk {
  std::string id;  // 4 characters
  Bytes body;
};

struct SWave {
  uint16_t formatTag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  std::optional<uint32_t> avgBytesPerSec;  // default: block align × rate
  std::optional<uint16_t> blockAlign;      // default: channels × bits / 8
  uint32_t formatBodySize = 16;            // 18 writes a cbSize field of 0
  Bytes pcm;
  std::optional<uint32_t> claimedDataSize;  // written instead of pcm.size()
  std::vector<SChunk> beforeFormat;
  std::vector<SChunk> beforeData;
  std::vector<SChunk> afterData;
  bool dataBeforeFormat = false;
  // A "smpl" chunk after the data with this loop (start, end) in frames.
  std::optional<std::pair<uint32_t, uint32_t>> loop;
  bool writeFormat = true;
};

Bytes Write(const SWave& wave);
std::string WriteString(const SWave& wave);
// The "smpl" chunk of one loop.
SChunk SampleChunk(uint32_t loopStart, uint32_t loopEnd);

// Little-endian PCM from samples.
Bytes Pcm16(const std::vector<int16_t>& samples);
Bytes Pcm8(const std::vector<uint8_t>& samples);
// `frames` frames of a sine of `hertz` at `rate`, `amplitude` peak, the same
// in every channel.
std::vector<int16_t> Sine(uint32_t frames, uint32_t rate, double hertz, double amplitude, uint16_t channels = 2);
// `frames` frames whose samples count up from `first` by `step`, channel by channel.
std::vector<int16_t> Ramp(uint32_t frames, uint16_t channels, int16_t first, int16_t step);

}  // namespace wavwriter
