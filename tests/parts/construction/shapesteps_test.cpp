// The shape steps: guards, size tests, drawing modes and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "media/surface/surfacefactory.h"
#include "parts/construction/shapesteps.h"
#include "tests/parts/surface/shapetestsupport.h"

namespace {

using namespace shapetest;

class ShapeSteps : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(surfacefactory::CreateComponent()); }
  void TearDown() override { surfacefactory::DestroyComponent(); }

  // Runs a step, keeping what it printed (as UTF-8).
  bool Run(ps::IShapeTarget& target, const ps::SShapeStep& step) {
    CDebugOutputCapture capture;
    const bool ok = ps::RunShapeStep(target, step);
    printed.clear();
    for (const std::string& text : capture.Texts()) {
      std::string utf8;
      common::SJISToUTF8(utf8, text);
      printed += utf8;
    }
    return ok;
  }

  std::string printed;
  std::vector<int32_t> points;
};

// Opaque white by default, so any pixel the step draws differs from the dark pictures it is drawn
// on.
ps::SShapeStep ShapeStepOfKind(int kind) {
  ps::SShapeStep s;
  s.Command = kind;
  s.Color1[0] = s.Color1[1] = s.Color1[2] = s.Color1[3] = 255;
  return s;
}

// DestRect[0..3] are the two end points, and only the first Rounding flag is set.
ps::SShapeStep Line(int kind, int x1, int y1, int x2, int y2, int width, bool rounding = false) {
  ps::SShapeStep s = ShapeStepOfKind(kind);
  s.DestRect[0] = x1;
  s.DestRect[1] = y1;
  s.DestRect[2] = x2;
  s.DestRect[3] = y2;
  s.LineWidth = width;
  s.Rounding[0] = rounding;
  return s;
}

std::unique_ptr<ps::CSurfaceShapeTarget> Picture32(int r, int g, int b, int a, bool alpha = true) {
  auto t = MakeTarget(32, 32, alpha);
  FillTarget(*t, r, g, b, a);
  return t;
}

// A record with the members of a construction step converts field by field.
struct SRecord {
  int32_t Command = 30;
  int32_t DestRect[6] = {1, 2, 3, 4, 5, 6};
  int32_t Color1[4] = {7, 8, 9, 10};
  int32_t Radius[2] = {11, 12};
  int32_t LineWidth = 13;
  bool Rounding[2] = {true, false};
  int32_t RotationAngle = 14;
  int32_t ArcAngles[2] = {15, 16};
  std::vector<int32_t> Points = {17, 18, 19};
};

TEST_F(ShapeSteps, KindsAndRecords) {
  const ps::SShapeStep s = ps::SShapeStep::From(SRecord());
  EXPECT_EQ(s.Command, 30);
  EXPECT_EQ(s.DestRect[5], 6);
  EXPECT_EQ(s.Color1[3], 10);
  EXPECT_EQ(s.Radius[1], 12);
  EXPECT_TRUE(s.Rounding[0]);
  EXPECT_EQ(s.ArcAngles[1], 16);
  ASSERT_EQ(s.Points.size(), 3u);
  EXPECT_EQ(ps::ShapeStepName(10), std::string("RectanglePixel"));
  EXPECT_EQ(ps::ShapeStepName(47), std::string("PolygonAlphaBlend"));
  // Kinds outside the shape ranges have no shape step. Running kind 3 through RunShapeStep
  // therefore fails.
  for (int kind : {-1, 0, 9, 11, 17, 19, 29, 128})
    EXPECT_EQ(ps::FindShapeStep(kind), nullptr) << kind;
  auto t = Picture32(0, 0, 0, 255);
  EXPECT_FALSE(Run(*t, ShapeStepOfKind(3)));
}

TEST_F(ShapeSteps, LinePixelWidthOne) {
  auto t = Picture32(0, 0, 0, 100);
  ASSERT_TRUE(Run(*t, Line(18, 2, 3, 20, 3, 1)));
  for (int x = 2; x <= 20; ++x)
    EXPECT_EQ(At(*t, x, 3), (Pixel{255, 255, 255, 100})) << x;
  // A one-pixel line from x 2 to 20 changes exactly those 19 pixels. It paints them white and
  // keeps their alpha of 100.
  EXPECT_EQ(Changed(*t, {0, 0, 0, 100}).size(), 19u);
  EXPECT_TRUE(printed.empty());
}

TEST_F(ShapeSteps, SilentFailuresAndSuccesses) {
  auto pixelOnly = Picture32(0, 0, 0, 0, false);
  // An alpha-only kind on a picture with no alpha map fails silently. So do the lines on a target
  // with no surface and the single-point paths below.
  EXPECT_FALSE(Run(*pixelOnly, Line(31, 1, 1, 9, 9, 3)));  // AlphaOnly without alpha map
  EXPECT_TRUE(printed.empty());
  ps::CSurfaceShapeTarget empty;
  EXPECT_FALSE(Run(empty, Line(18, 1, 1, 9, 9, 3)));
  EXPECT_FALSE(Run(empty, Line(32, 1, 1, 9, 9, 3)));
  EXPECT_TRUE(printed.empty());
  auto t = Picture32(0, 0, 0, 255);
  ps::SShapeStep polyline = ShapeStepOfKind(34);
  points = {5, 5};
  polyline.Points = points;
  EXPECT_FALSE(Run(*t, polyline));
  polyline.Command = 37;
  EXPECT_FALSE(Run(*t, polyline));
  ps::SShapeStep polygon = ShapeStepOfKind(43);
  polygon.Points = points;
  EXPECT_FALSE(Run(*t, polygon));
  EXPECT_TRUE(printed.empty());
  ps::SShapeStep rectangle = ShapeStepOfKind(10);
  rectangle.DestRect[4] = 0;
  rectangle.DestRect[5] = 5;
  // A rectangle with a zero width succeeds while drawing nothing, in both forms tried.
  EXPECT_TRUE(Run(*t, rectangle));
  rectangle.Command = 41;
  EXPECT_TRUE(Run(*t, rectangle));
  EXPECT_TRUE(printed.empty());
  EXPECT_TRUE(Changed(*t, {0, 0, 0, 255}).empty());
}

TEST_F(ShapeSteps, FailureMessages) {
  auto t = Picture32(0, 0, 0, 255);
  ps::SShapeStep rectangle = ShapeStepOfKind(10);
  rectangle.DestRect[0] = 3;
  rectangle.DestRect[1] = 4;
  rectangle.DestRect[4] = 1;
  rectangle.DestRect[5] = 1;
  rectangle.Color1[0] = 300;
  rectangle.Color1[1] = -5;
  rectangle.Color1[2] = 0;
  rectangle.LineWidth = 1;
  rectangle.Rounding[1] = true;
  rectangle.RotationAngle = -90;
  EXPECT_FALSE(Run(*t, rectangle));
  // The message prints the step's values as given, without clamping: 300 and -5 appear unchanged.
  EXPECT_EQ(printed,
            "【構築手順】矩形描画（ピクセル）に失敗しました。Ｘ：3 Ｙ：4 幅：1 高さ：1 Ｒ：300 Ｇ：-5 Ｂ：0 線幅：1 "
            "角丸め：1 角度：-90\n");
  // Width 1, both ends right of the surface: nothing lands on the temporary
  // surface.
  EXPECT_FALSE(Run(*t, Line(32, 40, 2, 50, 9, 1)));
  EXPECT_EQ(printed,
            "【構築手順】線の描画（ブレンド）に失敗しました。Ｘ１：40 Ｙ１：2 Ｘ２：50 Ｙ２：9 Ｒ：255 Ｇ：255 Ｂ：255 "
            "Ａ：255 線幅：1 丸め：0 角度：0\n");
  EXPECT_TRUE(Changed(*t, {0, 0, 0, 255}).empty());
}

// A semi-transparent line over an opaque picture: each pixel blended once,
// even where the line's body and its round ends overlap.
TEST_F(ShapeSteps, BlendModes) {
  auto blend = Picture32(0, 0, 255, 255);
  ps::SShapeStep red = Line(32, 6, 10, 20, 10, 4, true);
  red.Color1[1] = red.Color1[2] = 0;
  red.Color1[3] = 128;
  ASSERT_TRUE(Run(*blend, red));
  // Red at alpha 128 over blue gives 127, 0, 127 even at x 20, where the line's body and its round
  // end both cover the pixel. This shows the pixel was blended once.
  EXPECT_EQ(At(*blend, 20, 10), (Pixel{127, 0, 127, 255}));  // body and end disc overlap
  EXPECT_EQ(At(*blend, 12, 10), (Pixel{127, 0, 127, 255}));
  EXPECT_EQ(At(*blend, 12, 3), (Pixel{0, 0, 255, 255}));
  auto alphaBlend = Picture32(0, 0, 255, 100);
  ps::SShapeStep s = Line(33, 6, 10, 20, 10, 4, true);
  s.Color1[3] = 200;
  ASSERT_TRUE(Run(*alphaBlend, s));
  // The alpha-blend kind sets alpha 200 over 100 but leaves 250 as it is, keeping the larger
  // alpha.
  EXPECT_EQ(At(*alphaBlend, 12, 10)[3], 200);
  EXPECT_EQ(At(*alphaBlend, 12, 3)[3], 100);
  auto keep = Picture32(0, 0, 255, 250);
  ASSERT_TRUE(Run(*keep, s));
  EXPECT_EQ(At(*keep, 12, 10)[3], 250);
}

TEST_F(ShapeSteps, PolylinesAndPolygons) {
  auto t = Picture32(0, 0, 0, 255);
  ps::SShapeStep polyline = ShapeStepOfKind(34);
  points = {2, 20, 20, 20};
  polyline.Points = points;
  polyline.LineWidth = 1;
  ASSERT_TRUE(Run(*t, polyline));
  // Two points make one line from x 2 to 20 along y 20, which is 19 pixels.
  EXPECT_EQ(Changed(*t, {0, 0, 0, 255}).size(), 19u);
  auto alpha = Picture32(10, 20, 30, 255);
  ps::SShapeStep polygon = ShapeStepOfKind(45);
  points = {4, 4, 20, 4, 20, 20};
  polygon.Points = points;
  polygon.Color1[3] = 60;
  polygon.LineWidth = 3;
  ASSERT_TRUE(Run(*alpha, polygon));
  const auto changed = Changed(*alpha, {10, 20, 30, 255});
  ASSERT_FALSE(changed.empty());
  // Kind 45 leaves every colour as it was and changes only alpha, down to 60 on the top edge.
  for (const auto& [xy, p] : changed)
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(At(*alpha, 12, 4)[3], 60);
}

// Every shape kind on a 64 x 64 surface: a step that draws, and a step that
// fails where its kind can fail (off the surface, a path of one point, an
// empty side of the Pixel rectangle forms, a radius the point set refuses).
TEST_F(ShapeSteps, EveryKind) {
  auto kinds = [] {
    std::vector<int> v = {10, 18};
    for (int k = 30; k < 128; ++k)
      v.push_back(k);
    return v;
  }();
  // `drawPoints` is a four-point path inside the 64 x 64 surface. `twoOff` is two points off it,
  // and `twoSame` is one point given twice.
  const std::vector<int32_t> drawPoints = {10, 10, 50, 14, 40, 50, 12, 40};
  const std::vector<int32_t> twoOff = {200, 200, 210, 200};
  const std::vector<int32_t> twoSame = {6, 6, 6, 6};
  for (int kind : kinds) {
    SCOPED_TRACE(kind);
    ASSERT_NE(ps::FindShapeStep(kind), nullptr);
    const bool alphaOnly = std::string(ps::ShapeStepName(kind)).find("AlphaOnly") != std::string::npos;
    const bool blend = std::string(ps::ShapeStepName(kind)).find("Blend") != std::string::npos;
    const bool inRect = std::string(ps::ShapeStepName(kind)).find("InRect") != std::string::npos;
    ps::SShapeStep draw = ShapeStepOfKind(kind);
    const int32_t rect[6] = {10, 12, 50, 40, 30, 24};
    std::copy(rect, rect + 6, draw.DestRect);
    draw.Color1[0] = 200;
    draw.Color1[1] = 100;
    draw.Color1[2] = 50;
    draw.Color1[3] = 180;
    draw.Radius[0] = 12;
    draw.Radius[1] = 8;
    draw.LineWidth = 3;
    draw.Rounding[0] = draw.Rounding[1] = true;
    draw.RotationAngle = 20;
    draw.ArcAngles[0] = 30;
    draw.ArcAngles[1] = 200;
    draw.Points = drawPoints;
    auto t = MakeTarget(64, 64);
    FillTarget(*t, 0, 0, 0, 0);
    EXPECT_TRUE(Run(*t, draw));
    EXPECT_EQ(printed, "");
    const auto changed = Changed(*t, {0, 0, 0, 0});
    EXPECT_FALSE(changed.empty());
    // Alpha-only kinds must leave the black colour untouched while they change alpha.
    for (const auto& [xy, p] : changed) {
      if (alphaOnly)
        ASSERT_EQ(p[0] + p[1] + p[2], 0);
    }

    // Failing values.
    ps::SShapeStep fail = draw;
    bool fails = true;
    // Each branch picks values that make its kind fail. For the circle and ellipse kinds, an
    // off-surface shape fails only for the blend kinds, since only they need a non-empty temporary
    // surface.
    if (kind == 18 || (kind >= 30 && kind <= 33)) {  // thick and wholly off the surface
      fail.DestRect[0] = 200, fail.DestRect[1] = 200, fail.DestRect[2] = 210, fail.DestRect[3] = 200;
      fail.LineWidth = 4;
    } else if (kind >= 34 && kind <= 38) {  // two points: one line, off the surface
      fail.Points = twoOff;
      fail.LineWidth = 4;
    } else if (kind == 10 || (kind >= 39 && kind <= 42)) {  // 1 x 1: a path of one point
      fail.DestRect[4] = fail.DestRect[5] = 1;
    } else if ((kind >= 43 && kind <= 47) || (kind >= 93 && kind <= 97)) {
      fail.Points = kind >= 93 ? twoOff : twoSame;
    } else if ((kind >= 68 && kind <= 87) || kind >= 118) {  // radii the point set refuses
      fail.Radius[0] = fail.Radius[1] = 70000;
      fail.DestRect[4] = fail.DestRect[5] = 140000;
    } else if (kind >= 88 && kind <= 92) {
      fail.DestRect[0] = fail.DestRect[1] = 200;
    } else {  // circles and ellipses: only an empty temporary surface fails...
      fail.DestRect[0] = fail.DestRect[1] = 200;
      fails = blend;
      if (kind == 59 || kind == 109) {  // ...or a flat ellipse of the Pixel rectangle form
        fail.DestRect[0] = fail.DestRect[1] = 10;
        fail.DestRect[4] = 8;
        fail.DestRect[5] = 0;
        fails = true;
      }
    }
    auto u = MakeTarget(64, 64);
    EXPECT_EQ(Run(*u, fail), !fails);
    if (!fails) {
      EXPECT_EQ(printed, "");
      continue;
    }
    // Every failure message starts with the same prefix, ends with a newline and has no unfilled
    // '%' left.
    EXPECT_EQ(printed.rfind("【構築手順】", 0), 0u) << printed;
    EXPECT_EQ(printed.back(), '\n');
    EXPECT_EQ(printed.find('%'), std::string::npos) << printed;
    (void)inRect;
  }
}

TEST_F(ShapeSteps, MessagesOfTheShapeFamilies) {
  auto t = MakeTarget(64, 64);
  ps::SShapeStep arc = ShapeStepOfKind(69);
  arc.DestRect[0] = 1, arc.DestRect[1] = 2, arc.DestRect[4] = 0, arc.DestRect[5] = 7;
  arc.ArcAngles[0] = -30, arc.ArcAngles[1] = 400;
  arc.Color1[0] = 10, arc.Color1[1] = 20, arc.Color1[2] = 30;
  arc.LineWidth = 5, arc.Rounding[0] = true, arc.RotationAngle = 45;
  // A zero width makes the arc fail. The message still prints both angles unchanged, -30 and 400.
  EXPECT_FALSE(Run(*t, arc));
  EXPECT_EQ(printed,
            "【構築手順】円弧描画：矩形指定（ピクセル）に失敗しました。Ｘ：1 Ｙ：2 幅：0 高さ：7 開始角度：-30 "
            "移動角度：400 Ｒ：10 Ｇ：20 Ｂ：30 線幅：5 丸め：1 角度：45\n");
  ps::SShapeStep sector = arc;
  sector.Command = 86;
  sector.Radius[0] = sector.Radius[1] = 70000;
  sector.Color1[3] = 99;
  EXPECT_FALSE(Run(*t, sector));
  EXPECT_EQ(printed,
            "【構築手順】扇形描画（アルファブレンド）に失敗しました。Ｘ：1 Ｙ：2 長径：70000 短径：70000 開始角度：-30 "
            "移動角度：400 Ｒ：10 Ｇ：20 Ｂ：30 Ａ：99 線幅：5 角度：45\n");
  ps::SShapeStep polygon = ShapeStepOfKind(95);
  // Five values give only two vertices, so the message reports a vertex count of 2.
  points = {0, 0, 5, 5, 7};  // the odd value is left out
  polygon.Points = points;
  polygon.Color1[3] = 12;
  polygon.RotationAngle = 7;
  EXPECT_FALSE(Run(*t, polygon));
  EXPECT_EQ(printed, "【構築手順】多角形塗りつぶし（アルファのみ）に失敗しました。頂点数：2 Ａ：12 丸め：0 角度：7\n");
  ps::SShapeStep circle = ShapeStepOfKind(104);
  circle.DestRect[0] = circle.DestRect[1] = -50;
  circle.Radius[0] = 3;
  EXPECT_FALSE(Run(*t, circle));
  EXPECT_EQ(printed,
            "【構築手順】円塗りつぶし（ブレンド）に失敗しました。Ｘ：-50 Ｙ：-50 半径：3 Ｒ：255 Ｇ：255 Ｂ：255 "
            "Ａ：255\n");
  // The same off-surface circle as kind 98 succeeds and prints nothing.
  circle.Command = 98;
  EXPECT_TRUE(Run(*t, circle));
  EXPECT_EQ(printed, "");
}

TEST_F(ShapeSteps, CircleAndEllipseForms) {
  auto picture = [this](ps::SShapeStep s, bool wantOk = true) {
    auto t = MakeTarget(40, 40);
    FillTarget(*t, 0, 0, 0, 255);
    EXPECT_EQ(Run(*t, s), wantOk) << s.Command;
    return Picture(*t);
  };
  ps::SShapeStep inRect = ShapeStepOfKind(49);
  inRect.DestRect[4] = 10, inRect.DestRect[5] = 4;
  inRect.LineWidth = 1;
  auto t = MakeTarget(40, 40);
  FillTarget(*t, 0, 0, 0, 255);
  ASSERT_TRUE(Run(*t, inRect));
  ps::CPixelBounds box;
  for (const auto& [xy, p] : Changed(*t, {0, 0, 0, 255}))
    box.Include(xy.first, xy.second);
  // A 10 x 4 box at the origin draws a circle of radius 5 about (5.5, 5.5). Its changed pixels
  // span (0, 0, 12, 12).
  EXPECT_EQ(box.ClipToSize(40, 40), common::CRect(0, 0, 12, 12));  // radius 5 about (5.5, 5.5)
  // One side 0: a circle of the other side; the other forms skip.
  inRect.DestRect[4] = 0, inRect.DestRect[5] = 8;
  ps::SShapeStep byRadius = ShapeStepOfKind(48);
  byRadius.DestRect[0] = byRadius.DestRect[1] = 4;
  byRadius.Radius[0] = 4;
  byRadius.LineWidth = 1;
  // With one side 0, kind 49 draws the same pixels as a radius-4 circle at (4, 4). Kind 51 with
  // the same values draws nothing, matching a failed step.
  EXPECT_EQ(picture(inRect), picture(byRadius));
  inRect.Command = 51;
  EXPECT_EQ(picture(inRect), picture(ShapeStepOfKind(-1), false));
  ps::SShapeStep ellipse = ShapeStepOfKind(108);  // equal radii: the circle, the angle unused
  ellipse.DestRect[0] = ellipse.DestRect[1] = 12;
  ellipse.Radius[0] = ellipse.Radius[1] = 5;
  ellipse.RotationAngle = 30;
  ps::SShapeStep circle = ShapeStepOfKind(98);
  circle.DestRect[0] = circle.DestRect[1] = 12;
  circle.Radius[0] = 5;
  EXPECT_EQ(picture(ellipse), picture(circle));
  // 20 x 10 and 20 x -3 at (0, 0): radius 10 about (10.5, 10.5).
  ps::SShapeStep fillInRect = ShapeStepOfKind(99);
  fillInRect.DestRect[4] = 20, fillInRect.DestRect[5] = 10;
  circle.DestRect[0] = circle.DestRect[1] = 10;
  circle.Radius[0] = 10;
  // Boxes of 20 x 10 and 20 x -3 both match a radius-10 circle at (10, 10).
  EXPECT_EQ(picture(fillInRect), picture(circle));
  fillInRect.DestRect[5] = -3;
  EXPECT_EQ(picture(fillInRect), picture(circle));
  ps::SShapeStep flat = ShapeStepOfKind(111);
  flat.DestRect[4] = 10;
  // A box with a height of 0 makes kind 111 draw nothing.
  EXPECT_EQ(picture(flat), picture(ShapeStepOfKind(-1), false));
  auto pixelOnly = MakeTarget(20, 20, false);
  ps::SShapeStep alphaCircle = ShapeStepOfKind(52);
  alphaCircle.Radius[0] = 5;
  EXPECT_FALSE(Run(*pixelOnly, alphaCircle));
  EXPECT_EQ(printed, "");
}

TEST_F(ShapeSteps, Fills) {
  auto t = MakeTarget(12, 10);
  FillTarget(*t, 0, 0, 0, 255);
  ps::SShapeStep rect = ShapeStepOfKind(88);
  rect.DestRect[0] = rect.DestRect[1] = 2;
  rect.DestRect[4] = 4, rect.DestRect[5] = 3;
  rect.Color1[1] = rect.Color1[2] = 0;
  ASSERT_TRUE(Run(*t, rect));
  // Edge pixels get part of the red (63 at the corner, 79 further along), while (4, 3) inside gets
  // all 255.
  EXPECT_EQ(At(*t, 2, 2), (Pixel{63, 0, 0, 255}));
  EXPECT_EQ(At(*t, 4, 3), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(At(*t, 6, 4), (Pixel{79, 0, 0, 255}));
  rect.DestRect[4] = 0;
  auto empty = MakeTarget(12, 10);
  // A zero width succeeds while leaving every pixel untouched.
  EXPECT_TRUE(Run(*empty, rect));
  EXPECT_TRUE(Changed(*empty, {0, 0, 0, 0}).empty());

  // A quarter below and right of the centre; a negative start draws nothing.
  auto quarter = MakeTarget(40, 40);
  ps::SShapeStep sector = ShapeStepOfKind(118);
  sector.DestRect[0] = sector.DestRect[1] = 20;
  sector.Radius[0] = sector.Radius[1] = 10;
  sector.ArcAngles[1] = 90;
  ASSERT_TRUE(Run(*quarter, sector));
  // A 0-to-90 sector centred at (20, 20) changes only pixels at or right of and below the centre.
  for (const auto& [xy, p] : Changed(*quarter, {0, 0, 0, 0})) {
    EXPECT_GE(xy.first, 20);
    EXPECT_GE(xy.second, 20);
  }
  EXPECT_EQ(At(*quarter, 25, 25)[0], 255);
  sector.ArcAngles[0] = -10;
  auto none = MakeTarget(40, 40);
  // A start angle of -10 draws nothing, yet the step still succeeds.
  EXPECT_TRUE(Run(*none, sector));
  EXPECT_TRUE(Changed(*none, {0, 0, 0, 0}).empty());

  // Blending a semi-transparent rectangle: once per pixel; AlphaBlend keeps
  // the larger alpha.
  auto under = MakeTarget(12, 10);
  FillTarget(*under, 0, 0, 255, 100);
  ps::SShapeStep blend = ShapeStepOfKind(91);
  blend.DestRect[4] = 8, blend.DestRect[5] = 8;
  blend.Color1[1] = blend.Color1[2] = 0;
  blend.Color1[3] = 128;
  ASSERT_TRUE(Run(*under, blend));
  // Kind 91 blends red at alpha 128 over blue once, giving 127, 0, 127, and keeps the old alpha of
  // 100.
  EXPECT_EQ(At(*under, 3, 3), (Pixel{127, 0, 127, 100}));
  blend.Command = 92;
  blend.Color1[3] = 200;
  ASSERT_TRUE(Run(*under, blend));
  // Kind 92 raises alpha to 200 inside its 8 x 8 box, while (10, 9) outside the box keeps 100.
  EXPECT_EQ(At(*under, 3, 3)[3], 200);
  EXPECT_EQ(At(*under, 10, 9)[3], 100);
}

}  // namespace
