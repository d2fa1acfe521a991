// The filter factory and chain builder.
//
// A chain is an EX tree: each sub-tree, in the tree's order, defines one
// filter by the string "種類" and its own parameter keys.  The factory turns
// one sub-tree into a filter with the format of the sound it will process;
// kinds it does not know, and definitions it refuses, add nothing.
//
// Kinds (the class made, and whether it needs two channels):
//   "ローパスフィルタ"  "ハイパスフィルタ"  "バンドパスフィルタ"  "イコライザ"   biquads (biquad.h)
//   "オールパスフィルタ"  "コムフィルタ"                                     delay lines (delay.h)
//   "マルチコムフィルタ"  "マルチタップディレイ"                                delay lines, stereo
//   "リバーブ"  "リバーブ（軽量）"                                          reverbs, stereo (reverb.h)
//   "ゲイン"  "リミット"  "クリップ"                                        amplitude (amplitude.h)
//   "ピッチシフト"  "ピッチ"  "ピッチデュアル"  "スピード"  "タイムストレッチ"     pitch and time (pitch.h)
//
// Definitions come from game data and filter names from scripts, so every
// figure is bounded (kFilter* below): a float that is not finite takes the
// key's default and is then clamped to the key's range, durations are
// clamped to 0..kFilterMaxMilliseconds, lists to kFilterMaxTaps elements, a
// chain tree to kFilterMaxChainLength filters, chains nested inside filters
// to kFilterMaxChainDepth levels, and the filters and delay-line samples one
// build makes (nested chains included) to kFilterMaxPerBuild and
// kFilterMaxDelaySamples.  A format other than 1 or 2 channels of 8 or 16
// bits at 1..kFilterMaxSampleRate Hz gets no filter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sound/filters/filterprocess.h"

class IEXTreeReader;

namespace kiwi {

class IWaveFormat;

constexpr size_t kFilterMaxNameBytes = 256;
constexpr int kFilterMaxChainLength = 64;
constexpr int kFilterMaxChainDepth = 4;
constexpr int kFilterMaxPerBuild = 256;
constexpr int32_t kFilterMaxMilliseconds = 10000;
constexpr int kFilterMaxTaps = 64;
constexpr uint64_t kFilterMaxDelaySamples = uint64_t{1} << 23;
constexpr int32_t kFilterMaxSampleRate = 384000;

// A maker reads its kind's keys from the sub-tree and returns a new filter
// with one reference, or null when it refuses the definition.
using FilterMaker = std::function<IFilterProcess*(IEXTreeReader* tree, IWaveFormat* format)>;

// 1 or 2 channels of 8 or 16 bits at 1..kFilterMaxSampleRate Hz.
bool IsFilterFormat(IWaveFormat* format);

// The filter the sub-tree defines; empty for a null argument, an unknown or
// missing "種類", a refused definition or a spent build budget.
common::CInterfacePtr<IFilterProcess> CreateFilterProcess(IEXTreeReader* tree, IWaveFormat* format);
// One filter per sub-tree of the tree, in the tree's order; empty for a null
// argument.
FilterChain BuildFilterChain(IEXTreeReader* tree, IWaveFormat* format);

// Reading the keys of a definition, with the bounds above.
namespace filterkeys {

// The largest magnitude a mixing or pitch ratio may have.
inline constexpr float kMaxRatio = 1.0e4f;

// The float at the key, `defaultValue` when missing or not finite, clamped
// to low..high.
float Float(IEXTreeReader* tree, const char* key, float defaultValue, float low, float high);
// The int at the key (default when missing) clamped to low..high.
int32_t Int(IEXTreeReader* tree, const char* key, int32_t defaultValue, int32_t low, int32_t high);
// Milliseconds at the key (0..kFilterMaxMilliseconds) as frames:
// ms × samplesPerSec / 1000, truncated.
uint32_t Frames(IEXTreeReader* tree, const char* key, int32_t defaultMs, IWaveFormat* format);
uint32_t MillisecondsToFrames(int32_t ms, IWaveFormat* format);
// The int array at the key as frames (each element as above), at most
// kFilterMaxTaps elements; empty when missing.
std::vector<uint32_t> FramesArray(IEXTreeReader* tree, const char* key, IWaveFormat* format);
// Takes `samples` delay-line samples from the current build's budget;
// false (and nothing taken) when the budget cannot hold them.
bool ReserveDelaySamples(uint64_t samples);

}  // namespace filterkeys

}  // namespace kiwi
