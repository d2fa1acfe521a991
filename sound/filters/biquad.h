// Biquad filters: second-order IIR sections in single precision, Direct
// Form I, with the coefficient formulas of the Audio EQ Cookbook.
//
//   "ローパスフィルタ"    "freq" (0), "qFactor" (0)
//   "ハイパスフィルタ"    "freq" (0), "qFactor" (0)
//   "バンドパスフィルタ"  "freq" (0), "bandwidth" (0, octaves)
//   "イコライザ"        "freq" (0), "qFactor" (0, used as a bandwidth),
//                      "ratio" (1.0, linear amplitude at the centre)
//
// A definition whose coefficients are not finite (a "qFactor" of 0, an
// equalizer ratio of 0) or whose poles lie outside the unit circle (a
// frequency above half the rate, a negative "qFactor") would fill the output with infinities for
// good; such a filter is not made and the chain goes on without it.
// Should a block ever leave the memories not finite (an earlier filter
// overflowed), the section restarts from rest at the next block.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/filters/filterprocess.h"

class IEXTreeReader;

namespace kiwi {

class IWaveFormat;

// The five coefficients, divided by a0.
struct SBiquadCoefficients {
  float a1 = 0.0f;
  float a2 = 0.0f;
  float b0 = 0.0f;
  float b1 = 0.0f;
  float b2 = 0.0f;
};

SBiquadCoefficients LowPassCoefficients(float freq, float qFactor, int32_t rate);
SBiquadCoefficients HighPassCoefficients(float freq, float qFactor, int32_t rate);
SBiquadCoefficients BandPassCoefficients(float freq, float bandwidth, int32_t rate);
SBiquadCoefficients EqualizerCoefficients(float freq, float qFactor, float ratio, int32_t rate);
// Finite, with no pole outside the unit circle.
bool IsUsableBiquad(const SBiquadCoefficients& c);

class CBiquadFilterProcess : public CFilterProcess {
public:
  explicit CBiquadFilterProcess(const SBiquadCoefficients& coefficients) : m_c(coefficients) {}

  // The vector keeps its length; the left (mono) memories carry over.
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;
  // Left and right with their own memories.
  void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) override;

  const SBiquadCoefficients& Coefficients() const { return m_c; }

private:
  struct SState {
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
  };
  static void Run(const SBiquadCoefficients& c, SState& state, float* samples, size_t count);
  static void Settle(SState& state);

  SBiquadCoefficients m_c;
  SState m_left;
  SState m_right;
};

class CLowPassFilterProcess final : public CBiquadFilterProcess {
public:
  CLowPassFilterProcess(float freq, float qFactor, int32_t rate)
      : CBiquadFilterProcess(LowPassCoefficients(freq, qFactor, rate)) {}
};

class CHighPassFilterProcess final : public CBiquadFilterProcess {
public:
  CHighPassFilterProcess(float freq, float qFactor, int32_t rate)
      : CBiquadFilterProcess(HighPassCoefficients(freq, qFactor, rate)) {}
};

class CBandPassFilterProcess final : public CBiquadFilterProcess {
public:
  CBandPassFilterProcess(float freq, float bandwidth, int32_t rate)
      : CBiquadFilterProcess(BandPassCoefficients(freq, bandwidth, rate)) {}
};

class CEqualizerProcess final : public CBiquadFilterProcess {
public:
  CEqualizerProcess(float freq, float qFactor, float ratio, int32_t rate)
      : CBiquadFilterProcess(EqualizerCoefficients(freq, qFactor, ratio, rate)) {}
};

// Factory makers (filterfactory.h).
IFilterProcess* MakeLowPassFilter(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakeHighPassFilter(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakeBandPassFilter(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakeEqualizer(IEXTreeReader* tree, IWaveFormat* format);

}  // namespace kiwi
