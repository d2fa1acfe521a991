// The Mersenne Twister MT19937 (624 words).
//
// A new instance is unseeded (mti = 625); its first draw seeds it with 5489,
// so an unseeded generator gives the standard MT19937 sequence.
#pragma once

#include <cstdint>

namespace math {

class CMTRand {
public:
  static constexpr int kStateSize = 624;
  static constexpr uint32_t kDefaultSeed = 5489u;

  CMTRand() = default;
  virtual ~CMTRand() = default;

  void Seed(uint32_t seed);
  uint32_t Next();

private:
  void Generate();

  uint32_t m_state[kStateSize] = {};
  int m_mti = kStateSize + 1;
};

}  // namespace math
