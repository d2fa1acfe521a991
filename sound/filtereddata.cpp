/*
 * Wraps a sound source so that each read passes through a chain of filters. Read decodes the
 * source's 8- or 16-bit PCM from the caller's buffer into float vectors, one per channel, runs the
 * chain and writes the result back into the same buffer. When the source is mono and any filter
 * needs stereo, the constructor widens the held format to two channels, and reads, seeks,
 * positions and sizes then convert between mono source bytes and stereo output bytes. Bytes the
 * filters add beyond the source's own are counted in m_tailBytes, so the position and size
 * reported include them.
 */
#include "sound/filtereddata.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/sjis.h"
#include "exdata/exreader.h"
#include "interfaces/imainsystem.h"
#include "sound/filters/filterfactory.h"
#include "sound/filters/filterkinds.h"

namespace kiwi {

// Built once, on first call, as the tree's name converted to SJIS plus a dot; the constructor
// appends the filter name to form the node key.
const std::string& FilterDefinitionPrefix() {
  static const std::string prefix = common::SJISFromUTF8Literal(filterkind::kDefinitionTree) + ".";
  return prefix;
}

// Converting a float outside the int64 range is undefined behaviour, so the range is checked
// first. 2^63 is exact as a float, so any value at or above it gives the maximum, and anything
// below -2^63 gives the minimum. -2^63 itself converts exactly, and NaN gives 0.
int64_t FilteredSampleToInteger(float value) {
  constexpr float kLimit = 9223372036854775808.0f;  // 2^63
  if (std::isnan(value))
    return 0;
  if (value >= kLimit)
    return std::numeric_limits<int64_t>::max();
  if (value < -kLimit)
    return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

namespace {

// The multiply is done unsigned, so a value near the top of the range wraps instead of overflowing
// a signed int; for example, 4 gives 8.
int32_t Doubled(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) * 2u); }

// 8-bit PCM is unsigned with silence at 128, so 128 is added and the sum is cut to eight bits:
// -128 gives 0, 0 gives 128 and 127 gives 255.
uint8_t ToByte(float value) { return static_cast<uint8_t>(static_cast<uint64_t>(FilteredSampleToInteger(value)) + 128u); }

// Writes the low 16 bits little-endian, low byte first; for example, -1 gives the bytes FF FF.
void Put16(uint8_t* out, float value) {
  const auto bits = static_cast<uint16_t>(static_cast<uint64_t>(FilteredSampleToInteger(value)));
  out[0] = static_cast<uint8_t>(bits);
  out[1] = static_cast<uint8_t>(bits >> 8);
}

// Reads two little-endian bytes as a signed 16-bit sample; for example, 00 80 gives -32768.
float Get16(const uint8_t* in) {
  return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(in[0] | (in[1] << 8))));
}

// The inverse of ToByte: 128 gives 0 and 0 gives -128.
float Get8(uint8_t byte) { return static_cast<float>(static_cast<int32_t>(byte) - 128); }

}  // namespace

CSoundDataFiltered::CSoundDataFiltered(ISoundData* source, IWaveFormat* format, const std::string& filterName,
                                       IEXTreeReader* definitions)
    : m_source(source), m_format(format) {
  // The chain is built only when there are definitions, the format passes IsFilterFormat and the
  // name fits kFilterMaxNameBytes. Otherwise m_filters stays empty.
  if (definitions && IsFilterFormat(format) && filterName.size() <= kFilterMaxNameBytes) {
    const std::string key = FilterDefinitionPrefix() + filterName;
    m_filters = BuildFilterChain(definitions->GetNode(key.c_str()), format);
  }
  // Must run after m_filters is set, because it asks the filters whether they need stereo.
  ChooseChannels();
}

CSoundDataFiltered::CSoundDataFiltered(ISoundData* source, IWaveFormat* format, FilterChain filters)
    : m_source(source), m_format(format), m_filters(std::move(filters)) {
  ChooseChannels();
}

// Only a mono format is changed, and only when the first filter needing stereo is found. For
// example, a mono 16-bit format at 44100 Hz has its block align go from 2 to 4 and its bytes per
// second from 88200 to 176400.
void CSoundDataFiltered::ChooseChannels() {
  IWaveFormat* format = m_format.Get();
  if (!format || format->GetChannels() != 1)
    return;
  // The filters were made with the mono format, which differs from the
  // stereo one only in the three values changed here.
  for (const auto& filter : m_filters) {
    if (filter->NeedsStereo()) {
      m_monoToStereo = true;
      format->SetChannels(2);
      format->SetBlockAlign(Doubled(format->GetBlockAlign()));
      format->SetAvgBytesPerSec(Doubled(format->GetAvgBytesPerSec()));
      break;
    }
  }
}

CSoundDataFiltered::~CSoundDataFiltered() {
  m_filters.clear();
  m_format.Release();
  m_source.Release();
}

bool CSoundDataFiltered::Close() {
  m_source.Release();
  m_format.Release();
  m_filters.clear();
  return true;
}

// Bytes per sample times channels; for example, stereo 16-bit gives 4.
uint32_t CSoundDataFiltered::FrameBytes() {
  return static_cast<uint32_t>(m_format->GetChannels() * (m_format->GetBitsPerSample() / 8));
}

bool CSoundDataFiltered::Read(void* destination, uint32_t requested, uint32_t* delivered) {
  uint32_t ignored = 0;
  // A null delivered pointer is allowed. out is cleared first, so every early failure reports 0
  // bytes.
  uint32_t& out = delivered ? *delivered : ignored;
  out = 0;
  if (m_source.IsNull() || m_format.IsNull() || !destination)
    return false;
  const int32_t channels = m_format->GetChannels();
  const int32_t bits = m_format->GetBitsPerSample();
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16))
    return false;

  // The source writes its bytes at the start of the destination; they are
  // taken into the sample vectors before anything is written back.
  const uint32_t asked = m_monoToStereo ? requested / 2 : requested;
  uint32_t got = 0;
  m_source->Read(destination, asked, &got);
  // The count the source reports is clamped, so a larger report cannot drive the loops past what
  // was asked.
  got = std::min(got, asked);
  const uint32_t frameBytes = FrameBytes();
  // Counted in output frames, using the widened format; for example, 4096 bytes at 4 bytes per
  // frame gives 1024 frames.
  const uint32_t requestedFrames = requested / frameBytes;
  const auto* in = static_cast<const uint8_t*>(destination);
  auto* to = static_cast<uint8_t*>(destination);

  m_left.clear();
  m_right.clear();
  // Room for what the chain may add (its tail, within what the caller can
  // take), so that no filter has to move the samples to grow them.
  const uint64_t sourceFrames = got / std::max<uint32_t>(1, static_cast<uint32_t>(bits / 8)) /
                                (m_monoToStereo ? 1u : static_cast<uint32_t>(channels));
  const uint64_t longest = static_cast<uint64_t>(kFilteredMaxTailSeconds) * static_cast<uint32_t>(m_format->GetSamplesPerSec());
  const auto room = static_cast<size_t>(
      std::min<uint64_t>(requestedFrames, sourceFrames + std::min<uint64_t>(ChainTailLength(m_filters, static_cast<uint32_t>(sourceFrames)), longest)));
  ReserveSamples(m_left, room);
  if (channels == 2)
    ReserveSamples(m_right, room);
  if (channels == 1) {
    // A trailing odd byte of 16-bit data is dropped by the halving.
    const uint32_t count = bits == 8 ? got : got / 2;
    m_left.resize(count);
    for (uint32_t i = 0; i < count; ++i)
      m_left[i] = bits == 8 ? Get8(in[i]) : Get16(in + 2 * i);
    // The chain may change the length of m_left. An empty result fails, with out still 0.
    RunChainMono(m_filters, m_left, requestedFrames);
    if (m_left.empty())
      return false;
    // Capped at requestedFrames, so the writes stay within the bytes the caller asked for.
    const auto written = static_cast<uint32_t>(std::min<size_t>(m_left.size(), requestedFrames));
    for (uint32_t i = 0; i < written; ++i) {
      if (bits == 8)
        to[i] = ToByte(m_left[i]);
      else
        Put16(to + 2 * i, m_left[i]);
    }
    out = written * frameBytes;
  } else {
    const uint32_t sampleBytes = static_cast<uint32_t>(bits / 8);
    // A widened source holds one sample per frame, so it divides by sample size; true stereo
    // divides by frame size. For example, 2048 bytes of 16-bit data gives 1024 frames and 512
    // frames respectively.
    const uint32_t frames = m_monoToStereo ? got / sampleBytes : got / frameBytes;
    m_left.resize(frames);
    m_right.resize(frames);
    for (uint32_t i = 0; i < frames; ++i) {
      if (m_monoToStereo) {
        m_left[i] = m_right[i] = bits == 8 ? Get8(in[i]) : Get16(in + 2 * i);
      } else if (bits == 8) {
        m_left[i] = Get8(in[2 * i]);
        m_right[i] = Get8(in[2 * i + 1]);
      } else {
        m_left[i] = Get16(in + 4 * i);
        m_right[i] = Get16(in + 4 * i + 2);
      }
    }
    RunChainStereo(m_filters, m_left, m_right, requestedFrames);
    if (m_left.empty())
      return false;
    // The count follows m_right, and a shorter m_left is padded with silence.
    const auto written = static_cast<uint32_t>(std::min<size_t>(m_right.size(), requestedFrames));
    for (uint32_t i = 0; i < written; ++i) {
      const float left = i < m_left.size() ? m_left[i] : 0.0f;
      if (bits == 8) {
        to[2 * i] = ToByte(left);
        to[2 * i + 1] = ToByte(m_right[i]);
      } else {
        Put16(to + 4 * i, left);
        Put16(to + 4 * i + 2, m_right[i]);
      }
    }
    out = written * frameBytes;
  }
  // What the filters added beyond the source's bytes is tail.
  const uint32_t fromSource = m_monoToStereo ? got * 2 : got;
  if (out > fromSource)
    m_tailBytes += out - fromSource;
  return out > 0;
}

bool CSoundDataFiltered::Seek(uint32_t position) {
  if (m_source.IsNull())
    return false;
  // The tail count restarts, and an output position is halved back into source bytes when
  // widening; for example, 4096 gives 2048.
  m_tailBytes = 0;
  return m_source->Seek(m_monoToStereo ? position / 2 : position);
}

bool CSoundDataFiltered::IsOpen() { return m_source.IsNotNull() && m_source->IsOpen(); }

bool CSoundDataFiltered::GetFormat(IWaveFormat* format) {
  if (m_format.IsNull() || !format)
    return false;
  IWaveFormat* held = m_format.Get();
  format->SetFormatTag(held->GetFormatTag());
  // Copies the held format, which reports two channels when widened.
  format->SetChannels(held->GetChannels());
  format->SetSamplesPerSec(held->GetSamplesPerSec());
  format->SetAvgBytesPerSec(held->GetAvgBytesPerSec());
  format->SetBlockAlign(held->GetBlockAlign());
  format->SetBitsPerSample(held->GetBitsPerSample());
  return true;
}

int32_t CSoundDataFiltered::GetPosition() {
  if (m_source.IsNull())
    return -1;
  const int32_t position = m_source->GetPosition();
  // A negative source position is passed through unchanged. Otherwise, for example, source
  // position 1000, widened, with a tail of 512, gives 2512, capped at INT32_MAX.
  if (position < 0)
    return position;
  const int64_t bytes = static_cast<int64_t>(position) * (m_monoToStereo ? 2 : 1) + m_tailBytes.load();
  return static_cast<int32_t>(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

uint32_t CSoundDataFiltered::GetSize() {
  if (m_source.IsNull() || m_format.IsNull())
    return 0;
  const uint64_t size = static_cast<uint64_t>(m_source->GetSize()) * (m_monoToStereo ? 2u : 1u);
  const uint32_t frameBytes = FrameBytes();
  // Without filters, or with a zero frame size, the size is just the source size (doubled if
  // widened), capped to 32 bits.
  if (frameBytes == 0 || m_filters.empty())
    return static_cast<uint32_t>(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()));
  const auto frames = static_cast<uint32_t>(size / frameBytes);
  const uint64_t longest =
      static_cast<uint64_t>(kFilteredMaxTailSeconds) * static_cast<uint32_t>(m_format->GetSamplesPerSec());
  const uint64_t tail = std::min<uint64_t>(ChainTailLength(m_filters, frames), longest);
  // For example, 176400 bytes at 4 bytes per frame is 44100 frames; a 100-frame tail adds 400
  // bytes, giving 176800.
  return static_cast<uint32_t>(std::min<uint64_t>(tail * frameBytes + size, std::numeric_limits<uint32_t>::max()));
}

common::CInterfacePtr<ISoundData> CreateFilteredSoundData(ISoundData* source, IWaveFormat* format,
                                                          const std::string& filterName, IEXTreeReader* definitions) {
  // A null source or format gives a null pointer, and an empty name hands back the source itself
  // with no wrapper.
  if (!source || !format)
    return {};
  if (filterName.empty())
    return common::CInterfacePtr<ISoundData>(source);
  return common::AdoptInterface<ISoundData>(new CSoundDataFiltered(source, format, filterName, definitions));
}

common::CInterfacePtr<ISoundData> CreateFilteredSoundData(ISoundData* source, IWaveFormat* format,
                                                          const std::string& filterName) {
  IEXTreeReader* definitions = nullptr;
  // Definitions are looked up only when a name is given. Without the main system they stay null,
  // and the constructor then leaves the chain empty.
  if (!filterName.empty()) {
    if (IMainSystem* system = mainsystem::GetMainSystem())
      definitions = common::Query<IEXReaderList>(system);
  }
  return CreateFilteredSoundData(source, format, filterName, definitions);
}

}  // namespace kiwi
