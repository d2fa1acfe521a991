/*
 * Implements MT19937. Seed fills the 624-word state and marks it fully drawn. Next rebuilds the
 * whole state with Generate once every word has been drawn, then tempers one word per call. An
 * instance that was never seeded seeds itself with kDefaultSeed on its first draw.
 */
#include "scriptlibs/system/mtrand.h"

namespace math {

namespace {

constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kInitMultiplier = 1812433253u;

// Joins the top bit of one word with the low 31 bits of the next, and XORs in kMatrixA only when
// that joined value is odd.
uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t shifted) {
  const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
  return shifted ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

}  // namespace

void CMTRand::Seed(uint32_t seed) {
  m_state[0] = seed;
  for (int i = 1; i < kStateSize; ++i) {
    const uint32_t previous = m_state[i - 1];
    m_state[i] = kInitMultiplier * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
  }
  // Setting m_mti to kStateSize makes the next draw call Generate before reading any word.
  m_mti = kStateSize;
}

void CMTRand::Generate() {
  int k = 0;
  for (; k < kStateSize - kShift; ++k)
    m_state[k] = Twist(m_state[k], m_state[k + 1], m_state[k + kShift]);
  for (; k < kStateSize - 1; ++k)
    m_state[k] = Twist(m_state[k], m_state[k + 1], m_state[k + kShift - kStateSize]);
  // The last word pairs with word 0, because the state wraps around.
  m_state[kStateSize - 1] = Twist(m_state[kStateSize - 1], m_state[0], m_state[kShift - 1]);
  m_mti = 0;
}

uint32_t CMTRand::Next() {
  // kStateSize + 1 appears only before any Seed call.
  if (m_mti >= kStateSize) {
    if (m_mti == kStateSize + 1)
      Seed(kDefaultSeed);
    Generate();
  }
  uint32_t y = m_state[m_mti++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

}  // namespace math
