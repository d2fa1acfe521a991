#include "sound/filters/pitch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/istring.h"
#include "exdata/exreader.h"
#include "sound/filters/filterfactory.h"

namespace kiwi {

namespace {

// A float toward zero as a 64-bit integer, held to ±2^62 (0 for NaN).
int64_t ToInt(float value) {
  constexpr float kLimit = 4611686018427387904.0f;  // 2^62
  if (std::isnan(value))
    return 0;
  return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

// (uint32)(n × factor) - n for factor ≥ 1, held to the 32-bit range.
uint32_t Growth(uint32_t frames, float factor) {
  const int64_t grown = ToInt(static_cast<float>(frames) * factor);
  const int64_t tail = std::clamp<int64_t>(grown - frames, 0, std::numeric_limits<uint32_t>::max());
  return static_cast<uint32_t>(tail);
}

// Grains overlapping deeper than this (window / hop) are taken at a stride:
// without it a window much longer than its hop would make a block take
// window / hop times longer.  Every grain kept then stands for the stride's
// grains, weighted by the stride, so the level stays the full sum's where
// neighbouring grains are alike.  A block of n samples costs at most
// 32 (n + hop) + window samples of grain work.
constexpr int64_t kMaxGrainDepth = 32;

int64_t GrainStride(int32_t window, int64_t hop) {
  if (hop <= 0)
    return 1;  // at most one grain
  const int64_t depth = kMaxGrainDepth * hop;
  return std::max<int64_t>(1, (int64_t{window} + depth - 1) / depth);
}

}  // namespace

void AddGrain(std::vector<float>& out, const std::vector<float>& in, int64_t readStart, int64_t writeStart,
              int32_t length, int32_t fade, float rate, float gain) {
  const auto outSize = static_cast<int64_t>(out.size());
  const auto inSize = static_cast<int64_t>(in.size());
  // Only the part of the grain that lands inside `out`.
  const int64_t first = std::max<int64_t>(0, -writeStart);
  const int64_t last = std::min<int64_t>(length, outSize - writeStart);
  const auto n = static_cast<float>(fade);
  const int32_t fallFrom = length - fade;
  for (int64_t i = first; i < last; ++i) {
    const int64_t r = readStart + ToInt(static_cast<float>(i) * rate);
    if (r < 0 || r >= inSize)
      continue;
    float weight = 1.0f;
    if (i < fade) {
      const float t = static_cast<float>(i) / n * 2.0f - 1.0f;
      weight = std::sqrt((t + 1.0f) * 0.5f);
    } else if (i >= fallFrom) {
      const float t = static_cast<float>(i - fallFrom) / n * 2.0f - 1.0f;
      weight = std::sqrt((1.0f - t) * 0.5f);
    }
    out[static_cast<size_t>(writeStart + i)] += in[static_cast<size_t>(r)] * weight * gain;
  }
}

// ---- speed -------------------------------------------------------------------------

uint32_t CSpeedProcess::GetTailLength(uint32_t frames) { return m_step < 1.0f ? 0 : Growth(frames, m_step); }

void CSpeedProcess::ProcessMono(std::vector<float>& samples, uint32_t requested) {
  if (m_step == 1.0f)
    return;
  const size_t n = samples.size();
  m_in = samples;
  PadForTail(samples, requested, GetTailLength(static_cast<uint32_t>(n)));
  const auto count = static_cast<size_t>(
      std::clamp<int64_t>(ToInt(static_cast<float>(n) * m_step), 0, static_cast<int64_t>(samples.size())));
  for (size_t i = 0; i < count; ++i) {
    const int64_t from = ToInt(static_cast<float>(i) / m_step);
    samples[i] = from >= 0 && static_cast<size_t>(from) < n ? m_in[static_cast<size_t>(from)] : 0.0f;
  }
  std::fill(samples.begin() + static_cast<ptrdiff_t>(count), samples.end(), 0.0f);
}

// ---- pitch shift and time stretch --------------------------------------------------

void CPitchShiftProcess::ProcessMono(std::vector<float>& samples, uint32_t /*requested*/) {
  if (m_ratio == 1.0f)
    return;
  const size_t n = samples.size();
  m_in = samples;
  samples.assign(n, 0.0f);
  const int64_t hop = m_windowWidth - m_fadeWidth;
  const int64_t grains = static_cast<int64_t>(n) / hop + 1;
  const int64_t stride = GrainStride(m_windowWidth, hop);
  const auto gain = static_cast<float>(stride);
  for (int64_t k = 0; k < grains; k += stride) {
    const int64_t s = k * hop - m_fadeWidth;
    AddGrain(samples, m_in, s, s, m_windowWidth, m_fadeWidth, m_ratio, gain);
  }
}

uint32_t CTimeStretchProcess::GetTailLength(uint32_t frames) {
  return m_ratio < 1.0f ? 0 : Growth(frames, m_ratio);
}

void CTimeStretchProcess::ProcessMono(std::vector<float>& samples, uint32_t requested) {
  if (m_ratio == 1.0f)
    return;
  const size_t n = samples.size();
  m_in = samples;
  samples.assign(n, 0.0f);
  PadForTail(samples, requested, GetTailLength(static_cast<uint32_t>(n)));
  const int64_t hop = m_windowWidth - m_fadeWidth;
  const int64_t grains = static_cast<int64_t>(samples.size()) / hop + 1;
  const int64_t stride = GrainStride(m_windowWidth, hop);
  const auto gain = static_cast<float>(stride);
  const float inverse = 1.0f / m_ratio;
  for (int64_t k = 0; k < grains; k += stride) {
    const int64_t s = k * hop - m_fadeWidth;
    AddGrain(samples, m_in, ToInt(static_cast<float>(s) * inverse), s, m_windowWidth, m_fadeWidth, 1.0f, gain);
  }
}

// ---- pitch and pitch dual ----------------------------------------------------------

uint32_t CPitchProcess::GetTailLength(uint32_t frames) {
  return std::max(ChainTailLength(m_shift, frames), ChainTailLength(m_clip, frames));
}

void CPitchProcess::ProcessMono(std::vector<float>& samples, uint32_t requested) {
  m_copy = samples;
  RunChainMono(m_shift, m_copy, requested);
  if (m_clipRatio != 1.0f)
    RunChainMono(m_clip, m_copy, requested);
  const float mix = m_mix;
  const size_t count = std::min(m_copy.size(), samples.size());
  for (size_t i = 0; i < count; ++i)
    samples[i] = m_copy[i] * mix + samples[i] * (1.0f - mix);
}

uint32_t CPitchDualProcess::GetTailLength(uint32_t frames) {
  return std::max(ChainTailLength(m_chain1, frames), ChainTailLength(m_chain2, frames));
}

void CPitchDualProcess::ProcessMono(std::vector<float>& samples, uint32_t requested) {
  m_copy1 = samples;
  RunChainMono(m_chain1, m_copy1, requested);
  m_copy2 = samples;
  RunChainMono(m_chain2, m_copy2, requested);
  const size_t count = std::min({m_copy1.size(), m_copy2.size(), samples.size()});
  for (size_t i = 0; i < count; ++i)
    samples[i] = m_copy1[i] * m_ratio1 + m_ratio * samples[i] + m_copy2[i] * m_ratio2;
}

// ---- makers ------------------------------------------------------------------------

namespace {

using filterkeys::kMaxRatio;
constexpr float kMaxRateChange = 256.0f;
constexpr int32_t kMaxWindow = 1 << 16;

// A speed or time ratio: positive and finite, held to 1/256..256; NaN when
// the definition gives anything else.
float RateChange(IEXTreeReader* tree, const char* key) {
  const float ratio = tree->GetFloat(key, 1.0f);
  if (!std::isfinite(ratio) || !(ratio > 0.0f))
    return std::numeric_limits<float>::quiet_NaN();
  return std::clamp(ratio, 1.0f / kMaxRateChange, kMaxRateChange);
}

struct SGrains {
  int32_t window = 0;
  int32_t fade = 0;
  bool usable = false;
};

SGrains Grains(IEXTreeReader* tree) {
  SGrains g;
  g.window = filterkeys::Int(tree, "windowWidth", 2048, 1, kMaxWindow);
  g.fade = filterkeys::Int(tree, "fadeWidth", 1024, 0, kMaxWindow);
  // Any hop but 0 places grains; how deep they may overlap is bounded per
  // block when they are added.
  g.usable = g.window != g.fade;
  return g;
}

}  // namespace

IFilterProcess* MakeSpeed(IEXTreeReader* tree, IWaveFormat* /*format*/) {
  const float ratio = RateChange(tree, "ratio");
  if (std::isnan(ratio))
    return nullptr;
  return new CSpeedProcess(1.0f / ratio);
}

IFilterProcess* MakePitchShift(IEXTreeReader* tree, IWaveFormat* /*format*/) {
  const SGrains g = Grains(tree);
  if (!g.usable)
    return nullptr;
  const float stretch = filterkeys::Float(tree, "stretch", 0.5f, -kMaxRateChange, kMaxRateChange);
  return new CPitchShiftProcess(stretch, g.window, g.fade);
}

IFilterProcess* MakeTimeStretch(IEXTreeReader* tree, IWaveFormat* /*format*/) {
  const SGrains g = Grains(tree);
  const float ratio = RateChange(tree, "ratio");
  if (!g.usable || std::isnan(ratio))
    return nullptr;
  return new CTimeStretchProcess(ratio, g.window, g.fade);
}

IFilterProcess* MakePitch(IEXTreeReader* tree, IWaveFormat* format) {
  FilterChain shift = BuildFilterChain(tree->GetNode("pitchShift"), format);
  IEXTreeReader* clipTree = tree->GetNode("clip");
  FilterChain clip = BuildFilterChain(clipTree, format);
  // The first clip filter's ratio decides whether the clip chain runs.
  float clipRatio = 1.0f;
  common::CStringWrapper first;
  if (clipTree && clipTree->GetNodeCount() > 0 && clipTree->GetNodeName(&first, 0)) {
    if (IEXTreeReader* node = clipTree->GetNode(first.c_str()))
      clipRatio = node->GetFloat("ratio", 1.0f);
  }
  const float mix = filterkeys::Float(tree, "ratio", 0.5f, -kMaxRatio, kMaxRatio);
  return new CPitchProcess(std::move(shift), std::move(clip), mix, clipRatio);
}

IFilterProcess* MakePitchDual(IEXTreeReader* tree, IWaveFormat* format) {
  FilterChain chain1 = BuildFilterChain(tree->GetNode("pitch1"), format);
  FilterChain chain2 = BuildFilterChain(tree->GetNode("pitch2"), format);
  const float ratio = filterkeys::Float(tree, "ratio", 0.0f, -kMaxRatio, kMaxRatio);
  const float ratio1 = filterkeys::Float(tree, "ratio1", 0.0f, -kMaxRatio, kMaxRatio);
  const float ratio2 = filterkeys::Float(tree, "ratio2", 0.0f, -kMaxRatio, kMaxRatio);
  return new CPitchDualProcess(std::move(chain1), std::move(chain2), ratio, ratio1, ratio2);
}

}  // namespace kiwi
