// The main view's scaled frame on the device: the frame drawn at the render
// size is blitted to the back buffer through the bicubic filter, and through
// the linear copy when the filter cannot be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/globals/globals.h"
#include "graphics/engine/graphengine.h"
#include "interfaces/igraphplugin.h"
#include "interfaces/itexture.h"
#include "interfaces/ivertexbuffer.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "system/mainwindow/mainview.h"
#include "tests/support/glcontext.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testsurface.h"

namespace mainwindow {
namespace {

namespace gfx = platform::gfx;

// A 32x16 render size drawn into a client area three times as large, 96x48, so the frame is scaled
// and each back-buffer row holds 96 pixels.
constexpr int kRenderWidth = 32, kRenderHeight = 16, kScale = 3;

// A pre-transformed vertex: screen position with reciprocal w, a packed colour and one texture
// coordinate; the layout must match the data CreateStatic is given.
struct SVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

// Draws a picture of two grey halves (64 left, 192 right) over the view.
class CStripesPlugin final : public common::UncountedInterface<IGraphPlugin> {
public:
  explicit CStripesPlugin(IGraphEngine& engine) : m_engine(engine) {
    auto surface = common::AdoptInterface(new testsupport::CTestSurface(kRenderWidth, kRenderHeight));
    for (int y = 0; y < kRenderHeight; ++y)
      for (int x = 0; x < kRenderWidth; ++x) {
        // Columns 0 to 15 are dark and 16 to 31 light, so the one edge lies in the middle of the
        // picture.
        const uint8_t grey = x < kRenderWidth / 2 ? 64 : 192;
        surface->SetPixel(x, y, grey, grey, grey, 255);
      }
    m_texture = common::AdoptInterface(engine.CreateTexture());
    m_texture->CreateFromSurface(surface.Get(), false);
    const float w = kRenderWidth, h = kRenderHeight;
    // The quad covers the whole render area in strip order (top-left, top-right, bottom-left,
    // bottom-right) with a white colour, so the texture shows unchanged.
    const SVertex quad[4] = {{0, 0, 0.5f, 1, ~0u, 0, 0}, {w, 0, 0.5f, 1, ~0u, 1, 0}, {0, h, 0.5f, 1, ~0u, 0, 1},
                             {w, h, 0.5f, 1, ~0u, 1, 1}};
    const int32_t codes[] = {0, 4, 6};
    m_quad = common::AdoptInterface(engine.CreateVertexBuffer());
    m_quad->CreateStatic(4, codes, 3, quad);
  }
  bool Prepare() override { return true; }
  bool Draw() override {
    // The frame counts as drawn only if every step succeeds; && stops at the first failure.
    return m_engine.SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFF) &&
           m_texture->Bind(0, 0, 0, true) && m_quad->Bind() && m_quad->DrawStrip();
  }
  void Detach() override {}
  bool IsActive() override { return true; }

private:
  IGraphEngine& m_engine;
  common::CInterfacePtr<ITexture> m_texture;
  common::CInterfacePtr<IVertexBuffer> m_quad;
};

class MainViewGLTest : public ::testing::Test {
protected:
  void SetUp() override {
    TAZRE_REQUIRE_GL();
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(surfacefactory::CreateComponent());
    m_savedGame = globals::GameFolder();
    // The game folder points at the temporary folder, so the view reads its shader archive from
    // there; the test later overwrites that archive.
    globals::GameFolder() = m_game.EnginePath();
  }
  void TearDown() override {
    globals::GameFolder() = m_savedGame;
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
  }

  // One scaled frame with the screen filter; the middle row of the back
  // buffer, red channel.
  std::vector<int> DrawScaledRow(int screenFilter) {
    CMainView view;
    view.SetRenderSize({kRenderWidth, kRenderHeight});
    view.SetClientSize({kRenderWidth * kScale, kRenderHeight * kScale});
    common::CInterfacePtr<IGraphEngine> engine = view.GetGraphEngine(1, false);
    EXPECT_TRUE(engine->Initialize());
    CStripesPlugin plugin(*engine.Get());
    engine->AddPlugin(&plugin);
    view.Draw(1, screenFilter, false);
    // The back-buffer read needs the Direct3D 11 engine, so the engine the view made is cast to
    // it.
    std::vector<int> row = BackBufferRow(static_cast<graphengined3d11::CGraphEngine&>(*engine.Get()));
    engine->RemovePlugin(&plugin);
    return row;
  }

  static std::vector<int> BackBufferRow(graphengined3d11::CGraphEngine& engine) {
    graphengined3d11::CDeviceHolder& holder = engine.Holder();
    EXPECT_TRUE(holder.SetBackBufferTargets());
    gfx::CTexture2D* buffer = holder.GetCurrentTarget()->Texture();
    gfx::STexture2DDesc desc = buffer->Desc();
    // The back buffer is copied into a texture of the same size that the CPU can map and read.
    desc.usage = gfx::EUsage::kStaging;
    desc.bindFlags = 0;
    desc.cpuAccess = gfx::kCpuRead;
    gfx::CTexture2D* staging = holder.GetDevice()->CreateTexture2D(desc, nullptr);
    std::vector<int> row;
    holder.GetContext()->CopyResource(staging, buffer);
    gfx::SMapped mapped;
    if (holder.GetContext()->Map(staging, mapped)) {
      // Four bytes per pixel, so x * 4 is the first channel of pixel x in the row at half height;
      // if Map fails the row stays empty and the caller's size check fails.
      const auto* bytes = static_cast<const uint8_t*>(mapped.data) + (desc.height / 2) * mapped.rowPitch;
      for (int x = 0; x < desc.width; ++x)
        row.push_back(bytes[x * 4]);
      holder.GetContext()->Unmap(staging);
    }
    staging->Release();
    return row;
  }

  testsupport::CTempFolder m_game{"tazre-mainview"};
  std::string m_savedGame;
};

TEST_F(MainViewGLTest, ScaledFrameDrawsBicubicAndADamagedShaderArchiveFallsBackToLinear) {
  // Catmull-Rom overshoots at the edge between the halves: below the dark
  // grey and above the light one.  A linear copy stays between them.
  std::vector<int> bicubic = DrawScaledRow(1);
  ASSERT_EQ(bicubic.size(), static_cast<size_t>(kRenderWidth * kScale));
  // The two ends lie deep inside each half, so the filter gives the plain greys there.
  EXPECT_EQ(bicubic.front(), 64);
  EXPECT_EQ(bicubic.back(), 192);
  EXPECT_LT(*std::min_element(bicubic.begin(), bicubic.end()), 60) << testing::PrintToString(bicubic);
  EXPECT_GT(*std::max_element(bicubic.begin(), bicubic.end()), 196) << testing::PrintToString(bicubic);

  // Sixteen bytes of 0xEE make the shader archive unreadable, so the same filter request must end
  // in the linear copy.
  m_game.Put("Data/Shader.slk", std::vector<uint8_t>(16, 0xEE));
  std::vector<int> linear = DrawScaledRow(1);
  ASSERT_EQ(linear.size(), bicubic.size());
  EXPECT_EQ(*std::min_element(linear.begin(), linear.end()), 64) << testing::PrintToString(linear);
  EXPECT_EQ(*std::max_element(linear.begin(), linear.end()), 192);
  // Linear blending still gives in-between greys at the edge, which shows the frame was scaled and
  // not left blank.
  EXPECT_GT(std::count_if(linear.begin(), linear.end(), [](int v) { return v > 64 && v < 192; }), 0);
}

}  // namespace
}  // namespace mainwindow
