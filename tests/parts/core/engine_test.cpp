// The parts engine: its start and each failure's message, the finaliser,
// the order of the scenes' sprites, the draw plug-in manager, the busy test
// of the construction worker, the tool's texture dump and the thumbnail's
// refusals.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/thread.h"
#include "base/workerqueue.h"
#include "exdata/mainexfile.h"
#include "media/archive/afacomponent.h"
#include "media/surface/graphcomponent.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/partsview.h"
#include "system/mainsystem/services.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/afawriter.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/notices.h"
#include "tests/support/tempfolder.h"

namespace {

using namespace partsengine;

// Each test gets a fresh engine over a fake main system. SetUp creates the archive factory and
// main EX components, points the game folder at a temporary folder, serves the callback list and
// the path service, and installs the fake system before the engine is built. TearDown undoes these
// steps in reverse order.
class EngineStartTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(afafactory::CreateComponent());
    ASSERT_TRUE(mainexfile::CreateComponent());
    // The game folder is handed over with a trailing backslash, as a folder path ending in its
    // separator.
    system.paths.gameFolder = game.EnginePath() + "\\";
    system.Serve<ISetCallback>(&callbacks);
    system.Serve<IQeb4xPath>(&system.paths);
    mainsystem::SetMainSystem(&system);
    engine = std::make_unique<CGUIEngine>();
  }
  void TearDown() override {
    // Clearing the callback list runs any finaliser the engine registered, as the finaliser tests
    // show. It therefore comes while the engine still exists.
    callbacks.Clear();
    engine.reset();
    // A debug start turns debug names on, so they are turned off here to keep one test's setting
    // out of the next.
    SetDebugNamesEnabled(false);
    mainsystem::SetMainSystem(nullptr);
    mainexfile::DestroyComponent();
    afafactory::DestroyComponent();
  }

  testsupport::CTempSaveFolder game;
  testsupport::CFakeMainSystem system{testsupport::CFakeMainSystem::kWithSettings};
  mainsystem::CSetCallback callbacks;
  std::unique_ptr<CGUIEngine> engine;
};

// Every case rebuilds the fixture, removes one thing the start needs, and expects Init to fail
// with exactly the listed error notices and no finaliser registered. A missing callback list fails
// without any message.
TEST_F(EngineStartTest, EachFailingStepShowsItsMessage) {
  struct SCase {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> errors;
  };
  const SCase cases[] = {
      {"no archive factory", [] { afafactory::DestroyComponent(); }, {"フラットエンジンの初期化に失敗しました"}},
      {"no game folder", [this] { system.Withhold<IQeb4xPath>(); }, {"アクティビティエンジンの初期化に失敗しました"}},
      {"no main EX data", [] { mainexfile::DestroyComponent(); }, {"モーションデータの初期化に失敗しました"}},
      {"no callback list", [this] { system.Withhold<ISetCallback>(); }, {}},
  };
  for (const SCase& c : cases) {
    // TearDown then SetUp gives each case fresh components and a fresh engine. The first TearDown
    // undoes the fixture's own SetUp.
    TearDown();
    SetUp();
    c.arrange();
    testsupport::CNoticeCapture notices;
    EXPECT_FALSE(engine->Init(&system)) << c.what;
    EXPECT_EQ(notices.Errors(), c.errors) << c.what;
    EXPECT_EQ(callbacks.Count(), 0u) << c.what;
  }
}

// With debug mode on and no archive files in the game folder, the start still succeeds without
// errors and registers exactly one callback. It also gives the main and sub-scene layer parts
// their debug comments.
TEST_F(EngineStartTest, AStartWithoutArchivesRegistersTheFinaliserAndNamesTheLayers) {
  system.debugMode.debug = true;
  testsupport::CNoticeCapture notices;
  ASSERT_TRUE(engine->Init(&system));
  EXPECT_TRUE(notices.Errors().empty());
  EXPECT_EQ(callbacks.Count(), 1u);
  EXPECT_TRUE(engine->GetDebugNames());
  CGUIController* base = engine->MainStack().GetBaseController();
  EXPECT_EQ(base->GetRoot()->Model().comment, SJIS("[Orvo] レイヤルートパーツ"));
  EXPECT_EQ(base->GetAuxiliary()->Model().comment, SJIS("[Orvo] レイヤ補助パーツ"));
  EXPECT_EQ(engine->SubScene().Stack().GetBaseController()->GetRoot()->Model().comment,
            SJIS("[Orvo] レイヤルートパーツ"));
  // Even without an archive file the activity file manager has an archive, and here it has no
  // entries.
  EXPECT_EQ(engine->ActivityFileManager().GetArchive()->Exists("a.pact"), false);
}

TEST_F(EngineStartTest, TheActivityArchiveOpensAsNumberFour) {
  // Writes a one-entry AFA file into the game folder under the name the engine looks for; the
  // start must then find the entry.
  ASSERT_TRUE(afawriter::CAFAWriter(3).Add("title.pact", std::string("x")).WriteFile(game.At("codePact.afa")));
  ASSERT_TRUE(engine->Init(&system));
  ASSERT_NE(engine->ActivityFileManager().GetArchive(), nullptr);
  EXPECT_TRUE(engine->ActivityFileManager().GetArchive()->Exists("title.pact"));
}

// Clearing the callback list stands for the end of a script run and runs the finaliser. It empties
// the main stack and its message queue, drops the sub-scene's parts, and leaves the sub-scene with
// a new base controller.
TEST_F(EngineStartTest, TheFinaliserEmptiesTheMainSceneOnceAndRenewsTheSubScene) {
  ASSERT_TRUE(engine->Init(&system));
  // GetComponent makes the parts when it does not exist yet, so this creates parts 5.
  engine->GetComponent(5);
  engine->SubScene().Stack().GetOrCreateComponent(6);
  SChangedEventArgs changed;
  // A changed event on parts 5 puts exactly one message on the main scene's queue, which the
  // finaliser must then discard.
  engine->GetComponent(5)->OnEvent(nullptr, changed);
  ASSERT_EQ(engine->MainScene().Messages().Queue().size(), 1u);
  callbacks.Clear();  // the end of the script run
  EXPECT_TRUE(engine->IsFinalized());
  EXPECT_EQ(engine->MainStack().Registry().GetComponentCount(), 0);
  EXPECT_EQ(engine->MainStack().GetBaseController(), nullptr);
  EXPECT_EQ(engine->MainStack().GetPushedCount(), 0u);
  EXPECT_TRUE(engine->MainScene().Messages().Queue().empty());
  EXPECT_EQ(engine->FindSubSceneComponent(6), nullptr);
  EXPECT_NE(engine->SubScene().Stack().GetBaseController(), nullptr);
  // A second finalise does nothing.
  engine->GetComponent(7);
  // Parts 7 is made after the finaliser ran, so its survival shows the second Finalize changed
  // nothing.
  engine->Finalize();
  EXPECT_NE(engine->FindComponent(7), nullptr);
}

// The engine is destroyed before the callback list is cleared. The finaliser must then do nothing,
// and the list ends up empty.
TEST_F(EngineStartTest, TheFinaliserOutlivesAnEngineThatWentFirst) {
  ASSERT_TRUE(engine->Init(&system));
  engine.reset();
  callbacks.Clear();  // finalises nothing, reads nothing freed
  EXPECT_EQ(callbacks.Count(), 0u);
}

// Script numbers start at 1, and a released number is handed out again before a new one.
TEST_F(EngineStartTest, NumbersAndPlugins) {
  EXPECT_EQ(engine->AllocateScriptNumber(), 1);
  EXPECT_EQ(engine->AllocateScriptNumber(), 2);
  engine->ReleaseScriptNumber(1);
  EXPECT_EQ(engine->AllocateScriptNumber(), 1);

  IDrawD3DPluginManager* manager = engine->GetDrawPluginManager();
  // Attaching to a parts number that does not exist fails and must not create the parts.
  EXPECT_FALSE(manager->AttachPlugin(40, nullptr));  // no parts: nothing made
  EXPECT_EQ(engine->FindComponent(40), nullptr);
  engine->GetComponent(40);
  // New parts are CG parts, for which attaching and detaching a null plug-in both succeed and
  // leave the type unchanged.
  EXPECT_TRUE(manager->AttachPlugin(40, nullptr));  // a CG parts: nothing to do
  EXPECT_TRUE(manager->DetachPlugin(40, nullptr));
  EXPECT_EQ(engine->GetComponent(40)->GetSpriteType(1), kPartsTypeCG);
  EXPECT_FALSE(manager->ReleasePluginFromParts(nullptr));
  EXPECT_EQ(manager->Release(), 1);
}

TEST_F(EngineStartTest, TheConstructionWorkerIsBusyWhileATaskRuns) {
  thread::CWorkerQueue& queue = engine->SpriteContext().constructionWorker;
  // The worker is started here because the fixture does not start it.
  ASSERT_TRUE(queue.Start());
  EXPECT_FALSE(IsConstructionBusy(engine->SpriteContext()));
  std::atomic<bool> running{false}, release{false};
  // The task spins, yielding, until the test thread sets release. This holds the worker in the
  // middle of a task for as long as the checks need.
  queue.Push(thread::MakeWorkerThread([&] {
    running = true;
    while (!release)
      std::this_thread::yield();
  }));
  ASSERT_TRUE(spritestest::WaitUntil([&] { return running.load(); }));
  // No task is pending once it runs, so the busy result below comes from the running task and not
  // from a queued one.
  EXPECT_EQ(queue.PendingCount(), 0u);
  EXPECT_TRUE(IsConstructionBusy(engine->SpriteContext()));
  EXPECT_TRUE(engine->IsBusy());
  release = true;
  // Waiting for the worker to go idle ensures the task has finished before busy is checked again.
  queue.WaitIdle();
  EXPECT_FALSE(IsConstructionBusy(engine->SpriteContext()));
}

// Parts 9 is made as a button that has not been built yet, so the dump holds state 1 with one
// sprite and no surface, then a zero count for each of states 2 and 3.
TEST_F(EngineStartTest, TheToolsDumpOfAWidgetHasStateOneOnly) {
  engine->MainStack().GetTypedView(9, kPartsTypeButton);
  fileimage::CFileImageMaker dump;
  ASSERT_TRUE(engine->DumpPartsTextures(dump, 9));
  // State 1: the button's face, not built yet (one sprite without a
  // surface); states 2 and 3: nothing.
  fileimage::CFileImageAnalyser reader(dump.GetData(), dump.GetSize());
  // The starting values differ from the expected ones, so a read that did not fill them would show
  // up.
  int32_t version = 0, count = 0, second = -1, third = -1;
  uint8_t hasSurface = 1;
  ASSERT_TRUE(reader.ReadInt32(version) && reader.ReadInt32(count) && reader.ReadU8(hasSurface) &&
              reader.ReadInt32(second) && reader.ReadInt32(third));
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_EQ(std::vector<int32_t>({version, count, hasSurface, second, third}),
            std::vector<int32_t>({kPartsDataVersion, 1, 0, 0, 0}));
  fileimage::CFileImageMaker missing;
  EXPECT_FALSE(engine->DumpPartsTextures(missing, 10));
  // The bounds start at 5 so the check shows the call writes zeros for a missing parts instead of
  // leaving the values alone.
  int32_t top = 5, bottom = 5, left = 5, right = 5;
  engine->GetPartsScreenBounds(10, top, bottom, left, right, 1);
  EXPECT_EQ(std::vector<int32_t>({top, bottom, left, right}), std::vector<int32_t>({0, 0, 0, 0}));
}

// Without the graphics component the thumbnail fails with the graphics library's error. Once the
// component exists, the lack of a view makes it fail with no message and no file.
TEST_F(EngineStartTest, AThumbnailNeedsThePixelEngineAndAView) {
  {
    testsupport::CNoticeCapture notices;
    EXPECT_FALSE(engine->SaveScreenThumbnail(game.EngineAt("a.qnt"), 100));
    EXPECT_EQ(notices.Errors(), (std::vector<std::string>{"グラフィックライブラリの初期化に失敗しました"}));
  }
  ASSERT_TRUE(graph::CreateComponent());
  testsupport::CNoticeCapture notices;
  EXPECT_FALSE(engine->SaveScreenThumbnail(game.EngineAt("a.qnt"), 100));  // no view: no height
  EXPECT_TRUE(notices.Errors().empty());
  EXPECT_FALSE(game.Exists("a.qnt"));
  graph::DestroyComponent();
}

// The scenes' sprites over a recording sprite engine.
class EngineDrawTest : public spritestest::CGTest {
protected:
  // The recording sprite engine is declared first, so it is built before the engine and destroyed
  // after it.
  spritestest::CSpriteEngineRun sprites{kScreenWidth, kScreenHeight};
  CGUIEngine engine;
};

TEST_F(EngineDrawTest, TheSubScenesSpritesComeFirstAndTheDumpHasTheSurfaces) {
  ASSERT_TRUE(sprites.ready);
  // Gives the parts numbered number on the stack a CG and returns the first sprite of its state 1.
  auto show = [](CGUIControllerStack& stack, int32_t number) {
    auto parts = stack.GetOrCreateComponent(number);
    EXPECT_TRUE(parts->GetPartsView()->SetCGName("abc", 1));
    std::vector<std::shared_ptr<chipmunk::CSprite>> list;
    parts->CollectStateSprites(list, 1);
    return list.front();
  };
  auto main = show(engine.MainStack(), 1);
  auto sub = show(engine.SubScene().Stack(), 1);
  engine.Update(16, 16, true, 1.0f, 1.0f);
  // The sub-scene's sprite is pushed before the main scene's, although the main parts was set up
  // first.
  EXPECT_EQ(sprites.Pushed(), (std::vector<std::shared_ptr<chipmunk::CSprite>>{sub, main}));

  // The tool's dump: state 1 shows the 3 x 1 CG, states 2 and 3 nothing.
  fileimage::CFileImageMaker dump;
  // The dump for parts 1 is taken from the main scene, so state 1 holds one sprite with its
  // surface.
  ASSERT_TRUE(engine.DumpPartsTextures(dump, 1));
  fileimage::CFileImageAnalyser reader(dump.GetData(), dump.GetSize());
  int32_t version = 0, count = 0, width = 0, height = 0;
  uint8_t present = 0;
  ASSERT_TRUE(reader.ReadInt32(version) && reader.ReadInt32(count) && reader.ReadU8(present));
  EXPECT_EQ(version, kPartsDataVersion);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(present, 1);
  // The width and height come right after the present flag. Only their product is checked, so
  // either orientation of the 3-pixel CG passes.
  ASSERT_TRUE(reader.ReadInt32(width) && reader.ReadInt32(height));
  EXPECT_EQ(width * height, 3);
  // Three pixels at four bytes each make 12 bytes, read straight after the size.
  std::vector<uint8_t> pixels(12);
  ASSERT_TRUE(reader.ReadBytes(pixels.data(), 12));
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
  // States 2 and 3 each still list one sprite, but with no surface, so no size or pixels follow.
  for (int state = 2; state <= 3; ++state) {
    ASSERT_TRUE(reader.ReadInt32(count) && reader.ReadU8(present));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(present, 0);
  }
  EXPECT_TRUE(reader.IsAtEnd());
}

}  // namespace
