// The temporary surface of the blending modes.
#include <gtest/gtest.h>

#include "media/surface/surfacefactory.h"
#include "parts/construction/drawmode.h"
#include "tests/parts/surface/shapetestsupport.h"

namespace {

using namespace shapetest;

class DrawBlended : public ::testing::Test {
protected:
  // Each test gets its own surface factory, torn down after it.
  void SetUp() override { ASSERT_TRUE(surfacefactory::CreateComponent()); }
  void TearDown() override { surfacefactory::DestroyComponent(); }
};

// Two writes to one pixel on the temporary surface blend once.
auto Square(int r, int g, int b, int a) {
  // Writes the same run at (2, 2) twice with full coverage. Only (2, 2) and (3, 2) change, so (4,
  // 2) shows the untouched blue.
  return [=](ps::IShapeTarget& t) {
    ps::CShapeWriter w(t, ps::EWriterMode::kPixelAlpha, r, g, b, a);
    w.Run(2, 2, 2, 255);
    w.Run(2, 2, 2, 255);
    return true;
  };
}

TEST_F(DrawBlended, BlendsTheDrawnBoxOnce) {
  auto target = MakeTarget(8, 8);
  FillTarget(*target, 0, 0, 255, 100);
  EXPECT_TRUE(ps::DrawBlended(*target, false, Square(255, 0, 0, 128)));
  // Red at alpha 128 over blue blended once gives 127, 0, 127. With the second argument false the
  // target keeps its alpha of 100.
  EXPECT_EQ(At(*target, 2, 2), (Pixel{127, 0, 127, 100}));
  EXPECT_EQ(At(*target, 3, 2), (Pixel{127, 0, 127, 100}));
  EXPECT_EQ(At(*target, 4, 2), (Pixel{0, 0, 255, 100}));
  // The temporary surface's bounds are not left on the target.
  EXPECT_TRUE(target->GetRawDrawnBounds().IsEmpty());
  // With the second argument true, the drawn pixel takes alpha 200, while an undrawn one keeps
  // 100.
  EXPECT_TRUE(ps::DrawBlended(*target, true, Square(255, 0, 0, 200)));
  EXPECT_EQ(At(*target, 2, 2)[3], 200);
  EXPECT_EQ(At(*target, 2, 3)[3], 100);
}

TEST_F(DrawBlended, FailsWhenNothingIsDrawn) {
  auto target = MakeTarget(8, 8);
  FillTarget(*target, 1, 2, 3, 4);
  // A callback that draws nothing, returns false, or draws only off the surface makes DrawBlended
  // fail without changing any pixel.
  EXPECT_FALSE(ps::DrawBlended(*target, false, [](ps::IShapeTarget&) { return true; }));
  EXPECT_FALSE(ps::DrawBlended(*target, false, [](ps::IShapeTarget&) { return false; }));
  EXPECT_FALSE(ps::DrawBlended(*target, false, [](ps::IShapeTarget& t) {
    ps::CShapeWriter w(t, ps::EWriterMode::kPixelAlpha, 9, 9, 9, 9);
    w.Pixel(20, 2, 255);  // off the surface
    return true;
  }));
  EXPECT_EQ(Changed(*target, {1, 2, 3, 4}).size(), 0u);
  // Once the factory is destroyed, even a shape that draws fails.
  surfacefactory::DestroyComponent();
  EXPECT_FALSE(ps::DrawBlended(*target, false, Square(1, 1, 1, 1)));
}

}  // namespace
