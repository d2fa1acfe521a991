// The 521-word generator: x[n] = x[n-521] XOR x[n-32] over 32-bit words.
//
// A plain structure with no virtual operations, so callers can embed it and
// copy it.  Invariants:
//   - index is the position of the word handed out last: -1 right after Seed
//     or Rewind, so the first draw returns words[0] without refilling; the
//     522nd draw refills.
//   - refillCount counts the refills since the last Seed (the four warm-up
//     refills of Seed excluded); Rewind undoes exactly that many, so the words
//     after Rewind equal the words right after Seed.
// A new instance holds zero words and must be seeded before use.
#pragma once

#include <cstdint>

namespace math {

struct CRand521 {
  static constexpr int kWordCount = 521;
  static constexpr int kLag = 32;

  int32_t index = -1;
  uint32_t words[kWordCount] = {};
  int32_t seed = 0;
  int32_t refillCount = 0;

  void Seed(int32_t seedValue);
  // The next 521 words in place.
  void Refill();
  void Rewind();

  uint32_t NextWord() {
    if (++index >= kWordCount) {
      Refill();
      index = 0;
    }
    return words[index];
  }

  // The next word w as (double) w * (2^-32 + 2^-64), rounded to float: about
  // w / 4294967295, in [0, 1].
  float NextFloat();
};

}  // namespace math
