// Reverbs: filter chains from the definition run on copies of the signal
// and mixed back behind a pre-delay.
//
//   "リバーブ"          "earlyReflection" and "reverb" (sub-trees, chains),
//                      "preDelay" (0 ms), "reverbSignalRatio" (0)
//   "リバーブ（軽量）"  "reverb", "preDelay", "reverbSignalRatio"
//
// Inside each block the output is dry × (1 - ratio) plus, from preDelay
// frames on, the wet signal of preDelay frames before × ratio; the wet
// signal is the early-reflection chain's output plus the reverb chain's.
// Wet frames that would fall past a block's end are not carried into the
// next block (a whole-sound read has room for them in its tail); a wet
// copy that its chain left shorter counts as silence past its end.  Both
// need two channels.  The tail is the longest tail of the chains plus the
// pre-delay.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/filters/filterprocess.h"

class IEXTreeReader;

namespace kiwi {

class IWaveFormat;

// The mixing both reverbs share.
class CReverbMix : public CFilterProcess {
public:
  void ProcessMono(std::vector<float>&, uint32_t) override {}
  void ProcessStereo(std::vector<float>& left, std::vector<float>& right, uint32_t requested) override;
  uint32_t GetTailLength(uint32_t frames) override;
  bool NeedsStereo() override { return true; }

protected:
  CReverbMix(FilterChain reverb, FilterChain earlyReflection, float ratio, uint32_t preDelay, bool light)
      : m_reverb(std::move(reverb)),
        m_earlyReflection(std::move(earlyReflection)),
        m_ratio(ratio),
        m_preDelay(preDelay),
        m_light(light) {}

private:
  FilterChain m_reverb;
  FilterChain m_earlyReflection;
  float m_ratio;
  uint32_t m_preDelay;
  bool m_light;
  std::vector<float> m_wetL, m_wetR, m_earlyL, m_earlyR;
};

class CReverbProcess final : public CReverbMix {
public:
  CReverbProcess(FilterChain reverb, FilterChain earlyReflection, float ratio, uint32_t preDelay)
      : CReverbMix(std::move(reverb), std::move(earlyReflection), ratio, preDelay, false) {}
};

// "リバーブ（軽量）": the reverb without early reflections.
class CReverbNoERProcess final : public CReverbMix {
public:
  CReverbNoERProcess(FilterChain reverb, float ratio, uint32_t preDelay)
      : CReverbMix(std::move(reverb), {}, ratio, preDelay, true) {}
};

IFilterProcess* MakeReverb(IEXTreeReader* tree, IWaveFormat* format);
IFilterProcess* MakeReverbLight(IEXTreeReader* tree, IWaveFormat* format);

}  // namespace kiwi
