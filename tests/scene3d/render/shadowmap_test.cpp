// The shadow map on the recording engine (its buffers, passes, caster binds
// and debug sprite, call by call), the list that builds it each frame, and
// the fitting of the light's matrices.
#include "scene3d/render/shadowmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/irenderparam.h"
#include "interfaces/ishaderparam.h"
#include "interfaces/itexture.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/common/projection.h"
#include "scene3d/math/rendermath.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shadowsettings.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CShadowMap;
using sealengine::CShadowMapList;
using sealengine::CShadowSettings;
using sealengine::CSphereVolume;
using testsupport::CRecordingGraphEngine;
using ShadowCalls = std::vector<std::string>;

// Applies a full matrix to a point through TransformCoord, so the projected points used below come
// out with the perspective divide already done.
math3d::S3D ShadowPoint(const math3d::SMatrix& m, const math3d::S3D& p) {
  math3d::S3D out;
  math3d::TransformCoord(p, m, out);
  return out;
}

// Catches NaN or infinity anywhere in a 4x4 matrix, which is how the degenerate fits are checked.
bool AllFiniteShadowMatrix(const math3d::SMatrix& m) {
  for (const auto& row : m.m)
    for (float v : row)
      if (!std::isfinite(v))
        return false;
  return true;
}

math3d::SMatrix IdentityShadowMatrix() {
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

// The blur that ends every caster pass runs two passes over the blur's targets with one quad. The
// first pass begins a target and then binds a texture; the second binds first and then begins. The
// sequence ends by unbinding and ending shader use. The 128x128 matches the level-5 maps these
// tests build.
const ShadowCalls kShadowBlur = {"SetZTest 0",
                                 "SetZWrite 0",
                                 "SetBlendMode 0",
                                 "SetupShadeOff 10 5 1 128x128",
                                 "RenderTexture.Begin",
                                 "RenderTexture.Bind 0 1 1",
                                 "VertexBuffer.Bind",
                                 "VertexBuffer.DrawStrip",
                                 "RenderTexture.End",
                                 "EndShaderUse",
                                 "SetupShadeOff 10 5 0 128x128",
                                 "RenderTexture.Bind 0 1 1",
                                 "RenderTexture.Begin",
                                 "VertexBuffer.Bind",
                                 "VertexBuffer.DrawStrip",
                                 "RenderTexture.End",
                                 "RenderTexture.Unbind",
                                 "EndShaderUse"};

class ShadowMaps : public ::testing::Test {
protected:
  // Each test marks its own thread as the main thread before any map is made.
  void SetUp() override { sealengine::SetMainThread(); }

  // The fixture adopts the engine's first reference, so the engine lives exactly as long as the
  // test.
  common::CInterfacePtr<CRecordingGraphEngine> engine{new CRecordingGraphEngine({}), common::AdoptRef};
};

TEST_F(ShadowMaps, SizeLevelsGiveTheSideAndTheTextureBiasFollowsIt) {
  const struct {
    int level;
    int side;
  } cases[] = {{0, 4096}, {2, 1024}, {5, 128}, {12, 1}, {13, 1}, {32, 4096}, {37, 128}, {-1, 1}};
  for (const auto& c : cases) {
    CShadowMap map(engine.Get());
    ASSERT_TRUE(map.Create(c.level)) << c.level;
    EXPECT_EQ(map.GetWidth(), c.side) << c.level;
    EXPECT_EQ(map.GetHeight(), c.side) << c.level;
    // GetSizeLevel returns the level as asked, even when the side was taken from a different
    // level.
    EXPECT_EQ(map.GetSizeLevel(), c.level);
    const math3d::SMatrix& bias = map.GetTextureBias();
    // For the side of 128 the x offset is 0.5 + 0.5 / 128 = 0.50390625, half a texel beyond the
    // centre. The -0.5 y scale flips the texture's v axis.
    EXPECT_FLOAT_EQ(bias.m[3][0], 0.5f + 0.5f / static_cast<float>(c.side)) << c.level;
    EXPECT_FLOAT_EQ(bias.m[1][1], -0.5f);
  }
  CShadowMap map(engine.Get());
  engine->calls.clear();
  ASSERT_TRUE(map.Create(2));
  // The depth target, the blur's two targets and quad, the viewport, the
  // debug quad.
  const ShadowCalls made = {"CreateRenderTexture", "RenderTexture.Create 1024x1024 3 0",
                            "CreateRenderTexture", "RenderTexture.Create 1024x1024 3 0",
                            "CreateRenderTexture", "RenderTexture.Create 1024x1024 3 0",
                            "CreateVertexBuffer",  "VertexBuffer.CreateDynamic 4 0,4,6",
                            "VertexBuffer.Lock",   "VertexBuffer.Unlock",
                            "CreateViewport",      "CreateVertexBuffer",
                            "VertexBuffer.CreateDynamic 4 0,4,6", "VertexBuffer.Lock",
                            "VertexBuffer.Unlock"};
  // In order: three 1024-square render textures, then two dynamic quads, each locked and unlocked
  // once, with the viewport made between them.
  EXPECT_EQ(engine->calls, made);
  EXPECT_TRUE(map.IsMade());
  EXPECT_NE(map.GetViewport(), nullptr);
  // After Release the map is no longer made, its shadow texture is null and a caster pass cannot
  // begin.
  map.Release();
  EXPECT_FALSE(map.IsMade());
  EXPECT_EQ(map.GetShadowTexture(), nullptr);
  EXPECT_FALSE(map.BeginCasterPass());
}

TEST_F(ShadowMaps, AFailedCreateReportsWhatWasMissingAndLeavesTheMapReleased) {
  int vertexBuffers = 0;
  const struct {
    const char* what;
    std::function<bool(const std::string&)> fail;
    std::vector<std::string> messages;
  } cases[] = {
      {"depth target", [](const std::string& c) { return c == "CreateRenderTexture"; },
       {"シャドウマップ用バッファの作成に失敗しました"}},
      {"blur target", [](const std::string& c) { return c == "RenderTexture.Create"; },
       {"シャドウマップ用バッファの作成に失敗しました"}},
      {"viewport", [](const std::string& c) { return c == "CreateViewport"; }, {}},
      {"debug quad",
       [&](const std::string& c) { return c == "CreateVertexBuffer" && ++vertexBuffers == 2; },
       {"シャドウマップデバッグ用スプライト等の作成に失敗しました"}},
  };
  // Each case uses a new map and a fresh capture of notices; failWhen picks which engine call
  // fails.
  for (const auto& c : cases) {
    CShadowMap map(engine.Get());
    engine->failWhen = c.fail;
    testsupport::CNoticeCapture capture;
    EXPECT_FALSE(map.Create(5)) << c.what;
    const std::vector<std::string> errors = capture.Errors();
    // The blur target's own holder speaks first.
    ASSERT_GE(errors.size(), c.messages.size()) << c.what;
    // The reverse iterators line up the ends of the two lists, so only the last errors reported
    // must match the expected ones. A viewport failure expects no message at all.
    EXPECT_TRUE(std::equal(c.messages.rbegin(), c.messages.rend(), errors.rbegin())) << c.what;
    EXPECT_FALSE(map.IsMade()) << c.what;
    EXPECT_EQ(map.GetCasterTarget(), nullptr) << c.what;
    EXPECT_EQ(map.GetShadowTexture(), nullptr) << c.what;
  }
}

TEST_F(ShadowMaps, TheCasterPassClearsToTheFarthestMomentsAndEndsWithTheBlur) {
  CShadowMap map(engine.Get());
  EXPECT_FALSE(map.BeginCasterPass());  // nothing made
  ASSERT_TRUE(map.Create(5));
  engine->calls.clear();
  ASSERT_TRUE(map.BeginCasterPass());
  // The target is cleared with 0xFFFFFFFF, and depth test and depth write are switched on for the
  // casters.
  EXPECT_EQ(engine->calls, (ShadowCalls{"RenderTexture.Begin", "Clear 4294967295", "SetZTest 1", "SetZWrite 1"}));
  EXPECT_FALSE(map.BeginCasterPass());  // already begun
  engine->calls.clear();
  // Ending the pass ends the caster target, then runs the whole blur sequence.
  ASSERT_TRUE(map.EndCasterPass());
  ShadowCalls ended = {"RenderTexture.End"};
  ended.insert(ended.end(), kShadowBlur.begin(), kShadowBlur.end());
  EXPECT_EQ(engine->calls, ended);
  EXPECT_FALSE(map.EndTarget());  // no pass begun

  // The scene samples the blur's result, not its first target nor the
  // caster target.
  EXPECT_NE(map.GetShadowTexture(), nullptr);
  // The shadow texture is the blur's result, checked by identity against the other two textures.
  EXPECT_EQ(map.GetShadowTexture(), map.GetBlur().GetResult());
  EXPECT_NE(map.GetShadowTexture(), map.GetBlur().GetTargetA().GetTexture());
  EXPECT_NE(map.GetShadowTexture(), map.GetCasterTarget());

  // A pass left begun is ended by the release.
  ASSERT_TRUE(map.BeginCasterPass());
  engine->calls.clear();
  map.Release();
  // Release ends the pass that was left begun, with one RenderTexture.End and nothing else.
  EXPECT_EQ(engine->calls, ShadowCalls{"RenderTexture.End"});
}

TEST_F(ShadowMaps, CasterDrawsSetTheAlphaTestByTheirBaseTextureAndEndWithItOff) {
  CShadowMap map(engine.Get());
  math3d::SMatrix view = IdentityShadowMatrix();
  view.m[3][2] = 4.0f;
  // The light view carries a z translation of 4, so the callback can tell that the map's light
  // view reaches the render parameters.
  map.SetLightMatrices(view, IdentityShadowMatrix());
  auto cutOut = common::AdoptInterface(engine->NewTexture("base", true));
  auto solid = common::AdoptInterface(engine->NewTexture("base", false));
  const struct {
    const char* what;
    ITexture* texture;
    uint8_t sampler;
    ShadowCalls calls;
  } cases[] = {
      {"no texture", nullptr, 0, {"SetAlphaTest 0 0", "SetupDraw"}},
      {"texture with alpha", cutOut.Get(), 1, {"SetAlphaTest 1 192", "base.Bind 0 0 1", "SetupDraw"}},
      {"texture with alpha, first sampler family", cutOut.Get(), 0,
       {"SetAlphaTest 1 192", "base.Bind 0 0 0", "SetupDraw"}},
      {"texture without alpha", solid.Get(), 0, {"SetupDraw"}},
  };
  const IRenderParam* seenRender = nullptr;
  const IShaderParam* seenSwitches = nullptr;
  float seenViewZ = 0.0f;
  bool seenCaster = false;
  // The hook records the render and switch objects, the light view's z translation and whether the
  // switches mark the draw as a shadow caster.
  engine->onSetupDraw = [&](IRenderParam* render, IDrawParam*, IShaderParam* switches) {
    seenRender = render;
    seenSwitches = switches;
    seenViewZ = render->GetViewMatrix()->m[3][2];
    seenCaster = switches->IsShadowCaster();
  };
  for (const auto& c : cases) {
    sealengine::CDrawParam draw;
    draw.texture = c.texture;
    draw.textureSampler = c.sampler;
    math3d::SMatrix world = IdentityShadowMatrix();
    world.m[3][0] = 7.0f;
    engine->calls.clear();
    // The second argument becomes the draw's vertexOperation, and the world matrix with its x
    // translation of 7 is copied into the draw. An alpha texture sets the alpha test to 192 and is
    // bound on stage 0 before SetupDraw. No texture turns the alpha test off, and a texture
    // without alpha makes no alpha-test call.
    ASSERT_TRUE(map.BindCasterShader(world, 1, false, nullptr, nullptr, draw)) << c.what;
    EXPECT_EQ(engine->calls, c.calls) << c.what;
    EXPECT_EQ(draw.vertexOperation, 1) << c.what;
    EXPECT_EQ(draw.worldMatrix.m[3][0], 7.0f) << c.what;
    EXPECT_EQ(seenViewZ, 4.0f) << c.what;
    EXPECT_TRUE(seenCaster) << c.what;
    engine->calls.clear();
    ASSERT_TRUE(map.EndCasterDraw());
    // Every caster draw ends shader use first, then turns the alpha test off.
    EXPECT_EQ(engine->calls, (ShadowCalls{"EndShaderUse", "SetAlphaTest 0 0"})) << c.what;
  }
  EXPECT_NE(seenRender, nullptr);
  EXPECT_NE(seenSwitches, nullptr);

  // Instanced draws keep their own world; a failing bind of the cut-out
  // texture fails the draw before the set-up.
  sealengine::CDrawParam draw;
  draw.worldMatrix.m[3][0] = 3.0f;
  // With the instanced flag set, the identity world passed in does not replace the draw's own
  // translation of 3.
  ASSERT_TRUE(map.BindCasterShader(IdentityShadowMatrix(), 0, true, nullptr, nullptr, draw));
  EXPECT_EQ(draw.worldMatrix.m[3][0], 3.0f);
  draw.texture = cutOut.Get();
  engine->failing = {"base.Bind"};
  engine->calls.clear();
  EXPECT_FALSE(map.BindCasterShader(IdentityShadowMatrix(), 0, false, nullptr, nullptr, draw));
  // The failing bind is the last call recorded, so SetupDraw never runs.
  EXPECT_EQ(engine->calls.back(), "base.Bind 0 0 0");

  // A failing end of the shader use leaves the alpha test as it was.
  engine->failing = {"EndShaderUse"};
  engine->calls.clear();
  EXPECT_FALSE(map.EndCasterDraw());
  EXPECT_EQ(engine->calls, ShadowCalls{"EndShaderUse"});
}

TEST_F(ShadowMaps, TheDebugSpriteShowsTheCasterTargetInOpaqueWhite) {
  CShadowMap map(engine.Get());
  // Before Create there is nothing to show, so the debug sprite fails.
  EXPECT_FALSE(map.DrawDebugSprite());
  ASSERT_TRUE(map.Create(5));
  engine->calls.clear();
  ASSERT_TRUE(map.DrawDebugSprite());
  // The sprite draw binds a render texture on stage 0, draws the quad with depth test and depth
  // write off, and unbinds afterwards.
  EXPECT_EQ(engine->calls,
            (ShadowCalls{"SetZTest 0", "SetZWrite 0", "RenderTexture.Bind 0 0 1",
                         "SetupTransformedSpriteDraw 10000 4294967295", "VertexBuffer.Bind", "VertexBuffer.DrawStrip",
                         "RenderTexture.Unbind"}));
  // The quad is 128 x 128 at the top left whatever the map's size.
  ASSERT_EQ(engine->lastVertices.size(), 4u * 28u);
  float corner[2];
  // This reads x and y of the fourth vertex at byte 3 x 28 = 84, which is the bottom-right corner
  // in strip order.
  std::memcpy(corner, engine->lastVertices.data() + 3 * 28, sizeof corner);
  EXPECT_EQ(corner[0], 128.0f);
  EXPECT_EQ(corner[1], 128.0f);

  engine->failing = {"RenderTexture.Unbind"};
  // A failing unbind fails the debug draw.
  EXPECT_FALSE(map.DrawDebugSprite());
}

TEST_F(ShadowMaps, RestoreRefillsTheDebugQuadAndTheBlurQuad) {
  CShadowMapList list;
  ASSERT_TRUE(list.Create(5, engine.Get()));
  engine->calls.clear();
  // With the device generation unchanged, RestoreAll succeeds without any engine call.
  EXPECT_TRUE(list.RestoreAll());
  EXPECT_TRUE(engine->calls.empty());
  ++engine->deviceGeneration;
  EXPECT_TRUE(list.RestoreAll());
  // After a device change both quads of the single map, the blur's and the debug sprite's, are
  // locked and unlocked again: two unlocks.
  EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), "VertexBuffer.Unlock"), 2);
  ++engine->deviceGeneration;
  engine->failing = {"VertexBuffer.Lock"};
  // A failing lock during the refill fails RestoreAll.
  EXPECT_FALSE(list.RestoreAll());
}

// ---- the list ----------------------------------------------------------------------

TEST_F(ShadowMaps, TheListHoldsOneMapOfItsLevel) {
  CShadowMapList list;
  // An empty list reports level 1, no maps, and an identity shadow matrix.
  EXPECT_EQ(list.GetSizeLevel(), 1);
  EXPECT_EQ(list.GetCount(), 0u);
  const math3d::SMatrix identity = IdentityShadowMatrix();
  const math3d::SMatrix none = list.GetShadowMatrix();
  EXPECT_EQ(std::memcmp(&none, &identity, sizeof identity), 0);
  ASSERT_TRUE(list.Create(3, engine.Get()));
  // Creating again replaces the map rather than adding one. Level 4 gives a side of 4096 / 16 =
  // 256.
  ASSERT_TRUE(list.Create(4, engine.Get()));
  EXPECT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.GetSizeLevel(), 4);
  EXPECT_EQ(list.GetMap(0)->GetWidth(), 256);
  EXPECT_EQ(list.GetMap(1), nullptr);

  // The capture keeps the failure notices of the Create below.
  testsupport::CNoticeCapture capture;
  engine->failing = {"CreateViewport"};
  EXPECT_FALSE(list.Create(5, engine.Get()));
  // A failed Create leaves the list empty but keeps the level of the maps that were last made.
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.GetSizeLevel(), 4);  // the level of the maps last made
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(ShadowMaps, TheBuildFitsBeginsDrawsTheCastersAndBlurs) {
  CShadowMapList list;
  ASSERT_TRUE(list.Create(5, engine.Get()));
  CShadowSettings settings;
  sealengine::CDrawList nothing;
  // The light direction (0, -2, 0) is passed unnormalised and reaches the map as (0, -1, 0).
  list.SetFrame({0, 0, 0}, {0, 0, 1}, IdentityShadowMatrix(), IdentityShadowMatrix(), {0, -2, 0});
  engine->calls.clear();
  ASSERT_TRUE(list.Build(settings, nothing));
  // The caster pass begins and clears the target, the empty draw list still sets depth state and
  // blend mode, and the pass ends followed by the full blur.
  ShadowCalls built = {"RenderTexture.Begin", "Clear 4294967295", "SetZTest 1",        "SetZWrite 1",
                       "SetZTest 1",          "SetZWrite 1",      "SetBlendMode 0",    "RenderTexture.End"};
  built.insert(built.end(), kShadowBlur.begin(), kShadowBlur.end());
  EXPECT_EQ(engine->calls, built);
  // The map got the light normalised.
  EXPECT_EQ(list.GetMap(0)->GetFrame().lightDirection.y, -1.0f);
  // No casters: the light box is the minimum radius about the origin.
  const math3d::SMatrix& view = list.GetMap(0)->GetLightView();
  // A point 0.1 across the light lands at the edge of the clip box, so the box's half-width is
  // 0.1.
  EXPECT_NEAR(std::fabs(ShadowPoint(view, {0.1f, 0, 0}).x), 1.0f, 1e-4f);
  const math3d::S3D low = ShadowPoint(view, {0, 0.1f, 0});
  const math3d::S3D high = ShadowPoint(view, {0, -0.1f, 0});
  EXPECT_NEAR(low.z, 0.0f, 1e-5f);
  // Along the light, y = 0.1 maps to depth 0 and y = -0.1 maps to 10 / 11.
  EXPECT_NEAR(high.z, 10.0f / 11.0f, 1e-5f);

  // Fit mode 2 fails before the pass; a failing caster pass leaves no
  // target begun.
  settings.fitMode = 2;
  engine->calls.clear();
  // Fit mode 2 fails before any engine call.
  EXPECT_FALSE(list.Build(settings, nothing));
  EXPECT_TRUE(engine->calls.empty());
  settings.fitMode = 0;
  engine->failing = {"SetBlendMode"};
  EXPECT_FALSE(list.Build(settings, nothing));
  // A failure inside the pass fails the build without leaving the caster target begun, and a later
  // build succeeds again.
  EXPECT_FALSE(list.GetMap(0)->IsPassBegun());
  engine->failing.clear();
  EXPECT_TRUE(list.Build(settings, nothing));
}

TEST_F(ShadowMaps, AChangedMarginReachesTheMapOnTheNextFrame) {
  CShadowMapList list;
  ASSERT_TRUE(list.Create(5, engine.Get()));
  CShadowSettings settings;
  settings.margins = {3.0f};
  EXPECT_EQ(list.GetMargin(), 1.0f);
  // A fit hands the map the margin stored by the previous fit, then stores the new one: first 1,
  // then 3.
  ASSERT_TRUE(list.Fit(settings));
  EXPECT_EQ(list.GetMap(0)->GetFrame().margin, 1.0f);
  EXPECT_EQ(list.GetMargin(), 3.0f);
  ASSERT_TRUE(list.Fit(settings));
  EXPECT_EQ(list.GetMap(0)->GetFrame().margin, 3.0f);
  // Saved state without margins or with too few splits falls back.
  settings.margins.clear();
  settings.splits = {0.5f};
  // With no margins and a single split, the stored margin falls back to 0.
  ASSERT_TRUE(list.Fit(settings));
  EXPECT_EQ(list.GetMargin(), 0.0f);
}

// ---- fitting ------------------------------------------------------------------------

TEST_F(ShadowMaps, FittingToCastersBoxesTheirSphereAlongTheLight) {
  CShadowMap map(engine.Get());
  ASSERT_TRUE(map.Create(5));
  sealengine::SShadowFrame frame;
  frame.cameraForward = {0, 0, 1};
  frame.lightDirection = {0, -1, 0};
  map.SetFrame(frame);
  // Along y, the casters reach from -1 (the first sphere's bottom) to 2.5 (the second's top),
  // giving centre 0.75 and radius 1.75.
  const std::vector<CSphereVolume> casters = {{5, 0, 0, 1}, {5, 2, 0, 0.5f}};
  ASSERT_TRUE(map.FitToCasters(0.1f, casters));
  const math3d::SMatrix& view = map.GetLightView();
  // The bounding sphere: centre (5, 0.75, 0), radius 1.75; the box 3% wider.
  const float extent = 1.75f * 1.03f;
  // The sphere's centre projects to x = 0 in the light's clip space.
  EXPECT_NEAR(ShadowPoint(view, {5, 0.75f, 0}).x, 0.0f, 1e-5f);
  // A side offset of the widened radius from the centre reaches the clip edge, so the two readings
  // add up to 2.
  EXPECT_NEAR(std::fabs(ShadowPoint(view, {5 + extent, 0.75f, 0}).x) +
                  std::fabs(ShadowPoint(view, {5, 0.75f, extent}).y),
              2.0f, 1e-4f);
  // Depth runs from the nearest caster's top (y = 2.5) to the farthest one's
  // bottom (y = -1) over 10 / 11.
  EXPECT_NEAR(ShadowPoint(view, {5, 2.5f, 0}).z, 0.0f, 1e-5f);
  EXPECT_NEAR(ShadowPoint(view, {5, -1.0f, 0}).z, 10.0f / 11.0f, 1e-5f);
  // The shadow matrix maps the box centre to the middle of the texture.
  const math3d::S3D middle = ShadowPoint(map.GetShadowMatrix(), {5, 0.75f, 0});
  // The centre lands half a texel past the middle of the 128-texel map, as the texture bias of a
  // level-5 map gives.
  EXPECT_NEAR(middle.x, 0.5f + 0.5f / 128, 1e-5f);
  EXPECT_NEAR(middle.y, 0.5f + 0.5f / 128, 1e-5f);
}

TEST_F(ShadowMaps, FittingToCastersStaysFiniteForPointCastersAndACameraAlongTheLight) {
  CShadowMap map(engine.Get());
  ASSERT_TRUE(map.Create(5));
  const struct {
    const char* what;
    math3d::S3D forward;
    float minimumRadius;
    std::vector<CSphereVolume> casters;
  } cases[] = {
      {"one point caster, no minimum", {0, 0, 1}, 0.0f, {{1, 2, 3, 0}}},
      {"no casters, negative minimum", {0, 0, 1}, -1.0f, {}},
      {"camera looking along the light", {0, -1, 0}, 0.1f, {{0, 0, 0, 1}}},
      {"camera looking against the light", {0, 1, 0}, 0.1f, {{0, 0, 0, 1}}},
  };
  for (const auto& c : cases) {
    sealengine::SShadowFrame frame;
    frame.cameraForward = c.forward;
    map.SetFrame(frame);
    // Each case must fit: a zero-radius caster, no casters with a negative minimum, and a camera
    // looking along or against the light.
    ASSERT_TRUE(map.FitToCasters(c.minimumRadius, c.casters)) << c.what;
    const math3d::SMatrix& view = map.GetLightView();
    EXPECT_TRUE(AllFiniteShadowMatrix(view)) << c.what;
    EXPECT_TRUE(AllFiniteShadowMatrix(map.GetShadowMatrix())) << c.what;
    // The light's side axes are not lost: points across the light spread.
    const math3d::S3D a = ShadowPoint(view, {0.01f, 0, 0});
    const math3d::S3D b = ShadowPoint(view, {0, 0, 0.01f});
    EXPECT_GT(std::fabs(a.x) + std::fabs(a.y), 0.0f) << c.what;
    EXPECT_GT(std::fabs(b.x) + std::fabs(b.y), 0.0f) << c.what;
  }
  // A light direction that is not a number fails and keeps the matrices.
  const math3d::SMatrix before = map.GetShadowMatrix();
  // A NaN in the light direction fails the fit, and the shadow matrix's bytes are left exactly as
  // they were.
  sealengine::SShadowFrame broken;
  broken.lightDirection = {std::nanf(""), 0, 0};
  map.SetFrame(broken);
  EXPECT_FALSE(map.FitToCasters(0.1f, {{0, 0, 0, 1}}));
  EXPECT_EQ(std::memcmp(&before, &map.GetShadowMatrix(), sizeof before), 0);
}

TEST_F(ShadowMaps, FittingToAFrustumSliceKeepsTheSliceInsideTheMap) {
  CShadowMap map(engine.Get());
  ASSERT_TRUE(map.Create(5));
  sealengine::SProjection projection;
  // The camera gets a 640x480 projection, and its matrix becomes the frame's projection.
  projection.Set(640, 480, 1.0f, 50.0f, 60.0f);
  sealengine::SShadowFrame frame;
  frame.cameraPosition = {2, 3, -4};
  frame.cameraForward = {0, 0, 1};
  frame.view = sealengine::MakeLookAtMatrix({2, 3, -4}, {2, 3, 1}, {0, 1, 0});
  frame.projection = projection.matrix;
  frame.lightDirection = {0.3f, -1, 0.2f};
  frame.margin = 2.0f;
  map.SetFrame(frame);
  // The fit covers the slice from depth 0 to 0.965 of the camera's clip space.
  ASSERT_TRUE(map.FitToFrustumSlice(0.0f, 0.965f));
  math3d::SMatrix lightClip;
  math3d::MultiplyMatrix(lightClip, map.GetLightView(), map.GetLightProjection());
  EXPECT_TRUE(AllFiniteShadowMatrix(lightClip));
  // The slice's corners in world space land inside the light's clip box.
  math3d::SMatrix toWorld = frame.projection;
  // Multiplying the inverse projection by the inverse view gives a matrix from camera clip space
  // back to world space.
  math3d::InverseMatrix(toWorld);
  math3d::SMatrix inverseView = frame.view;
  math3d::InverseMatrix(inverseView);
  math3d::MultiplyMatrix(toWorld, toWorld, inverseView);
  // The four corners at depths 0, 0.5 and 0.965 are taken to world space, then into the light's
  // clip space, and must fall inside it within 1e-4.
  for (float depth : {0.0f, 0.5f, 0.965f})
    for (float x : {-1.0f, 1.0f})
      for (float y : {-1.0f, 1.0f}) {
        const math3d::S3D world = ShadowPoint(toWorld, {x, y, depth});
        const math3d::S3D clip = ShadowPoint(lightClip, world);
        EXPECT_LE(std::fabs(clip.x), 1.0001f) << depth << " " << x << " " << y;
        EXPECT_LE(std::fabs(clip.y), 1.0001f) << depth << " " << x << " " << y;
        EXPECT_GE(clip.z, -0.0001f) << depth;
        EXPECT_LE(clip.z, 1.0001f) << depth;
      }

  // A camera projection that cannot be inverted fails the fit and keeps
  // the matrices.
  const math3d::SMatrix before = map.GetShadowMatrix();
  // An all-zero projection has no inverse, so the fit fails and the shadow matrix stays as it was.
  frame.projection = math3d::SMatrix{};
  map.SetFrame(frame);
  EXPECT_FALSE(map.FitToFrustumSlice(0.0f, 0.965f));
  EXPECT_EQ(std::memcmp(&before, &map.GetShadowMatrix(), sizeof before), 0);
}

}  // namespace
