// Shared pieces of the graphics engine tests: an engine on the surfaceless
// context, a display-option fake and a recording draw plug-in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "graphics/engine/graphengine.h"
#include "interfaces/idxoption.h"
#include "interfaces/igraphplugin.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "tests/support/glcontext.h"

namespace graphtest {

class CFakeDXOption final : public IDXOption {
public:
  bool SetOption(int type, int v) override {
    if (type != 0)
      return false;
    value = v;
    return true;
  }
  bool GetOption(int type, int* v) override {
    if (type != 0)
      return false;
    *v = value;
    return true;
  }
  int value = 0;
};

// A plug-in that logs "<name>.<call>" and runs an optional action in Draw.
class CRecordingPlugin final : public common::UncountedInterface<IGraphPlugin> {
public:
  CRecordingPlugin(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

  bool Prepare() override {
    m_log.push_back(m_name + ".Prepare");
    return prepareResult;
  }
  bool Draw() override {
    m_log.push_back(m_name + ".Draw");
    if (onDraw)
      onDraw();
    return drawResult;
  }
  void Detach() override {
    m_log.push_back(m_name + ".Detach");
    if (onDetach)
      onDetach();
  }
  bool IsActive() override {
    m_log.push_back(m_name + ".IsActive");
    return active;
  }

  bool prepareResult = true;
  bool drawResult = true;
  bool active = true;
  std::function<void()> onDraw;
  std::function<void()> onDetach;

private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

class EngineTest : public ::testing::Test {
protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 32;

  // An engine whose device exists (the test is skipped when no GL context
  // can be made at all).
  void SetUp() override {
    TAZRE_REQUIRE_GL();
    // Textures are made only while the pixel engine exists; the power ramp
    // takes its surface from the factory.
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(surfacefactory::CreateComponent());
    MakeEngine();
    ASSERT_TRUE(m_engine->Initialize());
  }
  void TearDown() override {
    m_engine.Release();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
  }

  void MakeEngine(uintptr_t window = 1) {
    graphengined3d11::SGraphEngineCreate create;
    create.viewWidth = kWidth;
    create.viewHeight = kHeight;
    create.backBufferWidth = kWidth;
    create.backBufferHeight = kHeight;
    create.window = window;
    create.dxOption = &m_option;
    m_engine.Attach(new graphengined3d11::CGraphEngine(create));
  }

  graphengined3d11::CGraphEngine& Engine() { return *m_engine.Get(); }
  platform::gfx::CDevice* Device() { return Engine().Holder().GetDevice(); }
  platform::gfx::SStats Stats() { return Device()->Stats(); }
  // No GL error was raised since the last call.
  void ExpectNoGLErrors() {
    if (Device() != nullptr) {
      EXPECT_TRUE(Device()->TakeErrors().empty());
    }
  }

  CFakeDXOption m_option;
  common::CInterfacePtr<graphengined3d11::CGraphEngine> m_engine;
  std::vector<std::string> m_log;
};

}  // namespace graphtest
