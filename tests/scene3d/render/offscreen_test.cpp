// The off-screen passes on the recording engine: the render-target holder,
// the two-pass blur, the depth-of-field composite and the occlusion buffer,
// call by call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/sjis.h"
#include "interfaces/itexture.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/common/projection.h"
#include "scene3d/render/blurbuffer.h"
#include "scene3d/render/dofblur.h"
#include "scene3d/render/occlusion.h"
#include "scene3d/render/rendertarget.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using testsupport::CRecordingGraphEngine;
using OffscreenCalls = std::vector<std::string>;

// This notice is raised once when a holder's render texture object exists but its Create fails. It
// is also the first of the two notices raised when a blur target fails.
const char* const kOffscreenTargetMessage =
    "レンダーターゲットの作成に失敗しました\nビデオカードが対応していない可能性があります";
// The blur buffer adds this notice after the holder's own notice when one of its targets can't be
// made.
const char* const kOffscreenBlurMessage =
    "CBlurBuffer::Create()\nレンダーターゲットテクスチャの作成に失敗しました\n"
    "ビデオカードがこのテクスチャフォーマットに対応していない可能性があります";

// The blur of a width x height source with the flags and kernel, after the
// source's own bind call.
OffscreenCalls BlurPasses(const std::string& flags, int kernel, const std::string& size,
                          const std::string& sourceBind) {
  const std::string k = std::to_string(kernel);
  // The first pass calls SetupShadeOff with third argument 1 and draws the source, bound inside
  // target A, into A. The second pass uses argument 0: it binds A's texture at stage 0 before
  // target B begins, draws into B, then unbinds, and each pass ends its shader use. For example,
  // flags "10", kernel 5 and size "16x8" give "SetupShadeOff 10 5 1 16x8", then "SetupShadeOff 10
  // 5 0 16x8".
  return {"SetZTest 0",
          "SetZWrite 0",
          "SetBlendMode 0",
          "SetupShadeOff " + flags + " " + k + " 1 " + size,
          "RenderTexture.Begin",
          sourceBind,
          "VertexBuffer.Bind",
          "VertexBuffer.DrawStrip",
          "RenderTexture.End",
          "EndShaderUse",
          "SetupShadeOff " + flags + " " + k + " 0 " + size,
          "RenderTexture.Bind 0 1 1",
          "RenderTexture.Begin",
          "VertexBuffer.Bind",
          "VertexBuffer.DrawStrip",
          "RenderTexture.End",
          "RenderTexture.Unbind",
          "EndShaderUse"};
}

// The list a is taken by value, so the caller's list is left as it was and the joined copy is
// returned.
OffscreenCalls Joined(OffscreenCalls a, const OffscreenCalls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Offscreen : public ::testing::Test {
protected:
  void SetUp() override { sealengine::SetMainThread(); }

  // The 800 x 600 view size reappears in the viewport that the occlusion composite sets.
  static graphengined3d11::SGraphEngineCreate ScreenOf800By600() {
    graphengined3d11::SGraphEngineCreate create;
    create.viewWidth = 800;
    create.viewHeight = 600;
    return create;
  }

  common::CInterfacePtr<CRecordingGraphEngine> engine{new CRecordingGraphEngine(ScreenOf800By600()),
                                                      common::AdoptRef};
};

TEST_F(Offscreen, AnEmptyHolderEndsButDoesNotBeginOrBind) {
  sealengine::CRenderTargetHolder holder;
  // An empty holder can't begin, bind or unbind and has no texture, yet End still reports success.
  EXPECT_FALSE(holder.Begin());
  EXPECT_TRUE(holder.End());
  EXPECT_FALSE(holder.BindTexture());
  EXPECT_FALSE(holder.UnbindTexture());
  EXPECT_EQ(holder.GetTexture(), nullptr);

  ASSERT_TRUE(holder.Create(64, 32, sealengine::kTargetFormatZMap, 2, true, engine.Get()));
  // The holder first makes the render texture object, then sizes it; "64x32" comes straight from
  // the Create arguments.
  EXPECT_EQ(engine->calls, (OffscreenCalls{"CreateRenderTexture", "RenderTexture.Create 64x32 2 2"}));
  EXPECT_TRUE(holder.IsMade());
  EXPECT_TRUE(holder.HasDepth());
  EXPECT_EQ(holder.GetSamples(), 2);
  engine->calls.clear();
  // Once the target is made, begin, bind, unbind and end each reach the render texture, in the
  // order called.
  EXPECT_TRUE(holder.Begin() && holder.BindTexture() && holder.UnbindTexture() && holder.End());
  EXPECT_EQ(engine->calls, (OffscreenCalls{"RenderTexture.Begin", "RenderTexture.Bind 0 1 1", "RenderTexture.Unbind",
                                           "RenderTexture.End"}));
  // Release puts the width back to 0 and makes Begin fail again, as on an empty holder.
  holder.Release();
  EXPECT_FALSE(holder.IsMade());
  EXPECT_EQ(holder.GetWidth(), 0);
  EXPECT_FALSE(holder.Begin());
}

TEST_F(Offscreen, AHolderTellsWhenTheTargetCannotBeMadeButNotWhenTheEngineHasNone) {
  sealengine::CRenderTargetHolder holder;
  {
    testsupport::CNoticeCapture capture;
    engine->failing = {"CreateRenderTexture"};
    EXPECT_FALSE(holder.Create(8, 8, 1, 0, false, engine.Get()));
    EXPECT_TRUE(capture.Errors().empty());
  }
  testsupport::CNoticeCapture capture;
  // When the object exists but its Create fails, exactly one notice, the target message, is raised
  // and the holder stays unmade.
  engine->failing = {"RenderTexture.Create"};
  EXPECT_FALSE(holder.Create(8, 8, 1, 0, false, engine.Get()));
  EXPECT_EQ(capture.Errors(), OffscreenCalls{kOffscreenTargetMessage});
  EXPECT_FALSE(holder.IsMade());
  EXPECT_FALSE(holder.Begin());
}

TEST_F(Offscreen, BlurRunsDirectionOneIntoAThenDirectionZeroIntoB) {
  sealengine::CBlurBuffer blur;
  // Create makes targets A and B, then one dynamic four-vertex buffer filled once through Lock and
  // Unlock. The kernel of 5 reappears in every SetupShadeOff call.
  ASSERT_TRUE(blur.Create(sealengine::kTargetFormatShadow, 16, 8, 5, engine.Get(), true, false));
  EXPECT_EQ(engine->calls, (OffscreenCalls{"CreateRenderTexture", "RenderTexture.Create 16x8 3 0",
                                           "CreateRenderTexture", "RenderTexture.Create 16x8 3 0",
                                           "CreateVertexBuffer", "VertexBuffer.CreateDynamic 4 0,4,6",
                                           "VertexBuffer.Lock", "VertexBuffer.Unlock"}));
  EXPECT_NE(blur.GetResult(), nullptr);
  // The result is B's texture, not A's, since the second pass writes into B.
  EXPECT_EQ(blur.GetResult(), blur.GetTargetB().GetTexture());
  EXPECT_NE(blur.GetResult(), blur.GetTargetA().GetTexture());

  auto source = common::AdoptInterface(engine->NewTexture("source", false));
  engine->calls.clear();
  ASSERT_TRUE(blur.Apply(engine.Get(), source.Get(), 16, 8));
  EXPECT_EQ(engine->calls, BlurPasses("10", 5, "16x8", "source.Bind 0 1 1"));

  // Each step's failure ends the blur there.
  for (const char* step : {"SetupShadeOff", "RenderTexture.Begin", "VertexBuffer.DrawStrip", "EndShaderUse",
                           "RenderTexture.Unbind"}) {
    engine->failing = {step};
    EXPECT_FALSE(blur.Apply(engine.Get(), source.Get(), 16, 8)) << step;
  }
  engine->failing.clear();
  // A null source is refused.
  EXPECT_FALSE(blur.Apply(engine.Get(), nullptr, 16, 8));

  blur.Release();
  EXPECT_EQ(blur.GetResult(), nullptr);
  EXPECT_FALSE(blur.IsMade());
  // After Release there are no targets, so Apply fails.
  EXPECT_FALSE(blur.Apply(engine.Get(), source.Get(), 16, 8));
}

TEST_F(Offscreen, AFailingSecondBlurTargetReportsBothMessagesAndKeepsTheFirst) {
  int creates = 0;
  // The counter is captured by reference, so only the second RenderTexture.Create, the one for
  // target B, fails; the first and every other call pass.
  engine->failWhen = [&](const std::string& call) { return call == "RenderTexture.Create" && ++creates == 2; };
  sealengine::CBlurBuffer blur;
  testsupport::CNoticeCapture capture;
  EXPECT_FALSE(blur.Create(sealengine::kTargetFormatColor, 16, 8, 3, engine.Get(), false, true));
  // Both notices arrive in order: the holder's for target B, then the blur's.
  EXPECT_EQ(capture.Errors(), (OffscreenCalls{kOffscreenTargetMessage, kOffscreenBlurMessage}));
  EXPECT_TRUE(blur.GetTargetA().IsMade());
  EXPECT_FALSE(blur.GetTargetB().IsMade());
  EXPECT_FALSE(blur.IsMade());
  // Release still frees target A, which the failed Create left made.
  blur.Release();
  EXPECT_FALSE(blur.GetTargetA().IsMade());
}

TEST_F(Offscreen, DepthOfFieldBlursTheColourThenMixesThreeStagesInOneQuad) {
  sealengine::CDofBlur dof;
  EXPECT_FALSE(dof.IsMade());
  ASSERT_TRUE(dof.Create(64, 32, engine.Get()));
  EXPECT_TRUE(dof.IsMade());
  // For this size, Create sets the blur's kernel to 11.
  EXPECT_EQ(dof.GetBlur().GetKernel(), 11);
  auto color = common::AdoptInterface(engine->NewTexture("color", false));
  auto zMap = common::AdoptInterface(engine->NewTexture("zmap", false));
  engine->calls.clear();
  // In the composite, the colour is bound at stage 0, the blurred texture at stage 1 and the z map
  // at stage 2. The 300 passed here is recorded as 0.3, and "64 32" comes from Create, not from
  // the colour texture. No target is begun, so the quad draws into whatever is current.
  ASSERT_TRUE(dof.Apply(color.Get(), zMap.Get(), engine.Get(), 0.25f, 0.5f, 2.0f, 300.0f));
  // The colour texture's size (1 x 1 here) sizes the blur.
  const OffscreenCalls composite = {"SetZTest 0",
                                    "SetZWrite 0",
                                    "SetBlendMode 0",
                                    "color.Bind 0 0 1",
                                    "RenderTexture.Bind 1 1 1",
                                    "zmap.Bind 2 0 1",
                                    "SetupDepthOfField 0.25 0.5 2 0.3 64 32",
                                    "VertexBuffer.Bind",
                                    "VertexBuffer.DrawStrip",
                                    "EndShaderUse"};
  // The blur runs first, with flags "01" and kernel 11, sized 1x1 from the colour texture.
  EXPECT_EQ(engine->calls, Joined(BlurPasses("01", 11, "1x1", "color.Bind 0 1 1"), composite));

  dof.Release();
  EXPECT_FALSE(dof.IsMade());
  // Release puts the width back to 0.
  EXPECT_EQ(dof.GetWidth(), 0);
}

TEST_F(Offscreen, OcclusionPassesEachParameterByItsMeaningAndBlursAtTheZMapSize) {
  sealengine::COcclusionBuffer occlusion;
  ASSERT_TRUE(occlusion.Create(64, 32, engine.Get()));
  auto zMap = common::AdoptInterface(engine->NewTexture("zmap", false));
  sealengine::SProjection projection;
  // The projection's 640, 480 and 60 open SetupSsao as "640 480 60", and its 0.5 and 80 follow the
  // six parameters.
  projection.Set(640, 480, 0.5f, 80.0f, 60.0f);
  // Only entries 3 to 8 of the settings reach SetupSsao; the first three never appear. Entries
  // missing from a short or empty list are passed as 0, so {1,1,1,0.1,0.2} gives "0.1 0.2 0 0 0
  // 0".
  struct {
    std::vector<float> settings;
    std::string parameters;
  } cases[] = {
      {{1, 1, 1, 0.1f, 0.2f, 0.3f, 4, 0.5f, 0.6f}, "0.1 0.2 0.3 4 0.5 0.6"},
      {{1, 1, 1, 0.1f, 0.2f}, "0.1 0.2 0 0 0 0"},  // settings cut short
      {{}, "0 0 0 0 0 0"},
  };
  for (const auto& c : cases) {
    engine->calls.clear();
    ASSERT_TRUE(occlusion.Draw(engine.Get(), zMap.Get(), 32, 16, projection, c.settings));
    // The raw pass draws the z map, bound at stage 0 with second argument 0, into the buffer's own
    // target. The Draw size, 32 x 16 rather than the Create size of 64 x 32, closes SetupSsao and
    // sizes the blur.
    const OffscreenCalls raw = {"SetZTest 0",
                                "SetZWrite 0",
                                "SetBlendMode 0",
                                "SetupSsao 640 480 60 " + c.parameters + " 0.5 80 32 16",
                                "RenderTexture.Begin",
                                "zmap.Bind 0 0 1",
                                "VertexBuffer.Bind",
                                "VertexBuffer.DrawStrip",
                                "RenderTexture.End",
                                "EndShaderUse"};
    // The blur that follows uses kernel 3 and reads the raw target's texture as its source.
    EXPECT_EQ(engine->calls, Joined(raw, BlurPasses("01", 3, "32x16", "RenderTexture.Bind 0 1 1")));
  }
}

TEST_F(Offscreen, OcclusionCompositesInItsColourOrInWhiteForTheDebugView) {
  sealengine::COcclusionBuffer occlusion;
  // Before Create there is nothing to composite, so it fails.
  EXPECT_FALSE(occlusion.Composite(engine.Get(), 5, 7, 0, false));  // nothing made
  ASSERT_TRUE(occlusion.Create(64, 32, engine.Get()));
  // The colour given is 0xAB123456, yet the normal view records 0xFF123456, with the top byte
  // replaced by 0xFF, and blend 1. The debug view records white and blend 6.
  struct {
    bool debug;
    std::string color;
    std::string blend;
  } cases[] = {{false, "4279383126", "SetBlendMode 1"},  // 0xFF123456
               {true, "4294967295", "SetBlendMode 6"}};
  for (const auto& c : cases) {
    engine->calls.clear();
    ASSERT_TRUE(occlusion.Composite(engine.Get(), 5, 7, 0xAB123456, c.debug));
    // A viewport is made at the given 5,7 with the view's 800x600 and applied before the blend and
    // draw. It is restored after the draw.
    EXPECT_EQ(engine->calls, (OffscreenCalls{"SetZTest 0", "SetZWrite 0", "RenderTexture.Bind 0 0 1",
                                             "SetupTransformedSpriteDraw 10100 " + c.color, "CreateViewport",
                                             "Viewport.Set 5,7 800x600", "Viewport.Apply", c.blend, "VertexBuffer.Bind",
                                             "VertexBuffer.DrawStrip", "Viewport.Restore"}));
  }
  // A failing draw still puts the viewport back.
  engine->failing = {"VertexBuffer.DrawStrip"};
  engine->calls.clear();
  // Composite still reports the failure, and the viewport is put back anyway.
  EXPECT_FALSE(occlusion.Composite(engine.Get(), 5, 7, 0, false));
  EXPECT_EQ(engine->calls.back(), "Viewport.Restore");

  occlusion.Release();
  // Release puts the width back to 0 and drops the result texture.
  EXPECT_EQ(occlusion.GetWidth(), 0);
  EXPECT_EQ(occlusion.GetResult(), nullptr);
}

TEST_F(Offscreen, QuadsComeBackAfterTheEngineRemadeItsBuffers) {
  sealengine::CDofBlur dof;
  sealengine::COcclusionBuffer occlusion;
  ASSERT_TRUE(dof.Create(64, 32, engine.Get()));
  ASSERT_TRUE(occlusion.Create(64, 32, engine.Get()));
  engine->calls.clear();
  // While the engine's generation is unchanged, RestoreQuads does nothing and records no call.
  EXPECT_TRUE(dof.RestoreQuads() && occlusion.RestoreQuads());
  EXPECT_TRUE(engine->calls.empty());
  // Once the generation changes, both objects refill their quads, with four Unlocks between them.
  ++engine->deviceGeneration;
  EXPECT_TRUE(dof.RestoreQuads() && occlusion.RestoreQuads());
  EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), "VertexBuffer.Unlock"), 4);
  ++engine->deviceGeneration;
  // With Lock failing, each refill fails, and each object reports it separately.
  engine->failing = {"VertexBuffer.Lock"};
  EXPECT_FALSE(dof.RestoreQuads());
  EXPECT_FALSE(occlusion.RestoreQuads());
}

}  // namespace
