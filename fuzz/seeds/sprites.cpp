// Seeds of the sprite save blocks, written by the kinds' own Save and by the
// tests' block writer.
#include "base/fileimage.h"
#include "fuzz/seeds/registry.h"
#include "parts/sprites/alphaclippermanager.h"
#include "parts/sprites/rectangledetectionsprite.h"
#include "parts/sprites/sprite.h"
#include "tests/support/spriteblockwriter.h"

namespace {

// The type code, the version byte of fuzz_sprites (34 + byte % 12), then the
// block.
fuzzseeds::Bytes Input(int32_t type, int32_t version, const fuzzseeds::Bytes& block) {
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
  for (int32_t version : {38, 45}) {
    const std::string v = std::to_string(version);
    Add("cg abc " + v, Input(17, version, WriteCGSpriteBlock("abc", 1, area, version)));
    Add("cg trim " + v, Input(17, version, WriteCGSpriteBlock("trim", 2, unset, version)));
  }
  Add("cg empty", Input(17, 45, WriteCGSpriteBlock("", 0, unset, 45)));
  Add("cg missing", Input(17, 45, WriteCGSpriteBlock("missing", 0, area, 45)));
  Add("unknown code", Input(29, 45, WriteCGSpriteBlock("trim", 0, area, 45)));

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

  partsengine::CAlphaClipperManager registry;
  registry.AddClipper(5);
  registry.AddClipper(5);
  registry.AddClipper(9);
  registry.ReleaseClipper(9);
  fileimage::CFileImageMaker clippers;
  registry.Save(clippers);
  Add("registry", Input(0, 45, clippers.GetBytes()));
  Add("registry overclaimed", Input(0, 45, WriteAlphaClipperBlock({{3, 1}}, 0x7FFFFFFF)));
  Add("registry negative count", Input(0, 45, WriteAlphaClipperBlock({{3, 1}}, -1)));
}
