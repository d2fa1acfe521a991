/*
 * Checks the surface factory in four tests. These cover the pitch and start alignment of new
 * surfaces and their zero fill up to the spare bytes; the colour and alpha flags of each create
 * operation and the arguments they refuse; CreateSurfaceToFill, which must zero every byte outside
 * the pixels and route each flag combination to the matching factory operation; and the global
 * factory component, whose surfaces and caller-held references outlive its replacement and
 * destruction.
 */
#include "media/surface/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "base/interfaceptr.h"
#include "media/surface/surfacefactory.h"

namespace {

using common::CInterfacePtr;

// Wraps each pointer the factory returns in a CInterfacePtr through AdoptInterface.
CInterfacePtr<ISurface> Adopt(ISurface* surface) { return common::AdoptInterface(surface); }

TEST(Surface, PitchSpareBytesAlignmentAndZeroFill) {
  struct SCase {
    int32_t width, height, pitch;
  } cases[] = {{1, 1, 16}, {4, 3, 16}, {5, 2, 32}, {8, 1, 32}, {9, 7, 48}, {1280, 720, 5120}};
  surfacefactory::CSurfaceFactory factory;
  for (const SCase& c : cases) {
    auto surface = Adopt(factory.CreateSurface(c.width, c.height, 32));
    ASSERT_TRUE(surface.IsNotNull()) << c.width;
    EXPECT_EQ(surface->GetPitch(), c.pitch) << c.width;
    EXPECT_EQ(surface->GetBitsPerPixel(), 32);
    const uint8_t* start = surface->GetPixelAddress(0, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % 8, 0u);
    // Pixel (3, 2) sits 3 * 4 bytes into the row and 2 pitches down.
    EXPECT_EQ(surface->GetPixelAddress(3, 2), start + 3 * 4 + 2 * c.pitch);
    // Every row byte and the spare bytes behind the last row read zero (the
    // sanitizer checks that they exist).
    const size_t total = static_cast<size_t>(c.pitch) * c.height + surfacefactory::kSpareBytes - 7;
    size_t nonZero = 0;
    for (size_t i = 0; i < total; ++i)
      nonZero += start[i] != 0;
    EXPECT_EQ(nonZero, 0u) << c.width;
  }
}

TEST(Surface, EachCreateOperationSetsItsFlagsAndRefusesBadArguments) {
  surfacefactory::CSurfaceFactory factory;
  auto both = Adopt(factory.CreateSurface(10, 10, 32));
  auto colour = Adopt(factory.CreateColourSurface(10, 10, 32));
  auto alpha = Adopt(factory.CreateAlphaSurface(10, 10));
  ASSERT_TRUE(both.IsNotNull() && colour.IsNotNull() && alpha.IsNotNull());
  EXPECT_TRUE(both->HasColour() && both->HasAlpha());
  EXPECT_TRUE(colour->HasColour() && !colour->HasAlpha());
  EXPECT_TRUE(!alpha->HasColour() && alpha->HasAlpha());
  EXPECT_EQ(alpha->GetBitsPerPixel(), 32);
  // None of the three kinds has an auxiliary plane.
  for (ISurface* s : {both.Get(), colour.Get(), alpha.Get()}) {
    EXPECT_EQ(s->GetAuxPixelAddress(0, 0), nullptr);
    EXPECT_EQ(s->GetAuxPitch(), 0);
    EXPECT_EQ(s->GetWidth(), 10);
    EXPECT_EQ(s->GetHeight(), 10);
  }

  // Bit depths other than 32 are refused, as are zero or negative sizes.
  EXPECT_EQ(factory.CreateSurface(10, 10, 24), nullptr);
  EXPECT_EQ(factory.CreateColourSurface(10, 10, 8), nullptr);
  EXPECT_EQ(factory.CreateColourSurface(0, 10, 32), nullptr);
  EXPECT_EQ(factory.CreateSurface(10, -1, 32), nullptr);
  EXPECT_EQ(factory.CreateAlphaSurface(1, 0), nullptr);
  // Too large to address: refused before any allocation.
  EXPECT_EQ(factory.CreateSurface(1 << 20, 1 << 20, 32), nullptr);
  EXPECT_EQ(factory.CreateAlphaSurface(INT32_MAX, 1), nullptr);
  EXPECT_EQ(factory.CreateAlphaSurface(16384, 16384), nullptr);
}

// Routes each request to its factory operation and counts the calls.
class CCountingFactory final : public common::SuicideRefCounter<ISurfaceFactory> {
public:
  // Each override counts its kind and then forwards the call unchanged to a real factory.
  ISurface* CreateSurface(int32_t width, int32_t height, int32_t bits) override {
    ++both;
    return m_inner.CreateSurface(width, height, bits);
  }
  ISurface* CreateColourSurface(int32_t width, int32_t height, int32_t bits) override {
    ++colour;
    return m_inner.CreateColourSurface(width, height, bits);
  }
  ISurface* CreateAlphaSurface(int32_t width, int32_t height) override {
    ++alpha;
    return m_inner.CreateAlphaSurface(width, height);
  }
  int both = 0, colour = 0, alpha = 0;

private:
  surfacefactory::CSurfaceFactory m_inner;
};

TEST(Surface, ToFillLeavesOnlyThePixelBytesUncleared) {
  surfacefactory::CSurfaceFactory factory;
  for (int32_t width : {1, 5, 9, 320}) {
    const int32_t height = 7;
    // Recycled memory full of a mark, so bytes left uncleared show.
    const size_t bytes = size_t(surfacefactory::PitchForWidth(width)) * height + surfacefactory::kSpareBytes;
    std::unique_ptr<uint8_t[]> mark(new uint8_t[bytes]);
    std::fill_n(mark.get(), bytes, uint8_t{0xAB});
    mark.reset();
    // Colour without alpha.
    auto surface = Adopt(surfacefactory::CreateSurfaceToFill(&factory, width, height, true, false));
    ASSERT_TRUE(surface.IsNotNull()) << width;
    EXPECT_TRUE(surface->HasColour() && !surface->HasAlpha());
    const uint8_t* start = surface->GetPixelAddress(0, 0);
    const size_t total = size_t(surface->GetPitch()) * height + surfacefactory::kSpareBytes - 7;
    for (size_t i = 0; i < total; ++i) {
      // Only bytes in a row below height and within width * 4 of the row start are pixels. Their
      // contents are free, while row padding and spare bytes must read zero.
      const bool pixel =
          i / size_t(surface->GetPitch()) < size_t(height) && i % size_t(surface->GetPitch()) < size_t(width) * 4;
      if (!pixel) {
        ASSERT_EQ(start[i], 0) << width << " at " << i;
      }
    }
  }
  auto both = Adopt(surfacefactory::CreateSurfaceToFill(&factory, 3, 3, true, true));
  auto alpha = Adopt(surfacefactory::CreateSurfaceToFill(&factory, 3, 3, false, true));
  ASSERT_TRUE(both.IsNotNull() && alpha.IsNotNull());
  EXPECT_TRUE(both->HasColour() && both->HasAlpha());
  EXPECT_TRUE(!alpha->HasColour() && alpha->HasAlpha());
  // Requesting neither colour nor alpha, zero width, or no factory each give null.
  EXPECT_EQ(surfacefactory::CreateSurfaceToFill(&factory, 3, 3, false, false), nullptr);
  EXPECT_EQ(surfacefactory::CreateSurfaceToFill(&factory, 0, 3, true, true), nullptr);
  EXPECT_EQ(surfacefactory::CreateSurfaceToFill(nullptr, 3, 3, true, true), nullptr);

  // Another factory makes its usual surfaces, by the flags.
  CCountingFactory other;
  // Requests one surface for each allowed flag pair, which must reach CreateSurface,
  // CreateColourSurface and CreateAlphaSurface exactly once each.
  auto made = {Adopt(surfacefactory::CreateSurfaceToFill(&other, 2, 2, true, true)),
               Adopt(surfacefactory::CreateSurfaceToFill(&other, 2, 2, true, false)),
               Adopt(surfacefactory::CreateSurfaceToFill(&other, 2, 2, false, true))};
  EXPECT_EQ(made.size(), 3u);
  EXPECT_EQ(other.both, 1);
  EXPECT_EQ(other.colour, 1);
  EXPECT_EQ(other.alpha, 1);
}

TEST(SurfaceFactoryComponent, ReplacingTheGlobalKeepsOldSurfacesAlive) {
  // Starts from no global factory, whatever earlier tests left.
  surfacefactory::DestroyComponent();
  EXPECT_TRUE(surfacefactory::GetSurfaceFactory().IsNull());

  ASSERT_TRUE(surfacefactory::CreateComponent());
  auto first = surfacefactory::GetSurfaceFactory();
  ASSERT_TRUE(first.IsNotNull());
  auto surface = Adopt(first->CreateSurface(3, 3, 32));
  // The caller drops its reference while the surface made from it is still held.
  first.Release();

  // A second CreateComponent replaces the global.
  ASSERT_TRUE(surfacefactory::CreateComponent());
  auto second = surfacefactory::GetSurfaceFactory();
  ASSERT_TRUE(second.IsNotNull());
  // After destruction the global reads null, but the held factory still creates surfaces and the
  // old surface stays writable.
  surfacefactory::DestroyComponent();
  EXPECT_TRUE(surfacefactory::GetSurfaceFactory().IsNull());
  // The caller's copy and the old surface outlive the global.
  EXPECT_NE(Adopt(second->CreateAlphaSurface(2, 2)).Get(), nullptr);
  surface->GetPixelAddress(2, 2)[3] = 7;
  EXPECT_EQ(surface->GetPixelAddress(2, 2)[3], 7);
}

}  // namespace
