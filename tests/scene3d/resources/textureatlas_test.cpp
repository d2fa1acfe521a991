// Texture atlases: quadrant packing, pages, rendering, and the combining
// step of the polygon-data build.
#include "scene3d/resources/textureatlas.h"

#include <gtest/gtest.h>

#include "scene3d/resources/polydata.h"
#include "scene3d/resources/polformat.h"
#include "tests/scene3d/resources/texturefolder.h"
#include "tests/support/notices.h"
#include "tests/support/polwriter.h"

namespace {

using common::CRect;
using sealengine::CTextureAtlas;
using sealengine::CTextureAtlasSet;
using scene3dtest::EWhere;
using scene3dtest::PixelOf;

// Fixture that adds a surface maker to the texture-folder fixture, whose m_factory and m_graph it
// uses.
class TextureAtlas : public scene3dtest::CTextureFolder {
protected:
  common::CInterfacePtr<ISurface> Surface(int32_t width, int32_t height, bool alpha = true, uint8_t fill = 9) {
    // With alpha true the surface is a 32-bit one with alpha, otherwise a colour-only one, so a
    // test can give a page both kinds; every byte of every pixel is then set to fill, so a pixel
    // read gives {fill, fill, fill, fill}.
    auto surface = common::AdoptInterface(alpha ? m_factory->CreateSurface(width, height, 32)
                                                : m_factory->CreateColourSurface(width, height, 32));
    m_graph->FillPixels(surface.Get(), 0, 0, width, height, fill, fill, fill, fill);
    return surface;
  }
};

TEST_F(TextureAtlas, QuadrantsHalveAndTheSmallerFreeRectangleWins) {
  CTextureAtlas page({2048, 2048});
  std::vector<common::CInterfacePtr<ISurface>> surfaces;
  for (int i = 0; i < 4; ++i)
    surfaces.push_back(Surface(512, 512));
  ASSERT_TRUE(page.Add(surfaces[0].Get()));
  // The first 512 x 512 surface splits the 2048 page into four 1024 quadrants and the top-left one
  // into four 512 quadrants; the three unused pieces of each level stay free, the larger ones
  // listed first.
  EXPECT_EQ(page.GetFreeRectangles(),
            (std::vector<CRect>{{1024, 0, 1024, 1024}, {0, 1024, 1024, 1024}, {1024, 1024, 1024, 1024},
                                {512, 0, 512, 512}, {0, 512, 512, 512}, {512, 512, 512, 512}}));
  // Each later 512 surface fits every free rectangle but takes a 512 one rather than a 1024 one,
  // which gives the row-by-row quadrants checked next.
  for (int i = 1; i < 4; ++i)
    ASSERT_TRUE(page.Add(surfaces[static_cast<size_t>(i)].Get()));
  const std::vector<CRect> want = {{0, 0, 512, 512}, {512, 0, 512, 512}, {0, 512, 512, 512}, {512, 512, 512, 512}};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(page.GetPlacements()[i].quadrant, want[i]);
  EXPECT_FALSE(page.Add(surfaces[0].Get()));  // already there
  // All four placements lie inside the top-left 1024 quadrant, so trimming halves the page once.
  page.Trim();
  EXPECT_EQ(page.GetSize(), common::CSize(1024, 1024));
  float us = 0, uo = 0, vs = 0, vo = 0;
  // Surface 3 sits at (512, 512, 512, 512) of the trimmed 1024 page: scale 512 / 1024 = 0.5 and
  // offset 512 / 1024 = 0.5.
  ASSERT_TRUE(page.GetPlacement(surfaces[3].Get(), us, uo, vs, vo));
  EXPECT_EQ(us, 0.5f);
  EXPECT_EQ(uo, 0.5f);
  EXPECT_EQ(vo, 0.5f);

  // Wider than half a page: never placed.
  CTextureAtlasSet set;
  // 1025 is one more than half of 2048, so the set refuses it and opens no page.
  const auto wide = Surface(1025, 16);
  EXPECT_FALSE(set.Add(wide.Get()));
  EXPECT_TRUE(set.GetPages().empty());
}

TEST_F(TextureAtlas, PagesKeepOneKindOfSurfaceAndDropLonePlacements) {
  CTextureAtlasSet set;
  // a and c have alpha, while b is colour only and so needs a page of its own.
  const auto a = Surface(16, 16, true, 1), b = Surface(8, 4, false, 2), c = Surface(4, 4, true, 3);
  ASSERT_TRUE(set.Add(a.Get()));
  ASSERT_TRUE(set.Add(b.Get()));
  ASSERT_TRUE(set.Add(c.Get()));
  ASSERT_EQ(set.GetPages().size(), 2u);
  EXPECT_EQ(set.FindPage(c.Get()), 0);
  EXPECT_EQ(set.FindPage(b.Get()), 1);
  set.Finish();  // the page of b alone goes
  ASSERT_EQ(set.GetPages().size(), 1u);
  EXPECT_EQ(set.FindPage(b.Get()), -1);
  const auto& page = *set.GetPages()[0];
  // a fills x 0 to 15 and c starts at x 16, giving a page 32 wide and, from a, 16 high.
  EXPECT_EQ(page.GetSize(), common::CSize(32, 16));
  const auto rendered = page.Render(m_factory.Get(), m_graph.Get());
  ASSERT_TRUE(rendered);
  EXPECT_TRUE(rendered->HasAlpha());
  EXPECT_EQ(PixelOf(rendered.Get(), 15, 15), (std::vector<uint8_t>{1, 1, 1, 1}));
  EXPECT_EQ(PixelOf(rendered.Get(), 16, 0), (std::vector<uint8_t>{3, 3, 3, 3}));
  // Pixel (20, 0) lies past c's four columns (16 to 19) and is never written, so it keeps zero.
  EXPECT_EQ(PixelOf(rendered.Get(), 20, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// ---------------------------------------------------------------------------
// Combining in the build

polwriter::SObject Quad(const std::string& name, int32_t material, float low = 0.25f) {
  polwriter::SObject object;
  object.name = name;
  object.material = material;
  // The face's third corner always has u 0.25 and v 0.75, stored as -0.25; low changes only the
  // first corner's u.
  object.uv1 = {low, 0.25f - 1.0f, 0.75f, 0.25f - 1.0f, 0.25f, 0.75f - 1.0f};  // v is stored + 1
  for (int k = 0; k < 3; ++k)
    object.vertices.push_back({static_cast<float>(k), 0, 0, {}, {}});
  polwriter::SFace face;
  for (int k = 0; k < 3; ++k)
    face.uv1[k] = k;
  object.faces.push_back(face);
  return object;
}

class Combining : public TextureAtlas {
protected:
  common::CInterfacePtr<sealengine::CPolyData> Build(const polwriter::SPolFile& file) {
    // The manager and texture cache are made on the first Build only, so a second Build in the
    // same test reuses them.
    if (!m_manager)
      MakeImageManager(true);
    if (!m_textures)
      m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
    const auto bytes = polwriter::Write(file);
    common::CInterfacePtr<sealengine::CPolyData> data(new sealengine::CPolyData("m", nullptr), common::AdoptRef);
    // The written bytes are built as "m\\m.pol"; a failed build gives an empty pointer, which
    // ASSERT_TRUE then catches.
    if (!data->Build(bytes.data(), bytes.size(), nullptr, "m\\m.pol", *m_textures, *m_manager, m_factory.Get(),
                     m_graph.Get(), false))
      return {};
    return data;
  }
  void TearDown() override {
    // The texture cache was made from *m_manager, so it is dropped before the base fixture's
    // teardown.
    m_textures.reset();
    TextureAtlas::TearDown();
  }
  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
};

polwriter::SMaterial Textured(const std::string& name, const std::string& file) {
  // A material with one colour texture taken from file.
  return {name, 0, {{file, sealengine::pol::kTextureColor}}, {}, {}, {}};
}

TEST_F(Combining, SmallTexturesShareAPageAndTheirObjectsMove) {
  for (const char* name : {"a.png", "b.png", "c.png"})
    PutImage(std::string("m/") + name, imagewriters::WritePNG(scene3dtest::Flat(16, 16, 7, 7, 7, 7), 6, 8),
             EWhere::kLoose);
  // At 1025 pixels wide, more than half a page, big.png is never placed in the atlas.
  PutImage("m/big.png", imagewriters::WritePNG(scene3dtest::Flat(1025, 16, 7, 7, 7, 7), 6, 8), EWhere::kLoose);
  testsupport::CNoticeCapture notices;  // big.png is no power of two
  polwriter::SPolFile file;
  file.materials = {Textured("A", "a.png"), Textured("B", "b.png"), Textured("C", "c.png"),
                    Textured("Big", "big.png"), Textured("Edge", "c.png")};
  file.slots = {{0, {Quad("a1", 0)}}, {0, {Quad("b", 1)}}, {0, {Quad("a2", 0)}}, {0, {Quad("c", 2)}},
                {0, {Quad("big", 3)}}, {0, {Quad("edge", 4, 0.0f)}}};
  const auto data = Build(file);
  ASSERT_TRUE(data);
  // One page of three placements: materials 0 to 2 go, 1000 comes; the
  // objects of the page sort last.
  ASSERT_TRUE(data->materials.count(1000));
  // The name records the first combined material and the count of placements.
  EXPECT_EQ(data->materials.at(1000)->name, "Combine(0) Numof(3)");
  EXPECT_FALSE(data->materials.count(0));
  EXPECT_FALSE(data->materials.count(1));
  EXPECT_FALSE(data->materials.count(2));
  EXPECT_TRUE(data->materials.count(4));  // the edge object's, of the same texture, stays
  std::vector<std::string> order;
  for (const auto& object : data->objects)
    order.push_back(object->name + ":" + std::to_string(object->material));
  EXPECT_EQ(order, (std::vector<std::string>{"big:3", "edge:4", "a1:1000", "a2:1000", "b:1000", "c:1000"}));
  // a1 and a2 share one placement at the page's origin; the page is 32 x 32.
  const auto& a1 = *data->objects[2];
  EXPECT_FLOAT_EQ(a1.triangles[0].corners[2].uv[0][0], 0.25f * 0.5f);
  EXPECT_FLOAT_EQ(data->objects[3]->triangles[0].corners[2].uv[0][0], 0.25f * 0.5f);
  // b sits at (16, 0) of the 32 x 32 page: 0.25 x (16 / 32) + 16 / 32 = 0.625.
  EXPECT_FLOAT_EQ(data->objects[4]->triangles[0].corners[2].uv[0][0], 0.25f * 0.5f + 0.5f);
  // c sits at (0, 16), so only its v is offset: 0.75 stored as -0.25 comes out at 0.625, the same
  // number.
  EXPECT_FLOAT_EQ(data->objects[5]->triangles[0].corners[2].uv[0][1], 0.25f * 0.5f + 0.5f);
  const auto atlas = data->materials.at(1000)->textureList.at(0)->GetDrawSurface();
  EXPECT_EQ(atlas->GetWidth(), 32);
  EXPECT_EQ(atlas->GetHeight(), 32);
}

TEST_F(Combining, ALoneTextureOrATakenNumberChangesNothing) {
  PutImage("m/a.png", imagewriters::WritePNG(scene3dtest::Flat(16, 16, 7, 7, 7, 7), 6, 8), EWhere::kLoose);
  PutImage("m/b.png", imagewriters::WritePNG(scene3dtest::Flat(16, 16, 7, 7, 7, 7), 6, 8), EWhere::kLoose);
  polwriter::SPolFile lone;
  lone.materials = {Textured("A", "a.png")};
  lone.slots = {{0, {Quad("a", 0)}}};
  // A single texture gives a page with one placement, which is dropped, so the uv stays 0.25.
  const auto single = Build(lone);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->materials.size(), 1u);
  EXPECT_EQ(single->objects[0]->material, 0);
  EXPECT_FLOAT_EQ(single->objects[0]->triangles[0].corners[2].uv[0][0], 0.25f);

  // Material 1000 of the file takes the page's number: nothing moves.
  polwriter::SPolFile taken;
  // Filling indices 0 to 1000 makes the file own material 1000, the number the page would take.
  taken.materials.resize(1001, polwriter::SMaterial{"plain", 0, {}, {}, {}, {}});
  taken.materials[0] = Textured("A", "a.png");
  taken.materials[1] = Textured("B", "b.png");
  taken.slots = {{0, {Quad("a", 0)}}, {0, {Quad("b", 1)}}};
  const auto data = Build(taken);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->materials.at(1000)->name, "plain");
  EXPECT_EQ(data->objects[0]->material, 0);
  EXPECT_EQ(data->objects[1]->material, 1);
  EXPECT_FLOAT_EQ(data->objects[1]->triangles[0].corners[2].uv[0][0], 0.25f);
  EXPECT_TRUE(data->materials.count(0));
}

}  // namespace
