// Fuzzes the font pack reader: the input is a whole pack file.  It is opened,
// every font and size record is asked for its nearest sizes, widths and
// glyphs, and a few characters are drawn from it as the text rasteriser does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/text/externalfont.h"
#include "graphics/text/fontpackformat.h"
#include "graphics/text/textsurfacecreater.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr const char* kPackName = "fuzzFont.fnl";
// Codes at the ends of each range of the dense index, and a few inside.
constexpr int32_t kCodes[] = {0x20, 0x41, 0x7E, 0xA1, 0xDF, 0x8140, 0x82A0, 0x9FFC, 0xE040, 0xEFFC};
constexpr int kMaxRecords = 4;
constexpr int32_t kMaxDrawnSizeValue = 256;

// The game folder the input is written to: a temporary folder, removed
// when the run ends.
struct SFixture {
  testsupport::CTempSaveFolder folder;
  common::CInterfacePtr<ISurfaceFactory> factory{new surfacefactory::CSurfaceFactory, common::AdoptRef};
  common::CInterfacePtr<IGraph> graph{new graph::CGraphImplement, common::AdoptRef};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SFixture fixture;
  fixture.folder.Put(kPackName, std::vector<uint8_t>(data, data + size));

  textsurface::CExternalFontPack pack;
  pack.Open(kPackName);
  std::vector<uint8_t> bitmap;
  const size_t fonts = std::min<size_t>(pack.GetFonts().size(), kMaxRecords);
  for (size_t f = 0; f < fonts; ++f) {
    const auto& sizes = pack.GetFonts()[f].sizes;
    for (size_t s = 0; s < std::min<size_t>(sizes.size(), kMaxRecords); ++s) {
      const int32_t sizeValue = sizes[s].sizeValue;
      (void)pack.GetNearestSize(int32_t(f), sizeValue - 1);
      for (int32_t code : kCodes) {
        int32_t width = 0;
        if (pack.GetGlyphWidth(int32_t(f), sizeValue, code, width) &&
            pack.LoadGlyph(int32_t(f), sizeValue, code, width, bitmap) &&
            bitmap.size() != size_t(textsurface::fontpack::GlyphRowBytes(width)) * size_t(sizeValue))
          __builtin_trap();
      }
    }
  }

  // Draw through the rasteriser: the glyph copy and the blank-cell fallback.
  textsurface::CTextSurfaceCreater creater;
  creater.SetSurfaceFactory(fixture.factory);
  creater.SetGraph(fixture.graph);
  creater.SetFontPackPath(kPackName);
  if (fonts > 0 && !pack.GetFonts()[0].sizes.empty()) {
    const int32_t sizeValue = pack.GetFonts()[0].sizes[0].sizeValue;
    if (sizeValue > 0 && sizeValue <= kMaxDrawnSizeValue) {
      textsurface::CTextSurfaceProperty look;
      look.Construct(textsurface::kFontTypeExternal, sizeValue / 4, 255, 255, 255, 1.0f, 1.5f, 0, 0, 0);
      for (const char* text : {"A", "\x82\xA0", "\xEF\xFC"}) {
        int32_t width = 0;
        creater.GetCharWidth(look, text, width);
        common::CInterfacePtr<ISurface> surface = creater.CreateCharSurface(look, text);
        if (surface.IsNotNull() && surface->GetHeight() != look.fontSize + 2 * textsurface::CharMargins(look).margin)
          __builtin_trap();
      }
    }
  }
  return 0;
}
