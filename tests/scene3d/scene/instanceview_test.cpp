// The instance views on the recording engine, over a real 3D data folder:
// what each kind builds and draws, which changes rebuild (and IsInSync
// before and after), loads on the worker queue, failures, the
// bounding-sphere marker, the effect-view hook, an unknown kind reported
// once through the renderer, and threaded against unthreaded building of
// a randomly changing scene.
#include "scene3d/scene/instanceview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "scene3d/common/meshdrawlist.h"
#include "scene3d/model/linelist.h"
#include "scene3d/model/mesh.h"
#include "scene3d/model/motionobject.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/surfacetexture.h"
#include "scene3d/scene/billboard.h"
#include "scene3d/scene/effectinstanceview.h"
#include "scene3d/scene/polygonobject.h"
#include "scene3d/scene/renderer.h"
#include "tests/scene3d/scene/sealenginemodelscene.h"
#include "tests/support/imagewriters.h"
#include "tests/support/recordinggraphengine.h"

namespace {

using sealengine::CInstance;
using sealengine::CInstanceView;
using sealengine::CInstanceViewList;
using sealengine::ViewSwitches;
using ViewDraws = std::vector<std::string>;

// What a draw instance is, for comparing draw lists.
std::string DescribeViewDraw(sealengine::IDrawInstance* draw) {
  // The casts are tried in order and the first match gives the text, so each draw maps to exactly
  // one line of the form the expected lists use, e.g. a billboard named fx\board with two frames
  // gives "billboard fx\board 2"; any other draw type gives "other".
  if (auto* mesh = dynamic_cast<sealengine::CMesh*>(draw))
    return "mesh " + mesh->GetName();
  // Each display flag adds its own word, so a motion object with both bone and normal display on
  // reads "motion bones normals" and one with neither reads just "motion".
  if (auto* motion = dynamic_cast<sealengine::CMotionObject*>(draw))
    return std::string("motion") + (motion->IsBoneDisplay() ? " bones" : "") +
           (motion->IsNormalDisplay() ? " normals" : "");
  if (auto* billboard = dynamic_cast<sealengine::CBillboard*>(draw))
    return "billboard " + billboard->GetName() + " " + std::to_string(billboard->GetFrameCount());
  if (auto* lines = dynamic_cast<sealengine::CLineListView*>(draw))
    return "lines " + std::to_string(lines->GetLineCount()) + " pass " + std::to_string(lines->GetDrawPass());
  if (dynamic_cast<sealengine::CMotionObjectShadowSphere*>(draw) != nullptr)
    return "marker";
  return "other";
}

// A particle-effect view that records what the instance view asks of it.
class CRecordedEffectView final : public sealengine::IEffectInstanceView {
public:
  // The call log is borrowed, not owned: the vector given here must outlive the view, which is why
  // the fixture's effectCalls member is passed in.
  explicit CRecordedEffectView(std::vector<std::string>* calls) : m_calls(calls) {}

  // Only the instance's data name is logged, so the log shows which instance asked for the build,
  // e.g. "Build fx\spark".
  bool Build(const std::shared_ptr<sealengine::CParticleEffect>&, const std::shared_ptr<CInstance>& instance,
             sealengine::CGameTextureCache*, sealengine::CResourceManager*, sealengine::CSurfaceTextureCache*) override {
    return Record("Build " + instance->GetName());
  }
  bool FinishBuild(IGraphEngine*) override { return Record("FinishBuild"); }
  bool UpdateParticles(CInstance&) override { return Record("UpdateParticles"); }
  bool BuildCamera(sealengine::SCameraOrientation&) override { return Record("BuildCamera"); }
  bool Update(CInstance&, const sealengine::SViewFrame&) override { return Record("Update"); }
  sealengine::IDrawInstance* GetDrawInstance() override { return &m_draw; }

  // Shared by all recorded views at once; an empty prefix means no call fails, and TearDown clears
  // it so a failure set by one test cannot leak into the next.
  static inline std::string failing;

private:
  // Every call is logged before its result is chosen, so even a failing call appears in the log.
  bool Record(const std::string& call) {
    m_calls->push_back(call);
    // A call fails only when it starts with the failing prefix: with failing set to "BuildCamera",
    // Record("BuildCamera") returns false while Record("Build fx\spark") returns true. The empty
    // check is needed because rfind of an empty string at position 0 returns 0, which would
    // otherwise fail every call.
    return call.rfind(failing, 0) != 0 || failing.empty();
  }

  std::vector<std::string>* m_calls;
  // Default-built with no lines, so it is only something to put in a draw list.
  sealengine::CLineListView m_draw;
};

// Builds a real data folder through the base scene, then checks instance views against it with a
// recording engine that logs device calls instead of drawing.
class InstanceViews : public sealenginemodeltest::CSealModelScene {
protected:
  // The base scene's folder is set up first so the extra pictures below land in it.
  void SetUp() override {
    CSealModelScene::SetUp();
    // board.png plus board[1].png give fx\board two frames and fx\other one, which the expected
    // "billboard ... 2" and "billboard ... 1" draws rely on.
    for (const char* file : {"fx/board/board.png", "fx/board/board[1].png", "fx/other/other.png"})
      PutLoose(file, ImageBytes());
    // The manager is started again after the pictures are written so it sees them as well as the
    // base folder's files.
    ASSERT_TRUE(m_manager->Init(DataFolder()));  // the folder's files again, with the pictures
    engine->hasDevice = true;
    engine->cachesTextures = true;
    // The fixture's own list builds at once by default; the tests that need the worker switch it
    // on themselves.
    views.SetThreadedBuilding(false);
    // An application made by an earlier test may have left its effect view
    // factory installed: kind 8 builds nothing here unless a test asks.
    sealengine::SetEffectViewFactory({});
  }
  // Runs before the base TearDown so the views are torn down while the scene, caches and engine
  // they point to still exist.
  void TearDown() override {
    views.ReleaseDeviceObjects();  // the views go before the caches they purge
    // The effect view factory is global, so it is cleared here as well as in SetUp to leave no
    // factory behind for later tests.
    sealengine::SetEffectViewFactory({});
    CRecordedEffectView::failing.clear();
    CSealModelScene::TearDown();
  }

  // One small flat PNG used for every billboard frame, since only the frame count matters to these
  // checks.
  static std::string ImageBytes() {
    const imagewriters::Bytes png = imagewriters::WritePNG(scene3dtest::Flat(2, 2, 200, 100, 50, 255), 6, 8);
    return std::string(png.begin(), png.end());
  }

  // The switches are copied by value when the arguments are made, so each Sync sees the switch
  // state of that moment; a later change to switches needs a new SyncArgs, which every Sync call
  // below makes.
  sealengine::SViewSync SyncArgs() {
    sealengine::SViewSync sync;
    sync.instances = &m_scene->GetInstances();
    sync.switches = switches;
    sync.queue = &m_queue;
    sync.textures = m_textures.get();
    sync.manager = m_manager.get();
    sync.surfaces = &surfaces;
    sync.engine = engine.Get();
    return sync;
  }
  bool Sync(CInstanceViewList& list) { return list.Sync(SyncArgs()); }
  bool Sync() { return Sync(views); }
  // Identity view and projection matrices and a fixed 16 elapsed keep Update's results independent
  // of any camera or timing.
  bool Update(CInstanceViewList& list) {
    sealengine::SViewFrame frame;
    frame.instances = &m_scene->GetInstances();
    frame.switches = switches;
    math3d::SetIdentity(frame.view);
    math3d::SetIdentity(frame.projection);
    frame.elapsed = 16;
    frame.engine = engine.Get();
    return list.Update(frame);
  }
  // One frame: Sync, Update, and the draws of every view by index.
  std::vector<ViewDraws> Frame(CInstanceViewList& list, bool waitForWorker = false) {
    // Sync builds or queues views; for an unthreaded list everything is finished here.
    EXPECT_TRUE(Sync(list));
    // A threaded list has only queued its loads, so after the worker is idle a second Sync takes
    // the finished work in; without it the threaded list would show nothing and could not be
    // compared with an unthreaded one.
    if (waitForWorker) {
      m_queue.WaitIdle();
      EXPECT_TRUE(Sync(list));
    }
    EXPECT_TRUE(Update(list));
    return DrawsOf(list);
  }
  std::vector<ViewDraws> Frame() { return Frame(views); }
  // There is one entry per view slot, empty for a slot with no view, so the result can be indexed
  // by instance number just like the list.
  static std::vector<ViewDraws> DrawsOf(const CInstanceViewList& list) {
    std::vector<ViewDraws> out;
    for (size_t i = 0; i < list.GetViewCount(); ++i) {
      ViewDraws draws;
      if (const CInstanceView* view = list.GetView(i)) {
        sealengine::CDrawList drawList;
        view->AddDrawInstances(drawList);
        // Pending meshes come first and single draws after them, so any comparison that does not
        // sort depends on this order.
        for (sealengine::CMesh* mesh : drawList.pending)
          draws.push_back(DescribeViewDraw(mesh));
        for (sealengine::IDrawInstance* draw : drawList.singles)
          draws.push_back(DescribeViewDraw(draw));
      }
      out.push_back(draws);
    }
    return out;
  }
  // A new instance of the kind loaded from the name (nothing for "").
  int32_t Instance(int32_t kind, const std::string& name) {
    // The fixture's Make creates the instance and sets its kind; the name is loaded at once, with
    // the instance's own threading setting.
    const int32_t number = Make(kind);
    if (!name.empty())
      EXPECT_TRUE(CSealModelScene::Instance(number).Load(name, *m_textures, *m_manager)) << name;
    CInstance& instance = CSealModelScene::Instance(number);
    // Corners and texture coordinates are set on every instance whatever its kind, so a kind later
    // switched to billboard already has a quad.
    instance.billboardCorners = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    instance.billboardTexCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    return number;
  }
  CInstance& At(int32_t number) { return CSealModelScene::Instance(number); }
  // Each call appends one more line from the origin to x = 1 with two colours, so repeated calls
  // grow the line count by one each time.
  static void AddLine(CInstance& instance) {
    instance.AddDebugLine({0, 0, 0}, 0xFFFF0000u, {1, 0, 0}, 0xFF00FF00u);
  }

  // The engine is adopted, not shared, and its calls vector is what the device-work checks read
  // and clear.
  common::CInterfacePtr<testsupport::CRecordingGraphEngine> engine{
      common::AdoptInterface(new testsupport::CRecordingGraphEngine({}))};
  sealengine::CSurfaceTextureCache surfaces;
  // All switches start at zero, so every display they turn on is off until a test sets it.
  ViewSwitches switches{};
  CInstanceViewList views;
  std::vector<std::string> effectCalls;
  // The camera handed to the particle cameras' build.
  sealengine::SCameraOrientation camera;
};

// Both chara\bare and chara\hero give these four mesh names, so a change between them cannot be
// seen from the draw names; the rebuild checks compare object pointers instead.
const ViewDraws kHeroMeshes = {"mesh body", "mesh collision", "mesh ground", "mesh cape(alpha)"};

// Each case uses a fresh list and frees its instance at the end, so one case's view never carries
// into the next.
TEST_F(InstanceViews, EachKindBuildsAndDrawsItsObject) {
  const struct {
    int32_t kind;
    const char* name;
    bool line;
    ViewDraws draws;
  } cases[] = {
      {CInstance::kEmpty, "", false, {}},
      {CInstance::kPolygonModel, "chara\\bare", false, {"mesh body", "mesh collision", "mesh ground", "mesh cape(alpha)"}},
      {CInstance::kUnmergedPolygonModel, "chara\\bare", false, {"mesh body", "mesh collision", "mesh ground", "mesh cape(alpha)"}},
      {CInstance::kMotionModel, "chara\\hero", false, {"motion"}},
      {CInstance::kUnmergedMotionModel, "chara\\hero", false, {"motion"}},
      {CInstance::kBillboard, "fx\\board", false, {"billboard fx\\board 2"}},
      {CInstance::kLight, "light\\sun", false, {}},
      // Without an effect view to make, kind 8 draws nothing.
      {CInstance::kParticleEffect, "fx\\spark", false, {}},
      {CInstance::kLineList, "", true, {"lines 1 pass 0"}},
      {CInstance::kLineList, "", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
    CInstanceViewList list;
    list.SetThreadedBuilding(false);
    const int32_t number = Instance(c.kind, c.name);
    if (c.line)
      AddLine(At(number));
    const std::vector<ViewDraws> frame = Frame(list);
    // Views are indexed by instance slot, so the list holds one view per slot up to the new
    // instance, whose draws are the last entry.
    ASSERT_EQ(frame.size(), static_cast<size_t>(number) + 1);
    std::vector<std::string> sorted = frame.back();
    std::vector<std::string> expected = c.draws;
    // Both lists are sorted so only which draws appear is compared, not their order.
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(list.GetView(static_cast<size_t>(number))->GetKind(), c.kind);
    EXPECT_TRUE(list.IsInSync(m_scene->GetInstances(), switches));
    EXPECT_FALSE(list.IsLoading());

    // Hidden, the view draws nothing and stays in sync.
    At(number).shown = false;
    // Hiding changes only the draws, not what is built, which is why the list stays in sync.
    EXPECT_TRUE(Frame(list).back().empty());
    EXPECT_TRUE(list.IsInSync(m_scene->GetInstances(), switches));
    m_scene->GetInstances().FreeInstance(number);
  }
}

TEST_F(InstanceViews, ChangesThatRebuildPutTheViewOutOfSyncUntilTheNextSync) {
  // Installed so the "another effect" case has an effect view object whose pointer can be
  // compared.
  sealengine::SetEffectViewFactory([this] { return std::make_unique<CRecordedEffectView>(&effectCalls); });
  const struct {
    const char* what;
    int32_t kind;
    const char* name;
    std::function<void(CInstance&)> change;
    bool rebuilds;
    ViewDraws after;
  } cases[] = {
      {"another model", CInstance::kPolygonModel, "chara\\bare",
       [this](CInstance& i) { i.LoadIfChanged("chara\\hero", *m_textures, *m_manager); }, true,
       kHeroMeshes},
      {"bone display", CInstance::kMotionModel, "chara\\hero",
       [this](CInstance&) { switches[6] = 1; }, true, {"motion bones"}},
      {"normal display", CInstance::kUnmergedMotionModel, "chara\\hero",
       [this](CInstance&) { switches[0] = 1; }, true, {"motion normals"}},
      {"sphere display only", CInstance::kMotionModel, "chara\\hero",
       [this](CInstance&) { switches[2] = 1; }, false, {"motion"}},
      {"another motion model", CInstance::kUnmergedMotionModel, "chara\\hero",
       [this](CInstance& i) { i.LoadIfChanged("chara\\bare", *m_textures, *m_manager); }, true,
       {"motion"}},
      {"another billboard", CInstance::kBillboard, "fx\\board",
       [this](CInstance& i) { i.LoadIfChanged("fx\\other", *m_textures, *m_manager); }, true,
       {"billboard fx\\other 1"}},
      {"another effect", CInstance::kParticleEffect, "fx\\spark",
       [this](CInstance& i) { i.LoadIfChanged("fx\\still", *m_textures, *m_manager); }, true,
       {"lines 0 pass 0"}},
      {"a moved model", CInstance::kPolygonModel, "chara\\bare",
       [](CInstance& i) { i.SetPosition(3, 4, 5); }, false, kHeroMeshes},
      {"kind 1 to 3", CInstance::kPolygonModel, "chara\\bare",
       [this](CInstance& i) {
         i.SetKind(CInstance::kBillboard);
         i.Load("fx\\board", *m_textures, *m_manager);
       },
       true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case because the display cases below turn switches on and the next case must
    // start without them.
    switches = {};
    CInstanceViewList list;
    list.SetThreadedBuilding(false);
    const int32_t number = Instance(c.kind, c.name);
    Frame(list);
    CInstanceView* view = list.GetView(static_cast<size_t>(number));
    ASSERT_NE(view, nullptr);
    // The first non-null built object stands for the view's content; a rebuild makes a new object,
    // so its address is what tells a rebuild from an unchanged view.
    const void* before = view->GetPolyObject() != nullptr     ? static_cast<const void*>(view->GetPolyObject())
                         : view->GetMotionObject() != nullptr ? static_cast<const void*>(view->GetMotionObject())
                         : view->GetBillboard() != nullptr    ? static_cast<const void*>(view->GetBillboard())
                                                              : static_cast<const void*>(view->GetEffectView());
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(list.IsInSync(m_scene->GetInstances(), switches));

    c.change(At(number));
    // The list falls out of sync as soon as a change needs a rebuild and before any Sync runs; a
    // move and the sphere display alone need none.
    EXPECT_EQ(list.IsInSync(m_scene->GetInstances(), switches), !c.rebuilds);
    const std::vector<ViewDraws> frame = Frame(list);
    EXPECT_TRUE(list.IsInSync(m_scene->GetInstances(), switches));
    const void* after = view->GetPolyObject() != nullptr     ? static_cast<const void*>(view->GetPolyObject())
                        : view->GetMotionObject() != nullptr ? static_cast<const void*>(view->GetMotionObject())
                        : view->GetBillboard() != nullptr    ? static_cast<const void*>(view->GetBillboard())
                                                             : static_cast<const void*>(view->GetEffectView());
    EXPECT_EQ(after != before, c.rebuilds);
    // For the kind change, the polygon object must be gone and a billboard present after one
    // frame.
    if (c.kind == CInstance::kPolygonModel && c.rebuilds && At(number).GetKind() == CInstance::kBillboard) {
      // The polygon object went before the billboard was asked for.
      EXPECT_EQ(view->GetPolyObject(), nullptr);
      EXPECT_NE(view->GetBillboard(), nullptr);
    } else if (c.kind == CInstance::kPolygonModel && !c.rebuilds) {
      // A moved model keeps its four meshes and is not rebuilt.
      EXPECT_EQ(frame.back().size(), 4u);
    } else {
      std::vector<std::string> draws = frame.back();
      // Markers are dropped so only the object's own draws are compared, since the sphere display
      // case may add one.
      draws.erase(std::remove(draws.begin(), draws.end(), "marker"), draws.end());
      // Polygon meshes are compared sorted as in the first test; other kinds give one draw whose
      // text is compared directly.
      if (c.kind == CInstance::kPolygonModel) {
        std::sort(draws.begin(), draws.end());
        ViewDraws expected = c.after;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(draws, expected);
      } else {
        EXPECT_EQ(draws, c.after);
      }
    }
    m_scene->GetInstances().FreeInstance(number);
  }
}

// Freeing an instance leaves its slot empty, and the view in that slot must go at the next Sync
// while the other slot keeps its view.
TEST_F(InstanceViews, AnEmptiedSlotLosesItsViewAtTheNextSync) {
  const int32_t first = Instance(CInstance::kPolygonModel, "chara\\bare");
  const int32_t second = Instance(CInstance::kBillboard, "fx\\board");
  Frame();
  ASSERT_EQ(views.GetViewCount(), 2u);
  ASSERT_TRUE(m_scene->GetInstances().FreeInstance(first));
  EXPECT_FALSE(views.IsInSync(m_scene->GetInstances(), switches));
  Frame();
  EXPECT_EQ(views.GetView(static_cast<size_t>(first)), nullptr);
  EXPECT_NE(views.GetView(static_cast<size_t>(second)), nullptr);
  EXPECT_TRUE(views.IsInSync(m_scene->GetInstances(), switches));
  // A new instance takes the free slot and gets a new view.
  EXPECT_EQ(Instance(CInstance::kEmpty, ""), first);
  EXPECT_FALSE(views.IsInSync(m_scene->GetInstances(), switches));
  Frame();
  EXPECT_TRUE(views.IsInSync(m_scene->GetInstances(), switches));
}

// A line list view exists only while the instance has debug lines, and its depth settings follow
// the instance's draw switches.
TEST_F(InstanceViews, ALineListFollowsTheDebugLinesAndTheDrawSwitches) {
  const int32_t number = Instance(CInstance::kLineList, "");
  CInstance& lines = At(number);
  Frame();
  EXPECT_EQ(views.GetView(0)->GetLineList(), nullptr);
  const struct {
    std::vector<int32_t> switches;
    bool depthTest, depthWrite;
  } cases[] = {{{}, true, true}, {{0}, false, true}, {{0, 0}, false, false}, {{1, 0, 1}, true, false}};
  for (const auto& c : cases) {
    // One line is added per case, so the count checked below grows from 1 to 4 as the cases run.
    AddLine(lines);
    lines.drawSwitches = c.switches;
    Frame();
    const sealengine::CLineListView* list = views.GetView(0)->GetLineList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->IsDepthTest(), c.depthTest);
    EXPECT_EQ(list->IsDepthWrite(), c.depthWrite);
    EXPECT_EQ(list->GetLineCount(), static_cast<int32_t>(lines.debugLines.size()));
    math3d::SMatrix identity;
    math3d::SetIdentity(identity);
    // The world matrix is compared byte for byte with the identity.
    EXPECT_EQ(std::memcmp(&list->GetWorld(), &identity, sizeof(identity)), 0);
  }
  // With no lines left the line list must be dropped again.
  lines.debugLines.clear();
  Frame();
  EXPECT_EQ(views.GetView(0)->GetLineList(), nullptr);
}

TEST_F(InstanceViews, AWorkerLoadShowsNothingUntilItIsFinishedOnTheMainThread) {
  views.SetThreadedBuilding(true);
  const int32_t model = Instance(CInstance::kPolygonModel, "chara\\bare");
  const int32_t motion = Instance(CInstance::kMotionModel, "chara\\hero");
  const int32_t board = Instance(CInstance::kBillboard, "fx\\board");
  // Stopping the worker keeps the three loads queued, so the frame below shows the state before
  // any of them has run.
  m_queue.Stop();
  engine->calls.clear();
  std::vector<ViewDraws> frame = Frame();
  EXPECT_TRUE(views.IsLoading());
  // A queued load counts as in sync: the list already did what the instances ask for and is only
  // waiting on the worker.
  EXPECT_TRUE(views.IsInSync(m_scene->GetInstances(), switches));
  for (const ViewDraws& draws : frame)
    EXPECT_TRUE(draws.empty());
  // No device call may happen while the loads are only queued.
  EXPECT_TRUE(engine->calls.empty()) << engine->calls.front();
  EXPECT_EQ(views.GetView(static_cast<size_t>(model))->GetPolyObject(), nullptr);

  ASSERT_TRUE(m_queue.Start());
  m_queue.WaitIdle();
  EXPECT_FALSE(views.IsLoading());
  // Loaded, but the device side waits for the main thread's next build.
  EXPECT_TRUE(DrawsOf(views)[static_cast<size_t>(model)].empty());
  EXPECT_TRUE(engine->calls.empty()) << engine->calls.front();
  // This Frame's Sync finishes the three builds on the main thread, which is when the engine calls
  // appear.
  frame = Frame();
  EXPECT_EQ(frame[static_cast<size_t>(model)].size(), 4u);
  EXPECT_EQ(frame[static_cast<size_t>(motion)], ViewDraws{"motion"});
  EXPECT_EQ(frame[static_cast<size_t>(board)], ViewDraws{"billboard fx\\board 2"});
  EXPECT_FALSE(engine->calls.empty());
}

TEST_F(InstanceViews, AViewWhoseLoadIsStillQueuedCanBeDroppedSafely) {
  views.SetThreadedBuilding(true);
  const int32_t model = Instance(CInstance::kPolygonModel, "chara\\bare");
  const int32_t board = Instance(CInstance::kBillboard, "fx\\board");
  m_queue.Stop();
  Frame();
  ASSERT_TRUE(views.IsLoading());
  // Both queued jobs lose their target here: the model's instance is freed and the board's kind is
  // emptied before the worker runs.
  m_scene->GetInstances().FreeInstance(model);
  At(board).SetKind(CInstance::kEmpty);
  Frame();
  EXPECT_EQ(views.GetView(static_cast<size_t>(model)), nullptr);
  // Dropping the views also ends their loading, so the list no longer waits for jobs that will
  // never finish.
  EXPECT_FALSE(views.IsLoading());
  // The dropped jobs never run on the freed views.
  ASSERT_TRUE(m_queue.Start());
  m_queue.WaitIdle();
  EXPECT_EQ(m_queue.PendingCount(), 0u);
  EXPECT_TRUE(Frame()[static_cast<size_t>(board)].empty());
}

// The build is made to fail by passing no resource manager; the view then keeps its kind as
// loading and is not retried until the kind changes.
TEST_F(InstanceViews, AFailedLoadIsReportedAndKeepsTheKindLoadingUntilTheKindChanges) {
  const int32_t number = Instance(CInstance::kPolygonModel, "chara\\bare");
  testsupport::CNoticeCapture notices;
  {
    // The error is held until this scope ends, so the notice capture sees exactly one report for
    // the failed build.
    sealengine::CErrorDeferral scope;
    sealengine::SViewSync sync = SyncArgs();
    sync.manager = nullptr;
    EXPECT_FALSE(views.Sync(sync));
  }
  ASSERT_EQ(notices.Errors().size(), 1u);
  EXPECT_NE(notices.Errors()[0].find("ポリゴンオブジェクト【 chara\\bare"), std::string::npos) << notices.Errors()[0];
  EXPECT_NE(notices.Errors()[0].find("の作成に失敗しました"), std::string::npos);
  EXPECT_TRUE(views.IsLoading());
  // The later frames neither retry nor draw it.
  EXPECT_TRUE(Frame()[0].empty());
  EXPECT_TRUE(views.IsLoading());
  // A new kind clears the failed state: the line list is built and drawn and loading ends.
  At(number).SetKind(CInstance::kLineList);
  AddLine(At(number));
  EXPECT_EQ(Frame()[0], ViewDraws{"lines 1 pass 0"});
  EXPECT_FALSE(views.IsLoading());
}

TEST_F(InstanceViews, TheBoundingSphereMarkerAndTheShadowBoundsOfCasters) {
  const int32_t model = Instance(CInstance::kPolygonModel, "chara\\bare");
  const int32_t hero = PosedHero();
  // Both models are marked so they cast a shadow; with the sphere display switch on, each also
  // gets a marker after its own draws.
  At(model).drawFlagB = true;
  At(hero).drawFlagB = true;
  switches[2] = 1;
  std::vector<ViewDraws> frame = Frame();
  EXPECT_EQ(frame[static_cast<size_t>(model)].back(), "marker");
  EXPECT_EQ(frame[static_cast<size_t>(hero)], (ViewDraws{"motion", "marker"}));
  // The marker draws its sphere, placed on the hero's bounds, in the alpha
  // pass.
  {
    sealengine::CRenderContext context;
    context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(engine.Get()));
    context.shaderSettings = {2, 0};
    // The hero's marker has been placed on its bounds, so its world matrix has a nonzero scale.
    sealengine::CMotionObjectShadowSphere* marker = views.GetView(static_cast<size_t>(hero))->GetShadowSphere();
    ASSERT_NE(marker, nullptr);
    EXPECT_GT(marker->sphere.GetWorldMatrix().m[0][0], 0.0f);
    // The call log is cleared just before Draw so the count below covers only the marker's own
    // sphere draw.
    engine->calls.clear();
    EXPECT_TRUE(marker->Draw(sealengine::kPassAlphaBlend, &context, engine.Get()));
    EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), "VertexBuffer.DrawIndexedTriangles 0 448"), 1);
    context.SetShaderBinder(nullptr);
  }
  // One bounding sphere is collected per shadow-casting view: two now, and one once the model
  // stops casting.
  std::vector<sealengine::CSphereVolume> casters;
  views.CollectShadowBounds(casters);
  ASSERT_EQ(casters.size(), 2u);
  EXPECT_GT(casters[0].radius, 0.0f);

  // A model that casts no shadow has no bounds and no marker; the display
  // off drops every marker.
  At(model).drawFlagB = false;
  switches[2] = 0;
  frame = Frame();
  EXPECT_EQ(frame[static_cast<size_t>(hero)], ViewDraws{"motion"});
  // With the sphere display off the model is back to its four meshes with no marker.
  EXPECT_EQ(frame[static_cast<size_t>(model)].size(), 4u);
  casters.clear();
  views.CollectShadowBounds(casters);
  EXPECT_EQ(casters.size(), 1u);
}

TEST_F(InstanceViews, TheEffectViewIsBuiltOnTheWorkerAndDrivenEveryFrame) {
  // The recorded view is used so the exact calls and their order can be checked.
  sealengine::SetEffectViewFactory([this] { return std::make_unique<CRecordedEffectView>(&effectCalls); });
  views.SetThreadedBuilding(true);
  const int32_t number = Instance(CInstance::kParticleEffect, "fx\\spark");
  At(number).drawFlagB = true;
  // The threaded list only queues the effect's Build here; the worker runs it before the log is
  // read.
  EXPECT_TRUE(Sync());
  m_queue.WaitIdle();
  EXPECT_EQ(effectCalls, std::vector<std::string>{"Build fx\\spark"});
  // The second Sync calls FinishBuild on the main thread with the engine, which is why it follows
  // Build in the log.
  EXPECT_TRUE(Sync());
  EXPECT_TRUE(views.BuildParticleCameras(camera));
  sealengine::SViewFrame frame;
  frame.instances = &m_scene->GetInstances();
  EXPECT_TRUE(views.UpdateParticles(frame));
  EXPECT_TRUE(Update(views));
  // The expected order is the whole life of one frame: build on the worker, finish on the main
  // thread, then camera, particle update and view update.
  EXPECT_EQ(effectCalls,
            (std::vector<std::string>{"Build fx\\spark", "FinishBuild", "BuildCamera", "UpdateParticles", "Update"}));
  EXPECT_EQ(DrawsOf(views)[0], ViewDraws{"lines 0 pass 0"});

  // Hidden: no particle update and no draw, but its camera is still built.
  At(number).shown = false;
  effectCalls.clear();
  EXPECT_TRUE(Sync());
  EXPECT_TRUE(views.BuildParticleCameras(camera));
  EXPECT_TRUE(views.UpdateParticles(frame));
  EXPECT_EQ(effectCalls, std::vector<std::string>{"BuildCamera"});

  testsupport::CNoticeCapture notices;
  {
    sealengine::CErrorDeferral scope;
    // Only BuildCamera fails, so BuildParticleCameras returns false and one error is reported when
    // the scope ends.
    CRecordedEffectView::failing = "BuildCamera";
    EXPECT_FALSE(views.BuildParticleCameras(camera));
  }
  ASSERT_EQ(notices.Errors().size(), 1u);
  EXPECT_NE(notices.Errors()[0].find("パーティクルエフェクトビューのカメラビルドに失敗しました"), std::string::npos);
}

// The application's effect view: the kind-8 instance hosts its emitters,
// so an emitter stands at the instance's position plus its own key
// position, and the view is handed to the renderer as one translucent draw.
TEST_F(InstanceViews, TheApplicationsEffectViewPlacesItsEmittersAtTheInstance) {
  // Installs the application's effect view factory in place of the recorded one.
  sealengine::InstallEffectInstanceViews();
  const int32_t number = Instance(CInstance::kParticleEffect, "fx\\spark");
  CInstance& instance = At(number);
  instance.SetPosition(10.0f, 0.0f, 0.0f);
  instance.MotionState().frame = 5.0f;
  instance.MotionState().mode = 1;
  EXPECT_TRUE(Sync());
  EXPECT_TRUE(Sync());
  EXPECT_TRUE(views.BuildParticleCameras(camera));
  sealengine::SViewFrame frame;
  frame.instances = &m_scene->GetInstances();
  frame.engine = engine.Get();
  math3d::SetIdentity(frame.view);
  math3d::SetIdentity(frame.projection);
  ASSERT_TRUE(views.UpdateParticles(frame));
  ASSERT_TRUE(Update(views));

  CInstanceView* view = views.GetView(static_cast<size_t>(number));
  ASSERT_NE(view, nullptr);
  auto* effectView = dynamic_cast<sealengine::CEffectInstanceView*>(view->GetEffectView());
  ASSERT_NE(effectView, nullptr);
  const sealengine::CParticleEffectView& particles = effectView->GetView();
  EXPECT_TRUE(particles.IsEnabled());
  ASSERT_FALSE(particles.GetEmitterInstances().empty());
  const math3d::S3D at = particles.GetEmitterInstances()[0]->worldPosition;
  // With the instance at x = 10, the expected 11, 2, 3 is the instance's position plus an emitter
  // key position of 1, 2, 3 at this frame.
  EXPECT_NEAR(at.x, 11.0f, 1e-4f);
  EXPECT_NEAR(at.y, 2.0f, 1e-4f);
  EXPECT_NEAR(at.z, 3.0f, 1e-4f);

  sealengine::CDrawList drawList;
  views.CollectDrawInstances(drawList);
  // The particle view itself must be among the single draws; it is cast to the draw interface so
  // the pointer compares with the list's entries.
  const auto found = std::find(drawList.singles.begin(), drawList.singles.end(),
                               static_cast<const sealengine::IDrawInstance*>(&particles));
  ASSERT_NE(found, drawList.singles.end());
  EXPECT_TRUE((*found)->IsTranslucent());
}

// An effect with a camera emitter moves the camera the renderer draws the
// frame from to the emitter's placement (the instance's position plus the
// emitter's key position), frame by frame; an effect without one leaves the
// scene's camera.
TEST_F(InstanceViews, ACameraEmitterPlacesTheFramesCamera) {
  // One emitter with a position list: frame 0 at (0, 1, -5) and frame 10 at (4, 1, -5), so with
  // the instance at x = 10 the camera should stand at (10, 1, -5) and then (14, 1, -5).
  PutLoose("fx/shot/shot.txtex", sealdefinitionwriter::CDefinitionText()
                                     .Line("エミッタリスト * \"1\"")
                                     .Line("** 種類 = 4")
                                     .Line("** 個数 = 1")
                                     .Line("** 位置リスト(int f, int m, float x, float y = 0, float z = 0)")
                                     .Line("{")
                                     .Line("  0, 0, 0, 1, -5")
                                     .Line("  10, 0, 4, 1, -5")
                                     .Line("}")
                                     .Build());
  // Started again so the manager finds the definition just written.
  ASSERT_TRUE(m_manager->Init(DataFolder()));
  sealengine::InstallEffectInstanceViews();
  sealengine::SCameraPose pose;
  // The scene camera's z of -9 is what tells it apart from any emitter placement in the checks
  // below.
  pose.position = {0.0f, 3.0f, -9.0f};
  pose.yaw = 30.0f;
  const sealengine::SCameraOrientation sceneCamera = sealengine::MakeCameraOrientation(pose);

  sealengine::CSceneRenderer renderer([] { return std::make_unique<CInstanceViewList>(); });
  ASSERT_TRUE(renderer.Initialize(m_scene.get(), engine.Get()));
  renderer.SetInstanceViewFlag(false);
  // The hook sets the scene camera in every frame's settings, so any other camera can only come
  // from an effect.
  renderer.SetSettingsHook([&](sealengine::SRenderFrameSettings& s) { s.camera = sceneCamera; });
  // Each build gets its own error scope so reports from one build are flushed before the next.
  const auto build = [&] {
    sealengine::CErrorDeferral scope;
    return renderer.BuildViews(m_scene->GetInstances(), 16, &m_queue, m_textures.get(), m_manager.get());
  };
  // The frame is drawn from `at` without a turn: the view matrix is the
  // translation by minus it.
  const auto expectCameraAt = [&](const math3d::S3D& at, const char* label) {
    SCOPED_TRACE(label);
    EXPECT_NEAR(renderer.GetCameraPosition().x, at.x, 1e-4f);
    EXPECT_NEAR(renderer.GetCameraPosition().y, at.y, 1e-4f);
    EXPECT_NEAR(renderer.GetCameraPosition().z, at.z, 1e-4f);
    const math3d::SMatrix& view = renderer.GetViewMatrix();
    EXPECT_NEAR(view.m[0][0], 1.0f, 1e-4f);
    EXPECT_NEAR(view.m[3][0], -at.x, 1e-4f);
    EXPECT_NEAR(view.m[3][1], -at.y, 1e-4f);
    EXPECT_NEAR(view.m[3][2], -at.z, 1e-4f);
  };

  // Without an effect that places it, the camera is the scene's.
  Instance(CInstance::kParticleEffect, "fx\\spark");
  ASSERT_TRUE(build());
  ASSERT_TRUE(build());
  EXPECT_NEAR(renderer.GetCameraPosition().z, -9.0f, 1e-5f);
  // With no camera effect the whole view matrix must equal the one made from the scene's pose, not
  // just the position.
  const math3d::SMatrix sceneView = sealengine::MakeViewMatrix(pose);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(renderer.GetViewMatrix().m[r][c], sceneView.m[r][c], 1e-5f) << r << c;

  const int32_t shot = Instance(CInstance::kParticleEffect, "fx\\shot");
  CInstance& instance = At(shot);
  instance.SetPosition(10.0f, 0.0f, 0.0f);
  instance.MotionState().mode = 1;
  ASSERT_TRUE(build());
  ASSERT_TRUE(build());
  // Frame 0 uses the first key: instance (10, 0, 0) plus (0, 1, -5).
  expectCameraAt({10.0f, 1.0f, -5.0f}, "frame 0");
  instance.MotionState().frame = 10.0f;
  ASSERT_TRUE(build());
  // Frame 10 uses the second key: instance (10, 0, 0) plus (4, 1, -5).
  expectCameraAt({14.0f, 1.0f, -5.0f}, "frame 10");

  // The skip switch keeps the scene's camera.
  renderer.SetSettingsHook([&](sealengine::SRenderFrameSettings& s) {
    s.camera = sceneCamera;
    // With the camera build skipped, the scene's camera is kept even though the camera effect is
    // still there.
    s.skipCameraBuild = true;
  });
  ASSERT_TRUE(build());
  EXPECT_NEAR(renderer.GetCameraPosition().z, -9.0f, 1e-5f);
  // Once the camera effect is gone the scene's camera is back.
  renderer.SetSettingsHook([&](sealengine::SRenderFrameSettings& s) { s.camera = sceneCamera; });
  // Freeing the effect's instance removes its view, so the next build falls back to the scene's
  // camera.
  ASSERT_TRUE(m_scene->GetInstances().FreeInstance(shot));
  ASSERT_TRUE(build());
  EXPECT_NEAR(renderer.GetCameraPosition().z, -9.0f, 1e-5f);
  renderer.Reset();
}

// An instance of an unknown kind fails the views' build once, and the
// instances after it are built and drawn in every frame.
TEST_F(InstanceViews, AnUnknownKindIsReportedOnceAndTheLaterInstancesStillDraw) {
  // The unknown kind sits in the slot before the model, so the model's view is built after it in
  // every frame.
  const int32_t odd = Make(5);
  const int32_t model = Instance(CInstance::kPolygonModel, "chara\\bare");
  sealengine::CSceneRenderer renderer([] { return std::make_unique<CInstanceViewList>(); });
  ASSERT_TRUE(renderer.Initialize(m_scene.get(), engine.Get()));
  renderer.SetInstanceViewFlag(false);
  testsupport::CNoticeCapture notices;
  int drawnFrames = 0;
  for (int frame = 0; frame < 100; ++frame) {
    sealengine::CErrorDeferral scope;
    renderer.BuildViews(m_scene->GetInstances(), 16, &m_queue, m_textures.get(), m_manager.get());
    sealengine::CDrawList drawList;
    renderer.GetViews()->CollectDrawInstances(drawList);
    // A frame counts only when the four meshes of the model are drawn, so a failed build that
    // stopped the later instances would lower the count.
    drawnFrames += drawList.pending.size() + drawList.singles.size() == kHeroMeshes.size();
  }
  // Across all 100 frames only one error is reported, not one per frame.
  EXPECT_EQ(notices.Errors().size(), 1u);
  EXPECT_EQ(drawnFrames, 100);
  auto* list = static_cast<CInstanceViewList*>(renderer.GetViews());
  // The view for the unknown kind keeps kind 0, so it holds nothing built and there is nothing
  // left to retry.
  EXPECT_EQ(list->GetView(static_cast<size_t>(odd))->GetKind(), 0);
  EXPECT_EQ(list->GetView(static_cast<size_t>(model))->GetKind(), CInstance::kPolygonModel);
  // Nothing is left to build for it, so the scene is not kept busy.
  EXPECT_TRUE(renderer.ViewsMatchInstances(m_scene->GetInstances()));

  // Another unknown kind is reported again; a known one rebuilds.
  notices.Clear();
  // A different unknown kind is a change, so it is tried and reported once more.
  At(odd).SetKind(7);
  {
    sealengine::CErrorDeferral scope;
    EXPECT_FALSE(renderer.BuildViews(m_scene->GetInstances(), 16, &m_queue, m_textures.get(), m_manager.get()));
  }
  EXPECT_EQ(notices.Errors().size(), 1u);
  renderer.Reset();
}

// The same scene built by a threaded and an unthreaded view list gives the
// same draws, frame by frame, while instances change at random.
TEST_F(InstanceViews, ThreadedAndUnthreadedBuildingDrawTheSame) {
  // Built from the same scene as the fixture's unthreaded list, so each frame's draws can be
  // compared one to one.
  CInstanceViewList threaded;
  threaded.SetThreadedBuilding(true);
  const struct {
    int32_t kind;
    const char* names[2];
  } kinds[] = {
      {CInstance::kEmpty, {"", ""}},
      {CInstance::kPolygonModel, {"chara\\bare", "chara\\hero"}},
      {CInstance::kUnmergedPolygonModel, {"chara\\hero", "chara\\bare"}},
      {CInstance::kMotionModel, {"chara\\hero", "chara\\bare"}},
      {CInstance::kUnmergedMotionModel, {"chara\\bare", "chara\\hero"}},
      {CInstance::kBillboard, {"fx\\board", "fx\\other"}},
      {CInstance::kLight, {"light\\sun", "light\\sun"}},
      {CInstance::kLineList, {"", ""}},
  };
  // A fixed seed makes the random scene and its changes the same on every run.
  std::mt19937 random(1234);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 50; ++i) {
    const auto& k = kinds[pick(8)];
    Instance(k.kind, k.names[pick(2)]);
  }
  for (int frame = 0; frame < 30; ++frame) {
    SCOPED_TRACE(frame);
    for (int change = 0; change < 6; ++change) {
      CInstance& instance = At(pick(50));
      switch (pick(5)) {
      case 0: {
        const auto& k = kinds[pick(8)];
        instance.SetKind(k.kind);
        // Kinds without a data name are only switched, not loaded.
        if (k.names[0][0] != '\0')
          instance.Load(k.names[pick(2)], *m_textures, *m_manager);
        break;
      }
      case 1: {
        // Only the instance's current kind is reloaded, and only when that kind has data names to
        // pick from.
        for (const auto& k : kinds)
          if (k.kind == instance.GetKind() && k.names[0][0] != '\0')
            instance.LoadIfChanged(k.names[pick(2)], *m_textures, *m_manager);
        break;
      }
      case 2:
        // Flips one of switches 0, 2 and 6, the normal, sphere and bone display switches of the
        // rebuild cases.
        switches[static_cast<size_t>(std::array<int, 3>{0, 2, 6}[static_cast<size_t>(pick(3))])] ^= 1;
        break;
      case 3:
        instance.shown = !instance.shown;
        break;
      default:
        // Either clears the debug lines or adds one, then flips the shadow flag, so line lists and
        // markers appear and vanish.
        if (pick(2) == 0)
          instance.debugLines.clear();
        else
          AddLine(instance);
        instance.drawFlagB = !instance.drawFlagB;
        break;
      }
    }
    // The unthreaded list builds at once; the threaded one waits for the worker and syncs again
    // before its draws are read.
    const std::vector<ViewDraws> atOnce = Frame(views);
    const std::vector<ViewDraws> queued = Frame(threaded, true);
    EXPECT_EQ(queued, atOnce);
    EXPECT_TRUE(views.IsInSync(m_scene->GetInstances(), switches));
    EXPECT_TRUE(threaded.IsInSync(m_scene->GetInstances(), switches));
  }
}

}  // namespace
