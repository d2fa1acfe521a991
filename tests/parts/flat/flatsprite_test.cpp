// The flat sprite over flats in a written game folder: naming, loading on
// the loader thread, the clock through the sprite operations, its save
// record, dump and EX reading, and its name pairs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "media/archive/afacomponent.h"
#include "media/codec/decodecgcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/dumpwriter.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/flat/flatsprite.h"
#include "tests/parts/flat/flatplaytest.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/fakevmhost.h"

namespace flattest {
namespace {

using partsengine::CFlatSprite;
using partstest::ToSJIS;
using SpriteRef = common::CInterfacePtr<CFlatSprite>;

// A flat of frames 0 .. last at 10 fps, its parts size 40 x 30, with a
// sound key at soundFrame when it is 0 or more.
Bytes NumberedFlat(int32_t last, int32_t soundFrame = -1) {
  // The layer has last + 1 frames, so the flat's last frame is last: NumberedFlat(9) gives frames
  // 0 to 9 and a last frame of 9.
  flatwriter::STimeLine root;
  root.layers.push_back(GraphicLayer("a", "img", 0, last + 1));
  // The sound layer is added only for a soundFrame of 0 or more; "long" gets its key at frame 40.
  if (soundFrame >= 0)
    root.layers.push_back(SoundLayer("snd", "s1", {soundFrame}));
  flatwriter::SHeader header = SmallHeader();
  // This 40 x 30 is what the sprite reports as its width and height.
  header.partsWidth = 40;
  header.partsHeight = 30;
  return BuildFlat(
      root,
      [](CFlatWriter& w) {
        // chara\\face.png is stored with a backslash; the pair tests add its pair with a forward
        // slash.
        return std::vector<flatwriter::SEntry>{w.Image("img", Picture(4, 4)), w.Image("chara\\face.png", Picture(2, 2)),
                                               w.Sound("s1", Text("s1"))};
      },
      header);
}

class FlatSprite : public testing::Test {
protected:
  void SetUp() override {
    host.SetCodeName("code.ain");
    host.debugMode = true;
    ASSERT_TRUE(surfacefactory::CreateComponent());
    ASSERT_TRUE(afafactory::CreateComponent());
    ASSERT_TRUE(decodecg::CreateComponent());
    // The four flats end at frames 9, 19, 29 and 60, so each sprite's flat is recognisable by its
    // last frame.
    Put("a", NumberedFlat(9));
    Put("b", NumberedFlat(19));
    Put("c", NumberedFlat(29));
    Put("long", NumberedFlat(60, 40));
    // Init comes after every flat is written into the game folder.
    ASSERT_TRUE(manager.Init(&host));
  }
  void TearDown() override {
    // The manager is reset first, then the components go down in the reverse of their creation
    // order.
    manager.Reset();
    decodecg::DestroyComponent();
    afafactory::DestroyComponent();
    surfacefactory::DestroyComponent();
  }
  void Put(const std::string& name, const Bytes& bytes) const {
    // Each flat goes to <game folder>/DebugData/01_First/Flat/<name>.flat, and the folders are
    // created as needed.
    const std::filesystem::path path = host.GameFolder() / "DebugData/01_First/Flat" / (name + ".flat");
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // AdoptRef hands the new object's reference to the SpriteRef rather than adding one.
  SpriteRef NewSprite() { return SpriteRef(new CFlatSprite(&manager, nullptr), common::AdoptRef); }
  // One parts frame: time, state, tick.
  void Frame(const SpriteRef& sprite, int32_t milliseconds = 100) {
    // The default 100 ms is one frame at the flats' 10 fps.
    sprite->AdvanceTime(milliseconds);
    // ApplyDrawState gets a copy, so every frame starts from the same fixture state whatever the
    // sprite does to it.
    partsengine::SPartsDrawState copy = state;
    sprite->ApplyDrawState(copy);
    // Clearing dirty here makes a later IsDirty report only changes made after this frame.
    sprite->ClearDirty();
  }
  int32_t FrameOf(const SpriteRef& sprite) { return sprite->Playback().GetRootPlayer()->GetCurrentFrame(); }
  bool WaitForLoader() {
    // Polls until the manager's loader has nothing loading; the tests assert on the result.
    return spritestest::WaitUntil([&] { return !manager.IsLoading(); });
  }

  // Records the names of played sounds; a sound pair shows as "name:" plus the paired name.
  CRecordingSounds sounds;
  fakevmhost::CFakeVMHost host;
  partsengine::CFlatFileManager manager;
  partsengine::SPartsDrawState state;
};

TEST_F(FlatSprite, NamingShowsResetsAndRefuses) {
  SpriteRef sprite = NewSprite();
  EXPECT_EQ(sprite->GetType(), partsengine::kSpriteTypeFlat);
  EXPECT_EQ(sprite->GetWidth(), 0);
  ASSERT_TRUE(sprite->SetFlatName("a"));
  EXPECT_TRUE(sprite->IsDirty());
  // The parts size, not the view size.
  EXPECT_EQ(sprite->GetWidth(), 40);
  EXPECT_EQ(sprite->GetHeight(), 30);
  // Three frames leave the flat on frame 2: the first frame shows frame 0.
  Frame(sprite);
  Frame(sprite);
  Frame(sprite);
  EXPECT_FALSE(sprite->IsDirty());
  ASSERT_EQ(FrameOf(sprite), 2);
  // The shown name changes nothing.
  EXPECT_TRUE(sprite->SetFlatName("a"));
  Frame(sprite);
  EXPECT_EQ(FrameOf(sprite), 3);
  // A missing flat: a debug line, the animation kept.
  {
    CDebugOutputCapture capture;
    // The failing name answers false and leaves "a" loaded.
    EXPECT_FALSE(sprite->SetFlatName("nothing"));
    ASSERT_FALSE(capture.Texts().empty());
    EXPECT_NE(capture.Texts().back().find(SJIS("【") + "nothing" + SJIS("】フラットファイルが読み込めませんでした")),
              std::string::npos);
  }
  EXPECT_EQ(sprite->GetFlatName(), "a");
  // The empty name shows nothing.
  EXPECT_TRUE(sprite->SetFlatName(""));
  EXPECT_EQ(sprite->GetFlatName(), "");
  EXPECT_FALSE(sprite->HasSprite());
  EXPECT_EQ(sprite->Playback().GetRootPlayer(), nullptr);
  // Naming and pausing holds a new animation on frame 0.
  ASSERT_TRUE(sprite->SetFlatNameAndPause("b"));
  Frame(sprite);
  Frame(sprite);
  EXPECT_EQ(FrameOf(sprite), 0);
  EXPECT_TRUE(sprite->Playback().IsPaused());
}

TEST_F(FlatSprite, AnAsynchronousNameArrivesAtTheNextUpdate) {
  SpriteRef sprite = NewSprite();
  ASSERT_TRUE(sprite->SetFlatName("a"));
  Frame(sprite);
  Frame(sprite);
  // The request answers true at once; GetFlatName keeps "a" until the load is handed over.
  ASSERT_TRUE(sprite->SetFlatNameAsync("b"));
  EXPECT_TRUE(sprite->IsLoadPending());
  EXPECT_EQ(sprite->GetFlatName(), "a");
  ASSERT_TRUE(WaitForLoader());
  // Loaded, not yet handed over: the old animation is still shown.
  EXPECT_EQ(sprite->GetFlatName(), "a");
  EXPECT_EQ(sprite->Playback().GetLastFrame(), 9);
  // The two earlier frames left "a" on frame 1.
  EXPECT_EQ(FrameOf(sprite), 1);
  // The handover happens in this frame, and "b" starts at frame 0 rather than taking the frame's
  // 100 ms.
  Frame(sprite);
  EXPECT_EQ(sprite->GetFlatName(), "b");
  EXPECT_EQ(sprite->Playback().GetLastFrame(), 19);
  EXPECT_EQ(FrameOf(sprite), 0);
  EXPECT_FALSE(sprite->IsLoadPending());
}

TEST_F(FlatSprite, ALaterNameWinsOverAPendingLoad) {
  struct SCase {
    const char* what;
    std::function<void(CFlatSprite&)> later;
    const char* shown;
  };
  // Each later call is made while "b" is still pending; whatever it sets must survive the arrival
  // of "b".
  const SCase cases[] = {
      {"a synchronous name", [](CFlatSprite& s) { EXPECT_TRUE(s.SetFlatName("c")); }, "c"},
      {"the shown name", [](CFlatSprite& s) { EXPECT_TRUE(s.SetFlatName("a")); }, "a"},
      {"the empty name", [](CFlatSprite& s) { EXPECT_TRUE(s.SetFlatName("")); }, ""},
      {"another asynchronous name", [](CFlatSprite& s) { EXPECT_TRUE(s.SetFlatNameAsync("c")); }, "c"},
  };
  // Each case starts on a fresh sprite showing "a", with "b" requested asynchronously.
  for (const SCase& c : cases) {
    SpriteRef sprite = NewSprite();
    ASSERT_TRUE(sprite->SetFlatName("a"));
    ASSERT_TRUE(sprite->SetFlatNameAsync("b"));
    c.later(*sprite.Get());
    ASSERT_TRUE(WaitForLoader());
    // The name is checked after two frames, so a load of "b" handed over late would still show.
    Frame(sprite);
    EXPECT_EQ(sprite->GetFlatName(), c.shown) << c.what;
    Frame(sprite);
    EXPECT_EQ(sprite->GetFlatName(), c.shown) << c.what;
  }
}

TEST_F(FlatSprite, AQueuedLoadKeepsItsSpriteAlive) {
  SpriteRef sprite = NewSprite();
  ASSERT_TRUE(sprite->SetFlatNameAsync("b"));
  // The test drops its only reference while the load is queued; the loader must still finish.
  sprite.Release();
  EXPECT_TRUE(WaitForLoader());
}

TEST_F(FlatSprite, TheStartSeekOfAnEXBlockStepsWithoutKeysToItsFrame) {
  SpriteRef sprite = NewSprite();
  // An EX block naming "long", seeking 40 frames at start and running at 1 fps.
  const std::string text = ToSJIS("S\r\n*\tフラット名 = \"long\"\r\n*\t開始時シーク量 = 40\r\n*\tFPS = 1.0\r\n");
  const common::CInterfacePtr<IEXReader> reader = partstest::ReadEXText(text);
  ASSERT_TRUE(reader.IsNotNull());
  EXPECT_TRUE(sprite->ReadEX(45, common::CEXTreeReader(reader->GetNode("S")), false));
  EXPECT_EQ(sprite->GetStartSeek(), 40);
  // No surface area in the block reads as the empty rectangle.
  EXPECT_EQ(sprite->GetSurfaceArea(), common::CRect());
  Frame(sprite);
  // The first frame lands directly on the seek frame 40.
  EXPECT_EQ(FrameOf(sprite), 40);
  // Frame 40's own key fires; none of the frames passed by.
  EXPECT_EQ(sounds.played, std::vector<std::string>{"s1"});
}

TEST_F(FlatSprite, AnEXBlockWithoutFPSFreezesTheClock) {
  SpriteRef sprite = NewSprite();
  const common::CInterfacePtr<IEXReader> reader = partstest::ReadEXText(ToSJIS("S\r\n*\tフラット名 = \"a\"\r\n"));
  ASSERT_TRUE(reader.IsNotNull());
  sprite->ReadEX(45, common::CEXTreeReader(reader->GetNode("S")), false);
  // Without an FPS key the playback rate is 0, so no number of frames moves the flat off frame 0.
  EXPECT_EQ(sprite->GetPlaybackRate(), 0.0f);
  for (int i = 0; i < 5; ++i)
    Frame(sprite);
  EXPECT_EQ(FrameOf(sprite), 0);
}

TEST_F(FlatSprite, SaveAndLoad) {
  SpriteRef source = NewSprite();
  ASSERT_TRUE(source->SetFlatName("a"));
  source->SetSurfaceArea(1, 2, 3, 4);
  source->SetSurfaceArea(1, -2, 3, 4);  // ignored
  // Added with a forward slash and read back below with a backslash under the same key.
  source->AddCGPair("chara/face.png", "other");
  source->AddSoundPair("s1", "bell");
  source->SetPlaybackRate(2.5f);
  fileimage::CFileImageMaker writer;
  ASSERT_TRUE(source->Save(writer));

  SpriteRef loaded = NewSprite();
  fileimage::CFileImageAnalyser reader(writer.GetData(), writer.GetSize());
  ASSERT_TRUE(loaded->Load(45, reader, false));
  // The load consumes the whole record.
  EXPECT_EQ(reader.GetRemaining(), 0u);
  EXPECT_EQ(loaded->GetFlatName(), "a");
  EXPECT_EQ(loaded->GetSurfaceArea(), common::CRect(1, 2, 3, 4));
  EXPECT_EQ(loaded->GetCGPair("chara\\face.png"), "other");
  EXPECT_EQ(loaded->GetSoundPair("s1"), "bell");
  EXPECT_EQ(loaded->GetPlaybackRate(), 2.5f);
  // The frame before the last shows; the next update steps once.
  EXPECT_EQ(FrameOf(loaded), 8);
  Frame(loaded);
  EXPECT_EQ(FrameOf(loaded), 9);

  // An empty sprite's record: one 0 byte, four int32 zeros, two zero counts
  // and the float 1.0.
  fileimage::CFileImageMaker empty;
  NewSprite()->Save(empty);
  // 1 + 4 x 4 + 2 x 4 + 4 = 29 bytes.
  EXPECT_EQ(empty.GetSize(), 29u);

  // A flat that vanished, and a cut record, answer false.
  fileimage::CFileImageMaker vanished;
  vanished.WriteCString("gone");
  for (int i = 0; i < 7; ++i)
    vanished.WriteInt32(0);
  vanished.WriteFloat(1.0f);
  fileimage::CFileImageAnalyser gone(vanished.GetData(), vanished.GetSize());
  // No flat named "gone" is in the game folder, so Load answers false.
  EXPECT_FALSE(NewSprite()->Load(45, gone, false));
  fileimage::CFileImageAnalyser cut(writer.GetData(), writer.GetSize() - 2);
  EXPECT_FALSE(NewSprite()->Load(45, cut, false));
}

TEST_F(FlatSprite, PairBlocksAreReadPairByPair) {
  // A negative CG pair count reads none and goes on with the sound pairs.
  fileimage::CFileImageMaker block;
  // The count -5 is read as no CG pairs; the bytes that follow are the sound pair count 1 and its
  // pair.
  block.WriteInt32(-5);
  block.WriteInt32(1);
  block.WriteCString("s1");
  block.WriteCString("bell");
  // The playback rate closes the block.
  block.WriteFloat(0.5f);
  partsengine::CFlatNamePairs pairs;
  fileimage::CFileImageAnalyser reader(block.GetData(), block.GetSize());
  ASSERT_TRUE(pairs.Load(reader));
  EXPECT_TRUE(pairs.CGPairs().empty());
  EXPECT_EQ(pairs.GetSoundPairName("s1"), "bell");
  EXPECT_EQ(pairs.PlaybackRate, 0.5f);
  // A count far beyond the bytes fails when the bytes end, keeping what it read.
  fileimage::CFileImageMaker huge;
  // INT32_MAX announces far more pairs than follow; one pair is read before the bytes run out.
  huge.WriteInt32(INT32_MAX);
  huge.WriteCString("x");
  huge.WriteCString("y");
  fileimage::CFileImageAnalyser hugeReader(huge.GetData(), huge.GetSize());
  EXPECT_FALSE(pairs.Load(hugeReader));
  EXPECT_EQ(pairs.GetCGPairName("x"), "y");
}

TEST_F(FlatSprite, PairsSaveAndDumpInNameOrderWhateverTheirInsertionOrder) {
  // The same pairs added in two orders: one block and one dump, names
  // ascending, so a save that is loaded and saved again keeps its bytes.
  SpriteRef forward = NewSprite();
  SpriteRef backward = NewSprite();
  // forward adds cg0 to cg11 and s0 to s11 ascending; backward adds the same pairs descending.
  for (int i = 0; i < 12; ++i) {
    forward->AddCGPair("cg" + std::to_string(i), "r" + std::to_string(i));
    backward->AddCGPair("cg" + std::to_string(11 - i), "r" + std::to_string(11 - i));
    forward->AddSoundPair("s" + std::to_string(i), "b");
    backward->AddSoundPair("s" + std::to_string(11 - i), "b");
  }
  fileimage::CFileImageMaker one, two;
  forward->Save(one);
  backward->Save(two);
  EXPECT_EQ(one.GetBytes(), two.GetBytes());
  std::string dumpOne, dumpTwo;
  forward->Dump("", dumpOne);
  backward->Dump("", dumpTwo);
  EXPECT_EQ(dumpOne, dumpTwo);
  EXPECT_LT(dumpOne.find("\"cg0\""), dumpOne.find("\"cg1\""));
  // The order is by string, not number: "cg10" comes before "cg2" since '1' sorts before '2'.
  EXPECT_LT(dumpOne.find("\"cg10\""), dumpOne.find("\"cg2\""));

  SpriteRef reloaded = NewSprite();
  fileimage::CFileImageAnalyser reader(one.GetData(), one.GetSize());
  ASSERT_TRUE(reloaded->Load(45, reader, false));
  fileimage::CFileImageMaker again;
  reloaded->Save(again);
  EXPECT_EQ(again.GetBytes(), one.GetBytes());
}

TEST_F(FlatSprite, PairsByNameAndTheirEffects) {
  SpriteRef sprite = NewSprite();
  // Without an animation: stored, nothing to reload.
  sprite->AddCGPair("chara/face.png", "one");
  // Slash and backslash name the same key, so this replaces "one" and leaves a single pair.
  sprite->AddCGPair("chara\\face.png", "two");
  EXPECT_EQ(sprite->GetCGPair("chara/face.png"), "two");
  EXPECT_EQ(sprite->NamePairs().CGPairs().size(), 1u);
  sprite->ClearCGPairs();
  EXPECT_TRUE(sprite->NamePairs().CGPairs().empty());
  sprite->ClearSoundPairs();

  // A sound pair changes the layer's sound; removing it restores the flat's.
  ASSERT_TRUE(sprite->SetFlatName("long"));
  sprite->AddSoundPair("s1", "bell");
  // Seeking to 40 and stepping plays the key through the pair, recorded as "name:bell"; the second
  // frame adds no sound.
  ASSERT_TRUE(sprite->Playback().Seek(40));
  Frame(sprite);
  Frame(sprite);
  sprite->RemoveSoundPair("s1");
  // With the pair removed, a pass back over frame 40 plays the flat's own "s1".
  ASSERT_TRUE(sprite->Playback().Seek(0));
  Frame(sprite);
  ASSERT_TRUE(sprite->Playback().Seek(40));
  Frame(sprite);
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"name:bell", "s1"}));
}

TEST_F(FlatSprite, TheDumpReadsBackAsEX) {
  SpriteRef source = NewSprite();
  ASSERT_TRUE(source->SetFlatName("a"));
  source->SetSurfaceArea(5, 6, 7, 8);
  source->SetStartSeek(3);
  // The quotes in the value are escaped as \" in the dump and come back unescaped through ReadEX.
  source->AddCGPair("img", "cg \"x\"");
  source->AddSoundPair("s1", "bell");
  source->SetPlaybackRate(1.5f);
  std::string text = "S\r\n";
  ASSERT_TRUE(source->Dump(partsengine::kDumpNestUnit, text));
  EXPECT_NE(text.find(ToSJIS("*\tフラット名 = \"a\"\r\n*\tサーフェイスエリア = [5, 6, 7, 8]\r\n*\t開始時シーク量 = 3\r\n"
                             "*\tＣＧ名ペアリスト\r\n*\t*\tペア0 = [\"img\", \"cg \\\"x\\\"\"]\r\n")),
            std::string::npos)
      << text;
  // The rate is written with six decimals, 1.5 as 1.500000.
  EXPECT_NE(text.find("FPS = 1.500000\r\n"), std::string::npos) << text;

  const common::CInterfacePtr<IEXReader> reader = partstest::ReadEXText(text);
  ASSERT_TRUE(reader.IsNotNull()) << text;
  SpriteRef read = NewSprite();
  ASSERT_TRUE(read->ReadEX(45, common::CEXTreeReader(reader->GetNode("S")), false));
  EXPECT_EQ(read->GetFlatName(), "a");
  EXPECT_EQ(read->GetSurfaceArea(), common::CRect(5, 6, 7, 8));
  EXPECT_EQ(read->GetStartSeek(), 3);
  EXPECT_EQ(read->GetCGPair("img"), "cg \"x\"");
  EXPECT_EQ(read->GetSoundPair("s1"), "bell");
  EXPECT_EQ(read->GetPlaybackRate(), 1.5f);
}

TEST_F(FlatSprite, LabelsAndLayers) {
  flatwriter::STimeLine root;
  root.layers.push_back(GraphicLayer("a", "img", 0, 20));
  root.layers.push_back(ScriptLayer({Label(12, "loop")}));
  Put("labels", BuildFlat(root, [](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("img", Picture(4, 4))};
  }));
  SpriteRef sprite = NewSprite();
  // With no flat loaded, the label lookup answers 0.
  EXPECT_EQ(sprite->FindLabelFrame("loop"), 0);
  ASSERT_TRUE(sprite->SetFlatName("labels"));
  EXPECT_EQ(sprite->FindLabelFrame("loop"), 12);
  // An unknown label answers -1; a found one answers 1 and moves the flat so the next frame is 12.
  EXPECT_EQ(sprite->SeekToLabel("none"), -1);
  EXPECT_EQ(sprite->SeekToLabel("loop"), 1);
  Frame(sprite);
  EXPECT_EQ(FrameOf(sprite), 12);
  EXPECT_TRUE(sprite->IsLayerEnabled("a"));
  sprite->SetLayerEnabled("a", false);
  EXPECT_FALSE(sprite->IsLayerEnabled("a"));
  EXPECT_EQ(sprite->GetImageCount(), 1);
  EXPECT_EQ(sprite->GetFrameRate(), 10);
  EXPECT_EQ(sprite->GetViewWidth(), 64);
}

}  // namespace
}  // namespace flattest
