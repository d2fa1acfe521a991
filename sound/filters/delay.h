// Delay-line filters: the building blocks of echoes and reverbs.
//
//   "オールパスフィルタ"    "delayTime" (0 ms), "a" (0, the gain)
//   "コムフィルタ"          "delayTime" (0 ms), "inputRatio" (1.0), "feedbackRatio" (0)
//   "マルチコムフィルタ"    "tapL", "tapR" (ms lists, one comb per element),
//                          "inputRatio" (1.0), "feedbackRatio" (0), given to every comb
//   "マルチタップディレイ"  "tapL", "tapR" (ms lists), "inputRatio" (1.0),
//                          "delaySignalRatio" (0)
//
// The multi-comb and the multi-tap delay need two channels (their lists are
// per channel).  The all-pass filter and the multi-tap delay keep their
// lines in power-of-two rings; the all-pass reads and writes each ring at
// one slot, so its loop is the ring's capacity (the power of two at or above
// the delay) while its tail uses the delay itself.  The comb keeps the last
// `delay` samples of its output as history and always fills the block to
// the requested frames; with no delay it feeds nothing back.  The multi-tap
// ring holds the last tap plus one samples (rounded up), so tap lists are
// meant ascending: an earlier, larger tap reads a wrapped slot.
//
// Tails follow the decay rule: the time for a loop that loses a (hundredths
// of a dB) per pass to fall by 40 dB, ⌈4000 / |a|⌉ passes of the delay; a
// gain of 0 or less rings for one delay, a gain of 1 or more counts no tail.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/filters/filterprocess.h"

class IEXTreeReader;

namespace kiwi {

class IWaveFormat;

// Frames of tail of a loop of `delay` frames with gain `g` per pass.
uint32_t DecayTail(float g, uint32_t delay);

// A power-of-two ring of float samples: capacity is the smallest power of
// two not below the size (at least 1); the running index addresses
// index & mask and wraps freely.
struct CRingBuffer {
  explicit CRingBuffer(uint32_t asked);
  float& At(uint32_t position) { return data[position & mask]; }

  uint32_t index = 0;
  uint32_t size = 0;
  uint32_t capacity = 1;
  uint32_t mask = 0;
  std::vector<float> data;
};
// The capacity a ring of that size gets.
uint32_t RingCapacity(uint32_t size);

class CAllPassFilterProcess final : public CFilterProcess {
public:
  CAllPassFilterProcess(uint32_t delay, float gain);
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;
  void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) override;
  uint32_t GetTailLength(uint32_t frames) override;

private:
  void Run(std::vector<float>& samples, uint32_t requested, CRingBuffer& input, CRingBuffer& output);

  uint32_t m_delay;
  float m_gain;
  CRingBuffer m_leftIn, m_leftOut, m_rightIn, m_rightOut;
};

class CCombFilterProcess final : public CFilterProcess {
public:
  CCombFilterProcess(uint32_t delay, float inputRatio, float feedbackRatio);
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;
  void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) override;
  uint32_t GetTailLength(uint32_t frames) override;

  // The left channel's output for `count` input samples followed by zeros up
  // to max(count, requested), written into `out` (added when `add`).
  void RunLeftInto(const float* input, size_t count, uint32_t requested, float* out, bool add);

private:
  // The last `delay` outputs of one channel in a circle: `next` is the
  // oldest, the one `delay` before the sample to come.
  struct SHistory {
    std::vector<float> samples;
    size_t next = 0;
  };
  void Run(std::vector<float>& samples, uint32_t requested, SHistory& history);
  // y[p] = inputRatio × x[p] + feedbackRatio × y[p - delay] for p below
  // `length`, x[p] being 0 from `count` on.
  void Block(const float* input, size_t count, size_t length, SHistory& history, float* out, bool add);

  uint32_t m_delay;
  float m_inputRatio;
  float m_feedbackRatio;
  SHistory m_left, m_right;
};

using CombList = std::vector<common::CInterfacePtr<CCombFilterProcess>>;

class CMultiCombFilterProcess final : public CFilterProcess {
public:
  CMultiCombFilterProcess(CombList left, CombList right) : m_left(std::move(left)), m_right(std::move(right)) {}
  void ProcessMono(std::vector<float>&, uint32_t) override {}
  void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) override;
  uint32_t GetTailLength(uint32_t frames) override;
  bool NeedsStereo() override { return true; }

private:
  void Run(std::vector<float>& samples, uint32_t requested, const CombList& combs);

  CombList m_left, m_right;
  std::vector<float> m_input;
};

class CMultiTapDelayProcess final : public CFilterProcess {
public:
  CMultiTapDelayProcess(std::vector<uint32_t> tapL, std::vector<uint32_t> tapR, float inputRatio,
                        float delaySignalRatio);
  void ProcessMono(std::vector<float>&, uint32_t) override {}
  void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) override;
  uint32_t GetTailLength(uint32_t frames) override;
  bool NeedsStereo() override { return true; }

  // The ring size a tap list asks: its last element plus one.
  static uint32_t RingSize(const std::vector<uint32_t>& taps);

private:
  void Run(std::vector<float>& samples, CRingBuffer& ring, const std::vector<uint32_t>& taps);

  std::vector<uint32_t> m_tapR, m_tapL;
  float m_inputRatio;
  float m_delaySignalRatio;
  CRingBuffer m_leftRing, m_rightRing;
};

IFilterProcess* MakeAllPassFilter(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakeCombFilter(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakeMultiCombFilter(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakeMultiTapDelay(IEXTreeReader* tree, IWaveFormat* format);

}  // namespace kiwi
