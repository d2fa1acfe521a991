#include "base/rand521.h"

namespace math {

namespace {

// The linear congruence that spreads a seed over the first 17 words.
constexpr uint32_t kSeedMultiplier = 1566083941u;
constexpr int kSeedWords = 17;
constexpr int kWarmUpRefills = 4;

}  // namespace

void CRand521::Seed(int32_t seedValue) {
  seed = seedValue;
  // Each of the first 17 words collects the top bits of 32 successive
  // states, the first one ending in bit 0.
  uint32_t z = static_cast<uint32_t>(seedValue);
  for (int i = 0; i < kSeedWords; ++i) {
    uint32_t word = 0;
    for (int bit = 0; bit < 32; ++bit) {
      z = z * kSeedMultiplier + 1;
      word = (word >> 1) | (z & 0x80000000u);
    }
    words[i] = word;
  }
  words[16] = (words[16] << 23) ^ (words[0] >> 9) ^ words[15];
  for (int i = kSeedWords; i < kWordCount; ++i)
    words[i] = (words[i - 17] << 23) ^ (words[i - 16] >> 9) ^ words[i - 1];
  for (int i = 0; i < kWarmUpRefills; ++i)
    Refill();
  refillCount = 0;
  index = -1;
}

void CRand521::Refill() {
  ++refillCount;
  for (int j = 0; j < kLag; ++j)
    words[j] ^= words[j + kWordCount - kLag];
  for (int j = kLag; j < kWordCount; ++j)
    words[j] ^= words[j - kLag];
}

void CRand521::Rewind() {
  // Each refill undone in reverse: the second pass from its end (so x[j-32]
  // still holds the refilled value it was combined with), then the first.
  for (; refillCount > 0; --refillCount) {
    for (int j = kWordCount - 1; j >= kLag; --j)
      words[j] ^= words[j - kLag];
    for (int j = kLag - 1; j >= 0; --j)
      words[j] ^= words[j + kWordCount - kLag];
  }
  refillCount = 0;
  index = -1;
}

float CRand521::NextFloat() {
  constexpr double kScale = 1.0 / 4294967296.0 + 1.0 / 18446744073709551616.0;
  return static_cast<float>(static_cast<double>(NextWord()) * kScale);
}

}  // namespace math
