// Packing surfaces into atlas surfaces with a one-pixel repeated border.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/interfaceptr.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "parts/core/surfacepack.h"

namespace {

using namespace partsengine;
using SurfacePtr = common::CInterfacePtr<ISurface>;

class SurfacePackTest : public ::testing::Test {
protected:
  // A surface whose pixel (x, y) holds (x, y, tag, 255); with or without alpha.
  SurfacePtr Make(int32_t width, int32_t height, uint8_t tag = 7, bool alpha = true) {
    SurfacePtr surface = common::AdoptInterface(alpha ? m_factory.CreateSurface(width, height, 32)
                                                      : m_factory.CreateColourSurface(width, height, 32));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        uint8_t* p = surface->GetPixelAddress(x, y);
        p[0] = uint8_t(x);
        p[1] = uint8_t(y);
        p[2] = tag;
        p[3] = 255;
      }
    return surface;
  }

  static std::vector<uint8_t> Pixel(ISurface* surface, int32_t x, int32_t y) {
    const uint8_t* p = surface->GetPixelAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
  }

  bool Build(CSurfacePackList& list, const std::vector<SurfacePtr>& surfaces) {
    return list.Build(surfaces, &m_factory, &m_graph);
  }

  surfacefactory::CSurfaceFactory m_factory;
  graph::CGraphImplement m_graph;
};

TEST_F(SurfacePackTest, NoSurfacesMakeNoPack) {
  CSurfacePackList list(2048);
  EXPECT_TRUE(Build(list, {}));
  EXPECT_TRUE(list.GetPacks().empty());
}

TEST_F(SurfacePackTest, CellsOfEqualSurfacesFillARow) {
  CSurfacePackList list(2048);
  const std::vector<SurfacePtr> surfaces = {Make(16, 16, 1), Make(16, 16, 2), Make(16, 16, 3)};
  ASSERT_TRUE(Build(list, surfaces));
  ASSERT_EQ(list.GetPacks().size(), 1u);
  const common::CPoint expected[3] = {{1, 1}, {19, 1}, {37, 1}};
  for (size_t i = 0; i < 3; ++i) {
    ISurface* atlas = nullptr;
    common::CPoint at;
    ASSERT_TRUE(list.Find(surfaces[i].Get(), atlas, at));
    EXPECT_EQ(at, expected[i]) << i;
    EXPECT_EQ(atlas, list.GetPacks()[0]->GetAtlas());
  }
  ISurface* atlas = list.GetPacks()[0]->GetAtlas();
  EXPECT_EQ(atlas->GetWidth(), 54);
  EXPECT_EQ(atlas->GetHeight(), 18);
  EXPECT_TRUE(atlas->HasAlpha());

  ISurface* atlasOut = nullptr;
  common::CPoint at;
  EXPECT_FALSE(list.Find(Make(16, 16).Get(), atlasOut, at));  // found by identity only
}

TEST_F(SurfacePackTest, TheBorderRepeatsTheEdgePixels) {
  CSurfacePackList list(64);
  const SurfacePtr dot = Make(1, 1, 9);
  const SurfacePtr block = Make(3, 2, 5);
  ASSERT_TRUE(Build(list, {dot, block}));
  ISurface* atlas = nullptr;
  common::CPoint at;

  // A 1 x 1 surface becomes a 3 x 3 block of its colour.
  ASSERT_TRUE(list.Find(dot.Get(), atlas, at));
  for (int32_t y = -1; y <= 1; ++y)
    for (int32_t x = -1; x <= 1; ++x)
      EXPECT_EQ(Pixel(atlas, at.x + x, at.y + y), (std::vector<uint8_t>{0, 0, 9, 255})) << x << "," << y;

  // Each border pixel is the nearest pixel of the surface.
  ASSERT_TRUE(list.Find(block.Get(), atlas, at));
  for (int32_t y = -1; y <= 2; ++y)
    for (int32_t x = -1; x <= 3; ++x) {
      const uint8_t sx = uint8_t(std::clamp(x, 0, 2));
      const uint8_t sy = uint8_t(std::clamp(y, 0, 1));
      EXPECT_EQ(Pixel(atlas, at.x + x, at.y + y), (std::vector<uint8_t>{sx, sy, 5, 255})) << x << "," << y;
    }
}

TEST_F(SurfacePackTest, SurfacesLargerThanAPackFail) {
  CSurfacePackList fits(2048);
  EXPECT_TRUE(Build(fits, {Make(2046, 10)}));
  EXPECT_EQ(fits.GetPacks()[0]->GetAtlas()->GetWidth(), 2048);
  CSurfacePackList wide(2048);
  EXPECT_FALSE(Build(wide, {Make(2047, 10)}));
  EXPECT_TRUE(wide.GetPacks().empty());
  CSurfacePackList tall(2048);
  EXPECT_FALSE(Build(tall, {Make(10, 10), Make(3, 2047)}));
  CSurfacePackList empty(2048);
  EXPECT_FALSE(Build(empty, {Make(4, 4), SurfacePtr()}));
}

TEST_F(SurfacePackTest, EachPackHoldsOneAlphaKindAndFullPacksOverflow) {
  CSurfacePackList list(2048);
  const SurfacePtr withAlpha = Make(8, 8, 1, true);
  const SurfacePtr without = Make(8, 8, 2, false);
  ASSERT_TRUE(Build(list, {withAlpha, without}));
  ASSERT_EQ(list.GetPacks().size(), 2u);
  EXPECT_TRUE(list.GetPacks()[0]->HasAlpha());
  EXPECT_FALSE(list.GetPacks()[1]->HasAlpha());
  EXPECT_FALSE(list.GetPacks()[1]->GetAtlas()->HasAlpha());

  // Cells of 1002 x 1002: four fill a pack of 2048, the fifth opens another.
  CSurfacePackList big(2048);
  std::vector<SurfacePtr> surfaces;
  for (int i = 0; i < 5; ++i)
    surfaces.push_back(Make(1000, 1000, uint8_t(i)));
  ASSERT_TRUE(Build(big, surfaces));
  ASSERT_EQ(big.GetPacks().size(), 2u);
  EXPECT_EQ(big.GetPacks()[0]->GetAtlas()->GetWidth(), 2004);
  EXPECT_EQ(big.GetPacks()[1]->GetAtlas()->GetWidth(), 1002);
}

TEST_F(SurfacePackTest, ManyRandomSizesAreAllFoundWithoutOverlap) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int32_t> side(1, 60);
  std::vector<SurfacePtr> surfaces;
  for (int i = 0; i < 500; ++i)
    surfaces.push_back(Make(side(random), side(random), uint8_t(i)));
  CSurfacePackList list(512);
  ASSERT_TRUE(Build(list, surfaces));
  EXPECT_GT(list.GetPacks().size(), 1u);

  struct SCell {
    ISurface* atlas;
    common::CRect rect;
  };
  std::vector<SCell> cells;
  for (size_t i = 0; i < surfaces.size(); ++i) {
    ISurface* s = surfaces[i].Get();
    ISurface* atlas = nullptr;
    common::CPoint at;
    ASSERT_TRUE(list.Find(s, atlas, at)) << i;
    ASSERT_NE(atlas, nullptr);
    ASSERT_LE(at.x + s->GetWidth() + 1, atlas->GetWidth());
    ASSERT_LE(at.y + s->GetHeight() + 1, atlas->GetHeight());
    // The surface's pixels arrived whole: both far corners carry its tag.
    EXPECT_EQ(Pixel(atlas, at.x, at.y), Pixel(s, 0, 0)) << i;
    EXPECT_EQ(Pixel(atlas, at.x + s->GetWidth() - 1, at.y + s->GetHeight() - 1),
              Pixel(s, s->GetWidth() - 1, s->GetHeight() - 1))
        << i;
    cells.push_back({atlas, common::CRect(at.x - 1, at.y - 1, s->GetWidth() + 2, s->GetHeight() + 2)});
  }
  for (size_t i = 0; i < cells.size(); ++i)
    for (size_t j = i + 1; j < cells.size(); ++j) {
      if (cells[i].atlas != cells[j].atlas)
        continue;
      const common::CRect& a = cells[i].rect;
      const common::CRect& b = cells[j].rect;
      const bool apart = a.position.x + a.size.width <= b.position.x || b.position.x + b.size.width <= a.position.x ||
                         a.position.y + a.size.height <= b.position.y || b.position.y + b.size.height <= a.position.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
}

}  // namespace
