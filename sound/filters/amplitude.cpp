/*
 * Scales and bounds sample amplitudes in place for the chain: a gain multiplies, a clip cuts at a
 * threshold, and a limit lowers a running gain so that no sample passes the threshold, then lets
 * it climb back. The makers read each definition's keys through filterkeys and turn the format's
 * bit depth into the threshold, so thresholds are in the same integer units as the samples. The
 * limit's running gain lives only in locals of one call.
 */
#include "sound/filters/amplitude.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sound/filters/filterfactory.h"
#include "sound/sounddata.h"

namespace kiwi {

float FullScaleThreshold(int32_t bits, float ratio) {
  // For 16 bits and a ratio of 0.5: (2^15 - 1) × 0.5 = 16383.5.
  return (std::pow(2.0f, static_cast<float>(bits - 1)) - 1.0f) * ratio;
}

// ---- gain and clip -----------------------------------------------------------------

void CGainProcess::ProcessMono(std::vector<float>& samples, uint32_t /*requested*/) {
  const float ratio = m_ratio;
  for (float& x : samples)
    x *= ratio;
}

// Both channels get the same ratio, so their balance is kept.
void CGainProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) {
  ProcessMono(left, requested);
  ProcessMono(right, requested);
}

void CClipProcess::ProcessMono(std::vector<float>& samples, uint32_t /*requested*/) {
  const float threshold = m_threshold;
  for (float& x : samples) {
    // A not-a-number sample fails both tests and passes through unchanged.
    if (x > threshold)
      x = threshold;
    else if (x < -threshold)
      x = -threshold;
  }
}

// ---- limit -------------------------------------------------------------------------

namespace {

// The first position from `i` whose sample passes ±threshold (threshold > 0),
// or `count`; whole runs of 16 are tested without a branch per sample.
size_t SkipQuiet(const float* p, size_t i, size_t count, float threshold) {
  while (i + 16 <= count) {
    bool loud = false;
    for (size_t k = 0; k < 16; ++k)
      loud |= std::fabs(p[i + k]) > threshold;
    if (loud)
      break;
    i += 16;
  }
  // A not-a-number sample counts as quiet here, as in the block test above, so it is skipped
  // rather than limited.
  while (i < count && !(std::fabs(p[i]) > threshold))
    ++i;
  return i;
}

size_t SkipQuiet(const float* l, const float* r, size_t i, size_t count, float threshold) {
  while (i + 16 <= count) {
    bool loud = false;
    for (size_t k = 0; k < 16; ++k)
      loud |= std::fabs(l[i + k]) > threshold || std::fabs(r[i + k]) > threshold;
    if (loud)
      break;
    i += 16;
  }
  while (i < count && !(std::fabs(l[i]) > threshold) && !(std::fabs(r[i]) > threshold))
    ++i;
  return i;
}

}  // namespace

float CLimitProcess::Recovery(float g) const {
  if (m_returnTime <= 0)
    return std::numeric_limits<float>::infinity();
  return 1.0f / std::pow(g, 1.0f / static_cast<float>(m_returnTime));
}

// While the gain is 1 (and the recovery keeps it there) samples pass
// unchanged, so the loops skip ahead to the next sample that passes the
// threshold; from there they follow the gain sample by sample.
void CLimitProcess::ProcessMono(std::vector<float>& samples, uint32_t /*requested*/) {
  const float threshold = m_threshold;
  float gain = 1.0f;
  float recovery = 1.0f;
  float* p = samples.data();
  const size_t count = samples.size();
  size_t i = 0;
  while (i < count) {
    // Quiet samples may be skipped only at full gain with no climb pending; during recovery each
    // sample must see the growing gain.
    if (gain == 1.0f && recovery >= 1.0f) {
      i = SkipQuiet(p, i, count, threshold);
      if (i == count)
        break;
    }
    gain = std::min(gain * recovery, 1.0f);
    const float x = p[i];
    float g;
    if (x * gain > threshold) {
      // The new gain puts this sample exactly on the threshold: with threshold 32767 and x =
      // 40000, g is about 0.819 and the output is 32767.
      g = threshold / x;
    } else if (x * gain < -threshold) {
      // For a negative x the quotient is negative, so it is negated to keep the gain positive.
      g = -(threshold / x);
    } else {
      p[i++] = x * gain;
      continue;
    }
    gain = g;
    recovery = Recovery(g);
    p[i++] = x * g;
  }
}

void CLimitProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t /*requested*/) {
  const float threshold = m_threshold;
  float gain = 1.0f;
  float recovery = 1.0f;
  float* pl = left.data();
  float* pr = right.data();
  const size_t count = std::min(left.size(), right.size());
  size_t i = 0;
  while (i < count) {
    if (gain == 1.0f && recovery >= 1.0f) {
      i = SkipQuiet(pl, pr, i, count, threshold);
      if (i == count)
        break;
    }
    gain = std::min(gain * recovery, 1.0f);
    const float l = pl[i] * gain;
    const float r = pr[i] * gain;
    // The louder channel after the current gain sets the new gain, which both channels then take,
    // so their ratio is kept.
    const bool leftDecides = std::fabs(l) > std::fabs(r);
    const float v = leftDecides ? l : r;
    const float x = leftDecides ? pl[i] : pr[i];
    float g;
    if (v > threshold) {
      g = threshold / x;
    } else if (v < -threshold) {
      g = -(threshold / x);
    } else {
      pl[i] = l;
      pr[i] = r;
      ++i;
      continue;
    }
    gain = g;
    recovery = Recovery(g);
    pl[i] *= g;
    pr[i] *= g;
    ++i;
  }
}

// ---- makers ------------------------------------------------------------------------

IFilterProcess* MakeGain(IEXTreeReader* tree, IWaveFormat* /*format*/) {
  return new CGainProcess(filterkeys::Float(tree, "ratio", 1.0f, -kAmplitudeMaxRatio, kAmplitudeMaxRatio));
}

IFilterProcess* MakeClip(IEXTreeReader* tree, IWaveFormat* format) {
  // A ratio of 0 gives a threshold of 0, which clips every sample to 0.
  const float ratio = filterkeys::Float(tree, "ratio", 1.0f, 0.0f, kAmplitudeMaxRatio);
  return new CClipProcess(FullScaleThreshold(format->GetBitsPerSample(), ratio));
}

IFilterProcess* MakeLimit(IEXTreeReader* tree, IWaveFormat* format) {
  // The lower bound keeps the threshold, and so every gain the limit picks, above 0, as SkipQuiet
  // requires.
  const float ratio = filterkeys::Float(tree, "ratio", 1.0f, kLimitMinRatio, kAmplitudeMaxRatio);
  const uint32_t returnTime = filterkeys::Frames(tree, "returnTime", 0, format);
  return new CLimitProcess(FullScaleThreshold(format->GetBitsPerSample(), ratio), static_cast<int32_t>(returnTime));
}

}  // namespace kiwi
