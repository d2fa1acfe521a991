// The 3D application with fakes: a supplier, a main system serving a
// recording graph engine and a stepped timer, a recording draw-plug-in
// manager and the real model engine.  Plug-in creation and its failures,
// slot reuse, binding, draw modes, the graph-engine detach, the model
// update, data-file tests and shutdown.
#include "scene3d/scene/app.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "base/sjis.h"
#include "interfaces/iafafile.h"
#include "interfaces/idebugfile.h"
#include "media/archive/afafactory.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/scene/modelengine.h"
#include "scene3d/scene/modelenginelibrary.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "tests/support/afawriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/gamefolder.h"
#include "tests/support/hllharness.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"
#include "tests/support/sealdefinitionwriter.h"

namespace apptest {

using sealengine::CApp;

// Tests set time directly; two model updates read at 1000 and 1030 give each scene an elapsed 30.
class CAppTimer final : public ITimer {
public:
  int GetTime() override { return time; }
  int time = 0;
};

// Records every call as "attach <parts>", "detach <parts>", "release"; the
// plug-ins it holds are counted like the parts engine's.
class CRecordingPluginManager final : public IDrawD3DPluginManager {
public:
  // Counting is a no-op returning 1 because the manager is a fixture member; the supplier's AddRef
  // before handing it out therefore changes nothing.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  bool AttachPlugin(int32_t partsNumber, IDrawD3DPlugin* plugin) override {
    calls.push_back("attach " + std::to_string(partsNumber));
    // Assigning into held replaces any plug-in already at that number and keeps a reference to the
    // new one until a detach or release drops it.
    held[partsNumber] = common::CInterfacePtr<IDrawD3DPlugin>(plugin);
    return true;
  }
  bool DetachPlugin(int32_t partsNumber, IDrawD3DPlugin*) override {
    calls.push_back("detach " + std::to_string(partsNumber));
    held.erase(partsNumber);
    // Records the call even for a negative number but answers false for it; the application's
    // first bind detaches the unbound number -1.
    return partsNumber >= 0;
  }
  bool ReleasePluginFromParts(IDrawD3DPlugin* plugin) override {
    calls.push_back("release");
    // Removes at most one entry, the first whose plug-in is this one.
    for (auto it = held.begin(); it != held.end(); ++it) {
      if (it->second.Get() == plugin) {
        held.erase(it);
        break;
      }
    }
    return true;
  }
  // calls holds the order the tests compare; held maps parts numbers to the plug-ins still
  // attached.
  std::vector<std::string> calls;
  std::map<int32_t, common::CInterfacePtr<IDrawD3DPlugin>> held;
};

// Serves what the application asks the supplier for; each can be withheld.
class CAppSupplier final : public common::UncountedInterface<IComponentSupplier> {
public:
  IMainSystem* GetMainSystem() override { return mainSystem; }
  // Records every id asked for. The model engine comes from marmot's global, and the parts engine
  // is this fixture's manager. Each service is withheld by clearing its flag or pointer, and
  // anything not listed is null.
  void* GetComponent(const SInterfaceId* id) override {
    asked.push_back(id);
    if (*id == mainsystem::kMarmotModelEngineId)
      return serveModelEngine ? static_cast<IMarmotModelEngine*>(marmot::GetModelEngine()) : nullptr;
    if (*id == mainsystem::kPartsEngineId && manager) {
      manager->AddRef();
      return manager;
    }
    if (*id == mainsystem::kDecodeCGId && serveDecoder)
      return decodecg::GetDecodeCG().Detach();
    return nullptr;
  }
  IMainSystem* mainSystem = nullptr;
  IDrawD3DPluginManager* manager = nullptr;
  bool serveModelEngine = true;
  bool serveDecoder = true;
  std::vector<const SInterfaceId*> asked;
};

// Members are public: the rows of a table change them.
class App3D : public ::testing::Test {
public:
  void SetUp() override {
    {
      // Builds and destroys an error deferral while notices are captured and discarded, so
      // whatever it reports on leaving scope reaches no test capture.
      testsupport::CNoticeCapture discard;
      sealengine::CErrorDeferral flush;
    }
    // Components come up before the application is made; TearDown destroys the application first
    // and then takes them down in reverse order.
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    decodecg::CreateComponent();
    afafactory::CreateFactory();
    marmot::CreateComponent();
    // Points the game folder at the temporary engine path so archive and debug files written by
    // tests are found there.
    globals::GameFolder() = m_game.EnginePath();
    m_system.Serve<ITimer>(&m_timer);
    m_system.Serve<IDebugMode>(&m_debugMode);
    // The graph engine is served through a callback so tests can count requests and withhold it
    // with m_serveEngine. Each served pointer carries an AddRef on the fixture's engine.
    m_system.Serve(common::InterfaceIdOf<IGraphEngine>(), [this]() -> void* {
      ++m_engineRequests;
      if (!m_serveEngine)
        return nullptr;
      m_engine->AddRef();
      return static_cast<IGraphEngine*>(m_engine.Get());
    });
    // The switches are reset here because the missing-service test calls TearDown and SetUp again
    // between rows on the same fixture.
    m_serveEngine = true;
    m_supplier.mainSystem = &m_system;
    m_supplier.manager = &m_manager;
    m_supplier.serveModelEngine = true;
    m_supplier.serveDecoder = true;
    m_app = std::make_unique<CApp>(&m_supplier);
  }
  void TearDown() override {
    m_app.reset();
    // Cleared because one test installs a counting renderer factory that captures a local of that
    // test.
    sealengine::SetRendererFactory(nullptr);
    marmot::DestroyComponent();
    afafactory::DestroyFactory();
    decodecg::DestroyComponent();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
    globals::GameFolder().clear();
  }

  // Creates a plug-in and drops the notice of the missing archive.
  int32_t Create() {
    testsupport::CNoticeCapture discard;
    return m_app->CreatePlugin();
  }

  testsupport::CGameFolder m_game;
  testsupport::CFakeMainSystem m_system;
  testsupport::CFakeDebugMode m_debugMode;
  CAppTimer m_timer;
  common::CInterfacePtr<testsupport::CRecordingGraphEngine> m_engine{
      common::AdoptInterface(new testsupport::CRecordingGraphEngine(graphengined3d11::SGraphEngineCreate{}))};
  bool m_serveEngine = true;
  int m_engineRequests = 0;
  CRecordingPluginManager m_manager;
  CAppSupplier m_supplier;
  std::unique_ptr<CApp> m_app;
};

TEST_F(App3D, ReleasedSlotsAreReusedAndNewPluginsAreAppended) {
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(Create(), 1);
  EXPECT_EQ(Create(), 2);
  // Slot numbers are table indexes. Releasing 1 empties that slot, and a second release of the
  // empty slot still answers true. The next creation refills 1 and the one after appends 3.
  EXPECT_TRUE(m_app->ReleasePlugin(1));
  EXPECT_EQ(m_app->FindScene(1), nullptr);
  EXPECT_TRUE(m_app->ReleasePlugin(1)) << "an empty slot";
  EXPECT_EQ(Create(), 1);
  EXPECT_EQ(Create(), 3);
  // The count is read under the shared lock. Four slots exist, so index 4 is past the end, and
  // slot 3's new plug-in starts unbound at -1.
  auto lock = m_app->LockPluginsShared();
  EXPECT_EQ(m_app->GetPluginCount(), 4);
  ASSERT_NE(m_app->GetPluginSlot(3), nullptr);
  EXPECT_EQ(m_app->GetPluginSlot(3)->GetBoundPartsNumber(), -1);
  EXPECT_EQ(m_app->GetPluginSlot(4), nullptr);
}

// A trim drops only empty slots at the table's end, never below the count
// kept; a slot in use stops it.
TEST_F(App3D, ATrimDropsOnlyTheEmptySlotsPastTheCountKept) {
  for (int32_t i = 0; i < 5; ++i)
    ASSERT_EQ(Create(), i);
  for (int32_t number : {1, 3, 4})
    ASSERT_TRUE(m_app->ReleasePlugin(number));
  EXPECT_EQ(m_app->GetPluginSlotCount(), 5);
  m_app->TrimEmptyPluginSlots(5);
  EXPECT_EQ(m_app->GetPluginSlotCount(), 5) << "nothing past the count kept";
  // Trimming to 4 drops slot 4. Trimming to 0 then drops slot 3 and stops at slot 2, leaving slot
  // 1 as an empty hole.
  m_app->TrimEmptyPluginSlots(4);
  EXPECT_EQ(m_app->GetPluginSlotCount(), 4);
  m_app->TrimEmptyPluginSlots(0);
  EXPECT_EQ(m_app->GetPluginSlotCount(), 3) << "slot 2 is in use";
  EXPECT_NE(m_app->FindScene(2), nullptr);
  EXPECT_EQ(Create(), 1) << "the empty slot inside the table is reused";
  EXPECT_EQ(Create(), 3);
}

TEST_F(App3D, FirstCreationBringsUpTheSharedServicesOnce) {
  // Shared services come up on the first creation only. That means one graph-engine request and
  // one model registered with the model engine, both unchanged after a second plug-in.
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(m_engineRequests, 1);
  EXPECT_EQ(m_app->GetGraphEngine(), m_engine.Get());
  EXPECT_NE(m_app->GetResourceManager(), nullptr);
  EXPECT_NE(m_app->GetTextureCache(), nullptr);
  EXPECT_EQ(m_app->GetModelEngine(), marmot::GetModelEngine());
  EXPECT_EQ(marmot::GetModelEngine()->GetModelCount(), 1u);
  EXPECT_EQ(Create(), 1);
  EXPECT_EQ(m_engineRequests, 1);
  EXPECT_EQ(marmot::GetModelEngine()->GetModelCount(), 1u);
  EXPECT_TRUE(m_engine->calls.empty()) << "no registration before a positive draw mode";
}

TEST_F(App3D, EachMissingServiceFailsCreationWithoutAMessage) {
  struct SRow {
    const char* name;
    std::function<void(App3D&)> withhold;
  };
  const SRow rows[] = {
      {"no main system", [](App3D& t) { t.m_supplier.mainSystem = nullptr; }},
      {"no graph engine", [](App3D& t) { t.m_serveEngine = false; }},
      {"no image decoder", [](App3D& t) { t.m_supplier.serveDecoder = false; }},
      {"no surface factory", [](App3D&) { surfacefactory::DestroyComponent(); }},
      {"no pixel operations", [](App3D&) { graph::DestroyComponent(); }},
      {"no model engine", [](App3D& t) { t.m_supplier.serveModelEngine = false; }},
      {"no plug-in manager", [](App3D& t) { t.m_supplier.manager = nullptr; }},
      {"no timer", [](App3D& t) { t.m_system.Withhold<ITimer>(); }},
  };
  // Each row withholds one service on a fresh fixture. Creation must return -1 and add no plug-in,
  // and any notice that appears must be the archive one. A CApp with a null supplier fails the
  // same way.
  for (const SRow& row : rows) {
    // Called directly so each row starts from a fresh application and fresh components; gtest
    // still calls TearDown once more after the test.
    TearDown();
    SetUp();
    row.withhold(*this);
    testsupport::CNoticeCapture capture;
    EXPECT_EQ(m_app->CreatePlugin(), -1) << row.name;
    for (const std::string& error : capture.Errors())
      EXPECT_EQ(error, "3DAFAファイルの読み込みに失敗しました") << row.name;
    auto lock = m_app->LockPluginsShared();
    EXPECT_EQ(m_app->GetPluginCount(), 0) << row.name;
  }
  EXPECT_EQ(CApp(nullptr).CreatePlugin(), -1);
}

TEST_F(App3D, EarlierStepsStayAfterALaterFailure) {
  m_supplier.manager = nullptr;
  EXPECT_EQ(Create(), -1);
  EXPECT_EQ(m_app->GetGraphEngine(), m_engine.Get());
  EXPECT_NE(m_app->GetResourceManager(), nullptr);
  EXPECT_EQ(marmot::GetModelEngine()->GetModelCount(), 1u);
  // Services obtained before the missing manager stopped creation are kept, so the retry makes no
  // new graph-engine request and the count stays 1.
  m_supplier.manager = &m_manager;
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(m_engineRequests, 1);
}

TEST_F(App3D, MissingArchiveIsAnEmptyOneWithoutAMessage) {
  testsupport::CNoticeCapture capture;
  // With no 3D.afa file the resource manager gets an empty archive rather than none, and no
  // notice; a data-file test then answers false.
  EXPECT_EQ(m_app->CreatePlugin(), 0);
  EXPECT_TRUE(capture.Errors().empty());
  ASSERT_NE(m_app->GetResourceManager(), nullptr);
  IAFAFile* archive = m_app->GetResourceManager()->GetArchive();
  ASSERT_NE(archive, nullptr) << "the number's empty archive";
  EXPECT_EQ(archive->GetEntryCount(), 0);
  EXPECT_FALSE(m_app->ExistsDataFile("chara\\hero", 2));
}

TEST_F(App3D, AnArchiveThatDoesNotOpenIsReportedAndTheManagerWorksWithoutOne) {
  m_game.WriteFile("3D.afa", "not an archive at all");
  testsupport::CNoticeCapture capture;
  // An archive that does not open gives exactly one notice, yet creation succeeds and the manager
  // holds a null archive.
  EXPECT_EQ(m_app->CreatePlugin(), 0);
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"3DAFAファイルの読み込みに失敗しました"});
  ASSERT_NE(m_app->GetResourceManager(), nullptr);
  EXPECT_EQ(m_app->GetResourceManager()->GetArchive(), nullptr);
}

TEST_F(App3D, MissingArchiveLeavesTheLooseFolderServingInDebugMode) {
  // Debug mode lets the loose DebugData folder serve files when no archive exists; creation
  // reports nothing.
  m_debugMode.debug = true;
  m_game.WriteFile("DebugData/01_First/3D/chara/hero/hero.pol", "pol");
  m_game.WriteFile("DebugData/01_First/3D/fx/tree/tree.png", "png");
  m_game.WriteFile("DebugData/01_First/3D/light/sun", "litp");
  m_game.WriteFile("DebugData/01_First/3D/fx/fire/fire.txtex",
                   sealdefinitionwriter::CDefinitionText().Line("ループ開始フレーム = 5").Build());
  {
    testsupport::CNoticeCapture capture;
    EXPECT_EQ(m_app->CreatePlugin(), 0);
    EXPECT_TRUE(capture.Errors().empty());
  }
  struct SRow {
    const char* name;
    int32_t kind;
    bool exists;
  };
  // Only hero.pol sits in the hero folder, and kinds 1, 2, 10 and 11 find it while 0, 3 and 5 do
  // not. Kind 3 finds the .png, kind 4 a file with no extension, and kind 8 the .txtex. Names
  // match regardless of case.
  const SRow rows[] = {
      {"chara\\hero", 1, true},  {"chara\\hero", 2, true},   {"chara\\hero", 10, true},
      {"chara\\hero", 11, true}, {"chara\\hero", 3, false},  {"chara\\hero", 5, false},
      {"chara\\hero", 0, false}, {"fx\\tree", 3, true},      {"light\\sun", 4, true},
      {"light\\moon", 4, false}, {"fx\\fire", 8, true},      {"fx\\fire", 1, false},
      {"CHARA\\HERO", 1, true},  {"chara\\villain", 1, false},
  };
  for (const SRow& row : rows)
    EXPECT_EQ(m_app->ExistsDataFile(row.name, row.kind), row.exists) << row.name << " kind " << row.kind;
}

TEST_F(App3D, ArchiveServesPackedFilesWithoutAMessage) {
  afawriter::CAFAWriter writer;
  writer.Add("chara\\hero\\hero.pol.zlb", "packed");
  ASSERT_TRUE(writer.WriteFile(m_game.HostPath() + "/3D.afa"));
  testsupport::CNoticeCapture capture;
  EXPECT_EQ(m_app->CreatePlugin(), 0);
  EXPECT_TRUE(capture.Errors().empty());
  // The entry carries the .zlb suffix yet is found for kind 2 under its folder name; a CApp that
  // never created a plug-in has no resources and answers false.
  EXPECT_TRUE(m_app->ExistsDataFile("chara\\hero", 2));
  EXPECT_FALSE(m_app->ExistsDataFile("chara\\prop", 2));
  EXPECT_FALSE(CApp(&m_supplier).ExistsDataFile("chara\\hero", 2)) << "no resources";
}

TEST_F(App3D, TheLibraryFindsTheComponentsScenesWhileItRuns) {
  ASSERT_TRUE(sealengine::CreateComponent(&m_supplier));
  {
    testsupport::CNoticeCapture discard;
    ASSERT_EQ(sealengine::GetApp()->CreatePlugin(), 0);
  }
  // The library's global lookups go through the component's application. Scene 0 is the one the
  // app created, and out-of-range numbers give null; after DestroyComponent every lookup is empty.
  EXPECT_EQ(sealengine::GetSealSceneCount(), 1);
  ASSERT_NE(sealengine::FindSealScene(0), nullptr);
  EXPECT_EQ(sealengine::FindSealScene(0), sealengine::GetApp()->FindScene(0));
  EXPECT_EQ(sealengine::FindSealScene(1), nullptr);
  EXPECT_EQ(sealengine::FindSealScene(-1), nullptr);
  EXPECT_EQ(sealengine::FindSealInstance(0, 0), nullptr) << "no instance made yet";
  EXPECT_EQ(sealengine::GetSealResourceManager(), sealengine::GetApp()->GetResourceManager());
  sealengine::DestroyComponent();
  EXPECT_EQ(sealengine::GetSealEngineScenes(), nullptr);
  EXPECT_EQ(sealengine::FindSealScene(0), nullptr);
  EXPECT_EQ(sealengine::GetSealSceneCount(), 0);
}

TEST_F(App3D, BindingGoesThroughTheManagerAndKeepsTheNumber) {
  ASSERT_EQ(Create(), 0);
  EXPECT_TRUE(m_app->BindPlugin(0, 5));
  EXPECT_TRUE(m_app->BindPlugin(0, 7));
  EXPECT_TRUE(m_app->UnbindPlugin(0));
  // Each bind first detaches the number held before, so the first bind detaches -1. Unbinding
  // detaches 7 but keeps it as the bound number, so releasing detaches 7 again before releasing
  // the plug-in from its parts.
  EXPECT_EQ(m_manager.calls, (std::vector<std::string>{"detach -1", "attach 5", "detach 5", "attach 7", "detach 7"}));
  EXPECT_EQ(m_app->GetPlugin(0)->GetBoundPartsNumber(), 7) << "unbinding keeps the number";

  m_manager.calls.clear();
  EXPECT_TRUE(m_app->ReleasePlugin(0));
  EXPECT_EQ(m_manager.calls, (std::vector<std::string>{"detach 7", "release"}));
}

TEST_F(App3D, BadPluginNumbersAnswerNeutrally) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Create(), 1);
  ASSERT_TRUE(m_app->ReleasePlugin(1));
  m_manager.calls.clear();
  // Negative numbers, the empty slot 1 and numbers past the table answer false or null and reach
  // neither the manager nor the engine.
  for (int32_t bad : {-1, 1, 2, 100}) {
    EXPECT_FALSE(m_app->BindPlugin(bad, 3)) << bad;
    EXPECT_FALSE(m_app->UnbindPlugin(bad)) << bad;
    EXPECT_FALSE(m_app->SetDrawMode(bad, 1)) << bad;
    EXPECT_EQ(m_app->FindScene(bad), nullptr) << bad;
    EXPECT_EQ(m_app->GetInstance(bad, 0), nullptr) << bad;
    EXPECT_TRUE(m_app->GetPlugin(bad).IsNull()) << bad;
  }
  // ReleasePlugin answers false only out of range, -1 and 2 past the two slots, while the empty
  // slot inside the table still succeeds.
  EXPECT_FALSE(m_app->ReleasePlugin(-1));
  EXPECT_FALSE(m_app->ReleasePlugin(2));
  EXPECT_TRUE(m_app->ReleasePlugin(1)) << "an empty slot inside the table";
  EXPECT_TRUE(m_manager.calls.empty());
  EXPECT_TRUE(m_engine->calls.empty());
}

TEST_F(App3D, DrawModesRegisterOnceAndBindOrUnbindEveryPlugin) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Create(), 1);
  m_app->BindPlugin(0, 10);
  m_manager.calls.clear();

  // The first positive mode registers with the graph engine, Initialize then AddPlugin. Because
  // the scene's old mode was 0, it also rebinds every plug-in: 0 to parts 10 and 1 still at -1.
  EXPECT_TRUE(m_app->SetDrawMode(0, 1));
  EXPECT_EQ(m_engine->calls, (std::vector<std::string>{"Initialize", "AddPlugin"}));
  EXPECT_EQ(m_manager.calls, (std::vector<std::string>{"attach 10", "attach -1"}));
  EXPECT_EQ(m_app->FindScene(0)->GetDrawMode(), 1);
  EXPECT_NE(m_app->FindScene(0)->GetRenderer(), nullptr);

  // A second registration (another scene switched on) answers true; the
  // old mode of that scene was 0, so every plug-in is bound again.
  m_manager.calls.clear();
  m_engine->calls.clear();
  // Registration is already done, so a failing AddPlugin does not change the answer.
  m_engine->failing.insert("AddPlugin");
  EXPECT_TRUE(m_app->SetDrawMode(1, 2));
  EXPECT_EQ(m_app->FindScene(1)->GetDrawMode(), 2);
  EXPECT_EQ(m_manager.calls, (std::vector<std::string>{"attach 10", "attach -1"}));

  // A positive mode over a positive one binds nothing.
  m_manager.calls.clear();
  EXPECT_TRUE(m_app->SetDrawMode(1, 3));
  EXPECT_TRUE(m_manager.calls.empty());

  // Mode 0 on one plug-in unbinds both.
  EXPECT_TRUE(m_app->SetDrawMode(1, 0));
  EXPECT_EQ(m_manager.calls, (std::vector<std::string>{"detach 10", "detach -1"}));
  // Mode 0 drops that scene's renderer while scene 0 keeps mode 1.
  EXPECT_EQ(m_app->FindScene(1)->GetRenderer(), nullptr);
  EXPECT_EQ(m_app->FindScene(0)->GetDrawMode(), 1);
}

TEST_F(App3D, FailedRegistrationIsReportedAndLeavesTheModel) {
  ASSERT_EQ(Create(), 0);
  m_engine->failing.insert("Initialize");
  testsupport::CNoticeCapture capture;
  // SetDrawMode still answers true when registration fails. The failure shows only as the notice,
  // a mode left at 0 and no binding calls.
  EXPECT_TRUE(m_app->SetDrawMode(0, 1));
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"描画モードの切り替えに失敗しました"});
  EXPECT_EQ(m_app->FindScene(0)->GetDrawMode(), 0);
  EXPECT_TRUE(m_manager.calls.empty());

  // Without a graph engine (after a detach) registration fails too.
  m_app->Detach();
  EXPECT_FALSE(m_app->RegisterWithGraphEngine());
}

TEST_F(App3D, DetachDropsDeviceObjectsAndTheNextCreationAsksForTheEngineAgain) {
  int deviceReleases = 0;
  // Does nothing but count ReleaseDeviceObjects; installed through the factory so each scene
  // switched to mode 1 gets one.
  struct CCountingRenderer final : sealengine::CRenderer {
    explicit CCountingRenderer(int& releases) : m_releases(releases) {}
    void SetThreadedViewBuilding(bool) override {}
    bool Init(sealengine::CScene&, IGraphEngine*) override { return true; }
    bool BuildViews(sealengine::CInstanceList&, int32_t, thread::CWorkerQueue*, sealengine::CGameTextureCache*,
                    sealengine::CResourceManager*) override {
      return true;
    }
    bool Render() override { return true; }
    void ReleaseDeviceObjects() override { ++m_releases; }
    bool AreViewsLoading() const override { return false; }
    bool IsWorkPending() const override { return false; }
    bool ViewsMatchInstances(const sealengine::CInstanceList&) const override { return true; }
    int& m_releases;
  };
  sealengine::SetRendererFactory([&] { return std::make_unique<CCountingRenderer>(deviceReleases); });
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Create(), 1);
  m_app->SetDrawMode(0, 1);
  m_app->SetDrawMode(1, 1);
  m_engine->calls.clear();

  // Each of the two renderers frees its device objects once. The scenes keep their renderers but
  // lose the engine, and the application unregisters with a single RemovePlugin.
  static_cast<IGraphPlugin*>(m_app.get())->Detach();
  EXPECT_EQ(deviceReleases, 2);
  EXPECT_NE(m_app->FindScene(0)->GetRenderer(), nullptr) << "the scenes keep their renderers";
  EXPECT_EQ(m_app->FindScene(0)->GetGraphEngine(), nullptr);
  EXPECT_EQ(m_app->GetGraphEngine(), nullptr);
  EXPECT_EQ(m_engine->calls, std::vector<std::string>{"RemovePlugin"});

  // With the engine dropped, the next creation requests it again, so the count reaches 2.
  EXPECT_EQ(Create(), 2);
  EXPECT_EQ(m_engineRequests, 2);
}

TEST_F(App3D, GraphPluginStepsDrawNothingAndTheApplicationIsNotCounted) {
  IGraphPlugin* plugin = m_app.get();
  // As a graph plug-in the application prepares and draws without work, reports inactive and keeps
  // fixed counts of 1.
  EXPECT_TRUE(plugin->Prepare());
  EXPECT_TRUE(plugin->Draw());
  EXPECT_FALSE(plugin->IsActive());
  EXPECT_EQ(plugin->AddRef(), 1);
  EXPECT_EQ(plugin->Release(), 1);
}

TEST_F(App3D, TheScriptsUpdateStepsEveryScene) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Create(), 1);
  ASSERT_EQ(Create(), 2);
  m_app->ReleasePlugin(1);
  hllharness::CHLLHarness harness;
  std::vector<qeb43vm::CHLLArg> args;
  // The dispatcher call with function 0 returns 1. Calls at 1000 and 1030 give every live scene an
  // elapsed 30, while the released slot 1 is skipped.
  m_timer.time = 1000;
  EXPECT_EQ(harness.Call(marmot::MarmotModelEngineDispatcher, 0, args).GetValue(), 1);
  m_timer.time = 1030;
  EXPECT_EQ(harness.Call(marmot::MarmotModelEngineDispatcher, 0, args).GetValue(), 1);
  EXPECT_EQ(m_app->FindScene(0)->GetElapsed(), 30);
  EXPECT_EQ(m_app->FindScene(2)->GetElapsed(), 30);
}

TEST_F(App3D, ShutdownLeavesAPluginStillHeldElsewhereEmptyAndHarmless) {
  ASSERT_EQ(Create(), 0);
  ASSERT_EQ(Create(), 1);
  m_app->BindPlugin(0, 4);
  m_app->SetDrawMode(0, 1);
  sealengine::CScene* scene = m_app->FindScene(1);
  // Scene 1 gets an instance so Shutdown has something to clear from a plug-in that kept still
  // references.
  scene->GetInstances().CreateInstance(&scene->GetDetectMaps());
  common::CInterfacePtr<sealengine::CPlugin> kept = m_app->GetPlugin(1);
  m_manager.calls.clear();
  m_engine->calls.clear();

  m_app->Shutdown();
  // Shutdown detaches and releases each plug-in in slot order: 0 bound to 4, then 1 never bound at
  // -1. It then unregisters from both engines and drops the resource manager, after which creation
  // fails.
  EXPECT_EQ(m_manager.calls, (std::vector<std::string>{"detach 4", "release", "detach -1", "release"}));
  EXPECT_TRUE(m_manager.held.empty());
  EXPECT_EQ(m_engine->calls, std::vector<std::string>{"RemovePlugin"});
  EXPECT_EQ(marmot::GetModelEngine()->GetModelCount(), 0u);
  EXPECT_EQ(m_app->GetResourceManager(), nullptr);
  EXPECT_EQ(m_app->CreatePlugin(), -1);
  {
    auto lock = m_app->LockPluginsShared();
    EXPECT_EQ(m_app->GetPluginCount(), 0);
  }
  m_app.reset();
  // The plug-in outlives the application: its scene points at nothing the
  // application owned.
  EXPECT_EQ(kept->GetScene().GetInstances().GetSlotCount(), 0);
  EXPECT_TRUE(kept->Build());
  EXPECT_TRUE(kept->Draw());
  EXPECT_TRUE(kept->GetScene().BuildModel());
  // Releasing kept here ends the plug-in only after the application is gone.
  kept.Release();
}

TEST_F(App3D, ComponentKeepsOneGlobalApplication) {
  EXPECT_EQ(sealengine::GetApp(), nullptr);
  ASSERT_TRUE(sealengine::CreateComponent(&m_supplier));
  CApp* first = sealengine::GetApp();
  ASSERT_NE(first, nullptr);
  {
    testsupport::CNoticeCapture discard;
    EXPECT_EQ(first->CreatePlugin(), 0);
  }
  // A second CreateComponent replaces the application. The old one unregisters its model, so the
  // count drops to 0, and the component exists until DestroyComponent.
  ASSERT_TRUE(sealengine::CreateComponent(&m_supplier));
  EXPECT_TRUE(sealengine::ComponentExists());
  EXPECT_EQ(marmot::GetModelEngine()->GetModelCount(), 0u) << "the old application unregistered";
  sealengine::DestroyComponent();
  EXPECT_EQ(sealengine::GetApp(), nullptr);
  EXPECT_FALSE(sealengine::ComponentExists());
}

}  // namespace apptest
