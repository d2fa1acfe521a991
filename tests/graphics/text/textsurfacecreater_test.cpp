#include "graphics/text/textsurfacecreater.h"

#include <gtest/gtest.h>

#include "tests/graphics/text/textfixture.h"

namespace {

using fnawriter::SFont;
using fnawriter::SPack;
using fnawriter::SSize;
using textsurface::CTextSurfaceProperty;
using texttest::Alpha;
using texttest::ColourIs;
using texttest::kHiraganaA;
using texttest::Look;

class TextCreater : public texttest::CTextTest {
protected:
  void SetUp() override {
    CTextTest::SetUp();
    m_creater.SetSurfaceFactory(texttest::MakeFactory());
    m_creater.SetGraph(texttest::MakeGraph());
    m_creater.SetFontPackPath("testFont.fnl");
  }

  // A pack whose font 0 holds, at size value 64 (16 pixels), "A" as a box
  // 30 supersampled pixels wide inked over [8, 24) × [0, 16): target pixels
  // [2, 6) × [0, 4) of an 8 × 16 cell.
  void WriteBoxPack() {
    SPack pack;
    pack.fonts = {SFont{{SSize{64, {fnawriter::BoxGlyph(0x41, 30, 64, 8, 0, 24, 16)}}}}};
    WritePack("testFont.fnl", pack);
  }

  common::CInterfacePtr<ISurface> Draw(const CTextSurfaceProperty& look, const std::string& text) {
    return m_creater.CreateCharSurface(look, text);
  }

  static CTextSurfaceProperty Coloured(int32_t type, float weight, float edge) {
    CTextSurfaceProperty p;
    p.Construct(type, 16, 200, 100, 50, weight, edge, 10, 20, 30);
    return p;
  }

  textsurface::CTextSurfaceCreater m_creater;
};

TEST_F(TextCreater, SystemFontCharactersFillCellsByTheWidthRule) {
  struct SCase {
    std::string text;
    int32_t size;
    int32_t width, height;
  } cases[] = {{kHiraganaA, 16, 16, 16}, {texttest::kKanji, 24, 24, 24}, {"A", 16, 8, 16}, {"A", 15, 8, 15}};
  for (const SCase& c : cases) {
    auto surface = Draw(Look(0, c.size), c.text);
    ASSERT_TRUE(surface.IsNotNull()) << c.text;
    EXPECT_EQ(surface->GetWidth(), c.width);
    EXPECT_EQ(surface->GetHeight(), c.height);
    EXPECT_GT(texttest::CountInk(surface.Get()), c.size) << c.text;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        ASSERT_TRUE(ColourIs(surface.Get(), x, y, 255, 255, 255));
  }
  // Every type below 256 other than 1 to 3 is the gothic face; mincho differs.
  auto gothic = Draw(Look(0, 24), kHiraganaA);
  for (int32_t type : {4, 255, -7})
    EXPECT_TRUE(texttest::SamePixels(gothic.Get(), Draw(Look(type, 24), kHiraganaA).Get())) << type;
  EXPECT_FALSE(texttest::SamePixels(gothic.Get(), Draw(Look(1, 24), kHiraganaA).Get()));
  EXPECT_FALSE(texttest::SamePixels(gothic.Get(), Draw(Look(2, 24), "\x81\x5B").Get()));  // ー turned
}

TEST_F(TextCreater, MeasuredWidthsAreTheDrawnWidths) {
  struct SCase {
    std::string text;
    int32_t size;
    float weight, edge;
    int32_t width;
  } cases[] = {{"A", 16, 0, 0, 8},         {kHiraganaA, 24, 0, 1.0f, 26},
               {"A", 16, 0, 1.2f, 12},     {"A", 16, 1.5f, 0, 12},
               {kHiraganaA, 16, 3, 2, 22}, {"A", 4, 9, 0, 10},
               {kHiraganaA, 15, 0, 0, 15}, {"", 16, 1, 0, 2}};
  for (const SCase& c : cases) {
    int32_t width = -1;
    EXPECT_TRUE(m_creater.GetCharWidth(Look(0, c.size, c.weight, c.edge), c.text, width));
    EXPECT_EQ(width, c.width) << c.text << " " << c.size;
    auto surface = Draw(Look(0, c.size, c.weight, c.edge), c.text);
    ASSERT_TRUE(surface.IsNotNull());
    EXPECT_EQ(surface->GetWidth(), width);
  }
}

TEST_F(TextCreater, PlainWeightAndOutlineCompositions) {
  WriteBoxPack();
  const int32_t pack = textsurface::kFontTypeExternal;

  // Plain: the box exactly, in the font colour, from the top rows (the data
  // runs bottom-up).
  auto plain = Draw(Coloured(pack, 0, 0), "A");
  ASSERT_TRUE(plain.IsNotNull());
  ASSERT_EQ(plain->GetWidth(), 8);
  ASSERT_EQ(plain->GetHeight(), 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(Alpha(plain.Get(), x, y), x >= 2 && x < 6 && y < 4 ? 255 : 0) << x << "," << y;
      EXPECT_TRUE(ColourIs(plain.Get(), x, y, 200, 100, 50));
    }

  // Weight 1: the box grown by one pixel with rounded corners, margin 1.
  auto bold = Draw(Coloured(pack, 1.0f, 0), "A");
  ASSERT_EQ(bold->GetWidth(), 10);
  ASSERT_EQ(bold->GetHeight(), 18);
  EXPECT_EQ(Alpha(bold.Get(), 2, 3), 255);  // beside the box
  EXPECT_EQ(Alpha(bold.Get(), 4, 0), 255);  // above it
  EXPECT_EQ(Alpha(bold.Get(), 4, 5), 255);  // below it
  const uint8_t corner = Alpha(bold.Get(), 2, 0);
  EXPECT_GT(corner, 0);
  EXPECT_LT(corner, 255);
  EXPECT_EQ(Alpha(bold.Get(), 1, 3), 0);
  EXPECT_EQ(Alpha(bold.Get(), 4, 6), 0);
  EXPECT_TRUE(ColourIs(bold.Get(), 1, 3, 200, 100, 50));

  // Edge 2: edge colour around the glyph, the glyph in the font colour at (2, 2).
  auto outlined = Draw(Coloured(pack, 0, 2.0f), "A");
  ASSERT_EQ(outlined->GetWidth(), 12);
  ASSERT_EQ(outlined->GetHeight(), 20);
  for (int32_t x = 4; x < 8; ++x)
    for (int32_t y = 2; y < 6; ++y) {
      EXPECT_TRUE(ColourIs(outlined.Get(), x, y, 200, 100, 50)) << x << "," << y;
      EXPECT_EQ(Alpha(outlined.Get(), x, y), 255);
    }
  EXPECT_TRUE(ColourIs(outlined.Get(), 3, 3, 10, 20, 30));
  EXPECT_EQ(Alpha(outlined.Get(), 2, 3), 255);  // two pixels out: still edge
  EXPECT_EQ(Alpha(outlined.Get(), 1, 3), 0);
  EXPECT_TRUE(ColourIs(outlined.Get(), 4, 7, 10, 20, 30));
  EXPECT_EQ(Alpha(outlined.Get(), 4, 7), 255);
  EXPECT_EQ(Alpha(outlined.Get(), 4, 8), 0);

  // Edge 2 over weight 1: the thickened glyph sits at (1, 1) in the font colour.
  auto both = Draw(Coloured(pack, 1.0f, 2.0f), "A");
  ASSERT_EQ(both->GetWidth(), 12);
  EXPECT_TRUE(ColourIs(both.Get(), 3, 3, 200, 100, 50));
  EXPECT_TRUE(ColourIs(both.Get(), 2, 3, 10, 20, 30));
  EXPECT_EQ(Alpha(both.Get(), 2, 3), 255);

  // Edge 2 under weight 3: no outline at all, but the surface grows by 3.
  auto covered = Draw(Coloured(pack, 3.0f, 2.0f), "A");
  ASSERT_EQ(covered->GetWidth(), 14);
  ASSERT_EQ(covered->GetHeight(), 22);
  for (int32_t y = 0; y < 22; ++y)
    for (int32_t x = 0; x < 14; ++x)
      ASSERT_TRUE(ColourIs(covered.Get(), x, y, 200, 100, 50));
}

TEST_F(TextCreater, EmptyTextsAndMissingServices) {
  EXPECT_TRUE(Draw(Look(0, 16), "").IsNull());
  auto margin = Draw(Look(0, 16, 1.0f, 0), "");
  ASSERT_TRUE(margin.IsNotNull());
  EXPECT_EQ(margin->GetWidth(), 2);
  EXPECT_EQ(margin->GetHeight(), 2);
  EXPECT_EQ(texttest::CountInk(margin.Get()), 0);
  EXPECT_TRUE(Draw(Look(0, 16, 0, 1.0f), "").IsNull());
  WriteBoxPack();
  EXPECT_TRUE(Draw(Look(256, 16, 1.0f, 0), "").IsNull());
  // Sizes that cannot be drawn.
  EXPECT_TRUE(Draw(Look(0, 0), "A").IsNull());
  EXPECT_TRUE(Draw(Look(0, -16), "A").IsNull());
  EXPECT_TRUE(Draw(Look(0, 1 << 20), "A").IsNull());

  textsurface::CTextSurfaceCreater bare;
  EXPECT_TRUE(bare.CreateCharSurface(Look(0, 16), "A").IsNull());
  bare.SetSurfaceFactory(texttest::MakeFactory());
  EXPECT_TRUE(bare.CreateCharSurface(Look(0, 16), "A").IsNull());
  bare.SetGraph(texttest::MakeGraph());
  EXPECT_TRUE(bare.CreateCharSurface(Look(0, 16), "A").IsNotNull());
}

TEST_F(TextCreater, FontPackGlyphsWidthsAndBlankCells) {
  SPack pack;
  pack.fonts = {SFont{{SSize{64, {fnawriter::BoxGlyph(0x41, 30, 64, 8, 0, 24, 16), [] {
                                    auto g = fnawriter::SolidGlyph(0x42, 16, 64);
                                    g.packedLength = 1 << 20;  // runs past the end of the file
                                    return g;
                                  }(),
                                  fnawriter::SolidGlyph(0x40, 0, 64)}}}}};  // no width, no rows
  WritePack("testFont.fnl", pack);
  struct SCase {
    std::string text;
    int32_t size;
    bool exact;
    int32_t width;
  } cases[] = {
      {"A", 16, true, 8},   // ceil(30 / 4)
      {"A", 12, true, 6},   // trunc(48 / 64 × 30) = 22, ceil(22 / 4)
      {"A", 20, true, 10},  // the largest size: trunc(80 / 64 × 30) = 37
      {"B", 16, true, 4},   // widths come from the table alone, even for a glyph whose data is bad
      {"C", 16, false, 8}, {kHiraganaA, 16, false, 16}, {"AB", 16, false, 8},
  };
  for (const SCase& c : cases) {
    int32_t width = -1;
    EXPECT_EQ(m_creater.GetCharWidth(Look(256, c.size), c.text, width), c.exact) << c.text << " " << c.size;
    EXPECT_EQ(width, c.width) << c.text << " " << c.size;
  }
  // A glyph that cannot be read or is absent draws a blank cell.
  for (const std::string& text : {std::string("B"), std::string("C"), kHiraganaA}) {
    auto blank = Draw(Look(256, 16), text);
    ASSERT_TRUE(blank.IsNotNull()) << text;
    EXPECT_EQ(blank->GetWidth(), text.size() == 2 ? 16 : 8);
    EXPECT_EQ(texttest::CountInk(blank.Get()), 0);
  }
  // A glyph without width has nothing to copy, even as the first glyph a
  // creater draws (its glyph buffer still unmade): no ink, whatever cell.
  textsurface::CTextSurfaceCreater fresh;
  fresh.SetSurfaceFactory(texttest::MakeFactory());
  fresh.SetGraph(texttest::MakeGraph());
  fresh.SetFontPackPath("testFont.fnl");
  auto thin = fresh.CreateCharSurface(Look(256, 16), "@");
  if (thin.IsNotNull())
    EXPECT_EQ(texttest::CountInk(thin.Get()), 0);
  // Another font number, or no pack at all: blank cells and fallback widths.
  EXPECT_EQ(texttest::CountInk(Draw(Look(257, 16), "A").Get()), 0);
  textsurface::CTextSurfaceCreater nopack;
  nopack.SetSurfaceFactory(texttest::MakeFactory());
  nopack.SetGraph(texttest::MakeGraph());
  nopack.SetFontPackPath("absentFont.fnl");
  int32_t width = 0;
  EXPECT_FALSE(nopack.GetCharWidth(Look(256, 16, 0, 1.0f), "A", width));
  EXPECT_EQ(width, 10);
  auto blank = nopack.CreateCharSurface(Look(256, 16), "A");
  ASSERT_TRUE(blank.IsNotNull());
  EXPECT_EQ(blank->GetWidth(), 8);
}

TEST(DashBar, BarGeometryAfterDownsampling) {
  textsurface::CDashTextSurfaceCreater dash;
  dash.SetSurfaceFactory(texttest::MakeFactory());
  dash.SetGraph(texttest::MakeGraph());
  auto bar = dash.CreateSurface(32, 32, Look(0, 16));
  ASSERT_TRUE(bar.IsNotNull());
  ASSERT_EQ(bar->GetWidth(), 32);
  // Supersampled: 10 rows from row 59, columns 8 to 119.
  const textsurface::CSurface8bpp& glyph = dash.GetGlyphBitmap();
  EXPECT_EQ(glyph.GetUsedWidth(), 128);
  for (int32_t y : {58, 59, 68, 69})
    for (int32_t x : {7, 8, 119, 120})
      EXPECT_EQ(glyph.Row(y)[x], y >= 59 && y <= 68 && x >= 8 && x <= 119 ? 255 : 0) << x << "," << y;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const bool inColumns = x >= 2 && x <= 29;
      const int expected = !inColumns ? 0 : (y == 15 || y == 16) ? 255 : (y == 14 || y == 17) ? 63 : 0;
      EXPECT_EQ(Alpha(bar.Get(), x, y), expected) << x << "," << y;
    }
}

TEST(DashBar, MarginsAreNotCappedBySize) {
  textsurface::CDashTextSurfaceCreater dash;
  dash.SetSurfaceFactory(texttest::MakeFactory());
  dash.SetGraph(texttest::MakeGraph());
  // Weight 20 on a 4-pixel font: the bar's glyph area is 24 × 8.
  auto bar = dash.CreateSurface(64, 48, Look(0, 4, 20.0f, 0));
  ASSERT_TRUE(bar.IsNotNull());
  EXPECT_EQ(dash.GetGlyphBitmap().GetUsedWidth(), 96);
  EXPECT_EQ(dash.GetGlyphBitmap().GetUsedHeight(), 32);
  EXPECT_EQ(Alpha(bar.Get(), 32, 24), 255);
  EXPECT_EQ(Alpha(bar.Get(), 32, 2), 0);
  EXPECT_TRUE(dash.CreateSurface(30, 48, Look(0, 4, 20.0f, 0)).IsNull());
  EXPECT_TRUE(dash.CreateSurface(0, 0, Look(0, 16)).IsNull());
  EXPECT_TRUE(dash.CreateSurface(1 << 30, 2, Look(0, 16)).IsNull());
  textsurface::CDashTextSurfaceCreater bare;
  EXPECT_TRUE(bare.CreateSurface(32, 32, Look(0, 16)).IsNull());
}

}  // namespace
