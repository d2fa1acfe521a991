// Line lists, billboards and motion objects drawn on the GL engine through
// the render context's shader binder: a depth-tested line list hides behind
// a nearer quad while an overlay list does not, a billboard faces the camera
// at several yaws with its texels where the projection puts them, and a
// skinned bar bends with its pose.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "interfaces/irendertexture.h"
#include "media/codec/decodecg.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "scene3d/common/camera.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/common/projection.h"
#include "scene3d/model/linelist.h"
#include "scene3d/model/motionobject.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/billboard.h"
#include "scene3d/scene/sceneinstance.h"
#include "tests/graphics/shaders/shaderdraw.h"
#include "tests/scene3d/scene/skinnedbar.h"
#include "tests/support/gamefolder.h"
#include "tests/support/imagewriters.h"
#include "tests/support/testsurface.h"

namespace {

// The side in pixels of both the render texture and the read-back surface; PixelOf and RowLine
// both divide by it, so changing it moves every expected pixel coordinate.
constexpr int kSceneDrawSide = 64;
// Opaque black, which is what ClearWithDepth(0xFF000000, ...) leaves wherever nothing is drawn.
constexpr graphtest::SRGBA kSceneBlack{0, 0, 0, 255};

// The fixture is ShaderDrawTest's GL engine plus a render context whose shader binder drives that
// engine, a temporary game folder, and the surface, graph and decoder objects a resource manager
// needs.
class SceneObjectDraw : public graphtest::ShaderDrawTest {
protected:
  void SetUp() override {
    ShaderDrawTest::SetUp();
    // A skipped or failed base setup leaves no engine to bind, so the rest of the setup is left
    // out.
    if (IsSkipped() || HasFatalFailure())
      return;
    sealengine::SetMainThread();
    // The global folder is saved here so TearDown can put it back after the test points it at its
    // own engine path.
    m_savedGameFolder = globals::GameFolder();
    globals::GameFolder() = m_game.EnginePath();
    m_context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(&Engine()));
    m_context.shaderSettings = {2, 0};
    m_context.filterLevel = 0;
  }
  void TearDown() override {
    // The binder was made with &Engine(), so it is dropped before ShaderDrawTest::TearDown so it
    // does not outlive the engine.
    m_context.SetShaderBinder(nullptr);
    // The texture cache holds a reference to *m_manager, so it is reset before the manager.
    m_textures.reset();
    m_manager.reset();
    // If SetUp returned early, nothing was saved and the empty value leaves the global alone.
    if (!m_savedGameFolder.empty())
      globals::GameFolder() = m_savedGameFolder;
    ShaderDrawTest::TearDown();
  }

  // One frame into a cleared 64 x 64 target with a depth buffer; the
  // read-back.
  common::CInterfacePtr<testsupport::CTestSurface> DrawScene(const std::function<void()>& draw) {
    auto target = common::AdoptInterface(Engine().CreateRenderTexture());
    auto surface = common::AdoptInterface(new testsupport::CTestSurface(kSceneDrawSide, kSceneDrawSide));
    EXPECT_TRUE(target->Create(kSceneDrawSide, kSceneDrawSide, 0, 1, 0, false));
    // The order is frame, then target, then clear, then draw, then end the shader use, then end
    // the target, then read back; the read-back only sees what was drawn between Begin and End.
    EXPECT_TRUE(Engine().BeginFrame());
    EXPECT_TRUE(target->Begin());
    // Depth is cleared to 1.0, so anything drawn with a smaller depth passes a depth test against
    // the background.
    EXPECT_TRUE(Engine().ClearWithDepth(0xFF000000, 1.0f));
    EXPECT_TRUE(Engine().SetCullMode(0));
    draw();
    // This closes whatever shader use the callback left open before the target is ended.
    EXPECT_TRUE(Engine().EndShaderUse());
    EXPECT_TRUE(target->End());
    // Failures here are only expectations, so the caller still gets a surface to check.
    EXPECT_TRUE(target->ReadBack(surface.Get()));
    return surface;
  }

  // A resource manager over the game folder's loose 3D data, with images.
  sealengine::CGameTextureCache& ImageCache() {
    // Each call replaces both the manager and the cache, so any cache reference taken earlier
    // becomes invalid.
    m_manager = std::make_unique<sealengine::CResourceManager>(nullptr, m_factory.Get(), m_graph.Get(),
                                                               m_decoder.Get(), true);
    // The billboard test writes its PNG under this directory before it calls ImageCache.
    EXPECT_TRUE(m_manager->Init(m_game.EngineAt("DebugData/01_First/3D")));
    m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
    return *m_textures;
  }

  // The pixel a scene point lands on through the context's view and
  // projection.
  void PixelOf(const math3d::S3D& point, int& x, int& y) const {
    math3d::SMatrix viewProjection;
    // The view matrix comes first, then the projection, the same order the billboard test uses
    // when it passes viewProjection to Update.
    math3d::MultiplyMatrix(viewProjection, m_context.viewMatrix, m_context.projectionMatrix);
    math3d::S3D clip;
    math3d::TransformCoord(point, viewProjection, clip);
    // Maps clip x from −1..1 onto 0..64 and floors it: clip.x = 0 gives column 32, −1 gives 0, and
    // exactly 1 gives 64, which the caller's bounds check rejects.
    x = static_cast<int>(std::floor((clip.x + 1.0f) * 0.5f * kSceneDrawSide));
    // Clip y points up while pixel rows count down, so the sign is flipped: clip.y = 1 gives row 0
    // and −0.5 gives floor(1.5 × 32) = 48.
    y = static_cast<int>(std::floor((1.0f - clip.y) * 0.5f * kSceneDrawSide));
  }

  sealengine::CRenderContext m_context;
  testsupport::CGameFolder m_game;
  // The decoder below is built from m_factory, and members are initialised in declaration order,
  // so this member has to stay above m_decoder.
  common::CInterfacePtr<ISurfaceFactory> m_factory{
      common::AdoptInterface(static_cast<ISurfaceFactory*>(new surfacefactory::CSurfaceFactory))};
  common::CInterfacePtr<IGraph> m_graph{common::AdoptInterface(static_cast<IGraph*>(new graph::CGraphImplement))};
  common::CInterfacePtr<IDecodeCG> m_decoder{
      common::AdoptInterface(static_cast<IDecodeCG*>(new decodecg::CDecodeCG(m_factory)))};
  // Both stay null until ImageCache runs; the skinned-bar test needs m_manager, so it calls
  // ImageCache first.
  std::unique_ptr<sealengine::CResourceManager> m_manager;
  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
  // Passed to CMotionObject::Build.
  sealengine::CSurfaceTextureCache m_surfaces;

private:
  // Stays empty when SetUp returns early, and TearDown then leaves the global folder unchanged.
  std::string m_savedGameFolder;
};

// A horizontal line across the whole target through the centre of pixel
// row `row`, at clip depth z.
sealengine::SLineSegment RowLine(int row, float z, uint32_t colour) {
  // This is PixelOf's row mapping inverted at the pixel centre: row 24 gives 1 − 24.5/32 =
  // 0.234375, and (1 − 0.234375) × 32 = 24.5 floors back to row 24.
  const float y = 1.0f - (static_cast<float>(row) + 0.5f) / (kSceneDrawSide / 2.0f);
  return {{{-1.0f, y, z}, colour}, {{1.0f, y, z}, colour}};
}

// Colours are packed ARGB: 0xFF00FF00 reads back as green and 0xFF0000FF as blue.
TEST_F(SceneObjectDraw, ADepthTestedLineHidesBehindANearerQuadAndAnOverlayLineDoesNot) {
  const math3d::SColorF white{1, 1, 1, 1};
  sealengine::CLineListView behind, overlay;
  ASSERT_TRUE(behind.SetLines({RowLine(24, 0.8f, 0xFF00FF00)}, white, true, true, &Engine()));
  ASSERT_TRUE(overlay.SetLines({RowLine(40, 0.8f, 0xFF0000FF)}, white, false, false, &Engine()));
  // The two trailing flags true, true put a list in the opaque pass; false, false puts it in the
  // overlay pass.
  ASSERT_EQ(behind.GetDrawPass(), sealengine::kPassOpaque);
  ASSERT_EQ(overlay.GetDrawPass(), sealengine::kPassOverlay);

  // The quad over the left half, nearer (depth 0.3), red.
  const std::vector<graphtest::SModelVertex> quad = graphtest::Quad(-1, 1, 0, -1, 0.3f);
  auto quadBuffer = common::AdoptInterface(Engine().CreateVertexBuffer());
  ASSERT_TRUE(quadBuffer->CreateStatic(static_cast<int>(quad.size()), graphtest::kModelCodes, 10, quad.data()));
  auto surface = DrawScene([&] {
    // Depth test and depth write are on before the quad is drawn, so it stores depth 0.3, which
    // the line at 0.8 then fails against.
    EXPECT_TRUE(Engine().SetZTest(true));
    EXPECT_TRUE(Engine().SetZWrite(true));
    sealengine::CDrawParam draw;
    draw.lighting = 0;
    // Lighting is off and the draw colour's green and blue are zeroed, so the quad reads back as
    // pure red (255, 0, 0).
    draw.color[1] = draw.color[2] = 0.0f;
    EXPECT_TRUE(quadBuffer->Bind() && m_context.BindShader(draw) && quadBuffer->DrawTriangles(0, 2));
    // Both lists are offered every pass from opaque through overlay in order, so each one meets
    // the pass its GetDrawPass reported, and the opaque line is drawn before the overlay.
    for (int pass = sealengine::kPassOpaque; pass <= sealengine::kPassOverlay; ++pass) {
      EXPECT_TRUE(behind.Draw(pass, &m_context, &Engine()));
      EXPECT_TRUE(overlay.Draw(pass, &m_context, &Engine()));
    }
  });
  Screenshot(surface.Get(), "linelist_depth");
  // On row 24, column 8 lies over the quad, so the green line at 0.8 loses to the quad's 0.3;
  // column 56 lies to the right of the quad.
  ExpectPixel(surface.Get(), 8, 24, {255, 0, 0, 255}, 0);   // hidden by the quad
  ExpectPixel(surface.Get(), 56, 24, {0, 255, 0, 255}, 0);  // beside it
  ExpectPixel(surface.Get(), 8, 40, {0, 0, 255, 255}, 0);   // the overlay crosses the quad
  ExpectPixel(surface.Get(), 56, 40, {0, 0, 255, 255}, 0);
  // Row 30 lies between the two lines and right of the quad, so only the clear colour can be
  // there; tolerance is zero.
  ExpectPixel(surface.Get(), 56, 30, kSceneBlack, 0);
}

TEST_F(SceneObjectDraw, ABillboardFacesTheCameraAtEveryYawWithItsTexelsWhereTheyProject) {
  // A 2 x 2 frame: red, green over blue, yellow.
  imagewriters::SPicture picture;
  picture.width = 2;
  picture.height = 2;
  // Row-major with four bytes per texel: the top row is red then green, the bottom row is blue
  // then yellow.
  picture.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
  const imagewriters::Bytes png = imagewriters::WritePNG(picture, 6, 8);
  // The file is written before ImageCache initialises the manager over this directory.
  m_game.WriteFile("DebugData/01_First/3D/fx/spark/spark.png", std::string(png.begin(), png.end()));
  sealengine::CBillboard board;
  ASSERT_TRUE(board.LoadFrames("fx\\spark", 1, ImageCache()));
  ASSERT_TRUE(board.CreateTextures(&Engine()));
  ASSERT_TRUE(board.CreateVertexBuffer(&Engine()));
  board.SetBuilt(true);

  sealengine::CInstance instance(nullptr, false, nullptr, nullptr);
  const math3d::S3D centre{0.5f, 0.2f, 0.3f};
  instance.SetPosition(centre.x, centre.y, centre.z);
  // In units of right and up, the corners are top-left, top-right, bottom-left and bottom-right,
  // the same order as the picture's texels, so the billboard spans ±1 around the centre.
  instance.billboardCorners = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  sealengine::SProjection projection;
  projection.Set(kSceneDrawSide, kSceneDrawSide, 1.0f, 100.0f, 60.0f);
  m_context.projectionMatrix = projection.matrix;

  const struct {
    float yaw, pitch;
  } cameras[] = {{0, 0}, {40, 0}, {135, 15}, {250, -20}};
  for (const auto& camera : cameras) {
    sealengine::SCameraPose pose;
    pose.yaw = camera.yaw;
    pose.pitch = camera.pitch;
    const math3d::SMatrix turn = sealengine::MakeCameraRotation(pose);
    // The rows of the camera rotation serve as the right, up and forward axes; Update receives the
    // same up and right the checks later measure along.
    const math3d::S3D right{turn.m[0][0], turn.m[0][1], turn.m[0][2]};
    const math3d::S3D up{turn.m[1][0], turn.m[1][1], turn.m[1][2]};
    const math3d::S3D forward{turn.m[2][0], turn.m[2][1], turn.m[2][2]};
    // Five units in front, shifted so that the billboard shows off the
    // middle of the picture.
    pose.position = math3d::Add(math3d::Sub(centre, math3d::Scale(forward, 5.0f)),
                                math3d::Add(math3d::Scale(right, 0.8f), math3d::Scale(up, -0.5f)));
    m_context.viewMatrix = sealengine::MakeViewMatrix(pose);
    math3d::SMatrix viewProjection;
    math3d::MultiplyMatrix(viewProjection, m_context.viewMatrix, m_context.projectionMatrix);
    // Update gets the same view-projection that PixelOf rebuilds from m_context, so the drawn quad
    // and the expected pixels come from one transform.
    ASSERT_TRUE(board.Update(instance, up, right, viewProjection));
    auto surface = DrawScene([&] { EXPECT_TRUE(board.Draw(sealengine::kPassAlphaBlend, &m_context, &Engine())); });
    const std::string what = "yaw " + std::to_string(static_cast<int>(camera.yaw));
    Screenshot(surface.Get(), "billboard_yaw" + std::to_string(static_cast<int>(camera.yaw)));

    // Towards each corner: its quadrant's colour halfway and near the
    // corner, the background past it.
    const struct {
      float cx, cy;
      graphtest::SRGBA colour;
    } corners[] = {{-1, 1, {255, 0, 0, 255}}, {1, 1, {0, 255, 0, 255}}, {-1, -1, {0, 0, 255, 255}},
                   {1, -1, {255, 255, 0, 255}}};
    for (const auto& corner : corners) {
      // Reaches 0.5 and 0.8 lie inside the ±1 corner and 1.25 lies past it. For example, corner
      // (1, 1) at 0.5 is centre + 0.5·right + 0.5·up, inside the green quadrant.
      for (const float reach : {0.5f, 0.8f, 1.25f}) {
        const math3d::S3D point = math3d::Add(
            centre, math3d::Add(math3d::Scale(right, corner.cx * reach), math3d::Scale(up, corner.cy * reach)));
        int x = 0, y = 0;
        PixelOf(point, x, y);
        // This ASSERT stops the whole test, not only this corner, if the camera offset pushes a
        // probe off the target.
        ASSERT_TRUE(x >= 0 && x < kSceneDrawSide && y >= 0 && y < kSceneDrawSide) << what;
        SCOPED_TRACE(what + " corner " + std::to_string(corner.cx) + "," + std::to_string(corner.cy) + " reach " +
                     std::to_string(reach));
        // Zero tolerance: a probe past the edge must show exactly the clear colour.
        ExpectPixel(surface.Get(), x, y, reach < 1.0f ? corner.colour : kSceneBlack, 0);
      }
    }
  }
}

TEST_F(SceneObjectDraw, ASkinnedBarBendsWithItsPose) {
  auto bar = scene3dtest::MakeSkinnedBar(0.25f);
  sealengine::CGameTextureCache& cache = ImageCache();
  (void)cache;
  sealengine::CMotionObject object;
  ASSERT_TRUE(object.Build(bar.Get(), false, false, *m_manager, m_surfaces));
  ASSERT_TRUE(object.CreateDeviceObjects(&Engine()));
  const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
  object.GetMeshes().SetMultiplyColours(white, nullptr, 0.0f);
  object.GetMeshes().SetAddColours(none, nullptr, 0.0f);
  // A white multiply, zero add and alpha 1 leave the bar reading back as pure white (255, 255,
  // 255).
  object.GetMeshes().SetAlpha(1.0f, nullptr, 0.0f);
  // Model units to clip space: scale 0.4, the bar's root at (-0.6, -0.4).
  math3d::SMatrix world, identity;
  math3d::SetScalingByValue(world, 0.4f, 0.4f, 0.4f);
  world.m[3][0] = -0.6f;
  world.m[3][1] = -0.4f;
  // Worked example for model (0.25, 0): clip (0.1 − 0.6, −0.4) = (−0.5, −0.4), so x = floor(0.5 ×
  // 64) = 16 and y = floor(1.4 × 32) = 44. Model (1.75, 0) gives clip x 0.1, so x = 35. Model (1,
  // 0.75) gives (−0.2, −0.1), so the pixel is (25, 35). z = 0.5 stays in front of the cleared
  // depth of 1.0.
  world.m[3][2] = 0.5f;
  math3d::SetIdentity(identity);

  auto frame = [&](float degrees) {
    // The identity is passed where Update takes its view-projection.
    EXPECT_TRUE(object.Update(scene3dtest::BentSkinnedBarPose(degrees), world, identity, 0.0f, 0.0f, &Engine()));
    sealengine::CDrawList drawList;
    object.AddTo(drawList);
    // A built skinned object enters the draw list as exactly one single draw.
    EXPECT_EQ(drawList.singles.size(), 1u);
    // drawList is local to this lambda, so it is drawn inside DrawScene while it still exists;
    // only the opaque pass is drawn.
    return DrawScene([&] { EXPECT_TRUE(drawList.DrawPass(sealengine::kPassOpaque, &m_context, &Engine())); });
  };
  const graphtest::SRGBA white8{255, 255, 255, 255};
  // Model (0.25, 0) at pixel (16, 44) hangs on bone 0 only; model (1.75, 0)
  // at (35, 44) lies on the unbent tip; model (1, 0.75) at (25, 35) is where
  // the tip swings to.
  auto straight = frame(0.0f);
  Screenshot(straight.Get(), "skinnedbar_straight");
  ExpectPixel(straight.Get(), 16, 44, white8, 0);
  ExpectPixel(straight.Get(), 35, 44, white8, 0);
  ExpectPixel(straight.Get(), 25, 35, kSceneBlack, 0);
  auto bent = frame(90.0f);
  Screenshot(bent.Get(), "skinnedbar_bent");
  ExpectPixel(bent.Get(), 16, 44, white8, 0);
  ExpectPixel(bent.Get(), 35, 44, kSceneBlack, 0);
  ExpectPixel(bent.Get(), 25, 35, white8, 0);
}

}  // namespace
