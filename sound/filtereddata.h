// Filtered sound data: a source that reads PCM from another source, runs it
// through a chain of DSP filters (sound/filters/) and hands out the result.
//
// The chain is the EX tree "Ｅ＿音声加工.<filter name>" of the main EX data
// (the name as given); a name without a definition, or longer than
// kFilterMaxNameBytes, gives an empty chain, which passes samples through.
// When the sound is mono and a filter needs two channels, the source turns
// it into stereo: the shared format object is changed in place (channels 2,
// block alignment and bytes per second doubled), positions and sizes count
// stereo bytes, and a seek goes to half the position in the mono source.
//
// Samples enter the chain as floats of their integer value (an 8-bit byte as
// byte - 128) and leave truncated toward zero, keeping the low 8 or 16 bits
// (8-bit ones + 128): values out of range wrap, so a chain that may pass
// full scale ends with a clip or a limit.  Not-a-number leaves as 0.
//
// Filters with a tail ring on after the source's end: the size counts the
// longest tail of the chain once (at most kFilteredMaxTailSeconds), a read
// after the end still delivers while the tail lasts, and the position counts
// the tail bytes delivered since the last seek.  A whole-sound read gets the
// whole tail; a streaming read gets it in the blocks the source leaves room
// in.  The chain keeps its state from read to read and across seeks.
// Reads come from one thread at a time (the buffer that owns the source).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/filters/filterprocess.h"
#include "sound/sounddata.h"

class IEXTreeReader;

namespace kiwi {

constexpr uint32_t kFilteredMaxTailSeconds = 60;

// "Ｅ＿音声加工." in Shift-JIS: the prefix of every filter definition.
const std::string& FilterDefinitionPrefix();

class CSoundDataFiltered final : public common::SuicideRefCounter<ISoundData> {
public:
  // Builds the chain from `definitions` (the main EX data; null: none).
  CSoundDataFiltered(ISoundData* source, IWaveFormat* format, const std::string& filterName,
                     IEXTreeReader* definitions);
  // Over a chain made with `format`.
  CSoundDataFiltered(ISoundData* source, IWaveFormat* format, FilterChain filters);
  ~CSoundDataFiltered() override;

  bool Open(const char*, uint32_t, uint32_t) override { return false; }
  bool OpenMemory(const void*, uint32_t) override { return false; }
  bool Close() override;
  bool Read(void* destination, uint32_t requested, uint32_t* delivered) override;
  bool Seek(uint32_t position) override;
  bool IsOpen() override;
  bool GetFormat(IWaveFormat* format) override;
  int32_t GetPosition() override;
  uint32_t GetSize() override;

  bool IsMonoToStereo() const { return m_monoToStereo; }
  const FilterChain& Filters() const { return m_filters; }

private:
  // Turns a mono format into stereo when a filter needs two channels.
  void ChooseChannels();
  // Bytes of one frame of the output: channels × bits / 8.
  uint32_t FrameBytes();

  common::CInterfacePtr<ISoundData> m_source;
  common::CInterfacePtr<IWaveFormat> m_format;
  FilterChain m_filters;
  bool m_monoToStereo = false;
  std::atomic<uint32_t> m_tailBytes{0};
  std::vector<float> m_left;
  std::vector<float> m_right;
};

// The source itself for an empty filter name; otherwise a filtered source
// over it with the main EX data's definition (through the main system).
// Empty for a null source or format.
common::CInterfacePtr<ISoundData> CreateFilteredSoundData(ISoundData* source, IWaveFormat* format,
                                                          const std::string& filterName);
// The same with the definitions given.
common::CInterfacePtr<ISoundData> CreateFilteredSoundData(ISoundData* source, IWaveFormat* format,
                                                          const std::string& filterName, IEXTreeReader* definitions);

// A chain's float sample as the integer written out: truncated toward zero,
// 0 for not-a-number, saturated at the 64-bit range.
int64_t FilteredSampleToInteger(float value);

}  // namespace kiwi
