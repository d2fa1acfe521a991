// Polygon objects drawn on the GL engine through the frame's draw list, the
// render context and its shader binder: an opaque cube in the opaque pass
// shows its material colour, a translucent copy in the blending pass lies
// half over the background; nothing shows until the model's textures are
// made; copies drawn in instanced batches give the picture of one draw each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene3d/common/meshdrawlist.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/meshmaterial.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/polygonobject.h"
#include "tests/support/polwriter.h"
#include "tests/support/scenedrawtest.h"
#include "tests/support/testsurface.h"

namespace {

constexpr int kPolyDrawSide = 32;

// A cube of side 2 about the origin, one white colour, unlit by its name.
polwriter::SPolFile CubeFile() {
  polwriter::SPolFile file;
  file.version = 4;
  file.materials.push_back({"paint", 0, {}, {}, {}, {}});
  polwriter::SSlot slot;
  polwriter::SObject& cube = slot.object;
  cube.name = "cube(nolighting)";
  for (int k = 0; k < 8; ++k)
    cube.vertices.push_back({k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f, {}, {}});
  cube.uv1 = {0.0f, 0.0f};
  cube.colors = {0xFFFFFFFFu};
  // Two triangles a face, corners by vertex bits.
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : faces) {
    const int triangles[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
    for (const auto& t : triangles) {
      polwriter::SFace face;
      for (int k = 0; k < 3; ++k) {
        face.vertices[k] = t[k];
        face.uv1[k] = 0;
        face.colors[k] = 0;
      }
      cube.faces.push_back(face);
    }
  }
  file.slots.push_back(std::move(slot));
  return file;
}

// 144 small triangles on a 12 x 12 grid over the cube's front, each with
// its own three corners: 432 vertices, too many to lay out in copies, so
// its instanced draws read one record an instance.
polwriter::SPolFile GridFile() {
  polwriter::SPolFile file = CubeFile();
  polwriter::SObject& grid = file.slots.front().object;
  grid.name = "grid(nolighting)";
  grid.vertices.clear();
  grid.faces.clear();
  for (int cell = 0; cell < 144; ++cell) {
    const float x = -1.0f + static_cast<float>(cell % 12) / 6.0f, y = -1.0f + static_cast<float>(cell / 12) / 6.0f;
    const int first = static_cast<int>(grid.vertices.size());
    grid.vertices.push_back({x, y, -1.0f, {}, {}});
    grid.vertices.push_back({x + 0.16f, y, -1.0f, {}, {}});
    grid.vertices.push_back({x, y + 0.16f, -1.0f, {}, {}});
    polwriter::SFace face;
    for (int k = 0; k < 3; ++k)
      face.vertices[k] = first + k;
    grid.faces.push_back(face);
  }
  return file;
}

class PolyObjectDraw : public testsupport::CSceneDrawTest {
protected:
  void SetUp() override {
    CSceneDrawTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_gameTextures = std::make_unique<sealengine::CGameTextureCache>(m_manager);
    const polwriter::Bytes bytes = polwriter::Write(CubeFile());
    m_cube = common::CInterfacePtr<sealengine::CPolyData>(new sealengine::CPolyData("cube", nullptr), common::AdoptRef);
    ASSERT_TRUE(m_cube->Build(bytes.data(), bytes.size(), nullptr, "cube\\base.pol", *m_gameTextures, m_manager,
                              nullptr, nullptr, false));
  }

  // A cube object of half size at x, with the colour and alpha.
  std::unique_ptr<sealengine::CPolyObject> Cube(float x, const float colour[4], float alpha) {
    auto object = std::make_unique<sealengine::CPolyObject>();
    EXPECT_TRUE(object->Build(m_cube.Get(), m_manager, m_surfaces));
    EXPECT_TRUE(object->CreateDeviceObjects(&Engine()));
    const float none[4] = {0, 0, 0, 0};
    object->SetColours(colour, none, alpha, 0.0f);
    // The reader scales the file's units: half a side becomes 0.4.
    math3d::S3D low, high;
    EXPECT_TRUE(m_cube->GetBoundingBox(low, high));
    const float scale = high.x > 0.0f ? 0.4f / high.x : 1.0f;
    math3d::SMatrix world, identity;
    math3d::SetScalingByValue(world, scale, scale, scale);
    world.m[3][0] = x;
    math3d::SetIdentity(identity);
    object->Update(world, identity, 0.0f, 0.0f);
    return object;
  }

  // The objects' meshes through a draw list, passes 0 and 4, over a blue
  // background; the read-back.
  common::CInterfacePtr<testsupport::CTestSurface> DrawFrame(const std::vector<sealengine::CPolyObject*>& objects,
                                                             size_t* drawCount = nullptr, bool instancing = true) {
    sealengine::CDrawList drawList;
    for (sealengine::CPolyObject* object : objects)
      object->AddTo(drawList);
    drawList.GroupPending(instancing);
    if (drawCount != nullptr)
      *drawCount = drawList.singles.size() + drawList.batches.size();
    return DrawToTarget(kPolyDrawSide, 0xFF0000FF, [&] {
      EXPECT_TRUE(drawList.DrawPass(sealengine::kPassOpaque, &m_context, &Engine()));
      EXPECT_TRUE(drawList.DrawPass(sealengine::kPassAlphaBlend, &m_context, &Engine()));
    });
  }

  // A grid object (GridFile) placed about (x, y), in the colour.
  std::unique_ptr<sealengine::CPolyObject> Grid(const float colour[4], float x, float y) {
    if (m_grid.IsNull()) {
      const polwriter::Bytes bytes = polwriter::Write(GridFile());
      m_grid =
          common::CInterfacePtr<sealengine::CPolyData>(new sealengine::CPolyData("grid", nullptr), common::AdoptRef);
      EXPECT_TRUE(m_grid->Build(bytes.data(), bytes.size(), nullptr, "grid\\base.pol", *m_gameTextures, m_manager,
                                nullptr, nullptr, false));
    }
    auto object = std::make_unique<sealengine::CPolyObject>();
    EXPECT_TRUE(object->Build(m_grid.Get(), m_manager, m_surfaces));
    EXPECT_TRUE(object->CreateDeviceObjects(&Engine()));
    const float none[4] = {0, 0, 0, 0};
    object->SetColours(colour, none, 1.0f, 0.0f);
    math3d::S3D low, high;
    EXPECT_TRUE(m_grid->GetBoundingBox(low, high));
    const float scale = high.x > 0.0f ? 0.12f / high.x : 1.0f;
    math3d::SMatrix world, identity;
    math3d::SetScalingByValue(world, scale, scale, scale);
    world.m[3][0] = x;
    world.m[3][1] = y;
    world.m[3][2] = 0.5f;
    math3d::SetIdentity(identity);
    object->Update(world, identity, 0.0f, 0.0f);
    return object;
  }

  sealengine::CResourceManager m_manager{nullptr, nullptr, nullptr, nullptr, false};
  std::unique_ptr<sealengine::CGameTextureCache> m_gameTextures;
  sealengine::CSurfaceTextureCache m_surfaces;
  common::CInterfacePtr<sealengine::CPolyData> m_cube;
  common::CInterfacePtr<sealengine::CPolyData> m_grid;
};

TEST_F(PolyObjectDraw, AnOpaqueCubeShowsItsColourAndATranslucentCopyBlendsOverTheBackground) {
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  auto opaque = Cube(-0.5f, orange, 1.0f);
  auto translucent = Cube(0.5f, green, 0.5f);
  ASSERT_TRUE(translucent->IsTranslucent());
  ASSERT_FALSE(opaque->IsTranslucent());
  auto surface = DrawFrame({opaque.get(), translucent.get()});
  Screenshot(surface.Get(), "polyobject_cubes");
  // Clip x -0.5 and 0.5 are pixels 8 and 24; rows count from the top.
  ExpectPixel(surface.Get(), 8, 16, {255, 128, 0, 255}, 2);
  // The target keeps the source alpha.
  ExpectPixel(surface.Get(), 24, 16, {0, 128, 128, 128}, 2);
  ExpectPixel(surface.Get(), 16, 16, {0, 0, 255, 255}, 0);
  ExpectPixel(surface.Get(), 8, 2, {0, 0, 255, 255}, 0);
}

TEST_F(PolyObjectDraw, NothingShowsUntilTheModelsTexturesAreMade) {
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  auto cube = Cube(0.0f, white, 1.0f);
  // A white texture the material gains; the cache makes it on request.
  auto pixels = common::AdoptInterface(new testsupport::CTestSurface(2, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      pixels->SetPixel(x, y, 255, 255, 255, 255);
  cube->GetConstMeshList()->GetMaterialTable().Get(0)->textures.push_back(m_surfaces.Get(pixels.Get()));
  size_t draws = 0;
  auto before = DrawFrame({cube.get()}, &draws);
  EXPECT_EQ(draws, 0u);
  ExpectPixel(before.Get(), 16, 16, {0, 0, 255, 255}, 0);
  ASSERT_TRUE(m_surfaces.CreatePending(&Engine(), false));
  auto after = DrawFrame({cube.get()}, &draws);
  EXPECT_EQ(draws, 1u);
  ExpectPixel(after.Get(), 16, 16, {255, 255, 255, 255}, 1);
}

TEST_F(PolyObjectDraw, CopiesInInstancedBatchesShowThePictureOfOneDrawEach) {
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  // Small orange cubes on a grid: 72 (a full batch of 64 and one of 8) or 50
  // (one batch, whose instances do not split evenly into the device's
  // groups); two green ones (a batch of 2) and a translucent one (always
  // single).
  for (const int copies : {72, 50}) {
    SCOPED_TRACE(copies);
    std::vector<std::unique_ptr<sealengine::CPolyObject>> objects;
    // Half a side 0.06: about two pixels a cube.
    math3d::S3D low, high;
    ASSERT_TRUE(m_cube->GetBoundingBox(low, high));
    const float scale = high.x > 0.0f ? 0.06f / high.x : 1.0f;
    const auto place = [&](const float colour[4], float alpha, float x, float y) {
      objects.push_back(Cube(0.0f, colour, alpha));
      math3d::SMatrix world, identity;
      math3d::SetScalingByValue(world, scale, scale, scale);
      world.m[3][0] = x;
      world.m[3][1] = y;
      world.m[3][2] = 0.5f;
      math3d::SetIdentity(identity);
      objects.back()->Update(world, identity, 0.0f, 0.0f);
    };
    for (int i = 0; i < copies; ++i)
      place(orange, 1.0f, -0.88f + 0.22f * static_cast<float>(i % 9), -0.88f + 0.22f * static_cast<float>(i / 9));
    place(green, 1.0f, 0.9f, 0.9f);
    place(green, 1.0f, -0.9f, 0.9f);
    place(green, 0.5f, 0.0f, 0.95f);
    std::vector<sealengine::CPolyObject*> all;
    for (const auto& object : objects)
      all.push_back(object.get());

    size_t batchedDraws = 0, singleDraws = 0;
    auto batched = DrawFrame(all, &batchedDraws, true);
    auto single = DrawFrame(all, &singleDraws, false);
    Screenshot(batched.Get(), "polyobject_instanced_copies");
    EXPECT_EQ(batchedDraws, 3u) << "two batches and the translucent single";
    EXPECT_EQ(singleDraws, all.size());
    int differing = 0;
    for (int y = 0; y < kPolyDrawSide; ++y)
      for (int x = 0; x < kPolyDrawSide; ++x)
        differing += batched->Pixel(x, y) != single->Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // Every copy shows at its centre, those past the first 64 too.
    for (int i = 0; i < copies; ++i) {
      const float x = -0.88f + 0.22f * static_cast<float>(i % 9), y = -0.88f + 0.22f * static_cast<float>(i / 9);
      const std::vector<uint8_t> p = batched->Pixel(static_cast<int>((x * 0.5f + 0.5f) * kPolyDrawSide),
                                                    static_cast<int>((0.5f - y * 0.5f) * kPolyDrawSide));
      EXPECT_TRUE(p[0] == 255 && p[1] > 100 && p[2] == 0) << "copy " << i;
    }
  }
}

// Batches of copied pieces, then a batch of a model too large to copy drawn
// by the same program, twice over: every instance of the large model reads
// its own record, and the cubes stay where they are.
TEST_F(PolyObjectDraw, ALargeModelsBatchAfterCopiedBatchesShowsThePictureOfOneDrawEach) {
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  std::vector<std::unique_ptr<sealengine::CPolyObject>> objects;
  math3d::S3D low, high;
  ASSERT_TRUE(m_cube->GetBoundingBox(low, high));
  const float scale = high.x > 0.0f ? 0.06f / high.x : 1.0f;
  for (int i = 0; i < 20; ++i) {
    objects.push_back(Cube(0.0f, orange, 1.0f));
    math3d::SMatrix world, identity;
    math3d::SetScalingByValue(world, scale, scale, scale);
    world.m[3][0] = -0.88f + 0.22f * static_cast<float>(i % 9);
    world.m[3][1] = -0.88f + 0.22f * static_cast<float>(i / 9);
    world.m[3][2] = 0.5f;
    math3d::SetIdentity(identity);
    objects.back()->Update(world, identity, 0.0f, 0.0f);
  }
  for (int i = 0; i < 6; ++i)
    objects.push_back(Grid(green, -0.75f + 0.3f * static_cast<float>(i), 0.6f));
  std::vector<sealengine::CPolyObject*> all;
  for (const auto& object : objects)
    all.push_back(object.get());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    size_t batchedDraws = 0;
    auto batched = DrawFrame(all, &batchedDraws, true);
    auto single = DrawFrame(all, nullptr, false);
    EXPECT_EQ(batchedDraws, 2u) << "the cubes' batch and the grids' batch";
    int differing = 0;
    for (int y = 0; y < kPolyDrawSide; ++y)
      for (int x = 0; x < kPolyDrawSide; ++x)
        differing += batched->Pixel(x, y) != single->Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    int green = 0;
    for (int y = 0; y < kPolyDrawSide; ++y)
      for (int x = 0; x < kPolyDrawSide; ++x) {
        const std::vector<uint8_t> p = batched->Pixel(x, y);
        green += p[0] == 0 && p[1] == 255 && p[2] == 0 ? 1 : 0;
      }
    EXPECT_GE(green, 6) << "the grids show";
  }
}

}  // namespace
