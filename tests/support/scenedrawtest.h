// A GL fixture for drawing 3D scene objects in tests: the graph engine on
// llvmpipe, a render context with its shader binder (render level 2, no
// bump mapping, point filtering), and a frame drawn into a square target
// that is read back for pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "base/interfaceptr.h"
#include "interfaces/irendertexture.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/render/shaderbinder.h"
#include "tests/graphics/shaders/shaderdraw.h"
#include "tests/support/testsurface.h"

namespace testsupport {

class CSceneDrawTest : public graphtest::ShaderDrawTest {
protected:
  // Subclasses call this first and return when IsSkipped() or
  // HasFatalFailure().
  void SetUp() override {
    ShaderDrawTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    sealengine::SetMainThread();
    m_context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(&Engine()));
    m_context.shaderSettings = {2, 0};
    m_context.filterLevel = 0;
  }
  void TearDown() override {
    m_context.SetShaderBinder(nullptr);
    ShaderDrawTest::TearDown();
  }

  // One frame into a side x side target with a depth buffer, cleared to
  // `clear` (A8R8G8B8) and depth 1.0, cull mode 0; `draw` draws it; the
  // read-back.
  common::CInterfacePtr<CTestSurface> DrawToTarget(int side, uint32_t clear, const std::function<void()>& draw) {
    auto target = common::AdoptInterface(Engine().CreateRenderTexture());
    auto surface = common::AdoptInterface(new CTestSurface(side, side));
    EXPECT_TRUE(target->Create(side, side, 0, 1, 0, false));
    EXPECT_TRUE(Engine().BeginFrame());
    EXPECT_TRUE(target->Begin());
    EXPECT_TRUE(Engine().ClearWithDepth(clear, 1.0f));
    EXPECT_TRUE(Engine().SetCullMode(0));
    draw();
    EXPECT_TRUE(Engine().EndShaderUse());
    EXPECT_TRUE(target->End());
    EXPECT_TRUE(target->ReadBack(surface.Get()));
    return surface;
  }

  sealengine::CRenderContext m_context;
};

}  // namespace testsupport
