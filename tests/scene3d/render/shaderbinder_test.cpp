// The shader binder on a recording engine: the order of a draw's binding,
// its texture stages, the Z map of soft fog edges and the filter levels the
// engine's anisotropy allows; the render context's binding and teardown.
#include "scene3d/render/shaderbinder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene3d/render/drawparam.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CDrawParam;
using sealengine::CRenderContext;
using sealengine::CShaderBinder;
using BinderCalls = std::vector<std::string>;

// Each test gets a fresh recording engine. Texture makes named textures whose binds are recorded
// as the name followed by the stage and two more fields.
class ShaderBinder : public ::testing::Test {
protected:
  ShaderBinder() {
    graphengined3d11::SGraphEngineCreate create;
    engine = common::AdoptInterface(new testsupport::CRecordingGraphEngine(create));
  }
  common::CInterfacePtr<ITexture> Texture(const std::string& name, bool alpha = false) {
    return common::AdoptInterface(engine->NewTexture(name, alpha));
  }
  common::CInterfacePtr<testsupport::CRecordingGraphEngine> engine;
};

// Constructing the binder records one EndShaderUse. The first Release adds another; the second
// Release and the destructor add none.
TEST_F(ShaderBinder, MakingAndReleasingEndTheEnginesShaderUse) {
  auto binder = std::make_unique<CShaderBinder>(engine.Get());
  EXPECT_TRUE(binder->HasHigherProfile());
  EXPECT_EQ(engine->calls, BinderCalls{"EndShaderUse"});
  binder->Release();
  binder->Release();
  EXPECT_EQ(engine->calls, (BinderCalls{"EndShaderUse", "EndShaderUse"}));
  binder.reset();
  EXPECT_EQ(engine->calls.size(), 2u);

  // HasHigherProfile follows the engine's higherProfile flag.
  engine->higherProfile = false;
  EXPECT_FALSE(CShaderBinder(engine.Get()).HasHigherProfile());
}

TEST_F(ShaderBinder, ADrawIsSetUpThenItsTexturesGoToStagesZeroToFourInOrder) {
  CShaderBinder binder(engine.Get());
  engine->calls.clear();
  const auto base = Texture("base"), light = Texture("light"), normal = Texture("normal"), layer = Texture("layer"),
             layer2 = Texture("layer2"), spare = Texture("spare");
  CDrawParam draw;
  draw.layerTexture2 = layer2.Get();
  draw.layerTexture = layer.Get();
  draw.normalTexture = normal.Get();
  draw.lightMapTexture = light.Get();
  draw.texture = base.Get();
  draw.spareTexture = spare.Get();
  // Samplers 1 and 7 both show up as a final field of 1 in the recorded binds, while textures left
  // at the default sampler show 0.
  draw.textureSampler = 1;
  draw.layerTexture2Sampler = 7;
  sealengine::CRenderParam render;
  IShaderParam* seen = nullptr;
  engine->onSetupDraw = [&](IRenderParam* r, IDrawParam* d, IShaderParam* s) {
    EXPECT_EQ(r, &render);
    EXPECT_EQ(d, &draw);
    seen = s;
  };
  // The callback checks that the same render and draw objects reach SetupDraw, and that a shader
  // parameter object is passed along with them.
  ASSERT_TRUE(binder.Bind(draw, render, {2, 0}));
  EXPECT_NE(seen, nullptr);
  engine->onSetupDraw = nullptr;
  // SetupDraw always comes first, then the textures on stages 0 to 4 in a fixed order, whatever
  // order the fields were set in. The spare texture is never bound here.
  EXPECT_EQ(engine->calls, (BinderCalls{"SetupDraw", "base.Bind 0 1 1", "light.Bind 1 1 0", "normal.Bind 2 1 0",
                                        "layer.Bind 3 1 0", "layer2.Bind 4 1 1"}));

  // Missing textures leave their stages alone.
  engine->calls.clear();
  CDrawParam plain;
  plain.normalTexture = normal.Get();
  ASSERT_TRUE(binder.Bind(plain, render, {3, 0}));
  EXPECT_EQ(engine->calls, (BinderCalls{"SetupDraw", "normal.Bind 2 1 0"}));
}

TEST_F(ShaderBinder, EachStepThatFailsFailsTheBindAndStopsThere) {
  CShaderBinder binder(engine.Get());
  const auto base = Texture("base");
  CDrawParam draw;
  draw.texture = base.Get();
  sealengine::CRenderParam render;

  engine->calls.clear();
  // With 1 as the first settings value, the bind fails before any engine call.
  EXPECT_FALSE(binder.Bind(draw, render, {1, 0}));  // render level 1 draws nothing
  EXPECT_TRUE(engine->calls.empty());

  engine->failing = {"SetupDraw"};
  EXPECT_FALSE(binder.Bind(draw, render, {2, 0}));
  EXPECT_EQ(engine->calls, BinderCalls{"SetupDraw"});

  engine->calls.clear();
  engine->failing = {"base.Bind"};
  EXPECT_FALSE(binder.Bind(draw, render, {2, 0}));
  // The bind that fails is still recorded, and nothing follows it.
  EXPECT_EQ(engine->calls, (BinderCalls{"SetupDraw", "base.Bind 0 1 0"}));
}

TEST_F(ShaderBinder, ASoftFogEdgeDrawNeedsTheZMapOnStageSix) {
  CShaderBinder binder(engine.Get());
  const auto base = Texture("base"), zmap = Texture("zmap");
  CDrawParam draw;
  draw.texture = base.Get();
  // Soft fog edges are switched on in both the draw and the render parameters, and both are needed
  // for the Z map check.
  draw.softFogEdge = 1;
  sealengine::CRenderParam render;
  render.softFogEdge = 1;
  render.softFogEdgeRange = 1.0f;
  render.filterLevel = 0;

  engine->calls.clear();
  EXPECT_FALSE(binder.Bind(draw, render, {3, 0}));  // no Z map
  // Without a Z map the base texture is still bound before the bind fails. The middle field is 0
  // here, following the render's filter level of 0.
  EXPECT_EQ(engine->calls, (BinderCalls{"SetupDraw", "base.Bind 0 0 0"}));

  render.zMapTexture = zmap.Get();
  engine->calls.clear();
  EXPECT_TRUE(binder.Bind(draw, render, {3, 0}));
  // The Z map goes to stage 6, with 1 in its final field.
  EXPECT_EQ(engine->calls, (BinderCalls{"SetupDraw", "base.Bind 0 0 0", "zmap.Bind 6 0 1"}));

  // Without the higher profile the switch is off and the Z map is not needed.
  engine->higherProfile = false;
  CShaderBinder lower(engine.Get());
  render.zMapTexture = nullptr;
  EXPECT_TRUE(lower.Bind(draw, render, {3, 0}));
}

// Level 4 stays 4 only with a maximum of 16; with a maximum of 8 it drops to 3, and with 4 to 2.
// Without anisotropy, levels 2 to 4 fall to 1. Levels 0, 1 and 7 shown here are kept.
TEST_F(ShaderBinder, FilterLevelsComeDownToWhatTheAnisotropyAllows) {
  CShaderBinder binder(engine.Get());
  const struct {
    int asked;
    bool anisotropy;
    int maximum;
    int used;
  } cases[] = {
      {4, true, 16, 4}, {4, true, 8, 3},  {4, true, 4, 2},  {4, false, 16, 1}, {3, true, 8, 3},
      {3, true, 7, 2},  {3, true, 3, 1},  {2, true, 4, 2},  {2, true, 2, 1},   {2, false, 16, 1},
      {1, false, 0, 1}, {0, true, 16, 0}, {7, true, 16, 7},
  };
  for (const auto& c : cases) {
    engine->anisotropy = c.anisotropy;
    engine->maxAnisotropy = c.maximum;
    sealengine::CRenderParam render;
    render.filterLevel = c.asked;
    EXPECT_EQ(binder.GetFilterLevel(render), c.used) << c.asked << " " << c.anisotropy << " " << c.maximum;
  }
}

TEST_F(ShaderBinder, TheRenderContextBindsThroughItsBinderAndReleasesItFirst) {
  const auto base = Texture("base");
  CDrawParam draw;
  draw.texture = base.Get();
  {
    CRenderContext context;
    // A context without a binder fails the bind instead of touching the engine.
    EXPECT_FALSE(context.BindShader(draw));  // no binder
    context.SetShaderBinder(std::make_unique<CShaderBinder>(engine.Get()));
    context.shaderSettings = {2, 0};
    context.filterLevel = 2;
    engine->calls.clear();
    EXPECT_TRUE(context.BindShader(draw));
    // The context passes its own filter level of 2 to the bind, as the middle field shows.
    EXPECT_EQ(engine->calls, (BinderCalls{"SetupDraw", "base.Bind 0 2 0"}));
    engine->calls.clear();
  }
  // Leaving the scope destroys the context, which releases its binder and records exactly one
  // EndShaderUse.
  EXPECT_EQ(engine->calls, BinderCalls{"EndShaderUse"});
}

}  // namespace
