// A constant mesh list drawn on the GL engine node by node through the
// render context's shader binder: unlit texels exact, a lit face brighter
// than one turned away, a skinned node moved by its bone matrices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interfaces/irendertexture.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/lightparam.h"
#include "tests/graphics/shaders/shaderdraw.h"
#include "tests/support/testsurface.h"

namespace {

using sealengine::CConstMeshList;
using sealengine::CDrawParam;
using sealengine::CPolyData;
using sealengine::CPolyDataObject;
using sealengine::SPolyDataCorner;

// One clip-space unit spans 32 pixels of this side, so clip x -1..0 covers columns 0..31 and clip
// x 0..1 covers columns 32..63.
constexpr int kMeshDrawSide = 64;

// Two quads in clip space at depth 0.5: "left" over x -1..0 facing the
// viewer, "right" over x 0..1 turned away.  The left quad's right-hand
// corners hang on bone 1, the rest on bone 0.
common::CInterfacePtr<CPolyData> TwoQuads() {
  common::CInterfacePtr<CPolyData> data(new CPolyData("twoquads", nullptr), common::AdoptRef);
  data->materials[0] = std::make_unique<sealengine::CPolyDataMaterial>();
  sealengine::SPolyDataNormal toward, away;
  toward.normal = {0, 0, -1};
  away.normal = {0, 0, 1};
  data->normals = {toward, away};
  // Positions go into one shared list; first records where this quad's four begin so that corner()
  // can index them.
  for (int side = 0; side < 2; ++side) {
    auto object = std::make_unique<CPolyDataObject>();
    object->name = side == 0 ? "left" : "right";
    object->bones = {0, 1};
    const float x0 = side == 0 ? -1.0f : 0.0f;
    const int32_t first = static_cast<int32_t>(data->positions.size());
    // Top-left, top-right, bottom-left, bottom-right.
    for (int k = 0; k < 4; ++k) {
      sealengine::SPolyDataPosition p;
      // k % 2 picks the right-hand column and k < 2 the top row, so the left quad's corners sit at
      // x -1 or 0 and the right quad's at x 0 or 1.
      p.point = {x0 + static_cast<float>(k % 2), k < 2 ? 1.0f : -1.0f, 0.5f};
      // Only corners 1 and 3 of the left quad, its right edge, hang on bone 1 with weight one, so
      // moving bone 1 stretches that quad sideways while its left edge stays put.
      p.bones = {side == 0 && k % 2 == 1 ? 1 : 0};
      p.weights = {1.0f};
      data->positions.push_back(p);
    }
    // Each corner takes normal index side, toward for the left quad and away for the right, a
    // white colour, and uv equal to its column and row, so v is 0 on the top edge and 1 on the
    // bottom.
    auto corner = [&](int k) {
      SPolyDataCorner c;
      c.position = first + k;
      c.normal = side;
      c.color = 0xFFFFFFFF;
      c.uv[0][0] = static_cast<float>(k % 2);
      c.uv[0][1] = static_cast<float>(k / 2);
      return c;
    };
    // The two triangles share the diagonal from corner 1 to corner 2 and together cover the whole
    // quad.
    object->triangles.push_back({{corner(0), corner(1), corner(2)}});
    object->triangles.push_back({{corner(2), corner(1), corner(3)}});
    data->objects.push_back(std::move(object));
  }
  return data;
}

class MeshListDraw : public graphtest::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Stops before building the binder when the engine fixture skipped or failed, since the binder
    // needs the engine.
    if (IsSkipped() || HasFatalFailure())
      return;
    m_context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(&Engine()));
    m_context.shaderSettings = {2, 0};
    m_context.filterLevel = 0;
  }
  void TearDown() override {
    // Drops the binder, which holds a pointer to the engine, before the engine fixture tears down.
    m_context.SetShaderBinder(nullptr);
    EngineTest::TearDown();
  }

  // Each step reports through EXPECT_TRUE, so a failed step still returns the list; the skinning
  // switch goes to both Build and the vertex buffer.
  common::CInterfacePtr<CConstMeshList> MakeList(CPolyData& data, bool skinning) {
    common::CInterfacePtr<CConstMeshList> list(new CConstMeshList(data.GetKey(), nullptr), common::AdoptRef);
    EXPECT_TRUE(list->Build(data, skinning, m_surfaces));
    EXPECT_TRUE(list->CreateVertexBuffer(data, false, skinning, &Engine()));
    EXPECT_TRUE(list->CreateIndexBuffer(&Engine()));
    EXPECT_TRUE(list->IsValid());
    return list;
  }

  // Every node of the list drawn with the parameter into a cleared 64 x 64
  // target; the read-back.
  common::CInterfacePtr<testsupport::CTestSurface> DrawNodes(const CConstMeshList& list, const CDrawParam& draw) {
    auto target = common::AdoptInterface(Engine().CreateRenderTexture());
    auto surface = common::AdoptInterface(new testsupport::CTestSurface(kMeshDrawSide, kMeshDrawSide));
    EXPECT_TRUE(target->Create(kMeshDrawSide, kMeshDrawSide, 0, 1, 0, false));
    EXPECT_TRUE(Engine().BeginFrame());
    EXPECT_TRUE(target->Begin());
    EXPECT_TRUE(Engine().ClearWithDepth(0xFF000000, 1.0f));
    // Depth test and depth write are off, so both quads draw regardless of their order.
    EXPECT_TRUE(Engine().SetZTest(false));
    EXPECT_TRUE(Engine().SetZWrite(false));
    EXPECT_TRUE(Engine().SetCullMode(0));
    for (const auto& node : list.GetNodes())
      EXPECT_TRUE(node->Draw(draw, m_context)) << node->GetName();
    // Shader use ends before the target is closed and read back.
    EXPECT_TRUE(Engine().EndShaderUse());
    EXPECT_TRUE(target->End());
    EXPECT_TRUE(target->ReadBack(surface.Get()));
    return surface;
  }

  // Texels are taken row by row as texels[y * width + x], so a 2 x 2 list runs top-left,
  // top-right, bottom-left, bottom-right.
  common::CInterfacePtr<ITexture> Texture(int width, int height, const std::vector<graphtest::SRGBA>& texels) {
    auto surface = common::AdoptInterface(new testsupport::CTestSurface(width, height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const graphtest::SRGBA& p = texels[static_cast<size_t>(y * width + x)];
        surface->SetPixel(x, y, static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g), static_cast<uint8_t>(p.b),
                          static_cast<uint8_t>(p.a));
      }
    auto texture = common::AdoptInterface(Engine().CreateTexture());
    EXPECT_TRUE(texture->CreateFromSurface(surface.Get(), false));
    return texture;
  }

  static void Expect(testsupport::CTestSurface* surface, int x, int y, const graphtest::SRGBA& want) {
    const std::vector<uint8_t> got = surface->Pixel(x, y);
    // Channels are widened to int so a mismatch prints numbers rather than characters.
    EXPECT_EQ((std::vector<int>{got[0], got[1], got[2], got[3]}), (std::vector<int>{want.r, want.g, want.b, want.a}))
        << "pixel " << x << ", " << y;
  }

  sealengine::CRenderContext m_context;
  sealengine::CSurfaceTextureCache m_surfaces;
};

TEST_F(MeshListDraw, UnlitNodesShowTheirTexelsExactly) {
  auto data = TwoQuads();
  auto list = MakeList(*data.Get(), false);
  const auto checker = Texture(2, 2, {{200, 10, 20, 255}, {30, 150, 40, 255}, {50, 60, 250, 255}, {255, 255, 0, 255}});
  CDrawParam draw;
  draw.texture = checker.Get();
  draw.lighting = 0;
  auto surface = DrawNodes(*list.Get(), draw);
  graphtest::WriteScreenshot(surface.Get(), "meshlist_unlit");
  // Each quad maps the whole texture: texel (u, v) covers a 16 x 32 block.
  for (int quad = 0; quad < 2; ++quad) {
    const int x0 = quad * 32;
    // Each sample sits at the centre of its 16 x 32 block, 8 pixels in and 16 down, away from the
    // block edges; the top row shows v 0 texels because the top corners carry v 0.
    Expect(surface.Get(), x0 + 8, 16, {200, 10, 20, 255});
    Expect(surface.Get(), x0 + 24, 16, {30, 150, 40, 255});
    Expect(surface.Get(), x0 + 8, 48, {50, 60, 250, 255});
    Expect(surface.Get(), x0 + 24, 48, {255, 255, 0, 255});
  }
}

TEST_F(MeshListDraw, ALitFaceIsBrighterThanAFaceTurnedAway) {
  auto data = TwoQuads();
  auto list = MakeList(*data.Get(), false);
  const auto grey = Texture(1, 1, {{160, 160, 160, 255}});
  auto light = std::make_shared<sealengine::SLightParam>();  // the light travels along (-1, -1, 1)
  m_context.SetLightParams(light->values, light);
  CDrawParam draw;
  draw.texture = grey.Get();
  auto surface = DrawNodes(*list.Get(), draw);
  graphtest::WriteScreenshot(surface.Get(), "meshlist_lit");
  // Red channels compared: column 16 lies in the left quad, whose normal faces the viewer, column
  // 48 in the right quad turned away, and both sample the same grey 160 texel.
  const int toward = surface->Pixel(16, 32)[0], away = surface->Pixel(48, 32)[0];
  // The lit face must rise above the texel's 160 and the other fall below 150, at least 30 apart.
  EXPECT_GT(toward, 170);
  EXPECT_LT(away, 150);
  EXPECT_GT(toward, away + 30);
}

TEST_F(MeshListDraw, ASkinnedNodeFollowsItsBoneMatrices) {
  auto data = TwoQuads();
  data->objects.pop_back();  // the left quad only
  auto list = MakeList(*data.Get(), true);
  sealengine::CMatrixList bones;
  bones.Resize(2);
  *bones.At(1) = testsupport::Translation(0.5f, 0, 0);
  CDrawParam draw;
  draw.lighting = 0;
  // The list was built with skinning, and this switch makes the draw use the bone matrices.
  draw.vertexOperation = 1;
  draw.matrixList = &bones;
  auto surface = DrawNodes(*list.Get(), draw);
  graphtest::WriteScreenshot(surface.Get(), "meshlist_skinned");
  // The draw leaves matrixIndexList null while taking its matrices from matrixList.
  EXPECT_EQ(draw.matrixIndexList, nullptr);
  // Column 4 lies in the part of the quad near its fixed left edge, so it is covered whether or
  // not bone 1 moves.
  Expect(surface.Get(), 4, 32, {255, 255, 255, 255});
  Expect(surface.Get(), 44, 32, {255, 255, 255, 255});  // clip x 0.375: reached through bone 1
  Expect(surface.Get(), 52, 32, {0, 0, 0, 255});        // clip x 0.625: beyond it

  // Without the skinning switch the same node stays where it was built.
  draw.vertexOperation = 0;
  surface = DrawNodes(*list.Get(), draw);
  // Unskinned, the right edge stays at clip x 0, column 32, so column 28 is covered and 36 is not.
  Expect(surface.Get(), 28, 32, {255, 255, 255, 255});
  Expect(surface.Get(), 36, 32, {0, 0, 0, 255});
}

}  // namespace
