// Seeds for the image decoder fuzz targets, from the fixture writers.
#include <png.h>

#include "fuzz/seeds/registry.h"
#include "tests/support/imagewriters.h"

namespace {

using imagewriters::Pattern;

// A smooth picture large enough that its two parts decode on two threads,
// in a small file.
imagewriters::SPicture Large() {
  // 300 x 240 pixels at four bytes each come to 288000 bytes of RGBA.
  imagewriters::SPicture p{300, 240, imagewriters::Bytes(size_t(300) * 240 * 4)};
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      uint8_t* px = p.At(x, y);
      // Each channel wraps at 8 bits. At x = 299, red is 43. At y = 239, alpha is 255 - 239 = 16,
      // and blue is (x + y) mod 256.
      px[0] = uint8_t(x), px[1] = uint8_t(y), px[2] = uint8_t(x + y), px[3] = uint8_t(255 - y);
    }
  return p;
}

}  // namespace

TAZRE_FUZZ_SEEDS(qnt) {
  Add("both", imagewriters::WriteQNT(Pattern(7, 5), true, true));
  Add("colour", imagewriters::WriteQNT(Pattern(4, 4), true, false));
  Add("alpha", imagewriters::WriteQNT(Pattern(3, 2), false, true));
  // Rewrites a written QNT to the older versions 0 and 1; the v1 rewrite also passes 4 and -4.
  Add("v0", imagewriters::RewriteQNT(imagewriters::WriteQNT(Pattern(1, 1), true, true), 0));
  Add("v1", imagewriters::RewriteQNT(imagewriters::WriteQNT(Pattern(2, 3), true, true), 1, 4, -4));
  Add("large", imagewriters::WriteQNT(Large(), true, true));
}

TAZRE_FUZZ_SEEDS(ajp) {
  // 6 x 4 = 24 bytes of 0x80, one plane byte per pixel.
  const imagewriters::Bytes plane(6 * 4, 0x80);
  Add("both", imagewriters::WriteAJP(6, 4, imagewriters::WriteJPEG(Pattern(6, 4)), plane));
  // An empty vector leaves that part out: here the plane, and on the next line the JPEG.
  Add("colour", imagewriters::WriteAJP(6, 4, imagewriters::WriteJPEG(Pattern(6, 4)), {}));
  Add("alpha", imagewriters::WriteAJP(6, 4, {}, plane));
  const imagewriters::SPicture large = Large();
  imagewriters::Bytes largePlane;
  // Takes every fourth byte starting at index 3, which is the alpha channel. That gives 288000 / 4
  // = 72000 bytes, one per pixel.
  for (size_t i = 3; i < large.rgba.size(); i += 4)
    largePlane.push_back(large.rgba[i]);
  Add("large", imagewriters::WriteAJP(large.width, large.height, imagewriters::WriteJPEG(large), largePlane));
}

TAZRE_FUZZ_SEEDS(bmp) {
  Add("8", imagewriters::WriteBMP(Pattern(5, 3), 8, 16));
  Add("24", imagewriters::WriteBMP(Pattern(5, 3), 24));
  Add("32", imagewriters::WriteBMP(Pattern(4, 2), 32));
}

TAZRE_FUZZ_SEEDS(tga) {
  Add("raw24", imagewriters::WriteTGA(Pattern(5, 3), 24, false));
  Add("rle32", imagewriters::WriteTGA(Pattern(6, 4), 32, true));
}

TAZRE_FUZZ_SEEDS(png) {
  // Each seed pairs a libpng colour type with a bit depth. The grey and RGB types each appear at
  // depth 16.
  Add("grey", imagewriters::WritePNG(Pattern(5, 3), PNG_COLOR_TYPE_GRAY, 8));
  Add("grey16", imagewriters::WritePNG(Pattern(5, 3), PNG_COLOR_TYPE_GRAY, 16));
  Add("palette", imagewriters::WritePNG(Pattern(5, 3), PNG_COLOR_TYPE_PALETTE, 8));
  Add("rgb16", imagewriters::WritePNG(Pattern(5, 3), PNG_COLOR_TYPE_RGB, 16));
  Add("rgba", imagewriters::WritePNG(Pattern(6, 4), PNG_COLOR_TYPE_RGB_ALPHA, 8, true));
  // 51 bytes whose palette chunk claims 1.88 GB.
  Add("chunk claiming gigabytes", imagewriters::WritePNGClaimingChunk(Pattern(4, 4), "sPLT", 0x70000003u, 10));
}

TAZRE_FUZZ_SEEDS(jpeg) {
  Add("small", imagewriters::WriteJPEG(Pattern(9, 7)));
  Add("one", imagewriters::WriteJPEG(Pattern(1, 1)));
  Add("grey", imagewriters::WriteGreyJPEG(Pattern(8, 8)));
}
