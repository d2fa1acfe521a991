// Movie parts with a sound track through parts-data loads, with a recording
// sound engine in the players' place: a player loads its movie's sound into
// the channel of its number and removes that channel by number when it
// closes, so a load that opens a player beside the live one takes the live
// movie's channel.  A refused load, of a scene or of one parts, touches no
// channel and leaves the live movie playing; a load that succeeds closes
// the replaced movie's channel before the loaded movie takes it, and the
// loaded movie plays on from its saved time.  Also the deferral the loads
// open their movies through, on the sprite alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "interfaces/imainsystem.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "movie/apegplayer.h"
#include "movie/moviesound.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/partsdata.h"
#include "parts/core/partsview.h"
#include "parts/sprites/moviesprite.h"
#include "parts/surface/drawstate.h"
#include "tests/parts/partstest.h"
#include "tests/support/apegwriter.h"
#include "tests/support/decodergate.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/notices.h"
#include "tests/support/partsdatawriter.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/spriteblockwriter.h"
#include "tests/support/wavwriter.h"

namespace {

using namespace partsengine;

// Numbered channels: a load replaces what the number held, a removal drops
// whatever it holds.  Every call acts on the number whichever load it names
// (the sound engine acts only on the load named: these tests show the
// order a load opens and closes players in by itself).  Loads, plays, stops
// and removals are recorded as "load 0", "play 0", "stop 0", "remove 0".
class CMovieLoadChannels final : public apeg::IMovieSoundChannels {
public:
  CMovieLoadChannels() : m_previous(apeg::SetMovieSoundChannels(this)) {}
  ~CMovieLoadChannels() override { apeg::SetMovieSoundChannels(m_previous); }
  CMovieLoadChannels(const CMovieLoadChannels&) = delete;
  CMovieLoadChannels& operator=(const CMovieLoadChannels&) = delete;

  bool HasSoundManager() override { return true; }
  bool CanLoadSound(const uint8_t*, uint32_t) override { return !refuseFormat; }
  uint64_t LoadChannelFromMemory(int32_t channel, const uint8_t*, uint32_t, int32_t) override {
    calls.push_back("load " + std::to_string(channel));
    if (refuseFormat || refuseLoads)
      return 0;
    channels[channel] = SChannel{};
    return ++m_loads;
  }
  bool SetChannelLoopCount(int32_t channel, uint64_t, int32_t) override { return channels.count(channel) > 0; }
  bool PlayChannel(int32_t channel, uint64_t = 0) override {
    calls.push_back("play " + std::to_string(channel));
    auto found = channels.find(channel);
    return found != channels.end() && (found->second.playing = true);
  }
  bool StopChannel(int32_t channel, uint64_t = 0) override {
    calls.push_back("stop " + std::to_string(channel));
    auto found = channels.find(channel);
    return found != channels.end() && !(found->second.playing = false);
  }
  bool SetChannelPosition(int32_t channel, uint64_t, int32_t milliseconds) override {
    auto found = channels.find(channel);
    return found != channels.end() && ((found->second.position = milliseconds), true);
  }
  int32_t GetChannelPosition(int32_t channel, uint64_t = 0) override {
    auto found = channels.find(channel);
    return found == channels.end() ? 0 : found->second.position;
  }
  int32_t GetChannelLength(int32_t channel, uint64_t = 0) override { return channels.count(channel) ? 1 << 30 : 0; }
  bool IsPlaying(int32_t channel, uint64_t = 0) override {
    auto found = channels.find(channel);
    return found != channels.end() && found->second.playing;
  }
  bool RemoveChannel(int32_t channel, uint64_t = 0) override {
    calls.push_back("remove " + std::to_string(channel));
    return channels.erase(channel) > 0;
  }

  struct SChannel {
    bool playing = false;
    int32_t position = 0;
  };
  std::map<int32_t, SChannel> channels;
  std::vector<std::string> calls;
  // The sound's format is one the engine does not play: it is never loaded.
  bool refuseFormat = false;
  // Every load fails (a channel the device cannot give).
  bool refuseLoads = false;

private:
  apeg::IMovieSoundChannels* m_previous;
  uint64_t m_loads = 0;
};

class CMovieLoadTimer final : public ITimer {
public:
  int GetTime() override { return 0; }
};

class MovieLoad : public testing::Test {
protected:
  void SetUp() override {
    m_system.Serve<ITimer>(&m_timer);
    mainsystem::SetMainSystem(&m_system);
    ASSERT_TRUE(graph::CreateComponent());
    ASSERT_TRUE(surfacefactory::CreateComponent());
    wavwriter::SWave wave;
    wave.pcm = wavwriter::Pcm16(wavwriter::Ramp(441, 2, 0, 10));
    const apegwriter::Bytes movie =
        apegwriter::WriteFlatMovie(32, 16, {{'I', 0, 40, true}, {'I', 500, 80, true}}, 1000, wavwriter::Write(wave))
            .file;
    m_folder.Write("movie.apg", std::string(movie.begin(), movie.end()));
    m_folder.Write("other.apg", std::string(movie.begin(), movie.end()));
    m_engine = std::make_unique<CGUIEngine>();
  }
  void TearDown() override {
    m_engine.reset();
    surfacefactory::DestroyComponent();
    graph::DestroyComponent();
    mainsystem::SetMainSystem(nullptr);
  }

  // A movie parts of the main scene made anew, playing on the channel from
  // the time.
  void PlayMovie(int32_t number, const std::string& file, int32_t channel, int32_t time) {
    CGUIPartsView* view = m_engine->GetComponent(number)->GetPartsView();
    ASSERT_TRUE(view->ReleaseMovie(1));
    ASSERT_TRUE(view->CreateMovie(m_folder.Path(file), channel, 1, 0, 0, 0, 1));
    ASSERT_TRUE(view->PlayMovie(time, 1));
  }
  CMovieSprite* MovieOf(int32_t number) {
    std::shared_ptr<CGUIComponent> parts = m_engine->FindComponent(number);
    return parts && parts->GetPartsView() ? parts->GetPartsView()->GetMovieSprite(1) : nullptr;
  }
  // The parts' movie plays on its channel at the time.
  void ExpectPlaysAt(int32_t number, int32_t channel, int32_t time, const std::string& when) {
    SCOPED_TRACE(when);
    CMovieSprite* movie = MovieOf(number);
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->Player(), nullptr);
    EXPECT_TRUE(m_channels.IsPlaying(channel)) << "channel " << channel;
    EXPECT_FALSE(movie->Player()->IsFinished());
    EXPECT_EQ(movie->Player()->GetTime(), time);
  }

  // A frame of the sprite as its parts view runs it: the time, then the
  // draw state (shown or not); what it shows.
  static common::CInterfacePtr<ISurface> Frame(CMovieSprite* movie, bool shown = true) {
    movie->AdvanceTime(16);
    SPartsDrawState state;
    state.shown = shown ? 1 : 0;
    movie->ApplyDrawState(state);
    return movie->Surface().GetTexture();
  }
  // The luma at a point of what a frame shows, -1 for nothing.
  static int LumaAt(const common::CInterfacePtr<ISurface>& shown, int32_t x = 0, int32_t y = 0) {
    return shown.IsNotNull() ? int(shown->GetPixelAddress(x, y)[0]) : -1;
  }

  testsupport::CFakeMainSystem m_system;
  CMovieLoadTimer m_timer;
  scratch::CScratchFolder m_folder;
  CMovieLoadChannels m_channels;
  // Holds the players' decoding threads where a test arms it; made before
  // the engine, so that it outlives every player the engine holds.
  testsupport::CDecoderGate m_gate;
  std::unique_ptr<CGUIEngine> m_engine;
};

TEST_F(MovieLoad, ARefusedLoadTouchesNoChannelAndTheLiveMoviesPlayOn) {
  PlayMovie(100, "movie.apg", 0, 300);
  PlayMovie(101, "other.apg", 1, 200);
  std::vector<int32_t> whole;
  ASSERT_TRUE(m_engine->SaveAll(whole, false));
  std::vector<int32_t> partsWords;
  ASSERT_TRUE(m_engine->SaveParts(100, partsWords));
  std::vector<uint8_t> partsRecord;
  ASSERT_TRUE(UnpackPartsData(partsWords, partsRecord));

  struct SCase {
    std::string what;
    bool onePart;
    std::vector<int32_t> words;
  };
  std::vector<SCase> cases;
  std::vector<int32_t> longer = whole;
  longer.push_back(7);
  cases.push_back({"the whole record and a word more", false, longer});
  // The record of the parts itself, loaded over it, with bytes after its
  // end, and cut anywhere past its version.
  std::vector<uint8_t> followed = partsRecord;
  followed.insert(followed.end(), {1, 2, 3, 4});
  cases.push_back({"the parts' own record and four bytes more", true, partsdatawriter::Pack(followed, false)});
  for (size_t size = 4; size < partsRecord.size(); size += 5) {
    const std::vector<uint8_t> cut(partsRecord.begin(), partsRecord.begin() + std::ptrdiff_t(size));
    cases.push_back({"the parts' own record cut at " + std::to_string(size), true, partsdatawriter::Pack(cut, true)});
  }
  // A scene whose second movie no player could open: refused before
  // anything opens, the first movie's channel included.
  cases.push_back({"a movie file gone", false, whole});

  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case meets both movies playing anew.
    PlayMovie(100, "movie.apg", 0, 300);
    PlayMovie(101, "other.apg", 1, 200);
    if (&c == &cases.back())
      std::remove(m_folder.Path("other.apg").c_str());
    m_channels.calls.clear();
    const apeg::CApegPlayer* const live = MovieOf(100)->Player();
    {
      testsupport::CNoticeCapture discard;
      EXPECT_FALSE(c.onePart ? m_engine->LoadParts(c.words, 100) : m_engine->LoadAll(c.words));
    }
    EXPECT_EQ(m_channels.calls, std::vector<std::string>()) << "no channel touched";
    EXPECT_EQ(MovieOf(100)->Player(), live) << "the same player";
    ExpectPlaysAt(100, 0, 300, "the first movie");
    ExpectPlaysAt(101, 1, 200, "the second movie");
  }
}

TEST_F(MovieLoad, ALoadClosesTheReplacedMovieBeforeTheLoadedOneTakesTheChannel) {
  PlayMovie(100, "movie.apg", 0, 300);
  std::vector<int32_t> whole;
  ASSERT_TRUE(m_engine->SaveAll(whole, true));
  std::vector<int32_t> partsWords;
  ASSERT_TRUE(m_engine->SaveParts(100, partsWords));
  // The movie moved on since the saves.
  m_channels.channels[0].position = 700;

  const std::vector<std::string> replaced = {"remove 0", "load 0", "play 0"};
  m_channels.calls.clear();
  ASSERT_TRUE(m_engine->LoadAll(whole));
  EXPECT_EQ(m_channels.calls, replaced) << "the whole scene";
  ExpectPlaysAt(100, 0, 300, "after the whole scene's load");

  m_channels.channels[0].position = 700;
  m_channels.calls.clear();
  ASSERT_TRUE(m_engine->LoadParts(partsWords, 100));
  EXPECT_EQ(m_channels.calls, replaced) << "the parts alone";
  ExpectPlaysAt(100, 0, 300, "after the parts' load");

  // Into a missing parts: only the new movie opens.
  m_channels.calls.clear();
  ASSERT_TRUE(m_engine->LoadParts(partsWords, 200));
  EXPECT_EQ(m_channels.calls, (std::vector<std::string>{"load 0", "play 0"}));
  ExpectPlaysAt(200, 0, 300, "the parts made by the load");
}

// The sprite alone: under a deferral neither a loaded nor an EX-read movie
// opens until the deferral opens it, at its play time; a deferral that goes
// leaves it closed, and a file no player could open fails the load at once.
TEST_F(MovieLoad, UnderADeferralAMovieOpensOnlyWhenTheDeferralOpensIt) {
  const int32_t colour[3] = {1, 2, 3};
  const std::vector<uint8_t> block =
      spriteblockwriter::WriteMovieBlock(1, m_folder.Path("movie.apg"), 4, 1, colour, 250);
  auto load = [&](CMovieSprite& sprite, const std::vector<uint8_t>& bytes) {
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    return sprite.Load(45, reader, false);
  };
  {
    CSpriteOpeningDeferral deferral;
    CMovieSprite sprite;
    ASSERT_TRUE(load(sprite, block));
    EXPECT_TRUE(sprite.IsOpenDeferred());
    EXPECT_EQ(sprite.Player(), nullptr);
    EXPECT_TRUE(m_channels.calls.empty());
    EXPECT_TRUE(deferral.OpenAll());
    ASSERT_NE(sprite.Player(), nullptr);
    EXPECT_FALSE(sprite.IsOpenDeferred());
    EXPECT_TRUE(sprite.IsCreated());
    EXPECT_EQ(sprite.GetFileName(), m_folder.Path("movie.apg"));
    EXPECT_EQ(sprite.Player()->GetTime(), 250);
    EXPECT_EQ(m_channels.calls, (std::vector<std::string>{"load 4", "play 4"}));
    EXPECT_TRUE(deferral.OpenAll()) << "nothing left to open";
  }
  m_channels.calls.clear();
  {
    // Gone with its deferral, or released, before the open: never opened.
    CMovieSprite kept;
    auto deferral = std::make_unique<CSpriteOpeningDeferral>();
    ASSERT_TRUE(load(kept, block));
    {
      CMovieSprite released;
      ASSERT_TRUE(load(released, block));
      released.ReleaseMovie();
      CMovieSprite destroyed;
      ASSERT_TRUE(load(destroyed, block));
    }
    deferral.reset();
    EXPECT_FALSE(kept.IsOpenDeferred());
    EXPECT_EQ(kept.Player(), nullptr);
    EXPECT_TRUE(m_channels.calls.empty());
  }
  {
    CSpriteOpeningDeferral deferral;
    CMovieSprite gone;
    testsupport::CNoticeCapture discard;
    EXPECT_FALSE(load(gone, spriteblockwriter::WriteMovieBlock(1, m_folder.Path("gone.apg"), 4, 1, colour, 0)));
    EXPECT_FALSE(gone.IsOpenDeferred());
    EXPECT_EQ(gone.GetFileName(), "");
  }
  {
    // EX text: the movie opens with the deferral; one whose file is gone
    // reads, and its failing open fails nothing.
    CSpriteOpeningDeferral deferral;
    CMovieSprite read;
    CMovieSprite gone;
    for (auto [sprite, file] :
         {std::pair{&read, m_folder.Path("movie.apg")}, std::pair{&gone, std::string("gone.apg")}}) {
      const auto tree = partstest::ReadEXText(partstest::ToSJIS("M\r\n*\t作成フラグ = 1\r\n*\tファイル名 = \"" + file +
                                                                "\"\r\n*\tサウンドＩＤ = 6\r\n*\t再生時間 = 120\r\n"));
      ASSERT_TRUE(tree.IsNotNull());
      ASSERT_TRUE(sprite->ReadEX(45, common::CEXTreeReader(tree->GetNode("M")), false));
      EXPECT_TRUE(sprite->IsOpenDeferred());
    }
    EXPECT_TRUE(m_channels.calls.empty());
    EXPECT_TRUE(deferral.OpenAll());
    ASSERT_NE(read.Player(), nullptr);
    EXPECT_EQ(read.Player()->GetTime(), 120);
    EXPECT_EQ(gone.Player(), nullptr);
    EXPECT_EQ(m_channels.calls, (std::vector<std::string>{"load 6", "play 6"}));
  }
}

// A scene whose movie has a sound the sound engine does not take is refused
// before it replaces anything: the whole scene's load and the one parts'
// load answer false, no channel is touched, the live movie plays on.
TEST_F(MovieLoad, AMovieWhoseSoundTheEngineRefusesIsRefusedBeforeTheLiveSceneChanges) {
  PlayMovie(100, "movie.apg", 0, 300);
  std::vector<int32_t> whole;
  ASSERT_TRUE(m_engine->SaveAll(whole, true));
  std::vector<int32_t> partsWords;
  ASSERT_TRUE(m_engine->SaveParts(100, partsWords));
  const apeg::CApegPlayer* const live = MovieOf(100)->Player();
  m_channels.refuseFormat = true;
  m_channels.calls.clear();
  {
    testsupport::CNoticeCapture discard;
    EXPECT_FALSE(m_engine->LoadAll(whole));
    EXPECT_FALSE(m_engine->LoadParts(partsWords, 100));
  }
  EXPECT_EQ(m_channels.calls, std::vector<std::string>()) << "no channel touched";
  EXPECT_EQ(MovieOf(100)->Player(), live) << "the same player";
  ExpectPlaysAt(100, 0, 300, "the live movie");
}

// A channel that refuses the sound once the loaded scene is the live one
// (what the format check cannot know): the load stands, the movie plays
// silent on the timer from its saved time, and a debug line says so.
TEST_F(MovieLoad, AChannelThatRefusesTheSoundAfterTheSwapLeavesTheMovieSilent) {
  for (bool onePart : {false, true}) {
    SCOPED_TRACE(onePart ? "one parts" : "the whole scene");
    PlayMovie(100, "movie.apg", 0, 300);
    std::vector<int32_t> words;
    ASSERT_TRUE(onePart ? m_engine->SaveParts(100, words) : m_engine->SaveAll(words, true));
    m_channels.refuseLoads = true;
    testsupport::CNoticeCapture notices;
    EXPECT_TRUE(onePart ? m_engine->LoadParts(words, 100) : m_engine->LoadAll(words));
    m_channels.refuseLoads = false;
    CMovieSprite* movie = MovieOf(100);
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->Player(), nullptr);
    EXPECT_TRUE(movie->IsCreated());
    EXPECT_FALSE(movie->Player()->HasSound());
    EXPECT_TRUE(movie->Player()->SilencedSound());
    EXPECT_FALSE(movie->Player()->IsFinished());
    EXPECT_EQ(movie->Player()->GetTime(), 300);
    EXPECT_TRUE(notices.Saw(SJIS("音声なしで再生します"))) << "the line that says so";
  }
}

// A movie saved while it stood finished on its last picture, and one saved
// while it played, loaded back by a whole-scene load and by a one-parts
// load: the finished one at once finished, its time its length, its sound
// loaded but never played; the playing one plays from its saved time.  The
// picture decodes on the player's thread (held here from the load on), not
// in the load, and the movie's first frame after the load waits for it: it
// shows the last picture, or the picture due at the saved time, never the
// background colour.  A picture that does not come within the wait's bound
// (the thread held on) leaves that frame on the background colour, and
// shows once decoded.  A movie whose parts is hidden holds no frame: its
// frames go by on the background colour while the thread is held, and the
// first frame that shows it waits for its picture.
TEST_F(MovieLoad, TheFirstFrameAfterALoadShowsTheSavedPicture) {
  struct SCase {
    const char* what;
    bool finished;
    bool onePart;
    bool held;    // the thread stays held while the first frame waits
    bool hidden;  // the parts is hidden for the first frames
  };
  const SCase cases[] = {
      {"saved finished, the whole scene", true, false, false, false},
      {"saved finished, one parts", true, true, false, false},
      {"saved playing, the whole scene", false, false, false, false},
      {"saved playing, one parts", false, true, false, false},
      {"saved finished, the picture held past the bound", true, false, true, false},
      {"saved finished, hidden, then shown", true, false, false, true},
      {"saved playing, hidden, then shown", false, false, false, true},
  };
  testsupport::CDecoderGate& gate = m_gate;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlayMovie(100, "movie.apg", 0, 300);
    if (c.finished) {
      m_channels.channels[0].playing = false;  // the track has ended
      ASSERT_TRUE(MovieOf(100)->Player()->IsFinished());
    }
    std::vector<int32_t> words;
    ASSERT_TRUE(c.onePart ? m_engine->SaveParts(100, words) : m_engine->SaveAll(words, true));
    m_channels.calls.clear();
    gate.Arm(0, UINT32_MAX);
    apeg::CApegPlayer::SetNewPlayersHookForTest(gate.Hook());
    const bool loaded = c.onePart ? m_engine->LoadParts(words, 100) : m_engine->LoadAll(words);
    apeg::CApegPlayer::SetNewPlayersHookForTest(nullptr);
    ASSERT_TRUE(loaded);
    const std::string last = c.finished ? "stop 0" : "play 0";
    EXPECT_EQ(m_channels.calls, (std::vector<std::string>{"remove 0", "load 0", last}));
    CMovieSprite* movie = MovieOf(100);
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->Player(), nullptr);
    EXPECT_EQ(movie->Player()->IsFinished(), c.finished);
    EXPECT_EQ(movie->Player()->GetTime(), c.finished ? 1000 : 300);
    EXPECT_EQ(m_channels.IsPlaying(0), !c.finished);
    ASSERT_TRUE(gate.WaitUntilHeld()) << "the picture decodes on the player's thread";
    auto shownLuma = [&](bool shown = true) { return LumaAt(Frame(movie, shown)); };
    // The last picture (80), or the picture of 0 ms due at 300 (40).
    const int picture = c.finished ? 80 : 40;
    bool waited = false;
    if (c.hidden) {
      apeg::CApegPlayer::SetWaitHookForTest([&] { waited = true; });
      for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(shownLuma(false), 16) << "a hidden frame, the thread held";
      apeg::CApegPlayer::SetWaitHookForTest(nullptr);
      EXPECT_FALSE(waited) << "no hidden frame waits";
    }
    if (!c.held)
      apeg::CApegPlayer::SetWaitHookForTest([&] {
        waited = true;
        gate.Release();
      });
    const int first = shownLuma();
    apeg::CApegPlayer::SetWaitHookForTest(nullptr);
    if (!c.held)
      gate.Release();  // whatever the frame did: a held thread would never end
    if (c.held) {
      EXPECT_EQ(first, 16) << "the background colour once the wait's bound has passed";
      gate.Release();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (shownLuma() != picture && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
      EXPECT_EQ(shownLuma(), picture) << "the picture once decoded";
    } else {
      EXPECT_TRUE(waited) << "the first frame waited for the picture";
      EXPECT_EQ(first, picture) << "the first frame shows the saved picture";
    }
    EXPECT_EQ(movie->Player()->IsFinished(), c.finished);
    EXPECT_EQ(movie->Player()->GetTime(), c.finished ? 1000 : 300);
  }
}

// A 1280 x 720 movie of I and P pictures only, in groups of 60 or 120
// pictures each with its seek point, saved playing 55 or 110 pictures into
// a group and loaded over the scene while its movie plays and once it has
// finished: the first frame after the load shows the picture due at the
// saved time, which it waited for, every P picture before it decoded on
// the way; never the background colour that a wait ended by its bound
// leaves.  The bound is twenty seconds here, so that only a wait that
// never ends by itself reaches it, on a build with sanitizers too.
TEST_F(MovieLoad, AMovieOfIAndPPicturesShowsThePictureFarIntoItsGroupAtTheFirstFrame) {
  const struct {
    uint32_t group;
    uint32_t past;
  } cases[] = {{60, 55}, {120, 55}, {120, 110}};
  wavwriter::SWave wave;
  wave.pcm = wavwriter::Pcm16(wavwriter::Ramp(441, 2, 0, 10));
  CMovieSprite::SetLoadedPictureWaitForTest(std::chrono::seconds(20));
  struct SRestore {
    ~SRestore() { CMovieSprite::SetLoadedPictureWaitForTest({}); }
  } restore;
  for (const auto& c : cases) {
    apegwriter::SSparseMovieShape shape;
    shape.count = 3 * c.group;
    shape.group = c.group;
    shape.step = 33;
    shape.sound = wavwriter::Write(wave);
    const std::string file = "ip" + std::to_string(c.group) + ".apg";
    const apegwriter::Bytes movie = apegwriter::WriteSparseMovie(shape).file;
    m_folder.Write(file, std::string(movie.begin(), movie.end()));
    const uint32_t due = c.group + c.past;
    for (bool finished : {false, true}) {
      SCOPED_TRACE("groups of " + std::to_string(c.group) + ", " + std::to_string(c.past) + " past, over a " +
                   (finished ? "finished" : "playing") + " movie");
      PlayMovie(100, file, 0, int32_t(due * shape.step + 10));
      std::vector<int32_t> words;
      ASSERT_TRUE(m_engine->SaveAll(words, true));
      if (finished) {
        m_channels.channels[0].playing = false;
        ASSERT_TRUE(MovieOf(100)->Player()->IsFinished());
      }
      ASSERT_TRUE(m_engine->LoadAll(words));
      CMovieSprite* loaded = MovieOf(100);
      ASSERT_NE(loaded, nullptr);
      ASSERT_NE(loaded->Player(), nullptr);
      const common::CInterfacePtr<ISurface> first = Frame(loaded);
      EXPECT_EQ(LumaAt(first), apegwriter::SparseLuma(shape, due)) << "the first frame: the picture due";
      EXPECT_EQ(LumaAt(first, 640, 360), apegwriter::SparseGroupLuma(due / c.group)) << "of its group";
    }
  }
}

}  // namespace
