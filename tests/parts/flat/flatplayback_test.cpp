// The flat clock and players over writer-made flats, ticked by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/sprites/sprite.h"
#include "parts/flat/flatimagedrawer.h"
#include "tests/parts/flat/flatplaytest.h"

namespace flattest {
namespace {

using partsengine::CFlatData;
using partsengine::CFlatLayer;
using partsengine::kFlatMaxStepsPerTick;

class FlatPlayback : public testing::Test {
protected:
  std::shared_ptr<CFlatData> Flat(const flatwriter::STimeLine& root,
                                  const std::function<std::vector<flatwriter::SEntry>(CFlatWriter&)>& library = {},
                                  const flatwriter::SHeader& header = SmallHeader()) {
    std::shared_ptr<CFlatData> data = decoder.Read(BuildFlat(root, library, header));
    EXPECT_TRUE(data);
    return data;
  }
  // An image "img" and a graphic layer of it over frames 0 .. frames - 1.
  std::shared_ptr<CFlatData> ImageFlat(int32_t frames, std::vector<flatwriter::SLayer> more = {}) {
    flatwriter::STimeLine root;
    root.layers.push_back(GraphicLayer("a", "img", 0, frames));
    for (flatwriter::SLayer& layer : more)
      root.layers.push_back(std::move(layer));
    return Flat(root, [](CFlatWriter& w) {
      return std::vector<flatwriter::SEntry>{w.Image("img", Picture(4, 4)), w.Sound("s1", Text("s1")),
                                             w.Sound("s2", Text("s2"))};
    });
  }

  CRecordingSounds sounds;
  SDecoder decoder;
};

TEST_F(FlatPlayback, PlaysFromFrameZeroToItsLastFrameAndHolds) {
  CPlay play(ImageFlat(5));
  EXPECT_EQ(play.playback.GetLastFrame(), 4);
  // Time given before the first tick is dropped: the first tick shows frame 0.
  play.Tick(3);
  EXPECT_EQ(play.Frame(), 0);
  EXPECT_EQ(play.Layer(0).GetFrame(), 0);
  play.Tick();
  EXPECT_EQ(play.Frame(), 1);
  EXPECT_FALSE(play.playback.IsAtEnd());
  for (int i = 0; i < 10; ++i)
    play.Tick();
  EXPECT_EQ(play.Frame(), 4);
  EXPECT_TRUE(play.playback.IsAtEnd());
}

TEST_F(FlatPlayback, FramesTheDisplaySkippedFireTheirKeysWithoutDrawing) {
  CPlay play(ImageFlat(8, {SoundLayer("snd", "s1", {1, 2, 3})}));
  play.Tick();
  play.Tick(3);
  EXPECT_EQ(play.Frame(), 3);
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"s1", "s1", "s1"}));
  // Only the last of the three steps drew: the drawer saw frame 3 and no other.
  EXPECT_EQ(play.Layer(0).GetDrawer()->GetLastFrame(), 3);
}

TEST_F(FlatPlayback, ScriptJumps) {
  struct SCase {
    const char* what;
    std::vector<flatwriter::SScriptKey> keys;
    int32_t seek;       // a forward seek first (passes keys by)
    int32_t steps;      // ticks after it
    int32_t frame;      // the player's frame then
    int32_t layerFrame; // the frame the layers last saw
    int32_t next;       // the frame after one more tick
  };
  const SCase cases[] = {
      {"a jump to its own frame ends the step", {JumpKey(3, 3)}, 0, 3, 3, 2, 4},
      {"a chain back to a visited frame ends on the frame between", {JumpKey(5, 2), JumpKey(2, 5)}, 4, 1, 2, 4, 3},
      {"a loop never shows its jump frame", {JumpKey(4, 1)}, 0, 4, 1, 1, 2},
  };
  for (const SCase& c : cases) {
    CPlay play(ImageFlat(10, {ScriptLayer(c.keys)}));
    play.Tick();
    if (c.seek > 0) {
      ASSERT_TRUE(play.playback.Seek(c.seek));
      play.Tick();
      ASSERT_EQ(play.Frame(), c.seek) << c.what;
    }
    for (int32_t i = 0; i < c.steps; ++i)
      play.Tick();
    EXPECT_EQ(play.Frame(), c.frame) << c.what;
    EXPECT_EQ(play.Layer(0).GetFrame(), c.layerFrame) << c.what;
    play.Tick();
    EXPECT_EQ(play.Frame(), c.next) << c.what;
  }
}

TEST_F(FlatPlayback, AStopComesBeforeTheSoundOfItsFrameAndFreezesKeys) {
  CPlay play(ImageFlat(10, {ScriptLayer({StopKey(2)}), SoundLayer("snd", "s1", {2, 3})}));
  for (int i = 0; i < 6; ++i)
    play.Tick();
  EXPECT_EQ(play.Frame(), 2);
  EXPECT_TRUE(play.Root().IsStopped());
  EXPECT_TRUE(sounds.played.empty());
  // The layers keep being updated on the stopped frame.
  EXPECT_EQ(play.Layer(0).GetFrame(), 2);
  // A seek clears the stop; frame 3's sound plays.
  ASSERT_TRUE(play.playback.Seek(3));
  play.Tick();
  EXPECT_EQ(play.Frame(), 3);
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"s1"}));
}

TEST_F(FlatPlayback, Seeks) {
  CPlay play(ImageFlat(10, {SoundLayer("snd", "s1", {3}), SoundLayer("target", "s2", {6})}));
  play.Tick();
  play.Tick();
  ASSERT_EQ(play.Frame(), 1);
  // Forward: the frames between are stepped without the root's keys, the
  // target's keys fire.
  ASSERT_TRUE(play.playback.Seek(6));
  EXPECT_EQ(play.playback.GetDisplayedFrame(), 6);
  play.Tick();
  EXPECT_EQ(play.Frame(), 6);
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"s2"}));
  // Backward: the next tick shows the frame and drops its time.
  ASSERT_TRUE(play.playback.Seek(2));
  play.Tick(4);
  EXPECT_EQ(play.Frame(), 2);
  play.Tick();
  EXPECT_EQ(play.Frame(), 3);
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"s2", "s1"}));
  // To the current frame: a refresh, no step.
  ASSERT_TRUE(play.playback.Seek(3));
  play.Tick(0);
  EXPECT_EQ(play.Frame(), 3);
  // The player's own seek clamps into the timeline.
  play.Root().SeekFrame(-1);
  EXPECT_EQ(play.Frame(), 0);
  play.Root().SeekFrame(1000);
  EXPECT_EQ(play.Frame(), 9);
  EXPECT_TRUE(play.playback.SeekToEnd());
  EXPECT_TRUE(play.playback.IsAtEnd());
}

TEST_F(FlatPlayback, PauseRefreshesAndTimeIsNotMadeUp) {
  CPlay play(ImageFlat(10));
  play.Tick();
  play.Tick();
  play.playback.SetPaused(true);
  play.Tick(3);
  EXPECT_EQ(play.Frame(), 1);
  play.playback.SetPaused(false);
  play.Tick();
  EXPECT_EQ(play.Frame(), 2);
}

TEST_F(FlatPlayback, ThePlaybackRateScalesTheClock) {
  CPlay play(ImageFlat(10));
  play.Tick();
  play.pairs.PlaybackRate = 0.0f;
  play.Tick(5);
  EXPECT_EQ(play.Frame(), 0);
  play.pairs.PlaybackRate = 2.0f;
  play.Tick();
  EXPECT_EQ(play.Frame(), 2);
}

TEST_F(FlatPlayback, OneTickMakesAtMostTheStepCap) {
  // A timeline far longer than the cap, at a frame rate that asks for
  // billions of steps in one tick.
  flatwriter::STimeLine root;
  flatwriter::SLayer longLayer = SoundLayer("long", "", {});
  longLayer.startFrame = 3'000'000;
  root.layers.push_back(longLayer);
  flatwriter::SHeader header = SmallHeader();
  header.frameRate = 1'000'000'000;
  CPlay play(Flat(root, {}, header));
  play.Tick();
  ASSERT_EQ(play.Frame(), 0);
  play.playback.Advance(100'000);
  play.Tick(0);
  EXPECT_EQ(play.Frame(), kFlatMaxStepsPerTick);
  // A seek to the end of int32 lands on the last frame: the load's bound of
  // steps a tick, over as many ticks as that takes.
  const int32_t last = play.playback.GetLastFrame();
  ASSERT_GE(last, 3'000'000);
  ASSERT_TRUE(play.playback.Seek(INT32_MAX));
  EXPECT_EQ(play.playback.GetDisplayedFrame(), INT32_MAX);
  play.Tick(0);
  EXPECT_EQ(play.Frame(), kFlatMaxStepsPerTick + partsengine::kFlatMaxLoadSteps - 1);
  EXPECT_EQ(play.playback.GetDisplayedFrame(), last);
  int ticks = 1;
  for (; play.Frame() != last && ticks < 10; ++ticks)
    play.Tick(0);
  EXPECT_EQ(play.Frame(), last);
  EXPECT_EQ(ticks, 3);
  // The clock saturates instead of wrapping.
  play.pairs.PlaybackRate = 1e30f;
  play.playback.Advance(INT32_MAX);
  play.playback.Advance(INT32_MAX);
  EXPECT_EQ(play.playback.GetElapsed(), INT32_MAX);

  // With 64 graphic layers the undrawn steps stop at 2^24 layer updates.
  for (int i = 0; i < 64; ++i)
    root.layers.push_back(GraphicLayer("g" + std::to_string(i), "img", 0, 1));
  CPlay wide(Flat(root, [](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("img", Picture(2, 2))};
  }, header));
  ASSERT_EQ(wide.playback.GetLayerObjectCount(), 64);
  wide.Tick();
  wide.playback.Advance(100'000);
  wide.Tick(0);
  EXPECT_EQ(wide.Frame(), partsengine::kFlatMaxLayerUpdatesPerTick / 64 + 1);
}

// A flat of `objects` graphic layer objects over frames 0 .. frames - 1:
// one layer over every frame, the others on frame 0 only.
std::shared_ptr<CFlatData> WideFlat(SDecoder& decoder, int32_t objects, int32_t frames) {
  flatwriter::STimeLine root;
  root.layers.push_back(GraphicLayer("body", "img", 0, frames));
  for (int32_t i = 1; i < objects; ++i)
    root.layers.push_back(GraphicLayer("still" + std::to_string(i), "img", 0, 1));
  return decoder.Read(BuildFlat(root, [](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("img", Picture(2, 2))};
  }));
}

// A forward seek lands where it is asked, paused or playing, though its
// steps are far more than a tick's bound for a flat of many layers (327
// steps for 200 layer objects).
TEST_F(FlatPlayback, AForwardSeekInAFlatOfManyLayersLandsOnItsFrame) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    CPlay play(WideFlat(decoder, 200, 700));
    ASSERT_EQ(play.playback.GetLayerObjectCount(), 200);
    play.Tick();
    play.playback.SetPaused(paused);
    ASSERT_TRUE(play.playback.Seek(600));
    play.Tick();
    EXPECT_EQ(play.Frame(), 600);
    EXPECT_EQ(play.playback.GetDisplayedFrame(), 600);
    EXPECT_EQ(play.Layer(0).GetDrawer()->GetLastFrame(), 600) << "the target frame is drawn";
    // Past the last frame: it lands there.
    ASSERT_TRUE(play.playback.Seek(5000));
    play.Tick();
    EXPECT_EQ(play.Frame(), 699);
  }
}

// Past the load's bound a seek goes on over the next ticks: the frame
// shown so far stays, the frame it will show is answered, and a new seek,
// a restart or a seek to the end replaces it.
TEST_F(FlatPlayback, ASeekLongerThanOneTickGoesOnUntilItLands) {
  flatwriter::STimeLine root;
  flatwriter::SLayer longLayer = SoundLayer("long", "", {});
  longLayer.startFrame = 3'000'000;
  root.layers.push_back(longLayer);
  root.layers.push_back(GraphicLayer("img", "img", 0, 1));
  auto data = Flat(root, [](CFlatWriter& w) { return std::vector<flatwriter::SEntry>{w.Image("img", Picture(2, 2))}; });
  const int32_t bound = int32_t(partsengine::kFlatMaxLoadSteps - 1);
  CPlay play(data);
  play.Tick();
  ASSERT_TRUE(play.playback.Seek(2'500'000));
  play.Tick();
  EXPECT_EQ(play.Frame(), bound);
  EXPECT_EQ(play.playback.GetDisplayedFrame(), 2'500'000);
  play.Tick(5);
  EXPECT_EQ(play.Frame(), 2 * bound);
  play.Tick(0);
  EXPECT_EQ(play.Frame(), 2'500'000);
  play.Tick();
  EXPECT_EQ(play.Frame(), 2'500'001) << "the clock goes on from the landing";

  // A backward seek while one is under way replaces it.
  ASSERT_TRUE(play.playback.Seek(10));
  play.Tick();
  ASSERT_EQ(play.Frame(), 10);
  ASSERT_TRUE(play.playback.Seek(10 + 2 * bound + 5));
  play.Tick();
  ASSERT_EQ(play.Frame(), 10 + bound);
  ASSERT_TRUE(play.playback.Seek(20));
  play.Tick();
  EXPECT_EQ(play.Frame(), 20);
  EXPECT_EQ(play.playback.GetDisplayedFrame(), 20);
  play.Tick();
  EXPECT_EQ(play.Frame(), 21);
  // So does a restart.
  ASSERT_TRUE(play.playback.Seek(10 + 3 * bound));
  play.Tick();
  ASSERT_EQ(play.Frame(), 21 + bound);
  play.playback.Restart();
  play.Tick();
  EXPECT_EQ(play.Frame(), 0);
  play.Tick();
  EXPECT_EQ(play.Frame(), 1);
}

// A stall longer than a tick may step does not leave the animation behind
// its clock for good: the steps held back are made over the next ticks.
TEST_F(FlatPlayback, AfterALongStallTheAnimationCatchesUpWithItsClock) {
  CPlay play(WideFlat(decoder, 200, 1100));
  const int32_t bound = int32_t(partsengine::kFlatMaxLayerUpdatesPerTick / 200);
  play.Tick();
  play.Tick(1000);
  EXPECT_EQ(play.Frame(), bound + 1);
  play.Tick(0);
  EXPECT_EQ(play.Frame(), 2 * (bound + 1)) << "the next tick goes on, though no time passed";
  play.Tick(0);
  play.Tick(0);
  EXPECT_EQ(play.Frame(), 1000);
  play.Tick(0);
  EXPECT_EQ(play.Frame(), 1000) << "caught up: a refresh";
  play.Tick();
  EXPECT_EQ(play.Frame(), 1001);
}

// A frame rate in the file or a playback rate from the script far past any
// display costs one tick no more than a few steps of the largest flat.
TEST_F(FlatPlayback, AHugeRateCostsATickAFewStepsOfTheLargestFlat) {
  flatwriter::STimeLine root;
  flatwriter::SLayer longLayer = SoundLayer("long", "", {});
  longLayer.startFrame = 3'000'000;
  root.layers.push_back(longLayer);
  for (int i = 0; i < 64; ++i)
    root.layers.push_back(GraphicLayer("g" + std::to_string(i), "img", 0, 1));
  auto entries = [](CFlatWriter& w) { return std::vector<flatwriter::SEntry>{w.Image("img", Picture(2, 2))}; };
  flatwriter::SHeader fast = SmallHeader();
  fast.frameRate = 1'000'000'000;
  const int64_t largestStep = partsengine::kFlatMaxLayerObjects;
  for (bool byScript : {false, true}) {
    SCOPED_TRACE(byScript ? "playback rate" : "frame rate");
    CPlay play(Flat(root, entries, byScript ? SmallHeader() : fast));
    ASSERT_EQ(play.playback.GetLayerObjectCount(), 64);
    if (byScript)
      play.pairs.PlaybackRate = 1e30f;
    for (int tick = 0; tick < 3; ++tick) {
      const int64_t before = play.Frame();
      play.Tick(tick == 0 ? 1 : 1000);
      EXPECT_LE((play.Frame() - before) * 64, 4 * largestStep + 64) << "tick " << tick;
    }
    EXPECT_GT(play.Frame(), 1);
  }
  // A load's fast forward, made once, still reaches far.
  CPlay loaded(Flat(root, entries, fast));
  loaded.playback.LoadFastForward();
  EXPECT_EQ(loaded.Frame(), (int64_t{1} << 24) / 64);
}

TEST_F(FlatPlayback, LoadFastForwardRunsScriptsSilentlyToTheFrameBeforeTheLast) {
  CPlay play(ImageFlat(10, {SoundLayer("snd", "s1", {2})}));
  play.playback.LoadFastForward();
  EXPECT_EQ(play.Frame(), 8);
  EXPECT_TRUE(sounds.played.empty());
  play.Tick();
  EXPECT_EQ(play.Frame(), 9);

  CPlay stopped(ImageFlat(10, {ScriptLayer({StopKey(4)})}));
  stopped.playback.LoadFastForward();
  EXPECT_EQ(stopped.Frame(), 4);
}

// ---------------------------------------------------------------------------
// Sound keys

TEST_F(FlatPlayback, SoundKeysFireOncePerArrival) {
  flatwriter::STimeLine root;
  root.layers.push_back(GraphicLayer("a", "img", 0, 6));
  root.layers.push_back(SoundLayer("one", "s1", {1, 3}));
  root.layers.push_back(SoundLayer("two", "s2", {1}));
  root.layers.push_back(ScriptLayer({JumpKey(5, 0)}));
  auto data = Flat(root, [](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("img", Picture(4, 4)), w.Sound("s1", Text("s1")),
                                           w.Sound("s2", Text("s2"))};
  });
  ASSERT_TRUE(data->AddSound("", {'c'}));  // the companion sound
  CPlay play(data);
  play.Tick();
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"c"}));
  // Both layers' keys of frame 1, in timeline order; a refresh fires nothing.
  play.Tick();
  play.Tick(0);
  play.playback.SetPaused(true);
  play.Tick();
  play.playback.SetPaused(false);
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"c", "s1", "s2"}));
  // Hidden: frame 3's key is reached and consumed without playing.
  play.state.shown = 0;
  play.Tick();
  play.Tick();
  play.state.shown = 1;
  play.Tick(0);
  EXPECT_EQ(play.Frame(), 3);
  // The loop back to frame 0 replays the companion sound.
  play.Tick();
  play.Tick();
  EXPECT_EQ(play.Frame(), 0);
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"c", "s1", "s2", "c"}));
  // A disabled sound layer is silent; the others still play.
  play.playback.GetRootPlayer()->SetLayerEnabled("one", false);
  EXPECT_FALSE(play.Root().IsLayerEnabled("one"));
  EXPECT_TRUE(play.Root().IsLayerEnabled("two"));
  play.Tick();
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"c", "s1", "s2", "c", "s2"}));
}

TEST_F(FlatPlayback, ASoundPairReplacesOneLayersSound) {
  CPlay play(ImageFlat(4, {SoundLayer("one", "s1", {1, 2}), SoundLayer("two", "s2", {1, 2})}));
  play.pairs.AddSoundPair("s1", "bell");
  play.Root().ReloadSound("s1");
  play.Tick();
  play.Tick();
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"name:bell", "s2"}));
  play.pairs.RemoveSoundPair("s1");
  play.Root().ReloadSound("s1");
  play.Tick();
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"name:bell", "s2", "s1", "s2"}));
}

// ---------------------------------------------------------------------------
// Layers

TEST_F(FlatPlayback, ALayerShowsOnlyInsideItsFrames) {
  flatwriter::STimeLine root;
  root.layers.push_back(GraphicLayer("late", "img", 10, 5));
  root.layers.push_back(GraphicLayer("base", "img", 0, 16));
  CPlay play(Flat(root, [](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("img", Picture(4, 4))};
  }));
  partsengine::CFlatImageDrawer& drawer = *play.Layer(0).GetDrawer();
  for (int32_t frame = 0; frame <= 15; ++frame) {
    play.Tick();
    ASSERT_EQ(play.Frame(), frame);
    const bool inside = frame >= 10 && frame <= 14;
    EXPECT_EQ(drawer.GetImage(0).GetSprite()->visible, inside) << frame;
    if (inside)
      EXPECT_EQ(drawer.GetLastFrame(), frame - 10);
  }
}

TEST_F(FlatPlayback, KeysOfOneFrameComposeAndAnEmptyListHides) {
  flatwriter::SGraphicKey outer = KeyAt(10, 0);
  outer.mulR = 128;
  outer.alpha = 128;
  outer.areaWidth = outer.areaHeight = 8;
  flatwriter::SGraphicKey inner = KeyAt(5, 4);
  inner.mulR = 128;
  inner.alpha = 128;
  inner.areaX = 2, inner.areaY = 3, inner.areaWidth = 4, inner.areaHeight = 4;
  flatwriter::SLayer layer = GraphicLayer("a", "img", 0, 3);
  layer.keys = {{outer, inner}, {}, {KeyAt(0, 0)}};
  flatwriter::STimeLine root;
  root.layers.push_back(layer);
  CPlay play(Flat(root, [](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("img", Picture(16, 16))};
  }));
  play.Tick();
  const chipmunk::CSprite& sprite = *play.Layer(0).GetDrawer()->GetImage(0).GetSprite();
  EXPECT_TRUE(sprite.visible);
  EXPECT_EQ(sprite.multiplyColor[0], 64);  // 255 x 128 / 255 x 128 / 255
  EXPECT_EQ(sprite.multiplyColor[1], 255);
  EXPECT_EQ(sprite.alpha, 64);
  // The second key's area, at the sum of both positions.
  EXPECT_EQ(sprite.texels[0], 2.0f);
  EXPECT_EQ(sprite.texels[1], 3.0f);
  EXPECT_EQ(sprite.texels[6], 6.0f);
  EXPECT_NEAR(sprite.screenCorners[0][0], 15.0f, 0.01f);
  EXPECT_NEAR(sprite.screenCorners[0][1], 4.0f, 0.01f);
  play.Tick();
  EXPECT_FALSE(sprite.visible);
  play.Tick();
  EXPECT_TRUE(sprite.visible);
}

TEST_F(FlatPlayback, ANestedTimelineStepsWithItsLayerAndRestartsAfterAGap) {
  flatwriter::STimeLine inner;
  inner.layers.push_back(GraphicLayer("in", "img", 0, 10));
  flatwriter::SLayer host = GraphicLayer("host", "inner", 0, 6);
  host.keys[2].clear();
  flatwriter::STimeLine root;
  root.layers.push_back(host);
  CPlay play(Flat(root, [&](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("img", Picture(4, 4)), w.TimeLineEntry("inner", inner)};
  }));
  CFlatLayer& layer = play.Layer(0);
  ASSERT_TRUE(layer.IsTimeLine());
  play.Tick();
  play.Tick();
  ASSERT_NE(layer.GetChildPlayer(), nullptr);
  EXPECT_EQ(layer.GetChildPlayer()->GetCurrentFrame(), 1);
  play.Tick();
  EXPECT_EQ(layer.GetChildPlayer(), nullptr);
  play.Tick();
  ASSERT_NE(layer.GetChildPlayer(), nullptr);
  EXPECT_EQ(layer.GetChildPlayer()->GetCurrentFrame(), 0);
  // Disabled: as without keys.
  play.Root().SetLayerEnabled("host", false);
  play.Tick();
  EXPECT_EQ(layer.GetChildPlayer(), nullptr);
}

TEST_F(FlatPlayback, SelfNestingTimelinesAreBounded) {
  // "loop" shows itself, twice per level: without bounds this never ends.
  flatwriter::STimeLine loop;
  loop.layers.push_back(GraphicLayer("x", "loop", 0, 2));
  loop.layers.push_back(GraphicLayer("y", "loop", 0, 2));
  flatwriter::STimeLine root;
  root.layers.push_back(GraphicLayer("host", "loop", 0, 2));
  CPlay play(Flat(root, [&](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.TimeLineEntry("loop", loop)};
  }));
  play.Tick();
  play.Tick();
  EXPECT_EQ(play.Frame(), 1);
  int32_t depth = 0;
  for (partsengine::CFlatPlayer* p = play.Layer(0).GetChildPlayer(); p != nullptr;
       p = p->GetLayers().empty() ? nullptr : p->GetLayers()[0]->GetChildPlayer())
    ++depth;
  EXPECT_LE(depth, partsengine::kFlatMaxNesting);
}

}  // namespace
}  // namespace flattest
