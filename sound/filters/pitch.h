// Pitch, speed and time filters, one channel at a time (the stereo form
// runs left, then right, with the same state and chains).  They are meant
// for whole-sound reads, where one block holds the sound and its tail.
//
//   "スピード"         "ratio" (1.0): resamples by the nearest earlier sample;
//                      a faster sound leaves silence after n / ratio samples,
//                      a slower one fills its tail.
//   "ピッチシフト"     "stretch" (0.5), "windowWidth" (2048 frames),
//                      "fadeWidth" (1024 frames): grains read at `stretch`
//                      times the rate, written in place; the length stays.
//   "タイムストレッチ" "ratio" (1.0), "windowWidth", "fadeWidth": grains read
//                      unresampled from places scaled by 1 / ratio; the
//                      length grows by ratio.
//   "ピッチ"           "pitchShift", "clip" (chains), "ratio" (0.5, the mix):
//                      the clip chain runs only when its first filter's
//                      "ratio" is not exactly 1.
//   "ピッチデュアル"   "pitch1", "pitch2" (chains), "ratio", "ratio1", "ratio2"
//                      (all 0): the dry signal and the two chains' outputs,
//                      weighted.
//
// Grains are spaced by hop = window - fade.  A grain filter whose window is
// not longer than its fade, and a speed or time stretch whose ratio is not
// a positive number, are not made.  Grains that overlap more than 32 deep
// are taken at a stride, each weighted for those it stands for (pitch.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "sound/filters/filterprocess.h"

class IEXTreeReader;

namespace kiwi {

class IWaveFormat;

// Adds one grain of `length` samples read from in[readStart + i × rate]
// to out[writeStart + i], with square-root ramps of `fade` samples at both
// ends, times `gain`; positions outside either vector are skipped.
void AddGrain(std::vector<float>& out, const std::vector<float>& in, int64_t readStart, int64_t writeStart,
              int32_t length, int32_t fade, float rate, float gain = 1.0f);

class CSpeedProcess final : public CFilterProcess {
public:
  explicit CSpeedProcess(float step) : m_step(step) {}
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;
  uint32_t GetTailLength(uint32_t frames) override;

private:
  float m_step;
  std::vector<float> m_in;
};

class CPitchShiftProcess final : public CFilterProcess {
public:
  CPitchShiftProcess(float ratio, int32_t windowWidth, int32_t fadeWidth)
      : m_ratio(ratio), m_windowWidth(windowWidth), m_fadeWidth(fadeWidth) {}
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;

private:
  float m_ratio;
  int32_t m_windowWidth;
  int32_t m_fadeWidth;
  std::vector<float> m_in;
};

class CTimeStretchProcess final : public CFilterProcess {
public:
  CTimeStretchProcess(float ratio, int32_t windowWidth, int32_t fadeWidth)
      : m_ratio(ratio), m_windowWidth(windowWidth), m_fadeWidth(fadeWidth) {}
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;
  uint32_t GetTailLength(uint32_t frames) override;

private:
  float m_ratio;
  int32_t m_windowWidth;
  int32_t m_fadeWidth;
  std::vector<float> m_in;
};

class CPitchProcess final : public CFilterProcess {
public:
  CPitchProcess(FilterChain shift, FilterChain clip, float mix, float clipRatio)
      : m_shift(std::move(shift)), m_clip(std::move(clip)), m_mix(mix), m_clipRatio(clipRatio) {}
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;
  uint32_t GetTailLength(uint32_t frames) override;

private:
  FilterChain m_shift;
  FilterChain m_clip;
  float m_mix;
  float m_clipRatio;
  std::vector<float> m_copy;
};

class CPitchDualProcess final : public CFilterProcess {
public:
  CPitchDualProcess(FilterChain chain1, FilterChain chain2, float ratio, float ratio1, float ratio2)
      : m_chain1(std::move(chain1)), m_chain2(std::move(chain2)), m_ratio(ratio), m_ratio1(ratio1), m_ratio2(ratio2) {}
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;
  uint32_t GetTailLength(uint32_t frames) override;

private:
  FilterChain m_chain1;
  FilterChain m_chain2;
  float m_ratio;
  float m_ratio1;
  float m_ratio2;
  std::vector<float> m_copy1, m_copy2;
};

IFilterProcess* MakeSpeed(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakePitchShift(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakeTimeStretch(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakePitch(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakePitchDual(IEXTreeReader* tree, IWaveFormat* format);

}  // namespace kiwi
