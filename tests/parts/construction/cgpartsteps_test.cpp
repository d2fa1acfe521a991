// The CG part steps on the fixture's CGs ("plain": 100 x 50, pixel (x, y)
// = Marker(x, y), opaque): what each kind cuts, scales and puts, and its
// failures.
#include <gtest/gtest.h>

#include <cstdlib>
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

// Builds a CG part step. The source values are copied into SourceRect as given, so an empty vector
// leaves it at its defaults. The four dest values go to DestRect slots 0 and 1 (position) and 4
// and 5 (size), and slots 2 and 3 keep their defaults.
CConstructionProcess Part(int kind, std::vector<int32_t> source, std::vector<int32_t> dest, uint8_t interp = 1,
                          const char* name = "plain") {
  CConstructionProcess s;
  s.Command = kind;
  s.CGName = name;
  std::copy(source.begin(), source.end(), s.SourceRect);
  s.DestRect[0] = dest[0];
  s.DestRect[1] = dest[1];
  s.DestRect[4] = dest[2];
  s.DestRect[5] = dest[3];
  s.InterpolationType = interp;
  return s;
}

class CGPartSteps : public CGTest {
protected:
  // Looks up the handler for the step's kind and calls it on the target; the result is whether
  // that handler succeeded.
  static bool Run(CSpriteSurface& t, const CConstructionProcess& s) {
    return partsengine::FindConstructionKind(s.Command)(t, s);
  }
  static Rgba At(CSpriteSurface& t, int x, int y) { return PixelOf(t.GetTexture().Get(), x, y); }
  // A blend by alpha 255 lands within 1 of the source colour.
  static ::testing::AssertionResult Blended(CSpriteSurface& t, int x, int y, Rgba want) {
    const Rgba p = At(t, x, y);
    for (int k = 0; k < 3; ++k)
      if (std::abs(int(p[k]) - int(want[k])) > 1)
        return ::testing::AssertionFailure() << x << "," << y << ": " << int(p[0]) << "," << int(p[1]) << ","
                                             << int(p[2]);
    return ::testing::AssertionSuccess();
  }
  // The first column, from the left, whose pixel in row y is still the fill.
  static int FirstUntouched(CSpriteSurface& t, int y, Rgba fill) {
    for (int x = 0; x < t.GetWidth(); ++x)
      if (At(t, x, y) == fill)
        return x;
    // No column in the row still holds the fill, so a row covered to its edge reports the full
    // width.
    return t.GetWidth();
  }
};

TEST_F(CGPartSteps, CutsScalesAndPuts) {
  // Alpha 40 keeps the fill apart from the opaque markers, so an exact match means the pixel was
  // never written.
  constexpr Rgba kFill{1, 2, 3, 40};
  // Unscaled: the cut is the larger of source and destination sizes.
  CSpriteSurface t;
  ASSERT_TRUE(t.CreateSurface(200, 100, kFill[0], kFill[1], kFill[2], kFill[3]));
  // The source asks for 64 rows from row 20, but the CG is 50 high, so only rows 20..49 (30 rows)
  // are cut. The zero destination size leaves the source size in force.
  ASSERT_TRUE(Run(t, Part(12, {10, 20, 64, 64}, {0, 0, 0, 0})));
  EXPECT_EQ(At(t, 0, 0), Marker(10, 20));
  // 10 + 63 = 73 and 20 + 29 = 49: the last copied row is the CG's last row.
  EXPECT_EQ(At(t, 63, 29), Marker(73, 49)) << "cut at the CG's bottom";
  EXPECT_EQ(FirstUntouched(t, 0, kFill), 64);
  CSpriteSurface wide;
  ASSERT_TRUE(wide.CreateSurface(200, 100, kFill[0], kFill[1], kFill[2], kFill[3]));
  // The destination width of 100 beats the source's 64, so CG columns 0..99 land at x 5..104. The
  // height of 4 comes from the source.
  ASSERT_TRUE(Run(wide, Part(12, {0, 0, 64, 4}, {5, 0, 100, 0})));
  EXPECT_EQ(At(wide, 5 + 99, 0), Marker(99, 0));
  EXPECT_EQ(At(wide, 4, 0), kFill);
  EXPECT_EQ(At(wide, 5, 3), Marker(0, 3));
  EXPECT_EQ(At(wide, 5 + 100, 0), kFill);
  EXPECT_EQ(At(wide, 5, 4), kFill) << "four rows high";

  // Scaled: sampling doubles each pixel; interpolation 0 puts it unscaled.
  CSpriteSurface scaled;
  ASSERT_TRUE(scaled.CreateSurface(40, 40, kFill[0], kFill[1], kFill[2], kFill[3]));
  // A 4 x 4 source into 8 x 8 at (2, 2): each source pixel covers a 2 x 2 block, so (2, 2) and (3,
  // 3) both hold Marker(0, 0), and (9, 9) holds Marker(3, 3).
  ASSERT_TRUE(Run(scaled, Part(14, {0, 0, 4, 4}, {2, 2, 8, 8}, 1)));
  EXPECT_EQ(At(scaled, 2, 2), Marker(0, 0));
  EXPECT_EQ(At(scaled, 3, 3), Marker(0, 0));
  EXPECT_EQ(At(scaled, 4, 2), Marker(1, 0));
  EXPECT_EQ(At(scaled, 9, 9), Marker(3, 3));
  // With interpolation 0 the 4 x 4 source lands at its own size at (20, 20), covering 20..23 only.
  ASSERT_TRUE(Run(scaled, Part(13, {0, 0, 4, 4}, {20, 20, 8, 8}, 0)));
  EXPECT_TRUE(Blended(scaled, 23, 23, Marker(3, 3)));
  EXPECT_EQ(At(scaled, 24, 24), kFill) << "at its own size";
  ASSERT_TRUE(Run(scaled, Part(20, {0, 0, 4, 4}, {30, 30, 8, 8}, 2)));

  // Alpha paint changes only alpha; copy onto a colour-only target only colour.
  CSpriteSurface paint;
  ASSERT_TRUE(paint.CreateSurface(8, 8, kFill[0], kFill[1], kFill[2], kFill[3]));
  // The markers are opaque, so the alpha becomes 255 while the colour keeps the fill's 1, 2, 3.
  ASSERT_TRUE(Run(paint, Part(21, {0, 0, 2, 2}, {0, 0, 0, 0})));
  EXPECT_EQ(At(paint, 1, 1), (Rgba{1, 2, 3, 255}));
  // Blends the single source pixel (3, 3) onto (5, 5). The result's alpha is the larger of the
  // fill's 40 and the marker's 255.
  ASSERT_TRUE(Run(paint, Part(19, {3, 3, 1, 1}, {5, 5, 0, 0})));
  EXPECT_TRUE(Blended(paint, 5, 5, Marker(3, 3)));
  EXPECT_EQ(At(paint, 5, 5)[3], 255) << "the larger alpha";
  CSpriteSurface colourOnly;
  ASSERT_TRUE(colourOnly.CreatePixelOnlySurface(8, 8));
  ASSERT_TRUE(Run(colourOnly, Part(12, {2, 2, 2, 2}, {0, 0, 0, 0})));
  const Rgba copied = At(colourOnly, 0, 0);
  // Alpha is left out of the check, since this target keeps colour only.
  EXPECT_EQ((std::vector<int>{copied[0], copied[1], copied[2]}), (std::vector<int>{2, 2, 200}));

  // The whole CG blended at a position.
  CSpriteSurface whole;
  ASSERT_TRUE(whole.CreateSurface(8, 4, 0, 0, 0, 255));
  // Kind 29 uses no source rectangle; the whole CG "abc" is placed with its top left at (4, 1).
  CConstructionProcess blend = Part(29, {}, {4, 1, 0, 0}, 1, "abc");
  ASSERT_TRUE(Run(whole, blend));
  EXPECT_TRUE(Blended(whole, 4, 1, kRed));
  EXPECT_TRUE(Blended(whole, 6, 1, kBlue));
  // Column 7 is still black, so the CG ends before it.
  EXPECT_EQ(At(whole, 7, 1), (Rgba{0, 0, 0, 255}));
}

TEST_F(CGPartSteps, FailuresPrintTheRecordsValues) {
  CSpriteSurface t;
  ASSERT_TRUE(t.CreateSurface(20, 20, 9, 9, 9, 9));
  CDebugOutputCapture capture;
  // Keeps only the captured texts that begin with the step prefix; rfind at position 0 acts as a
  // starts-with test.
  auto steps = [&capture] {
    std::vector<std::string> out;
    for (const std::string& text : capture.Texts())
      if (text.rfind(ToSJIS("【構築手順】"), 0) == 0)
        out.push_back(text);
    return out;
  };
  // The zero destination width makes the scaled copy fail. The printed line carries the record's
  // source and destination values in the order 0 0 4 4, then 1 2 0 5.
  EXPECT_FALSE(Run(t, Part(14, {0, 0, 4, 4}, {1, 2, 0, 5}, 1)));
  EXPECT_EQ(steps(), std::vector<std::string>{ToSJIS(
                         "【構築手順】ＣＧ部分拡大縮小コピーに失敗しました。切り取りＸ：0 切り取りＹ：0 切り取り幅：4 "
                         "切り取り高さ：4 貼り付けＸ：1 貼り付けＹ：2 貼り付け幅：0 貼り付け高さ：5\n")});
  capture.Clear();
  // Snapshot of row 0: 20 pixels of 4 bytes each.
  const std::string before(reinterpret_cast<const char*>(t.GetTexture()->GetPixelAddress(0, 0)), 20 * 4);
  EXPECT_FALSE(Run(t, Part(11, {0, 0, 4, 4}, {0, 0, 0, 0}, 1, "missing")));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.GetTexture()->GetPixelAddress(0, 0)), 20 * 4), before);
  // x 30 lies outside the 20-wide target.
  EXPECT_FALSE(Run(t, Part(11, {0, 0, 4, 4}, {30, 0, 0, 0})));
  EXPECT_FALSE(Run(t, Part(29, {}, {1, 2, 0, 0}, 1, "missing")));
  const std::vector<std::string> printed = steps();
  // One printed line for each of the three failures; the third is the blend, which gives only its
  // position.
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[2], ToSJIS("【構築手順】ＣＧブレンドに失敗しました。貼り付けＸ：1 貼り付けＹ：2\n"));
  capture.Clear();
  CSpriteSurface empty;
  // This surface was never created. Every kind fails on it without printing anything.
  for (int kind : {11, 12, 13, 14, 19, 20, 21, 22, 29})
    EXPECT_FALSE(Run(empty, Part(kind, {0, 0, 4, 4}, {0, 0, 4, 4}))) << kind;
  EXPECT_TRUE(steps().empty()) << "an empty target fails silently";
}

}  // namespace
}  // namespace spritestest
