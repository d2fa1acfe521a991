// The image encoders: choice by identifier, QNT round trips, JPEG output.
#include "media/codec/encodecg.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/interfaceptr.h"
#include "media/codec/decodecg.h"
#include "media/codec/qnt.h"
#include "media/surface/surface.h"
#include "tests/support/imagewriters.h"

namespace {

using common::CInterfacePtr;

// Adopts the new surface so the returned pointer owns it, then copies a seeded pattern of the same
// size into it one row at a time. Each row copy is width times 4 bytes, so every surface passed
// here must store four bytes per pixel, the alpha-only kind included.
CInterfacePtr<ISurface> Filled(ISurface* made, uint32_t seed) {
  auto surface = common::AdoptInterface(made);
  const imagewriters::SPicture p = imagewriters::Pattern(surface->GetWidth(), surface->GetHeight(), seed);
  for (int32_t y = 0; y < p.height; ++y)
    std::memcpy(surface->GetPixelAddress(0, y), p.At(0, y), size_t(p.width) * 4);
  return surface;
}

// Yields a null pointer when no encoder matches the identifier, so callers check for null instead
// of crashing. The encoded bytes come back as an adopted memory object; the 0 passed to Encode is
// left at that value in every test.
CInterfacePtr<IMemory> Encode(const common::SInterfaceId& id, ISurface* surface) {
  auto encoder = common::AdoptInterface(encodecg::CreateEncodeCG(id));
  return encoder.IsNull() ? CInterfacePtr<IMemory>() : common::AdoptInterface(encoder->Encode(surface, 0));
}

// Two creations with the same identifier must give two distinct objects. Flipping only the lowest
// bit of the last byte of the QNT identifier must give null, which shows the match uses every byte
// of the identifier.
TEST(EncodeCG, EncodersAreChosenByTheWholeIdentifier) {
  auto a = common::AdoptInterface(encodecg::CreateEncodeCG(kEncodeJPEGId));
  auto b = common::AdoptInterface(encodecg::CreateEncodeCG(kEncodeJPEGId));
  ASSERT_TRUE(a.IsNotNull() && b.IsNotNull());
  EXPECT_NE(a.Get(), b.Get());
  common::SInterfaceId almost = kEncodeQNTId;
  almost.data4[7] ^= 1;
  EXPECT_EQ(encodecg::CreateEncodeCG(almost), nullptr);
}

// The cases run from a single pixel to 521 by 519. The seed w + kind gives each case its own
// pattern.
TEST(EncodeCG, QNTRoundTripsEveryByteOfEachSurfaceKind) {
  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{CInterfacePtr<ISurfaceFactory>(&factory)};
  struct SCase {
    int32_t w, h;
    int kind;  // 0 colour and alpha, 1 colour, 2 alpha
  } cases[] = {{1, 1, 0}, {5, 3, 0}, {40, 21, 0}, {6, 7, 1}, {9, 2, 2}, {521, 519, 0}};
  for (const SCase& c : cases) {
    auto surface = Filled(c.kind == 0   ? factory.CreateSurface(c.w, c.h, 32)
                          : c.kind == 1 ? factory.CreateColourSurface(c.w, c.h, 32)
                                        : factory.CreateAlphaSurface(c.w, c.h),
                          uint32_t(c.w + c.kind));
    auto file = Encode(kEncodeQNTId, surface.Get());
    ASSERT_TRUE(file.IsNotNull());
    qnt::SHeader header;
    ASSERT_TRUE(qnt::ParseHeader(file->GetData(), file->GetSize(), header));
    EXPECT_EQ(header.bitsPerPixel, 24);
    EXPECT_EQ(header.offsetX | header.offsetY, 0);
    EXPECT_EQ(header.HasColour(), c.kind != 2);
    EXPECT_EQ(header.HasAlpha(), c.kind != 1);
    // Each part size is raised to at least 0 before adding, so a part that is absent adds nothing
    // to the expected file length.
    EXPECT_EQ(file->GetSize(), qnt::kHeaderLength + std::max(header.colourSize, 0) + std::max(header.alphaSize, 0));

    auto decoded = common::AdoptInterface(decoder.Decode(file->GetData(), file->GetSize()));
    ASSERT_NE(decoded.Get(), nullptr);
    for (int32_t y = 0; y < c.h; ++y) {
      for (int32_t x = 0; x < c.w; ++x) {
        const uint8_t* in = surface->GetPixelAddress(x, y);
        const uint8_t* out = decoded->GetPixelAddress(x, y);
        // An alpha-only surface decodes with zero colour, and a colour-only surface decodes with
        // alpha 255. Every other byte must match the input exactly, since QNT is lossless here.
        const uint8_t expected[4] = {c.kind == 2 ? uint8_t(0) : in[0], c.kind == 2 ? uint8_t(0) : in[1],
                                     c.kind == 2 ? uint8_t(0) : in[2], c.kind == 1 ? uint8_t(255) : in[3]};
        ASSERT_EQ(0, std::memcmp(out, expected, 4)) << c.w << "x" << c.h << " (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(EncodeCG, JPEGDropsAlphaAndDecodesAsColourOnly) {
  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{CInterfacePtr<ISurfaceFactory>(&factory)};
  auto surface = Filled(factory.CreateSurface(30, 20, 32), 5);
  auto file = Encode(kEncodeJPEGId, surface.Get());
  ASSERT_TRUE(file.IsNotNull());
  EXPECT_EQ(decoder.GetFormat(file->GetData(), file->GetSize()), kCGFormatJPEG);
  auto decoded = common::AdoptInterface(decoder.Decode(file->GetData(), file->GetSize()));
  ASSERT_NE(decoded.Get(), nullptr);
  EXPECT_TRUE(decoded->HasColour());
  EXPECT_FALSE(decoded->HasAlpha());
  EXPECT_EQ(decoded->GetWidth(), 30);
  // The alpha byte of the last pixel reads 255 because the JPEG carries no alpha.
  EXPECT_EQ(decoded->GetPixelAddress(29, 19)[3], 255);
  // Lossy, but close on average (quality 80).
  int total = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x)
      for (int k = 0; k < 3; ++k)
        total += std::abs(decoded->GetPixelAddress(x, y)[k] - surface->GetPixelAddress(x, y)[k]);
  // Sums the absolute per-channel differences over all 600 pixels times 3 channels. The integer
  // mean, truncated, must stay below 16.
  EXPECT_LT(total / (20 * 30 * 3), 16);
}

}  // namespace
