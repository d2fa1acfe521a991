// The 3D layer sprite against a recording 3D scene: creating and releasing
// its plug-in, the failures that keep or drop what they must, the one-byte
// save block, and one notice for a plug-in build that keeps failing.
#include "parts/sprites/layer3dsprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "graphics/sprites/sprite.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/layer3dtestsupport.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/notices.h"
#include "tests/support/spriteblockwriter.h"

namespace spritestest {
namespace {

using layer3dtest::CRecordingPlugin;
using layer3dtest::CRecordingScene;
using partsengine::C3DLayerSprite;
using Calls = std::vector<std::string>;

class Layer3DSprite : public CGTest {};

// Returns the layer's single engine sprite. It returns null when the list does not hold exactly
// one entry, or when that one entry is empty, as it is before Create.
std::shared_ptr<chipmunk::CSprite> EngineSpriteOf(const C3DLayerSprite& layer) {
  partsengine::EngineSpriteList list;
  layer.CollectEngineSprites(list);
  return list.size() == 1 ? list.front() : nullptr;
}

TEST_F(Layer3DSprite, CreateBindsANewPluginToThePartsNumberAndReleaseTakesItBack) {
  CRecordingScene scene;
  {
    C3DLayerSprite layer(100);
    EXPECT_EQ(layer.GetType(), 27);
    // Before Create the id is -1 and there is no sprite.
    EXPECT_EQ(layer.GetPluginId(), -1);
    EXPECT_FALSE(layer.HasSprite());
    EXPECT_EQ(EngineSpriteOf(layer), nullptr) << "one empty entry";

    ASSERT_TRUE(layer.Create());
    // Create asks the scene for a plug-in, then binds that id to the layer's parts number, 100.
    EXPECT_EQ(scene.calls, (Calls{"create", "bind 0 100"}));
    EXPECT_EQ(layer.GetPluginId(), 0);
    ASSERT_TRUE(layer.HasSprite());
    ASSERT_NE(EngineSpriteOf(layer), nullptr);
    // The surface is a 1 by 1 placeholder without alpha, while the layer reports size 0, so no hit
    // test lands on it, with or without the pixel test.
    EXPECT_EQ(layer.Surface().GetWidth(), 1);
    EXPECT_EQ(layer.Surface().GetHeight(), 1);
    EXPECT_FALSE(layer.Surface().HasAlphaMap());
    EXPECT_EQ(layer.GetWidth(), 0);
    EXPECT_EQ(layer.GetHeight(), 0);
    partsengine::SPartsDrawState state = StateAt(0, 0);
    layer.ApplyDrawState(state);
    for (bool pixelTest : {false, true})
      EXPECT_FALSE(layer.HitTest(0, 0, StateAt(0, 0), pixelTest));

    // Created again: the old plug-in goes first.
    scene.calls.clear();
    // Creating again unbinds and releases the old plug-in before making the next one. The
    // recording scene never reuses an id here, so the new id is 1.
    ASSERT_TRUE(layer.Create());
    EXPECT_EQ(scene.calls, (Calls{"unbind 0", "release 0", "create", "bind 1 100"}));
    EXPECT_EQ(layer.GetPluginId(), 1);
    EXPECT_EQ(scene.live, (std::set<int32_t>{1}));

    scene.calls.clear();
    EXPECT_TRUE(layer.Release3DLayer());
    EXPECT_EQ(scene.calls, (Calls{"unbind 1", "release 1"}));
    EXPECT_EQ(layer.GetPluginId(), -1);
    EXPECT_FALSE(layer.HasSprite());
    // With no plug-in left, a second release makes no scene call and still answers true.
    EXPECT_TRUE(layer.Release3DLayer()) << "nothing to release";
    EXPECT_EQ(scene.calls.size(), 2u);

    ASSERT_TRUE(layer.Create());
    scene.calls.clear();
  }
  // Leaving the scope destroys the layer, whose destructor unbinds and releases the live id 2.
  EXPECT_EQ(scene.calls, (Calls{"unbind 2", "release 2"})) << "the destructor releases";
  EXPECT_TRUE(scene.live.empty());
}

TEST_F(Layer3DSprite, EachFailureWritesItsLineAndAnswersFalse) {
  struct SCase {
    const char* what;
    void (*fail)(CRecordingScene&);
    const char* line;
  };
  const SCase createCases[] = {
      {"no plug-in", [](CRecordingScene& s) { s.createFails = true; }, "【３Ｄレイヤパーツ】プラグインの作成に失敗しました。"},
      {"no binding", [](CRecordingScene& s) { s.bindFails = true; }, "【３Ｄレイヤパーツ】プラグインのバインドに失敗しました。"},
  };
  for (const SCase& c : createCases) {
    CRecordingScene scene;
    c.fail(scene);
    testsupport::CNoticeCapture notices;
    C3DLayerSprite layer(7);
    // A failed create or bind answers false, writes its notice line, shows the player nothing and
    // leaves the id at -1.
    EXPECT_FALSE(layer.Create()) << c.what;
    EXPECT_TRUE(notices.Saw(partstest::ToSJIS(c.line))) << c.what;
    EXPECT_TRUE(notices.Errors().empty()) << c.what << ": nothing shown to the player";
    EXPECT_EQ(layer.GetPluginId(), -1) << c.what;
    EXPECT_TRUE(scene.live.empty()) << c.what << ": a plug-in that failed to bind is released at once";
  }

  // Without a 3D scene (a game before the scene exists).
  {
    // The previous recording scene's destructor cleared the layers' scene, so Create fails with
    // the same line as a plug-in that could not be made.
    testsupport::CNoticeCapture notices;
    C3DLayerSprite layer(7);
    EXPECT_FALSE(layer.Create());
    EXPECT_TRUE(notices.Saw(SJIS("【３Ｄレイヤパーツ】プラグインの作成に失敗しました。")));
  }

  // A failed unbind or release keeps the id and the surface; a later
  // Release tries again.
  const SCase releaseCases[] = {
      {"unbind", [](CRecordingScene& s) { s.unbindFails = true; }, "【３Ｄレイヤパーツ】プラグインのアンバインドに失敗しました\n"},
      {"release", [](CRecordingScene& s) { s.releaseFails = true; }, "【３Ｄレイヤパーツ】プラグインの解放に失敗しました\n"},
  };
  for (const SCase& c : releaseCases) {
    CRecordingScene scene;
    C3DLayerSprite layer(7);
    ASSERT_TRUE(layer.Create());
    // The failure is switched on only after a successful Create, so it hits the release path
    // alone.
    c.fail(scene);
    testsupport::CNoticeCapture notices;
    // A failed unbind or release keeps id 0 and the sprite, so the next Release3DLayer can try
    // again.
    EXPECT_FALSE(layer.Release3DLayer()) << c.what;
    EXPECT_TRUE(notices.Saw(partstest::ToSJIS(c.line))) << c.what;
    EXPECT_EQ(layer.GetPluginId(), 0) << c.what;
    EXPECT_TRUE(layer.HasSprite()) << c.what;
    scene.unbindFails = scene.releaseFails = false;
    EXPECT_TRUE(layer.Release3DLayer()) << c.what;
    EXPECT_EQ(layer.GetPluginId(), -1) << c.what;
    EXPECT_TRUE(scene.live.empty()) << c.what;
  }
}

TEST_F(Layer3DSprite, TheBlockIsOneByteThenThePluginState) {
  CRecordingScene scene;
  C3DLayerSprite empty(5);
  fileimage::CFileImageMaker none;
  EXPECT_TRUE(empty.Save(none));
  // Without a plug-in the block is the flag byte 0 alone, and the dump writes nothing at all.
  EXPECT_EQ(none.GetBytes(), spriteblockwriter::Write3DLayerBlock(0, {}));
  std::string dump;
  EXPECT_TRUE(empty.Dump("", dump));
  EXPECT_EQ(dump, "");

  C3DLayerSprite layer(5);
  ASSERT_TRUE(layer.Create());
  // The recording scene saves the int32 it holds for the id, so the block must carry 42 after the
  // flag 1.
  scene.states[0] = 42;
  fileimage::CFileImageMaker saved;
  EXPECT_TRUE(layer.Save(saved));
  const Bytes withState = spriteblockwriter::Write3DLayerBlock(1, {42, 0, 0, 0});
  EXPECT_EQ(saved.GetBytes(), withState);

  scene.calls.clear();
  C3DLayerSprite loaded(9);
  // Cleared first, so the dirty flag seen after the load comes from the load itself.
  loaded.ClearDirty();
  fileimage::CFileImageAnalyser reader(withState.data(), withState.size());
  ASSERT_TRUE(loaded.Load(45, reader, false));
  EXPECT_TRUE(reader.IsAtEnd());
  // The load makes a new plug-in and binds it to the loading layer's number, 9, not the saved 5.
  // It then hands the state bytes to the scene. The id is 1 because id 0 still belongs to the
  // saved layer.
  EXPECT_EQ(scene.calls, (Calls{"create", "bind 1 9", "load 1"}));
  EXPECT_EQ(scene.states[1], 42);
  EXPECT_TRUE(loaded.IsDirty());

  // A block without plug-in releases the loaded one.
  scene.calls.clear();
  fileimage::CFileImageAnalyser zero(none.GetBytes().data(), none.GetBytes().size());
  // A block whose flag is 0 releases the plug-in the layer holds.
  ASSERT_TRUE(loaded.Load(45, zero, false));
  EXPECT_EQ(scene.calls, (Calls{"unbind 1", "release 1"}));
  EXPECT_FALSE(loaded.HasSprite());

  struct SCase {
    const char* what;
    Bytes block;
    bool loadFails;
  };
  // The empty block lacks even the flag. A flag of 1 without its four state bytes fails the
  // scene's read. The last block is whole, but the scene refuses it.
  const SCase bad[] = {
      {"empty", {}, false},
      {"a plug-in without its state", {1}, false},
      {"a state the scene refuses", withState, true},
  };
  for (const SCase& c : bad) {
    scene.loadFails = c.loadFails;
    C3DLayerSprite broken(9);
    fileimage::CFileImageAnalyser r(c.block.data(), c.block.size());
    EXPECT_FALSE(broken.Load(45, r, false)) << c.what;
  }
}

TEST_F(Layer3DSprite, APluginBuildThatKeepsFailingIsReportedOnceUntilOneSucceeds) {
  CRecordingScene scene;
  CRecordingPlugin plugin;
  C3DLayerSprite layer(3);
  // Binding puts the recording plug-in on the layer's engine sprite, so the layer's updates reach
  // its Build.
  scene.onBind = [&](int32_t, int32_t) {
    EngineSpriteOf(layer)->drawPlugin.Reset(&plugin);
    return true;
  };
  ASSERT_TRUE(layer.Create());
  EXPECT_TRUE(layer.IsDirty());
  layer.ClearDirty();
  EXPECT_FALSE(layer.IsDirty());
  EXPECT_EQ(plugin.builds, 1);

  testsupport::CNoticeCapture notices;
  const std::vector<std::string> one{"Direct3Dプラグインのビルドに失敗しました"};
  plugin.buildResult = false;
  // Each ClearDirty builds once more, failing or not, so five frames bring the count to 6.
  for (int frame = 0; frame < 5; ++frame)
    layer.ClearDirty();
  EXPECT_EQ(plugin.builds, 6) << "built on every update";
  // Five failures in a row give a single error notice.
  EXPECT_EQ(notices.Errors(), one);

  plugin.buildResult = true;
  // One successful build ends the run, so the next run of failures is reported once again.
  layer.ClearDirty();
  plugin.buildResult = false;
  notices.Clear();
  for (int frame = 0; frame < 3; ++frame)
    layer.ClearDirty();
  EXPECT_EQ(notices.Errors(), one) << "a new run of failures is reported again";
  layer.Release3DLayer();
}

}  // namespace
}  // namespace spritestest
