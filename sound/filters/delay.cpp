/*
 * Builds delay-line filters: an all-pass and a comb per channel, a bank of combs summed per
 * channel, and a multi-tap delay with separate tap lists for left and right. The all-pass and
 * multi-tap lines are rings indexed through a power-of-two mask, the comb's line is a history of
 * exactly its delay, and all keep their state between blocks. GetTailLength tells how many frames
 * a filter keeps sounding after its input ends, and before processing a block is lengthened toward
 * the requested size so that those frames are produced. The makers reserve the samples their lines
 * need through filterkeys and return null when the reservation fails.
 */
#include "sound/filters/delay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sound/filters/filterfactory.h"
#include "sound/sounddata.h"

namespace kiwi {

uint32_t DecayTail(float g, uint32_t delay) {
  // A gain of 0, below 0 or not-a-number gives a tail of one delay.
  if (!(g > 0.0f))
    return delay;
  if (g >= 1.0f)
    return 0;
  // The loss per pass in hundredths of a decibel, toward zero.
  const auto a = static_cast<int64_t>(2000.0f * std::log10(g) - 0.5f);
  // A gain so close to 1 that the loss truncates to 0 gives no tail, as a gain of 1 or more does.
  if (a >= 0)
    return 0;
  // The number of passes to lose 40 dB, rounded up: (-602 - 3999) / -602 = 7, so a delay of 100
  // frames gives a tail of 700.
  const int64_t passes = (a - 3999) / a;
  const uint64_t tail = static_cast<uint64_t>(passes) * delay;
  // The product is taken in 64 bits and saturated at the uint32 range.
  return static_cast<uint32_t>(std::min<uint64_t>(tail, std::numeric_limits<uint32_t>::max()));
}

uint32_t RingCapacity(uint32_t size) {
  uint32_t capacity = 1;
  // The smallest power of two not below size, capped at 2^31: 100 gives 128, and 0 gives 1.
  while (capacity < size && capacity < (1u << 31))
    capacity <<= 1;
  return capacity;
}

// mask is capacity - 1, so index & mask wraps an ever-growing index into the ring.
CRingBuffer::CRingBuffer(uint32_t asked)
    : size(asked), capacity(RingCapacity(asked)), mask(capacity - 1), data(capacity, 0.0f) {}

// ---- all-pass ----------------------------------------------------------------------

CAllPassFilterProcess::CAllPassFilterProcess(uint32_t delay, float gain)
    : m_delay(delay), m_gain(gain), m_leftIn(delay), m_leftOut(delay), m_rightIn(delay), m_rightOut(delay) {}

uint32_t CAllPassFilterProcess::GetTailLength(uint32_t /*frames*/) { return DecayTail(m_gain, m_delay); }

void CAllPassFilterProcess::Run(std::vector<float>& samples, uint32_t requested, CRingBuffer& input,
                                CRingBuffer& output) {
  // The block is padded for the tail before the loop, so frames past the input's end are produced
  // from what the rings hold.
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
    // Each slot is read before it is overwritten, so it yields the input and output stored one
    // full pass round the ring earlier.
    const float y = in[slot] - gain * x + out[slot] * gain;
    in[slot] = x;
    out[slot] = y;
    ++index;
    s = y;
  }
  // Both indices are stored back so that the two rings stay in step for the next block.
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

void CCombFilterProcess::Block(const float* input, size_t count, size_t length, SHistory& history, float* out,
                               bool add) {
  const float gain = m_inputRatio;
  const float feedback = m_feedbackRatio;
  const size_t delay = m_delay;
  // With no delay there is no line: each sample is scaled by inputRatio, and frames from count
  // onward become 0.
  if (delay == 0) {
    for (size_t p = 0; p < length; ++p) {
      const float y = p < count ? gain * input[p] : 0.0f;
      out[p] = add ? out[p] + y : y;
    }
    return;
  }
  // A history of another size, as on first use, is replaced by zeros of exactly the delay, with
  // the write point at its start.
  if (history.samples.size() != delay) {
    history.samples.assign(delay, 0.0f);
    history.next = 0;
  }
  float* ring = history.samples.data();
  size_t next = history.next;
  size_t p = 0;
  // Runs of samples up to the circle's end, so the inner loops do not wrap.
  while (p < length) {
    // With delay 100, next 70 and 50 frames: a run of 30 to the line's end, then next wraps to 0
    // and a run of 20 follows.
    const size_t run = std::min(length - p, delay - next);
    // Frames from count onward have no input, so only the line's feedback rings into them.
    const size_t heard = p < count ? std::min(run, count - p) : 0;
    float* line = ring + next;
    const float* x = input + p;
    float* o = out + p;
    // With add the combs accumulate into one shared output; without it out is overwritten.
    if (add) {
      for (size_t k = 0; k < heard; ++k) {
        // The line slot holds the output one delay earlier, so y = inputRatio × x + feedbackRatio
        // × y[n - delay].
        const float y = gain * x[k] + feedback * line[k];
        line[k] = y;
        o[k] += y;
      }
      for (size_t k = heard; k < run; ++k) {
        const float y = feedback * line[k];
        line[k] = y;
        o[k] += y;
      }
    } else {
      for (size_t k = 0; k < heard; ++k) {
        const float y = gain * x[k] + feedback * line[k];
        line[k] = y;
        o[k] = y;
      }
      for (size_t k = heard; k < run; ++k) {
        const float y = feedback * line[k];
        line[k] = y;
        o[k] = y;
      }
    }
    p += run;
    next += run;
    if (next == delay)
      next = 0;
  }
  history.next = next;
}

void CCombFilterProcess::Run(std::vector<float>& samples, uint32_t requested, SHistory& history) {
  // Growing to the requested length with zeros gives the feedback room to ring; a longer block
  // keeps its length and is filtered in place.
  if (samples.size() < requested)
    samples.resize(requested, 0.0f);
  Block(samples.data(), samples.size(), samples.size(), history, samples.data(), false);
}

// Only the left history is used; the multi-comb gives each channel its own comb objects.
void CCombFilterProcess::RunLeftInto(const float* input, size_t count, uint32_t requested, float* out, bool add) {
  Block(input, count, std::max<size_t>(count, requested), m_left, out, add);
}

void CCombFilterProcess::ProcessMono(std::vector<float>& samples, uint32_t requested) {
  Run(samples, requested, m_left);
}

void CCombFilterProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) {
  Run(left, requested, m_left);
  Run(right, requested, m_right);
}

// ---- multi-comb --------------------------------------------------------------------

uint32_t CMultiCombFilterProcess::GetTailLength(uint32_t frames) {
  uint32_t tail = 0;
  // The longest tail of any comb on either side.
  for (const CombList* side : {&m_left, &m_right})
    for (const auto& comb : *side)
      tail = std::max(tail, comb->GetTailLength(frames));
  return tail;
}

void CMultiCombFilterProcess::Run(std::vector<float>& samples, uint32_t requested, const CombList& combs) {
  // A side with no taps gives silence of the requested length.
  if (combs.empty()) {
    samples.assign(requested, 0.0f);
    return;
  }
  // Every comb hears the same input; the first writes the output, the
  // others add theirs.  The input is set aside a block at a time (the combs
  // keep their lines between blocks), so a whole sound is not copied.
  constexpr size_t kMultiCombBlock = 16384;
  const size_t count = samples.size();
  const size_t length = std::max<size_t>(count, requested);
  samples.resize(length);
  m_input.resize(std::min(length, kMultiCombBlock));
  for (size_t start = 0; start < length; start += kMultiCombBlock) {
    const size_t run = std::min(kMultiCombBlock, length - start);
    const size_t heard = start < count ? std::min(run, count - start) : 0;
    // The input is set aside because the first comb overwrites the very samples that the later
    // combs still need to hear.
    std::copy_n(samples.data() + start, heard, m_input.data());
    bool add = false;
    for (const auto& comb : combs) {
      // run is passed as the request, so each comb fills the whole block, ringing on past heard
      // where the input ended.
      comb->RunLeftInto(m_input.data(), heard, static_cast<uint32_t>(run), samples.data() + start, add);
      add = true;
    }
  }
}

void CMultiCombFilterProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) {
  Run(left, requested, m_left);
  Run(right, requested, m_right);
}

// ---- multi-tap delay ---------------------------------------------------------------

uint32_t CMultiTapDelayProcess::RingSize(const std::vector<uint32_t>& taps) {
  // The ring reaches the last tap: taps ending at 250 give 251 slots (capacity 256); no taps give
  // 1.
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
  // The larger ring less one, that is the later of the two sides' last taps.
  return std::max(m_leftRing.size, m_rightRing.size) - 1u;
}

void CMultiTapDelayProcess::Run(std::vector<float>& samples, CRingBuffer& ring, const std::vector<uint32_t>& taps) {
  const float input = m_inputRatio;
  const float delayed = m_delaySignalRatio;
  const uint32_t mask = ring.mask;
  float* data = ring.data.data();
  uint32_t index = ring.index;
  for (float& s : samples) {
    // The index moves down, so a sample written t frames earlier sits at index + t.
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
  // Both channels are padded for the same tail, so they stay the same length.
  const uint32_t tail = GetTailLength(0);
  PadForTail(left, requested, tail);
  PadForTail(right, requested, tail);
  Run(left, m_leftRing, m_tapL);
  Run(right, m_rightRing, m_tapR);
}

// ---- makers ------------------------------------------------------------------------

namespace {

// The bound on every ratio these makers read.
constexpr float kMaxLoopGain = 1.0e4f;

}  // namespace

IFilterProcess* MakeAllPassFilter(IEXTreeReader* tree, IWaveFormat* format) {
  const uint32_t delay = filterkeys::Frames(tree, "delayTime", 0, format);
  const float gain = filterkeys::Float(tree, "a", 0.0f, -kMaxLoopGain, kMaxLoopGain);
  // Four rings, an input and an output per channel, each of the rounded capacity; when the
  // reservation fails no filter is made.
  if (!filterkeys::ReserveDelaySamples(4ull * RingCapacity(delay)))
    return nullptr;
  return new CAllPassFilterProcess(delay, gain);
}

namespace {

// inputRatio defaults to 1 and feedbackRatio to 0; with no feedback a comb only scales its input.
float CombInput(IEXTreeReader* tree) { return filterkeys::Float(tree, "inputRatio", 1.0f, -kMaxLoopGain, kMaxLoopGain); }
float CombFeedback(IEXTreeReader* tree) {
  return filterkeys::Float(tree, "feedbackRatio", 0.0f, -kMaxLoopGain, kMaxLoopGain);
}

// A comb's two histories and its work line.
bool ReserveComb(uint32_t delay) { return filterkeys::ReserveDelaySamples(3ull * delay); }

}  // namespace

IFilterProcess* MakeCombFilter(IEXTreeReader* tree, IWaveFormat* format) {
  const uint32_t delay = filterkeys::Frames(tree, "delayTime", 0, format);
  // The comb's samples are reserved before it is made; a failed reservation gives no filter.
  if (!ReserveComb(delay))
    return nullptr;
  return new CCombFilterProcess(delay, CombInput(tree), CombFeedback(tree));
}

IFilterProcess* MakeMultiCombFilter(IEXTreeReader* tree, IWaveFormat* format) {
  const float input = CombInput(tree);
  const float feedback = CombFeedback(tree);
  CombList sides[2];
  const char* keys[2] = {"tapL", "tapR"};
  for (int side = 0; side < 2; ++side) {
    // One comb per tap delay on each side, all with the same input and feedback ratios; a failed
    // reservation for any of them gives no filter.
    for (const uint32_t delay : filterkeys::FramesArray(tree, keys[side], format)) {
      if (!ReserveComb(delay))
        return nullptr;
      sides[side].push_back(common::AdoptInterface(new CCombFilterProcess(delay, input, feedback)));
    }
  }
  return new CMultiCombFilterProcess(std::move(sides[0]), std::move(sides[1]));
}

IFilterProcess* MakeMultiTapDelay(IEXTreeReader* tree, IWaveFormat* format) {
  std::vector<uint32_t> tapL = filterkeys::FramesArray(tree, "tapL", format);
  std::vector<uint32_t> tapR = filterkeys::FramesArray(tree, "tapR", format);
  // Both rounded capacities are reserved together before any ratio is read.
  const uint64_t samples = uint64_t{RingCapacity(CMultiTapDelayProcess::RingSize(tapL))} +
                           RingCapacity(CMultiTapDelayProcess::RingSize(tapR));
  if (!filterkeys::ReserveDelaySamples(samples))
    return nullptr;
  const float input = filterkeys::Float(tree, "inputRatio", 1.0f, -kMaxLoopGain, kMaxLoopGain);
  const float delayed = filterkeys::Float(tree, "delaySignalRatio", 0.0f, -kMaxLoopGain, kMaxLoopGain);
  return new CMultiTapDelayProcess(std::move(tapL), std::move(tapR), input, delayed);
}

}  // namespace kiwi
