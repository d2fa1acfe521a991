// The 521-word generator and the Mersenne Twister.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scriptlibs/system/mtrand.h"
#include "base/rand521.h"

namespace {

// Returns the next `count` words in draw order.
std::vector<uint32_t> Draw(math::CRand521& rand, int count) {
  std::vector<uint32_t> words;
  for (int i = 0; i < count; ++i)
    words.push_back(rand.NextWord());
  return words;
}

// The generator's sequence written out as the plain recurrence
// s[n] = s[n-521] XOR s[n-32] over the 521 words the seed spreads out; after
// the four warm-up blocks, the first draw is s[5 * 521 - 521].
std::vector<uint32_t> RecurrenceSequence(int32_t seed, size_t count) {
  // The 521-word state the recurrence starts from.
  std::vector<uint32_t> s(521);
  uint32_t z = static_cast<uint32_t>(seed);
  // Each of the first 17 words is built bit by bit from the congruence z = z * 1566083941 + 1 (mod
  // 2^32), taking one top bit per step.
  for (int i = 0; i < 17; ++i) {
    uint32_t word = 0;
    for (int bit = 0; bit < 32; ++bit) {
      z = z * 1566083941u + 1;
      word |= (z >> 31) << bit;  // the state's top bit, the first one lowest
    }
    s[i] = word;
  }
  // Word 16 is mixed again from itself, word 0 and word 15, because the general step below would
  // need an index of -1.
  s[16] = (s[16] << 23) ^ (s[0] >> 9) ^ s[15];
  // Each remaining word is (s[i-17] << 23) ^ (s[i-16] >> 9) ^ s[i-1].
  for (int i = 17; i < 521; ++i)
    s[i] = (s[i - 17] << 23) ^ (s[i - 16] >> 9) ^ s[i - 1];
  // Four warm-up blocks of 521 words are discarded, so the first word returned is s[2084].
  const size_t first = 4 * 521;
  while (s.size() < first + count)
    s.push_back(s[s.size() - 521] ^ s[s.size() - 32]);
  return std::vector<uint32_t>(s.begin() + first, s.end());
}

TEST(Rand521, FollowsTheLaggedRecurrenceAcrossRefills) {
  // Signed seeds are cast to uint32_t in the reference, so -1 and INT32_MIN exercise the top bit.
  for (const int32_t seed : {0, 1, -1, 123456789, INT32_MIN}) {
    math::CRand521 rand;
    rand.Seed(seed);
    EXPECT_EQ(rand.seed, seed);
    // 1600 draws cross three refills, at draws 522, 1043 and 1564.
    EXPECT_EQ(Draw(rand, 1600), RecurrenceSequence(seed, 1600)) << seed;
  }
}

TEST(Rand521, EqualSeedsGiveEqualWordsAndSeedZeroIsUsable) {
  math::CRand521 a;
  math::CRand521 b;
  a.Seed(77);
  b.Seed(77);
  EXPECT_EQ(Draw(a, 700), Draw(b, 700));
  math::CRand521 zero;
  zero.Seed(0);
  int nonZero = 0;
  for (const uint32_t word : zero.words)
    nonZero += word != 0;
  EXPECT_GT(nonZero, 400) << "the congruence adds 1, so seed 0 still fills the state";
}

TEST(Rand521, TheFirstDrawIsWordZeroAndThe522ndRefills) {
  math::CRand521 rand;
  rand.Seed(5);
  // A copy of the state right after seeding; its `words` holds the block the first 521 draws read.
  const math::CRand521 seeded = rand;
  // `index` is the last position read. Before any draw it is -1, so the first draw reads words[0].
  EXPECT_EQ(rand.index, -1);
  EXPECT_EQ(rand.refillCount, 0) << "the warm-up refills do not count";
  EXPECT_EQ(rand.NextWord(), seeded.words[0]);
  for (int i = 1; i < 521; ++i)
    rand.NextWord();
  EXPECT_EQ(rand.refillCount, 0);
  // The 522nd draw refills the block and reads its word 0 again, leaving `index` at 0.
  rand.NextWord();
  EXPECT_EQ(rand.refillCount, 1);
  EXPECT_EQ(rand.index, 0);
}

TEST(Rand521, RewindReturnsToTheSeededStart) {
  math::CRand521 rand;
  rand.Seed(2024);
  // 1200 draws refill twice, at draws 522 and 1043.
  const std::vector<uint32_t> first = Draw(rand, 1200);  // two refills
  rand.Rewind();
  EXPECT_EQ(rand.refillCount, 0);
  EXPECT_EQ(Draw(rand, 1200), first);
  math::CRand521 fresh;
  fresh.Seed(2024);
  Draw(fresh, 600);
  fresh.Rewind();
  fresh.Rewind();  // nothing left to undo
  // A second Rewind right after the first still leaves the generator at the seeded start, so the
  // first five words repeat.
  EXPECT_EQ(Draw(fresh, 5), std::vector<uint32_t>(first.begin(), first.begin() + 5));
}

TEST(Rand521, FloatsSpanZeroToOneInclusive) {
  math::CRand521 rand;
  rand.Seed(1);
  // Overwriting words 0 to 2 directly works because `index` is still -1, so the next three floats
  // read exactly these words.
  rand.words[0] = 0;
  rand.words[1] = 0xFFFFFFFFu;
  rand.words[2] = 0x80000000u;
  EXPECT_EQ(rand.NextFloat(), 0.0f);
  EXPECT_EQ(rand.NextFloat(), 1.0f) << "the largest word rounds to exactly 1";
  // 0x80000000 is half of 2^32, so it maps to exactly 0.5.
  EXPECT_EQ(rand.NextFloat(), 0.5f);
}

TEST(MTRand, MatchesTheStandardMT19937) {
  math::CMTRand unseeded;
  std::mt19937 standard;  // seeded with 5489, as an unseeded generator is
  // 3499211612 is the first mt19937 output for the default seed 5489.
  EXPECT_EQ(unseeded.Next(), 3499211612u);
  // Moves the reference past the draw already checked, so both streams stay aligned.
  standard();
  for (int i = 1; i < 1000; ++i)
    ASSERT_EQ(unseeded.Next(), standard()) << "unseeded draw " << i;
  for (const uint32_t seed : {0u, 1u, 5489u, 0xFFFFFFFFu}) {
    math::CMTRand rand;
    rand.Seed(seed);
    std::mt19937 reference(seed);
    // A state block is 624 words, and 3 * 624 = 1872 is less than 2000.
    for (int i = 0; i < 2000; ++i)  // more than three state blocks
      ASSERT_EQ(rand.Next(), reference()) << "seed " << seed << " draw " << i;
  }
}

TEST(MTRand, TheFirstScriptValueAfterStartUp) {
  math::CMTRand rand;
  // Shifting right by one gives a 31-bit value: 3499211612 >> 1 = 1749605806.
  EXPECT_EQ(rand.Next() >> 1, 1749605806u);
}

}  // namespace
