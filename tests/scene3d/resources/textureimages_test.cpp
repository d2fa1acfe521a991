// Texture images of the resource manager: plain surfaces, alpha maps (plain
// and inverted), inverted-alpha variants and reduced copies, from loose files
// and archive entries.
#include <gtest/gtest.h>

#include "base/sjis.h"
#include "scene3d/resources/resourcemanager.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/notices.h"

namespace {

using imagewriters::Bytes;
using imagewriters::SPicture;
using scene3dtest::EWhere;
using scene3dtest::Flat;
using scene3dtest::PixelOf;

class TextureImages : public scene3dtest::CTextureFolder {};

// A 4 x 2 colour picture whose pixels differ (alpha 200 + x).
SPicture Colour() {
  SPicture picture = imagewriters::Pattern(4, 2, 7);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x)
      picture.At(x, y)[3] = static_cast<uint8_t>(200 + x);
  return picture;
}

// A 4 x 2 alpha map: byte 0 of pixel (x, y) is 10 + 40x + y, its alpha
// 100 + x + 10y (so the two sources of alpha are told apart).
SPicture AlphaMap() {
  SPicture picture = Flat(4, 2, 0, 0, 0, 0);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = p[1] = p[2] = static_cast<uint8_t>(10 + 40 * x + y);
      p[3] = static_cast<uint8_t>(100 + x + 10 * y);
    }
  return picture;
}

TEST_F(TextureImages, AlphaMapsGiveTheirAlphaOrTheirFirstByte) {
  const SPicture colour = Colour();
  const SPicture map = AlphaMap();
  enum class ESource { kByte0, kAlpha };
  struct SCase {
    const char* label;
    Bytes alphaFile;
    // Where the alpha map's value comes from, without and with inversion.
    ESource plain, inverted;
  };
  const SCase cases[] = {
      // A grey picture without alpha: byte 0, also when inverted.
      {"bmp24", imagewriters::WriteBMP(map, 24), ESource::kByte0, ESource::kByte0},
      {"png-rgb", imagewriters::WritePNG(map, 2, 8), ESource::kByte0, ESource::kByte0},
      // Alpha only: its alpha both ways.
      {"bmp8", imagewriters::WriteBMP(map, 8), ESource::kAlpha, ESource::kAlpha},
      {"qnt-alpha", imagewriters::WriteQNT(map, false, true), ESource::kAlpha, ESource::kAlpha},
      // Colour and alpha: its alpha, but inverted its colour's byte 0.
      {"tga32", imagewriters::WriteTGA(map, 32, false), ESource::kAlpha, ESource::kByte0},
      {"qnt-both", imagewriters::WriteQNT(map, true, true), ESource::kAlpha, ESource::kByte0},
  };
  const Bytes colourFiles[] = {imagewriters::WritePNG(colour, 6, 8), imagewriters::WriteQNT(colour, true, false)};
  for (const bool debug : {true, false}) {
    for (size_t c = 0; c < std::size(cases); ++c) {
      const EWhere where = debug ? EWhere::kLoose : EWhere::kArchive;
      const std::string base = "tex\\c" + std::to_string(c);
      PutImage(base + ".img", colourFiles[c % 2], where);
      PutImage(base + "_a.img", cases[c].alphaFile, where);
    }
    MakeImageManager(debug);
    testsupport::CNoticeCapture notices;
    for (size_t c = 0; c < std::size(cases); ++c) {
      const SCase& test = cases[c];
      const std::string base = "tex\\c" + std::to_string(c);
      for (const bool invert : {false, true}) {
        SCOPED_TRACE(std::string(test.label) + (invert ? " inverted" : "") + (debug ? " loose" : " archive"));
        const auto surface = m_manager->GetAlphaMappedSurface(base + ".img", base + "_a.img", invert);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface->GetKey(), base + ".img/" + base + "_a.img" + (invert ? ":A" : ""));
        EXPECT_TRUE(surface->HasColour());
        EXPECT_TRUE(surface->HasAlpha());
        const ESource source = invert ? test.inverted : test.plain;
        for (int32_t y = 0; y < 2; ++y)
          for (int32_t x = 0; x < 4; ++x) {
            const uint8_t* want = colour.At(x, y);
            const int value = source == ESource::kByte0 ? map.At(x, y)[0] : map.At(x, y)[3];
            EXPECT_EQ(PixelOf(surface.Get(), x, y),
                      (std::vector<uint8_t>{want[0], want[1], want[2],
                                            static_cast<uint8_t>(invert ? 255 - value : value)}))
                << x << "," << y;
          }
      }
    }
    EXPECT_TRUE(notices.Errors().empty());
    m_archive = afawriter::CAFAWriter{3};
  }
}

TEST_F(TextureImages, PlainAndInvertedVariantsAreCachedApart) {
  const SPicture colour = Colour();
  PutImage("wall.png", imagewriters::WritePNG(colour, 6, 8), EWhere::kLoose);
  PutImage("flat.bmp", imagewriters::WriteBMP(colour, 24), EWhere::kArchive);
  MakeImageManager(true);

  const auto plain = m_manager->GetSurface("wall.png");
  const auto inverted = m_manager->GetInvertedAlphaSurface("wall.png");
  ASSERT_TRUE(plain && inverted);
  EXPECT_NE(plain.Get(), inverted.Get());
  EXPECT_EQ(m_manager->GetSurface("wall.png").Get(), plain.Get());
  EXPECT_EQ(m_manager->GetInvertedAlphaSurface("wall.png").Get(), inverted.Get());
  EXPECT_EQ(inverted->GetKey(), "wall.png:A");
  EXPECT_EQ(m_manager->GetSurfaceCache().GetEntryCount(), 2u);
  // Keys are exact: another letter case is another entry.
  EXPECT_NE(m_manager->GetSurface("WALL.png").Get(), plain.Get());

  EXPECT_EQ(PixelOf(plain.Get(), 1, 1), std::vector<uint8_t>(colour.At(1, 1), colour.At(1, 1) + 4));
  // The variant is colour only, its alpha 255 minus byte 0 (not minus the
  // alpha the image has).
  EXPECT_TRUE(inverted->HasColour());
  EXPECT_FALSE(inverted->HasAlpha());
  for (int32_t x = 0; x < 4; ++x) {
    const uint8_t* want = colour.At(x, 1);
    EXPECT_EQ(PixelOf(inverted.Get(), x, 1),
              (std::vector<uint8_t>{want[0], want[1], want[2], static_cast<uint8_t>(255 - want[0])}));
  }

  // From the archive, an image without alpha: alpha 0, colour unchanged.
  const auto flat = m_manager->GetInvertedAlphaSurface("flat.bmp");
  ASSERT_TRUE(flat);
  for (int32_t x = 0; x < 4; ++x) {
    const uint8_t* want = colour.At(x, 0);
    EXPECT_EQ(PixelOf(flat.Get(), x, 0), (std::vector<uint8_t>{want[0], want[1], want[2], 0}));
  }

  // Missing or undecodable images give nothing, quietly, and are not cached.
  PutLoose("late.png", "not yet");  // after Init: not listed
  testsupport::CNoticeCapture notices;
  EXPECT_FALSE(m_manager->GetSurface("missing.png"));
  EXPECT_FALSE(m_manager->GetInvertedAlphaSurface("missing.png"));
  EXPECT_FALSE(m_manager->GetSurface("late.png"));
  EXPECT_TRUE(notices.Errors().empty());
  EXPECT_EQ(m_manager->GetSurfaceCache().GetEntryCount(), 4u);  // wall.png, wall.png:A, WALL.png, flat.bmp:A
}

TEST_F(TextureImages, CombiningFailures) {
  PutImage("big.png", imagewriters::WritePNG(Flat(64, 64, 1, 2, 3, 4), 6, 8), EWhere::kLoose);
  PutImage("half.png", imagewriters::WritePNG(Flat(64, 32, 9, 9, 9, 9), 6, 8), EWhere::kLoose);
  PutImage("mask.bmp", imagewriters::WriteBMP(Flat(64, 64, 0, 0, 0, 77), 8), EWhere::kLoose);
  PutImage("loose.png", imagewriters::WritePNG(Flat(4, 4, 1, 2, 3, 4), 6, 8), EWhere::kLoose);
  PutImage("archived_a.png", imagewriters::WritePNG(Flat(4, 4, 5, 5, 5, 5), 6, 8), EWhere::kArchive);
  PutImage("archived.png", imagewriters::WritePNG(Flat(4, 4, 1, 2, 3, 4), 6, 8), EWhere::kArchive);
  MakeImageManager(true);
  testsupport::CNoticeCapture notices;

  // Sizes differ: reported with the colour's numbers first, only without
  // inversion.
  EXPECT_FALSE(m_manager->GetAlphaMappedSurface("big.png", "half.png", false));
  EXPECT_EQ(notices.Errors(), std::vector<std::string>{"統合されるテクスチャのサイズが一致しません。64 x 64 != 64 x 32"});
  notices.Clear();
  EXPECT_FALSE(m_manager->GetAlphaMappedSurface("big.png", "half.png", true));
  EXPECT_TRUE(notices.Errors().empty());

  // A colour image without colour gives nothing, quietly.
  EXPECT_FALSE(m_manager->GetAlphaMappedSurface("mask.bmp", "big.png", false));
  EXPECT_FALSE(m_manager->GetInvertedAlphaSurface("mask.bmp"));
  EXPECT_TRUE(notices.Errors().empty());

  // A loose colour image wants a loose alpha map.
  EXPECT_FALSE(m_manager->GetAlphaMappedSurface("loose.png", "archived_a.png", false));
  EXPECT_EQ(notices.Errors(), std::vector<std::string>{"アルファマップファイル【 archived_a.png 】が存在しませんでした"});
  notices.Clear();
  // Both in the archive: made.  An archived colour image whose map is
  // missing fails quietly.
  const auto both = m_manager->GetAlphaMappedSurface("archived.png", "archived_a.png", false);
  ASSERT_TRUE(both);
  EXPECT_EQ(PixelOf(both.Get(), 3, 3), (std::vector<uint8_t>{1, 2, 3, 5}));
  EXPECT_FALSE(m_manager->GetAlphaMappedSurface("archived.png", "nothing.png", false));
  EXPECT_TRUE(notices.Errors().empty());
  EXPECT_EQ(m_manager->GetSurfaceCache().GetEntryCount(), 1u);
}

TEST_F(TextureImages, PixelStepsRefuseMismatchesAndKeepColour) {
  MakeImageManager(false);
  const auto make = [&](int32_t w, int32_t h, bool colour, bool alpha) {
    return common::AdoptInterface(colour && alpha ? m_factory->CreateSurface(w, h, 32)
                                  : colour        ? m_factory->CreateColourSurface(w, h, 32)
                                                  : m_factory->CreateAlphaSurface(w, h));
  };
  const auto dest = make(2, 2, true, true);
  const auto alphaOnly = make(2, 2, false, true);
  const auto wide = make(3, 2, true, true);
  EXPECT_FALSE(m_manager->CopyColour(dest.Get(), wide.Get()));
  EXPECT_FALSE(m_manager->CopyAlpha(dest.Get(), wide.Get()));
  EXPECT_FALSE(m_manager->CopyInvertedAlpha(dest.Get(), wide.Get()));
  EXPECT_FALSE(m_manager->CopyColour(alphaOnly.Get(), dest.Get()));
  EXPECT_FALSE(m_manager->CopyAlpha(alphaOnly.Get(), dest.Get()));
  EXPECT_FALSE(m_manager->CopyInvertedAlpha(alphaOnly.Get(), dest.Get()));

  // A source without colour fills whole pixels with 255s.
  ASSERT_TRUE(m_manager->CopyColour(dest.Get(), alphaOnly.Get()));
  EXPECT_EQ(PixelOf(dest.Get(), 1, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
  // The alpha steps write byte 3 only.
  alphaOnly->GetPixelAddress(1, 1)[3] = 40;
  ASSERT_TRUE(m_manager->CopyInvertedAlpha(dest.Get(), alphaOnly.Get()));
  EXPECT_EQ(PixelOf(dest.Get(), 1, 1), (std::vector<uint8_t>{255, 255, 255, 215}));
  ASSERT_TRUE(m_manager->CopyAlpha(dest.Get(), alphaOnly.Get()));
  EXPECT_EQ(PixelOf(dest.Get(), 1, 1), (std::vector<uint8_t>{255, 255, 255, 40}));
}

TEST_F(TextureImages, ReducedSurfaces) {
  MakeImageManager(false);
  struct SCase {
    int32_t width, height, shift;
    bool colourOnly;
    int32_t wantWidth, wantHeight;  // 0: no surface
  };
  const SCase cases[] = {
      {4, 256, 3, false, 1, 32}, {4, 256, 0, false, 0, 0},  {4, 256, -1, false, 0, 0},
      {256, 128, 2, true, 64, 32}, {256, 128, 31, false, 1, 1}, {256, 128, 40, false, 1, 1},
      {1, 1, 1, false, 1, 1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ">>" + std::to_string(c.shift));
    auto source = common::AdoptInterface(c.colourOnly ? m_factory->CreateColourSurface(c.width, c.height, 32)
                                                      : m_factory->CreateSurface(c.width, c.height, 32));
    m_graph->FillPixels(source.Get(), 0, 0, c.width, c.height, 10, 20, 30, 40);
    const auto reduced = m_manager->MakeReducedSurface(source.Get(), c.shift);
    if (c.wantWidth == 0) {
      EXPECT_FALSE(reduced);
      continue;
    }
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->GetWidth(), c.wantWidth);
    EXPECT_EQ(reduced->GetHeight(), c.wantHeight);
    EXPECT_EQ(reduced->HasAlpha(), !c.colourOnly);
    EXPECT_EQ(PixelOf(reduced.Get(), c.wantWidth - 1, c.wantHeight - 1), (std::vector<uint8_t>{10, 20, 30, 40}));
  }
  // The copy averages: two columns of 0 and 200 give 100.
  auto stripes = common::AdoptInterface(m_factory->CreateSurface(2, 1, 32));
  m_graph->FillPixels(stripes.Get(), 1, 0, 1, 1, 200, 200, 200, 200);
  const auto half = m_manager->MakeReducedSurface(stripes.Get(), 1);
  ASSERT_TRUE(half);
  EXPECT_EQ(PixelOf(half.Get(), 0, 0), (std::vector<uint8_t>{100, 100, 100, 100}));
}

}  // namespace
