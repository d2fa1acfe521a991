#include "graphics/text/externalfont.h"

#include <gtest/gtest.h>

#include "graphics/text/fontpackformat.h"
#include "tests/graphics/text/textfixture.h"
#include "tests/support/largefiles.h"

namespace {

using fnawriter::SFont;
using fnawriter::SPack;
using fnawriter::SSize;
using textsurface::CExternalFontPack;
using textsurface::fontpack::GlyphIndexOfCode;

class FontPack : public texttest::CTextTest {
protected:
  // Opens a pack written from the description.
  bool OpenPack(const SPack& pack) {
    WritePack("pack.fnl", pack);
    return m_pack.Open("pack.fnl");
  }
  bool OpenBytes(const fnawriter::Bytes& bytes) {
    m_folder.WriteFile("pack.fnl", std::string(bytes.begin(), bytes.end()));
    return m_pack.Open("pack.fnl");
  }

  CExternalFontPack m_pack;
};

TEST(FontPackFormat, ShiftJisCodesMapToDenseIndices) {
  struct SCase {
    int32_t code;
    int32_t index;
  } cases[] = {
      {0x20, 0},
      {0x7E, 94},
      {0xA1, 95},
      {0xDF, 157},
      {0x8140, 158},
      {0x817E, 220},
      {0x8180, 221},
      {0x82A0, 441},
      {0x9FFC, 5985},
      {0xE040, 5986},
      {0xEFFC, 8993},
      // No glyph.
      {0x1F, -1},
      {0x7F, -1},
      {0x80, -1},
      {0xA0, -1},
      {0xE0, -1},
      {0xF040, -1},
      {0x817F, -1},
      {0x813F, -1},
      {0x81FD, -1},
      {0xA040, -1},
      {0x10000, -1},
      {0, -1},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(GlyphIndexOfCode(c.code), c.index) << std::hex << c.code;
}

TEST_F(FontPack, HeaderAndTableAreChecked) {
  SPack good;
  good.fonts = {SFont{{SSize{64, {fnawriter::SolidGlyph(0x41, 8, 64)}}}}};
  EXPECT_TRUE(OpenPack(good));
  EXPECT_TRUE(m_pack.IsOpen());
  m_pack.Close();
  EXPECT_FALSE(m_pack.IsOpen());

  SPack version = good;
  version.version = 1;
  EXPECT_FALSE(OpenPack(version));
  SPack smallTable = good;
  smallTable.tableBytes = 3;
  EXPECT_FALSE(OpenPack(smallTable));
  SPack longTable = good;
  longTable.tableBytes = 1u << 30;  // more than the file holds: nothing reserved for it
  EXPECT_FALSE(OpenPack(longTable));
  fnawriter::Bytes magic = fnawriter::WriteFontPack(good);
  magic[2] = 'B';
  EXPECT_FALSE(OpenBytes(magic));
  EXPECT_FALSE(OpenBytes(fnawriter::Bytes(magic.begin(), magic.begin() + 10)));
  // A missing file leaves the pack closed; a bad one stays open (so it is not
  // read again) with nothing in it.
  EXPECT_FALSE(m_pack.Open("absent.fnl"));
  EXPECT_FALSE(m_pack.IsOpen());
  EXPECT_FALSE(OpenPack(version));
  EXPECT_TRUE(m_pack.IsOpen());
  EXPECT_EQ(m_pack.GetNearestSize(0, 64), 0);
}

// A header claiming a table of gigabytes that the (sparse) file does hold is
// refused before the table is read.
TEST_F(FontPack, AHugeTableIsRefusedBeforeItIsRead) {
  SPack pack;
  pack.fonts = {SFont{{SSize{64, {fnawriter::SolidGlyph(0x41, 8, 64)}}}}};
  pack.tableBytes = 2000000000u;
  ASSERT_TRUE(testsupport::WriteSparseFile(m_folder.At("huge.fnl"), fnawriter::WriteFontPack(pack), 2100000000ull));
  const testsupport::CPeakGrowth growth;
  EXPECT_FALSE(m_pack.Open("huge.fnl"));
  EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes);
}

TEST_F(FontPack, CountsBeyondTheTableFailWithoutReservingForThem) {
  SPack pack;
  pack.fonts = {SFont{{SSize{64, {fnawriter::SolidGlyph(0x41, 8, 64)}}, SSize{96, {}}}}};
  const fnawriter::Bytes good = fnawriter::WriteFontPack(pack);
  // Byte offsets: font count 16, size count 20, first size record 24 (its
  // glyph count at 32).
  auto patched = [&](size_t at, uint32_t value) {
    fnawriter::Bytes bytes = good;
    for (int i = 0; i < 4; ++i)
      bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    return bytes;
  };
  EXPECT_FALSE(OpenBytes(patched(32, 0x7FFFFFFF)));
  EXPECT_FALSE(OpenBytes(patched(32, 0xFFFFFFFF)));  // negative glyph count
  EXPECT_FALSE(OpenBytes(patched(20, 0x80000001)));  // bit 31 set
  EXPECT_FALSE(OpenBytes(patched(16, 0x7FFFFFFF)));
  // What was read before the failure stays: the first font and its first size.
  EXPECT_LT(m_pack.GetFonts().size(), good.size());
  EXPECT_EQ(m_pack.GetNearestSize(0, 1), 64);
  int32_t width = 0;
  EXPECT_TRUE(m_pack.GetGlyphWidth(0, 64, 0x41, width));
  EXPECT_EQ(width, 8);
}

TEST_F(FontPack, NearestSizesAndExactSizeLookups) {
  SPack pack;
  SSize first{64, {fnawriter::SolidGlyph(0x41, 12, 64)}};
  SSize duplicate{64, {fnawriter::SolidGlyph(0x41, 40, 64)}};
  pack.fonts = {SFont{{SSize{48, {}}, first, SSize{96, {}}, duplicate}}, SFont{}};
  ASSERT_TRUE(OpenPack(pack));
  struct SCase {
    int32_t font, requested, nearest;
  } cases[] = {{0, 60, 64}, {0, 100, 64}, {0, 10, 48}, {0, 96, 96}, {0, 64, 64}, {1, 64, 0}, {2, 64, 0}, {-1, 64, 0}};
  for (const SCase& c : cases)
    EXPECT_EQ(m_pack.GetNearestSize(c.font, c.requested), c.nearest) << c.font << " " << c.requested;
  // Only the first record of a size value is ever used.
  int32_t width = 0;
  ASSERT_TRUE(m_pack.GetGlyphWidth(0, 64, 0x41, width));
  EXPECT_EQ(width, 12);
  EXPECT_FALSE(m_pack.GetGlyphWidth(0, 60, 0x41, width));
  EXPECT_FALSE(m_pack.GetGlyphWidth(0, 64, 0x42, width));  // index beyond the entries
  EXPECT_FALSE(m_pack.GetGlyphWidth(0, 64, 0x7F, width));
  EXPECT_FALSE(m_pack.GetGlyphWidth(1, 64, 0x41, width));
}

TEST_F(FontPack, GlyphsInflateToRowsOfWholeWordsBottomRowFirst) {
  SPack pack;
  // 10 pixels wide: rows of 4 bytes; ink on the top row only.
  pack.fonts = {SFont{{SSize{64, {fnawriter::BoxGlyph(0x82A0, 10, 64, 0, 0, 10, 1)}}}}};
  ASSERT_TRUE(OpenPack(pack));
  int32_t width = 0;
  std::vector<uint8_t> bits;
  ASSERT_TRUE(m_pack.LoadGlyph(0, 64, 0x82A0, width, bits));
  EXPECT_EQ(width, 10);
  ASSERT_EQ(bits.size(), 256u);
  // The last stored row is the top: 10 set bits.
  EXPECT_EQ(bits[252], 0xFF);
  EXPECT_EQ(bits[253], 0xC0);
  EXPECT_EQ(bits[0], 0x00);
  EXPECT_FALSE(m_pack.LoadGlyph(0, 64, 0x82A2, width, bits));
  EXPECT_FALSE(m_pack.LoadGlyph(0, 48, 0x82A0, width, bits));
}

TEST_F(FontPack, GlyphEntriesAreCheckedAgainstTheFile) {
  auto glyph = [](auto change) {
    fnawriter::SGlyph g = fnawriter::SolidGlyph(0x41, 8, 64);
    change(g);
    return g;
  };
  SPack pack;
  pack.fonts = {SFont{{SSize{64,
                             {
                                 glyph([](fnawriter::SGlyph& g) { g.code = 0x41; }),
                                 glyph([](fnawriter::SGlyph& g) { g.code = 0x42, g.offset = 1u << 30; }),
                                 glyph([](fnawriter::SGlyph& g) { g.code = 0x43, g.packedLength = 1 << 20; }),
                                 glyph([](fnawriter::SGlyph& g) { g.code = 0x44, g.packedLength = 0; }),
                                 glyph([](fnawriter::SGlyph& g) {
                                   g.code = 0x45, g.packed = fnawriter::Bytes{1, 2, 3};
                                 }),
                             }}}},
                SFont{{SSize{1 << 24, {glyph([](fnawriter::SGlyph& g) { g.packed = fnawriter::Bytes(20, 0); })}}}}};
  ASSERT_TRUE(OpenPack(pack));
  int32_t width = 0;
  std::vector<uint8_t> bits;
  EXPECT_TRUE(m_pack.LoadGlyph(0, 64, 0x41, width, bits));
  EXPECT_FALSE(m_pack.LoadGlyph(0, 64, 0x42, width, bits));  // offset past the end
  EXPECT_FALSE(m_pack.LoadGlyph(0, 64, 0x43, width, bits));  // data runs past the end
  EXPECT_FALSE(m_pack.LoadGlyph(0, 64, 0x44, width, bits));  // no data
  EXPECT_FALSE(m_pack.LoadGlyph(0, 64, 0x45, width, bits));  // not a zlib stream
  // A size value far beyond what the few packed bytes can inflate to is
  // refused before anything is reserved for it.
  EXPECT_FALSE(m_pack.LoadGlyph(1, 1 << 24, 0x41, width, bits));
  // Widths come from the table alone, whatever the data.
  EXPECT_TRUE(m_pack.GetGlyphWidth(0, 64, 0x43, width));
}

}  // namespace
