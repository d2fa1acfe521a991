// The sample game's click sound, as samplewrite writes it and as the
// sample's tests listen for it in a recording of the mix: a square wave,
// loud and far above the music, one length for every play.
#pragma once

namespace sampleclick {

inline constexpr int kRate = 44100;
inline constexpr int kMilliseconds = 60;
// Its length in sample frames.
inline constexpr int kFrames = kRate * kMilliseconds / 1000;
// Sample frames of each half of the square wave, and its level.
inline constexpr int kHalfPeriod = 20;
inline constexpr int kLevel = 24000;

}  // namespace sampleclick
