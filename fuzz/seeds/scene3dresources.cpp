// Seeds for fuzz_zlblitp: packed files of each header rule and LITP records,
// from the test writers.
#include <string>

#include "fuzz/seeds/registry.h"
#include "tests/support/imagewriters.h"
#include "tests/support/litpwriter.h"
#include "tests/support/zlbwriter.h"

TAZRE_FUZZ_SEEDS(zlblitp) {
  const std::string text(500, 'p');
  const zlbwriter::Bytes data(text.begin(), text.end());
  Add("zlb", zlbwriter::Pack(std::string("a small data file")));
  Add("zlb_repetitive", zlbwriter::Pack(std::string(4000, 'r')));
  zlbwriter::SZlbFile empty(data);
  empty.packedSize = 0;
  Add("zlb_empty", zlbwriter::Write(empty));
  zlbwriter::SZlbFile shortStream(data);
  shortStream.unpackedSize = 600;
  Add("zlb_short_stream", zlbwriter::Write(shortStream));
  zlbwriter::SZlbFile trailing(data);
  trailing.trailing = {1, 2, 3, 4};
  Add("zlb_trailing", zlbwriter::Write(trailing));

  litpwriter::SLitpRecord record;
  for (size_t i = 0; i < record.values.size(); ++i)
    record.values[i] = static_cast<float>(i) * 0.5f - 3.0f;
  Add("litp", litpwriter::Write(record));
  record.valueBytes = 100;
  Add("litp_short", litpwriter::Write(record));
}

namespace {

// A seed of the texture-image target: shift byte, colour length, colour
// image, alpha map.
fuzzseeds::Bytes TexturePair(uint8_t shift, const imagewriters::Bytes& colour, const imagewriters::Bytes& alpha) {
  fuzzseeds::Bytes seed{shift};
  const uint32_t length = static_cast<uint32_t>(colour.size());
  for (int i = 0; i < 4; ++i)
    seed.push_back(static_cast<uint8_t>(length >> (8 * i)));
  seed.insert(seed.end(), colour.begin(), colour.end());
  seed.insert(seed.end(), alpha.begin(), alpha.end());
  return seed;
}

}  // namespace

TAZRE_FUZZ_SEEDS(textureimages) {
  using imagewriters::Pattern;
  Add("png_bmp8", TexturePair(1, imagewriters::WritePNG(Pattern(8, 4), 6, 8), imagewriters::WriteBMP(Pattern(8, 4), 8)));
  Add("qnt_tga", TexturePair(2, imagewriters::WriteQNT(Pattern(6, 6), true, false),
                             imagewriters::WriteTGA(Pattern(6, 6), 32, true)));
  Add("bmp24_qnt_alpha", TexturePair(0, imagewriters::WriteBMP(Pattern(4, 4), 24),
                                     imagewriters::WriteQNT(Pattern(4, 4), false, true)));
  Add("sizes_differ", TexturePair(3, imagewriters::WritePNG(Pattern(8, 8), 2, 8), imagewriters::WritePNG(Pattern(8, 4), 0, 8)));
  Add("shift_large", TexturePair(35, imagewriters::WriteTGA(Pattern(5, 3), 24, false), {}));
}
