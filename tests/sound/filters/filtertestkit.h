// Shared pieces of the filter tests: formats, chains built from EX text, a
// WAV source, and sine measurements.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/filtereddata.h"
#include "sound/filters/filterfactory.h"
#include "sound/sounddata.h"
#include "tests/support/filtertext.h"
#include "tests/support/wavwriter.h"

namespace filtertest {

inline common::CInterfacePtr<kiwi::CWaveFormat> Format(int32_t channels, int32_t bits = 16, int32_t rate = 44100) {
  auto format = kiwi::NewWaveFormat();
  format->formatTag = 1;
  format->channels = channels;
  format->bitsPerSample = bits;
  format->samplesPerSec = rate;
  format->blockAlign = channels * bits / 8;
  format->avgBytesPerSec = rate * format->blockAlign;
  return format;
}

// The definitions of one chain named "t", kept alive with the chain.
struct SBuilt {
  common::CInterfacePtr<IEXReader> reader;
  kiwi::FilterChain chain;
};

inline SBuilt Build(const std::vector<filtertext::Filter>& filters, kiwi::IWaveFormat* format) {
  SBuilt built;
  built.reader = filtertext::Read(filtertext::Write({{"t", filters}}));
  if (built.reader.IsNotNull())
    built.chain = kiwi::BuildFilterChain(built.reader->GetNode((kiwi::FilterDefinitionPrefix() + "t").c_str()), format);
  return built;
}

// One filter of a chain, or null when the chain is not exactly one filter.
inline common::CInterfacePtr<kiwi::IFilterProcess> One(const std::vector<std::string>& lines,
                                                      kiwi::IWaveFormat* format) {
  SBuilt built = Build({lines}, format);
  return built.chain.size() == 1 ? built.chain[0] : common::CInterfacePtr<kiwi::IFilterProcess>();
}

// A WAV source over PCM bytes; the format is written into `format`.
inline common::CInterfacePtr<kiwi::ISoundData> Source(uint16_t channels, uint16_t bits, const wavwriter::Bytes& pcm,
                                                      kiwi::IWaveFormat* format, uint32_t rate = 44100) {
  wavwriter::SWave wave;
  wave.channels = channels;
  wave.bits = bits;
  wave.rate = rate;
  wave.pcm = pcm;
  const wavwriter::Bytes bytes = wavwriter::Write(wave);
  return kiwi::CreateSoundDataFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), format);
}

inline std::vector<float> SineFloats(size_t count, double hertz, double amplitude, double rate = 44100.0) {
  std::vector<float> out(count);
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hertz * static_cast<double>(i) / rate));
  return out;
}

// Root mean square of v[from..].
inline double Rms(const std::vector<float>& v, size_t from = 0) {
  double sum = 0.0;
  for (size_t i = from; i < v.size(); ++i)
    sum += static_cast<double>(v[i]) * v[i];
  return std::sqrt(sum / static_cast<double>(v.size() - from));
}

inline std::vector<int16_t> Samples16(const std::vector<uint8_t>& bytes, uint32_t count) {
  std::vector<int16_t> out;
  for (uint32_t i = 0; i + 1 < count; i += 2)
    out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return out;
}

}  // namespace filtertest
