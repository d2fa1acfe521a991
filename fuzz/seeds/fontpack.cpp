// Seeds for fuzz_fontpack: small packs from the test writer.
#include "fuzz/seeds/registry.h"
#include "tests/support/fnawriter.h"

TAZRE_FUZZ_SEEDS(fontpack) {
  using fnawriter::SFont;
  using fnawriter::SPack;
  using fnawriter::SSize;
  {
    // One font with two sizes, 64 and 96. The 64 size has two box glyphs and the 96 size one solid
    // glyph.
    SPack pack;
    pack.fonts = {SFont{
        {SSize{64,
               {fnawriter::BoxGlyph(0x41, 30, 64, 8, 0, 24, 16), fnawriter::BoxGlyph(0x82A0, 64, 64, 4, 4, 60, 60)}},
         SSize{96, {fnawriter::SolidGlyph(0x41, 40, 96)}}}}};
    Add("two_sizes", fnawriter::WriteFontPack(pack));
  }
  {
    SPack pack;
    // The first font is empty, so the only glyph is in the pack's last font.
    pack.fonts = {SFont{}, SFont{{SSize{48, {fnawriter::SolidGlyph(0xEFFC, 48, 48)}}}}};
    Add("last_index", fnawriter::WriteFontPack(pack));
  }
  {
    SPack pack;
    auto bad = fnawriter::SolidGlyph(0x20, 10, 32);
    // The first glyph's packed length is overridden to 1 << 16 = 65536. The second glyph stays as
    // made.
    bad.packedLength = 1 << 16;
    pack.fonts = {SFont{{SSize{32, {bad, fnawriter::SolidGlyph(0x21, 12, 32)}}}}};
    Add("bad_entry", fnawriter::WriteFontPack(pack));
  }
}
