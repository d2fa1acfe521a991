/*
 * Converts between milliseconds and bytes for a wave format, tests whether a format can be played,
 * and turns a WAV or Ogg file image into sound data. The conversions use 44100 frames per second
 * when the rate is 0 and derive the frame size when the block align is 0.
 */
#include "sound/sounddata.h"

#include <cstring>

#include "base/sjis.h"
#include "sound/oggdata.h"
#include "sound/wavdata.h"

namespace kiwi {

void CWaveFormat::CopyTo(IWaveFormat* format) const {
  format->SetFormatTag(formatTag);
  format->SetChannels(channels);
  format->SetSamplesPerSec(samplesPerSec);
  format->SetAvgBytesPerSec(avgBytesPerSec);
  format->SetBlockAlign(blockAlign);
  format->SetBitsPerSample(bitsPerSample);
}

common::CInterfacePtr<CWaveFormat> NewWaveFormat() { return common::AdoptInterface(new CWaveFormat()); }

// Example: block align 0, 16 bits, 2 channels gives 32 / 8 = 4; fewer than 8 bits in all gives 4.
uint32_t GetBlockAlign(IWaveFormat* format) {
  if (format->GetBlockAlign() != 0)
    return static_cast<uint32_t>(format->GetBlockAlign());
  const int64_t bits = static_cast<int64_t>(format->GetBitsPerSample()) * format->GetChannels();
  if (bits > 7)
    return static_cast<uint32_t>(bits / 8);
  return 4;
}

namespace {
uint64_t RateOf(IWaveFormat* format) {
  const int32_t rate = format->GetSamplesPerSec();
  return rate == 0 ? 44100u : static_cast<uint32_t>(rate);
}
}  // namespace

// Example: 1000 ms at 44100 Hz with 4-byte frames gives 44100 × 4 = 176400 bytes.
uint32_t MillisecondsToBytes(IWaveFormat* format, uint32_t ms) {
  const uint64_t frames = static_cast<uint64_t>(ms) * RateOf(format) / 1000u;
  return static_cast<uint32_t>(frames * GetBlockAlign(format));
}

uint32_t BytesToMillisecondsByFrames(IWaveFormat* format, uint32_t bytes) {
  const uint32_t align = GetBlockAlign(format);
  // Rounds a partial frame up: 176401 bytes with 4-byte frames is 44101 frames, 44101000 / 44100 =
  // 1000 ms.
  const uint64_t frames = (static_cast<uint64_t>(bytes) + align - 1) / align;
  return static_cast<uint32_t>(frames * 1000u / RateOf(format));
}

uint32_t BytesToMilliseconds(IWaveFormat* format, uint32_t bytes) {
  const int32_t perSecond = format->GetAvgBytesPerSec();
  if (perSecond != 0)
    return static_cast<uint32_t>(static_cast<uint64_t>(bytes) * 1000u / static_cast<uint32_t>(perSecond));
  return BytesToMillisecondsByFrames(format, bytes);
}

bool IsPlayableFormat(IWaveFormat* format, std::string* reason) {
  if (!format)
    return false;
  const int32_t channels = format->GetChannels();
  const int32_t bits = format->GetBitsPerSample();
  const int32_t rate = format->GetSamplesPerSec();
  const int32_t align = format->GetBlockAlign();
  const int32_t perSecond = format->GetAvgBytesPerSec();
  // Only 1 or 2 channels, 8 or 16 bits and 22050 or 44100 Hz pass; a given align or byte rate must
  // match them. Example: 16-bit stereo at 44100 needs align 0 or 4 and byte rate 0 or 176400.
  const bool frames = (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && (rate == 22050 || rate == 44100);
  const int32_t frameBytes = frames ? channels * bits / 8 : 0;
  if (frames && (align == 0 || align == frameBytes) && (perSecond == 0 || perSecond == frameBytes * rate))
    return true;
  if (reason) {
    *reason = std::to_string(channels) + SJIS("チャンネル ") + std::to_string(bits) + SJIS("ビット ") +
              std::to_string(rate) + SJIS("Hz ブロック") + std::to_string(align) + SJIS("バイト 毎秒") +
              std::to_string(perSecond) + SJIS("バイトは再生できない形式です");
  }
  return false;
}

int DetectSoundFormat(const void* bytes, uint32_t size) {
  // At least 12 bytes are needed, since the WAV test reads bytes 8 to 11.
  if (!bytes || size <= 11)
    return kSoundFormatUnknown;
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (std::memcmp(p, "Ogg", 3) == 0)
    return kSoundFormatOgg;
  if (std::memcmp(p, wav::kRiffTag, 4) == 0 && std::memcmp(p + 8, wav::kWaveTag, 4) == 0)
    return kSoundFormatWav;
  return kSoundFormatUnknown;
}

common::CInterfacePtr<ISoundData> CreateSoundDataFromMemory(const void* bytes, uint32_t size, IWaveFormat* format) {
  if (!format)
    return {};
  common::CInterfacePtr<ISoundData> data;
  switch (DetectSoundFormat(bytes, size)) {
    case kSoundFormatOgg:
      data = common::AdoptInterface<ISoundData>(new CSoundDataOgg());
      break;
    case kSoundFormatWav:
      data = common::AdoptInterface<ISoundData>(new CSoundDataWav());
      break;
    default:
      return {};
  }
  // Any failure to open or to fill `format` gives null; `format` may already be partly filled
  // then.
  if (!data->OpenMemory(bytes, size) || !data->GetFormat(format))
    return {};
  return data;
}

}  // namespace kiwi
