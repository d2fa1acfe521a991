// Shared pieces of the text-surface tests: a real surface factory and pixel
// engine, a temporary game folder to hold font packs, and pixel readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/globals/globals.h"
#include "base/interfaceptr.h"
#include "interfaces/igraph.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "interfaces/textsurface.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "tests/support/fnawriter.h"
#include "tests/support/fontenv.h"
#include "tests/support/gamefolder.h"

namespace texttest {

inline common::CInterfacePtr<ISurfaceFactory> MakeFactory() {
  return common::AdoptInterface<ISurfaceFactory>(new surfacefactory::CSurfaceFactory);
}
inline common::CInterfacePtr<IGraph> MakeGraph() { return common::AdoptInterface<IGraph>(new graph::CGraphImplement); }

inline uint8_t Alpha(ISurface* surface, int32_t x, int32_t y) { return surface->GetPixelAddress(x, y)[3]; }
inline bool ColourIs(ISurface* surface, int32_t x, int32_t y, int r, int g, int b) {
  const uint8_t* p = surface->GetPixelAddress(x, y);
  return p[0] == r && p[1] == g && p[2] == b;
}
// Pixels with any alpha.
inline int CountInk(ISurface* surface) {
  int count = 0;
  for (int32_t y = 0; y < surface->GetHeight(); ++y)
    for (int32_t x = 0; x < surface->GetWidth(); ++x)
      count += Alpha(surface, x, y) != 0;
  return count;
}
// Whether two surfaces have the same size and bytes.
inline bool SamePixels(ISurface* a, ISurface* b) {
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight())
    return false;
  for (int32_t y = 0; y < a->GetHeight(); ++y)
    for (int32_t x = 0; x < a->GetWidth() * 4; ++x)
      if (a->GetPixelAddress(0, y)[x] != b->GetPixelAddress(0, y)[x])
        return false;
  return true;
}

inline textsurface::CTextSurfaceProperty Look(int32_t type, int32_t size, float weight = 0.0f, float edge = 0.0f) {
  textsurface::CTextSurfaceProperty p;
  p.Construct(type, size, 255, 255, 255, weight, edge, 0, 0, 0);
  return p;
}

// Shift-JIS bytes of a few characters, written out so no source holds them.
inline const std::string kHiraganaA = "\x82\xA0";  // あ
inline const std::string kKanji = "\x8A\xBF";      // 漢

// A game folder of its own for each test, set as the engine's game folder,
// with the system's font configuration only.
class CTextTest : public testing::Test {
protected:
  void SetUp() override {
    fontenv::UseSystemFontConfig();
    m_oldGameFolder = globals::GameFolder();
    globals::GameFolder() = m_folder.EnginePath();
  }
  void TearDown() override { globals::GameFolder() = m_oldGameFolder; }

  void WritePack(const std::string& name, const fnawriter::SPack& pack) {
    const fnawriter::Bytes bytes = fnawriter::WriteFontPack(pack);
    m_folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }

  testsupport::CGameFolder m_folder;
  std::string m_oldGameFolder;
};

}  // namespace texttest
