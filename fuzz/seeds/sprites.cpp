// Seeds of the sprite save blocks, written by the kinds' own Save and by the
// tests' block writer.
#include "base/fileimage.h"
#include "fuzz/seeds/registry.h"
#include "parts/core/alphaclippermanager.h"
#include "parts/core/sprite.h"
#include "parts/sprites/numeralsprite.h"
#include "parts/sprites/rectangledetectionsprite.h"
#include "tests/support/spriteblockwriter.h"

namespace {

// The type code, the version byte of fuzz_sprites (34 + byte % 12), then the
// block.
fuzzseeds::Bytes Input(int32_t type, int32_t version, const fuzzseeds::Bytes& block) {
  // The type is written as four little-endian bytes and the version as its offset from 34. For
  // example, type 17 at version 45 gives 11 00 00 00 and then 11, and version 38 gives 4.
  fuzzseeds::Bytes input;
  for (int shift = 0; shift < 32; shift += 8)
    input.push_back(static_cast<uint8_t>(static_cast<uint32_t>(type) >> shift));
  input.push_back(static_cast<uint8_t>(version - 34));
  input.insert(input.end(), block.begin(), block.end());
  return input;
}

}  // namespace

TAZRE_FUZZ_SEEDS(sprites) {
  using namespace spriteblockwriter;
  const int32_t area[4] = {1, 2, 30, 40};
  const int32_t unset[4] = {0, 0, 0, 0};
  // Each CG block is written at both versions, and the same version goes to the writer and to
  // Input.
  for (int32_t version : {38, 45}) {
    const std::string v = std::to_string(version);
    Add("cg abc " + v, Input(17, version, WriteCGSpriteBlock("abc", 1, area, version)));
    Add("cg trim " + v, Input(17, version, WriteCGSpriteBlock("trim", 2, unset, version)));
  }
  Add("cg empty", Input(17, 45, WriteCGSpriteBlock("", 0, unset, 45)));
  Add("cg missing", Input(17, 45, WriteCGSpriteBlock("missing", 0, area, 45)));
  // A CG block placed under type code 29 in place of 17.
  Add("unknown code", Input(29, 45, WriteCGSpriteBlock("trim", 0, area, 45)));

  // These blocks come from the sprite's own Save: first after setting a rect size and surface
  // area, then the same sprite again after SetQuad.
  partsengine::CRectangleDetectionSprite detection;
  detection.SetRectSize(40, 20);
  detection.SetSurfaceArea(2, 2, 10, 0);
  fileimage::CFileImageMaker rectangle;
  detection.Save(rectangle);
  Add("detection box", Input(23, 45, rectangle.GetBytes()));
  detection.SetQuad(0, 0, 30, 5, -4, 20, 25, 25);
  fileimage::CFileImageMaker quad;
  detection.Save(quad);
  Add("detection quad", Input(23, 45, quad.GetBytes()));

  STextSpriteFields text;
  // Ruby, font and pos tags mixed with Shift-JIS bytes, kept exactly as written.
  text.text = "${ruby text=r}ab${/ruby}\n${font size=20 r=0}\x81\x5C\x81\x5C${/font}${pos \x92\x86\x8F\xE3}c";
  text.tagProcessing = 1;
  text.charTime = 20;
  text.highlights = {{1, 3, 255, 0, 0}};
  for (int32_t version : {38, 45})
    Add("text " + std::to_string(version), Input(19, version, WriteTextSpriteBlock(text, version)));
  // The area and newline settings are made after the two versioned seeds, so only the later text
  // seeds carry them; claimedHighlights then overstates the single highlight.
  text.area[1] = 4, text.area[2] = 20, text.area[3] = 10;
  text.showNewline = 1;
  Add("text window", Input(19, 45, WriteTextSpriteBlock(text, 45)));
  text.claimedHighlights = 0x7FFFFFFF;
  Add("text overclaimed", Input(19, 45, WriteTextSpriteBlock(text, 45)));

  // Returns the bytes that the sprite's Save writes into a fresh file image maker.
  auto saved = [](const partsengine::CSprite& sprite) {
    fileimage::CFileImageMaker writer;
    sprite.Save(writer);
    return writer.GetBytes();
  };
  const int32_t column[4] = {0, 0, 2, 0};
  Add("hgauge", Input(20, 45, WriteGaugeBlock("trim", 30, 100, 1, unset)));
  Add("vgauge", Input(21, 38, WriteGaugeBlock("abc", 1, 3, 0, column)));
  partsengine::CNumeralSprite numeral;
  numeral.SetCGNameWithWidths("trim", {3, 4, 5, 2});
  numeral.SetSeparators(true);
  numeral.SetDigitCount(5);
  numeral.SetValue(-1234);
  Add("numeral widths", Input(22, 45, saved(numeral)));
  // The same block with widths far beyond the 20-pixel CG and below 0.
  fuzzseeds::Bytes outside = saved(numeral);
  // sizeof("trim") is 5 because it counts the terminator, so after adding 1 and 4 the three widths
  // are rewritten as little-endian words at bytes 10 to 21 of the saved block.
  const int32_t farWidths[3] = {2686975, -16777216, 3};
  for (size_t i = 0; i < 3; ++i)
    for (size_t b = 0; b < 4; ++b)
      outside[sizeof("trim") + 1 + 4 + 4 * i + b] =
          static_cast<uint8_t>(static_cast<uint32_t>(farWidths[i]) >> (8 * b));
  Add("numeral widths outside the cg", Input(22, 45, outside));
  // The numeral sprite is changed step by step, so each later seed keeps the earlier settings:
  // widths, separators, 5 digits and -1234, then the name abc%d, then a text look and full width.
  numeral.SetCGName("abc%d");
  Add("numeral names", Input(22, 45, saved(numeral)));
  textsurface::CTextSurfaceProperty look;
  look.fontSize = 12;
  numeral.SetTextProperty(look);
  numeral.SetFullWidth(true);
  numeral.SetSurfaceArea(0, 0, 20, 0);
  Add("numeral text", Input(22, 45, saved(numeral)));
  Add("loop cg", Input(18, 45, WriteLoopCGBlock("abc", 0, 3, 50, unset)));
  // A count just below the int32 maximum of 2147483647, and a name that holds %s.
  Add("loop cg edge", Input(18, 38, WriteLoopCGBlock("tr%sim", 2147483646, 4, 1, area)));
  // An area whose first value is negative, then a block that names "gone".
  const int32_t shapeArea[4] = {-2, 1, 0, 9};
  Add("cg detection", Input(25, 45, WriteCGDetectionBlock("trim", shapeArea)));
  Add("cg detection gone", Input(25, 45, WriteCGDetectionBlock("gone", area)));

  // The manager is saved after two adds of 5 and an add and release of 9.
  partsengine::CAlphaClipperManager registry;
  registry.AddClipper(5);
  registry.AddClipper(5);
  registry.AddClipper(9);
  registry.ReleaseClipper(9);
  fileimage::CFileImageMaker clippers;
  registry.Save(clippers);
  Add("registry", Input(0, 45, clippers.GetBytes()));
  // Hand-written blocks with a single entry but a count of 0x7FFFFFFF or -1.
  Add("registry overclaimed", Input(0, 45, WriteAlphaClipperBlock({{3, 1}}, 0x7FFFFFFF)));
  Add("registry negative count", Input(0, 45, WriteAlphaClipperBlock({{3, 1}}, -1)));

  Add("3d layer none", Input(27, 45, Write3DLayerBlock(0, {})));
  Add("3d layer state", Input(27, 45, Write3DLayerBlock(1, {7, 0, 0, 0})));
  // Movies name the fuzz target's "m.apg" (233 ms).
  const int32_t colour[3] = {10, 300, -4};
  // The colour has a component above 255 and one below 0. The movie seeds differ in their first,
  // third, fourth and last arguments, and "movie gone" names gone.apg in place of m.apg.
  Add("movie playing", Input(28, 45, WriteMovieBlock(1, "m.apg", 1, 0, colour, 100)));
  Add("movie finished", Input(28, 45, WriteMovieBlock(1, "m.apg", 2, 3, colour, -1)));
  Add("movie not created", Input(28, 45, WriteMovieBlock(0, "m.apg", 1, 0, colour, 50)));
  Add("movie gone", Input(28, 45, WriteMovieBlock(1, "gone.apg", 1, 0, colour, 0)));
}
