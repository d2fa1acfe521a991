// Named cases of the pixel operations: the tables, the two forms' differing
// bits, the exact enlargement, blur radii, and the component's global.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "interfaces/isurface.h"
#include "media/surface/graph.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/graphkernels.h"
#include "media/surface/surface.h"

namespace {

using common::CInterfacePtr;

// The fields follow the memory order r, g, b, a. The defaulted == compares all four bytes, alpha
// included.
struct SPixel {
  uint8_t r, g, b, a;
  bool operator==(const SPixel&) const = default;
};

class GraphCases : public testing::Test {
protected:
  // Passing alpha as false gives a colour-only surface. The fast-form tests use this to reach
  // their alpha-less cases.
  CInterfacePtr<ISurface> Make(int32_t w, int32_t h, bool alpha = true) {
    return common::AdoptInterface(alpha ? m_factory.CreateSurface(w, h, 32) : m_factory.CreateColourSurface(w, h, 32));
  }
  static void Put(ISurface* s, int32_t x, int32_t y, SPixel p) { std::memcpy(s->GetPixelAddress(x, y), &p, 4); }
  static SPixel Get(ISurface* s, int32_t x, int32_t y) {
    SPixel p;
    std::memcpy(&p, s->GetPixelAddress(x, y), 4);
    return p;
  }
  // Marks the test skipped when the fast path is asked for and this processor cannot provide it.
  // Turning it off always succeeds.
  void FastPath(bool on) {
    m_graph.SetFastPath(on);
    if (on && !m_graph.IsFastPath())
      GTEST_SKIP() << "no fast path on this processor";
  }

  surfacefactory::CSurfaceFactory m_factory;
  graph::CGraphImplement m_graph;
};

// Checks that each table entry is a * b / 255 rounded down. Worked example: t[128][255] is 128 and
// t[127][255] is 127, so together they make exactly 255. The saturation table covers sums 0 to
// 510, which is two bytes added, and clamps every entry to 255.
TEST_F(GraphCases, TablesHoldFloorOfProductOver255AndSaturation) {
  const auto& t = m_graph.MultiplyTable();
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b)
      ASSERT_EQ(t[a][b], a * b / 255) << a << " " << b;
  }
  EXPECT_EQ(t[128][255] + t[127][255], 255);
  for (int i = 0; i < 511; ++i)
    ASSERT_EQ(m_graph.SaturateTable()[i], std::min(i, 255));
}

// A constant of 0 keeps the destination unchanged. AddColour then saturates each channel: 100 +
// 200 gives 255, 20 + 10 gives 30, 30 + 255 gives 255, and alpha 40 is not touched. A constant of
// 255 takes the source colour but keeps the destination alpha.
TEST_F(GraphCases, ConstantBlendEndsAndSaturatingAdd) {
  auto dst = Make(1, 1), src = Make(1, 1);
  Put(src.Get(), 0, 0, {200, 10, 255, 1});
  Put(dst.Get(), 0, 0, {100, 20, 30, 40});
  m_graph.BlendConstant(dst.Get(), 0, 0, src.Get(), 0, 0, 1, 1, 0);
  EXPECT_EQ(Get(dst.Get(), 0, 0), (SPixel{100, 20, 30, 40}));
  m_graph.AddColour(dst.Get(), 0, 0, src.Get(), 0, 0, 1, 1);
  EXPECT_EQ(Get(dst.Get(), 0, 0), (SPixel{255, 30, 255, 40}));
  m_graph.BlendConstant(dst.Get(), 0, 0, src.Get(), 0, 0, 1, 1, 255);
  EXPECT_EQ(Get(dst.Get(), 0, 0), (SPixel{200, 10, 255, 40}));
  // Constants beyond 0..255 are held to it rather than indexing past the table.
  m_graph.BlendConstant(dst.Get(), 0, 0, src.Get(), 0, 0, 1, 1, 100000);
  EXPECT_EQ(Get(dst.Get(), 0, 0), (SPixel{200, 10, 255, 40}));
}

// A white source over black, fully opaque or fully clear. The plain form gives 254 and keeps alpha
// 9. The fast form gives 253, because (127 * 255) >> 7 = 253, and writes alpha 0.
TEST_F(GraphCases, AlphaBlendRoundsApartInTheTwoForms) {
  struct SCase {
    bool fast;
    uint8_t srcAlpha;
    SPixel expected;
  } cases[] = {
      {false, 255, {254, 254, 254, 9}},
      {true, 255, {253, 253, 253, 0}},
      {false, 0, {0, 0, 0, 9}},
      {true, 0, {0, 0, 0, 0}},
  };
  for (const SCase& c : cases) {
    FastPath(c.fast);
    auto dst = Make(5, 1, false), src = Make(5, 1);
    for (int x = 0; x < 5; ++x) {
      Put(dst.Get(), x, 0, {0, 0, 0, 9});
      Put(src.Get(), x, 0, {255, 255, 255, c.srcAlpha});
    }
    m_graph.AlphaBlend(dst.Get(), 0, 0, src.Get(), 0, 0, 5, 1);
    for (int x = 0; x < 5; ++x)  // four pixels in lanes, one after them
      EXPECT_EQ(Get(dst.Get(), x, 0), c.expected) << c.fast << " " << int(c.srcAlpha) << " x " << x;
  }
}

// Only the fast form on a surface without alpha changes alpha. There FillColour writes 255 and
// CopyColour copies the source alpha 88. In every other case the filled 44 stays.
TEST_F(GraphCases, FastFormsWriteAlphaOnlyOnSurfacesWithoutIt) {
  for (bool fast : {false, true}) {
    FastPath(fast);
    for (bool alpha : {false, true}) {
      auto dst = Make(7, 2, alpha), src = Make(7, 2);
      m_graph.FillPixels(dst.Get(), 0, 0, 7, 2, 1, 2, 3, 44);
      m_graph.FillPixels(src.Get(), 0, 0, 7, 2, 5, 6, 7, 88);
      m_graph.FillColour(dst.Get(), 0, 0, 7, 1, 10, 20, 30);
      m_graph.CopyColour(dst.Get(), 0, 1, src.Get(), 0, 1, 7, 1);
      // Decides which of the two alpha outcomes each pixel must show.
      const bool fastForm = fast && !alpha;
      for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(Get(dst.Get(), x, 0), (SPixel{10, 20, 30, uint8_t(fastForm ? 255 : 44)})) << fast << alpha;
        EXPECT_EQ(Get(dst.Get(), x, 1), (SPixel{5, 6, 7, uint8_t(fastForm ? 88 : 44)})) << fast << alpha;
      }
    }
  }
}

// A source alpha of 0 leaves the pixel as it was, and 255 gives the tint colour outright. At alpha
// 51 each channel is T[204][dst] + T[51][tint]. So green is 2*204/255 = 1 plus 100*51/255 = 20,
// and blue is 3*204/255 = 2 plus 0. Destination alpha 4 is kept in every pixel.
TEST_F(GraphCases, TintLeavesTransparentSourceAlone) {
  auto dst = Make(3, 1), src = Make(3, 1);
  m_graph.FillPixels(dst.Get(), 0, 0, 3, 1, 1, 2, 3, 4);
  Put(src.Get(), 1, 0, {0, 0, 0, 255});
  Put(src.Get(), 2, 0, {0, 0, 0, 51});
  m_graph.TintThroughAlpha(dst.Get(), 0, 0, src.Get(), 0, 0, 3, 1, 255, 100, 0);
  EXPECT_EQ(Get(dst.Get(), 0, 0), (SPixel{1, 2, 3, 4}));
  EXPECT_EQ(Get(dst.Get(), 1, 0), (SPixel{255, 100, 0, 4}));
  // T[204][1] + T[51][255] = 0 + 51
  EXPECT_EQ(Get(dst.Get(), 2, 0), (SPixel{51, 1 + 20, 2, 4}));
}

TEST_F(GraphCases, StretchEnlargesExactlyOnlyWholePixelsOfTheWholeSource) {
  auto src = Make(2, 2);
  const SPixel p[4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
  for (int i = 0; i < 4; ++i)
    Put(src.Get(), i % 2, i / 2, p[i]);
  auto exact = Make(6, 6), general = Make(6, 6), quarter = Make(4, 4);
  // Scaling 2 up to 6 exactly triples each source pixel into a 3 by 3 block, alpha included.
  m_graph.StretchPixels(exact.Get(), 0, 0, 6, 6, src.Get(), 0, 0, 2, 2);
  // The colour stretch has no exact path: 16.16 steps of 1/3 reach 1 only at
  // the fifth column.
  m_graph.StretchColour(general.Get(), 0, 0, 6, 6, src.Get(), 0, 0, 2, 2);
  m_graph.StretchPixels(quarter.Get(), 0, 0, 4, 4, src.Get(), 0, 0, 2.5f, 2);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(Get(exact.Get(), x, y), p[(y / 3) * 2 + x / 3]) << x << " " << y;
      const SPixel g = p[(y / 4) * 2 + x / 4];
      // The colour stretch writes alpha 0, and its columns change source pixel only from the fifth
      // one on.
      EXPECT_EQ(Get(general.Get(), x, y), (SPixel{g.r, g.g, g.b, 0})) << x << " " << y;
    }
  }
  // sw 2.5 over 4 columns: steps of 0.625 give columns 0, 0, 1, 1 (and 3 past
  // the source would be its last column).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Get(quarter.Get(), x, y), p[(y / 2) * 2 + x / 2]);

  // At equal size the colour stretch copies the colour straight across and still sets alpha to 0.
  auto copy = Make(2, 2);
  m_graph.StretchColour(copy.Get(), 0, 0, 2, 2, src.Get(), 0, 0, 2, 2);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Get(copy.Get(), i % 2, i / 2), (SPixel{p[i].r, p[i].g, p[i].b, 0}));
}

// Each output pixel is the truncated mean of its 2 by 2 source block. For block (0, 0) alpha is
// 255, 254, 255, 254, which is 1018 / 4 = 254, and blue is 0, 1, 1, 2, which is 1. For block (1,
// 1) green is 100, 100, 150, 150, giving 125, and alpha 252.5 truncates to 252. Resampling one
// pixel up to nine simply repeats it.
TEST_F(GraphCases, AreaResampleAveragesBlocksAndRepeatsASinglePixel) {
  auto src = Make(4, 4), half = Make(2, 2), one = Make(1, 1), nine = Make(3, 3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      Put(src.Get(), x, y, {uint8_t(x * 10 + y), uint8_t(y * 50), uint8_t(x + y), uint8_t(255 - x)});
  m_graph.ResampleAreaPixels(half.Get(), 0, 0, 2, 2, src.Get(), 0, 0, 4, 4);
  // Block (0, 0): red 0, 1, 10, 11 -> 5 (22 / 4 truncated); green 0, 0, 50, 50.
  EXPECT_EQ(Get(half.Get(), 0, 0), (SPixel{5, 25, 1, 254}));
  // Block (1, 1): red 22, 23, 32, 33 -> 27.
  EXPECT_EQ(Get(half.Get(), 1, 1), (SPixel{27, 125, 5, 252}));
  Put(one.Get(), 0, 0, {7, 8, 9, 10});
  m_graph.ResampleAreaPixels(nine.Get(), 0, 0, 3, 3, one.Get(), 0, 0, 1, 1);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(Get(nine.Get(), i % 3, i / 3), (SPixel{7, 8, 9, 10}));
}

TEST_F(GraphCases, BlurRadiusRuleAndClampedEnds) {
  // A row of 8: four 0s then four 255s, radius 2: windows clamp at the ends.
  auto src = Make(10, 1), dst = Make(10, 1);
  for (int x = 0; x < 8; ++x)
    Put(src.Get(), x, 0, {uint8_t(x < 4 ? 0 : 255), 0, 0, 0});
  // Blurs only the first 8 of the 10 pixels with a window of 5. At x = 2 the window holds four 0s
  // and one 255, so 255 / 5 = 51. At x = 6 the window runs to index 8, which is clamped back to 7,
  // so the value is 255.
  m_graph.BlurColourHorizontal(dst.Get(), 0, 0, src.Get(), 0, 0, 8, 1, 2);
  const uint8_t expected[8] = {0, 0, 51, 102, 153, 204, 255, 255};
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(Get(dst.Get(), x, 0).r, expected[x]) << x;

  // Radius 0 blurs as 1; on a line of 10, radius 7 becomes 4 (window 9).
  struct SCase {
    // The window is the expected 2 * radius + 1 after the radius rule. The single 90 sits at row
    // 5, away from both ends, so the whole window is inside the line and the result is 90 /
    // window, 30 or 10.
    int32_t radius, window;
  } cases[] = {{0, 3}, {1, 3}, {4, 9}, {7, 9}, {100, 9}};
  for (const SCase& c : cases) {
    auto column = Make(1, 10), out = Make(1, 10);
    Put(column.Get(), 0, 5, {0, 0, 90, 0});
    m_graph.BlurColourVertical(out.Get(), 0, 0, column.Get(), 0, 0, 1, 10, c.radius);
    EXPECT_EQ(Get(out.Get(), 0, 5).b, 90 / c.window) << c.radius;
  }
}

TEST_F(GraphCases, BlurOfOneOrTwoPixelLinesStaysInsideThem) {
  // One pixel: the radius rule would give -1; the pixel is kept.  Two
  // pixels: radius 0, also kept.  The sanitizer checks every access.
  for (int32_t length : {1, 2}) {
    for (int32_t radius : {0, 1, 5}) {
      auto src = Make(length, 1), dst = Make(length, 1);
      for (int x = 0; x < length; ++x)
        Put(src.Get(), x, 0, {uint8_t(30 + x * 60), 3, 6, 9});
      m_graph.BlurColourHorizontal(dst.Get(), 0, 0, src.Get(), 0, 0, length, 1, radius);
      // Radius 0 is raised to 1 (a window of 3 over the clamped line); any
      // larger radius falls to 0 here.
      const int r = radius < 1 ? 1 : 0;
      for (int x = 0; x < length; ++x) {
        int sum = 0;
        for (int q = x - r; q <= x + r; ++q)
          sum += 30 + std::clamp(q, 0, length - 1) * 60;
        // Worked example: length 2 with radius 0 gives r = 1, so pixel 0 sums 30 + 30 + 90 = 150
        // and 150 / 3 = 50. The blur keeps green and blue here because they are equal across the
        // line, and it writes alpha 0.
        EXPECT_EQ(Get(dst.Get(), x, 0), (SPixel{uint8_t(sum / (2 * r + 1)), 3, 6, 0})) << length << " " << radius;
      }
    }
  }
}

TEST_F(GraphCases, BilinearStretchOfOnePixelRepeatsIt) {
  auto src = Make(1, 1), dst = Make(5, 3);
  Put(src.Get(), 0, 0, {10, 20, 30, 40});
  // The source start is fractional, but with one pixel there is no neighbour to mix with, so every
  // output pixel equals it.
  m_graph.StretchPixelsBilinear(dst.Get(), 0, 0, 5, 3, src.Get(), 0.5f, 0.25f, 1, 1);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(Get(dst.Get(), i % 5, i / 5), (SPixel{10, 20, 30, 40}));
}

// The vector blends against the plain formulas over every (alpha, source,
// destination) triple.
TEST(GraphKernels, VectorAlphaBlendsMatchTheFormulasOnEveryTriple) {
#if TAZRE_GRAPH_SSE2
  // Row a of the source holds alpha a, and column v holds colour values derived from v. This way
  // one pass covers every pair of alpha and source value.
  std::vector<uint8_t> src(256 * 256 * 4), general(src.size()), plain(src.size()), fast(src.size());
  for (int a = 0; a < 256; ++a) {
    for (int v = 0; v < 256; ++v) {
      uint8_t* s = &src[size_t(a * 256 + v) * 4];
      s[0] = uint8_t(v), s[1] = uint8_t(255 - v), s[2] = uint8_t(v * 7), s[3] = uint8_t(a);
    }
  }
  for (int d = 0; d < 256; ++d) {
    for (size_t i = 0; i < general.size(); i += 4) {
      general[i] = general[i + 1] = general[i + 2] = uint8_t(d);
      // XOR-ing the destination alpha with 0x5A makes it differ from the colour, so any mixing of
      // alpha into colour would show.
      general[i + 3] = uint8_t(d ^ 0x5A);
    }
    plain = fast = general;
    auto pair = [&src](std::vector<uint8_t>& dst) {
      return graph::SSpanPair{graph::SSpan{dst.data(), 256 * 4, 256, 256}, src.data(), 256 * 4};
    };
    // Odd destination values run with keepMax set and even ones without, so both modes are
    // compared against the plain kernel.
    const bool keepMax = d % 2 == 1;
    graph::kernels::AlphaBlendSse2(pair(general), keepMax);
    graph::kernels::AlphaBlendPlain(pair(plain), keepMax);
    graph::kernels::AlphaBlendFastSse2(pair(fast));
    ASSERT_EQ(general, plain) << d;
    for (size_t i = 0; i < fast.size(); i += 4) {
      const uint8_t* s = &src[i];
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(fast[i + size_t(k)], uint8_t(d + (((s[3] >> 1) * (s[k] - d)) >> 7))) << d << " " << i;
      ASSERT_EQ(fast[i + 3], 0);
    }
  }
#else
  GTEST_SKIP() << "no vector kernels in this build";
#endif
}

// The constant blend's vector kernel against its plain form and the
// multiplication table's rounding ((2ab + 1) / 510) for every constant,
// source and destination value, with odd widths for the pixels after the
// last group of four.
TEST(GraphKernels, VectorConstantBlendMatchesTheTableOnEveryTriple) {
#if TAZRE_GRAPH_SSE2
  // Each 255-pixel row is 63 groups of four plus 3 left over, so the tail after the last vector
  // group is exercised.
  constexpr int32_t kWidth = 255;  // not a multiple of 4
  std::vector<uint8_t> src(size_t(kWidth) * 256 * 4), vector(src.size()), plain(src.size());
  for (int v = 0; v < 256; ++v) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* s = &src[size_t(v * kWidth + x) * 4];
      s[0] = uint8_t(v), s[1] = uint8_t(x), s[2] = uint8_t(v ^ x), s[3] = uint8_t(x * 3);
    }
  }
  // Worked example: a = 128 and b = 255 give 65281 / 510 = 128.
  auto table = [](int a, int b) { return uint8_t((2 * a * b + 1) / 510); };
  // Stepping by 3 from 0 reaches exactly 255, so both end constants are tested.
  for (int a = 0; a < 256; a += 3) {
    for (size_t i = 0; i < vector.size(); i += 4) {
      // The destination value is the pixel index mod 256. Since rows are 255 long, it shifts by
      // one from row to row.
      const uint8_t d = uint8_t(i / 4 % 256);
      vector[i] = vector[i + 1] = vector[i + 2] = d;
      vector[i + 3] = uint8_t(d ^ 0x5A);
    }
    plain = vector;
    const std::vector<uint8_t> before = vector;
    auto pair = [&src](std::vector<uint8_t>& dst) {
      return graph::SSpanPair{graph::SSpan{dst.data(), kWidth * 4, kWidth, 256}, src.data(), kWidth * 4};
    };
    graph::kernels::BlendConstantSse2(pair(vector), a);
    graph::kernels::BlendConstantPlain(pair(plain), a);
    ASSERT_EQ(vector, plain) << a;
    for (size_t i = 0; i < vector.size(); i += 4) {
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(vector[i + size_t(k)], uint8_t(table(a, src[i + size_t(k)]) + table(255 - a, before[i + size_t(k)])))
            << a << " " << i;
      ASSERT_EQ(vector[i + 3], before[i + 3]) << "alpha stays";
    }
  }
#else
  GTEST_SKIP() << "no vector kernels in this build";
#endif
}

// DestroyComponent first makes sure no global exists. Without one, AssignGlobalGraph returns false
// and leaves the pointer null. A second CreateComponent replaces the global with a new object,
// while the first holder keeps the old one. After destroying, that old object still fills alpha
// correctly.
TEST(GraphComponent, TheGlobalIsReplacedAndOldHoldersKeepTheirs) {
  graph::DestroyComponent();
  common::CInterfacePtr<IGraph> first;
  EXPECT_FALSE(graph::AssignGlobalGraph(first));
  EXPECT_TRUE(first.IsNull());
  ASSERT_TRUE(graph::CreateComponent());
  ASSERT_TRUE(graph::AssignGlobalGraph(first));
  ASSERT_TRUE(graph::CreateComponent());
  common::CInterfacePtr<IGraph> second;
  ASSERT_TRUE(graph::AssignGlobalGraph(second));
  EXPECT_NE(first.Get(), second.Get());
  graph::DestroyComponent();
  common::CInterfacePtr<IGraph> none;
  EXPECT_FALSE(graph::AssignGlobalGraph(none));
  // The old object still works for its holder.
  surfacefactory::CSurfaceFactory factory;
  auto surface = common::AdoptInterface(factory.CreateSurface(2, 2, 32));
  first->FillAlpha(surface.Get(), 0, 0, 2, 2, 77);
  EXPECT_EQ(surface->GetPixelAddress(1, 1)[3], 77);
}

}  // namespace
