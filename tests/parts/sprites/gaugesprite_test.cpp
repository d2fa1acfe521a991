// The gauge sprites: the cut of either axis in either direction, the
// numbers that show all or nothing, the dirty rules, hits on the shown part
// only, the save block, the dump and the EX form.
#include "parts/sprites/gaugesprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/parts/sprites/texttestsupport.h"
#include "tests/support/spriteblockwriter.h"

namespace spritestest {
namespace {

using partsengine::CGaugeSprite;
using partsengine::CHGaugeSprite;
using partsengine::CVGaugeSprite;
using partstest::ToSJIS;
using texttest::BoxText;
using texttest::ScreenBox;

// Two marker pictures, "wide" at 200 by 20 and "tall" at 20 by 200, give each axis room for a
// visible cut.
class GaugeSprite : public CGTest {
protected:
  void SetUp() override {
    CGTest::SetUp();
    archive->Put("wide", imagewriters::WriteQNT(MakePicture(200, 20, Marker), true, true));
    archive->Put("tall", imagewriters::WriteQNT(MakePicture(20, 200, Marker), true, true));
  }
};

// The shown length is the image's length times numerator over denominator, truncated: 30 of 100 on
// 200 pixels shows 60, and 1 of 3 on the 100-wide "plain" shows 33. A horizontal gauge grows from
// the left and a vertical one from the bottom; reversing flips the end.
TEST_F(GaugeSprite, TheNumbersCutTheImageFromOneEnd) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct SCase {
    const char* what;
    bool vertical;
    const char* cg;
    float numerator, denominator;
    bool reverse;
    const char* box;  // on screen, the parts at (0, 0); "" hidden
    float u0, v0;     // the first texel shown
  };
  // Fractions of 1 or more, and denominators that are zero, negative or NaN, show the whole image;
  // numerators of zero or less, or NaN, hide it. The huge cases divide before scaling: 1e38 times
  // 200 would overflow, yet a third of 200 still gives 66, and 3·2^125 over 2^127 is 0.75, so 150
  // pixels kept at the right start at texel 50.
  const SCase cases[] = {
      {"30 of 100", false, "wide", 30, 100, false, "(0, 0)-(60, 20)", 0, 0},
      {"30 of 100 reversed", false, "wide", 30, 100, true, "(140, 0)-(200, 20)", 140, 0},
      {"vertical 30 of 100", true, "tall", 30, 100, false, "(0, 140)-(20, 200)", 0, 140},
      {"vertical reversed", true, "tall", 30, 100, true, "(0, 0)-(20, 60)", 0, 0},
      {"1 of 3 truncates", false, "plain", 1, 3, false, "(0, 0)-(33, 50)", 0, 0},
      {"full", false, "wide", 100, 100, true, "(0, 0)-(200, 20)", 0, 0},
      {"over", true, "tall", 150, 100, false, "(0, 0)-(20, 200)", 0, 0},
      {"denominator 0", false, "wide", 7, 0, true, "(0, 0)-(200, 20)", 0, 0},
      {"negative denominator", true, "tall", 7, -1, false, "(0, 0)-(20, 200)", 0, 0},
      {"NaN denominator", false, "wide", 7, nan, false, "(0, 0)-(200, 20)", 0, 0},
      {"zero", false, "wide", 0, 100, false, "", 0, 0},
      {"negative", true, "tall", -5, 100, true, "", 0, 0},
      {"NaN numerator", false, "wide", nan, 100, false, "", 0, 0},
      // Products past the float range still cut by the fraction.
      {"huge 1 of 3", false, "wide", 1e38f, 3e38f, false, "(0, 0)-(66, 20)", 0, 0},
      {"huge 3 of 4 reversed", false, "wide", 0x3p125f, 0x1p127f, true, "(50, 0)-(200, 20)", 50, 0},
      {"huge vertical", true, "tall", 0x1p126f, 0x1p127f, false, "(0, 100)-(20, 200)", 0, 100},
      {"infinite denominator", false, "wide", 1e38f, inf, false, "", 0, 0},
      {"infinite of infinite", false, "wide", inf, inf, false, "(0, 0)-(200, 20)", 0, 0},
  };
  for (const SCase& c : cases) {
    std::unique_ptr<CGaugeSprite> gauge;
    if (c.vertical)
      gauge = std::make_unique<CVGaugeSprite>();
    else
      gauge = std::make_unique<CHGaugeSprite>();
    ASSERT_TRUE(gauge->SetCGName(c.cg)) << c.what;
    gauge->SetValue(c.numerator, c.denominator);
    gauge->SetReverse(c.reverse);
    partsengine::SPartsDrawState state = StateAt(0, 0);
    gauge->ApplyDrawState(state);
    const chipmunk::CSprite& record = *gauge->Surface().GetSprite();
    // Hidden cases are checked only through the engine sprite's visible flag.
    EXPECT_EQ(record.visible, *c.box != '\0') << c.what;
    // The full gauge's size, whatever is shown.
    EXPECT_EQ(gauge->GetWidth(), c.vertical ? 20 : (std::string(c.cg) == "plain" ? 100 : 200)) << c.what;
    if (*c.box == '\0')
      continue;
    EXPECT_EQ(BoxText(ScreenBox(gauge->Surface())), c.box) << c.what;
    EXPECT_EQ(record.texels[0], c.u0) << c.what;
    EXPECT_EQ(record.texels[1], c.v0) << c.what;
  }
  // The two directions report different type codes.
  EXPECT_EQ(CHGaugeSprite().GetType(), 20);
  EXPECT_EQ(CVGaugeSprite().GetType(), 21);
}

TEST_F(GaugeSprite, SettersMarkDirtyOnlyOnChangeAndOnlyTheShownPartIsHit) {
  CHGaugeSprite gauge;
  // The defaults are 100 over 100, so the "same numbers" case below stays clean.
  EXPECT_EQ(gauge.GetNumerator(), 100.0f);
  EXPECT_EQ(gauge.GetDenominator(), 100.0f);
  ASSERT_TRUE(gauge.SetCGName("wide"));
  // A CG the archive lacks is refused, and the earlier name is kept.
  EXPECT_FALSE(gauge.SetCGName("missing"));
  EXPECT_EQ(gauge.GetCGName(), "wide");
  struct SCase {
    const char* what;
    std::function<void(CGaugeSprite&)> change;
    bool dirty;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const SCase cases[] = {
      {"same numbers", [](CGaugeSprite& g) { g.SetValue(100, 100); }, false},
      {"new numerator", [](CGaugeSprite& g) { g.SetValue(50, 100); }, true},
      {"NaN", [nan](CGaugeSprite& g) { g.SetValue(nan, 100); }, true},
      {"NaN again", [nan](CGaugeSprite& g) { g.SetValue(nan, 100); }, true},
      {"same flag", [](CGaugeSprite& g) { g.SetReverse(false); }, false},
      {"same area", [](CGaugeSprite& g) { g.SetSurfaceArea(0, 0, 0, 0); }, false},
      {"negative area", [](CGaugeSprite& g) { g.SetSurfaceArea(-1, 0, 0, 0); }, true},
      {"same CG", [](CGaugeSprite& g) { EXPECT_TRUE(g.SetCGName("wide")); }, false},
  };
  for (const SCase& c : cases) {
    // Clearing first lets each case measure only its own setter.
    gauge.ClearDirty();
    c.change(gauge);
    EXPECT_EQ(gauge.IsDirty(), c.dirty) << c.what;
  }
  gauge.SetSurfaceArea(0, 0, 0, 0);
  gauge.SetValue(30, 100);
  // Only the shown part hits: 30 of 100 shows x 0 to 60, so x 100 misses even though it lies
  // inside the full image.
  EXPECT_TRUE(gauge.HitTest(30, 10, StateAt(0, 0), false));
  EXPECT_FALSE(gauge.HitTest(100, 10, StateAt(0, 0), false)) << "past the cut";
  gauge.SetReverse(true);
  // Reversed, the shown part is x 140 to 200.
  EXPECT_TRUE(gauge.HitTest(150, 10, StateAt(0, 0), true));
  EXPECT_FALSE(gauge.HitTest(30, 10, StateAt(0, 0), true));
}

TEST_F(GaugeSprite, SaveBlockDumpAndEX) {
  CVGaugeSprite gauge;
  ASSERT_TRUE(gauge.SetCGName("tall"));
  gauge.SetValue(25.5f, 80.0f);
  gauge.SetReverse(true);
  gauge.SetSurfaceArea(1, 2, 10, 100);
  fileimage::CFileImageMaker saved;
  gauge.Save(saved);
  const Bytes bytes = saved.GetBytes();
  // The size is 5 bytes for the name "tall", 4 for each of the two floats, 1 for the reverse flag
  // and 16 for the four area values.
  EXPECT_EQ(bytes.size(), 5u + 4 + 4 + 1 + 16);

  CVGaugeSprite loaded;
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  // The load must use every byte, and the loaded gauge must save to identical bytes.
  ASSERT_TRUE(loaded.Load(45, reader, false));
  EXPECT_TRUE(reader.IsAtEnd());
  fileimage::CFileImageMaker again;
  loaded.Save(again);
  EXPECT_EQ(again.GetBytes(), bytes);
  // The height of 100 is the area's last value, not the image's 200.
  EXPECT_EQ(loaded.GetHeight(), 100);
  // Cuts at nothing, just after the 5 name bytes, just after both floats at 13, and one byte short
  // of the end all fail.
  for (size_t cut : {size_t(0), size_t(5), size_t(13), bytes.size() - 1}) {
    CVGaugeSprite shorter;
    fileimage::CFileImageAnalyser r(bytes.data(), cut);
    EXPECT_FALSE(shorter.Load(45, r, false)) << cut;
  }
  // A CG that is gone fails the load.
  const int32_t noArea[4] = {0, 0, 0, 0};
  // An otherwise well-formed block naming a CG the archive lacks.
  const Bytes gone = spriteblockwriter::WriteGaugeBlock("gone", 1.0f, 1.0f, 0, noArea);
  CVGaugeSprite failing;
  fileimage::CFileImageAnalyser goneReader(gone.data(), gone.size());
  EXPECT_FALSE(failing.Load(45, goneReader, false));

  // Dump appends after what the string already holds and prefixes each line with the indent;
  // floats get six decimals.
  std::string dump = "G\r\n";
  ASSERT_TRUE(gauge.Dump("*\t", dump));
  EXPECT_EQ(dump, ToSJIS("G\r\n*\tＣＧ名 = \"tall\"\r\n*\t分母 = 80.000000\r\n*\t分子 = 25.500000\r\n*\t反転 = 1\r\n"
                         "*\tサーフェイスエリア = [1, 2, 10, 100]\r\n"));
  // The dump, read back as EX text and saved, gives the original bytes, so it carries every saved
  // field.
  const auto tree = partstest::ReadEXText(dump);
  ASSERT_TRUE(tree.IsNotNull());
  CVGaugeSprite read;
  ASSERT_TRUE(read.ReadEX(45, common::CEXTreeReader(tree->GetNode("G")), false));
  fileimage::CFileImageMaker readBytes;
  read.Save(readBytes);
  EXPECT_EQ(readBytes.GetBytes(), bytes);

  // Without the numbers the gauge shows its whole image.
  const auto bare = partstest::ReadEXText(ToSJIS("G\r\n*\tＣＧ名 = \"tall\"\r\n"));
  ASSERT_TRUE(bare.IsNotNull());
  CVGaugeSprite whole;
  ASSERT_TRUE(whole.ReadEX(45, common::CEXTreeReader(bare->GetNode("G")), false));
  // A missing denominator reads as 0, not the default 100, and a zero denominator shows the whole
  // image.
  EXPECT_EQ(whole.GetDenominator(), 0.0f);
  partsengine::SPartsDrawState state = StateAt(0, 0);
  whole.ApplyDrawState(state);
  EXPECT_EQ(BoxText(ScreenBox(whole.Surface())), "(0, 0)-(20, 200)");
}

}  // namespace
}  // namespace spritestest
