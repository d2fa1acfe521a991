// Packing frames into surfaces: clamps, the chroma quarter with its
// repeated border, surfaces of other sizes and pitches, and the player's
// size checks.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/interfaceptr.h"
#include "media/surface/graphcomponent.h"
#include "movie/apegplayer.h"
#include "movie/framebuffer.h"
#include "tests/support/notices.h"
#include "tests/support/testsurface.h"

namespace {

using apeg::CFrameBuffer;
using testsupport::CTestSurface;

// Luma (x, y) = 16 + x + y (clipped by the packing), Cb (x, y) = 20 + x,
// Cr (x, y) = 30 + y.
void FillRamps(CFrameBuffer& frame) {
  // Chroma planes are half the frame's padded width and height, so a sample at (x, y) sits at y *
  // (w / 2) + x.
  const uint32_t w = frame.GetWidth(), h = frame.GetHeight();
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      frame.Luma()[y * w + x] = int16_t(16 + x + y);
  for (uint32_t y = 0; y < h / 2; ++y)
    for (uint32_t x = 0; x < w / 2; ++x) {
      frame.Cb()[y * (w / 2) + x] = int16_t(20 + x);
      frame.Cr()[y * (w / 2) + x] = int16_t(30 + y);
    }
}

// Each pixel takes 4 bytes and each row takes width * 4, so (3, 3) in a 16-wide buffer starts at
// byte (3 * 16 + 3) * 4 = 204.
std::array<uint8_t, 4> PixelAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y) {
  const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(FrameOutput, ClampsOnOutputOnly) {
  struct SCase {
    int16_t luma, chroma;
    uint8_t y, c;
  };
  // Each case lists luma and chroma in, then the expected bytes: luma comes out within 16..235 and
  // chroma within 16..240, so {300, 250} gives 235 and 240.
  const SCase cases[] = {{-40, -40, 16, 16},   {300, 250, 235, 240}, {15, 15, 16, 16},     {16, 16, 16, 16},
                         {235, 240, 235, 240}, {236, 241, 235, 240}, {128, 128, 128, 128}, {-32768, 32767, 16, 240}};
  for (const SCase& c : cases) {
    CFrameBuffer frame;
    frame.Reset(16, 16);
    std::fill(frame.Luma(), frame.Luma() + 256, c.luma);
    std::fill(frame.Cb(), frame.Cb() + 64, c.chroma);
    std::fill(frame.Cr(), frame.Cr() + 64, c.chroma);
    std::vector<uint8_t> pixels(16 * 16 * 4);
    frame.PackToPixels(pixels.data());
    // Bytes come out in the order luma, Cb, Cr, then 255.
    EXPECT_EQ(PixelAt(pixels, 16, 3, 3), (std::array<uint8_t, 4>{c.y, c.c, c.c, 255})) << c.luma << " " << c.chroma;
    EXPECT_EQ(frame.Luma()[0], c.luma) << "the frame itself keeps its samples";
  }
}

TEST(FrameOutput, ChromaFillsTheTopLeftQuarterWithARepeatedBorder) {
  CFrameBuffer frame;
  frame.Reset(32, 32);
  FillRamps(frame);
  // The buffer is pre-filled with 0xEE, so any byte the packing skips would show up; the checks
  // below expect 0 where no chroma lies.
  std::vector<uint8_t> pixels(32 * 32 * 4, 0xEE);
  frame.PackToPixels(pixels.data());
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 0; x < 32; ++x) {
      const std::array<uint8_t, 4> p = PixelAt(pixels, 32, x, y);
      EXPECT_EQ(p[0], 16 + x + y) << x << "," << y;
      EXPECT_EQ(p[3], 255);
      // A 32 x 32 frame has 16 x 16 chroma in the top-left quarter. Columns and rows 16 and 17
      // repeat column and row 15, so x = 17 reads Cb 20 + 15 = 35, and from 18 on the chroma bytes
      // are 0.
      const uint32_t cx = x < 16 ? x : 15, cy = y < 16 ? y : 15;
      const bool chroma = x < 18 && y < 18;
      EXPECT_EQ(p[1], chroma ? 20 + cx : 0) << x << "," << y;
      EXPECT_EQ(p[2], chroma ? 30 + cy : 0) << x << "," << y;
    }
  }
}

TEST(FrameOutput, SmallerSurfacesAndWiderPitchesGetOnlyTheirPixels) {
  // A 40 x 24 movie is a 48 x 32 frame.  Surfaces of exactly 40 x 24 (the
  // sanitizer sees any byte past them) and with a pitch of 50 pixels.
  CFrameBuffer frame;
  frame.Reset(40, 24);
  // Reset rounds each side up to a multiple of 16: 40 becomes 48 and 24 becomes 32.
  ASSERT_EQ(frame.GetWidth(), 48u);
  ASSERT_EQ(frame.GetHeight(), 32u);
  FillRamps(frame);
  std::vector<uint8_t> whole(48 * 32 * 4);
  frame.PackToPixels(whole.data());

  // A pitch of 40 leaves no spare bytes. A pitch of 50 leaves 10 pixels per row past the 40 that
  // must keep 0xEE.
  for (int32_t pitchPixels : {40, 50}) {
    std::vector<uint8_t> surface(size_t(pitchPixels) * 24 * 4, 0xEE);
    // The pitch is given in bytes, 4 per pixel.
    frame.PackToSurface(surface.data(), pitchPixels * 4, 40, 24);
    for (uint32_t y = 0; y < 24; ++y)
      for (uint32_t x = 0; x < uint32_t(pitchPixels); ++x) {
        const uint8_t* p = surface.data() + (size_t(y) * uint32_t(pitchPixels) + x) * 4;
        const std::array<uint8_t, 4> got = {p[0], p[1], p[2], p[3]};
        if (x < 40)
          ASSERT_EQ(got, PixelAt(whole, 48, x, y)) << x << "," << y << " pitch " << pitchPixels;
        else
          ASSERT_EQ(got, (std::array<uint8_t, 4>{0xEE, 0xEE, 0xEE, 0xEE})) << "outside the surface";
      }
  }
  // Inside the movie's area the layout holds: chroma columns 24 and 25 and
  // rows 16 and 17 repeat column 23 and row 15.
  EXPECT_EQ(PixelAt(whole, 48, 25, 17)[1], 20 + 23);
  // The 48 x 32 frame's chroma is 24 x 16, so (25, 17) repeats (23, 15): Cr 30 + 15.
  EXPECT_EQ(PixelAt(whole, 48, 25, 17)[2], 30 + 15);
  // Column 26 lies past the two repeated columns, so it holds no chroma.
  EXPECT_EQ(PixelAt(whole, 48, 26, 17)[1], 0);
}

TEST(FrameOutput, EmptyFramesWriteNothing) {
  CFrameBuffer frame;
  // A 0 x 0 frame has no rows, so both packs leave the 0xEE bytes as they are.
  frame.Reset(0, 0);
  std::vector<uint8_t> pixels(64, 0xEE);
  frame.PackToPixels(pixels.data());
  frame.PackToSurface(pixels.data(), 16, 4, 4);
  EXPECT_EQ(pixels, std::vector<uint8_t>(64, 0xEE));
}

class PlayerOutput : public testing::Test {
protected:
  PlayerOutput() { graph::CreateComponent(); }
  ~PlayerOutput() override { graph::DestroyComponent(); }
};

TEST_F(PlayerOutput, SurfacesSmallerThanTheMovieGetTheErrorOncePerPlayer) {
  testsupport::CNoticeCapture notices;
  // With no movie open the size is 0 x 0, so any surface is large enough and only a null one
  // fails.
  apeg::CApegPlayer player;  // nothing open: a 0 x 0 movie
  CFrameBuffer frame;
  frame.Reset(32, 32);
  auto surface = common::AdoptInterface(new CTestSurface(32, 32));
  EXPECT_TRUE(player.RenderFrame(surface.Get(), frame));
  EXPECT_FALSE(player.RenderFrame(nullptr, frame));

  auto cached = common::AdoptInterface(new CTestSurface(24, 16));
  cached->SetPixel(23, 15, 1, 2, 3, 4);
  auto narrow = common::AdoptInterface(new CTestSurface(23, 16));
  // The 23-wide target is narrower than the 24-wide cached frame, so both copies fail.
  EXPECT_FALSE(player.CopyCachedFrame(narrow.Get(), cached.Get()));
  EXPECT_FALSE(player.CopyCachedFrame(narrow.Get(), cached.Get()));
  EXPECT_TRUE(narrow->IsUniform(0, 0, 0, 0)) << "left untouched";
  // Two failures still give a single error, and the target stays all zeros.
  EXPECT_EQ(notices.Errors(), std::vector<std::string>{"サーフェスのサイズが足りません"});
  EXPECT_FALSE(player.CopyCachedFrame(surface.Get(), nullptr));
  // The 32 x 32 surface holds the 24 x 16 cached frame, so the pixel set at (23, 15) arrives
  // unchanged.
  EXPECT_TRUE(player.CopyCachedFrame(surface.Get(), cached.Get()));
  EXPECT_EQ(surface->Pixel(23, 15), (std::vector<uint8_t>{1, 2, 3, 4}));
}

}  // namespace
