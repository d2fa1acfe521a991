// Frame buffers: where their planes lie, and motion compensation on them:
// vector arithmetic, half-pel averages truncating toward zero, 16-bit
// wrap-around, the skipped copy and vectors reaching outside the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "movie/framebuffer.h"

namespace {

using apeg::CFrameBuffer;

// Fills every plane sample by f(plane, x, y).
template <class F>
void Fill(CFrameBuffer& frame, F f) {
  const uint32_t w = frame.GetWidth(), h = frame.GetHeight();
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      frame.Luma()[y * w + x] = int16_t(f(0, int32_t(x), int32_t(y)));
  for (uint32_t y = 0; y < h / 2; ++y)
    for (uint32_t x = 0; x < w / 2; ++x) {
      frame.Cb()[y * (w / 2) + x] = int16_t(f(1, int32_t(x), int32_t(y)));
      frame.Cr()[y * (w / 2) + x] = int16_t(f(2, int32_t(x), int32_t(y)));
    }
}

int16_t At(const CFrameBuffer& frame, int plane, int32_t x, int32_t y) {
  const int32_t w = int32_t(frame.GetWidth()) / (plane ? 2 : 1);
  const int32_t h = int32_t(frame.GetHeight()) / (plane ? 2 : 1);
  const int16_t* samples = plane == 0 ? frame.Luma() : plane == 1 ? frame.Cb() : frame.Cr();
  return samples[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)];
}

// The prediction of one sample, written from the rules: luma displacement
// by floor, chroma vector halved toward zero first; averages truncate.
int32_t Model(const CFrameBuffer& ref, int plane, int32_t x, int32_t y, int32_t vx, int32_t vy) {
  if (plane) {
    vx /= 2;
    vy /= 2;
  }
  const auto floorHalf = [](int32_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
  const int32_t px = x + floorHalf(vx), py = y + floorHalf(vy);
  const int32_t a = At(ref, plane, px, py), b = At(ref, plane, px + 1, py);
  const int32_t c = At(ref, plane, px, py + 1), d = At(ref, plane, px + 1, py + 1);
  const bool hx = vx % 2 != 0, hy = vy % 2 != 0;
  if (hx && hy)
    return (a + b + c + d + 2) / 4;
  if (hx)
    return (a + b + 1) / 2;
  if (hy)
    return (a + c + 1) / 2;
  return a;
}

struct SFrames {
  SFrames(uint32_t w, uint32_t h) {
    target.Reset(w, h);
    forward.Reset(w, h);
    backward.Reset(w, h);
  }
  CFrameBuffer target, forward, backward;
};

void CheckAllKindsAgainstTheModel(int reach);

TEST(MotionCompensation, NegativeOddVectorsFloorOnLumaAndHalveTowardZeroOnChroma) {
  SFrames f(32, 16);
  Fill(f.forward, [](int plane, int32_t x, int32_t y) { return (plane + 1) * (x * x + 3 * y); });
  // Macroblock 1 (x = 16) with vx = -3: luma displacement -2 with a half
  // step, chroma cx = -1: displacement -1 with a half step.
  f.target.Predict(1, f.forward, -3, 0);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 16; x < 32; ++x)
      EXPECT_EQ(At(f.target, 0, x, y), ((x - 2) * (x - 2) + 3 * y + (x - 1) * (x - 1) + 3 * y + 1) / 2) << x;
  for (int32_t x = 8; x < 16; ++x) {
    const int32_t left = 2 * ((x - 1) * (x - 1)), here = 2 * (x * x);
    EXPECT_EQ(At(f.target, 1, x, 0), (left + here + 1) / 2) << x;
  }
  // vx = -1: luma averages the samples at -1 and 0.
  f.target.Reset(32, 16);
  f.target.Predict(1, f.forward, -1, 0);
  EXPECT_EQ(At(f.target, 0, 16, 0), (15 * 15 + 16 * 16 + 1) / 2);
}

TEST(MotionCompensation, AveragesTruncateTowardZero) {
  SFrames f(16, 16);
  Fill(f.forward, [](int, int32_t, int32_t) { return -2; });
  Fill(f.backward, [](int, int32_t, int32_t) { return -1; });
  struct SCase {
    int32_t vx, vy;
    int16_t expected;
  };
  // (-2 - 2 + 1) / 2 = -1; (-8 + 2) / 4 = -1; floor would give -2.
  for (const SCase& c : {SCase{1, 0, -1}, SCase{0, 1, -1}, SCase{1, 1, -1}, SCase{0, 0, -2}}) {
    f.target.Reset(16, 16);
    f.target.Predict(0, f.forward, c.vx, c.vy);
    EXPECT_EQ(At(f.target, 0, 5, 5), c.expected) << c.vx << "," << c.vy;
  }
  // Bidirectional: (-2 + -1 + 1) / 2 = -1 and (-2 + -2 + 1) / 2 = -1.
  f.target.Reset(16, 16);
  f.target.PredictBidirectional(0, f.forward, 0, 0, f.backward, 0, 0);
  EXPECT_EQ(At(f.target, 0, 3, 3), -1);
  f.target.Reset(16, 16);
  f.target.PredictBidirectional(0, f.forward, 0, 0, f.forward, 1, 0);
  EXPECT_EQ(At(f.target, 2, 3, 3), -1);
}

TEST(MotionCompensation, AdditionsWrapAt16Bits) {
  SFrames f(16, 16);
  Fill(f.forward, [](int, int32_t, int32_t) { return 200; });
  Fill(f.target, [](int, int32_t, int32_t) { return 32767; });
  f.target.Predict(0, f.forward, 0, 0);
  EXPECT_EQ(At(f.target, 0, 0, 0), int16_t(32767 + 200 - 65536));
  EXPECT_EQ(At(f.target, 1, 7, 7), int16_t(32767 + 200 - 65536));
}

TEST(MotionCompensation, SkippedCopyReplacesTheMacroBlock) {
  SFrames f(32, 32);
  Fill(f.forward, [](int plane, int32_t x, int32_t y) { return plane * 1000 + x + 40 * y; });
  Fill(f.target, [](int, int32_t, int32_t) { return 7; });
  f.target.CopySkippedMacroBlock(3, f.forward);
  for (int plane = 0; plane < 3; ++plane) {
    const int32_t side = plane ? 8 : 16;
    for (int32_t y = 0; y < 2 * side; ++y)
      for (int32_t x = 0; x < 2 * side; ++x) {
        const bool inside = x >= side && y >= side;
        EXPECT_EQ(At(f.target, plane, x, y), inside ? At(f.forward, plane, x, y) : 7) << plane << " " << x << "," << y;
      }
  }
}

// Every kind and pair of kinds, at every macroblock of a small picture,
// with vectors that stay inside and vectors that reach far outside, against
// the sample model above; with samples near the picture's range and with
// samples over all of 16 bits (the sums outgrow 16 bits, the averages not).
TEST(MotionCompensation, AllKindsMatchTheModelInsideAndOutsideThePlanes) {
  for (const int reach : {300, 32768}) {
    SCOPED_TRACE(reach);
    CheckAllKindsAgainstTheModel(reach);
  }
}

void CheckAllKindsAgainstTheModel(int reach) {
  const uint32_t w = 48, h = 32;
  SFrames f(w, h);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> sample(-reach, reach - 1);
  Fill(f.forward, [&](int, int32_t, int32_t) { return sample(random); });
  Fill(f.backward, [&](int, int32_t, int32_t) { return sample(random); });
  const int32_t vectors[][2] = {{0, 0},  {1, 0},   {0, 1},    {1, 1},        {-1, -1},      {-3, 5},
                                {7, -2}, {-17, 3}, {33, -40}, {-4000, 4000}, {4095, -4096}, {-31, -31}};
  const uint32_t count = (w / 16) * (h / 16);
  for (uint32_t mb = 0; mb < count; ++mb) {
    const int32_t mx = int32_t(mb % (w / 16)) * 16, my = int32_t(mb / (w / 16)) * 16;
    for (const auto& fv : vectors) {
      for (const auto& bv : vectors) {
        const bool both = &fv != &bv;
        Fill(f.target, [](int plane, int32_t x, int32_t y) { return plane + x - y; });
        if (both)
          f.target.PredictBidirectional(mb, f.forward, fv[0], fv[1], f.backward, bv[0], bv[1]);
        else
          f.target.Predict(mb, f.forward, fv[0], fv[1]);
        for (int plane = 0; plane < 3; ++plane) {
          const int32_t side = plane ? 8 : 16, ox = plane ? mx / 2 : mx, oy = plane ? my / 2 : my;
          for (int32_t y = oy; y < oy + side; ++y)
            for (int32_t x = ox; x < ox + side; ++x) {
              int32_t prediction = Model(f.forward, plane, x, y, fv[0], fv[1]);
              if (both)
                prediction = (prediction + Model(f.backward, plane, x, y, bv[0], bv[1]) + 1) / 2;
              ASSERT_EQ(At(f.target, plane, x, y), int16_t(plane + x - y + prediction))
                  << "mb " << mb << " plane " << plane << " at " << x << "," << y << " vectors " << fv[0] << ","
                  << fv[1] << " / " << bv[0] << "," << bv[1];
            }
        }
      }
    }
  }
}

TEST(MotionCompensation, OtherSizesAndIndicesChangeNothing) {
  SFrames f(32, 32);
  CFrameBuffer small;
  small.Reset(16, 16);
  Fill(f.target, [](int, int32_t, int32_t) { return 9; });
  Fill(small, [](int, int32_t, int32_t) { return 1; });
  f.target.Predict(0, small, 0, 0);
  f.target.PredictBidirectional(0, small, 0, 0, f.forward, 0, 0);
  f.target.CopySkippedMacroBlock(0, small);
  f.target.Predict(4, f.forward, 0, 0);  // one past the last macroblock
  const int16_t blocks[6][64] = {};
  f.target.StoreMacroBlock(4, blocks);
  for (uint32_t i = 0; i < 32 * 32; ++i)
    ASSERT_EQ(f.target.Luma()[i], 9) << i;
}

// One frame taken through sizes that grow, shrink and grow again, odd ones
// and the largest in each direction: every plane starts on a page boundary
// whatever the heap hands out, Reset leaves every sample 0 even where the
// block is kept, and the three planes never share a sample.
TEST(FrameLayout, PlanesStartOnPageBoundariesClearedAndApart) {
  struct SSize {
    uint32_t width, height;
  };
  const SSize sizes[] = {{1, 1},    {17, 9},     {4096, 4096}, {1280, 720}, {720, 481},
                         {16, 4096}, {4096, 16}, {4090, 30},   {24, 16},    {1280, 720}};
  CFrameBuffer frame;
  for (const SSize& s : sizes) {
    frame.Reset(s.width, s.height);
    const uint32_t w = frame.GetWidth(), h = frame.GetHeight();
    ASSERT_EQ(w, (s.width + 15) / 16 * 16);
    ASSERT_EQ(h, (s.height + 15) / 16 * 16);
    const size_t luma = size_t(w) * h, chroma = luma / 4;
    const struct {
      int16_t* samples;
      size_t count;
      int16_t value;
    } planes[] = {{frame.Luma(), luma, 1}, {frame.Cb(), chroma, 2}, {frame.Cr(), chroma, 3}};
    for (const auto& plane : planes) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(plane.samples) % CFrameBuffer::kPlaneAlignment, 0u)
          << s.width << "x" << s.height << " plane " << plane.value;
      EXPECT_EQ(std::count(plane.samples, plane.samples + plane.count, int16_t(0)), ptrdiff_t(plane.count))
          << s.width << "x" << s.height << " plane " << plane.value;
    }
    for (const auto& plane : planes)
      std::fill(plane.samples, plane.samples + plane.count, plane.value);
    for (const auto& plane : planes)
      EXPECT_EQ(std::count(plane.samples, plane.samples + plane.count, plane.value), ptrdiff_t(plane.count))
          << s.width << "x" << s.height << " plane " << plane.value;
  }
}

}  // namespace
