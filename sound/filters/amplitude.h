// Amplitude filters.
//
//   "ゲイン"    "ratio" (1.0): every sample × ratio.
//   "クリップ"  "ratio" (1.0): cut at ±threshold.
//   "リミット"  "ratio" (1.0), "returnTime" (0 ms): where a sample would pass
//              ±threshold the gain drops at once to what the sample allows,
//              then climbs back to 1 geometrically over returnTime frames
//              (at once for 0).  The stereo form is linked: the louder
//              channel decides the gain of both.  The gain starts at 1 in
//              every block.
//
// The threshold is (2^(bits - 1) - 1) × ratio: 32767 × ratio for 16 bits,
// 127 × ratio for 8 bits, so a ratio of 1.0 is full scale.  Ratios are
// bounded to ±kAmplitudeMaxRatio; a limit's ratio is at least
// kLimitMinRatio, so its gain never reaches 0.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/filters/filterprocess.h"

class IEXTreeReader;

namespace kiwi {

class IWaveFormat;

constexpr float kAmplitudeMaxRatio = 1.0e4f;
constexpr float kLimitMinRatio = 1.0e-6f;

// (2^(bits - 1) - 1) × ratio.
float FullScaleThreshold(int32_t bits, float ratio);

class CGainProcess final : public CFilterProcess {
public:
  explicit CGainProcess(float ratio) : m_ratio(ratio) {}
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;
  void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) override;

private:
  float m_ratio;
};

class CClipProcess final : public CFilterProcess {
public:
  explicit CClipProcess(float threshold) : m_threshold(threshold) {}
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;

private:
  float m_threshold;
};

class CLimitProcess final : public CFilterProcess {
public:
  CLimitProcess(float threshold, int32_t returnTime) : m_threshold(threshold), m_returnTime(returnTime) {}
  void ProcessMono(std::vector<float>& samples, uint32_t requested) override;
  void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) override;

private:
  // The recovery factor per frame after the gain dropped to g.
  float Recovery(float g) const;

  float m_threshold;
  int32_t m_returnTime;
};

IFilterProcess* MakeGain(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakeClip(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakeLimit(IEXTreeReader* tree, IWaveFormat* format);

}  // namespace kiwi
