// Draw, render and shader parameters: defaults, copies, the light values and
// the switch decisions of a 3D draw.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/interfaceptr.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/renderparam.h"
#include "scene3d/render/shaderparam.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CDrawParam;
using sealengine::CRenderParam;
using sealengine::CShaderParam;
using sealengine::SShaderSettings;

// Exact float comparison: the identity must be exact, not merely near.
bool IsIdentityMatrix(const math3d::SMatrix& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
        return false;
  return true;
}

// Entries are base + 0 to base + 15 row by row, so FilledMatrix(200).m[3][3] is 215 and
// FilledMatrix(100).m[0][1] is 101.
math3d::SMatrix FilledMatrix(float base) {
  math3d::SMatrix m;
  for (int i = 0; i < 16; ++i)
    m.m[i / 4][i % 4] = base + static_cast<float>(i);
  return m;
}

// Textures for the switch decisions; only their presence and alpha matter.
class RenderParams : public ::testing::Test {
protected:
  RenderParams() {
    graphengined3d11::SGraphEngineCreate create;
    m_engine = common::AdoptInterface(new testsupport::CRecordingGraphEngine(create));
    m_opaque = common::AdoptInterface(m_engine->NewTexture("opaque", false));
    // The second NewTexture argument gives the texture alpha, which the bump rule reads.
    m_alpha = common::AdoptInterface(m_engine->NewTexture("alpha", true));
  }
  // Members are destroyed in reverse order, so both textures are released before the engine that
  // made them.
  common::CInterfacePtr<testsupport::CRecordingGraphEngine> m_engine;
  common::CInterfacePtr<ITexture> m_opaque;
  common::CInterfacePtr<ITexture> m_alpha;
};

TEST_F(RenderParams, ADefaultDrawIsAPlainLitWhiteDraw) {
  const CDrawParam draw;
  // The world matrix starts as identity, and no skinning matrix or index lists are set.
  EXPECT_TRUE(IsIdentityMatrix(*draw.GetWorldMatrix()));
  EXPECT_EQ(draw.GetMatrixList(), nullptr);
  EXPECT_EQ(draw.GetMatrixIndexList(), nullptr);
  EXPECT_EQ(draw.GetVertexOperation(), 0);
  EXPECT_TRUE(draw.IsLighting());
  EXPECT_FALSE(draw.IsShadowReceive());
  EXPECT_EQ(draw.GetShadowFactor(), 1.0f);
  // The multiply colour is white and the added colour is zero, so an untouched draw leaves texels
  // unchanged.
  const float colour[4] = {draw.GetColorR(), draw.GetColorG(), draw.GetColorB(), draw.GetColorA()};
  const float added[4] = {draw.GetAddColorR(), draw.GetAddColorG(), draw.GetAddColorB(), draw.GetAddColorA()};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(colour[i], 1.0f);
    EXPECT_EQ(added[i], 0.0f);
  }
  // None of the seven texture slots is set.
  for (ITexture* texture : {draw.GetTexture(), draw.GetLayerTexture(), draw.GetNormalTexture(), draw.GetLayerTexture2(),
                            draw.GetSpareTexture(), draw.GetSpareTexture2(), draw.GetLightMapTexture()})
    EXPECT_EQ(texture, nullptr);
  EXPECT_FALSE(draw.HasTexture());
  // Parallax and relief default to 0.1, texture parameter 3 to 1, and specular power to 0.
  EXPECT_EQ(draw.GetParallaxScale(), 0.1f);
  EXPECT_EQ(draw.GetReliefScale(), 0.1f);
  EXPECT_EQ(draw.GetTextureParam3(), 1.0f);
  EXPECT_EQ(draw.GetSpecularColorA(), 1.0f);
  EXPECT_EQ(draw.GetSpecularPower(), 0.0f);
  EXPECT_EQ(draw.GetInstanceCount(), 0);
}

TEST_F(RenderParams, HasTextureFollowsTheBaseTextureAndGreyScaleNeedsAPositiveAmount) {
  CDrawParam draw;
  draw.lightMapTexture = m_opaque.Get();
  // Only the base texture counts; a light map alone does not make HasTexture true.
  EXPECT_FALSE(draw.HasTexture());
  draw.texture = m_opaque.Get();
  EXPECT_TRUE(draw.HasTexture());

  const struct {
    float amount;
    bool grey;
  } cases[] = {
      {0.0f, false}, {-0.5f, false}, {std::numeric_limits<float>::quiet_NaN(), false}, {1e-6f, true}, {1.0f, true}};
  for (const auto& c : cases) {
    draw.grayscale = c.amount;
    EXPECT_EQ(draw.IsGrayscale(), c.grey) << c.amount;
  }
}

TEST_F(RenderParams, ACopyOwnsItsInstanceMatrices) {
  auto source = std::make_unique<CDrawParam>();
  // Three matrices built from bases 0, 100 and 200.
  source->instanceMatrices = {FilledMatrix(0), FilledMatrix(100), FilledMatrix(200)};
  source->texture = m_opaque.Get();
  {
    const CDrawParam copy(*source);
    ASSERT_EQ(copy.GetInstanceCount(), 3);
    // The copy's matrices live at different addresses, yet they hold the same values: 200 + 15 =
    // 215.
    EXPECT_NE(copy.GetInstanceMatrix(0), source->GetInstanceMatrix(0));
    EXPECT_EQ(copy.GetInstanceMatrix(2)->m[3][3], 215.0f);
    // The texture pointer is shared as is, not duplicated.
    EXPECT_EQ(copy.GetTexture(), m_opaque.Get());
  }
  // The copy is gone; the source keeps its own.
  EXPECT_EQ(source->GetInstanceMatrix(1)->m[0][1], 101.0f);
  CDrawParam copy(*source);
  // In the other direction, the copy still reads 101 after the source is destroyed.
  source.reset();
  EXPECT_EQ(copy.GetInstanceMatrix(1)->m[0][1], 101.0f);
}

TEST_F(RenderParams, ANewRenderParameterHoldsTheFrameDefaults) {
  const CRenderParam render;
  EXPECT_EQ(render.GetLighting(), 1);
  EXPECT_EQ(render.GetFilterLevel(), 1);
  EXPECT_EQ(render.GetZMapWidth(), 1);
  EXPECT_EQ(render.GetZMapHeight(), 1);
  // The frame starts with scene value 0.02, shadow density 0.5, and every optional pass off.
  EXPECT_EQ(render.GetSceneValue0(), 0.02f);
  EXPECT_EQ(render.GetShadowDensity(), 0.5f);
  EXPECT_EQ(render.GetFogMode(), 0);
  EXPECT_EQ(render.GetLightMap(), 0);
  EXPECT_EQ(render.GetSpecular(), 0);
  EXPECT_EQ(render.GetSoftFogEdge(), 0);
  EXPECT_FALSE(render.IsEdgePass());
  EXPECT_FALSE(render.IsShadowMap());
  EXPECT_EQ(render.GetDebugMode(), 0);
  EXPECT_EQ(render.GetZMapTexture(), nullptr);
  EXPECT_TRUE(IsIdentityMatrix(*render.GetViewMatrix()));
  EXPECT_TRUE(IsIdentityMatrix(*render.GetProjectionMatrix()));
  // A shadow parameter always exists, with an identity shadow matrix.
  ASSERT_NE(render.GetShadowParam(), nullptr);
  EXPECT_TRUE(IsIdentityMatrix(*render.GetShadowParam()->GetShadowMatrix()));
  EXPECT_EQ(render.GetShadowParam()->GetLightDirectionY(), 0.0f);
  EXPECT_EQ(render.GetLightParam(0), 0.0f);
}

TEST_F(RenderParams, LightValuesAreReadZeroToFortyAndStayAliveWhileHeld) {
  // 41 values, 1 to 41, at indices 0 to 40.
  auto values = std::make_shared<std::vector<float>>(41);
  for (int i = 0; i < 41; ++i)
    (*values)[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i);
  CRenderParam render;
  // The raw pointer is read and the shared pointer is held as its owner.
  render.SetLightParams(values->data(), values);
  EXPECT_EQ(render.GetLightParam(0), 1.0f);
  EXPECT_EQ(render.GetLightParam(40), 41.0f);
  // Indices outside 0 to 40, such as 41 and -1, read 0 rather than out of bounds.
  EXPECT_EQ(render.GetLightParam(41), 0.0f);
  EXPECT_EQ(render.GetLightParam(-1), 0.0f);

  // The scene lets its list go: the parameter's share keeps it.
  std::weak_ptr<std::vector<float>> watch = values;
  values.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(render.GetLightParam(40), 41.0f);
  // Clearing both pointers drops the last share, so the list dies and reads fall back to 0.
  render.SetLightParams(nullptr, nullptr);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(render.GetLightParam(0), 0.0f);
}

TEST_F(RenderParams, DebugModeFiveShowsThePlainPictureAndANegativeModeKeepsTheLast) {
  CRenderParam render;
  const struct {
    int scene;
    int expected;
  } steps[] = {{3, 3}, {-1, 3}, {5, 0}, {4, 4}, {-7, 4}, {0, 0}};
  for (const auto& step : steps) {
    render.SetDebugMode(step.scene);
    EXPECT_EQ(render.GetDebugMode(), step.expected) << step.scene;
  }
}

// ---------------------------------------------------------------------------
// Shader switches

struct SSwitches {
  // Collects the shader parameter's getters in one struct, so each case can state its whole
  // expectation in one initializer.
  int profile, bump, lapping, debug;
  bool lighting, texture, lightMap, fog, specular, softFog, vertexOp, envMap, edge, skyDome;
};

SSwitches SwitchesOf(const CShaderParam& s) {
  return {s.GetShaderLevel(),  s.GetBumpMode(),    s.GetTextureLapping(),  s.GetDebug(),
          s.GetLighting(),     s.GetTexture(),     s.GetLightMap(),        s.GetFog(),
          s.GetSpecularMode(), s.GetSoftFogEdge(), s.GetVertexOperation(), s.GetEnvMapping(),
          s.GetEdge(),         s.GetSkyDome()};
}

TEST_F(RenderParams, ShaderSwitchesFollowTheDrawTheFrameAndTheConsistencyRules) {
  // A textured, lit draw that asks for everything it can.
  auto full = [&] {
    CDrawParam draw;
    draw.texture = m_opaque.Get();
    draw.lightMapTexture = m_opaque.Get();
    draw.normalTexture = m_alpha.Get();
    draw.bumpMapping = 1;
    draw.envMapping = 1;
    draw.specularPower = 4.0f;
    draw.vertexOperation = 1;
    draw.edge = 1;
    return draw;
  };
  // The frame starts inside the edge pass, so every case except the first and the sky dome turns
  // it off.
  auto frame = [] {
    CRenderParam render;
    render.fogMode = 1;
    render.lightMap = 1;
    render.specular = 1;
    render.edgePass = 1;
    return render;
  };
  const struct {
    const char* name;
    // The hook alters the draw, the frame, the settings and the higher-profile flag before Setup
    // runs.
    void (*change)(CDrawParam&, CRenderParam&, SShaderSettings&, bool&);
    bool ok;
    SSwitches want;  // profile, bump, lapping, debug, then the flags
  } cases[] = {
      {"edge pass draw: no lighting or texture, so neither their followers",
       [](CDrawParam&, CRenderParam&, SShaderSettings&, bool&) {},
       true,
       {20, 0, 0, 0, false, false, false, false, false, false, true, false, true, false}},
      {"all on outside the edge pass",
       [](CDrawParam&, CRenderParam& r, SShaderSettings&, bool&) { r.edgePass = 0; },
       true,
       {30, 3, 0, 0, true, true, true, true, true, false, true, true, false, false}},
      {"render level 1 draws nothing",
       [](CDrawParam&, CRenderParam& r, SShaderSettings& s, bool&) {
         r.edgePass = 0;
         s.renderLevel = 1;
       },
       false,
       {}},
      {"bump 3 with a normal map without alpha becomes 1",
       [](CDrawParam& d, CRenderParam& r, SShaderSettings&, bool&) {
         r.edgePass = 0;
         d.normalTexture = nullptr;
       },
       true,
       {30, 1, 0, 0, true, true, true, true, true, false, true, true, false, false}},
      {"without the higher profile: profile 20 drops bump and specular",
       [](CDrawParam& d, CRenderParam& r, SShaderSettings&, bool& higher) {
         r.edgePass = 0;
         d.normalTexture = nullptr;
         higher = false;
       },
       true,
       {20, 0, 0, 0, true, true, true, true, false, false, true, true, false, false}},
      {"sky dome clears lighting, texture, skinning, environment and edge",
       [](CDrawParam& d, CRenderParam&, SShaderSettings&, bool&) { d.skyDome = 1; },
       true,
       {20, 0, 0, 0, false, false, false, false, false, false, false, false, false, true}},
      {"debug 2 drops the texture and so the light map",
       [](CDrawParam&, CRenderParam& r, SShaderSettings&, bool&) {
         r.edgePass = 0;
         r.debugMode = 2;
       },
       true,
       {20, 0, 0, 2, true, false, false, false, false, false, true, false, false, false}},
      {"debug 3 keeps texture and bump",
       [](CDrawParam&, CRenderParam& r, SShaderSettings&, bool&) {
         r.edgePass = 0;
         r.debugMode = 3;
       },
       true,
       {30, 3, 0, 3, true, true, false, false, false, false, true, false, false, false}},
      {"the Z pass clears lighting, texture and debug",
       [](CDrawParam& d, CRenderParam& r, SShaderSettings&, bool&) {
         r.edgePass = 0;
         r.debugMode = 3;
         d.zPass = 1;
       },
       true,
       {20, 0, 0, 0, false, false, false, false, false, false, true, false, false, false}},
      {"soft fog edge needs a range and clears the bump mode",
       [](CDrawParam& d, CRenderParam& r, SShaderSettings&, bool&) {
         r.edgePass = 0;
         r.softFogEdge = 1;
         r.softFogEdgeRange = 2.0f;
         d.softFogEdge = 1;
       },
       true,
       {30, 0, 0, 0, true, true, true, true, true, true, true, true, false, false}},
      {"the third layer alone",
       [](CDrawParam& d, CRenderParam& r, SShaderSettings&, bool&) {
         r.edgePass = 0;
         d.layerTexture2 = d.texture;
       },
       true,
       {30, 3, 3, 0, true, true, true, true, true, false, true, true, false, false}},
      {"both layers",
       [](CDrawParam& d, CRenderParam& r, SShaderSettings&, bool&) {
         r.edgePass = 0;
         d.layerTexture = d.layerTexture2 = d.texture;
       },
       true,
       {30, 3, 2, 0, true, true, true, true, true, false, true, true, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDrawParam draw = full();
    CRenderParam render = frame();
    // Each case starts from a fresh draw, frame, settings and flag, so no case leaks into the
    // next.
    SShaderSettings settings{2, 3};
    bool higher = true;
    c.change(draw, render, settings, higher);
    CShaderParam switches;
    // ASSERT stops a case whose setup result is wrong; the switches of a failed setup are not
    // inspected.
    ASSERT_EQ(switches.Setup(draw, render, settings, higher), c.ok);
    if (!c.ok)
      continue;
    const SSwitches got = SwitchesOf(switches);
    EXPECT_EQ(got.profile, c.want.profile);
    EXPECT_EQ(got.bump, c.want.bump);
    EXPECT_EQ(got.lapping, c.want.lapping);
    EXPECT_EQ(got.debug, c.want.debug);
    EXPECT_EQ(got.lighting, c.want.lighting);
    EXPECT_EQ(got.texture, c.want.texture);
    EXPECT_EQ(got.lightMap, c.want.lightMap);
    EXPECT_EQ(got.fog, c.want.fog);
    EXPECT_EQ(got.specular, c.want.specular);
    EXPECT_EQ(got.softFog, c.want.softFog);
    EXPECT_EQ(got.vertexOp, c.want.vertexOp);
    EXPECT_EQ(got.envMap, c.want.envMap);
    EXPECT_EQ(got.edge, c.want.edge);
    EXPECT_EQ(got.skyDome, c.want.skyDome);
    // Kind 0 marks a normal draw (the caster below is kind 1), and every shade-off switch stays
    // off in all cases.
    EXPECT_EQ(switches.GetKind(), 0);
    EXPECT_FALSE(switches.IsShadeOffG() || switches.IsShadeOffW() || switches.GetShadeOffTaps() != 0);
  }
}

TEST_F(RenderParams, SwitchesNeedNoOldStateAndCasterSwitchesAreLowProfile) {
  CDrawParam draw;
  draw.texture = m_opaque.Get();
  draw.instanceMatrices.resize(2);
  CRenderParam render;
  render.shadowMap = 1;
  // The frame's shadow map plus the draw's shadow receive should turn shadow mode on, and two
  // instance matrices turn on instancing.
  draw.shadowReceive = 1;
  CShaderParam first, second;
  // A parameter used before for another draw decides the same as a new one.
  ASSERT_TRUE(second.Setup(CDrawParam(), CRenderParam(), {3, 0}, true));
  ASSERT_TRUE(first.Setup(draw, render, {3, 0}, true));
  ASSERT_TRUE(second.Setup(draw, render, {3, 0}, true));
  EXPECT_TRUE(first.GetShadowMode() && second.GetShadowMode());
  EXPECT_TRUE(first.GetDrawInstancing() && second.GetDrawInstancing());
  // With settings {3, 0} the profile is 20 even though the higher profile is allowed.
  EXPECT_EQ(first.GetShaderLevel(), 20);

  // The caster starts as a copy of the receiving draw's switches.
  CShaderParam caster = first;
  ASSERT_TRUE(caster.SetupCaster(1, true));
  EXPECT_EQ(caster.GetKind(), 1);
  EXPECT_TRUE(caster.IsShadowCaster());
  EXPECT_EQ(caster.GetShaderLevel(), 20);
  // The caster keeps profile 20, vertex operation and instancing, but drops texture, shadow mode
  // and lighting.
  EXPECT_TRUE(caster.GetVertexOperation());
  EXPECT_TRUE(caster.GetDrawInstancing());
  EXPECT_FALSE(caster.GetTexture() || caster.GetShadowMode() || caster.GetLighting());
}

}  // namespace
