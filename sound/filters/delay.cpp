#include "sound/filters/delay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sound/filters/filterfactory.h"
#include "sound/sounddata.h"

namespace kiwi {

uint32_t DecayTail(float g, uint32_t delay) {
  if (!(g > 0.0f))
    return delay;
  if (g >= 1.0f)
    return 0;
  // The loss per pass in hundredths of a decibel, toward zero.
  const auto a = static_cast<int64_t>(2000.0f * std::log10(g) - 0.5f);
  if (a >= 0)
    return 0;
  const int64_t passes = (a - 3999) / a;
  const uint64_t tail = static_cast<uint64_t>(passes) * delay;
  return static_cast<uint32_t>(std::min<uint64_t>(tail, std::numeric_limits<uint32_t>::max()));
}

uint32_t RingCapacity(uint32_t size) {
  uint32_t capacity = 1;
  while (capacity < size && capacity < (1u << 31))
    capacity <<= 1;
  return capacity;
}

CRingBuffer::CRingBuffer(uint32_t asked)
    : size(asked), capacity(RingCapacity(asked)), mask(capacity - 1), data(capacity, 0.0f) {}

// ---- all-pass ----------------------------------------------------------------------

CAllPassFilterProcess::CAllPassFilterProcess(uint32_t delay, float gain)
    : m_delay(delay), m_gain(gain), m_leftIn(delay), m_leftOut(delay), m_rightIn(delay), m_rightOut(delay) {}

uint32_t CAllPassFilterProcess::GetTailLength(uint32_t /*frames*/) { return DecayTail(m_gain, m_delay); }

void CAllPassFilterProcess::Run(std::vector<float>& samples, uint32_t requested, CRingBuffer& input,
                                CRingBuffer& output) {
  PadForTail(samples, requested, GetTailLength(static_cast<uint32_t>(samples.size())));
  const float gain = m_gain;
  // Both rings have one capacity and move together: one slot serves both.
  const uint32_t mask = input.mask;
  uint32_t index = input.index;
  float* in = input.data.data();
  float* out = output.data.data();
  for (float& s : samples) {
    const uint32_t slot = index & mask;
    const float x = s;
    const float y = in[slot] - gain * x + out[slot] * gain;
    in[slot] = x;
    out[slot] = y;
    ++index;
    s = y;
  }
  input.index = index;
  output.index = index;
}

void CAllPassFilterProcess::ProcessMono(std::vector<float>& samples, uint32_t requested) {
  Run(samples, requested, m_leftIn, m_leftOut);
}

void CAllPassFilterProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) {
  Run(left, requested, m_leftIn, m_leftOut);
  Run(right, requested, m_rightIn, m_rightOut);
}

// ---- comb --------------------------------------------------------------------------

CCombFilterProcess::CCombFilterProcess(uint32_t delay, float inputRatio, float feedbackRatio)
    : m_delay(delay), m_inputRatio(inputRatio), m_feedbackRatio(feedbackRatio) {}

uint32_t CCombFilterProcess::GetTailLength(uint32_t /*frames*/) { return DecayTail(m_feedbackRatio, m_delay); }

void CCombFilterProcess::Run(std::vector<float>& samples, uint32_t requested, std::vector<float>& history) {
  if (samples.size() < requested)
    samples.resize(requested, 0.0f);
  const float input = m_inputRatio;
  const float feedback = m_feedbackRatio;
  const size_t delay = m_delay;
  if (delay == 0) {
    for (float& s : samples)
      s *= input;
    return;
  }
  // work = the history followed by this block's output: the output of
  // position p reads work[p], which lies `delay` before it.
  if (history.size() != delay)
    history.assign(delay, 0.0f);
  const size_t count = samples.size();
  m_work.resize(delay + count);
  std::copy(history.begin(), history.end(), m_work.begin());
  float* work = m_work.data();
  float* v = samples.data();
  for (size_t p = 0; p < count; ++p) {
    const float y = input * v[p] + feedback * work[p];
    work[delay + p] = y;
    v[p] = y;
  }
  std::copy(m_work.end() - static_cast<ptrdiff_t>(delay), m_work.end(), history.begin());
}

void CCombFilterProcess::ProcessMono(std::vector<float>& samples, uint32_t requested) {
  Run(samples, requested, m_leftHistory);
}

void CCombFilterProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) {
  Run(left, requested, m_leftHistory);
  Run(right, requested, m_rightHistory);
}

// ---- multi-comb --------------------------------------------------------------------

uint32_t CMultiCombFilterProcess::GetTailLength(uint32_t frames) {
  return std::max(ChainTailLength(m_left, frames), ChainTailLength(m_right, frames));
}

void CMultiCombFilterProcess::Run(std::vector<float>& samples, uint32_t requested, const FilterChain& combs) {
  if (combs.empty()) {
    samples.assign(requested, 0.0f);
    return;
  }
  // Every comb hears the same input; the last one runs in place.
  m_sum.assign(requested, 0.0f);
  for (size_t k = 0; k + 1 < combs.size(); ++k) {
    m_copy = samples;
    combs[k]->ProcessMono(m_copy, requested);
    const size_t count = std::min(m_copy.size(), m_sum.size());
    for (size_t i = 0; i < count; ++i)
      m_sum[i] += m_copy[i];
  }
  combs.back()->ProcessMono(samples, requested);
  if (combs.size() > 1) {
    const size_t count = std::min(samples.size(), m_sum.size());
    for (size_t i = 0; i < count; ++i)
      samples[i] += m_sum[i];
  }
}

void CMultiCombFilterProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) {
  Run(left, requested, m_left);
  Run(right, requested, m_right);
}

// ---- multi-tap delay ---------------------------------------------------------------

uint32_t CMultiTapDelayProcess::RingSize(const std::vector<uint32_t>& taps) {
  return taps.empty() ? 1u : taps.back() + 1u;
}

CMultiTapDelayProcess::CMultiTapDelayProcess(std::vector<uint32_t> tapL, std::vector<uint32_t> tapR, float inputRatio,
                                             float delaySignalRatio)
    : m_tapR(std::move(tapR)),
      m_tapL(std::move(tapL)),
      m_inputRatio(inputRatio),
      m_delaySignalRatio(delaySignalRatio),
      m_leftRing(RingSize(m_tapL)),
      m_rightRing(RingSize(m_tapR)) {}

uint32_t CMultiTapDelayProcess::GetTailLength(uint32_t /*frames*/) {
  return std::max(m_leftRing.size, m_rightRing.size) - 1u;
}

void CMultiTapDelayProcess::Run(std::vector<float>& samples, CRingBuffer& ring, const std::vector<uint32_t>& taps) {
  const float input = m_inputRatio;
  const float delayed = m_delaySignalRatio;
  const uint32_t mask = ring.mask;
  float* data = ring.data.data();
  uint32_t index = ring.index;
  for (float& s : samples) {
    --index;
    const float x = s;
    data[index & mask] = x;
    float y = x * input;
    for (const uint32_t t : taps)
      y = data[(index + t) & mask] * delayed + y;
    s = y;
  }
  ring.index = index;
}

void CMultiTapDelayProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) {
  const uint32_t tail = GetTailLength(0);
  PadForTail(left, requested, tail);
  PadForTail(right, requested, tail);
  Run(left, m_leftRing, m_tapL);
  Run(right, m_rightRing, m_tapR);
}

// ---- makers ------------------------------------------------------------------------

namespace {

constexpr float kMaxLoopGain = 1.0e4f;

}  // namespace

IFilterProcess* MakeAllPassFilter(IEXTreeReader* tree, IWaveFormat* format) {
  const uint32_t delay = filterkeys::Frames(tree, "delayTime", 0, format);
  const float gain = filterkeys::Float(tree, "a", 0.0f, -kMaxLoopGain, kMaxLoopGain);
  if (!filterkeys::ReserveDelaySamples(4ull * RingCapacity(delay)))
    return nullptr;
  return new CAllPassFilterProcess(delay, gain);
}

namespace {

float CombInput(IEXTreeReader* tree) { return filterkeys::Float(tree, "inputRatio", 1.0f, -kMaxLoopGain, kMaxLoopGain); }
float CombFeedback(IEXTreeReader* tree) {
  return filterkeys::Float(tree, "feedbackRatio", 0.0f, -kMaxLoopGain, kMaxLoopGain);
}

// A comb's two histories and its work line.
bool ReserveComb(uint32_t delay) { return filterkeys::ReserveDelaySamples(3ull * delay); }

}  // namespace

IFilterProcess* MakeCombFilter(IEXTreeReader* tree, IWaveFormat* format) {
  const uint32_t delay = filterkeys::Frames(tree, "delayTime", 0, format);
  if (!ReserveComb(delay))
    return nullptr;
  return new CCombFilterProcess(delay, CombInput(tree), CombFeedback(tree));
}

IFilterProcess* MakeMultiCombFilter(IEXTreeReader* tree, IWaveFormat* format) {
  const float input = CombInput(tree);
  const float feedback = CombFeedback(tree);
  FilterChain sides[2];
  const char* keys[2] = {"tapL", "tapR"};
  for (int side = 0; side < 2; ++side) {
    for (const uint32_t delay : filterkeys::FramesArray(tree, keys[side], format)) {
      if (!ReserveComb(delay))
        return nullptr;
      sides[side].push_back(common::AdoptInterface<IFilterProcess>(new CCombFilterProcess(delay, input, feedback)));
    }
  }
  return new CMultiCombFilterProcess(std::move(sides[0]), std::move(sides[1]));
}

IFilterProcess* MakeMultiTapDelay(IEXTreeReader* tree, IWaveFormat* format) {
  std::vector<uint32_t> tapL = filterkeys::FramesArray(tree, "tapL", format);
  std::vector<uint32_t> tapR = filterkeys::FramesArray(tree, "tapR", format);
  const uint64_t samples = uint64_t{RingCapacity(CMultiTapDelayProcess::RingSize(tapL))} +
                           RingCapacity(CMultiTapDelayProcess::RingSize(tapR));
  if (!filterkeys::ReserveDelaySamples(samples))
    return nullptr;
  const float input = filterkeys::Float(tree, "inputRatio", 1.0f, -kMaxLoopGain, kMaxLoopGain);
  const float delayed = filterkeys::Float(tree, "delaySignalRatio", 0.0f, -kMaxLoopGain, kMaxLoopGain);
  return new CMultiTapDelayProcess(std::move(tapL), std::move(tapR), input, delayed);
}

}  // namespace kiwi
