/*
 * Assembles a RIFF image from an SWave. By default the body is the WAVE tag, any chunks before the
 * format chunk, the format chunk, chunks before data, the data chunk, chunks after data and an
 * optional smpl loop, all wrapped in a RIFF header that gives their length. The format and data
 * chunks are built first so that the flags can move the format chunk after data or leave it out.
 * Integers are little-endian, and chunk bodies are written at their exact sizes with no pad byte.
 * The Pcm, Sine and Ramp helpers produce sample data for the pcm field.
 */
#include "tests/support/wavwriter.h"

#include <cmath>

#include "sound/wavdata.h"

namespace wavwriter {
namespace {

void PutU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(Bytes& out, const std::string& tag) {
  // Tags shorter than four characters are padded with spaces and longer ones are cut at four: "ab"
  // becomes "ab  ".
  for (size_t i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(i < tag.size() ? tag[i] : ' '));
}
void PutChunk(Bytes& out, const SChunk& chunk) {
  PutTag(out, chunk.id);
  PutU32(out, static_cast<uint32_t>(chunk.body.size()));
  out.insert(out.end(), chunk.body.begin(), chunk.body.end());
}

}  // namespace

SChunk SampleChunk(uint32_t loopStart, uint32_t loopEnd) {
  // Zero bytes fill the body up to the reader's loop offset, and the four fields follow; the body
  // is that offset plus 16 bytes.
  SChunk chunk{kiwi::wav::kSampleChunk, Bytes(kiwi::wav::kLoopStartOffset, 0)};
  PutU32(chunk.body, loopStart);
  PutU32(chunk.body, loopEnd);
  PutU32(chunk.body, 0);  // fraction
  PutU32(chunk.body, 0);  // play count
  return chunk;
}

Bytes Write(const SWave& wave) {
  Bytes body;
  PutTag(body, kiwi::wav::kWaveTag);
  for (const SChunk& chunk : wave.beforeFormat)
    PutChunk(body, chunk);
  // Block align defaults to channels x bits / 8, 2 x 16 / 8 = 4, and the byte rate defaults to
  // align x rate, 4 x 44100 = 176400.
  const uint16_t align = wave.blockAlign.value_or(static_cast<uint16_t>(wave.channels * wave.bits / 8));
  SChunk format{kiwi::wav::kFormatChunk, {}};
  PutU16(format.body, wave.formatTag);
  PutU16(format.body, wave.channels);
  PutU32(format.body, wave.rate);
  PutU32(format.body, wave.avgBytesPerSec.value_or(align * wave.rate));
  PutU16(format.body, align);
  PutU16(format.body, wave.bits);
  // Zero bytes fill the format body up to formatBodySize: at 18 they form a two-byte cbSize of 0,
  // and a size of 16 or less adds nothing.
  while (format.body.size() < wave.formatBodySize)
    format.body.push_back(0);
  Bytes data;
  PutTag(data, kiwi::wav::kDataChunk);
  // The claimed size replaces the real one, but every pcm byte still follows, so a test can claim
  // more or less data than is present.
  PutU32(data, wave.claimedDataSize.value_or(static_cast<uint32_t>(wave.pcm.size())));
  data.insert(data.end(), wave.pcm.begin(), wave.pcm.end());

  // The format chunk is written either before or after the data, never both, and not at all when
  // writeFormat is false.
  if (wave.writeFormat && !wave.dataBeforeFormat)
    PutChunk(body, format);
  for (const SChunk& chunk : wave.beforeData)
    PutChunk(body, chunk);
  body.insert(body.end(), data.begin(), data.end());
  if (wave.writeFormat && wave.dataBeforeFormat)
    PutChunk(body, format);
  for (const SChunk& chunk : wave.afterData)
    PutChunk(body, chunk);
  if (wave.loop)
    PutChunk(body, SampleChunk(wave.loop->first, wave.loop->second));

  Bytes out;
  PutTag(out, kiwi::wav::kRiffTag);
  // The RIFF size counts everything after the size field, including the WAVE tag, but not the 8
  // header bytes.
  PutU32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::string WriteString(const SWave& wave) {
  const Bytes bytes = Write(wave);
  return std::string(bytes.begin(), bytes.end());
}

Bytes Pcm16(const std::vector<int16_t>& samples) {
  Bytes out;
  for (int16_t s : samples)
    PutU16(out, static_cast<uint16_t>(s));
  return out;
}

Bytes Pcm8(const std::vector<uint8_t>& samples) { return Bytes(samples.begin(), samples.end()); }

std::vector<int16_t> Sine(uint32_t frames, uint32_t rate, double hertz, double amplitude, uint16_t channels) {
  std::vector<int16_t> out;
  for (uint32_t i = 0; i < frames; ++i) {
    // Each frame's sample is amplitude x sin(2 pi x hertz x i / rate), rounded and repeated in
    // every channel.
    const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hertz * i / rate)));
    for (uint16_t c = 0; c < channels; ++c)
      out.push_back(v);
  }
  return out;
}

std::vector<int16_t> Ramp(uint32_t frames, uint16_t channels, int16_t first, int16_t step) {
  std::vector<int16_t> out;
  int32_t v = first;
  // The count runs over samples, not frames, and continues across channels, so stereo frame 0
  // holds first and first + step. When the next value would leave the int16_t range it restarts at
  // first: first 32766 with step 1 gives 32766, 32767, 32766.
  for (uint32_t i = 0; i < frames * channels; ++i) {
    out.push_back(static_cast<int16_t>(v));
    v += step;
    if (v > 32767 || v < -32768)
      v = first;
  }
  return out;
}

}  // namespace wavwriter
