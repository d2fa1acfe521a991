/*
 * Mixes the outputs of the reverb chains back into a stereo block and builds both reverb processes
 * from their definitions. ProcessStereo pads both channels for the tail that GetTailLength
 * reports. It then runs the reverb chain, and the early-reflection chain unless light, on copies
 * kept in member vectors. Last, it mixes each channel in place. MakeReverb and MakeReverbLight
 * differ only in the light flag they pass to Make.
 */
#include "sound/filters/reverb.h"

#include <algorithm>

#include "exdata/exreader.h"
#include "sound/filters/filterfactory.h"

namespace kiwi {

uint32_t CReverbMix::GetTailLength(uint32_t frames) {
  const uint32_t chains = std::max(ChainTailLength(m_reverb, frames), ChainTailLength(m_earlyReflection, frames));
  // The sum is taken in 64 bits and clamped, so a long chain tail plus a large pre-delay stops at
  // UINT32_MAX instead of wrapping.
  const uint64_t tail = uint64_t{chains} + m_preDelay;
  return static_cast<uint32_t>(std::min<uint64_t>(tail, UINT32_MAX));
}

void CReverbMix::ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) {
  // The tail is worked out from the left channel's length and used for both channels, so they get
  // the same padding.
  const uint32_t tail = GetTailLength(static_cast<uint32_t>(left.size()));
  PadForTail(left, requested, tail);
  PadForTail(right, requested, tail);

  // The copies get room for the chains' padding up front, so that no
  // filter has to move them to grow.
  const size_t room = std::max<size_t>(std::max(left.size(), right.size()), requested);
  const auto copy = [room](std::vector<float>& to, const std::vector<float>& from) {
    to.clear();
    ReserveSamples(to, room);
    to.insert(to.end(), from.begin(), from.end());
  };
  copy(m_wetL, left);
  copy(m_wetR, right);
  RunChainStereo(m_reverb, m_wetL, m_wetR, requested);
  // A light reverb never fills the early copies; mix then skips them through m_light.
  if (!m_light) {
    copy(m_earlyL, left);
    copy(m_earlyR, right);
    RunChainStereo(m_earlyReflection, m_earlyL, m_earlyR, requested);
  }

  const float ratio = m_ratio;
  const float dry = 1.0f - ratio;
  const auto mix = [&](std::vector<float>& v, const std::vector<float>& wet, const std::vector<float>& early) {
    const size_t count = v.size();
    // e is the pre-delay clipped to the block. For example, with preDelay 100 in a 60-frame block,
    // all 60 frames are only scaled by dry and get no wet signal.
    const size_t e = std::min<size_t>(count, m_preDelay);
    for (size_t i = 0; i < e; ++i)
      v[i] *= dry;
    for (size_t i = e; i < count; ++i) {
      // The wet sample is taken e frames back. For example, with preDelay 100, i 150 reads
      // wet[50], and ratio 0.3 gives v × 0.7 + w × 0.3.
      const size_t j = i - e;
      float w = 0.0f;
      if (!m_light && j < early.size())
        w = early[j];
      if (j < wet.size())
        w += wet[j];
      v[i] = v[i] * dry + w * ratio;
    }
  };
  mix(left, m_wetL, m_earlyL);
  mix(right, m_wetR, m_earlyR);
}

namespace {

using filterkeys::kMaxRatio;

IFilterProcess* Make(IEXTreeReader* tree, IWaveFormat* format, bool light) {
  FilterChain reverb = BuildFilterChain(tree->GetNode("reverb"), format);
  FilterChain early;
  // A light reverb never reads "earlyReflection", so its chain stays empty.
  if (!light)
    early = BuildFilterChain(tree->GetNode("earlyReflection"), format);
  const uint32_t preDelay = filterkeys::Frames(tree, "preDelay", 0, format);
  // The default of 0 makes dry 1, so a definition without the key leaves every frame as it was.
  const float ratio = filterkeys::Float(tree, "reverbSignalRatio", 0.0f, -kMaxRatio, kMaxRatio);
  if (light)
    return new CReverbNoERProcess(std::move(reverb), ratio, preDelay);
  return new CReverbProcess(std::move(reverb), std::move(early), ratio, preDelay);
}

}  // namespace

IFilterProcess* MakeReverb(IEXTreeReader* tree, IWaveFormat* format) { return Make(tree, format, false); }
IFilterProcess* MakeReverbLight(IEXTreeReader* tree, IWaveFormat* format) { return Make(tree, format, true); }

}  // namespace kiwi
