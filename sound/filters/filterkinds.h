// The names of filter definitions in EX data, in UTF-8 (the engine reads
// them in Shift-JIS: SJISKindName and friends in filterfactory.h convert).
//
// The main EX data holds the tree kDefinitionTree; its node <name> is the
// chain that a sound loaded with the filter name <name> runs through.  Each
// sub-tree of a chain is one filter: its string kKindKey names the kind.
#pragma once

namespace kiwi::filterkind {

inline constexpr char kDefinitionTree[] = "Ｅ＿音声加工";
inline constexpr char kKindKey[] = "種類";

inline constexpr char kLowPass[] = "ローパスフィルタ";
inline constexpr char kHighPass[] = "ハイパスフィルタ";
inline constexpr char kBandPass[] = "バンドパスフィルタ";
inline constexpr char kEqualizer[] = "イコライザ";
inline constexpr char kAllPass[] = "オールパスフィルタ";
inline constexpr char kComb[] = "コムフィルタ";
inline constexpr char kMultiComb[] = "マルチコムフィルタ";
inline constexpr char kMultiTapDelay[] = "マルチタップディレイ";
inline constexpr char kReverb[] = "リバーブ";
inline constexpr char kReverbLight[] = "リバーブ（軽量）";
inline constexpr char kGain[] = "ゲイン";
inline constexpr char kLimit[] = "リミット";
inline constexpr char kClip[] = "クリップ";
inline constexpr char kPitchShift[] = "ピッチシフト";
inline constexpr char kPitch[] = "ピッチ";
inline constexpr char kPitchDual[] = "ピッチデュアル";
inline constexpr char kSpeed[] = "スピード";
inline constexpr char kTimeStretch[] = "タイムストレッチ";

// Every kind, in the order above.
inline constexpr const char* kAll[] = {kLowPass,   kHighPass,    kBandPass, kEqualizer,  kAllPass,   kComb,
                                       kMultiComb, kMultiTapDelay, kReverb, kReverbLight, kGain,      kLimit,
                                       kClip,      kPitchShift,  kPitch,    kPitchDual,  kSpeed,     kTimeStretch};

}  // namespace kiwi::filterkind
