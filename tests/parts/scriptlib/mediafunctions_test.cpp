// "PartsEngine" 3D layer and movie functions through the dispatcher: the
// answers without a 3D scene or a player, a recording scene binding its
// plug-in through the engine's draw plug-in manager, and a written movie
// created, stopped at a time, rewound and released on a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/sjis.h"
#include "interfaces/idrawd3dpluginmanager.h"
#include "movie/apegplayer.h"
#include "parts/core/partsview.h"
#include "parts/sprites/moviesprite.h"
#include "tests/parts/scriptlib/mediaengine.h"
#include "tests/parts/sprites/layer3dtestsupport.h"
#include "tests/support/notices.h"

namespace partstest {
namespace {

using namespace partsengine;

// Adds a written movie to the MediaEngineTest engine, so each test also has a readable file at
// moviePath besides the base's folder, manual clock and dispatcher.
class MediaFunctionsTest : public MediaEngineTest {
protected:
  void SetUp() override {
    MediaEngineTest::SetUp();
    // Three pictures at times 0, 100 and 50, with 150 passed last as the length;
    // GetPartsMovieLength later answers that 150.
    moviePath = WriteMovie("movie.apg", {{'I', 0, 40, true}, {'P', 100, 70}, {'B', 50, 60}}, 150);
  }

  // Written again for every test by SetUp, and passed to CreateMovie by the tests that need a
  // player.
  std::string moviePath;
};

TEST_F(MediaFunctionsTest, WithoutA3DSceneCreateFailsWithItsLine) {
  testsupport::CNoticeCapture notices;
  // The failed create still leaves slot 10/1 behind as a 3D layer sprite with no plug-in. That is
  // why the type reads kSpriteType3DLayer, the id reads -1 and the release answers 1.
  EXPECT_EQ(Int("CreateParts3DLayer", h.Args().Int(10).Int(1)), 0);
  EXPECT_TRUE(notices.Saw(SJIS("【３Ｄレイヤパーツ】プラグインの作成に失敗しました。")));
  EXPECT_EQ(Int("GetPartsType", h.Args().Int(10).Int(1)), kSpriteType3DLayer);
  EXPECT_EQ(Int("GetParts3DLayerPluginId", h.Args().Int(10).Int(1)), -1);
  EXPECT_EQ(Int("ReleaseParts3DLayer", h.Args().Int(10).Int(1)), 1);
  // No parts, no slot.
  for (const auto& [parts, state] : {std::pair{0, 1}, std::pair{10, 4}}) {
    // The id answers -1 here as it does for a slot without a plug-in, so only the release's 0
    // tells a missing slot apart from the failed layer above.
    EXPECT_EQ(Int("GetParts3DLayerPluginId", h.Args().Int(parts).Int(state)), -1);
    EXPECT_EQ(Int("ReleaseParts3DLayer", h.Args().Int(parts).Int(state)), 0);
  }
}

TEST_F(MediaFunctionsTest, TheScenesPluginIsAttachedThroughTheEnginesManager) {
  layer3dtest::CRecordingScene scene;
  layer3dtest::CRecordingPlugin plugin;
  common::CInterfacePtr<IDrawD3DPluginManager> manager(Engine().GetDrawPluginManager(), common::AdoptRef);
  // The bind callback hands the test's plug-in to the engine's own manager, which is what makes
  // the sprite's drawPlugin equal &plugin below.
  scene.onBind = [&](int32_t, int32_t number) { return manager->AttachPlugin(number, &plugin); };

  EXPECT_EQ(Int("CreateParts3DLayer", h.Args().Int(20).Int(1)), 1);
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"create", "bind 0 20"}));
  EXPECT_EQ(Int("GetParts3DLayerPluginId", h.Args().Int(20).Int(1)), 0);
  ASSERT_NE(EngineSprite(20, 1), nullptr);
  EXPECT_EQ(EngineSprite(20, 1)->drawPlugin.Get(), &plugin);

  // The parts' update builds the plug-in.
  Stack().GetPartsView(20)->GetLLParts()->GetSlot(1)->ClearDirty();
  EXPECT_EQ(plugin.builds, 1);

  // Releasing goes back through the scene: the id turns to -1, the engine sprite is gone and the
  // scene holds no live plug-in.
  EXPECT_EQ(Int("ReleaseParts3DLayer", h.Args().Int(20).Int(1)), 1);
  EXPECT_EQ(Int("GetParts3DLayerPluginId", h.Args().Int(20).Int(1)), -1);
  EXPECT_EQ(EngineSprite(20, 1), nullptr);
  EXPECT_TRUE(scene.live.empty());

  // A layer outside the normal state gets no plug-in attached.
  EXPECT_EQ(Int("CreateParts3DLayer", h.Args().Int(21).Int(2)), 1);
  ASSERT_NE(EngineSprite(21, 2), nullptr);
  EXPECT_EQ(EngineSprite(21, 2)->drawPlugin.Get(), nullptr);
  Call("RemoveParts", h.Args().Int(21));
  EXPECT_TRUE(scene.live.empty()) << "removing the parts releases its plug-in";
}

TEST_F(MediaFunctionsTest, WithoutAPlayerPlaybackAnswersItsEmptyValues) {
  for (const auto& [parts, state] : {std::pair{30, 1}, std::pair{0, 1}, std::pair{30, 5}}) {
    const std::string what = std::to_string(parts) + "/" + std::to_string(state);
    EXPECT_EQ(Int("PlayPartsMovie", h.Args().Int(parts).Int(0).Int(state)), 0) << what;
    EXPECT_EQ(Int("ResetPartsMovieToTime", h.Args().Int(parts).Int(0).Int(state)), 0) << what;
    EXPECT_EQ(Int("IsPartsMovieFinished", h.Args().Int(parts).Int(state)), 1) << what;
    EXPECT_EQ(Int("GetPartsMovieLength", h.Args().Int(parts).Int(state)), 0) << what;
    EXPECT_EQ(Int("GetPartsMovieTime", h.Args().Int(parts).Int(state)), 0) << what;
  }
  // After the calls above, parts 30 slot 1 holds a movie sprite with no player, which the type and
  // a release answering 1 show.
  EXPECT_EQ(Int("GetPartsType", h.Args().Int(30).Int(1)), kSpriteTypeMovie);
  EXPECT_EQ(Int("ReleasePartsMovie", h.Args().Int(30).Int(1)), 1);

  testsupport::CNoticeCapture notices;
  // The file was never written, so the player cannot be made. The slot then answers finished, like
  // one without a player.
  EXPECT_FALSE(CreateMovie(30, m_folder.Path("gone.apg")));
  EXPECT_TRUE(notices.Saw(SJIS("【ムービーパーツ】プレイヤーの作成に失敗しました。")));
  EXPECT_EQ(Int("IsPartsMovieFinished", h.Args().Int(30).Int(1)), 1);
}

// Time moves only through m_clock.Advance, so every time read here is exact.
TEST_F(MediaFunctionsTest, AMovieIsCreatedStoppedAtATimeRewoundAndReleased) {
  ASSERT_TRUE(CreateMovie(40, moviePath));
  // The sprite and player are kept so the test can show that a second create with the same path
  // keeps this player and that release clears it.
  CMovieSprite* sprite = Stack().GetPartsView(40)->GetMovieSprite(1);
  apeg::CApegPlayer* player = sprite->Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(Int("GetPartsMovieLength", h.Args().Int(40).Int(1)), 150);
  EXPECT_EQ(Int("GetPartsWidth", h.Args().Int(40).Int(1)), 32);

  // Played from 0 and advanced 80, the time reads 80. That is below the length of 150, so the
  // movie is not finished.
  EXPECT_EQ(Int("PlayPartsMovie", h.Args().Int(40).Int(0).Int(1)), 1);
  m_clock.Advance(80);
  EXPECT_EQ(Int("GetPartsMovieTime", h.Args().Int(40).Int(1)), 80);
  EXPECT_EQ(Int("IsPartsMovieFinished", h.Args().Int(40).Int(1)), 0);

  // The same file again: rewound, not reopened.
  ASSERT_TRUE(CreateMovie(40, moviePath));
  EXPECT_EQ(sprite->Player(), player);
  EXPECT_EQ(Int("GetPartsMovieTime", h.Args().Int(40).Int(1)), 0);

  // Resetting to 120 stops there: after 500 more the time still reads 120, below 150, so the movie
  // is not finished.
  EXPECT_EQ(Int("ResetPartsMovieToTime", h.Args().Int(40).Int(120).Int(1)), 1);
  m_clock.Advance(500);
  EXPECT_EQ(Int("GetPartsMovieTime", h.Args().Int(40).Int(1)), 120) << "stopped at the time";
  EXPECT_EQ(Int("IsPartsMovieFinished", h.Args().Int(40).Int(1)), 0);

  // Played from 140 and advanced 20, the movie reaches 160, past its length of 150, and so it is
  // finished.
  EXPECT_EQ(Int("PlayPartsMovie", h.Args().Int(40).Int(140).Int(1)), 1);
  m_clock.Advance(20);
  EXPECT_EQ(Int("IsPartsMovieFinished", h.Args().Int(40).Int(1)), 1);

  // Release drops the player and the file name, so the length reads 0 as with no player.
  EXPECT_EQ(Int("ReleasePartsMovie", h.Args().Int(40).Int(1)), 1);
  EXPECT_EQ(sprite->Player(), nullptr);
  EXPECT_EQ(sprite->GetFileName(), "");
  EXPECT_EQ(Int("GetPartsMovieLength", h.Args().Int(40).Int(1)), 0);
}

}  // namespace
}  // namespace partstest
