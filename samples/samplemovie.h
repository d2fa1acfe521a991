// The sample game's movie, as samplewrite writes it and as the sample's
// tests recognise its pictures: a picture whose colour turns from blue
// through green and yellow to orange while a white bar crosses it from left
// to right, so that no two moments of the movie look alike.  It has more
// pictures than the player decodes ahead, so it shows pictures decoded while
// it plays.
#pragma once

#include <array>

namespace samplemovie {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 180;
inline constexpr int kPictures = 50;
// Milliseconds from one picture to the next, and the movie's length.
inline constexpr int kInterval = 40;
inline constexpr int kLength = kPictures * kInterval;
// Every tenth picture is coded whole (a seek point); the others from the one
// before.
inline constexpr int kSeekPointEvery = 10;

// The bar: as high as the picture, kBarWidth wide, its left edge at BarX.
inline constexpr int kBarWidth = 16;
inline constexpr int BarX(int picture) { return picture * (kWidth - kBarWidth) / (kPictures - 1); }

// The colour around the bar in a picture (red, green, blue): its hue turns
// from blue through green and yellow to orange, at full strength.
inline constexpr int kFirstHue = 220;
inline constexpr int kLastHue = 20;
inline constexpr std::array<int, 3> Background(int picture) {
  constexpr int kBright = 230;
  constexpr int kDark = 46;
  const int hue = kFirstHue + (kLastHue - kFirstHue) * picture / (kPictures - 1);
  const int rising = kDark + (kBright - kDark) * (hue % 60) / 60;
  const int falling = kBright - (kBright - kDark) * (hue % 60) / 60;
  switch (hue / 60) {
    case 0:
      return {kBright, rising, kDark};
    case 1:
      return {falling, kBright, kDark};
    case 2:
      return {kDark, kBright, rising};
    default:
      return {kDark, falling, kBright};
  }
}

}  // namespace samplemovie
