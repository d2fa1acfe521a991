// DSP filter processes: objects that transform blocks of float samples in
// place.  Filters are defined in EX data, never in code: a chain is an EX
// tree whose sub-trees each name one filter by its "種類" (kind) and give
// its parameters (filterfactory.h).
//
// Conventions shared by every filter:
// - A vector holds one channel's samples as floats in the integer range of
//   the sound (-128..127 for 8 bits, -32768..32767 for 16 bits).
// - Processing is in place.  A filter may lengthen a vector up to the
//   requested frame count (what the reader can take) and never beyond.
// - A filter with a tail pads first: a vector of n samples with n below the
//   requested count F gets min(tail(n), F - n) zeros appended, so delay
//   lines ring out after the sound's end (PadForTail).
// - Filters without a stereo form of their own run ProcessMono on the left
//   vector, then on the right one, with the same state (CFilterProcess).
// - Filters that need two channels do nothing in ProcessMono; the filtered
//   source turns mono sounds into stereo for them.
// - A filter keeps its state (delay lines, memories) for its whole life.
//   One thread at a time uses a filter.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "platform/process.h"

namespace kiwi {

class IFilterProcess : public IInterface {
public:
  virtual void ProcessMono(std::vector<float>& samples, uint32_t requested) = 0;
  virtual void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) = 0;
  // Frames of tail after a sound of `frames` frames.
  virtual uint32_t GetTailLength(uint32_t frames) = 0;
  virtual bool NeedsStereo() = 0;

protected:
  ~IFilterProcess() = default;
};

using FilterChain = std::vector<common::CInterfacePtr<IFilterProcess>>;

// The base of every filter: no tail, no need of stereo, and the common
// stereo form (left, then right, through ProcessMono).
class CFilterProcess : public common::SuicideRefCounter<IFilterProcess> {
public:
  void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) override {
    ProcessMono(left, requested);
    ProcessMono(right, requested);
  }
  uint32_t GetTailLength(uint32_t /*frames*/) override { return 0; }
  bool NeedsStereo() override { return false; }
};

// Reserves room for `count` samples.  A whole sound's vectors are large
// and new: they are backed by huge pages where the system allows, so that
// filling them faults a few pages in instead of thousands.
inline void ReserveSamples(std::vector<float>& samples, size_t count) {
  samples.reserve(count);
  platform::AdviseLargeBuffer(samples.data(), samples.capacity() * sizeof(float));
}

// Appends min(tail, requested - n) zeros to a vector of n < requested samples.
inline void PadForTail(std::vector<float>& samples, uint32_t requested, uint32_t tail) {
  const size_t n = samples.size();
  if (n < requested)
    samples.resize(n + std::min<size_t>(tail, requested - n), 0.0f);
}

// Runs every filter of the chain in order.
void RunChainMono(const FilterChain& chain, std::vector<float>& samples, uint32_t requested);
void RunChainStereo(const FilterChain& chain, std::vector<float>& left, std::vector<float>& right,
                    uint32_t requested);
// The longest tail of the chain's filters (0 for an empty chain).
uint32_t ChainTailLength(const FilterChain& chain, uint32_t frames);

}  // namespace kiwi
