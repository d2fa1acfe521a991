// Shared pieces of the sprite engine tests: a main window of a fixed render
// size, a timer on the process clock, a sprite engine started against the
// surfaceless graphics engine, and sprites placed by view pixels.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "graphics/sprites/spriteengine.h"
#include "interfaces/imainwindow.h"
#include "tests/graphics/enginefixture.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"
#include "tests/support/spriteplacement.h"
#include "tests/support/testsurface.h"

namespace spritetest {

using testsupport::CFakeMainWindow;
using testsupport::PlaceSprite;

// The main system's timer: the process clock, which tests replace.
class CClockTimer final : public ITimer {
public:
  int GetTime() override { return static_cast<int>(thread::GetMonotonicTime()); }
};

// A surface of one colour (bytes red, green, blue, alpha).
inline common::CInterfacePtr<testsupport::CTestSurface> SolidSurface(int width, int height,
                                                                     std::array<uint8_t, 4> rgba) {
  common::CInterfacePtr<testsupport::CTestSurface> surface(new testsupport::CTestSurface(width, height),
                                                           common::AdoptRef);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      surface->SetPixel(x, y, rgba[0], rgba[1], rgba[2], rgba[3]);
  return surface;
}

// A sprite engine started against the test's graphics engine, with a render
// size equal to the engine's view.
class SpriteEngineTest : public graphtest::EngineTest {
protected:
  void SetUp() override {
    graphtest::EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_window.renderWidth = kWidth;
    m_window.renderHeight = kHeight;
    m_system.Serve<IMainWindow>(&m_window);
    m_system.Serve<ITimer>(&m_timer);
    m_system.Serve<IDXOption>(&m_option);
    m_system.Serve(common::InterfaceIdOf<IGraphEngine>(), [this]() -> void* {
      m_engine->AddRef();
      return static_cast<IGraphEngine*>(m_engine.Get());
    });
    mainsystem::SetMainSystem(&m_system);
    ASSERT_TRUE(chipmunk::CreateComponent());
    ASSERT_TRUE(chipmunk::InitSpriteEngine(&m_system));
    ASSERT_NE(View(), nullptr);
  }
  void TearDown() override {
    chipmunk::DestroyComponent();
    mainsystem::SetMainSystem(nullptr);
    graphtest::EngineTest::TearDown();
  }

  chipmunk::CSpriteEngine& Sprites() { return *chipmunk::GetSpriteEngine(); }
  chipmunk::CSpriteView* View() { return Sprites().View(); }

  // A new sprite of a solid surface at view pixels, pushed when asked.
  std::shared_ptr<chipmunk::CSprite> NewSprite(ISurface* surface, float left, float top, float width, float height) {
    auto sprite = std::make_shared<chipmunk::CSprite>();
    sprite->SetSurface(surface);
    PlaceSprite(*sprite, left, top, width, height, kWidth, kHeight, 0, 0, static_cast<float>(surface->GetWidth()),
                static_cast<float>(surface->GetHeight()));
    return sprite;
  }

  // The view as DrawToSurface renders it.
  common::CInterfacePtr<testsupport::CTestSurface> Render() {
    common::CInterfacePtr<testsupport::CTestSurface> picture(new testsupport::CTestSurface(kWidth, kHeight),
                                                             common::AdoptRef);
    EXPECT_TRUE(chipmunk::DrawToSurface(picture.Get()));
    return picture;
  }
  uint64_t Draws() { return Stats().draws; }

  CFakeMainWindow m_window;
  CClockTimer m_timer;
  testsupport::CFakeMainSystem m_system;
};

}  // namespace spritetest
