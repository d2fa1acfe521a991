/*
 * Turns EX sub-trees into filters by looking each one's kind string up in a table of makers, and
 * builds chains one sub-tree at a time. A thread-local budget bounds how many filters and
 * delay-line samples one outermost build makes. CBuildScope refills it only when the outermost
 * scope opens, so a composite filter's maker that calls BuildFilterChain draws on the same budget
 * and depth count. The filterkeys helpers read and clamp parameters, turn milliseconds into frames
 * and take delay samples from that budget.
 */
#include "sound/filters/filterfactory.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/istring.h"
#include "base/sjis.h"
#include "exdata/exreader.h"
#include "sound/filters/amplitude.h"
#include "sound/filters/biquad.h"
#include "sound/filters/delay.h"
#include "sound/filters/filterkinds.h"
#include "sound/filters/pitch.h"
#include "sound/filters/reverb.h"
#include "sound/sounddata.h"

namespace kiwi {

// ---- the build's bounds ------------------------------------------------------------

namespace {

// What one outermost build (a chain, or one filter) may still make.  Makers
// of composite filters build their own chains inside it.
struct SBuildState {
  // Open CBuildScope objects on this thread; the budget below is refilled only when this goes from
  // 0 to 1.
  int scopes = 0;
  int depth = 0;
  int filtersLeft = 0;
  uint64_t delaySamplesLeft = 0;
};
// Per thread, so builds running on different threads never share or drain one budget.
thread_local SBuildState t_build;

class CBuildScope {
public:
  CBuildScope() {
    // Nested scopes, such as a chain built inside a filter's maker, keep spending the outer
    // build's budget.
    if (t_build.scopes++ == 0) {
      t_build.depth = 0;
      t_build.filtersLeft = kFilterMaxPerBuild;
      t_build.delaySamplesLeft = kFilterMaxDelaySamples;
    }
  }
  ~CBuildScope() { --t_build.scopes; }
  CBuildScope(const CBuildScope&) = delete;
  CBuildScope& operator=(const CBuildScope&) = delete;
};

using FilterTable = std::unordered_map<std::string, FilterMaker>;

const FilterTable& Table() {
  static const FilterTable table = [] {
    namespace k = filterkind;
    const std::pair<const char*, FilterMaker> makers[] = {
        {k::kLowPass, &MakeLowPassFilter},
        {k::kHighPass, &MakeHighPassFilter},
        {k::kBandPass, &MakeBandPassFilter},
        {k::kEqualizer, &MakeEqualizer},
        {k::kAllPass, &MakeAllPassFilter},
        {k::kComb, &MakeCombFilter},
        {k::kMultiComb, &MakeMultiCombFilter},
        {k::kMultiTapDelay, &MakeMultiTapDelay},
        {k::kReverb, &MakeReverb},
        {k::kReverbLight, &MakeReverbLight},
        {k::kGain, &MakeGain},
        {k::kLimit, &MakeLimit},
        {k::kClip, &MakeClip},
        {k::kPitchShift, &MakePitchShift},
        {k::kPitch, &MakePitch},
        {k::kPitchDual, &MakePitchDual},
        {k::kSpeed, &MakeSpeed},
        {k::kTimeStretch, &MakeTimeStretch},
    };
    FilterTable t;
    for (const auto& [name, maker] : makers)
      t[common::SJISFromUTF8Literal(name)] = maker;
    return t;
  }();
  return table;
}

}  // namespace

bool IsFilterFormat(IWaveFormat* format) {
  if (!format)
    return false;
  const int32_t channels = format->GetChannels();
  const int32_t bits = format->GetBitsPerSample();
  const int32_t rate = format->GetSamplesPerSec();
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 1 && rate <= kFilterMaxSampleRate;
}

common::CInterfacePtr<IFilterProcess> CreateFilterProcess(IEXTreeReader* tree, IWaveFormat* format) {
  if (!tree || !IsFilterFormat(format))
    return {};
  // A lone filter gets a fresh budget here; when called from BuildFilterChain, this scope joins
  // the one already open.
  CBuildScope scope;
  static const std::string kindKey = common::SJISFromUTF8Literal(filterkind::kKindKey);
  common::CStringWrapper kind;
  tree->GetString(&kind, kindKey.c_str(), "");
  const FilterTable& table = Table();
  const auto found = table.find(kind.str());
  if (found == table.end() || t_build.filtersLeft <= 0)
    return {};
  // The count is taken before the maker runs, so filters made by nested chains see it already
  // lowered.
  --t_build.filtersLeft;
  return common::AdoptInterface(found->second(tree, format));
}

FilterChain BuildFilterChain(IEXTreeReader* tree, IWaveFormat* format) {
  FilterChain chain;
  if (!tree || !format)
    return chain;
  CBuildScope scope;
  // The top chain runs at depth 0, so with a limit of 4 the levels at depths 0 to 3 build and a
  // fifth level gets an empty chain.
  if (t_build.depth >= kFilterMaxChainDepth)
    return chain;
  ++t_build.depth;
  // A negative node count becomes 0 for the reserve, and the loop does not run.
  const int count = std::min(tree->GetNodeCount(), kFilterMaxChainLength);
  chain.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    common::CStringWrapper name;
    if (!tree->GetNodeName(&name, i))
      continue;
    // A null node is passed on as is; CreateFilterProcess returns empty for it.
    auto filter = CreateFilterProcess(tree->GetNode(name.c_str()), format);
    if (filter.IsNotNull())
      chain.push_back(std::move(filter));
  }
  --t_build.depth;
  return chain;
}

// ---- keys --------------------------------------------------------------------------

namespace filterkeys {

float Float(IEXTreeReader* tree, const char* key, float defaultValue, float low, float high) {
  float value = tree->GetFloat(key, defaultValue);
  // The default is clamped as well, so the result always lies in low..high.
  if (!std::isfinite(value))
    value = defaultValue;
  return std::clamp(value, low, high);
}

int32_t Int(IEXTreeReader* tree, const char* key, int32_t defaultValue, int32_t low, int32_t high) {
  return std::clamp<int32_t>(tree->GetInt(key, defaultValue), low, high);
}

uint32_t MillisecondsToFrames(int32_t ms, IWaveFormat* format) {
  // With these clamps the product is at most 10000 × 384000 and fits in 64 bits; 250 ms at 44100
  // Hz gives 250 × 44100 / 1000 = 11025 frames, and negative ms gives 0.
  const auto clamped = static_cast<uint64_t>(std::clamp<int32_t>(ms, 0, kFilterMaxMilliseconds));
  const auto rate = static_cast<uint64_t>(std::clamp<int32_t>(format->GetSamplesPerSec(), 0, kFilterMaxSampleRate));
  return static_cast<uint32_t>(clamped * rate / 1000u);
}

uint32_t Frames(IEXTreeReader* tree, const char* key, int32_t defaultMs, IWaveFormat* format) {
  return MillisecondsToFrames(tree->GetInt(key, defaultMs), format);
}

std::vector<uint32_t> FramesArray(IEXTreeReader* tree, const char* key, IWaveFormat* format) {
  std::vector<uint32_t> frames;
  IEXArrayReader* array = tree->GetArray(key);
  if (!array)
    return frames;
  // A negative count reads nothing, and a longer list is cut at kFilterMaxTaps.
  const int count = std::clamp(array->GetCount(), 0, kFilterMaxTaps);
  frames.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    frames.push_back(MillisecondsToFrames(array->GetInt(i, 0), format));
  return frames;
}

bool ReserveDelaySamples(uint64_t samples) {
  // Outside any build, no budget is tracked: only the single bound is checked and nothing is
  // taken.
  if (t_build.scopes == 0)
    return samples <= kFilterMaxDelaySamples;
  if (samples > t_build.delaySamplesLeft)
    return false;
  t_build.delaySamplesLeft -= samples;
  return true;
}

}  // namespace filterkeys

}  // namespace kiwi
