// The "SealEngine" scene-state functions on real scenes over a written data
// folder, with a stand-in renderer whose busy parts, start and capture the
// tests steer: busy, suspend and resume with their messages, the light
// parameters, the background-loading switch, the resource caches, the frame
// histogram and the slot count.  Then the save hooks: a scene set through
// every camera, projection, shadow, render and state setter, saved and read
// into a new scene, answers every getter as the first one does.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "scene3d/resources/lightparam.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/sealenginestate.h"
#include "tests/scene3d/scene/sealenginescenes.h"

namespace sealenginetest {
namespace {

using sealengine::CInstance;

// What the stand-in renderers of a test share and record.
struct SStateRendererControls {
  bool initFails = false;
  bool viewsLoading = false;
  bool captureFails = false;
  // CaptureHistogram adds these bins into the caller's counts, so a test sets only the bins it
  // expects to see.
  std::array<int32_t, 256> histogram{};
  std::vector<bool> threadedCalls;  // each SetThreadedViewBuilding
  // made only grows, while alive also drops in the destructor; alive 0 after a suspend shows that
  // the scene destroyed its renderer.
  int made = 0;
  int alive = 0;
};

// Each renderer keeps a reference to the fixture's controls, so the controls must outlive every
// renderer; the factory installed in SetUp makes a new one on each call, and the counters in the
// controls track them.
class CStateRenderer final : public sealengine::CRenderer {
public:
  explicit CStateRenderer(SStateRendererControls& controls) : m_controls(controls) {
    ++m_controls.made;
    ++m_controls.alive;
  }
  ~CStateRenderer() override { --m_controls.alive; }
  void SetThreadedViewBuilding(bool on) override { m_controls.threadedCalls.push_back(on); }
  // Init is read at call time, so raising initFails makes the next renderer's start fail without
  // touching renderers already made.
  bool Init(sealengine::CScene&, IGraphEngine*) override { return !m_controls.initFails; }
  bool BuildViews(sealengine::CInstanceList&, int32_t, thread::CWorkerQueue*, sealengine::CGameTextureCache*,
                  sealengine::CResourceManager*) override {
    return true;
  }
  bool Render() override { return true; }
  void ReleaseDeviceObjects() override {}
  bool AreViewsLoading() const override { return m_controls.viewsLoading; }
  bool IsWorkPending() const override { return false; }
  bool ViewsMatchInstances(const sealengine::CInstanceList&) const override { return true; }
  // This adds into counts instead of assigning them. The histogram test expects 255 zeros and a
  // single 12 after passing {7, 7}, which shows the engine clears and sizes the bins before it
  // captures.
  bool CaptureHistogram(std::array<int32_t, 256>& counts) override {
    if (m_controls.captureFails)
      return false;
    for (size_t i = 0; i < counts.size(); ++i)
      counts[i] += m_controls.histogram[i];
    return true;
  }

private:
  SStateRendererControls& m_controls;
};

// These are the call-table indices of the scene-state rows; SealBool, SealFloat and SealInt
// dispatch on them.
constexpr int kIsSceneBusy = 225;
constexpr int kResetLightParams = 226;
constexpr int kSetLightParam = 227;
constexpr int kGetLightParam = 228;
constexpr int kSetBackgroundLoading = 229;
constexpr int kIsBackgroundLoading = 230;
constexpr int kClearResourceCaches = 231;
constexpr int kSuspendScene = 232;
constexpr int kIsSceneSuspended = 233;
constexpr int kResumeScene = 234;
constexpr int kGetFrameHistogram = 235;
constexpr int kGetInstanceSlotCount = 236;
// At draw mode 0 a scene has no renderer, so tests that need one switch to 1 or 2 first.
constexpr int kSetDrawMode = 185;

class SealEngineState : public SealEngineScenes {
protected:
  // The factory captures this. TearDown clears it only after the base has torn the scenes down, so
  // renderers destroyed there can still decrement m_renderers.
  void SetUp() override {
    SealEngineScenes::SetUp();
    sealengine::SetRendererFactory([this] { return std::make_unique<CStateRenderer>(m_renderers); });
  }
  void TearDown() override {
    SealEngineScenes::TearDown();
    sealengine::SetRendererFactory(nullptr);
  }

  // Calls the row on scene 0 with no further arguments and returns its bool.
  bool Scene0(int index) { return SealBool(index, m_h.Args().Int(0)); }
  // Runs a call and gives the 3D error messages it showed.
  template <typename Call>
  std::vector<std::string> Messages(Call&& call) {
    // The capture is created before the call, so only messages shown during the call are
    // collected.
    testsupport::CNoticeCapture capture;
    call();
    return capture.Errors();
  }
  // The int array at page is passed by reference. The call's bool goes to *result, and the array's
  // elements are read afterwards, so a test sees both the answer and what was left in the array.
  std::vector<int32_t> Histogram(int32_t scene, int32_t page, bool* result) {
    *result = SealBool(kGetFrameHistogram, m_h.Args().Int(scene).Page(RefArrayOf(qeb43vm::kTypeInt), page));
    return IntElements(m_h, page);
  }

  SStateRendererControls m_renderers;
};

TEST_F(SealEngineState, AMissingSceneAnswersEveryFailureValue) {
  Start(false);
  // Scenes 0 and 2 exist in this fixture; an index below, between or beyond them fails every call.
  for (int32_t s : {-1, 1, 3, INT_MAX}) {
    for (int index : {kIsSceneBusy, kResetLightParams, kIsBackgroundLoading, kClearResourceCaches, kSuspendScene,
                      kIsSceneSuspended, kResumeScene})
      EXPECT_FALSE(SealBool(index, m_h.Args().Int(s))) << index << " " << s;
    EXPECT_FALSE(SealBool(kSetLightParam, m_h.Args().Int(s).Int(0).Float(1.0f))) << s;
    EXPECT_EQ(SealFloat(kGetLightParam, m_h.Args().Int(s).Int(0)), 0.0f) << s;
    EXPECT_FALSE(SealBool(kSetBackgroundLoading, m_h.Args().Int(s).Bool(false))) << s;
    EXPECT_EQ(SealInt(kGetInstanceSlotCount, m_h.Args().Int(s)), 0) << s;
    const int32_t page = m_h.NewIntArray({5});
    bool result = true;
    // On a missing scene the one-element array keeps its 5: nothing is cleared or resized.
    EXPECT_EQ(Histogram(s, page, &result), std::vector<int32_t>{5}) << "left alone";
    EXPECT_FALSE(result) << s;
  }
  fileimage::CFileImageMaker writer;
  // Saving a missing scene writes no byte, and loading from that empty image into a missing scene
  // is refused.
  EXPECT_FALSE(sealengine::SaveSceneState(1, writer));
  EXPECT_EQ(writer.GetSize(), 0u);
  fileimage::CFileImageAnalyser reader(writer.GetData(), writer.GetSize());
  EXPECT_FALSE(sealengine::LoadSceneState(-1, reader));
}

TEST_F(SealEngineState, LightParametersZeroToFortySetReadAndResetToTheDefaults) {
  Start(false);
  const sealengine::SLightParam defaults;
  for (int32_t i = 0; i < sealengine::litp::kValueCount; ++i) {
    EXPECT_EQ(SealFloat(kGetLightParam, m_h.Args().Int(0).Int(i)), defaults.values[i]) << i;
    EXPECT_TRUE(SealBool(kSetLightParam, m_h.Args().Int(0).Int(i).Float(100.0f + float(i)))) << i;
  }
  // 41 is one past the last valid index 40. A bad index neither sets nor reads anything: the
  // setter answers false and the getter 0.
  for (int32_t bad : {-1, 41, INT_MAX, INT_MIN}) {
    EXPECT_FALSE(SealBool(kSetLightParam, m_h.Args().Int(0).Int(bad).Float(1.0f))) << bad;
    EXPECT_EQ(SealFloat(kGetLightParam, m_h.Args().Int(0).Int(bad)), 0.0f) << bad;
  }
  for (int32_t i = 0; i < sealengine::litp::kValueCount; ++i) {
    EXPECT_EQ(SealFloat(kGetLightParam, m_h.Args().Int(0).Int(i)), 100.0f + float(i)) << i;
    EXPECT_EQ(Scene(0).lightParams->values[i], 100.0f + float(i)) << "the renderer reads the scene's record";
  }
  // Scene 2 was never set, so its index 3 still holds the default.
  EXPECT_EQ(SealFloat(kGetLightParam, m_h.Args().Int(2).Int(3)), defaults.values[3]) << "each scene has its own";
  EXPECT_TRUE(Scene0(kResetLightParams));
  for (int32_t i = 0; i < sealengine::litp::kValueCount; ++i)
    EXPECT_EQ(SealFloat(kGetLightParam, m_h.Args().Int(0).Int(i)), defaults.values[i]) << i;
}

// Busy is an instance loading (the worker is not started yet) or the
// renderer's views loading; neither suspend nor resume happens then.
TEST_F(SealEngineState, SuspendAndResumeWaitWhileTheSceneIsBusy) {
  Start(true, false);
  // Scene 2 is suspended before the load starts, so the resume below meets a busy scene.
  ASSERT_TRUE(SealBool(kSuspendScene, m_h.Args().Int(2)));
  const int32_t hero = Make(CInstance::kMotionModel, 2);
  // Index 10 is the load row (kLoadInstance in the next test). With the worker not started, the
  // load stays pending and keeps scene 2 busy.
  ASSERT_TRUE(SealBool(10, At(2, hero).String("chara\\hero")));
  EXPECT_TRUE(SealBool(kIsSceneBusy, m_h.Args().Int(2)));
  // A busy scene refuses the resume with one message and stays suspended.
  EXPECT_EQ(Messages([&] { EXPECT_FALSE(SealBool(kResumeScene, m_h.Args().Int(2))); }),
            std::vector<std::string>{"スレッドローディング中はレジュームできません"});
  EXPECT_TRUE(SealBool(kIsSceneSuspended, m_h.Args().Int(2)));

  // Resuming a scene that is not suspended succeeds and does nothing.
  EXPECT_TRUE(Scene0(kResumeScene)) << "not suspended";
  ASSERT_TRUE(SealBool(kSetDrawMode, m_h.Args().Int(0).Int(1)));
  ASSERT_NE(Scene(0).GetRenderer(), nullptr);
  EXPECT_FALSE(Scene0(kIsSceneBusy));
  // The renderer's views loading is enough to make scene 0 busy, with no instance loading.
  m_renderers.viewsLoading = true;
  EXPECT_TRUE(Scene0(kIsSceneBusy));
  EXPECT_EQ(Messages([&] { EXPECT_FALSE(Scene0(kSuspendScene)); }),
            std::vector<std::string>{"スレッドローディング中はサスペンドできません"});
  EXPECT_NE(Scene(0).GetRenderer(), nullptr) << "the renderer stays";
  EXPECT_FALSE(Scene0(kIsSceneSuspended));

  m_renderers.viewsLoading = false;
  // Once the views are no longer loading, the suspend goes through and destroys the renderer, so
  // alive drops to 0.
  EXPECT_TRUE(Scene0(kSuspendScene));
  EXPECT_EQ(Scene(0).GetRenderer(), nullptr);
  EXPECT_EQ(m_renderers.alive, 0);
  // A second suspend answers true and shows no message.
  EXPECT_TRUE(Messages([&] { EXPECT_TRUE(Scene0(kSuspendScene)); }).empty()) << "already suspended";

  // Starting the worker lets the pending load finish within a frame, which clears busy on scene 2.
  ASSERT_TRUE(m_queue->Start());
  Settle();
  EXPECT_FALSE(SealBool(kIsSceneBusy, m_h.Args().Int(2)));
  EXPECT_TRUE(SealBool(kResumeScene, m_h.Args().Int(2)));
  EXPECT_FALSE(SealBool(kIsSceneSuspended, m_h.Args().Int(2)));
  EXPECT_EQ(Scene(2).GetRenderer(), nullptr) << "draw mode 0 makes no renderer";
}

// A script that waits for a load with a missing model file: the failed load
// is reported and ends, so the wait ends and the scene may suspend.
TEST_F(SealEngineState, AFailedLoadEndsTheWaitOnLoadingAndBusy) {
  // These are the load and loading-test row indices.
  constexpr int kLoadInstance = 10;
  constexpr int kIsInstanceLoading = 12;
  Start(true, false);
  const int32_t ghost = Make(CInstance::kMotionModel, 2);
  ASSERT_TRUE(SealBool(kLoadInstance, At(2, ghost).String("chara\\ghost")));
  EXPECT_TRUE(SealBool(kIsInstanceLoading, At(2, ghost)));
  // Listening before the worker starts.  The worker's failure waits in the
  // error queue until a frame step ends, and a load may end before the
  // script first asks: each frame steps, then the script asks.
  testsupport::CNoticeCapture capture;
  ASSERT_TRUE(m_queue->Start());
  // The loop is capped at 50 frames. Each pass steps one frame and then asks, so a load that ends
  // between asks is still seen.
  int frames = 0;
  do {
    Settle();
    ++frames;
  } while ((SealBool(kIsInstanceLoading, At(2, ghost)) || SealBool(kIsSceneBusy, m_h.Args().Int(2))) && frames < 50);
  EXPECT_LT(frames, 50) << "the wait never ends";
  // The failure message arrives exactly once, and the instance is left without a model.
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"ポリゴンデータ【 chara\\ghost 】\nの読み込みに失敗しました\n"});
  EXPECT_EQ(Instance(2, ghost)->GetModel(), nullptr);
  EXPECT_TRUE(SealBool(kSuspendScene, m_h.Args().Int(2)));
  EXPECT_TRUE(SealBool(kResumeScene, m_h.Args().Int(2)));
}

TEST_F(SealEngineState, ResumeMakesTheRendererOfADrawingSceneAndStaysSuspendedWhenItCannot) {
  Start(false);
  // Switching to draw mode 2 makes the first renderer.
  ASSERT_TRUE(SealBool(kSetDrawMode, m_h.Args().Int(0).Int(2)));
  ASSERT_EQ(m_renderers.made, 1);
  EXPECT_TRUE(Scene0(kResumeScene)) << "not suspended: nothing to do";
  EXPECT_EQ(m_renderers.made, 1);
  ASSERT_TRUE(Scene0(kSuspendScene));
  EXPECT_TRUE(Scene0(kIsSceneSuspended));

  // The renderer made by this resume fails Init and is destroyed, so alive stays 0 and the scene
  // stays suspended.
  m_renderers.initFails = true;
  EXPECT_EQ(Messages([&] { EXPECT_FALSE(Scene0(kResumeScene)); }),
            std::vector<std::string>{"レジュームでのDirect3Dオブジェクト作成に失敗しました"});
  EXPECT_TRUE(Scene0(kIsSceneSuspended));
  EXPECT_EQ(m_renderers.alive, 0) << "a renderer that failed its start is not kept";

  m_renderers.initFails = false;
  EXPECT_TRUE(Scene0(kResumeScene));
  EXPECT_FALSE(Scene0(kIsSceneSuspended));
  EXPECT_NE(Scene(0).GetRenderer(), nullptr);
  // Three renderers were made: one by the draw-mode switch, one that failed Init, and one by the
  // successful resume.
  EXPECT_EQ(m_renderers.made, 3);
  // The draw mode survives the suspend and resume.
  EXPECT_EQ(Scene(0).GetDrawMode(), 2);
}

// Only a change reaches the instances and the renderer's views.
TEST_F(SealEngineState, BackgroundLoadingReachesInstancesAndViewsOnlyWhenItChanges) {
  Start(true);
  ASSERT_TRUE(SealBool(kSetDrawMode, m_h.Args().Int(0).Int(1)));
  const int32_t a = Make(CInstance::kPolygonModel);
  const int32_t b = Make(CInstance::kPolygonModel);
  EXPECT_TRUE(Scene0(kIsBackgroundLoading));
  // Turning instance b off by hand and clearing the recorded calls makes any propagation of an
  // unchanged value visible.
  Instance(0, b)->SetThreadLoading(false);
  m_renderers.threadedCalls.clear();

  // Setting the value the scene already has reaches neither the instances nor the renderer.
  EXPECT_TRUE(SealBool(kSetBackgroundLoading, m_h.Args().Int(0).Bool(true)));
  EXPECT_FALSE(Instance(0, b)->IsThreadLoading()) << "the current value touches no instance";
  EXPECT_TRUE(m_renderers.threadedCalls.empty()) << "nor the views";

  // A real change reaches the instance list, each instance, and the renderer exactly once.
  EXPECT_TRUE(SealBool(kSetBackgroundLoading, m_h.Args().Int(0).Bool(false)));
  EXPECT_FALSE(Scene0(kIsBackgroundLoading));
  EXPECT_FALSE(Scene(0).GetInstances().IsThreadLoading());
  EXPECT_FALSE(Instance(0, a)->IsThreadLoading());
  EXPECT_EQ(m_renderers.threadedCalls, std::vector<bool>{false});

  EXPECT_TRUE(SealBool(kSetBackgroundLoading, m_h.Args().Int(0).Bool(true)));
  EXPECT_TRUE(Instance(0, a)->IsThreadLoading());
  EXPECT_TRUE(Instance(0, b)->IsThreadLoading());
  EXPECT_EQ(m_renderers.threadedCalls, (std::vector<bool>{false, true}));

  // A scene without a renderer still accepts the switch, and its value is kept apart from scene
  // 0's.
  EXPECT_TRUE(SealBool(kSetBackgroundLoading, m_h.Args().Int(2).Bool(false))) << "a scene without renderer";
  EXPECT_FALSE(SealBool(kIsBackgroundLoading, m_h.Args().Int(2)));
  EXPECT_TRUE(Scene0(kIsBackgroundLoading)) << "each scene has its own";
}

TEST_F(SealEngineState, ClearingTheCachesLeavesLoadedInstancesTheirData) {
  Start(false);
  const int32_t hero = Make(CInstance::kMotionModel);
  // Loading a model fills the poly-data cache.
  ASSERT_TRUE(SealBool(10, At(0, hero).String("chara\\hero")));
  ASSERT_NE(Instance(0, hero)->GetModel(), nullptr);
  ASSERT_GT(m_manager->GetPolyDataCache().GetEntryCount(), 0u);
  // Clearing empties the poly-data and motion caches, but a model already loaded stays with its
  // instance.
  EXPECT_TRUE(Scene0(kClearResourceCaches));
  EXPECT_EQ(m_manager->GetPolyDataCache().GetEntryCount(), 0u);
  EXPECT_EQ(m_manager->GetMotionCache().GetEntryCount(), 0u);
  EXPECT_NE(Instance(0, hero)->GetModel(), nullptr);
  const int32_t again = Make(CInstance::kMotionModel);
  // The same path loads again and leaves exactly one cache entry.
  EXPECT_TRUE(SealBool(10, At(0, again).String("chara\\hero"))) << "the next load reads the file again";
  EXPECT_EQ(m_manager->GetPolyDataCache().GetEntryCount(), 1u);
}

TEST_F(SealEngineState, TheHistogramIs256BinsFilledOnlyByAWholeCapture) {
  Start(false);
  // Returns the call's bool together with the array's contents afterwards.
  const auto bins = [&](int32_t s, int32_t page) {
    bool result = false;
    std::vector<int32_t> values = Histogram(s, page, &result);
    return std::make_pair(result, values);
  };
  const std::vector<int32_t> cleared(256, 0);
  // Even without a renderer, the two-element array comes back as 256 zeros alongside false.
  EXPECT_EQ(bins(0, m_h.NewIntArray({7, 7})), std::make_pair(false, cleared)) << "no renderer at draw mode 0";

  ASSERT_TRUE(SealBool(kSetDrawMode, m_h.Args().Int(0).Int(1)));
  // 12 is four pixels times three counts a pixel.
  m_renderers.histogram[255] = 12;  // a 2 x 2 frame of white
  std::vector<int32_t> white(256, 0);
  white[255] = 12;
  EXPECT_EQ(bins(0, m_h.NewIntArray({7, 7})), std::make_pair(true, white));
  // A 300-element array is cut to 256, and an empty one is grown to 256; both come back with the
  // same bins.
  EXPECT_EQ(bins(0, m_h.NewIntArray(std::vector<int32_t>(300, 9))), std::make_pair(true, white)) << "cut to 256";
  EXPECT_EQ(bins(0, m_h.NewEmptyArray(qeb43vm::CObjType(qeb43vm::kTypeInt))), std::make_pair(true, white));

  m_renderers.captureFails = true;
  // A failed capture answers false and leaves the bins cleared, not partly filled.
  EXPECT_EQ(bins(0, m_h.NewIntArray({7})), std::make_pair(false, cleared));
  m_renderers.captureFails = false;

  // An array of another element kind has no int bins.
  const int32_t texts = m_h.NewStringArray({"a", "b"});
  bool result = true;
  EXPECT_FALSE(SealBool(kGetFrameHistogram, m_h.Args().Int(0).Page(RefArrayOf(qeb43vm::kTypeString), texts)));
  EXPECT_EQ(m_h.ArrayTexts(texts), (std::vector<std::string>{"a", "b"}));
  const int32_t floats = NewFloatArray(m_h, {1.5f});
  EXPECT_FALSE(SealBool(kGetFrameHistogram, m_h.Args().Int(0).Page(RefArrayOf(qeb43vm::kTypeFloat), floats)));
  EXPECT_EQ(FloatElements(m_h, floats), std::vector<float>{1.5f});
  EXPECT_FALSE(SealBool(kGetFrameHistogram, m_h.Args().Int(0).Page(RefArrayOf(qeb43vm::kTypeInt), -1)));

  ASSERT_TRUE(Scene0(kSuspendScene));
  // A suspended scene has no renderer: the array is still filled to 256 bins, but the answer is
  // false.
  EXPECT_FALSE(Histogram(0, m_h.NewIntArray({}), &result).empty());
  EXPECT_FALSE(result) << "a suspended scene has no renderer";
}

TEST_F(SealEngineState, TheSlotCountIncludesFreedSlots) {
  Start(false);
  EXPECT_EQ(SealInt(kGetInstanceSlotCount, m_h.Args().Int(0)), 0);
  for (int i = 0; i < 3; ++i)
    Make(CInstance::kPolygonModel);
  // Three instances give a count of 3. The count stays 3 after the call at index 8 on instance 1,
  // and scene 2, which has no instances, answers 0.
  ASSERT_TRUE(SealBool(8, At(0, 1)));
  EXPECT_EQ(SealInt(kGetInstanceSlotCount, m_h.Args().Int(0)), 3);
  EXPECT_EQ(SealInt(kGetInstanceSlotCount, m_h.Args().Int(2)), 0);
}

// ---------------------------------------------------------------------------
// Save hooks

// Every getter of the camera, projection, shadow, render and state rows,
// called with each probe index (for rows taking one), as text: the result
// and what it wrote into its references.
class SealEngineSaveHooks : public SealEngineState {
protected:
  using Snapshot = std::map<std::string, std::string>;

  // Walks every signature row from 135 to 236 whose name starts with Get or Is, and keeps only
  // rows whose extra arguments are ints or float, int or bool references. Ints receive the probe.
  // Each reference gets a new variable preset to -7, so a reference the getter leaves unwritten
  // shows -7. A row with an int runs once per probe from -1 to 9, or to 41 for the light getter. A
  // row without one runs once as "Name()".
  Snapshot Take(int32_t scene) {
    Snapshot out;
    for (const sealengine::SSealSignature& row : sealengine::SealEngineSignatures()) {
      const std::string name = row.name;
      // rfind(prefix, 0) == 0 tests only for a prefix at position 0.
      if (row.index < 135 || row.index > 236 || (name.rfind("Get", 0) != 0 && name.rfind("Is", 0) != 0))
        continue;
      bool supported = true;
      bool takesIndex = false;
      // Argument 0 is the scene, so the scan starts at 1.
      for (size_t i = 1; i < row.argumentCount; ++i) {
        const sealengine::ESealKind kind = row.arguments[i];
        takesIndex |= kind == sealengine::ESealKind::Int;
        supported &= kind == sealengine::ESealKind::Int || kind == sealengine::ESealKind::RefFloat ||
                     kind == sealengine::ESealKind::RefInt || kind == sealengine::ESealKind::RefBool;
      }
      if (!supported)
        continue;
      const int32_t last = row.index == kGetLightParam ? 41 : 9;
      for (int32_t probe = -1; probe <= (takesIndex ? last : -1); ++probe) {
        hllharness::CArgBuilder args = m_h.Args();
        args.Int(scene);
        std::vector<SSlot> slots;
        for (size_t i = 1; i < row.argumentCount; ++i) {
          switch (row.arguments[i]) {
            case sealengine::ESealKind::Int:
              args.Int(probe);
              break;
            case sealengine::ESealKind::RefFloat:
              slots.push_back(m_h.NewFloatVariable(-7.0f));
              args.Ref(qeb43vm::kTypeRefFloat, slots.back());
              break;
            case sealengine::ESealKind::RefInt:
              slots.push_back(m_h.NewIntVariable(-7));
              args.Ref(qeb43vm::kTypeRefInt, slots.back());
              break;
            // Only RefBool can reach here, since unsupported rows were skipped above.
            default:
              slots.push_back(m_h.NewIntVariable(-7));
              args.Ref(qeb43vm::kTypeRefBool, slots.back());
              break;
          }
        }
        const qeb43vm::CHLLValue result = Seal(row.index, std::move(args));
        std::string text =
            std::to_string(result.GetValue()) + "/" + std::to_string(std::bit_cast<uint32_t>(result.GetFloatValue()));
        for (const SSlot slot : slots)
          text += " " + std::to_string(m_h.ReadSlot(slot));
        // For example, the light getter at probe 3 is stored under "GetLightParam(3)".
        out[name + "(" + (takesIndex ? std::to_string(probe) : "") + ")"] = text;
      }
    }
    return out;
  }

  // Strips the "(probe)" part of a key, so all probes of one row group together.
  static std::string RowOf(const std::string& key) { return key.substr(0, key.find('(')); }

  // Every setter of the families with a value unlike its default.
  void SetEverything(int32_t s) {
    // Each setter must answer true.
    const auto set = [&](int index, hllharness::CArgBuilder args) {
      EXPECT_TRUE(SealBool(index, std::move(args))) << index;
    };
    const auto at = [&] { return m_h.Args().Int(s); };
    set(135, at().Float(1.5f).Float(2.5f).Float(-3.5f));
    set(136, at().Float(30.0f));
    set(137, at().Float(-10.0f));
    set(144, at().Bool(true));
    set(145, at().Float(0.125f));
    set(146, at().Float(0.375f));
    set(147, at().Float(0.625f));
    set(152, at().Float(0.25f).Float(-0.5f).Float(0.75f));
    set(154, at().Float(3.25f));
    set(159, at().Int(3));
    set(161, at().Float(0.004f));
    // These calls are made for each i without expecting each one to succeed.
    for (int32_t i = 0; i < 4; ++i) {
      SealBool(162, at().Int(i).Float(0.5f + float(i)));
      SealBool(164, at().Int(i).Float(0.25f + float(i)));
    }
    set(163, at().Int(3));
    set(165, at().Float(7.5f));
    set(167, at().Int(2));
    set(168, at().Float(2.5f));
    set(169, at().Float(20.5f));
    set(170, at().Float(0.1f).Float(0.2f).Float(0.3f));
    set(175, at().Float(0.5f));
    set(177, at().Float(0.04f));
    set(179, at().Float(1.25f));
    set(181, at().Float(1.0f).Float(2.0f).Float(3.0f));
    set(183, at().Int(10).Int(20).Int(300).Int(200));
    set(184, at().Float(640.0f).Float(480.0f).Float(0.5f).Float(90.0f).Float(45.0f));
    set(kSetDrawMode, at().Int(2));
    for (int32_t key = 0; key < 3; ++key)
      set(187, at().Int(key).Int(5 + key));
    set(189, at().Int(2));
    for (int index = 190; index <= 195; ++index)
      set(index, at().Int(index));
    set(196, at().Int(9));
    for (int32_t position = 0; position < 7; ++position)
      set(205, at().Int(position).Int(1 + position));
    set(209, at().Int(4));
    set(210, at().Int(0));
    set(212, at().Int(21));
    set(214, at().Int(22));
    for (int32_t position = 0; position < 9; ++position)
      set(216, at().Int(position).Float(0.5f * float(position + 1)));
    for (int32_t i = 0; i < sealengine::litp::kValueCount; ++i)
      set(kSetLightParam, at().Int(i).Float(-1.0f - float(i)));
    set(kSetBackgroundLoading, at().Bool(false));
    // Three instances change the slot count, and the suspend comes last so IsSceneSuspended
    // differs from the default.
    for (int i = 0; i < 3; ++i)
      Make(CInstance::kPolygonModel, s);
    set(kSuspendScene, at());
  }
};

TEST_F(SealEngineSaveHooks, ASavedSceneReadIntoANewSceneAnswersEveryGetterAlike) {
  Start(false);
  // Scene 2 is never set, so it gives the default answers.
  const Snapshot defaults = Take(2);
  SetEverything(0);
  const Snapshot saved = Take(0);
  ASSERT_EQ(saved.size(), defaults.size());

  // Every getter row shows a change, except the busy test.
  std::map<std::string, bool> changed;
  // A row counts as changed if any of its probes differs. IsSceneBusy is expected to be the only
  // unchanged row.
  for (const auto& [key, value] : saved)
    changed[RowOf(key)] |= value != defaults.at(key);
  for (const auto& [row, differs] : changed)
    EXPECT_EQ(differs, row != "IsSceneBusy") << row;

  fileimage::CFileImageMaker writer;
  ASSERT_TRUE(sealengine::SaveSceneState(0, writer));
  fileimage::CFileImageAnalyser reader(writer.GetData(), writer.GetSize());
  ASSERT_TRUE(sealengine::LoadSceneState(2, reader));
  // The load must consume exactly the bytes the save wrote.
  EXPECT_TRUE(reader.IsAtEnd());

  const Snapshot loaded = Take(2);
  for (const auto& [key, value] : saved) {
    // The render switches are not saved: the new scene keeps its own.
    const std::string& want = RowOf(key) == "GetRenderSwitch" ? defaults.at(key) : value;
    EXPECT_EQ(loaded.at(key), want) << key;
  }
}

TEST_F(SealEngineSaveHooks, ABadRecordIsRefused) {
  Start(false);
  SetEverything(0);
  fileimage::CFileImageMaker writer;
  ASSERT_TRUE(sealengine::SaveSceneState(0, writer));
  std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
  // Images cut to 0, 3, half the size, or one byte short are each refused.
  for (const size_t cut : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1}) {
    fileimage::CFileImageAnalyser reader(bytes.data(), cut);
    EXPECT_FALSE(sealengine::LoadSceneState(2, reader)) << cut;
  }
  // With the first byte changed, even the full-length record is refused.
  bytes[0] = 1;  // another version
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  EXPECT_FALSE(sealengine::LoadSceneState(2, reader));
  fileimage::CFileImageAnalyser missing(bytes.data(), bytes.size());
  EXPECT_FALSE(sealengine::LoadSceneState(1, missing));
  // Loading into missing scene 1 is refused before any byte is read, so the reader still holds the
  // whole record.
  EXPECT_EQ(missing.GetRemaining(), bytes.size()) << "nothing read for a missing scene";
}

}  // namespace
}  // namespace sealenginetest
