// "PartsEngine" flat sprite functions through the dispatcher, over flats in
// a written game folder: naming, what the data holds, the clock, seeking,
// the surface area and the name pairs, and the answers without data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "media/archive/afacomponent.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/partsnumber.h"
#include "parts/core/partsview.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/flat/flatsprite.h"
#include "tests/parts/flat/flatplaytest.h"
#include "tests/parts/scriptlib/scriptengine.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/fakevmhost.h"

namespace partstest {
namespace {

using namespace partsengine;

// Frames 0 .. 19 at 10 fps, a 64 x 32 view; the script key at frame 12
// carries the label "mid", the one at 17 stops the animation.
flatwriter::Bytes WalkFlat() {
  // The graphic layer "body" shows "img", a script layer carries the label and the stop key, and a
  // sound layer "voice" refers to "s1".
  flatwriter::STimeLine root;
  root.layers.push_back(flattest::GraphicLayer("body", "img", 0, 20));
  root.layers.push_back(flattest::ScriptLayer({flattest::Label(12, "mid"), flattest::StopKey(17)}));
  root.layers.push_back(flattest::SoundLayer("voice", "s1", {3}));
  // Two images and one sound go into the data; "face" is used by no layer, yet it still counts
  // toward the image count of 2 that the naming test expects.
  return flattest::BuildFlat(root, [](flatwriter::CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("img", flattest::Picture(4, 4)),
                                           w.Image("face", flattest::Picture(2, 2)),
                                           w.Sound("s1", flattest::Text("s1"))};
  });
}

class FlatFunctionsTest : public ScriptEngineTest {
protected:
  // The debug code name and debug mode come first, and the flat is written under
  // DebugData/01_First/Flat in the game folder, so the file is already on disk when the flat file
  // manager is initialised.
  void SetUp() override {
    ScriptEngineTest::SetUp();
    host.SetCodeName("code.ain");
    host.debugMode = true;
    // The surface, archive and decoder components are created before the manager's Init, and
    // TearDown resets the manager before destroying them in reverse order.
    ASSERT_TRUE(surfacefactory::CreateComponent());
    ASSERT_TRUE(afafactory::CreateComponent());
    ASSERT_TRUE(decodecg::CreateComponent());
    const std::filesystem::path path = host.GameFolder() / "DebugData/01_First/Flat/walk.flat";
    std::filesystem::create_directories(path.parent_path());
    const flatwriter::Bytes bytes = WalkFlat();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(Engine().FlatFileManager().Init(&host));
  }
  void TearDown() override {
    Engine().FlatFileManager().Reset();
    decodecg::DestroyComponent();
    afafactory::DestroyComponent();
    surfacefactory::DestroyComponent();
    ScriptEngineTest::TearDown();
  }

  // The flat sprite pointer is dereferenced without a check, so Sprite is only called for a parts
  // and state that hold a flat sprite.
  CFlatSprite& Sprite(int32_t parts, int32_t state = 1) {
    return *Stack().GetPartsView(parts)->GetFlatSprite(state);
  }
  // One parts frame of the sprite: 100 ms, the draw state, the tick.
  void Frame(int32_t parts, int32_t milliseconds = 100) {
    CFlatSprite& sprite = Sprite(parts);
    sprite.AdvanceTime(milliseconds);
    SPartsDrawState copy = drawState;
    sprite.ApplyDrawState(copy);
    sprite.ClearDirty();
  }
  // Shown reads the root player's current frame, which is what is on screen, as distinct from the
  // value GetPartsFlatFrame returns.
  int32_t Shown(int32_t parts) { return Sprite(parts).Playback().GetRootPlayer()->GetCurrentFrame(); }
  int32_t FlatInt(std::string_view name, int32_t parts) { return Int(name, h.Args().Int(parts).Int(1)); }
  // A nonzero reply from the setter counts as success.
  bool SetFlat(std::string_view name, int32_t parts, const std::string& flat) {
    return Int(name, h.Args().Int(parts).String(flat).Int(1)) != 0;
  }

  flattest::CRecordingSounds sounds;
  fakevmhost::CFakeVMHost host;
  SPartsDrawState drawState;
};

TEST_F(FlatFunctionsTest, NamingLoadsAndTheDataIsReadBack) {
  ASSERT_TRUE(SetFlat("SetPartsFlat", 10, "walk"));
  EXPECT_EQ(Int("GetPartsType", h.Args().Int(10).Int(1)), kPartsTypeFlat);
  EXPECT_EQ(Text("GetPartsFlatName", h.Args().Int(10).Int(1)), "walk");
  // Frames 0..19 give a last frame of 19; the rate and view size come straight from the written
  // flat.
  EXPECT_EQ(FlatInt("GetPartsFlatLastFrame", 10), 19);
  EXPECT_EQ(FlatInt("GetPartsFlatFrameRate", 10), 10);
  EXPECT_EQ(FlatInt("GetPartsFlatViewWidth", 10), 64);
  EXPECT_EQ(FlatInt("GetPartsFlatViewHeight", 10), 32);
  EXPECT_EQ(Int("GetPartsFlatLabelFrame", h.Args().Int(10).String("mid").Int(1)), 12);
  // An unknown label answers -1 while data is loaded; without data the same call answers 0.
  EXPECT_EQ(Int("GetPartsFlatLabelFrame", h.Args().Int(10).String("none").Int(1)), -1);
  EXPECT_FALSE(Text("GetPartsFlatInfo", h.Args().Int(10).Int(1)).empty());

  const int32_t images = FlatInt("GetPartsFlatImageCount", 10);
  ASSERT_EQ(images, 2);
  std::vector<std::string> names;
  for (int32_t i = 0; i < images; ++i)
    names.push_back(Text("GetPartsFlatImageName", h.Args().Int(10).Int(i).Int(1)));
  // The test does not rely on the order of image names, so they are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"face", "img"}));
  // An index equal to the count and a negative index both answer an empty name.
  for (int32_t outside : {images, -1})
    EXPECT_EQ(Text("GetPartsFlatImageName", h.Args().Int(10).Int(outside).Int(1)), "") << outside;
  EXPECT_EQ(FlatInt("GetPartsFlatSoundCount", 10), 1);
  EXPECT_EQ(Text("GetPartsFlatSoundName", h.Args().Int(10).Int(0).Int(1)), "s1");
  EXPECT_EQ(Text("GetPartsFlatSoundName", h.Args().Int(10).Int(1).Int(1)), "");

  EXPECT_EQ(Int("ExistsFlat", h.Args().String("walk")), 1);
  EXPECT_EQ(Int("ExistsFlat", h.Args().String("run")), 0);
  // ExistsFlat looks up the name alone and does not create parts 99.
  EXPECT_FALSE(Exists(99));  // no parts is involved
}

TEST_F(FlatFunctionsTest, TheShownNameKeepsPlayingAMissingOneIsRefusedAndTheEmptyOneDrops) {
  ASSERT_TRUE(SetFlat("SetPartsFlat", 10, "walk"));
  Frame(10);
  Frame(10);
  Frame(10);
  // Three 100 ms frames at 10 fps end on frame 2, since the first frame shows frame 0.
  ASSERT_EQ(Shown(10), 2);
  // Setting the name already shown reports success and keeps the position, so the next frame shows
  // 3 rather than starting over.
  EXPECT_TRUE(SetFlat("SetPartsFlat", 10, "walk"));
  Frame(10);
  EXPECT_EQ(Shown(10), 3) << "the same name does not restart";

  EXPECT_FALSE(SetFlat("SetPartsFlat", 10, "run"));
  EXPECT_EQ(Text("GetPartsFlatName", h.Args().Int(10).Int(1)), "walk");

  // The empty name succeeds and drops the data, after which the getters give the no-data answers
  // below.
  EXPECT_TRUE(SetFlat("SetPartsFlat", 10, ""));
  EXPECT_EQ(Text("GetPartsFlatName", h.Args().Int(10).Int(1)), "");
  // Without data: at the end, frame 0, no last frame, label frame 0.
  EXPECT_EQ(FlatInt("IsPartsFlatAtEnd", 10), 1);
  EXPECT_EQ(FlatInt("GetPartsFlatFrame", 10), 0);
  EXPECT_EQ(FlatInt("GetPartsFlatLastFrame", 10), -1);
  EXPECT_EQ(Int("GetPartsFlatLabelFrame", h.Args().Int(10).String("mid").Int(1)), 0);
  EXPECT_EQ(FlatInt("GetPartsFlatImageCount", 10), 0);
  EXPECT_EQ(Int("SeekPartsFlat", h.Args().Int(10).Int(3).Int(1)), 0);
  EXPECT_EQ(FlatInt("SeekPartsFlatToEnd", 10), 0);
  EXPECT_EQ(Int("IsPartsFlatLayerEnabled", h.Args().Int(10).String("body").Int(1)), 0);
}

TEST_F(FlatFunctionsTest, PausedAndAsynchronousLoads) {
  // A paused load holds frame 0 through two frames; after resume one frame reaches 1, and a pause
  // holds it there.
  ASSERT_TRUE(SetFlat("SetPartsFlatPaused", 10, "walk"));
  EXPECT_EQ(FlatInt("IsPartsFlatPaused", 10), 1);
  Frame(10);
  Frame(10);
  EXPECT_EQ(Shown(10), 0);
  EXPECT_EQ(FlatInt("ResumePartsFlat", 10), 1);
  EXPECT_EQ(FlatInt("IsPartsFlatPaused", 10), 0);
  Frame(10);
  EXPECT_EQ(Shown(10), 1);
  EXPECT_EQ(FlatInt("PausePartsFlat", 10), 1);
  Frame(10);
  EXPECT_EQ(Shown(10), 1);
  EXPECT_FALSE(SetFlat("SetPartsFlatPaused", 10, "run"));

  // On the loader: the state reports loading until a frame takes the data.
  ASSERT_TRUE(SetFlat("SetPartsFlatAsync", 11, "walk"));
  EXPECT_EQ(FlatInt("IsPartsSpriteLoading", 11), 1);
  ASSERT_TRUE(spritestest::WaitUntil([&] { return Int("IsPartsEngineLoading") == 0; }));
  EXPECT_EQ(FlatInt("IsPartsSpriteLoading", 11), 1);
  Frame(11);
  EXPECT_EQ(FlatInt("IsPartsSpriteLoading", 11), 0);
  EXPECT_EQ(Text("GetPartsFlatName", h.Args().Int(11).Int(1)), "walk");
  EXPECT_EQ(FlatInt("GetPartsFlatLastFrame", 11), 19);
  // Asking asynchronously for the name already shown also succeeds and keeps the parts a flat.
  EXPECT_TRUE(SetFlat("SetPartsFlatAsync", 11, "walk")) << "the shown name";
  EXPECT_EQ(Int("GetPartsType", h.Args().Int(11).Int(1)), kPartsTypeFlat);
}

TEST_F(FlatFunctionsTest, SeekingForwardReadsBackAtOnceAndBackwardShowsAtTheNextFrame) {
  struct SCase {
    const char* what;
    int32_t playedMilliseconds;  // one frame of this much time before the seek
    int32_t target;
    int32_t readAtOnce;  // GetPartsFlatFrame right after the seek
    int32_t shownNext;   // the frame after one more parts frame
  };
  // For example, 200 ms at 10 fps is frame 2, so seeking to 12 is 10 ahead; 2500 ms would pass
  // frame 19, but the stop key holds frame 17 before the seek back to 4.
  const SCase cases[] = {
      {"forward by 10", 200, 12, 12, 12},
      {"to the frame shown", 500, 5, 5, 5},
      {"backward", 800, 3, 3, 3},
      {"forward to the last frame, past the stop key", 100, 19, 19, 19},
      {"backward from the stop key", 2500, 4, 4, 4},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The name is cleared first because setting the shown name again would not restart the
    // animation.
    ASSERT_TRUE(SetFlat("SetPartsFlat", 10, ""));
    ASSERT_TRUE(SetFlat("SetPartsFlat", 10, "walk"));
    Frame(10, 0);
    Frame(10, c.playedMilliseconds);
    EXPECT_EQ(Int("SeekPartsFlat", h.Args().Int(10).Int(c.target).Int(1)), 1);
    EXPECT_EQ(FlatInt("GetPartsFlatFrame", 10), c.readAtOnce);
    // A 0 ms frame shows the seek target without advancing past it.
    Frame(10, 0);
    EXPECT_EQ(Shown(10), c.shownNext);
  }

  // The stop key at 17 holds the animation; a seek back plays it again.
  ASSERT_TRUE(SetFlat("SetPartsFlat", 10, ""));
  ASSERT_TRUE(SetFlat("SetPartsFlat", 10, "walk"));
  Frame(10, 0);
  // The stop key holds frame 17, which is not the last frame 19, so IsPartsFlatAtEnd answers 0.
  Frame(10, 2500);
  Frame(10);
  ASSERT_EQ(Shown(10), 17);
  ASSERT_TRUE(Sprite(10).Playback().GetRootPlayer()->IsStopped());
  EXPECT_EQ(FlatInt("IsPartsFlatAtEnd", 10), 0);
  // Seeking back from the stop key plays again: 4, then 5 one frame later.
  EXPECT_EQ(Int("SeekPartsFlat", h.Args().Int(10).Int(4).Int(1)), 1);
  Frame(10);
  EXPECT_EQ(Shown(10), 4);
  Frame(10);
  EXPECT_EQ(Shown(10), 5);

  // To a label, to the end, restarted.
  Call("SeekPartsFlatToLabel", h.Args().Int(10).String("mid").Int(1));
  EXPECT_EQ(FlatInt("GetPartsFlatFrame", 10), 12);
  // An unknown label leaves the frame at 12.
  Call("SeekPartsFlatToLabel", h.Args().Int(10).String("none").Int(1));
  EXPECT_EQ(FlatInt("GetPartsFlatFrame", 10), 12);
  Frame(10);
  EXPECT_EQ(FlatInt("SeekPartsFlatToEnd", 10), 1);
  EXPECT_EQ(FlatInt("IsPartsFlatAtEnd", 10), 1);
  // After SeekPartsFlatToEnd, RestartPartsFlat brings the shown frame back to 0 at the next frame.
  EXPECT_EQ(FlatInt("RestartPartsFlat", 10), 1);
  Frame(10);
  EXPECT_EQ(Shown(10), 0);
}

TEST_F(FlatFunctionsTest, StoredValuesAndPairsRoundTrip) {
  ASSERT_TRUE(SetFlat("SetPartsFlat", 10, "walk"));
  const auto area = [&] {
    const SSlot x = h.NewIntVariable(-7), y = h.NewIntVariable(-7), w = h.NewIntVariable(-7),
                hh = h.NewIntVariable(-7);
    Call("GetPartsFlatSurfaceArea", h.Args().Int(10).RefInt(x).RefInt(y).RefInt(w).RefInt(hh).Int(1));
    return std::vector<int32_t>{h.ReadSlot(x), h.ReadSlot(y), h.ReadSlot(w), h.ReadSlot(hh)};
  };
  EXPECT_EQ(Int("SetPartsFlatSurfaceArea", h.Args().Int(10).Int(1).Int(2).Int(30).Int(40).Int(1)), 1);
  // The second area, with y of -1, also answers 1, yet the read-back still holds the first area.
  EXPECT_EQ(Int("SetPartsFlatSurfaceArea", h.Args().Int(10).Int(5).Int(-1).Int(30).Int(40).Int(1)), 1);
  EXPECT_EQ(area(), (std::vector<int32_t>{1, 2, 30, 40}));

  // The start seek is only stored and does not move the shown frame.
  Call("SetPartsFlatStartSeek", h.Args().Int(10).Int(6).Int(1));
  EXPECT_EQ(FlatInt("GetPartsFlatStartSeek", 10), 6);
  EXPECT_EQ(Shown(10), 0) << "only stored";

  Call("SetPartsFlatRate", h.Args().Int(10).Float(2.5f).Int(1));
  EXPECT_EQ(Float("GetPartsFlatRate", h.Args().Int(10).Int(1)), 2.5f);
  Frame(10, 0);
  Frame(10, 200);
  // 200 ms at 10 fps is 2 frames, and at 2.5 times the rate that is 5.
  EXPECT_EQ(Shown(10), 5) << "200 ms at 2.5 times";

  Call("SetPartsFlatLayerEnabled", h.Args().Int(10).String("body").Bool(false).Int(1));
  EXPECT_EQ(Int("IsPartsFlatLayerEnabled", h.Args().Int(10).String("body").Int(1)), 0);
  Call("SetPartsFlatLayerEnabled", h.Args().Int(10).String("body").Bool(true).Int(1));
  EXPECT_EQ(Int("IsPartsFlatLayerEnabled", h.Args().Int(10).String("body").Int(1)), 1);

  Call("SetPartsFlatCGPair", h.Args().Int(10).String("img").String("other").Int(1));
  Call("SetPartsFlatCGPair", h.Args().Int(10).String("face").String("smile").Int(1));
  EXPECT_EQ(Text("GetPartsFlatCGPair", h.Args().Int(10).String("img").Int(1)), "other");
  // Removing "img" leaves the "face" pair, and clearing removes every pair; the sound pairs below
  // follow the same rules.
  Call("RemovePartsFlatCGPair", h.Args().Int(10).String("img").Int(1));
  EXPECT_EQ(Text("GetPartsFlatCGPair", h.Args().Int(10).String("img").Int(1)), "");
  EXPECT_EQ(Text("GetPartsFlatCGPair", h.Args().Int(10).String("face").Int(1)), "smile");
  Call("ClearPartsFlatCGPairs", h.Args().Int(10).Int(1));
  EXPECT_EQ(Text("GetPartsFlatCGPair", h.Args().Int(10).String("face").Int(1)), "");

  Call("SetPartsFlatSoundPair", h.Args().Int(10).String("s1").String("bell").Int(1));
  EXPECT_EQ(Text("GetPartsFlatSoundPair", h.Args().Int(10).String("s1").Int(1)), "bell");
  Call("RemovePartsFlatSoundPair", h.Args().Int(10).String("s1").Int(1));
  EXPECT_EQ(Text("GetPartsFlatSoundPair", h.Args().Int(10).String("s1").Int(1)), "");
  Call("SetPartsFlatSoundPair", h.Args().Int(10).String("s1").String("bell").Int(1));
  Call("ClearPartsFlatSoundPairs", h.Args().Int(10).Int(1));
  EXPECT_EQ(Text("GetPartsFlatSoundPair", h.Args().Int(10).String("s1").Int(1)), "");
}

TEST_F(FlatFunctionsTest, NoSlotAndNoPartsAnswerTheEmptyValues) {
  // Parts 0 names no parts, and states -1 and 4 hold no slot.
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {10, -1}, {10, 4}};
  for (const auto& [parts, state] : cases) {
    SCOPED_TRACE(testing::Message() << "parts " << parts << " state " << state);
    // Each call gives its empty answer: 0 for setters and pause, at end, a rate of 1.0 and a last
    // frame of -1.
    EXPECT_EQ(Int("SetPartsFlat", h.Args().Int(parts).String("walk").Int(state)), 0);
    EXPECT_EQ(Int("IsPartsFlatAtEnd", h.Args().Int(parts).Int(state)), 1);
    EXPECT_EQ(Float("GetPartsFlatRate", h.Args().Int(parts).Int(state)), 1.0f);
    EXPECT_EQ(Int("GetPartsFlatLastFrame", h.Args().Int(parts).Int(state)), -1);
    EXPECT_EQ(Int("PausePartsFlat", h.Args().Int(parts).Int(state)), 0);
    EXPECT_EQ(Int("SetPartsFlatSurfaceArea", h.Args().Int(parts).Int(1).Int(1).Int(1).Int(1).Int(state)), 0);
  }
  // None of these calls creates parts 10.
  EXPECT_FALSE(Exists(10));
}

}  // namespace
}  // namespace partstest
