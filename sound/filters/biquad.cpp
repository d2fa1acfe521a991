#include "sound/filters/biquad.h"

#include <cmath>

#include "sound/filters/filterfactory.h"
#include "sound/sounddata.h"

namespace kiwi {

namespace {

constexpr float kTwoPi = 6.2831855f;
// ln(2) / 2, the factor of the bandwidth-in-octaves formula.
constexpr float kHalfLn2 = 0.3465736f;

// Normalised angular frequency: 11025 Hz at 44100 Hz gives π/2.
float Omega(float freq, int32_t rate) { return freq * kTwoPi / static_cast<float>(rate); }

SBiquadCoefficients PassCoefficients(float alpha, float c, bool high) {
  // At w0 = π/2 with qFactor 0.7071, alpha is 0.7071 and k = 1 / 1.7071 ≈ 0.5858, so a1 = 0 and a2
  // ≈ 0.1716; the low-pass then gets b0 = b2 ≈ 0.2929 and b1 ≈ 0.5858.
  const float k = 1.0f / (1.0f + alpha);
  SBiquadCoefficients out;
  out.a1 = -2.0f * c * k;
  out.a2 = (1.0f - alpha) * k;
  if (high) {
    out.b0 = (1.0f + c) * 0.5f * k;
    out.b1 = -(1.0f + c) * k;
  } else {
    out.b0 = (1.0f - c) * 0.5f * k;
    out.b1 = (1.0f - c) * k;
  }
  out.b2 = out.b0;
  return out;
}

}  // namespace

SBiquadCoefficients LowPassCoefficients(float freq, float qFactor, int32_t rate) {
  const float w0 = Omega(freq, rate);
  return PassCoefficients(std::sin(w0) / (2.0f * qFactor), std::cos(w0), false);
}

SBiquadCoefficients HighPassCoefficients(float freq, float qFactor, int32_t rate) {
  const float w0 = Omega(freq, rate);
  return PassCoefficients(std::sin(w0) / (2.0f * qFactor), std::cos(w0), true);
}

SBiquadCoefficients BandPassCoefficients(float freq, float bandwidth, int32_t rate) {
  const float w0 = Omega(freq, rate);
  const float s = std::sin(w0);
  const float c = std::cos(w0);
  // A freq of 0 makes s zero and this quotient 0 / 0, so the coefficients are not finite and the
  // filter is not made.
  const float alpha = s * std::sinh(kHalfLn2 * bandwidth * w0 / s);
  const float k = 1.0f / (1.0f + alpha);
  SBiquadCoefficients out;
  out.a1 = -2.0f * c * k;
  out.a2 = (1.0f - alpha) * k;
  out.b0 = alpha * k;
  out.b1 = 0.0f;
  out.b2 = -alpha * k;
  return out;
}

SBiquadCoefficients EqualizerCoefficients(float freq, float qFactor, float ratio, int32_t rate) {
  // The gain at the centre is amplitude², that is the ratio; a negative ratio makes this square
  // root not-a-number and the filter unusable.
  const float amplitude = std::sqrt(ratio);
  const float w0 = Omega(freq, rate);
  const float s = std::sin(w0);
  const float c = std::cos(w0);
  const float alpha = s * std::sinh(kHalfLn2 * qFactor * w0 / s);
  const float k = 1.0f / (1.0f + alpha / amplitude);
  SBiquadCoefficients out;
  out.a1 = -2.0f * c * k;
  out.b1 = out.a1;
  out.a2 = (1.0f - alpha / amplitude) * k;
  out.b0 = (1.0f + alpha * amplitude) * k;
  out.b2 = (1.0f - alpha * amplitude) * k;
  return out;
}

bool IsUsableBiquad(const SBiquadCoefficients& c) {
  // After the finiteness check comes the stability triangle: for the low-pass example above,
  // |0.1716| ≤ 1 and |0| ≤ 1.1716, so it passes.
  for (const float value : {c.a1, c.a2, c.b0, c.b1, c.b2})
    if (!std::isfinite(value))
      return false;
  // Both poles of 1 + a1 z^-1 + a2 z^-2 inside or on the unit circle (a
  // low-pass at 0 Hz has a double pole at 1 and stays silent).
  return std::fabs(c.a2) <= 1.0f && std::fabs(c.a1) <= 1.0f + c.a2;
}

void CBiquadFilterProcess::Run(const SBiquadCoefficients& c, SState& state, float* samples, size_t count) {
  // The memories are held in locals during the loop and written back once at its end.
  float x1 = state.x1;
  float x2 = state.x2;
  float y1 = state.y1;
  float y2 = state.y2;
  for (size_t i = 0; i < count; ++i) {
    const float x = samples[i];
    const float y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    samples[i] = y;
  }
  state = {x1, x2, y1, y2};
}

void CBiquadFilterProcess::Settle(SState& state) {
  // All four are reset to 0, restarting the section from rest; finite memories are kept however
  // large they are.
  if (!std::isfinite(state.x1) || !std::isfinite(state.x2) || !std::isfinite(state.y1) || !std::isfinite(state.y2))
    state = {};
}

void CBiquadFilterProcess::ProcessMono(std::vector<float>& samples, uint32_t /*requested*/) {
  Run(m_c, m_left, samples.data(), samples.size());
  Settle(m_left);
}

void CBiquadFilterProcess::ProcessStereo(std::vector<float>& left, std::vector<float>& right,
                                         uint32_t /*requested*/) {
  // The two channels run in one loop so that their recursions overlap.
  const size_t both = std::min(left.size(), right.size());
  // Only the common length runs in the joint loop below.
  const SBiquadCoefficients c = m_c;
  SState l = m_left;
  SState r = m_right;
  float* pl = left.data();
  float* pr = right.data();
  for (size_t i = 0; i < both; ++i) {
    const float xl = pl[i];
    const float xr = pr[i];
    const float yl = c.b0 * xl + c.b1 * l.x1 + c.b2 * l.x2 - c.a1 * l.y1 - c.a2 * l.y2;
    const float yr = c.b0 * xr + c.b1 * r.x1 + c.b2 * r.x2 - c.a1 * r.y1 - c.a2 * r.y2;
    // Each channel's memories shift: the new input and output go first, the previous ones move to
    // the second slot.
    l = {xl, l.x1, yl, l.y1};
    r = {xr, r.x1, yr, r.y1};
    pl[i] = yl;
    pr[i] = yr;
  }
  // When the lengths differ, the longer channel's extra samples go through Run from the state that
  // channel reached.
  Run(c, l, pl + both, left.size() - both);
  Run(c, r, pr + both, right.size() - both);
  m_left = l;
  m_right = r;
  Settle(m_left);
  Settle(m_right);
}

namespace {

IFilterProcess* Made(CBiquadFilterProcess* filter) {
  // An unusable section is released here, so the caller gets null and never owns it.
  if (IsUsableBiquad(filter->Coefficients()))
    return filter;
  filter->Release();
  return nullptr;
}

float Frequency(IEXTreeReader* tree) {
  // freq defaults to 0 and is bounded to 0..kFilterMaxSampleRate, not to half of this format's
  // rate.
  return filterkeys::Float(tree, "freq", 0.0f, 0.0f, static_cast<float>(kFilterMaxSampleRate));
}
float Width(IEXTreeReader* tree, const char* key) { return filterkeys::Float(tree, key, 0.0f, -1000.0f, 1000.0f); }

}  // namespace

IFilterProcess* MakeLowPassFilter(IEXTreeReader* tree, IWaveFormat* format) {
  return Made(new CLowPassFilterProcess(Frequency(tree), Width(tree, "qFactor"), format->GetSamplesPerSec()));
}

IFilterProcess* MakeHighPassFilter(IEXTreeReader* tree, IWaveFormat* format) {
  return Made(new CHighPassFilterProcess(Frequency(tree), Width(tree, "qFactor"), format->GetSamplesPerSec()));
}

IFilterProcess* MakeBandPassFilter(IEXTreeReader* tree, IWaveFormat* format) {
  return Made(new CBandPassFilterProcess(Frequency(tree), Width(tree, "bandwidth"), format->GetSamplesPerSec()));
}

IFilterProcess* MakeEqualizer(IEXTreeReader* tree, IWaveFormat* format) {
  // A ratio of 1 makes amplitude 1, so b0 = 1, b1 = a1 and b2 = a2, and the section passes samples
  // unchanged.
  const float ratio = filterkeys::Float(tree, "ratio", 1.0f, -1.0e4f, 1.0e4f);
  return Made(new CEqualizerProcess(Frequency(tree), Width(tree, "qFactor"), ratio, format->GetSamplesPerSec()));
}

}  // namespace kiwi
