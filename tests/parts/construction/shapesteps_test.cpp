// The shape steps: guards, size tests, drawing modes and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "media/surface/surfacefactory.h"
#include "parts/construction/shapesteps.h"
#include "tests/parts/construction/shapetestsupport.h"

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

ps::SShapeStep Step(int kind) {
  ps::SShapeStep s;
  s.Command = kind;
  s.Color1[0] = s.Color1[1] = s.Color1[2] = s.Color1[3] = 255;
  return s;
}

ps::SShapeStep Line(int kind, int x1, int y1, int x2, int y2, int width, bool rounding = false) {
  ps::SShapeStep s = Step(kind);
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
  for (int kind : {-1, 0, 9, 11, 17, 19, 29, 128})
    EXPECT_EQ(ps::FindShapeStep(kind), nullptr) << kind;
  auto t = Picture32(0, 0, 0, 255);
  EXPECT_FALSE(Run(*t, Step(3)));
}

TEST_F(ShapeSteps, LinePixelWidthOne) {
  auto t = Picture32(0, 0, 0, 100);
  ASSERT_TRUE(Run(*t, Line(18, 2, 3, 20, 3, 1)));
  for (int x = 2; x <= 20; ++x)
    EXPECT_EQ(At(*t, x, 3), (Pixel{255, 255, 255, 100})) << x;
  EXPECT_EQ(Changed(*t, {0, 0, 0, 100}).size(), 19u);
  EXPECT_TRUE(printed.empty());
}

TEST_F(ShapeSteps, SilentFailuresAndSuccesses) {
  auto pixelOnly = Picture32(0, 0, 0, 0, false);
  EXPECT_FALSE(Run(*pixelOnly, Line(31, 1, 1, 9, 9, 3)));  // AlphaOnly without alpha map
  EXPECT_TRUE(printed.empty());
  ps::CSurfaceShapeTarget empty;
  EXPECT_FALSE(Run(empty, Line(18, 1, 1, 9, 9, 3)));
  EXPECT_FALSE(Run(empty, Line(32, 1, 1, 9, 9, 3)));
  EXPECT_TRUE(printed.empty());
  auto t = Picture32(0, 0, 0, 255);
  ps::SShapeStep polyline = Step(34);
  points = {5, 5};
  polyline.Points = points;
  EXPECT_FALSE(Run(*t, polyline));
  polyline.Command = 37;
  EXPECT_FALSE(Run(*t, polyline));
  ps::SShapeStep polygon = Step(43);
  polygon.Points = points;
  EXPECT_FALSE(Run(*t, polygon));
  EXPECT_TRUE(printed.empty());
  ps::SShapeStep rectangle = Step(10);
  rectangle.DestRect[4] = 0;
  rectangle.DestRect[5] = 5;
  EXPECT_TRUE(Run(*t, rectangle));
  rectangle.Command = 41;
  EXPECT_TRUE(Run(*t, rectangle));
  EXPECT_TRUE(printed.empty());
  EXPECT_TRUE(Changed(*t, {0, 0, 0, 255}).empty());
}

TEST_F(ShapeSteps, FailureMessages) {
  auto t = Picture32(0, 0, 0, 255);
  ps::SShapeStep rectangle = Step(10);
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

// Every kind formats every placeholder of its message when it fails.
TEST_F(ShapeSteps, EveryOutlineKindReportsItsValues) {
  for (int kind : {18, 30, 31, 32, 33, 34, 35, 36, 37, 38, 10, 39, 40, 41, 42, 43, 44, 45, 46, 47}) {
    auto t = Picture32(0, 0, 0, 255);
    ps::SShapeStep s = Line(kind, 5, 5, 5, 5, 4, true);  // a round-ended point: no outline
    points = {6, 6, 6, 6};                               // two equal points: a path of one
    s.Points = points;
    s.DestRect[4] = s.DestRect[5] = 1;                   // a rectangle of one point
    s.LineWidth = 4;
    EXPECT_FALSE(Run(*t, s)) << kind;
    const std::string literal = printed;
    EXPECT_EQ(literal.rfind("【構築手順】", 0), 0u) << kind;
    EXPECT_EQ(literal.back(), '\n') << kind;
    EXPECT_EQ(literal.find('%'), std::string::npos) << kind << literal;
    size_t fields = 0;
    for (size_t at = literal.find("："); at != std::string::npos; at = literal.find("：", at + 1))
      ++fields;
    EXPECT_GE(fields, 5u) << kind << literal;
  }
}

// A semi-transparent line over an opaque picture: each pixel blended once,
// even where the line's body and its round ends overlap.
TEST_F(ShapeSteps, BlendModes) {
  auto blend = Picture32(0, 0, 255, 255);
  ps::SShapeStep red = Line(32, 6, 10, 20, 10, 4, true);
  red.Color1[1] = red.Color1[2] = 0;
  red.Color1[3] = 128;
  ASSERT_TRUE(Run(*blend, red));
  EXPECT_EQ(At(*blend, 20, 10), (Pixel{127, 0, 127, 255}));  // body and end disc overlap
  EXPECT_EQ(At(*blend, 12, 10), (Pixel{127, 0, 127, 255}));
  EXPECT_EQ(At(*blend, 12, 3), (Pixel{0, 0, 255, 255}));
  auto alphaBlend = Picture32(0, 0, 255, 100);
  ps::SShapeStep s = Line(33, 6, 10, 20, 10, 4, true);
  s.Color1[3] = 200;
  ASSERT_TRUE(Run(*alphaBlend, s));
  EXPECT_EQ(At(*alphaBlend, 12, 10)[3], 200);
  EXPECT_EQ(At(*alphaBlend, 12, 3)[3], 100);
  auto keep = Picture32(0, 0, 255, 250);
  ASSERT_TRUE(Run(*keep, s));
  EXPECT_EQ(At(*keep, 12, 10)[3], 250);
}

TEST_F(ShapeSteps, PolylinesAndPolygons) {
  auto t = Picture32(0, 0, 0, 255);
  ps::SShapeStep polyline = Step(34);
  points = {2, 20, 20, 20};
  polyline.Points = points;
  polyline.LineWidth = 1;
  ASSERT_TRUE(Run(*t, polyline));
  EXPECT_EQ(Changed(*t, {0, 0, 0, 255}).size(), 19u);
  auto alpha = Picture32(10, 20, 30, 255);
  ps::SShapeStep polygon = Step(45);
  points = {4, 4, 20, 4, 20, 20};
  polygon.Points = points;
  polygon.Color1[3] = 60;
  polygon.LineWidth = 3;
  ASSERT_TRUE(Run(*alpha, polygon));
  const auto changed = Changed(*alpha, {10, 20, 30, 255});
  ASSERT_FALSE(changed.empty());
  for (const auto& [xy, p] : changed)
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(At(*alpha, 12, 4)[3], 60);
}

}  // namespace
