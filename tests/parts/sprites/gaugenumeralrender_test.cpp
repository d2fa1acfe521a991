// A numeral of digit CGs and a reversed gauge drawn through the sprite
// engine on the surfaceless device and read back.  With
// TAZRE_GAUGE_SCREENSHOT naming a file, the picture is also written there as
// a PNG to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "parts/sprites/gaugesprite.h"
#include "parts/sprites/numeralsprite.h"
#include "parts/surface/drawstate.h"
#include "tests/graphics/sprites/spritefixture.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

using Picture = common::CInterfacePtr<testsupport::CTestSurface>;

// Digit i's CG: 5 x 8 of one colour.
Rgba DigitColour(int32_t digit) { return {uint8_t(20 + digit * 20), uint8_t(250 - digit * 20), uint8_t(digit * 10), 255}; }

class GaugeNumeralRender : public spritetest::SpriteEngineTest {
protected:
  void SetUp() override {
    spritetest::SpriteEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    for (int32_t digit = 0; digit < 12; ++digit)
      m_archive->Put("digit" + std::to_string(digit), imagewriters::WriteQNT(MakePicture(5, 8, [&](int32_t, int32_t) {
                                                                               return DigitColour(digit);
                                                                             }),
                                                                             true, true));
    m_archive->Put("bar", imagewriters::WriteQNT(MakePicture(40, 6, Marker), true, true));
    m_cg = std::make_unique<CCGComponents>(m_archive.Get(), false);
    ASSERT_TRUE(m_cg->ready);
    partsengine::CreateGlobalProjection(kWidth, kHeight);
  }
  void TearDown() override {
    partsengine::DestroyGlobalProjection();
    m_cg.reset();
    spritetest::SpriteEngineTest::TearDown();
  }

  static void WriteScreenshot(const Picture& picture) {
    const char* path = std::getenv("TAZRE_GAUGE_SCREENSHOT");
    if (path == nullptr)
      return;
    SPicture out{kWidth, kHeight, Bytes(size_t(kWidth) * kHeight * 4)};
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const std::vector<uint8_t> p = picture->Pixel(x, y);
        std::copy(p.begin(), p.end(), out.At(x, y));
      }
    const Bytes png = imagewriters::WritePNG(out, 6, 8);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }

  common::CInterfacePtr<CMemoryArchive> m_archive = common::AdoptInterface(new CMemoryArchive);
  std::unique_ptr<CCGComponents> m_cg;
};

TEST_F(GaugeNumeralRender, DigitCGsAndAReversedGaugeReadBack) {
  chipmunk::PushDrawSprite(
      NewSprite(spritetest::SolidSurface(kWidth, kHeight, {0, 0, 255, 255}).Get(), 0, 0, kWidth, kHeight));
  // -9,072 in six digits without padding, 1 pixel apart, right edge at 60.
  partsengine::CNumeralSprite numeral;
  numeral.SetCGName("digit%d");
  numeral.SetSeparators(true);
  numeral.SetSpacing(1);
  numeral.SetZeroPadding(false);
  numeral.SetValue(-9072);
  partsengine::SPartsDrawState numeralState = StateAt(60, 2);
  numeralState.originMode = 3;
  numeral.ApplyDrawState(numeralState);
  numeral.Draw();
  // A 40 x 6 bar a quarter full, reversed: its right 10 columns.
  partsengine::CHGaugeSprite gauge;
  ASSERT_TRUE(gauge.SetCGName("bar"));
  gauge.SetValue(1, 4);
  gauge.SetReverse(true);
  partsengine::SPartsDrawState gaugeState = StateAt(10, 20);
  gauge.ApplyDrawState(gaugeState);
  gauge.Draw();
  const Picture picture = Render();
  WriteScreenshot(picture);

  auto at = [&](int32_t x, int32_t y) {
    const std::vector<uint8_t> p = picture->Pixel(x, y);
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  auto near = [](const Rgba& a, const Rgba& b) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(a[size_t(i)] - b[size_t(i)]) > 2)
        return false;
    return true;
  };
  // Glyphs: - 9 , 0 7 2, each 5 wide and 1 apart: 6 x 5 + 5 = 35 wide,
  // from x 25.
  const int32_t glyphs[] = {10, 9, 11, 0, 7, 2};
  for (int k = 0; k < 6; ++k)
    for (int32_t y = 2; y < 10; ++y)
      for (int32_t x = 0; x < 5; ++x)
        ASSERT_TRUE(near(at(25 + 6 * k + x, y), DigitColour(glyphs[k]))) << "glyph " << k << " at " << x << "," << y;
  EXPECT_TRUE(near(at(30, 5), Rgba{0, 0, 255, 255})) << "the spacing";
  EXPECT_TRUE(near(at(24, 5), Rgba{0, 0, 255, 255})) << "left of the row";
  // The gauge: columns 30-39 of the bar at screen x 40-49.
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 10; ++x)
      ASSERT_TRUE(near(at(40 + x, 20 + y), Marker(30 + x, y))) << x << "," << y;
  EXPECT_TRUE(near(at(39, 22), Rgba{0, 0, 255, 255}));
  EXPECT_TRUE(near(at(50, 22), Rgba{0, 0, 255, 255}));
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace spritestest
