// The surface, fill, gradient and filter steps on memory surfaces: what each
// kind writes, when it fails and what it prints.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "parts/construction/constructionprocess.h"
#include "parts/construction/constructionworker.h"
#include "parts/surface/spritesurface.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

using partsengine::CConstructionProcess;
using partsengine::CSpriteSurface;
using partstest::ToSJIS;

// Puts the origin in DestRect[0] and DestRect[1] and the size in DestRect[4] and DestRect[5],
// leaving the other rectangle slots at the step's defaults. At most four values of each colour
// list are copied: extra values are dropped, and missing ones keep whatever the default step
// holds.
CConstructionProcess SurfaceStepProcess(int kind, int x, int y, int w, int h, std::vector<int32_t> c1 = {},
                          std::vector<int32_t> c2 = {}) {
  CConstructionProcess s;
  s.Command = kind;
  s.DestRect[0] = x;
  s.DestRect[1] = y;
  s.DestRect[4] = w;
  s.DestRect[5] = h;
  for (size_t i = 0; i < c1.size() && i < 4; ++i)
    s.Color1[i] = c1[i];
  for (size_t i = 0; i < c2.size() && i < 4; ++i)
    s.Color2[i] = c2[i];
  return s;
}

class SurfaceSteps : public CGTest {
protected:
  // Runs a step the same way for every kind, by looking its Command up in the kind table. An
  // unknown kind records a test failure and returns false instead of calling through a null
  // function pointer.
  bool Run(CSpriteSurface& target, const CConstructionProcess& step) {
    const partsengine::ConstructionKindFunction f = partsengine::FindConstructionKind(step.Command);
    EXPECT_NE(f, nullptr) << step.Command;
    return f != nullptr && f(target, step);
  }
  // A 32 x 8 target of one colour, with or without alpha map.
  void Make(CSpriteSurface& t, Rgba colour, bool alpha = true) {
    // A fatal ASSERT here only returns from Make, not from the test, so a failed setup still lets
    // the calling test run on against that surface.
    if (alpha) {
      ASSERT_TRUE(t.CreateSurface(32, 8, colour[0], colour[1], colour[2], colour[3]));
    } else {
      ASSERT_TRUE(t.CreatePixelOnlySurface(32, 8));
      ASSERT_TRUE(t.FillRectWithAlpha(0, 0, 32, 8, colour[0], colour[1], colour[2], colour[3]));
    }
  }
  // Reads one pixel of the surface's texture as RGBA. Later tests compare this value against whole
  // Rgba values, alpha byte included.
  static Rgba At(CSpriteSurface& t, int x, int y) { return PixelOf(t.GetTexture().Get(), x, y); }
};

// Each case builds a fresh target, runs one step while output is captured, and then checks three
// things: the returned result, every listed pixel, and the printed text. That text must be either
// nothing or exactly the one expected message in its Shift JIS form.
TEST_F(SurfaceSteps, FillsFiltersAndGradients) {
  struct SCase {
    const char* what;
    CConstructionProcess step;
    Rgba before;
    bool alpha;
    bool result;
    std::vector<std::pair<std::pair<int, int>, Rgba>> pixels;
    const char* message;  // UTF-8, empty for none
  };
  // The rectangle at 100,100 with size 0 lies wholly off the 32 x 8 target. With Whole set the
  // fill still covers the entire surface, which is checked at the far corner, 31,7.
  CConstructionProcess whole = SurfaceStepProcess(3, 100, 100, 0, 0, {1, 2, 3});
  whole.Whole = true;
  // This is a vertical blur, kind 28, over a single pixel with radius 5. By the radius rule such a
  // run is left unchanged.
  CConstructionProcess blurNarrow = SurfaceStepProcess(28, 4, 0, 1, 1);
  blurNarrow.Blur = 5;
  // Worked numbers for the cases. Add gives 100 + 200 = 300, clamped to 255. Multiply gives 128 *
  // 200 / 255, about 100.4, which truncates to 100. Grayscale turns pure red into 76. A blend by
  // alpha 128 gives 128 red and 200 * 127 / 255, about 99.6, so 99 blue. Alpha 256 keeps its low
  // byte, 0. Alpha 400 fills as 255. A 4-row gradient from 0 to 255 gives 255 * i / 4, so 0, 63,
  // 127 and 191; the end colour itself is never reached. A gradient that hangs below the surface
  // writes its visible rows and then fails.
  const SCase cases[] = {
      {"add", SurfaceStepProcess(16, 0, 0, 1, 1, {200, 0, 0}), {100, 10, 10, 9}, true, true, {{{0, 0}, {255, 10, 10, 9}}}, ""},
      {"multiply", SurfaceStepProcess(17, 0, 0, 1, 1, {128, 255, 0}), {200, 200, 200, 9}, true, true,
       {{{0, 0}, {100, 200, 0, 9}}}, ""},
      {"grayscale", SurfaceStepProcess(15, 0, 0, 1, 1), {255, 0, 0, 9}, true, true, {{{0, 0}, {76, 76, 76, 9}}}, ""},
      {"fill clamps and prints the values as given", SurfaceStepProcess(3, 40, 0, 4, 4, {300, -5, 7}), {1, 1, 1, 9}, true, false,
       {}, "【構築手順】塗りつぶしに失敗しました。Ｘ：40 Ｙ：0 幅：4 高さ：4 Ｒ：300 Ｇ：-5 Ｂ：7\n"},
      {"fill clamps", SurfaceStepProcess(3, 0, 0, 2, 2, {300, -5, 7}), {1, 1, 1, 9}, true, true, {{{1, 1}, {255, 0, 7, 9}}}, ""},
      {"width -10 at x 20 fills 10..19", SurfaceStepProcess(3, 20, 0, -10, 1, {9, 9, 9}), {0, 0, 0, 1}, true, true,
       {{{9, 0}, {0, 0, 0, 1}}, {{10, 0}, {9, 9, 9, 1}}, {{19, 0}, {9, 9, 9, 1}}, {{20, 0}, {0, 0, 0, 1}}}, ""},
      {"whole ignores the rectangle", whole, {0, 0, 0, 1}, true, true, {{{31, 7}, {1, 2, 3, 1}}}, ""},
      {"blend fill", SurfaceStepProcess(4, 0, 0, 1, 1, {255, 0, 0, 128}), {0, 0, 200, 9}, true, true,
       {{{0, 0}, {128, 0, 99, 9}}}, ""},
      {"blend fill with A beyond the table", SurfaceStepProcess(4, 0, 0, 1, 1, {255, 0, 0, 9999}), {0, 0, 200, 9}, true, true,
       {{{0, 0}, {255, 0, 0, 9}}}, ""},
      {"alpha only: low 8 bits", SurfaceStepProcess(5, 0, 0, 1, 1, {0, 0, 0, 256}), {5, 5, 5, 9}, true, true,
       {{{0, 0}, {5, 5, 5, 0}}}, ""},
      {"alpha only without alpha map", SurfaceStepProcess(5, 0, 0, 1, 1, {0, 0, 0, 7}), {5, 5, 5, 9}, false, true,
       {{{0, 0}, {5, 5, 5, 9}}},
       "【構築手順】サーフェイスにアルファマップが含まれていません。\n手順をスキップします。Ｘ：0 Ｙ：0 幅：1 高さ：1 "
       "Ａ：7\n"},
      {"fill with alpha", SurfaceStepProcess(6, 0, 0, 1, 1, {1, 2, 3, 400}), {5, 5, 5, 9}, true, true, {{{0, 0}, {1, 2, 3, 255}}},
       ""},
      // The colour fill of a colour-only surface leaves its (unused) alpha byte at 255.
      {"fill with alpha without alpha map", SurfaceStepProcess(6, 0, 0, 1, 1, {1, 2, 3, 4}), {5, 5, 5, 9}, false, true,
       {{{0, 0}, {1, 2, 3, 255}}},
       "【構築手順】サーフェイスにアルファマップが含まれていません。\nＡ要素を無視してアルファ込み塗りつぶしを実行します。"
       "Ｘ：0 Ｙ：0 幅：1 高さ：1 Ｒ：1 Ｇ：2 Ｂ：3 Ａ：4\n"},
      {"gradient over 4 rows", SurfaceStepProcess(9, 0, 0, 1, 4, {0, 0, 0}, {255, 0, 0}), {9, 9, 9, 9}, true, true,
       {{{0, 0}, {0, 0, 0, 9}}, {{0, 1}, {63, 0, 0, 9}}, {{0, 2}, {127, 0, 0, 9}}, {{0, 3}, {191, 0, 0, 9}}}, ""},
      {"gradient of height 0", SurfaceStepProcess(9, 0, 0, 1, 0, {0, 0, 0}, {255, 0, 0}), {9, 9, 9, 9}, true, true, {}, ""},
      {"gradient hanging below the surface", SurfaceStepProcess(9, 0, 6, 1, 4, {0, 0, 0}, {255, 0, 0}), {9, 9, 9, 9}, true,
       false, {{{0, 6}, {0, 0, 0, 9}}, {{0, 7}, {63, 0, 0, 9}}},
       "【構築手順】グラデーションの書き込みに失敗しました。Ｘ：0 Ｙ：6 幅：1 高さ：4\n"},
      // Values whose products overflow 32 bits still ramp.
      {"gradient of huge values", SurfaceStepProcess(9, 0, 0, 1, 2, {INT_MIN + 1, 0, 0}, {INT_MAX, 0, 0}), {9, 9, 9, 9}, true,
       true, {{{0, 0}, {0, 0, 0, 9}}, {{0, 1}, {0, 0, 0, 9}}}, ""},
      {"alpha gradient down 2 rows", SurfaceStepProcess(25, 0, 0, 1, 2, {0, 0, 0, 255}, {0, 0, 0, 0}), {9, 9, 9, 255}, true, true,
       {{{0, 0}, {9, 9, 9, 255}}, {{0, 1}, {9, 9, 9, 128}}}, ""},
      {"alpha gradient across 2 columns", SurfaceStepProcess(26, 0, 0, 2, 1, {0, 0, 0, 255}, {0, 0, 0, 0}), {9, 9, 9, 255}, true,
       true, {{{0, 0}, {9, 9, 9, 255}}, {{1, 0}, {9, 9, 9, 128}}}, ""},
      {"alpha gradient off the surface", SurfaceStepProcess(26, 31, 0, 3, 1, {0, 0, 0, 255}, {0, 0, 0, 0}), {9, 9, 9, 255}, true,
       false, {{{31, 0}, {9, 9, 9, 255}}},
       "【構築手順】アルファマップグラデーションの書き込みに失敗しました。Ｘ：31 Ｙ：0 幅：3 高さ：1\n"},
      {"blur of a one-pixel run keeps it", blurNarrow, {9, 9, 9, 9}, true, true, {{{4, 0}, {9, 9, 9, 9}}}, ""},
      {"filter off the surface", SurfaceStepProcess(15, 32, 0, 1, 1), {9, 9, 9, 9}, true, false, {},
       "【構築手順】グレイスケールフィルタに失敗しました。Ｘ：32 Ｙ：0 幅：1 高さ：1\n"},
  };
  // The surface and the capture are rebuilt for every case, so no pixels or printed text carry
  // over from the case before.
  for (const SCase& c : cases) {
    CSpriteSurface t;
    Make(t, c.before, c.alpha);
    // The capture starts only after Make, so any output from creating the surface is never
    // compared.
    CDebugOutputCapture capture;
    EXPECT_EQ(Run(t, c.step), c.result) << c.what;
    for (const auto& [at, want] : c.pixels)
      EXPECT_EQ(At(t, at.first, at.second), want) << c.what << " at " << at.first << "," << at.second;
    const std::vector<std::string> texts = capture.Texts();
    // An empty message means the step must print nothing at all. Otherwise it must print exactly
    // one text and no more.
    if (*c.message == '\0')
      EXPECT_TRUE(texts.empty()) << c.what;
    else
      EXPECT_EQ(texts, std::vector<std::string>{ToSJIS(c.message)}) << c.what;
  }
}

// Radius 1 averages each pixel with its two neighbours. The lone 90 at x 4 becomes 30 at x 3, 4
// and 5, and x 6 stays 0. If the blur worked in place, x 5 would average an x 4 already turned to
// 30 and get (30 + 0 + 0) / 3 = 10. The 30 expected there shows that the values are read from a
// snapshot taken before the blur.
TEST_F(SurfaceSteps, BlurAveragesFromASnapshot) {
  CSpriteSurface t;
  Make(t, {0, 0, 0, 9});
  ASSERT_TRUE(t.FillRect(4, 0, 1, 1, 90, 90, 90));
  CConstructionProcess blur = SurfaceStepProcess(27, 0, 0, 32, 1);
  blur.Blur = 1;
  ASSERT_TRUE(Run(t, blur));
  EXPECT_EQ(At(t, 3, 0), (Rgba{30, 30, 30, 9}));
  EXPECT_EQ(At(t, 4, 0), (Rgba{30, 30, 30, 9}));
  EXPECT_EQ(At(t, 5, 0), (Rgba{30, 30, 30, 9}));
  EXPECT_EQ(At(t, 6, 0), (Rgba{0, 0, 0, 9}));
}

// The radius over short runs: below 1 it counts as 1, whatever the run's
// length; from half the run on it counts as that half minus 1.  The run is
// 0, 30, 90 (or 0, 90) from its start, and 0 around it.
TEST_F(SurfaceSteps, BlurRadiusOverShortRuns) {
  struct SCase {
    const char* what;
    int kind, length, radius;
    std::vector<int> after;
  };
  // Inside the run, neighbours past either end count as the end pixel. For 0, 30, 90 at radius 1
  // this gives (0+0+30)/3 = 10, (0+30+90)/3 = 40 and (30+90+90)/3 = 70. At radius 2 over the six
  // pixels the first one is (0+0+0+30+90)/5 = 24 and the fourth is (30+90*4)/5 = 78.
  const SCase cases[] = {
      {"blur radius 0 counts as 1", 27, 3, 0, {10, 40, 70}},
      {"negative radius over 3 rows", 28, 3, -5, {10, 40, 70}},
      {"radius 0 over 2 pixels", 27, 2, 0, {30, 60}},
      {"radius 0 over 2 rows", 28, 2, INT_MIN, {30, 60}},
      {"radius of half a 3-pixel run keeps it", 27, 3, 1, {0, 30, 90}},
      {"radius past a 6-pixel run is 2", 27, 6, 99, {24, 42, 60, 78, 90, 90}},
  };
  for (const SCase& c : cases) {
    CSpriteSurface t;
    Make(t, {0, 0, 0, 9});
    // Kind 28 runs down a column and kind 27 along a row. In both cases the run starts at pixel
    // (2, 1).
    const bool vertical = c.kind == 28;
    // Two-pixel runs use 0 and 90. Longer runs take the start of 0, 30, 90, 90, 90, 90.
    const std::vector<int> run = c.length == 2 ? std::vector<int>{0, 90} : std::vector<int>{0, 30, 90, 90, 90, 90};
    for (int i = 0; i < c.length; ++i)
      ASSERT_TRUE(t.FillRect(vertical ? 2 : 2 + i, vertical ? 1 + i : 1, 1, 1, run[size_t(i)], run[size_t(i)],
                             run[size_t(i)]));
    CConstructionProcess blur =
        SurfaceStepProcess(c.kind, 2, 1, vertical ? 1 : c.length, vertical ? c.length : 1);
    blur.Blur = c.radius;
    ASSERT_TRUE(Run(t, blur)) << c.what;
    for (int i = 0; i < c.length; ++i) {
      const uint8_t v = uint8_t(c.after[size_t(i)]);
      EXPECT_EQ(At(t, vertical ? 2 : 2 + i, vertical ? 1 + i : 1), (Rgba{v, v, v, 9})) << c.what << " at " << i;
    }
    // The pixel just before the run's start, (2, 0) for a column or (1, 1) for a row, must keep
    // its 0.
    EXPECT_EQ(At(t, vertical ? 2 : 1, vertical ? 0 : 1), (Rgba{0, 0, 0, 9})) << c.what << ": outside the run";
  }
}

TEST_F(SurfaceSteps, CreationStepsAndEmptyTargets) {
  CSpriteSurface t;
  // Kind 0 makes a surface with an alpha map and fills it with opaque black. Kind 1 then replaces
  // it with a 5 x 4 surface that has colour only.
  ASSERT_TRUE(Run(t, SurfaceStepProcess(0, 0, 0, 3, 2)));
  EXPECT_EQ(At(t, 2, 1), (Rgba{0, 0, 0, 255})) << "opaque black";
  EXPECT_TRUE(t.HasAlphaMap());
  ASSERT_TRUE(Run(t, SurfaceStepProcess(1, 0, 0, 5, 4)));
  EXPECT_FALSE(t.HasAlphaMap());
  EXPECT_EQ(t.GetWidth(), 5);

  CDebugOutputCapture capture;
  // A zero width fails, and the 5 x 4 surface made earlier is gone afterwards as well.
  EXPECT_FALSE(Run(t, SurfaceStepProcess(0, 0, 0, 0, 7)));
  EXPECT_FALSE(t.HasSprite()) << "a failed creation leaves the target empty";
  EXPECT_FALSE(Run(t, SurfaceStepProcess(0, 0, 0, 1 << 20, 1 << 20))) << "beyond the surface factory's cap";
  CConstructionProcess cg = SurfaceStepProcess(2, 0, 0, 0, 0);
  cg.CGName = "missing";
  EXPECT_FALSE(Run(t, cg));
  // Only texts that begin with the construction-step prefix are compared, so any other output
  // caught during these runs is ignored.
  std::vector<std::string> steps;
  for (const std::string& text : capture.Texts())
    if (text.rfind(ToSJIS("【構築手順】"), 0) == 0)
      steps.push_back(text);
  EXPECT_EQ(steps,
            (std::vector<std::string>{ToSJIS("【構築手順】サーフェイスの作成に失敗しました。幅：0 高さ：7\n"),
                                      ToSJIS("【構築手順】サーフェイスの作成に失敗しました。幅：1048576 高さ：1048576\n"),
                                      ToSJIS("【構築手順】ＣＧサーフェイスの作成に失敗しました。ＣＧ名：missing\n")}));
  capture.Clear();
  cg.CGName = "";
  // With the target now empty, every drawing kind listed below returns false without printing
  // anything.
  EXPECT_TRUE(Run(t, cg)) << "an empty name empties the target";
  for (int kind : {3, 4, 5, 6, 9, 15, 16, 17, 25, 26, 27, 28})
    EXPECT_FALSE(Run(t, SurfaceStepProcess(kind, 0, 0, 1, 1))) << kind;
  EXPECT_TRUE(capture.Texts().empty()) << "an empty target fails silently";
  cg.CGName = "abc";
  // A CG name that exists loads the fixture's picture, so the target takes that picture's width.
  ASSERT_TRUE(Run(t, cg));
  EXPECT_EQ(t.GetWidth(), pictures.abc.width);
}

}  // namespace
}  // namespace spritestest
