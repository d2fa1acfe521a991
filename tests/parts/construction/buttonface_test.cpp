// A button face drawn by shape steps (a rounded fill, a width-2 outline, an
// arc with rounded ends and a sector) shown by the sprite engine on the GL
// device and read back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "parts/construction/shapesteps.h"
#include "tests/graphics/sprites/spritefixture.h"
#include "tests/parts/surface/shapetestsupport.h"
#include "tests/graphics/shaders/shaderdraw.h"

namespace {

namespace ps = partsengine;

ps::SShapeStep Step(int kind, std::initializer_list<int32_t> rect, std::initializer_list<int32_t> colour) {
  ps::SShapeStep s;
  s.Command = kind;
  std::copy(rect.begin(), rect.end(), s.DestRect);
  std::copy(colour.begin(), colour.end(), s.Color1);
  return s;
}

class ButtonFace : public spritetest::SpriteEngineTest {};

TEST_F(ButtonFace, DrawnByStepsAndShown) {
  auto face = shapetest::MakeTarget(60, 28);
  ps::SShapeStep fill = Step(89, {0, 0, 0, 0, 60, 28}, {40, 90, 200, 255});
  fill.Rounding[1] = true;
  ps::SShapeStep frame = Step(39, {0, 0, 0, 0, 60, 28}, {255, 255, 255, 255});
  frame.LineWidth = 2;
  frame.Rounding[1] = true;
  ps::SShapeStep arc = Step(70, {14, 13}, {255, 255, 255, 255});
  arc.Radius[0] = arc.Radius[1] = 7;
  arc.ArcAngles[0] = 200;
  arc.ArcAngles[1] = 280;
  arc.LineWidth = 3;
  arc.Rounding[0] = true;
  ps::SShapeStep sector = Step(120, {44, 13}, {255, 220, 0, 255});
  sector.Radius[0] = sector.Radius[1] = 8;
  sector.ArcAngles[0] = 300;
  sector.ArcAngles[1] = 120;
  for (const ps::SShapeStep& s : {fill, frame, arc, sector})
    ASSERT_TRUE(ps::RunShapeStep(*face, s)) << s.Command;

  chipmunk::PushDrawSprite(NewSprite(spritetest::SolidSurface(kWidth, kHeight, {0, 0, 0, 255}).Get(), 0, 0, kWidth,
                                     kHeight));
  chipmunk::PushDrawSprite(NewSprite(face->GetSurface(), 2, 2, 60, 28));
  auto picture = Render();
  graphtest::WriteScreenshot(picture.Get(), "construction_buttonface", 8);

  // Face pixels shown at (x + 2, y + 2), within 2 of the colour.
  auto near = [&](int x, int y, std::vector<int> want) {
    const std::vector<uint8_t> p = picture->Pixel(x + 2, y + 2);
    for (size_t k = 0; k < 3; ++k) {
      if (std::abs(int(p[k]) - want[k]) > 2)
        return ::testing::AssertionFailure() << x << "," << y << ": " << int(p[0]) << "," << int(p[1]) << ","
                                             << int(p[2]);
    }
    return ::testing::AssertionSuccess();
  };
  EXPECT_TRUE(near(-2, -2, {0, 0, 0}));
  EXPECT_TRUE(near(0, 0, {0, 0, 0}));  // the chamfered corner is transparent
  EXPECT_TRUE(near(30, 14, {40, 90, 200}));
  // The frame: its chamfered path runs along y = -0.5, so row 0 holds five
  // of its eight sub-rows: white at alpha 159, over black.
  EXPECT_TRUE(near(30, 0, {159, 159, 159}));
  EXPECT_TRUE(near(14, 20, {255, 255, 255}));  // the arc below its centre
  EXPECT_TRUE(near(14, 13, {40, 90, 200}));    // inside the ring
  EXPECT_TRUE(near(50, 13, {255, 220, 0}));    // the sector, right of its centre
  EXPECT_TRUE(near(38, 13, {40, 90, 200}));    // left of it: outside the wedge
  ExpectNoGLErrors();
}

}  // namespace
