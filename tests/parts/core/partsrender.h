// What the parts tests that draw share: a graphics engine on the surfaceless
// device, the sprite engine started against it, SystemService with a window
// of the view's size, and a CG manager over a codeCG.afa written into a
// temporary game folder.  Pixels are read back through the sprite engine's
// DrawToSurface.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/sprites/spriteengine.h"
#include "media/archive/afacomponent.h"
#include "media/cg/cgmanager.h"
#include "media/codec/decodecgcomponent.h"
#include "parts/core/model.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "tests/graphics/enginefixture.h"
#include "tests/support/afawriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/imagewriters.h"
#include "tests/support/partsscreen.h"
#include "tests/support/spriteplacement.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testsurface.h"

namespace partsrender {

using Rgba = std::array<int, 4>;
using Surface = common::CInterfacePtr<testsupport::CTestSurface>;

// The 32 x 32 fixture CG: pixel (x, y) is (8x, 8y, 100, 255), so every
// pixel tells where it came from.
inline Rgba PatternPixel(int32_t x, int32_t y) { return {x * 8, y * 8, 100, 255}; }

// Builds a width x height RGBA byte picture by asking `pixel` for every position and truncating
// each channel to uint8_t. With PatternPixel, x = 31 gives 248, so every channel fits without
// wrapping.
inline imagewriters::SPicture MakePicture(int32_t width, int32_t height, Rgba (*pixel)(int32_t, int32_t)) {
  imagewriters::SPicture picture{width, height, imagewriters::Bytes(size_t(width) * size_t(height) * 4)};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      for (int i = 0; i < 4; ++i)
        picture.At(x, y)[i] = uint8_t(p[size_t(i)]);
    }
  return picture;
}

// The mask CG: 32 x 32 white, transparent on its left half.
inline Rgba MaskPixel(int32_t x, int32_t) { return {255, 255, 255, x < 16 ? 0 : 255}; }

// The opaque blue that PushBackground draws, so any pixel no parts covers reads back as this
// value.
inline constexpr Rgba kBackground{0, 0, 255, 255};

// Fixture for drawing tests on a 160 x 120 view.
class PartsRenderTest : public testing::Test {
protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  // The order here is needed. The components come first, then a graphics engine whose view and
  // back buffer are both 160 x 120. The timer, option and engine are served to the fake system
  // before SystemService starts. The sprite engine follows. The archive is written to disk before
  // the CG manager opens it, and the projection comes last.
  void SetUp() override {
    TAZRE_REQUIRE_GL();
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(surfacefactory::CreateComponent());
    graphengined3d11::SGraphEngineCreate create;
    create.viewWidth = create.backBufferWidth = kWidth;
    create.viewHeight = create.backBufferHeight = kHeight;
    create.window = 1;
    create.dxOption = &m_option;
    m_engine.Attach(new graphengined3d11::CGraphEngine(create));
    ASSERT_TRUE(m_engine->Initialize());
    m_window.renderWidth = kWidth;
    m_window.renderHeight = kHeight;
    m_system.Serve<ITimer>(&m_timer);
    m_system.Serve<IDXOption>(&m_option);
    // Each lookup of the graphics engine adds a reference before handing out the raw pointer, so
    // every requester owns one reference.
    m_system.Serve(common::InterfaceIdOf<IGraphEngine>(), [this]() -> void* {
      m_engine->AddRef();
      return static_cast<IGraphEngine*>(m_engine.Get());
    });
    m_services = std::make_unique<testsupport::CSystemServiceRun>(m_system, &m_window, false);
    ASSERT_TRUE(m_services->ready);
    ASSERT_TRUE(chipmunk::CreateComponent());
    ASSERT_TRUE(chipmunk::InitSpriteEngine(&m_system));
    // Writes the pattern and mask CGs as QNT entries into codeCG.afa in the temporary game folder;
    // the CG manager opens this archive a few lines below.
    ASSERT_TRUE(afawriter::CAFAWriter(3)
                    .Add("pattern", imagewriters::WriteQNT(MakePicture(32, 32, PatternPixel), true, true))
                    .Add("mask", imagewriters::WriteQNT(MakePicture(32, 32, MaskPixel), true, true))
                    .WriteFile(m_game.At("codeCG.afa")));
    ASSERT_TRUE(afafactory::CreateComponent());
    ASSERT_TRUE(decodecg::CreateComponent());
    ASSERT_TRUE(cgmanager::CreateComponent());
    ASSERT_TRUE(cgmanager::OpenArchiveAndInit(&m_system, false));
    partsengine::CreateGlobalProjection(kWidth, kHeight);
  }
  // Teardown is in reverse order. The engine is only released after SystemService and the main
  // system pointer are gone.
  void TearDown() override {
    partsengine::DestroyGlobalProjection();
    cgmanager::DestroyComponent();
    decodecg::DestroyComponent();
    afafactory::DestroyComponent();
    chipmunk::DestroyComponent();
    m_services.reset();
    mainsystem::SetMainSystem(nullptr);
    m_engine.Release();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
  }

  // Pushes an opaque blue sprite over the whole view (drawn first).
  void PushBackground() {
    // The 4 x 4 surface is stretched over the whole 160 x 120 view. It is kept in a member so it
    // lives as long as the pushed sprite that draws it.
    m_background = common::CInterfacePtr<testsupport::CTestSurface>(new testsupport::CTestSurface(4, 4),
                                                                     common::AdoptRef);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        m_background->SetPixel(x, y, uint8_t(kBackground[0]), uint8_t(kBackground[1]), uint8_t(kBackground[2]),
                               255);
    auto sprite = std::make_shared<chipmunk::CSprite>();
    sprite->SetSurface(m_background.Get());
    testsupport::PlaceSprite(*sprite, 0, 0, kWidth, kHeight, kWidth, kHeight, 0, 0, 4, 4);
    chipmunk::PushDrawSprite(sprite);
  }

  // Draws into a fresh 160 x 120 surface. The check is EXPECT rather than ASSERT, so a failed draw
  // still returns the surface for inspection.
  Surface Render() {
    Surface picture(new testsupport::CTestSurface(kWidth, kHeight), common::AdoptRef);
    EXPECT_TRUE(chipmunk::DrawToSurface(picture.Get()));
    return picture;
  }

  // Device errors are only checked when the engine's holder has a device.
  void ExpectNoGLErrors() {
    if (platform::gfx::CDevice* device = m_engine->Holder().GetDevice())
      EXPECT_TRUE(device->TakeErrors().empty());
  }

  // Takes the first four bytes of the pixel as red, green, blue and alpha.
  static Rgba PixelAt(testsupport::CTestSurface& surface, int x, int y) {
    const std::vector<uint8_t> p = surface.Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
  }

  // Writes the pictures side by side as a PNG into the folder that
  // TAZRE_PARTS_SCREENSHOTS names, for a person to look at; nothing
  // otherwise.
  static void KeepScreenshot(const std::string& name, const std::vector<Surface>& pictures) {
    // Without the environment variable or any pictures, nothing is written. For example, two
    // pictures give a 320 x 120 sheet, and pixel (5, 7) of picture 1 lands at (165, 7).
    const char* folder = std::getenv("TAZRE_PARTS_SCREENSHOTS");
    if (!folder || pictures.empty())
      return;
    imagewriters::SPicture sheet{kWidth * int32_t(pictures.size()), kHeight,
                                 imagewriters::Bytes(size_t(kWidth) * pictures.size() * kHeight * 4)};
    for (size_t i = 0; i < pictures.size(); ++i)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const std::vector<uint8_t> p = pictures[i]->Pixel(x, y);
          uint8_t* out = sheet.At(int32_t(i) * kWidth + x, y);
          // Alpha is forced to 255 so transparent pixels stay visible in the sheet.
          out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
        }
    const imagewriters::Bytes png = imagewriters::WritePNG(sheet, 6, 8);
    FILE* file = std::fopen((std::string(folder) + "/" + name + ".png").c_str(), "wb");
    // A file that cannot be opened is skipped silently.
    if (!file)
      return;
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
  }

  graphtest::CFakeDXOption m_option;
  common::CInterfacePtr<graphengined3d11::CGraphEngine> m_engine;
  testsupport::CFakeMainWindow m_window;
  testsupport::CFakeMainSystem m_system;
  std::unique_ptr<testsupport::CSystemServiceRun> m_services;
  testsupport::CTempSaveFolder m_game;
  common::CInterfacePtr<testsupport::CTestSurface> m_background;

  // A timer that always reports time 0.
  class CTimer final : public ITimer {
  public:
    int GetTime() override { return 0; }
  } m_timer;
};

}  // namespace partsrender
