// The scene renderer on the recording engine: render levels, the lazy
// off-screen targets and what remakes them, the camera frame, the passes of
// a frame call by call, instancing, the draw order, the histogram's
// failures and every reported failure.  A stand-in view list hands out the
// frame's draws.
#include "scene3d/scene/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/itexture.h"
#include "scene3d/common/drawinstance.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/model/mesh.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/meshvertex.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/scene/detectmap.h"
#include "scene3d/scene/scene.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CSceneRenderer;
using sealengine::IDrawInstance;
using sealengine::SRenderFrameSettings;
using testsupport::CRecordingGraphEngine;
using RendererCalls = std::vector<std::string>;

// A draw that records "Draw <name> <pass>" (with "edge" while the render
// parameter's edge flag is up) through the engine, and can fail one pass.
class CRecordedDraw final : public IDrawInstance {
public:
  // The engine pointer is not owned and may be null: the order test passes null and only reads the
  // sort fields, so such a draw must never reach Draw, which writes through this pointer.
  CRecordedDraw(CRecordingGraphEngine* engine, std::string name) : m_engine(engine), m_name(std::move(name)) {}

  bool Draw(int pass, sealengine::CRenderContext* context, IGraphEngine*) override {
    // A null context records a plain pass; " edge" is appended only while the context reports the
    // edge pass, which is how the pass tests see that the renderer raises and then lowers the flag
    // around pass 1.
    const bool edge = context != nullptr && context->IsEdgePass();
    m_engine->Step("Draw", m_name + " " + std::to_string(pass) + (edge ? " edge" : ""));
    // Fails only the pass equal to failPass; the default of -1 matches none of the passes the
    // renderer draws, so a fresh draw succeeds on every pass.
    return pass != failPass;
  }
  bool IsTranslucent() override { return translucent; }
  float GetSortDepth() override { return depth; }
  // Key 0 answers the light map key and any other index the base key, so the order test can set
  // the two keys independently.
  uint32_t GetSortKey(int which) override { return which == 0 ? lightMap : base; }
  bool HasShadowBounds() override { return false; }
  // No shadow bounds: these draws never add casters, which come only from the view list's spheres.
  const sealengine::CSphereVolume& GetBoundingSphere() override { return sealengine::EmptySphereVolume(); }

  // Public so each test can set the translucency, depth, sort keys and failing pass before a
  // frame.
  bool translucent = false;
  float depth = 0.0f;
  uint32_t lightMap = 0;
  uint32_t base = 0;
  int failPass = -1;

private:
  // Not owned; every recorded step goes into this engine's call log beside the engine's own calls.
  CRecordingGraphEngine* m_engine;
  std::string m_name;
};

// The view list's stand-in: records its calls, fails the one it is told
// to, and hands out the draws and meshes it holds.
class CStandInViews final : public sealengine::IRenderViews {
public:
  // Every override runs through Call, so the order of the renderer's calls lands in `calls`, and a
  // test fails one of them by naming it in `failing`.
  bool Sync(const sealengine::SViewSync&) override { return Call("Sync"); }
  bool BuildParticleCameras(sealengine::SCameraOrientation&) override { return Call("BuildParticleCameras"); }
  bool UpdateParticles(const sealengine::SViewFrame&) override { return Call("UpdateParticles"); }
  bool Update(const sealengine::SViewFrame& frame) override {
    // Kept so the camera test can read the camera vectors and elapsed time the renderer handed to
    // the list.
    lastFrame = frame;
    return Call("Update");
  }
  void CollectShadowBounds(std::vector<sealengine::CSphereVolume>& casters) override {
    Call("CollectShadowBounds");
    // Appended, not replaced: casters already in the vector stay ahead of this list's spheres.
    casters.insert(casters.end(), spheres.begin(), spheres.end());
  }
  void CollectDrawInstances(sealengine::CDrawList& list) override {
    Call("CollectDrawInstances");
    // Loose draws go to the singles; each mesh list then adds itself, which is the path the
    // instancing tests use to give the renderer real meshes.
    list.singles.insert(list.singles.end(), draws.begin(), draws.end());
    for (sealengine::CMeshList* meshes : meshLists)
      meshes->AddTo(list);
  }
  bool IsLoading() const override { return false; }
  bool IsWorkPending() const override { return false; }
  bool IsInSync(const sealengine::CInstanceList&) const override { return true; }
  // Recorded so the first test can see both the renderer's default and SetInstanceViewFlag
  // reaching the list.
  void SetThreadedBuilding(bool on) override { threaded = on; }

  bool Call(const std::string& name) {
    // The name is recorded before the answer, so a failing call still appears in the log.
    calls.push_back(name);
    // An empty `failing` never equals a named call, so by default every call succeeds.
    return name != failing;
  }

  // Names of the list's calls in the order the renderer made them; tests clear it to look at one
  // build alone.
  RendererCalls calls;
  std::string failing;
  std::vector<IDrawInstance*> draws;
  std::vector<sealengine::CMeshList*> meshLists;
  std::vector<sealengine::CSphereVolume> spheres;
  // A copy of the frame given to the last Update.
  sealengine::SViewFrame lastFrame;
  bool threaded = false;
};

class SceneRenderer : public ::testing::Test {
protected:
  // Members are built in their declared order, engine first, so the scene and renderer get a live
  // engine. The factory lambda runs only when the renderer makes its view list; it stores a raw
  // pointer to the list the renderer owns, and views stays null until then, which the first test
  // relies on.
  SceneRenderer()
      : engine(new CRecordingGraphEngine({}), common::AdoptRef),
        scene(nullptr, engine.Get(), nullptr, nullptr, nullptr),
        renderer([this] {
          auto made = std::make_unique<CStandInViews>();
          views = made.get();
          return made;
        }) {
    // With a device present, builds make the view list; the first test turns this off to see a
    // build that makes nothing.
    engine->hasDevice = true;
    // The frame starts from the scene's own settings, then asks for level 3 and a 320 by 240
    // viewport, which most expectations below assume.
    frame = sealengine::ReadSceneRenderSettings(scene);
    frame.requestedLevel = 3;
    frame.viewport = common::CRect(0, 0, 320, 240);
    // The hook overwrites the renderer's settings with `frame` each time it reads them, so a test
    // changes the next build or frame by editing `frame` alone.
    renderer.SetSettingsHook([this](SRenderFrameSettings& s) { s = frame; });
  }

  // Called again inside loops to start each case from a fresh initialization on the same engine.
  bool Start() { return renderer.Initialize(&scene, engine.Get()); }
  // The 16 passed here is what the view list sees as the frame's elapsed time.
  bool Build() { return renderer.BuildViews(scene.GetInstances(), 16, nullptr, nullptr, nullptr); }

  // The render-texture creations since the last look.
  RendererCalls TargetsMade() {
    // Keeps only the render-texture creations and strips their prefix. sizeof counts the
    // terminating null, so substr also skips the space: "RenderTexture.Create 128x128 3 0" becomes
    // "128x128 3 0".
    RendererCalls out;
    for (const std::string& call : engine->calls)
      if (call.rfind("RenderTexture.Create", 0) == 0)
        out.push_back(call.substr(sizeof("RenderTexture.Create")));
    // Clearing the log makes each look report only what happened since the previous one.
    engine->calls.clear();
    return out;
  }
  // The draws and the states around them since the last look.
  RendererCalls PassCalls() {
    // Keeps the draws and the cull, colour-write, viewport and render-texture begin/end steps, the
    // calls that show each pass and the state around it.
    RendererCalls out;
    for (const std::string& call : engine->calls)
      if (call.rfind("Draw ", 0) == 0 || call.rfind("SetCullMode", 0) == 0 || call.rfind("SetColorWrite", 0) == 0 ||
          call.rfind("Viewport.", 0) == 0 || call == "RenderTexture.Begin" || call == "RenderTexture.End")
        out.push_back(call);
    engine->calls.clear();
    return out;
  }
  // Where the last frame composited its occlusion: the corner its own
  // viewport was set to.
  std::string CompositeCorner() const {
    // Does not clear the log. It finds the first sprite setup, then the first CreateViewport after
    // it, and takes the viewport set directly following; "none" comes back when any of these is
    // missing.
    const RendererCalls& calls = engine->calls;
    auto at = std::find_if(calls.begin(), calls.end(),
                           [](const std::string& call) { return call.rfind("SetupTransformedSpriteDraw", 0) == 0; });
    at = std::find(at, calls.end(), "CreateViewport");
    // `++at` moves to the call after CreateViewport; anything other than a "Viewport.Set " there
    // counts as no composite corner.
    if (at == calls.end() || ++at == calls.end() || at->rfind("Viewport.Set ", 0) != 0)
      return "none";
    // Cuts the text between the prefix and the next space: "Viewport.Set 40,30 320x240" gives
    // "40,30".
    return at->substr(sizeof("Viewport.Set"), at->find(' ', sizeof("Viewport.Set")) - sizeof("Viewport.Set"));
  }
  std::unique_ptr<CRecordedDraw> Draw(const std::string& name) {
    // The view list keeps only the raw pointer, so the caller must hold the returned draw for as
    // long as frames can draw it. views must already exist, so this is called after Build.
    auto draw = std::make_unique<CRecordedDraw>(engine.Get(), name);
    views->draws.push_back(draw.get());
    return draw;
  }

  common::CInterfacePtr<CRecordingGraphEngine> engine;
  sealengine::CScene scene;
  CSceneRenderer renderer;
  CStandInViews* views = nullptr;
  // The settings every build and frame read through the hook.
  SRenderFrameSettings frame;
};

// ---- start and levels ---------------------------------------------------------------

TEST_F(SceneRenderer, InitializeNeedsAnEngineAndResetGoesBackToLevelOne) {
  {
    // A null engine is refused with no error notice.
    testsupport::CNoticeCapture capture;
    EXPECT_FALSE(renderer.Initialize(&scene, nullptr));
    EXPECT_TRUE(capture.Errors().empty());
  }
  // Nothing is built or drawn without an engine or a device.
  EXPECT_TRUE(Build());
  // Without an engine, a build and a frame still report success, and no view list is ever made.
  EXPECT_TRUE(renderer.Render());
  EXPECT_EQ(views, nullptr);

  ASSERT_TRUE(Start());
  // With the engine but no device, the build succeeds yet makes no view list.
  engine->hasDevice = false;
  EXPECT_TRUE(Build());
  EXPECT_EQ(views, nullptr);
  engine->hasDevice = true;
  ASSERT_TRUE(Build());
  EXPECT_EQ(renderer.GetRenderLevel(), 3);
  ASSERT_NE(views, nullptr);
  // The view list is made by the first build that has a device; it starts with threaded building
  // on.
  EXPECT_TRUE(views->threaded) << "a new renderer builds on the worker queue";
  // The flag is passed straight to the existing list.
  renderer.SetInstanceViewFlag(false);
  EXPECT_FALSE(views->threaded);

  // Reset drops back to level 1 and releases the shader binder and the view list.
  renderer.Reset();
  EXPECT_EQ(renderer.GetRenderLevel(), 1);
  EXPECT_EQ(renderer.GetContext().GetShaderBinder(), nullptr);
  EXPECT_EQ(renderer.GetViews(), nullptr);
}

TEST_F(SceneRenderer, TheLevelFollowsWhatTheEngineSupports) {
  // Each row gives a requested level, the engine's level-two and level-three support, and the
  // level that must result.
  const struct {
    int requested;
    bool levelTwo, levelThree;
    int level;
  } cases[] = {{3, true, true, 3},  {3, true, false, 2}, {3, false, false, 1}, {3, false, true, 3},
               {2, false, true, 1}, {2, true, false, 2}, {1, true, true, 1},   {0, true, true, 0}};
  for (const auto& c : cases) {
    engine->levelTwo = c.levelTwo;
    // The engine's higherProfile switch is what gives level-three support.
    engine->higherProfile = c.levelThree;
    frame.requestedLevel = c.requested;
    // Starting again for each row makes the renderer read the new support.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Build());
    EXPECT_EQ(renderer.GetRenderLevel(), c.level) << c.requested << c.levelTwo << c.levelThree;
  }
}

TEST_F(SceneRenderer, AtLevelOneNoOffscreenTargetIsMadeWhateverTheOptionsAsk) {
  // Every option that could want an off-screen target is turned on, so an empty result proves
  // level 1 alone is the gate.
  frame.options.Set(sealengine::kRenderOptionDepthOfField, 1);
  frame.options.ints[sealengine::kRenderOptionIntSoftFogEdge] = 1;
  frame.options.ints[sealengine::kRenderOptionIntOcclusion] = 1;
  frame.shadow.on = 1;
  engine->levelTwo = false;
  engine->higherProfile = false;
  ASSERT_TRUE(Start());
  // The log from Start is cleared so TargetsMade sees only the build's creations.
  engine->calls.clear();
  ASSERT_TRUE(Build());
  EXPECT_EQ(renderer.GetRenderLevel(), 1);
  EXPECT_TRUE(TargetsMade().empty());
  EXPECT_FALSE(renderer.AreShadowMapsBuilt());
  EXPECT_FALSE(renderer.GetZMap().IsMade());
}

// ---- targets --------------------------------------------------------------------------

TEST_F(SceneRenderer, TargetsAreMadeWhenWantedAndRemadeOnlyWhenTheirSizeChanges) {
  // Depth of field, occlusion and a shadow map at size level 5 are all wanted, with an anti-alias
  // level of 2 on the engine.
  frame.options.Set(sealengine::kRenderOptionDepthOfField, 1);
  frame.options.ints[sealengine::kRenderOptionIntOcclusion] = 1;
  frame.shadow.on = 1;
  frame.shadow.sizeLevel = 5;
  // Its value of 2 shows up as the last field of the one depth-of-field target.
  engine->antiAliasLevel = 2;
  ASSERT_TRUE(Start());
  engine->calls.clear();
  // Ten targets come from this first build, three 128x128 for the shadow map and seven of the
  // viewport's size.
  ASSERT_TRUE(Build());
  // Shadow map (its target and the blur's two), depth-of-field target at the
  // engine's samples, its blur's two targets, the Z map, the occlusion target
  // and its blur's two.
  EXPECT_EQ(TargetsMade(), (RendererCalls{"128x128 3 0", "128x128 3 0", "128x128 3 0", "320x240 1 2", "320x240 1 0",
                                          "320x240 1 0", "320x240 2 0", "320x240 1 0", "320x240 1 0",
                                          "320x240 1 0"}));
  EXPECT_TRUE(renderer.AreShadowMapsBuilt());
  EXPECT_TRUE(renderer.GetZMap().HasDepth());
  EXPECT_TRUE(renderer.IsOcclusionMade());

  // Calling Build with unchanged settings makes nothing.
  ASSERT_TRUE(Build());
  EXPECT_TRUE(TargetsMade().empty()) << "nothing changed";

  // A new viewport size remakes the viewport-sized targets, not the shadow map.
  frame.viewport = common::CRect(0, 0, 200, 100);
  // Only the seven viewport-sized targets come back, now at 200x100, in the same order as before.
  ASSERT_TRUE(Build());
  EXPECT_EQ(TargetsMade(), (RendererCalls{"200x100 1 2", "200x100 1 0", "200x100 1 0", "200x100 2 0",
                                          "200x100 1 0", "200x100 1 0", "200x100 1 0"}));
  // Another sample count remakes the depth-of-field target alone; another
  // size level the shadow map alone; a moved viewport nothing.
  engine->antiAliasLevel = 0;
  // After the sample count changes from 2 to 0, the single depth-of-field target is remade with 0
  // in its last field.
  ASSERT_TRUE(Build());
  EXPECT_EQ(TargetsMade(), (RendererCalls{"200x100 1 0"}));
  // Moving from size level 5 to 6 takes the shadow map from 128x128 to 64x64, and all three of its
  // targets are remade.
  frame.shadow.sizeLevel = 6;
  ASSERT_TRUE(Build());
  EXPECT_EQ(TargetsMade(), (RendererCalls{"64x64 3 0", "64x64 3 0", "64x64 3 0"}));
  // Only the origin changes and the size is the same, so nothing is made.
  frame.viewport = common::CRect(10, 20, 200, 100);
  ASSERT_TRUE(Build());
  EXPECT_TRUE(TargetsMade().empty()) << "moved, same size";

  // Options off release them.
  frame.options = sealengine::CRenderOptions();
  // With the options emptied and shadows off, every target is released, the shadow maps included.
  frame.shadow.on = 0;
  ASSERT_TRUE(Build());
  EXPECT_FALSE(renderer.GetDofTarget().IsMade());
  EXPECT_FALSE(renderer.GetDofBlur().IsMade());
  EXPECT_FALSE(renderer.GetZMap().IsMade());
  EXPECT_FALSE(renderer.IsOcclusionMade());
  EXPECT_FALSE(renderer.AreShadowMapsBuilt());
  EXPECT_EQ(renderer.GetShadowMaps().GetCount(), 0u);
}

TEST_F(SceneRenderer, ANewSizeLetsGoOfEveryOldTargetAndHasThemDroppedBeforeMakingOne) {
  // The engine keeps what is released until a purge: targets of a new size
  // made while the old ones wait for it would each take memory of their own
  // (the set is 50 MB at 1280 by 720).
  frame.options.Set(sealengine::kRenderOptionDepthOfField, 1);
  // The same set of wanted targets as in the test above: three for the shadow map and seven of the
  // viewport's size.
  frame.options.ints[sealengine::kRenderOptionIntOcclusion] = 1;
  frame.shadow.on = 1;
  frame.shadow.sizeLevel = 5;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  const int shadowTargets = 3;
  // After the first build, ten render textures are alive.
  ASSERT_EQ(engine->liveRenderTextures, shadowTargets + 7);

  struct SStep {
    const char* what;
    common::CRect viewport;
    int purges;  // purges the build asks for
  };
  // One pixel of width is already a new size ("only wider" from 640 to 641), while a moved origin
  // or no change at all asks for no purge.
  const SStep steps[] = {
      {"smaller", common::CRect(0, 0, 200, 100), 1},    {"larger", common::CRect(0, 0, 640, 360), 1},
      {"only wider", common::CRect(0, 0, 641, 360), 1}, {"moved, same size", common::CRect(8, 8, 641, 360), 0},
      {"unchanged", common::CRect(8, 8, 641, 360), 0},
  };
  for (const SStep& step : steps) {
    frame.viewport = step.viewport;
    std::vector<std::string> seen;  // each purge and creation, with the targets alive then
    // Returning false fails nothing; the hook only observes and records how many render textures
    // are alive at each purge and each creation.
    engine->failWhen = [&](const std::string& call) {
      if (call == "PurgeRenderTargets" || call == "CreateRenderTexture")
        seen.push_back(call + " " + std::to_string(engine->liveRenderTextures));
      return false;
    };
    engine->calls.clear();
    ASSERT_TRUE(Build()) << step.what;
    // Cleared before the loop moves on, since the lambda refers to `seen`, which ends with this
    // iteration.
    engine->failWhen = nullptr;
    const auto purges = std::count_if(seen.begin(), seen.end(),
                                      [](const std::string& call) { return call.rfind("PurgeRenderTargets", 0) == 0; });
    EXPECT_EQ(purges, step.purges) << step.what;
    if (step.purges > 0) {
      // The purge comes first, with only the shadow maps left, and every new
      // target is made beside what was made before it in this build alone.
      ASSERT_FALSE(seen.empty());
      // The viewport-sized targets must be released before the purge, so when the purge comes only
      // the three shadow targets are left.
      EXPECT_EQ(seen.front(), "PurgeRenderTargets " + std::to_string(shadowTargets)) << step.what;
      // Entry i is the i-th creation and sees 3 + i - 1 live targets. The first creation sees only
      // the shadow targets, so no old target outlives the purge.
      for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], "CreateRenderTexture " + std::to_string(shadowTargets + int(i) - 1)) << step.what;
    } else {
      EXPECT_TRUE(seen.empty()) << step.what << ": targets made at the size they had";
    }
    // Each step ends with the same ten live targets, now at the step's width.
    EXPECT_EQ(engine->liveRenderTextures, shadowTargets + 7) << step.what;
    EXPECT_EQ(renderer.GetZMap().GetWidth(), step.viewport.size.width) << step.what;
    EXPECT_EQ(renderer.GetOcclusion().GetWidth(), step.viewport.size.width) << step.what;
  }
}

TEST_F(SceneRenderer, AViewMovingEveryFrameAtOneSizeKeepsEveryTargetAndCompositesWhereItStands) {
  // A panning view: every target wanted, the view 2 pixels further right
  // and 1 lower each frame.  Nothing is made, purged or let go, and the
  // occlusion is composited at the view's corner of each frame.
  frame.options.Set(sealengine::kRenderOptionDepthOfField, 1);
  frame.options.ints[sealengine::kRenderOptionIntOcclusion] = 1;
  frame.options.ints[sealengine::kRenderOptionIntSoftFogEdge] = 1;
  frame.shadow.on = 1;
  frame.shadow.sizeLevel = 5;
  engine->antiAliasLevel = 2;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  // The count of live targets with every one of them wanted; each frame below must keep exactly
  // this many.
  const int live = engine->liveRenderTextures;
  ASSERT_EQ(live, 3 + 7);
  // The occlusion result is compared by pointer, so a target remade at the same size would also
  // fail the test.
  const ITexture* occlusion = renderer.GetOcclusion().GetResult();
  for (int n = 1; n <= 150; ++n) {
    // The view moves 2 right and 1 down each frame; frame 150 stands at 300,150.
    const int x = 2 * n, y = n;
    frame.viewport = common::CRect(x, y, 320, 240);
    engine->calls.clear();
    ASSERT_TRUE(Build()) << n;
    ASSERT_TRUE(renderer.Render()) << n;
    const RendererCalls& calls = engine->calls;
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) {
                              return call == "CreateRenderTexture" || call == "PurgeRenderTargets";
                            }),
              0)
        << n;
    EXPECT_EQ(engine->liveRenderTextures, live) << n;
    EXPECT_EQ(renderer.GetOcclusion().GetResult(), occlusion) << n;
    // The size never changes, so no pages are kept for resizes.
    EXPECT_FALSE(renderer.IsKeepingPagesForResizes()) << n;
    // Without the scene's depth-of-field settings on, the picture goes to
    // the screen: the scene and the occlusion both at the view's corner.
    const std::string corner = std::to_string(x) + "," + std::to_string(y);
    EXPECT_EQ(CompositeCorner(), corner) << n;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Viewport.Set " + corner + " 320x240"), calls.end()) << n;
    // Stops at the first frame that fails rather than repeating the same failure up to 150 times.
    if (HasFailure())
      break;
  }
  // With them on, the scene and its occlusion go into the depth-of-field
  // target first, at its own corner; the blur puts the picture at the view's.
  frame.dof.on = true;
  // The view is moved to 40,30 so that the target's own corner (0,0) and the view's corner can be
  // told apart.
  frame.viewport = common::CRect(40, 30, 320, 240);
  ASSERT_TRUE(Build());
  engine->calls.clear();
  ASSERT_TRUE(renderer.Render());
  // The occlusion is composited into the depth-of-field target at its origin.
  EXPECT_EQ(CompositeCorner(), "0,0");
  EXPECT_NE(std::find(engine->calls.begin(), engine->calls.end(), "Viewport.Set 40,30 320x240"), engine->calls.end());
}

TEST_F(SceneRenderer, PagesAreKeptLongerWhileTheViewKeepsChangingSizeAndASecondAfter) {
  frame.options.Set(sealengine::kRenderOptionDepthOfField, 1);
  int64_t now = 5000;
  // The renderer's clock is read through this hook, so each step sets the exact time of its build.
  renderer.SetClockHook([&now] { return now; });
  ASSERT_TRUE(Start());
  struct SStep {
    const char* what;
    int64_t at;
    int width;
    bool keeping;
  };
  // The first size is no change. Changes at 5200 and 5300 start keeping pages, and it ends when
  // 1000 ms have passed since the last change: at 6299 it is still on, and at 6300 it is off.
  const SStep steps[] = {
      {"the first size", 5000, 320, false},
      {"the same size", 5100, 320, false},
      {"a new size", 5200, 200, true},
      {"another", 5300, 240, true},
      {"unchanged 999 ms after the last change", 6299, 240, true},
      {"unchanged a second after", 6300, 240, false},
      {"changed again", 6400, 320, true},
  };
  for (const SStep& step : steps) {
    now = step.at;
    frame.viewport = common::CRect(0, 0, step.width, 100);
    ASSERT_TRUE(Build()) << step.what;
    EXPECT_EQ(renderer.IsKeepingPagesForResizes(), step.keeping) << step.what;
  }
  // Without targets of the view's size a change of size frees nothing.
  frame.options = sealengine::CRenderOptions();
  // The depth-of-field target is gone here, and the time is more than a second after the last
  // change.
  now = 7400;
  ASSERT_TRUE(Build());
  EXPECT_FALSE(renderer.IsKeepingPagesForResizes());
  // The size changes with no viewport-sized target to free, so nothing is kept.
  frame.viewport = common::CRect(0, 0, 100, 100);
  ASSERT_TRUE(Build());
  EXPECT_FALSE(renderer.IsKeepingPagesForResizes()) << "nothing to free";
  // A reset ends it at once.
  frame.options.Set(sealengine::kRenderOptionDepthOfField, 1);
  // Depth of field is back on, so its target is made at 100 by 100. The size change below then
  // counts again.
  ASSERT_TRUE(Build());
  frame.viewport = common::CRect(0, 0, 120, 100);
  ASSERT_TRUE(Build());
  ASSERT_TRUE(renderer.IsKeepingPagesForResizes());
  // Reset stops the keeping at once, without waiting out the second.
  renderer.Reset();
  EXPECT_FALSE(renderer.IsKeepingPagesForResizes());
}

TEST_F(SceneRenderer, TheZMapIsWantedByEachOfItsThreeUsersWithTheirCapability) {
  // Each case changes the options and engine support from a cleared start and says whether the Z
  // map must be made. The cases use raw option indices.
  const struct {
    const char* what;
    std::function<void(SRenderFrameSettings&, CRecordingGraphEngine&)> set;
    bool made;
  } cases[] = {
      {"nothing", [](SRenderFrameSettings&, CRecordingGraphEngine&) {}, false},
      {"soft fog edge", [](SRenderFrameSettings& s, CRecordingGraphEngine&) { s.options.ints[6] = 1; }, true},
      {"soft fog edge unsupported",
       [](SRenderFrameSettings& s, CRecordingGraphEngine& e) {
         s.options.ints[6] = 1;
         e.softFogEdge = false;
       },
       false},
      {"depth of field", [](SRenderFrameSettings& s, CRecordingGraphEngine&) { s.options.Set(2, 1); }, true},
      {"occlusion", [](SRenderFrameSettings& s, CRecordingGraphEngine&) { s.options.ints[7] = 1; }, true},
      {"occlusion unsupported",
       [](SRenderFrameSettings& s, CRecordingGraphEngine& e) {
         s.options.ints[7] = 1;
         e.occlusion = false;
       },
       false},
      {"format 2 unsupported",
       [](SRenderFrameSettings& s, CRecordingGraphEngine& e) {
         s.options.ints[6] = 1;
         e.unsupportedFormats = {2};
       },
       false},
  };
  for (const auto& c : cases) {
    frame.options = sealengine::CRenderOptions();
    // The support switches are restored for every case, since earlier cases turn them off.
    engine->softFogEdge = engine->occlusion = true;
    engine->unsupportedFormats.clear();
    // The lambda edits the frame and the engine before the new Start, so the renderer reads both
    // afresh.
    c.set(frame, *engine.Get());
    ASSERT_TRUE(Start()) << c.what;
    ASSERT_TRUE(Build()) << c.what;
    EXPECT_EQ(renderer.GetZMap().IsMade(), c.made) << c.what;
  }
}

// ---- camera ---------------------------------------------------------------------------

TEST_F(SceneRenderer, TheViewMatrixIsTheCameraPoseAndTheViewsGetItsFrame) {
  sealengine::SCameraPose pose;
  pose.position = {1.0f, 2.0f, -3.0f};
  pose.yaw = 30.0f;
  pose.pitch = -20.0f;
  // The camera reaches the renderer only through the frame settings hook.
  frame.camera = sealengine::MakeCameraOrientation(pose);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  // The renderer's view matrix must match this one to within 1e-5 in each of its sixteen entries.
  const math3d::SMatrix expected = sealengine::MakeViewMatrix(pose);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(renderer.GetViewMatrix().m[r][c], expected.m[r][c], 1e-5f) << r << c;
  // The forward vector is the third column of the view rotation.
  EXPECT_NEAR(renderer.GetCameraForward().x, expected.m[0][2], 1e-5f);
  EXPECT_NEAR(renderer.GetCameraForward().z, expected.m[2][2], 1e-5f);
  // The up vector passed to the view list is checked against the view rotation's second column.
  EXPECT_NEAR(views->lastFrame.cameraUp.y, expected.m[1][1], 1e-5f);
  // The 16 comes from the elapsed time Build passes in.
  EXPECT_EQ(views->lastFrame.elapsed, 16);
  // A build calls the list in this order. CollectDrawInstances is not among these calls, so draws
  // and mesh lists set after a build are still picked up by the next frame.
  EXPECT_EQ(views->calls, (RendererCalls{"Sync", "BuildParticleCameras", "UpdateParticles", "Update",
                                         "CollectShadowBounds"}));
  // The skip switch leaves the particle cameras out.
  views->calls.clear();
  // The skip switch leaves out only BuildParticleCameras; every other call stays in the same
  // order.
  frame.skipCameraBuild = true;
  ASSERT_TRUE(Build());
  EXPECT_EQ(views->calls, (RendererCalls{"Sync", "UpdateParticles", "Update", "CollectShadowBounds"}));
}

// ---- passes ---------------------------------------------------------------------------

TEST_F(SceneRenderer, AFrameDrawsItsPassesInOrderWithTheirStates) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  // The draw is added after Build because the view list exists only from then on.
  const auto draw = Draw("a");
  const struct {
    const char* what;
    bool edge;
    int debugView;
    RendererCalls calls;
  } cases[] = {
      {"plain", false, 0,
       {"Viewport.Set 0,0 320x240", "Viewport.Apply", "Draw a 0", "SetColorWrite 0", "Draw a 2", "SetColorWrite 1",
        "Draw a 4", "Draw a 5", "Draw a 6", "Viewport.Restore"}},
      {"edges", true, 0,
       {"Viewport.Set 0,0 320x240", "Viewport.Apply", "Draw a 0", "SetCullMode 1", "Draw a 1 edge", "SetCullMode 2",
        "SetColorWrite 0", "Draw a 2", "SetColorWrite 1", "Draw a 4", "Draw a 5", "Draw a 6", "Viewport.Restore"}},
      {"occlusion view", false, 5, {"Viewport.Set 0,0 320x240", "Viewport.Apply", "Draw a 0", "Viewport.Restore"}},
  };
  for (const auto& c : cases) {
    frame.options.Set(sealengine::kRenderOptionEdge, c.edge ? 1 : 0);
    frame.debugView = c.debugView;
    engine->calls.clear();
    ASSERT_TRUE(renderer.Render()) << c.what;
    EXPECT_EQ(PassCalls(), c.calls) << c.what;
    // The edge flag is lowered again once the frame ends.
    EXPECT_FALSE(renderer.GetContext().IsEdgePass()) << c.what;
  }
}

TEST_F(SceneRenderer, TheOcclusionViewCompositesInWhiteAndTheSceneInItsColour) {
  frame.options.ints[sealengine::kRenderOptionIntOcclusion] = 1;
  // The occlusion colour is the first three values; the rest are zero.
  frame.occlusion = {1.0f, 0.5f, 0.0f, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  // Debug view 0 composites with the occlusion colour and blend mode 1; debug view 5 composites
  // with the white tint and blend mode 6.
  for (const auto& [debugView, tint, blend] :
       std::vector<std::tuple<int, std::string, std::string>>{{0, "4294934272", "SetBlendMode 1"},
                                                              {5, "4294967295", "SetBlendMode 6"}}) {
    frame.debugView = debugView;
    engine->calls.clear();
    ASSERT_TRUE(renderer.Render());
    const RendererCalls& calls = engine->calls;
    const auto composite =
        std::find_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("SetupTransformed", 0) == 0; });
    ASSERT_NE(composite, calls.end()) << debugView;
    // Flags: texture, blended, then the tint (0xFFFF7F00, orange).
    EXPECT_EQ(*composite, "SetupTransformedSpriteDraw 10100 " + tint) << debugView;
    // The expected blend mode must be set at or after the composite call.
    EXPECT_NE(std::find(composite, calls.end(), blend), calls.end()) << debugView;
    // The occlusion is drawn from the Z map before the scene.
    EXPECT_NE(std::find_if(calls.begin(), composite, [](const std::string& s) { return s.rfind("SetupSsao", 0) == 0; }),
              composite);
  }
}

TEST_F(SceneRenderer, OcclusionColoursOutsideZeroToOneAreHeldAtTheirEnds) {
  frame.options.ints[sealengine::kRenderOptionIntOcclusion] = 1;
  // NaN of both signs, the infinities and finite values far outside zero to one must each give a
  // fixed packed tint.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  const struct {
    std::array<float, 3> colour;
    uint32_t tint;
  } cases[] = {
      {{kNaN, kInfinity, -kInfinity}, 0xFF00FF00u},
      {{2.0f, -1.0f, kNaN}, 0xFFFF0000u},
      {{-kNaN, 1e30f, 0.5f}, 0xFF00FF7Fu},
  };
  for (const auto& c : cases) {
    // Only the colour changes from case to case; the build from before stays.
    frame.occlusion = {c.colour[0], c.colour[1], c.colour[2], 0, 0, 0, 0, 0, 0};
    engine->calls.clear();
    ASSERT_TRUE(renderer.Render());
    const RendererCalls& calls = engine->calls;
    const auto composite =
        std::find_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("SetupTransformed", 0) == 0; });
    ASSERT_NE(composite, calls.end());
    // The engine records the tint in decimal, so the expected value goes through std::to_string.
    EXPECT_EQ(*composite, "SetupTransformedSpriteDraw 10100 " + std::to_string(c.tint));
  }
}

TEST_F(SceneRenderer, TheRenderParameterFollowsTheOptions) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  ASSERT_TRUE(renderer.Render());
  // With the scene's default options, lighting is on, and the context carries the level 3 chosen
  // by the build.
  EXPECT_EQ(renderer.GetContext().GetLighting(), 1);
  EXPECT_EQ(renderer.GetContext().shaderSettings.renderLevel, 3);

  // Options read without key 1 turn the lighting off; fog needs int 3.
  frame.options.values = {{0, 0}, {2, 0}};
  // Options replaced wholesale. A fog mode of 2 is set but is not used while the fog int is 0.
  frame.options.ints = {2, 0, 0, 0, 1, 1, 1, 0};
  frame.fogMode = 2;
  frame.debugView = 3;
  ASSERT_TRUE(renderer.Render());
  const sealengine::CRenderContext& p = renderer.GetContext();
  EXPECT_EQ(p.GetLighting(), 0);
  EXPECT_EQ(p.GetFogMode(), 0);
  EXPECT_EQ(p.GetSpecular(), 1);
  EXPECT_EQ(p.GetLightMap(), 1);
  EXPECT_EQ(p.GetSoftFogEdge(), 1);
  // Debug view 3 is passed on to the context as its debug mode.
  EXPECT_EQ(p.GetDebugMode(), 3);
  EXPECT_EQ(p.shaderSettings.bumpMode, 2);
  // The context takes the viewport width from the frame's viewport.
  EXPECT_EQ(p.GetViewportWidth(), 320);
  // With the fog int on, the fog mode of 2 reaches the context.
  frame.options.ints[sealengine::kRenderOptionIntFog] = 1;
  // Debug view 5 is not passed on as a debug mode, so the context reports 0.
  frame.debugView = 5;
  ASSERT_TRUE(renderer.Render());
  EXPECT_EQ(p.GetFogMode(), 2);
  EXPECT_EQ(p.GetDebugMode(), 0);
}

TEST_F(SceneRenderer, DepthOfFieldDrawsIntoItsTargetThenBlursIntoTheViewport) {
  // Depth of field needs both the option, which makes the target, and the scene's settings being
  // on, which route the frame through that target.
  frame.options.Set(sealengine::kRenderOptionDepthOfField, 1);
  frame.dof.on = true;
  frame.dof.values[0] = 3.0f;
  frame.dof.values[1] = 4.0f;
  frame.dof.values[2] = 500.0f;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  const auto draw = Draw("a");
  engine->calls.clear();
  ASSERT_TRUE(renderer.Render());
  const RendererCalls& calls = engine->calls;
  // Index of the first call with exactly this name, or the log's size when there is none.
  const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
  const auto setup = std::find_if(calls.begin(), calls.end(),
                                  [](const std::string& s) { return s.rfind("SetupDepthOfField", 0) == 0; });
  ASSERT_NE(setup, calls.end());
  // First depth is the second view value (10); the strength is scaled.
  EXPECT_EQ(*setup, "SetupDepthOfField 10 3 4 0.5 320 240");
  // The scene is drawn before the viewport is applied, that is, into the depth-of-field target;
  // the blur then runs in the applied viewport.
  EXPECT_LT(at("Draw a 0"), at("Viewport.Apply"));
  EXPECT_LT(at("Viewport.Apply"), setup - calls.begin());
  // The frame ends with a reset of the render states.
  EXPECT_EQ(calls.back(), "ResetRenderStates");

  // Settings off: the target stays but the frame draws into the viewport.
  frame.dof.on = false;
  // The option still wants the target, but with the settings off no depth-of-field blur is set up.
  engine->calls.clear();
  ASSERT_TRUE(renderer.Render());
  EXPECT_TRUE(renderer.GetDofTarget().IsMade());
  EXPECT_EQ(std::count_if(engine->calls.begin(), engine->calls.end(),
                          [](const std::string& s) { return s.rfind("SetupDepthOfField", 0) == 0; }),
            0);
}

TEST_F(SceneRenderer, ShadowMapsAreBuiltThenBoundToStageFive) {
  frame.shadow.on = 1;
  frame.shadow.sizeLevel = 6;
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  // The first build makes the shadow maps. Spheres added to the list afterwards are collected as
  // casters by the second build.
  views->spheres = {sealengine::CSphereVolume(0, 1, 0, 1)};
  ASSERT_TRUE(Build());
  EXPECT_EQ(renderer.GetShadowMaps().casters.size(), 1u);
  engine->calls.clear();
  ASSERT_TRUE(renderer.Render());
  const RendererCalls& calls = engine->calls;
  // The shadow map bind for stage 5, with the two other arguments the engine records.
  const auto bind = std::find(calls.begin(), calls.end(), "RenderTexture.Bind 5 1 1");
  ASSERT_NE(bind, calls.end());
  // The caster pass (its blur ends with an unbind) comes before the binding.
  EXPECT_NE(std::find(calls.begin(), bind, "RenderTexture.Unbind"), bind);
  EXPECT_TRUE(renderer.GetContext().IsShadowMap());
  // The shadow density in the context is the one from the frame settings.
  EXPECT_EQ(renderer.GetContext().GetShadowDensity(), frame.shadow.density);
}

// ---- instancing and order -------------------------------------------------------------

// A model of one triangle; every owner of it shares its geometry.
common::CInterfacePtr<sealengine::CPolyData> RendererTriangleModel() {
  common::CInterfacePtr<sealengine::CPolyData> data(new sealengine::CPolyData("tri", nullptr), common::AdoptRef);
  // One material, at index 0.
  data->materials[0] = std::make_unique<sealengine::CPolyDataMaterial>();
  data->materials[0]->name = "m0";
  sealengine::SPolyDataNormal normal;
  normal.normal = {0, 0, -1};
  // One normal, facing -z, shared by all three corners.
  data->normals = {normal};
  auto object = std::make_unique<sealengine::CPolyDataObject>();
  object->name = "tri";
  // Three corner positions; the triangle's corners refer to them by index 0 to 2.
  for (const math3d::S3D& p : {math3d::S3D{0, 0, 0}, math3d::S3D{2, 0, 4}, math3d::S3D{0, 6, 0}}) {
    sealengine::SPolyDataPosition position;
    position.point = p;
    data->positions.push_back(position);
  }
  sealengine::SPolyDataTriangle triangle;
  for (int c = 0; c < 3; ++c) {
    triangle.corners[c].position = c;
    triangle.corners[c].normal = 0;
    // Each corner is white.
    triangle.corners[c].color = 0xFFFFFFFF;
  }
  object->triangles.push_back(triangle);
  data->objects.push_back(std::move(object));
  return data;
}

// Copies of the one-triangle model, each a mesh list of its own over one
// geometry.
struct SRendererTriangles {
  // False when a copy cannot be made on the engine.
  bool Make(IGraphEngine* engine, size_t count) {
    // The shared geometry is built once, and every copy refers to it; any step failing fails the
    // whole make.
    if (!constList->Build(*model.Get(), false, surfaces) ||
        !constList->CreateVertexBuffer(*model.Get(), false, false, engine) || !constList->CreateIndexBuffer(engine))
      return false;
    // The owners are sized before any mesh list takes an owner's address. Growing the vector later
    // could move the owners and leave the lists pointing at the old ones.
    owners.resize(count);
    for (sealengine::SMeshOwner& owner : owners) {
      lists.push_back(std::make_unique<sealengine::CMeshList>());
      if (!lists.back()->Build(*model.Get(), &owner, constList.Get()))
        return false;
      // Each copy is given an alpha of 1.
      lists.back()->SetAlpha(1.0f, nullptr, 0);
    }
    return true;
  }
  std::vector<sealengine::CMeshList*> Lists() const {
    // Raw pointers to lists this struct owns, so it must outlive every frame that can draw them.
    std::vector<sealengine::CMeshList*> out;
    for (const auto& list : lists)
      out.push_back(list.get());
    return out;
  }

  common::CInterfacePtr<sealengine::CPolyData> model = RendererTriangleModel();
  common::CInterfacePtr<sealengine::CConstMeshList> constList{new sealengine::CConstMeshList("tri", nullptr),
                                                              common::AdoptRef};
  // Filled by the const list's Build.
  sealengine::CSurfaceTextureCache surfaces;
  std::vector<sealengine::SMeshOwner> owners;
  std::vector<std::unique_ptr<sealengine::CMeshList>> lists;
};

TEST_F(SceneRenderer, ThreeEqualMeshesDrawAsOneInstancedDrawOnlyWithInstancing) {
  SRendererTriangles triangles;
  // Three copies of the same geometry, one mesh list each.
  ASSERT_TRUE(triangles.Make(engine.Get(), 3));
  for (const bool instancing : {true, false}) {
    engine->instancing = instancing;
    // Started again for each setting, so the renderer reads the engine's instancing support
    // afresh.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Build());
    // Mesh lists set after Build are collected when the frame is drawn.
    views->meshLists = triangles.Lists();
    engine->calls.clear();
    ASSERT_TRUE(renderer.Render()) << instancing;
    const auto count = [&](const std::string& name) {
      return std::count(engine->calls.begin(), engine->calls.end(), name);
    };
    // With instancing the three copies become one instanced draw; without it, three separate
    // indexed draws.
    EXPECT_EQ(count("VertexBuffer.DrawIndexedInstanced"), instancing ? 1 : 0);
    EXPECT_EQ(std::count_if(engine->calls.begin(), engine->calls.end(),
                            [](const std::string& s) { return s.rfind("VertexBuffer.DrawIndexedTriangles", 0) == 0; }),
              instancing ? 0 : 3);
  }
}

TEST_F(SceneRenderer, AtLevelOneAFrameWithAModelBindsNoShaderDrawsNothingAndSucceeds) {
  // Every draw's shader bind would answer no at level 1: the frame skips
  // the 3D draws rather than failing on the first, and at level 2 the same
  // model draws again.
  SRendererTriangles triangles;
  ASSERT_TRUE(triangles.Make(engine.Get(), 1));
  // Occlusion is asked for as well, so level 1 must also pass over that request without failing.
  frame.options.ints[sealengine::kRenderOptionIntOcclusion] = 1;
  ASSERT_TRUE(Start());
  const auto drawCalls = [&] {
    return std::count_if(engine->calls.begin(), engine->calls.end(), [](const std::string& call) {
      return call.rfind("SetupDraw", 0) == 0 || call.rfind("VertexBuffer.Draw", 0) == 0;
    });
  };
  // Levels alternate so that a frame at level 2 must draw again after a level-1 frame has skipped
  // its draws.
  for (const int level : {1, 2, 1, 2}) {
    frame.requestedLevel = level;
    // A fresh capture for each level, so any error notice is charged to the level that raised it.
    testsupport::CNoticeCapture capture;
    ASSERT_TRUE(Build()) << level;
    views->meshLists = triangles.Lists();
    engine->calls.clear();
    EXPECT_TRUE(renderer.Render()) << level;
    EXPECT_TRUE(capture.Errors().empty()) << level;
    // At level 1 neither draw setups nor vertex-buffer draws happen, yet the frame succeeds.
    if (level == 1)
      EXPECT_EQ(drawCalls(), 0);
    else
      EXPECT_GT(drawCalls(), 0);
  }
}

TEST(SceneRendererOrder, OpaqueDrawsByLightMapThenBaseAndTranslucentBackToFront) {
  // No engine is needed: the draws here are only sorted, never drawn.
  CRecordingGraphEngine* none = nullptr;
  struct SOrderCase {
    const char* what;
    // Each tuple gives a draw's name, translucency, sort depth, light-map key and base key.
    std::vector<std::tuple<const char*, bool, float, uint32_t, uint32_t>> draws;  // name, translucent, depth, keys
    std::vector<std::string> order;
  } cases[] = {
      {"equal light maps go by base", {{"b", false, 0, 7, 2}, {"a", false, 0, 7, 1}}, {"a", "b"}},
      {"light map first", {{"b", false, 0, 2, 1}, {"a", false, 0, 1, 9}}, {"a", "b"}},
      // Under a rule that used the light maps only when both are set, these
      // three formed a cycle (x < y by base, y < z by light map, z < x by base).
      {"no cycle",
       {{"x", false, 0, 5, 1}, {"y", false, 0, 0, 2}, {"z", false, 0, 3, 3}},
       {"y", "z", "x"}},
      {"keys compare unsigned", {{"b", false, 0, 0x80000000u, 0}, {"a", false, 0, 1, 0}}, {"a", "b"}},
      {"translucent after opaque, farthest first",
       {{"near", true, 1, 0, 0}, {"opaque", false, 9, 0, 0}, {"far", true, 5, 0, 0}, {"nan", true, NAN, 0, 0}},
       {"opaque", "far", "near", "nan"}},
      {"equal keys keep their order", {{"first", false, 0, 1, 1}, {"second", false, 0, 1, 1}}, {"first", "second"}},
  };
  for (const SOrderCase& c : cases) {
    std::vector<std::unique_ptr<CRecordedDraw>> owned;
    std::vector<IDrawInstance*> draws;
    std::vector<std::string> names;
    for (const auto& [name, translucent, depth, lightMap, base] : c.draws) {
      owned.push_back(std::make_unique<CRecordedDraw>(none, name));
      owned.back()->translucent = translucent;
      owned.back()->depth = depth;
      owned.back()->lightMap = lightMap;
      owned.back()->base = base;
      draws.push_back(owned.back().get());
      names.push_back(name);
    }
    // Sorts the draw pointers in place.
    sealengine::SortDraws(draws);
    std::vector<std::string> order;
    for (IDrawInstance* d : draws)
      order.push_back(names[std::find_if(owned.begin(), owned.end(), [&](const auto& o) { return o.get() == d; }) -
                            owned.begin()]);
    EXPECT_EQ(order, c.order) << c.what;
  }
}

// ---- collision display ------------------------------------------------------------------

// A collision floor of two triangles for the scene's collision maps.
class CRendererCollisionFloor final : public sealengine::IDetectMapSource {
public:
  ETriangles GetCollisionTriangles(std::vector<sealengine::SCollisionTriangle>& triangles) const override {
    // Two triangles at y = 0 that together cover the unit square from (0,0,0) to (1,0,1).
    triangles.push_back({{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}});
    triangles.push_back({{{0, 0, 0}, {1, 0, 1}, {1, 0, 0}}});
    return ETriangles::kCollected;
  }
  // Placed at the origin.
  math3d::S3D GetPosition() const override { return {}; }
};

TEST_F(SceneRenderer, TheCollisionDisplayAsksForItsLinesOnlyWhenOnAndDrawsThemLast) {
  int asked = 0;
  size_t lineCount = 2;
  bool sourceFails = false;
  // Counts how many times it is asked. Each line runs from the origin to x = 1, with z set to the
  // line's index, and the end colours differ. sourceFails makes the source answer false.
  frame.debugLineSource = [&](std::vector<sealengine::SDetectLine>& lines) {
    ++asked;
    for (size_t i = 0; i < lineCount; ++i)
      lines.push_back({{{0, 0, 0}, 0xFF800000u}, {{1, 0, static_cast<float>(i)}, 0xFF00FFFFu}});
    return !sourceFails;
  };
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  const auto draw = Draw("a");
  // Keeps the vertex-buffer calls, the Z state, the overlay pass and the restore, then clears the
  // log.
  const auto lineCalls = [this] {
    RendererCalls out;
    for (const std::string& call : engine->calls)
      if (call.rfind("VertexBuffer.", 0) == 0 || call.rfind("SetZ", 0) == 0 || call == "Draw a 6" ||
          call == "Viewport.Restore")
        out.push_back(call);
    engine->calls.clear();
    return out;
  };

  // Off: never asked, nothing made or drawn.
  engine->calls.clear();
  // With the lines off, the source is never asked, and nothing is made or drawn between the
  // overlay pass and the restore.
  ASSERT_TRUE(Build());
  ASSERT_TRUE(renderer.Render());
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(lineCalls(), (RendererCalls{"Draw a 6", "Viewport.Restore"}));

  // On: asked once a build, filled into a line buffer of two vertices a
  // line, drawn depth-tested after the overlay pass.
  frame.showDebugLines = true;
  ASSERT_TRUE(Build());
  EXPECT_EQ(asked, 1);
  // Two lines make a dynamic buffer of four vertices, which is locked, filled and unlocked during
  // the build.
  EXPECT_EQ(lineCalls(),
            (RendererCalls{"VertexBuffer.CreateDynamic 4 1,2,3,4,5,6,7,8,9,10", "VertexBuffer.Lock", "VertexBuffer.Unlock"}));
  EXPECT_EQ(renderer.GetDebugLines().GetLineCount(), 2);
  // Untinted: each end keeps its colour.
  ASSERT_EQ(engine->lastVertices.size(), 4 * sizeof(sealengine::SMeshVertex));
  sealengine::SMeshVertex ends[2];
  std::memcpy(ends, engine->lastVertices.data(), sizeof ends);
  EXPECT_EQ(ends[0].color0, 0xFF800000u);
  EXPECT_EQ(ends[1].color0, 0xFF00FFFFu);
  // The first line's end lies at x = 1, as the source gave it.
  EXPECT_EQ(ends[1].position[0], 1.0f);
  ASSERT_TRUE(renderer.Render());
  EXPECT_EQ(asked, 1) << "drawing does not ask again";
  // The lines are drawn after pass 6 and before the restore, with Z testing and Z writing on.
  EXPECT_EQ(lineCalls(), (RendererCalls{"Draw a 6", "SetZTest 1", "SetZWrite 1", "VertexBuffer.Bind",
                                        "VertexBuffer.DrawLines", "Viewport.Restore"}));

  // The same count refills the buffer; no lines draw nothing.
  ASSERT_TRUE(Build());
  // The same line count refills the existing buffer without creating it again.
  EXPECT_EQ(lineCalls(), (RendererCalls{"VertexBuffer.Lock", "VertexBuffer.Unlock"}));
  lineCount = 0;
  ASSERT_TRUE(Build());
  ASSERT_TRUE(renderer.Render());
  // With no lines, nothing is bound or drawn.
  EXPECT_EQ(lineCalls(), (RendererCalls{"Draw a 6", "Viewport.Restore"}));
  // Two lines again, so the failure checks below start from a buffer that works.
  lineCount = 2;

  // A failing source or buffer fails the build, a failing line draw the
  // frame, all without a message.
  testsupport::CNoticeCapture capture;
  sourceFails = true;
  EXPECT_FALSE(Build());
  sourceFails = false;
  // A failing lock fails the build.
  engine->failing = {"VertexBuffer.Lock"};
  EXPECT_FALSE(Build());
  engine->failing.clear();
  ASSERT_TRUE(Build());
  // A failing line draw fails the frame; the next frame, with nothing failing, succeeds.
  engine->failing = {"VertexBuffer.DrawLines"};
  EXPECT_FALSE(renderer.Render());
  engine->failing.clear();
  EXPECT_TRUE(renderer.Render());
  // None of these failures leave an error notice.
  EXPECT_TRUE(capture.Errors().empty());

  // Reset releases the line buffer and sets the line count to zero.
  renderer.Reset();
  EXPECT_FALSE(renderer.GetDebugLines().HasBuffer());
  EXPECT_EQ(renderer.GetDebugLines().GetLineCount(), 0);
}

TEST_F(SceneRenderer, RenderSwitchThreeShowsTheScenesCollisionLines) {
  const CRendererCollisionFloor floor;
  // The floor's two triangles give six debug lines.
  ASSERT_TRUE(scene.GetDetectMaps().BuildInstanceMap(floor));
  std::vector<sealengine::SDetectLine> expected;
  ASSERT_TRUE(scene.GetDetectMaps().GetDebugLines(expected));
  ASSERT_EQ(expected.size(), 6u);

  // Any non-zero switch value turns the lines on, -1 included.
  for (const int32_t value : {0, 1, -1}) {
    scene.renderSwitches = {};
    scene.renderSwitches[sealengine::kSwitchShowDebugLines] = value;
    const SRenderFrameSettings s = sealengine::ReadSceneRenderSettings(scene);
    EXPECT_EQ(s.showDebugLines, value != 0) << value;
  }
  const SRenderFrameSettings s = sealengine::ReadSceneRenderSettings(scene);
  std::vector<sealengine::SDetectLine> lines;
  // The settings read from the scene carry a line source that yields the scene's own collision
  // lines, in the same order.
  ASSERT_TRUE(s.debugLineSource);
  ASSERT_TRUE(s.debugLineSource(lines));
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].start.color, expected[i].start.color) << i;
    EXPECT_EQ(lines[i].end.position.z, expected[i].end.position.z) << i;
  }

  // Through the renderer: the scene's six lines are filled and drawn.
  frame = s;
  frame.requestedLevel = 3;
  frame.viewport = common::CRect(0, 0, 320, 240);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Build());
  EXPECT_EQ(renderer.GetDebugLines().GetLineCount(), 6);
  engine->calls.clear();
  ASSERT_TRUE(renderer.Render());
  EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), "VertexBuffer.DrawLines"), 1);
  // The collision maps built for this test are cleared.
  scene.GetDetectMaps().Clear();
}

// ---- failures -------------------------------------------------------------------------

TEST_F(SceneRenderer, EachBuildFailureReportsItsMessage) {
  const struct {
    // Each case names the view-list call to fail and the single error message the build must
    // report for it.
    const char* failing;
    const char* message;
  } cases[] = {
      {"Sync", "インスタンスビューリストの生成に失敗しました"},
      {"BuildParticleCameras", "インスタンスビューリストのカメラビルドに失敗しました"},
      {"UpdateParticles", "インスタンスビューリストの早期ビルドに失敗しました"},
      {"Update", "インスタンスビューリストのビルドに失敗しました"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh, working build, so only the named call fails.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Build());
    views->failing = c.failing;
    // The capture begins after the working build, so it sees only the failing build's notices.
    testsupport::CNoticeCapture capture;
    EXPECT_FALSE(Build()) << c.failing;
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{c.message}) << c.failing;
  }
  // A shadow map that cannot be made.
  frame.shadow.on = 1;
  // With shadows on, every render-texture creation fails.
  engine->failWhen = [](const std::string& call) { return call == "CreateRenderTexture"; };
  testsupport::CNoticeCapture capture;
  views->failing.clear();
  EXPECT_FALSE(Build());
  const std::vector<std::string> errors = capture.Errors();
  // Other notices may come first; the shadow map message must be the last one.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), "シャドウマップの作成に失敗しました");
  // Afterwards, no shadow maps are reported as built.
  EXPECT_FALSE(renderer.AreShadowMapsBuilt());
}

TEST_F(SceneRenderer, EachFrameFailureReportsItsMessageAndTheNextFrameTriesAgain) {
  const struct {
    // Each case breaks one thing in the frame and lists the messages it must report; an empty list
    // means it fails without any notice.
    const char* what;
    std::function<void(SRenderFrameSettings&, CRecordedDraw&, CRecordingGraphEngine&)> set;
    std::vector<std::string> messages;
  } cases[] = {
      {"Z map pass",
       [](SRenderFrameSettings& s, CRecordedDraw& d, CRecordingGraphEngine&) {
         s.options.ints[6] = 1;
         d.failPass = 3;
       },
       {"インスタンスビューのＺマップ描画に失敗しました"}},
      {"edge pass",
       [](SRenderFrameSettings& s, CRecordedDraw& d, CRecordingGraphEngine&) {
         s.options.Set(0, 1);
         d.failPass = 1;
       },
       {"エッジ描画に失敗しました"}},
      {"main pass", [](SRenderFrameSettings&, CRecordedDraw& d, CRecordingGraphEngine&) { d.failPass = 0; }, {}},
      {"viewport apply",
       [](SRenderFrameSettings&, CRecordedDraw&, CRecordingGraphEngine& e) { e.failing = {"Viewport.Apply"}; },
       {"ビューポートの切り替えに失敗しました"}},
      {"viewport restore",
       [](SRenderFrameSettings&, CRecordedDraw&, CRecordingGraphEngine& e) { e.failing = {"Viewport.Restore"}; },
       {"ビューポートの復帰に失敗しました"}},
      {"viewport object",
       [](SRenderFrameSettings&, CRecordedDraw&, CRecordingGraphEngine& e) { e.failing = {"CreateViewport"}; }, {}},
      {"negative origin",
       [](SRenderFrameSettings& s, CRecordedDraw&, CRecordingGraphEngine&) { s.viewport = common::CRect(-1, 0, 8, 8); },
       {}},
      {"shadow build",
       [](SRenderFrameSettings& s, CRecordedDraw&, CRecordingGraphEngine& e) {
         s.shadow.on = 1;
         // Shadow size level 8, with the shade-off setup failing, breaks the shadow build during
         // the frame.
         s.shadow.sizeLevel = 8;
         e.failWhen = [](const std::string& call) { return call == "SetupShadeOff"; };
       },
       {"シャドウマップのビルドに失敗しました"}},
  };
  for (const auto& c : cases) {
    // The frame and the engine are reset at the start of each case, so no earlier case's settings
    // or failures carry over.
    frame = sealengine::ReadSceneRenderSettings(scene);
    frame.requestedLevel = 3;
    frame.viewport = common::CRect(0, 0, 64, 64);
    engine->failing.clear();
    engine->failWhen = nullptr;
    ASSERT_TRUE(Start()) << c.what;
    ASSERT_TRUE(Build()) << c.what;
    const auto draw = Draw("a");
    // Applied once the draw exists; the Build that follows brings the new settings in before the
    // failing frame.
    c.set(frame, *draw, *engine.Get());
    ASSERT_TRUE(Build()) << c.what;
    testsupport::CNoticeCapture capture;
    EXPECT_FALSE(renderer.Render()) << c.what;
    EXPECT_EQ(capture.Errors(), c.messages) << c.what;
    // Nothing was released: a repaired frame draws.
    draw->failPass = -1;
    // The failure is undone, but nothing is built again, so the second frame must succeed with
    // what the failed frame left.
    engine->failing.clear();
    engine->failWhen = nullptr;
    // Only the negative-origin case needs its viewport put back.
    if (frame.viewport.position.x < 0)
      frame.viewport = common::CRect(0, 0, 64, 64);
    EXPECT_TRUE(renderer.Render()) << c.what;
  }
}

TEST_F(SceneRenderer, TheHistogramFailsQuietlyAndReleasesItsTarget) {
  ASSERT_TRUE(Start());
  // The counts start at zero and must still be all zero after every failure.
  std::array<int32_t, 256> counts{};
  // Each of the four calls is failed in turn; the histogram must report failure with no notice.
  for (const char* failing : {"CreateRenderTexture", "BeginFrame", "RenderTexture.Begin", "RenderTexture.End"}) {
    engine->failing = {failing};
    testsupport::CNoticeCapture capture;
    EXPECT_FALSE(renderer.RenderHistogram(counts, scene.GetInstances(), nullptr, nullptr, nullptr)) << failing;
    EXPECT_TRUE(capture.Errors().empty()) << failing;
  }
  // No failure writes any of the 256 counts.
  EXPECT_EQ(counts, (std::array<int32_t, 256>{}));
}

}  // namespace
