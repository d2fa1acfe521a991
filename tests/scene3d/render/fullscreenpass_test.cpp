// The full-screen pass state on the recording engine: what each named state
// sets, in which order, and that the first failing call ends the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/itexture.h"
#include "scene3d/render/fullscreenpass.h"
#include "scene3d/render/rendertarget.h"
#include "scene3d/render/screenquad.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using testsupport::CRecordingGraphEngine;
using FullScreenCalls = std::vector<std::string>;

class FullScreenPass : public ::testing::Test {
protected:
  common::CInterfacePtr<CRecordingGraphEngine> engine{new CRecordingGraphEngine(graphengined3d11::SGraphEngineCreate{}),
                                                      common::AdoptRef};
};

// Each case pairs a state with the exact calls it must record. Depth test and depth write are
// turned off first. A blend call follows only for a state that carries a blend mode, with that
// mode as its argument: 0 for the shader state, 6 for the state built with 6.
TEST_F(FullScreenPass, EachStateTurnsDepthOffThenSetsItsBlendIfItHasOne) {
  struct {
    const char* name;
    sealengine::SFullScreenPassState state;
    FullScreenCalls calls;
  } cases[] = {
      {"shader", sealengine::kShaderPassState, {"SetZTest 0", "SetZWrite 0", "SetBlendMode 0"}},
      {"sprite", sealengine::kSpritePassState, {"SetZTest 0", "SetZWrite 0"}},
      {"own blend", sealengine::SFullScreenPassState{6}, {"SetZTest 0", "SetZWrite 0", "SetBlendMode 6"}},
  };
  for (const auto& c : cases) {
    engine->calls.clear();
    EXPECT_TRUE(sealengine::BeginFullScreenPass(engine.Get(), c.state)) << c.name;
    EXPECT_EQ(engine->calls, c.calls) << c.name;
    // Whichever call fails is the last one made.
    for (const char* step : {"SetZTest", "SetZWrite", "SetBlendMode"}) {
      // A state with no blend mode makes no SetBlendMode call, so there is nothing there to fail
      // and the step is skipped.
      if (std::string(step) == "SetBlendMode" && !c.state.blendMode)
        continue;
      engine->failing = {step};
      engine->calls.clear();
      // With one step made to fail, the begin must report false and make no call after the failing
      // one.
      EXPECT_FALSE(sealengine::BeginFullScreenPass(engine.Get(), c.state)) << c.name << " " << step;
      ASSERT_FALSE(engine->calls.empty());
      // Recorded calls carry their arguments, so only the start of the last one is compared with
      // the step name; "SetZWrite 0", for example, starts with "SetZWrite".
      EXPECT_EQ(engine->calls.back().substr(0, std::string(step).size()), step) << c.name;
    }
    // Failures are cleared before the next case, or that case's plain begin at the top of the loop
    // would fail.
    engine->failing.clear();
  }
  // A null engine is refused outright.
  EXPECT_FALSE(sealengine::BeginFullScreenPass(nullptr, sealengine::kShaderPassState));
}

TEST_F(FullScreenPass, ASpriteBindsItsTexturePointSampledAndPassesItsTintAndAlpha) {
  auto texture = common::AdoptInterface(engine->NewTexture("sprite", false));
  // The default sprite records 10000 and the tint 4294967295 (0xFFFFFFFF). A tint of 0xFF123456
  // with the flag true records the same tint in decimal, 4279383126, and 10100.
  struct {
    sealengine::SFullScreenSprite sprite;
    std::string setup;
  } cases[] = {
      {{}, "SetupTransformedSpriteDraw 10000 4294967295"},
      {{0xFF123456u, true}, "SetupTransformedSpriteDraw 10100 4279383126"},
  };
  for (const auto& c : cases) {
    engine->calls.clear();
    EXPECT_TRUE(sealengine::BeginFullScreenSprite(engine.Get(), texture.Get(), c.sprite));
    // Depth is turned off first, then the texture is bound at stage 0 with second argument 0, the
    // point sampling the test name states, and only then is the sprite draw set up.
    EXPECT_EQ(engine->calls, (FullScreenCalls{"SetZTest 0", "SetZWrite 0", "sprite.Bind 0 0 1", c.setup}));
  }
  // No texture: nothing is touched.
  engine->calls.clear();
  // A null texture is rejected before any engine call.
  EXPECT_FALSE(sealengine::BeginFullScreenSprite(engine.Get(), nullptr, {}));
  EXPECT_TRUE(engine->calls.empty());
  // The calls list is still empty from the null-texture check, so its last entry shows the begin
  // stopped at depth write, before any bind.
  engine->failing = {"SetZWrite"};
  EXPECT_FALSE(sealengine::BeginFullScreenSprite(engine.Get(), texture.Get(), {}));
  EXPECT_EQ(engine->calls.back(), "SetZWrite 0");
}

TEST_F(FullScreenPass, AQuadIntoATargetBindsTheInputInsideTheTargetAndEndsTheShaderUse) {
  sealengine::CRenderTargetHolder target;
  sealengine::CScreenQuad quad;
  auto input = common::AdoptInterface(engine->NewTexture("input", false));
  // Neither target nor quad made: the target refuses to begin.
  EXPECT_FALSE(
      sealengine::DrawFullScreenInto(engine.Get(), target, input.Get(), sealengine::kTargetFilterLinear, quad));
  ASSERT_TRUE(target.Create(16, 8, sealengine::kTargetFormatColor, 0, false, engine.Get()));
  ASSERT_TRUE(quad.Create(0.0f, 0.0f, engine.Get(), 16.0f, 8.0f));
  // The filter reaches the input's bind call as its second argument. The order is: the target
  // begins, the input is bound inside it, the quad is drawn, the target ends, and shader use ends
  // last.
  for (int filter : {sealengine::kTargetFilterPoint, sealengine::kTargetFilterLinear}) {
    engine->calls.clear();
    EXPECT_TRUE(sealengine::DrawFullScreenInto(engine.Get(), target, input.Get(), filter, quad));
    EXPECT_EQ(engine->calls,
              (FullScreenCalls{"RenderTexture.Begin", "input.Bind 0 " + std::to_string(filter) + " 1",
                               "VertexBuffer.Bind", "VertexBuffer.DrawStrip", "RenderTexture.End", "EndShaderUse"}));
  }
  // Only these four steps are made to fail, and each must be the last call recorded; the two bind
  // calls are not tried.
  for (const char* step : {"RenderTexture.Begin", "VertexBuffer.DrawStrip", "RenderTexture.End", "EndShaderUse"}) {
    engine->failing = {step};
    engine->calls.clear();
    EXPECT_FALSE(sealengine::DrawFullScreenInto(engine.Get(), target, input.Get(), 0, quad)) << step;
    EXPECT_EQ(engine->calls.back().substr(0, std::string(step).size()), step);
  }
  // Failures are cleared so the null-input check fails for its own reason, and the empty call list
  // shows the input is checked before the target begins.
  engine->failing.clear();
  engine->calls.clear();
  EXPECT_FALSE(sealengine::DrawFullScreenInto(engine.Get(), target, nullptr, 0, quad));
  EXPECT_TRUE(engine->calls.empty());
}

}  // namespace
