// Seeds for fuzz_cginfo: description files over the target's fixed bases
// (fuzz/cginfofuzz.h), written by the test writer.
#include "fuzz/cginfofuzz.h"
#include "fuzz/seeds/registry.h"
#include "tests/support/cginfowriter.h"
#include "tests/support/imagewriters.h"

namespace {

using imagewriters::Pattern;

// Builds a DCF over the named base. The block flags form a checkerboard: block (c, r) is set when
// c + r is even, so (0,0) and (1,1) are set and (0,1) is clear. The embedded QNT covers the full
// width and height and carries both colour and alpha.
cginfowriter::Bytes DCFOver(const char* base, int width, int height) {
  cginfowriter::SDCF dcf;
  dcf.width = width, dcf.height = height, dcf.base = base;
  dcf.flags = cginfowriter::BlockFlags(width, height, [](int32_t c, int32_t r) { return (c + r) % 2 == 0; });
  dcf.image = imagewriters::WriteQNT(Pattern(width, height), true, true);
  return cginfowriter::WriteDCF(dcf);
}

// Only the base name and the cut rectangle vary between CCR seeds; scaleX stays at 150 in every
// one.
cginfowriter::Bytes CCROver(const char* base, int x, int y, int width, int height) {
  cginfowriter::SCCR ccr;
  ccr.x = x, ccr.y = y, ccr.width = width, ccr.height = height, ccr.scaleX = 150, ccr.base = base;
  return cginfowriter::WriteCCR(ccr);
}

}  // namespace

TAZRE_FUZZ_SEEDS(cginfo) {
  // Each of these three takes its size from the target's constant for the base it names, so the
  // description's size agrees with what the target gives that base.
  Add("dcf over plain", DCFOver("plain", cginfofuzz::kPlainSize, cginfofuzz::kPlainSize));
  Add("dcf over trim", DCFOver("trim", cginfofuzz::kTrimCanvasWidth, cginfofuzz::kTrimCanvasHeight));
  Add("dcf over small", DCFOver("small", cginfofuzz::kSmallClaimedSize, cginfofuzz::kSmallClaimedSize));
  Add("dcf over itself", DCFOver("self", 32, 32));
  cginfowriter::SPCF pcf;
  // The 34 x 22 image is the 40 x 30 canvas less left + right (2 + 4) and top + bottom (3 + 5).
  pcf.width = 40, pcf.height = 30, pcf.name = "p", pcf.left = 2, pcf.top = 3, pcf.right = 4, pcf.bottom = 5;
  pcf.image = imagewriters::WriteQNT(Pattern(34, 22), true, false);
  Add("pcf", cginfowriter::WritePCF(pcf));
  Add("ccr over trim", CCROver("trim", 2, 3, 30, 20));
  // The cut starts at x = -5, left of the base's origin.
  Add("ccr over plain", CCROver("plain", -5, 40, 20, 20));
  Add("ccr over itself", CCROver("self", 0, 0, 4, 4));
  // A cut of 16383 x 16383 pixels: past the image cap.
  Add("ccr past the cap", CCROver("plain", 0, 0, 16383, 16383));
}
