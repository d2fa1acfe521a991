// Sound data: a source of PCM bytes with its wave format.
//
// Everything that plays is read through ISoundData: WAV data (wavdata.h),
// Ogg Vorbis data (oggdata.h).  Positions and sizes count bytes of decoded
// PCM in the source's own format; PCM is little-endian and interleaved by
// channel (left first), 16-bit samples signed, 8-bit samples unsigned.
// Read never delivers more than asked; false with 0 delivered means nothing
// more can be read.  Open and OpenMemory close first; after a failed open
// every Read fails.
#pragma once

#include <cstdint>
#include <string>

#include "base/interface.h"
#include "base/interfaceptr.h"

namespace kiwi {

class IWaveFormat : public IInterface {
public:
  virtual int32_t GetFormatTag() = 0;
  virtual int32_t GetChannels() = 0;
  virtual int32_t GetSamplesPerSec() = 0;
  virtual int32_t GetAvgBytesPerSec() = 0;
  virtual int32_t GetBlockAlign() = 0;
  virtual int32_t GetBitsPerSample() = 0;
  virtual void SetFormatTag(int32_t value) = 0;
  virtual void SetChannels(int32_t value) = 0;
  virtual void SetSamplesPerSec(int32_t value) = 0;
  virtual void SetAvgBytesPerSec(int32_t value) = 0;
  virtual void SetBlockAlign(int32_t value) = 0;
  virtual void SetBitsPerSample(int32_t value) = 0;

protected:
  ~IWaveFormat() = default;
};

class ISoundData : public IInterface {
public:
  static constexpr uint32_t kToEnd = 0xFFFFFFFFu;
  // Opens `length` bytes from `offset` of a file (kToEnd: to its end).
  virtual bool Open(const char* path, uint32_t offset, uint32_t length) = 0;
  // Opens a copy of the bytes.
  virtual bool OpenMemory(const void* bytes, uint32_t size) = 0;
  virtual bool Close() = 0;
  virtual bool Read(void* destination, uint32_t requested, uint32_t* delivered) = 0;
  virtual bool Seek(uint32_t position) = 0;
  virtual bool IsOpen() = 0;
  virtual bool GetFormat(IWaveFormat* format) = 0;
  // Byte position in the PCM data; -1 when not open.
  virtual int32_t GetPosition() = 0;
  virtual uint32_t GetSize() = 0;

protected:
  ~ISoundData() = default;
};

// Six int32 fields, all 0 when made; 1 is the PCM format tag.
class CWaveFormat : public common::SuicideRefCounter<IWaveFormat> {
public:
  int32_t GetFormatTag() override { return formatTag; }
  int32_t GetChannels() override { return channels; }
  int32_t GetSamplesPerSec() override { return samplesPerSec; }
  int32_t GetAvgBytesPerSec() override { return avgBytesPerSec; }
  int32_t GetBlockAlign() override { return blockAlign; }
  int32_t GetBitsPerSample() override { return bitsPerSample; }
  void SetFormatTag(int32_t value) override { formatTag = value; }
  void SetChannels(int32_t value) override { channels = value; }
  void SetSamplesPerSec(int32_t value) override { samplesPerSec = value; }
  void SetAvgBytesPerSec(int32_t value) override { avgBytesPerSec = value; }
  void SetBlockAlign(int32_t value) override { blockAlign = value; }
  void SetBitsPerSample(int32_t value) override { bitsPerSample = value; }

  void CopyTo(IWaveFormat* format) const;
  void Clear() { formatTag = channels = samplesPerSec = avgBytesPerSec = blockAlign = bitsPerSample = 0; }

  int32_t formatTag = 0;
  int32_t channels = 0;
  int32_t samplesPerSec = 0;
  int32_t avgBytesPerSec = 0;
  int32_t blockAlign = 0;
  int32_t bitsPerSample = 0;
};

common::CInterfacePtr<CWaveFormat> NewWaveFormat();

// blockAlign when set; else bits × channels / 8 when that is above 7; else 4.
uint32_t GetBlockAlign(IWaveFormat* format);
// Frames of `ms` at the format's rate (44100 when 0), times the block
// alignment; 64-bit products, truncated.
uint32_t MillisecondsToBytes(IWaveFormat* format, uint32_t ms);
// Whole frames (rounded up) of `bytes`, in milliseconds at the format's rate.
uint32_t BytesToMillisecondsByFrames(IWaveFormat* format, uint32_t bytes);
// bytes × 1000 / avgBytesPerSec, or by frames when that is 0.
uint32_t BytesToMilliseconds(IWaveFormat* format, uint32_t bytes);

// Whether the buffers play the format: 1 or 2 channels of 8 or 16 bits at
// 22050 or 44100 Hz, with a block alignment and a byte rate (when given) that
// are those of its frames.  When not and `reason` is given, it says what the
// format claims.
bool IsPlayableFormat(IWaveFormat* format, std::string* reason = nullptr);

// -1 for size ≤ 11 or unknown bytes, 1 for "Ogg", 0 for "RIFF"…"WAVE".
constexpr int kSoundFormatUnknown = -1;
constexpr int kSoundFormatWav = 0;
constexpr int kSoundFormatOgg = 1;
int DetectSoundFormat(const void* bytes, uint32_t size);

// Sound data of the detected kind opened on a copy of the bytes, its format
// written into `format`; empty when any step fails.
common::CInterfacePtr<ISoundData> CreateSoundDataFromMemory(const void* bytes, uint32_t size, IWaveFormat* format);

}  // namespace kiwi
