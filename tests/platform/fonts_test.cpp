#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fontenv.h"

namespace {

// The ink's bounding box in a coverage raster: [left, right) × [top, bottom).
struct SInk {
  int left = 0, top = 0, right = 0, bottom = 0;
  int count = 0;
  bool Empty() const { return count == 0; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class FontRaster : public testing::Test {
protected:
  static constexpr int kEm = 96;

  void SetUp() override { fontenv::UseSystemFontConfig(); }

  // Draws the text into a raster twice the em each way, so ink outside the
  // em square shows instead of being clipped away.
  SInk Draw(const std::string& face, const std::string& text) {
    m_pixels.assign(size_t(kEm) * 2 * kEm * 2, 0);
    EXPECT_TRUE(m_raster.SelectFont(face, kEm)) << face;
    EXPECT_TRUE(m_raster.DrawText({m_pixels.data(), kEm * 2, kEm * 2, kEm * 2}, text));
    SInk ink{kEm * 2, kEm * 2, 0, 0, 0};
    for (int y = 0; y < kEm * 2; ++y)
      for (int x = 0; x < kEm * 2; ++x)
        if (m_pixels[size_t(y) * kEm * 2 + size_t(x)] != 0) {
          ink.left = std::min(ink.left, x);
          ink.right = std::max(ink.right, x + 1);
          ink.top = std::min(ink.top, y);
          ink.bottom = std::max(ink.bottom, y + 1);
          ++ink.count;
        }
    return ink;
  }

  platform::CFontRasterizer m_raster;
  std::vector<uint8_t> m_pixels;
};

TEST_F(FontRaster, SystemFacesResolveToTheInstalledJapaneseFaces) {
  struct SCase {
    const char* name;
    const char* family;
    bool vertical;
  } cases[] = {{"ＭＳ ゴシック", "IPAGothic", false},
               {"ＭＳ 明朝", "IPAMincho", false},
               {"@ＭＳ ゴシック", "IPAGothic", true},
               {"@ＭＳ 明朝", "IPAMincho", true}};
  for (const SCase& c : cases) {
    platform::SFontFaceInfo info;
    ASSERT_TRUE(platform::FindFontFace(c.name, info)) << c.name;
    EXPECT_EQ(info.family, c.family) << c.name;
    EXPECT_FALSE(info.fallback) << c.name;
    EXPECT_EQ(info.vertical, c.vertical) << c.name;
    EXPECT_FALSE(info.file.empty());
  }
  // A face nobody installed stands in with a Japanese face and says so.
  platform::SFontFaceInfo stand;
  ASSERT_TRUE(platform::FindFontFace("No Such Face Anywhere", stand));
  EXPECT_TRUE(stand.fallback);
  ASSERT_TRUE(m_raster.SelectFont("No Such Face Anywhere", kEm));
  EXPECT_FALSE(Draw("No Such Face Anywhere", "あ").Empty());
}

TEST_F(FontRaster, CharactersFillTheirEmCellWithoutSpillingOut) {
  for (const char* face : {"ＭＳ ゴシック", "ＭＳ 明朝"})
    for (const char* text : {"あ", "漢", "g", "A", "｜"}) {
      const SInk ink = Draw(face, text);
      const bool half = text[0] > 0 && text[0] < 0x7F;
      SCOPED_TRACE(std::string(face) + " " + text);
      ASSERT_FALSE(ink.Empty());
      EXPECT_GE(ink.left, 0);
      EXPECT_LE(ink.right, half ? kEm / 2 : kEm);
      EXPECT_LE(ink.bottom, kEm);
      // A glyph of real size, not a dot: at least a third of the em high.
      EXPECT_GE(ink.Height(), kEm / 3);
    }
  // The pen moves by each character's advance: two full-width characters
  // fill two cells.
  const SInk pair = Draw("ＭＳ ゴシック", "漢漢");
  EXPECT_GT(pair.right, kEm);
  EXPECT_LE(pair.right, 2 * kEm);
}

TEST_F(FontRaster, VerticalFormsTurnAndMoveTheMarksThatVerticalTextChanges) {
  // The long vowel mark lies flat across; its vertical form stands upright.
  const SInk flat = Draw("ＭＳ ゴシック", "ー");
  const SInk upright = Draw("@ＭＳ ゴシック", "ー");
  EXPECT_GT(flat.Width(), 3 * flat.Height());
  EXPECT_GT(upright.Height(), 3 * upright.Width());
  EXPECT_LE(upright.bottom, kEm);

  // The ideographic comma sits low left across, high right down.
  const SInk across = Draw("ＭＳ ゴシック", "、");
  const SInk down = Draw("@ＭＳ ゴシック", "、");
  EXPECT_LT(across.right, kEm / 2);
  EXPECT_GT(across.top, kEm / 2);
  EXPECT_GT(down.left, kEm / 2);
  EXPECT_LT(down.bottom, kEm / 2);

  // Small kana move an eighth of the em up and to the right.
  const SInk small = Draw("ＭＳ ゴシック", "ぁ");
  const SInk raised = Draw("@ＭＳ ゴシック", "ぁ");
  EXPECT_EQ(raised.left - small.left, kEm / 8);
  EXPECT_EQ(small.top - raised.top, kEm / 8);

  // Other characters stay upright inside the cell; half-width ones draw as
  // across.
  const SInk kanji = Draw("@ＭＳ 明朝", "漢");
  EXPECT_GE(kanji.left, 0);
  EXPECT_LE(kanji.right, kEm);
  EXPECT_LE(kanji.bottom, kEm);
  const SInk a = Draw("ＭＳ ゴシック", "A");
  const SInk aDown = Draw("@ＭＳ ゴシック", "A");
  EXPECT_EQ(a.left, aDown.left);
  EXPECT_EQ(a.top, aDown.top);
  EXPECT_EQ(a.count, aDown.count);
}

TEST_F(FontRaster, RefusesWhatItCannotDraw) {
  std::vector<uint8_t> pixels(16, 0);
  EXPECT_FALSE(m_raster.DrawText({pixels.data(), 4, 4, 4}, "A"));  // no font yet
  EXPECT_FALSE(m_raster.SelectFont("ＭＳ ゴシック", 0));
  EXPECT_FALSE(m_raster.SelectFont("ＭＳ ゴシック", platform::CFontRasterizer::kMaxEmPixels + 1));
  EXPECT_FALSE(m_raster.HasFont());
  ASSERT_TRUE(m_raster.SelectFont("ＭＳ ゴシック", 16));
  EXPECT_FALSE(m_raster.DrawText({nullptr, 4, 4, 4}, "A"));
  // Malformed UTF-8 and characters the face lacks draw nothing harmful.
  EXPECT_TRUE(m_raster.DrawText({pixels.data(), 4, 4, 4}, std::string("\xE3\x81", 2)));
  EXPECT_TRUE(m_raster.DrawText({pixels.data(), 4, 4, 4}, "\xF0\x9F\x98\x80"));
  EXPECT_TRUE(m_raster.DrawText({pixels.data(), 4, 4, 4}, std::string("\xFF\x80", 2)));
}

}  // namespace
