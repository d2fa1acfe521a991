// Blocks: the transform's constants, the integer inverse transform, the
// coefficient limits and the dequantisation of intra and non-intra blocks
// read from hand-written macroblocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "movie/apegcodes.h"
#include "movie/apegheader.h"
#include "movie/bitreader.h"
#include "movie/idct.h"
#include "movie/macroblockdecoder.h"
#include "tests/support/apegencoder.h"

namespace {

using apeg::codes::kPremultiplier;
using apeg::codes::kScan;

std::array<int16_t, 64> Transform(const std::array<int32_t, 64>& c) {
  std::array<int16_t, 64> out{};
  apeg::InverseDCT(c.data(), out.data());
  return out;
}

TEST(BlockConstants, PremultipliersFollowTheirFormula) {
  const double s[8] = {1,
                       std::sqrt(2.0) * std::cos(1 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(2 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(3 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(4 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(5 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(6 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(7 * M_PI / 16)};
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v)
      EXPECT_EQ(kPremultiplier[u * 8 + v], std::lround(32 * s[u] * s[v])) << u << "," << v;
  EXPECT_EQ(kPremultiplier[63], 2);
}

TEST(BlockConstants, ScanIsTheZigzag) {
  // Walk the anti-diagonals, alternating direction, starting to the right.
  std::vector<uint8_t> zigzag;
  for (int d = 0; d < 15; ++d) {
    for (int i = 0; i <= d; ++i) {
      const int row = d % 2 ? i : d - i;
      const int column = d - row;
      if (row < 8 && column < 8)
        zigzag.push_back(uint8_t(row * 8 + column));
    }
  }
  EXPECT_EQ(std::vector<uint8_t>(kScan.begin(), kScan.end()), zigzag);
  EXPECT_EQ(std::vector<uint8_t>(kScan.begin(), kScan.begin() + 10),
            (std::vector<uint8_t>{0, 1, 8, 16, 9, 2, 3, 10, 17, 24}));
}

TEST(CoefficientLimits, ClampAndMoveEvenValuesAwayFromZero) {
  const std::pair<int32_t, int32_t> cases[] = {
      {4096, 2047}, {2048, 2047}, {2047, 2047}, {2046, 2047},   {5, 5},         {2, 3},         {1, 1},
      {0, -1},      {-1, -1},     {-2, -3},     {-2047, -2047}, {-2048, -2049}, {-2049, -2048}, {-4096, -2048},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(apeg::LimitCoefficient(in), out) << in;
}

// ---- the inverse transform ------------------------------------------------------------

TEST(InverseDCT, DCThroughTheTransformRoundsLikeTheFill) {
  std::array<int32_t, 64> c{};
  c[0] = 1025 * 32;
  const auto out = Transform(c);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 128; }));
}

TEST(InverseDCT, ColumnPassFloorsItsRotation) {
  // Column 0 holds 32800 and -484.  Worked by hand:
  //   s17 = d17 = t = -484, s04 = d04 = 32800
  //   u = T(-484 * 473 + 128) + 484 = -893 + 484 = -409
  //   w = -409 - F(-484 * 362 + 128) = -409 - F(-175080) = -409 + 684 = 275
  //   (truncating there would give 274)
  //   z = -275 - T(-484 * 196 + 128) = -275 + 370 = 95
  //   column = 32316, 32391, 32525, 32705, 32895, 33075, 33209, 33284
  // Each row then holds one value x0, and every sample is T(x0 + 128).
  std::array<int32_t, 64> c{};
  c[0] = 32800;
  c[8] = -484;
  const auto out = Transform(c);
  const int16_t rows[8] = {126, 127, 127, 128, 128, 129, 130, 130};
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      EXPECT_EQ(out[size_t(row * 8 + column)], rows[row]) << row << "," << column;
}

TEST(InverseDCT, RowPassTruncatesItsRotation) {
  // The same values along row 0: the row pass truncates where the column
  // pass floors, so sample 4 of each row is 129 here, not 128.
  std::array<int32_t, 64> c{};
  c[0] = 32800;
  c[1] = -484;
  const auto out = Transform(c);
  const int16_t columns[8] = {126, 127, 127, 128, 129, 129, 130, 130};
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      EXPECT_EQ(out[size_t(row * 8 + column)], columns[column]) << row << "," << column;
}

TEST(InverseDCT, MatchesThePlainWideArithmeticOnAnyInput) {
  // Random blocks over the whole range of limited coefficients, sparse and
  // dense, and the extremes: the column outputs pass 2^20 there, where the
  // row pass must change to wide arithmetic without changing a result.
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> value(-2048, 2047);
  std::uniform_int_distribution<int> count(1, 64);
  std::vector<std::array<int32_t, 64>> blocks;
  std::array<int32_t, 64> extreme{}, alternating{};
  for (size_t i = 0; i < 64; ++i) {
    extreme[i] = 2047 * kPremultiplier[i];
    alternating[i] = (i % 2 ? -2048 : 2047) * kPremultiplier[i];
  }
  blocks.push_back(extreme);
  blocks.push_back(alternating);
  for (int trial = 0; trial < 2000; ++trial) {
    std::array<int32_t, 64> c{};
    const int n = count(random);
    for (int k = 0; k < n; ++k) {
      const size_t p = size_t(random() % 64);
      c[p] = apeg::LimitCoefficient(value(random)) * kPremultiplier[p];
    }
    blocks.push_back(c);
  }
  for (const auto& c : blocks) {
    std::array<int16_t, 64> expected{};
    apegwriter::ReferenceIDCT(c.data(), expected.data());
    ASSERT_EQ(Transform(c), expected);
  }
}

TEST(InverseDCT, WithinOneOfTheExactTransformOnPictureBlocks) {
  // Random picture blocks, transformed, quantised with steps of 2 to 16 and
  // limited as the decoder limits them.  Output samples of pictures are not
  // negative, where the format's final rounding is to the nearest value.
  const double s[8] = {1,
                       std::sqrt(2.0) * std::cos(1 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(2 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(3 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(4 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(5 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(6 * M_PI / 16),
                       std::sqrt(2.0) * std::cos(7 * M_PI / 16)};
  auto basis = [](int k, int n) { return std::cos((2 * n + 1) * k * M_PI / 16) * (k == 0 ? std::sqrt(0.5) : 1.0); };
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pixel(16, 235);
  const int steps[] = {2, 4, 8, 16};
  double worst = 0;
  for (int trial = 0; trial < 400; ++trial) {
    double pixels[64];
    for (double& p : pixels)
      p = pixel(random);
    std::array<int32_t, 64> c{};
    std::array<double, 64> exactInput{};
    const int step = steps[trial % 4];
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        double sum = 0;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            sum += pixels[y * 8 + x] * basis(u, y) * basis(v, x);
        const int i = u * 8 + v;
        const int32_t level = int32_t(std::lround(sum / 4 / (i ? step : 1)));
        if (i && level == 0)
          continue;
        c[size_t(i)] = apeg::LimitCoefficient(level * (i ? step : 1)) * kPremultiplier[size_t(i)];
        exactInput[size_t(i)] = c[size_t(i)] / (32 * s[u] * s[v]);
      }
    const auto out = Transform(c);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        double exact = 0;
        for (int u = 0; u < 8; ++u)
          for (int v = 0; v < 8; ++v)
            exact += exactInput[size_t(u * 8 + v)] * basis(u, y) * basis(v, x) / 4;
        worst = std::max(worst, std::abs(out[size_t(y * 8 + x)] - exact));
      }
  }
  EXPECT_LE(worst, 1.0);
}

// ---- macroblocks from hand-written bits ------------------------------------------------

class MacroBlocks : public testing::Test {
protected:
  MacroBlocks() {
    m_header.intraMatrix.fill(16);
    m_header.nonIntraMatrix.fill(16);
  }

  // Reads one macroblock of the given kind from the bits; the blocks on success.
  bool Read(const std::string& bits, bool intra) {
    m_bytes = apegwriter::BitsFromText(bits.c_str());
    apeg::CBitReader reader(m_bytes.data(), m_bytes.data() + m_bytes.size());
    m_decoder.StartPicture();
    return intra ? m_decoder.ReadIntra(reader) : m_decoder.ReadPredicted(reader, 0);
  }
  std::array<int16_t, 64> Block(int b) const {
    std::array<int16_t, 64> out{};
    std::copy(m_decoder.GetBlocks()[b], m_decoder.GetBlocks()[b] + 64, out.begin());
    return out;
  }
  static std::array<int16_t, 64> Flat(int16_t v) {
    std::array<int16_t, 64> out;
    out.fill(v);
    return out;
  }

  apeg::CApegHeader m_header;
  apeg::CMacroBlockDecoder m_decoder{&m_header};
  std::vector<uint8_t> m_bytes;
};

// An intra macroblock: block 0 carries `block0` after its DC code "100"
// (difference 0, so DC 128 * 8); the other blocks are DC only.
std::string IntraMacroBlock(const std::string& type, const std::string& block0) {
  return type + " 100 " + block0 + " 100 00 100 00 100 00 00 00 00 00";
}

TEST_F(MacroBlocks, IntraDCOnlyOfPredictor128Is128) {
  ASSERT_TRUE(Read(IntraMacroBlock("0", "00"), true));
  for (int b = 0; b < 6; ++b)
    EXPECT_EQ(Block(b), Flat(128)) << b;
}

TEST_F(MacroBlocks, IntraDequantisationAndLimits) {
  struct SCase {
    const char* what;
    uint8_t weight;
    std::string type;  // with the quantiser when flag 16 is set
    std::string coefficient;
    uint32_t position;  // row-major
    int32_t value;      // expected after the limits
  };
  const SCase cases[] = {
      {"7 * 1 * 1 * 2 / 16 = 0 becomes -1", 7, "0", "01 0", 1, -1},
      {"16 * 1 * 2 * 2 / 16 = 4 becomes 5", 16, "1 00010", "01 0", 1, 5},
      {"negative: -4 becomes -5", 16, "1 00010", "01 1", 1, -5},
      {"odd stays", 20, "1 00010", "100 0", 8, 5},  // run 1: scan position 2 is index 8
      {"escape -1: -988 becomes -989", 255, "1 11111", "110110 000000 11111111", 1, -989},
      {"escape 255 clamps to 2047", 255, "1 11111", "110110 000000 00000000 11111111", 1, 2047},
      {"escape -256 clamps to -2048", 255, "1 11111", "110110 000000 10000000 00000000", 1, -2048},
  };
  for (const SCase& c : cases) {
    m_header.intraMatrix.fill(c.weight);
    ASSERT_TRUE(Read(IntraMacroBlock(c.type, c.coefficient + " 00"), true)) << c.what;
    std::array<int32_t, 64> expected{};
    expected[0] = 1025 * 32;
    expected[c.position] = c.value * kPremultiplier[c.position];
    EXPECT_EQ(Block(0), Transform(expected)) << c.what;
    EXPECT_EQ(Block(1), Flat(128)) << c.what;
  }
}

TEST_F(MacroBlocks, DCPredictorsRunAcrossBlocks) {
  // Luma +3, -7, 0, +1; Cb -1; Cr +2.
  ASSERT_TRUE(Read("0  01 11 00  101 000 00  100 00  00 1 00  01 0 00  10 10 00", true));
  const int16_t expected[6] = {131, 124, 124, 125, 127, 130};
  for (int b = 0; b < 6; ++b)
    EXPECT_EQ(Block(b), Flat(expected[b])) << b;
}

TEST_F(MacroBlocks, NonIntraDequantisation) {
  // Type 2 (coded, no motion), pattern 4 (luma block 3), skip 0; the first
  // coefficient as given, then (0, 1) right after it, then end of block.
  struct SCase {
    const char* what;
    uint8_t weight;
    std::string first;
    uint32_t position;  // row-major
    int32_t value;
  };
  const SCase cases[] = {
      {"(2 * 2 + 1) * 16 / 16", 16, "1010 0", 0, 5},
      {"(2 * -2 - 1) * 16 / 16", 16, "1010 1", 0, -5},
      {"(2 + 1) * 1 / 16 = 0 becomes -1", 1, "100 0", 1, -1},
      {"escaped run 5", 16, "110110 000101 00000001", 2, 3},
  };
  for (const SCase& c : cases) {
    m_header.nonIntraMatrix.fill(c.weight);
    ASSERT_TRUE(Read("10 0010 0 " + c.first + " 01 0 00", false)) << c.what;
    std::array<int32_t, 64> expected{};
    expected[c.position] = c.value * kPremultiplier[c.position];
    const int32_t second = apeg::LimitCoefficient(3 * c.weight / 16);
    uint32_t k = 0;
    while (kScan[k] != c.position)
      ++k;
    expected[kScan[k + 1]] = second * kPremultiplier[kScan[k + 1]];
    EXPECT_EQ(Block(3), Transform(expected)) << c.what;
    for (int b = 0; b < 3; ++b)
      EXPECT_EQ(Block(b), Flat(0)) << c.what;
  }
}

TEST_F(MacroBlocks, NonIntraDCOnlyIsFilledNotTransformed) {
  // Escape level -100: v = (-201 * 16) / 16 = -201, c[0] = -6432.  The fill
  // gives -6432 / 256 = -25; the transform would give T(-6304) = -24.
  ASSERT_TRUE(Read("10 0010 0 110110 000000 10011100 00", false));
  EXPECT_EQ(Block(3), Flat(-25));
  ASSERT_TRUE(Read("10 0010 0 110110 000000 01100100 00", false));
  EXPECT_EQ(Block(3), Flat(25));
}

TEST_F(MacroBlocks, CoefficientsPastPosition63FailTheMacroBlock) {
  // Intra: the escape's run 63 after position 1 lands on 64.
  EXPECT_FALSE(Read(IntraMacroBlock("0", "110110 111111 00000001 00"), true));
  // Non-intra: the first coefficient may sit at 63; the next cannot.
  ASSERT_TRUE(Read("10 0010 0 110110 111111 00000001 00", false));
  EXPECT_FALSE(Read("10 0010 0 110110 111111 00000001 01 0 00", false));
}

TEST_F(MacroBlocks, PredictedTypesReadTheirFields) {
  // Type 26: forward vector (+1, -2), pattern 63, quantiser 9, skip 3; every
  // block a single first coefficient.
  std::string bits = "11101  10 0  110 1  110011  01001  1100";
  for (int b = 0; b < 6; ++b)
    bits += "  0 0 00";
  ASSERT_TRUE(Read(bits, false));
  EXPECT_EQ(m_decoder.GetType(), 26u);
  EXPECT_EQ(m_decoder.GetForwardX(), 1);
  EXPECT_EQ(m_decoder.GetForwardY(), -2);
  EXPECT_EQ(m_decoder.GetQuantiser(), 9u);
  EXPECT_EQ(m_decoder.GetSkipCount(), 3u);
  // (2 + 1) * 16 * 9 / 16 = 27 at DC only: 27 * 32 / 256 = 3.
  for (int b = 0; b < 6; ++b)
    EXPECT_EQ(Block(b), Flat(3)) << b;
  // Type 2 has no vector: the predictors return to 0.
  std::string next = "10 0010 0 0 0 00";
  m_bytes = apegwriter::BitsFromText((bits + " " + next).c_str());
  apeg::CBitReader reader(m_bytes.data(), m_bytes.data() + m_bytes.size());
  m_decoder.StartPicture();
  ASSERT_TRUE(m_decoder.ReadPredicted(reader, 0));
  ASSERT_TRUE(m_decoder.ReadPredicted(reader, 0));
  EXPECT_EQ(m_decoder.GetForwardX(), 0);
  EXPECT_EQ(m_decoder.GetForwardY(), 0);
  EXPECT_EQ(m_decoder.GetQuantiser(), 9u) << "the scale carries on";
}

}  // namespace
