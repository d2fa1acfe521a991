// The movie player over written movies, with a manual clock: the timer
// clock of silent movies, the channel clock of movies with sound (a fake
// sound engine behind the player's sound link), the frame map's drop rule,
// ResetToTime and the cached picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/interfaceptr.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "movie/apegdecoder.h"
#include "movie/apegplayer.h"
#include "movie/moviesound.h"
#include "platform/clock.h"
#include "tests/support/apegwriter.h"
#include "tests/support/decodergate.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/notices.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testsurface.h"

namespace {

using apeg::CApegPlayer;
using apegwriter::SFlatPicture;
using testsupport::CDecoderGate;
using testsupport::CTestSurface;

// A sound engine's channel as the player sees it, on the manual clock: its
// position runs while it plays, it stops at the end of its sound, and a stop
// rewinds it to the start, as a streaming buffer does.  With `lateReads`,
// that many position reads after each play still answer where the play
// before it stood: a stream whose thread has not yet taken its first step.
class CFakeChannels final : public apeg::IMovieSoundChannels {
public:
  bool manager = true;
  int32_t soundLength = 0;
  int32_t lateReads = 0;
  // The load refuses the sound (a format the engine does not play).
  bool refuseSound = false;
  int32_t loaded = -1;
  int32_t group = -1;
  int32_t loopCount = 0;
  size_t bytes = 0;
  std::vector<std::string> calls;

  bool HasSoundManager() override { return manager; }
  bool CanLoadSound(const uint8_t*, uint32_t) override { return manager && !refuseSound; }
  uint64_t LoadChannelFromMemory(int32_t channel, const uint8_t*, uint32_t size, int32_t soundGroup) override {
    calls.push_back("load");
    if (refuseSound)
      return 0;
    loaded = channel;
    group = soundGroup;
    bytes = size;
    return ++m_load;
  }
  bool SetChannelLoopCount(int32_t channel, uint64_t load, int32_t count) override {
    loopCount = count;
    return Holds(channel, load);
  }
  bool PlayChannel(int32_t channel, uint64_t load) override {
    calls.push_back("play");
    if (!Holds(channel, load))
      return false;
    m_late = lateReads;
    m_playing = true;
    m_startedAt = Now();
    return true;
  }
  bool StopChannel(int32_t, uint64_t) override {
    calls.push_back("stop");
    m_stoppedAt = Position();
    m_offset = 0;
    m_playing = false;
    return true;
  }
  bool SetChannelPosition(int32_t, uint64_t, int32_t milliseconds) override {
    calls.push_back("position " + std::to_string(milliseconds));
    // As a stream does: a position at or past the end of the data is refused.
    if (milliseconds >= soundLength)
      return false;
    m_offset = milliseconds;
    m_startedAt = Now();
    return true;
  }
  int32_t GetChannelPosition(int32_t, uint64_t) override {
    if (m_late > 0) {
      --m_late;
      return m_stoppedAt;
    }
    return Position();
  }
  int32_t GetChannelLength(int32_t channel, uint64_t load) override { return Holds(channel, load) ? soundLength : 0; }
  bool IsPlaying(int32_t, uint64_t) override { return m_playing && Position() < soundLength; }
  bool RemoveChannel(int32_t, uint64_t) override {
    calls.push_back("remove");
    loaded = -1;
    m_playing = false;
    return true;
  }

private:
  static int64_t Now() { return int64_t(platform::Clock().Milliseconds()); }
  int32_t Position() const { return m_playing ? int32_t(Now() - m_startedAt) + m_offset : m_offset; }
  bool Holds(int32_t channel, uint64_t load) const { return channel == loaded && load == m_load; }

  bool m_playing = false;
  int64_t m_startedAt = 0;
  int32_t m_offset = 0;
  int32_t m_stoppedAt = 0;
  int32_t m_late = 0;
  uint64_t m_load = 0;
};

class CClockTimer final : public ITimer {
public:
  int GetTime() override { return int(platform::Clock().Milliseconds()); }
};

class Player : public testing::Test {
protected:
  Player() : m_scopedClock(m_clock) {
    m_system.Serve<ITimer>(&m_timer);
    mainsystem::SetMainSystem(&m_system);
    surfacefactory::CreateComponent();
    graph::CreateComponent();
  }
  ~Player() override {
    apeg::SetMovieSoundChannels(nullptr);
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
    mainsystem::SetMainSystem(nullptr);
  }

  std::string Put(const apegwriter::Bytes& bytes, const std::string& name = "movie.apg") {
    m_folder.Write(name, std::string(bytes.begin(), bytes.end()));
    return m_folder.Path(name);
  }
  // Waits until the decoding thread has ended (it ends at the end of the
  // file): a wait for the thread's work, not for time.
  static void WaitForDecoding(CApegPlayer& player) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (player.IsDecoding() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    ASSERT_FALSE(player.IsDecoding());
  }
  // Opens the movie of ExpectShownAfterPlayFrom with its clock: the timer,
  // or a sound channel (linked; the caller unlinks it).
  void OpenThreePictures(CApegPlayer& player, CFakeChannels* channels) {
    const std::vector<SFlatPicture> pictures = {{'I', 0, 200, true}, {'P', 700, 120}, {'I', 1400, 60, true}};
    if (channels) {
      channels->soundLength = 2000;
      apeg::SetMovieSoundChannels(channels);
    }
    const apegwriter::Bytes wav = channels ? apegwriter::WriteWav(2000) : apegwriter::Bytes();
    ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(32, 16, pictures, 2000, wav).file), 1, 0));
    ASSERT_EQ(player.HasSound(), channels != nullptr);
  }
  // The luma byte GetFrame writes at (0, 0), or -1 when it fails.
  int Shown(CApegPlayer& player, int width = 32, int height = 16) {
    auto surface = common::AdoptInterface(new CTestSurface(width, height));
    if (!player.GetFrame(surface.Get()))
      return -1;
    return surface->Pixel(0, 0)[0];
  }
  void At(uint64_t movieTime) { m_clock.Set(kStart + movieTime); }
  // Waits until the frame map holds `count` pictures (the decoding thread
  // has filled its queue), or a bound on a hang has passed.
  static bool WaitUntilQueued(CApegPlayer& player, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (player.GetQueuedPictureCount() < count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    return player.GetQueuedPictureCount() >= count;
  }
  // Until the decoding thread has filled its queue (every buffer holds a
  // queued picture or a reference it keeps) or ended.
  static void WaitUntilSettled(CApegPlayer& player) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (player.IsDecoding() && !player.IsQueueFull() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    ASSERT_TRUE(!player.IsDecoding() || player.IsQueueFull()) << "the decoding thread settled";
  }
  // Frames of a 16 x 16 movie until one shows the luma (the decoding thread
  // has decoded its picture), or a bound on a hang has passed.
  bool WaitUntilShown(CApegPlayer& player, int luma) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Shown(player, 16, 16) != luma)
      if (std::chrono::steady_clock::now() > deadline)
        return false;
    return true;
  }

  struct SShownAt {
    uint64_t elapsed;
    int luma;
  };
  // The movie of an I picture at 0 (luma 200), a P at 700 (120) and an I at
  // 1400 (60), played from `from` on the timer and on a sound channel's
  // clock: each case's time after the play, the movie is at from + elapsed
  // and shows the case's picture.
  void ExpectShownAfterPlayFrom(int32_t from, std::initializer_list<SShownAt> cases) {
    OnBothClocks([&](CApegPlayer& player) {
      At(0);
      ASSERT_TRUE(player.Play(from));
      WaitForDecoding(player);
      for (const SShownAt& c : cases) {
        At(c.elapsed);
        EXPECT_EQ(player.GetTime(), from + int32_t(c.elapsed)) << c.elapsed;
        EXPECT_EQ(Shown(player), c.luma) << c.elapsed;
      }
    });
  }
  // Runs `body` on a player of the movie of ExpectShownAfterPlayFrom, on the
  // timer and then on a sound channel's clock.
  template <class FBody>
  void OnBothClocks(FBody body) {
    for (bool sound : {false, true}) {
      SCOPED_TRACE(sound ? "sound" : "timer");
      CFakeChannels channels;
      CApegPlayer player;
      OpenThreePictures(player, sound ? &channels : nullptr);
      body(player);
      player.Close();
      apeg::SetMovieSoundChannels(nullptr);
    }
  }

  static constexpr uint64_t kStart = 5000;
  platform::CManualClock m_clock{kStart};
  platform::CScopedClock m_scopedClock;
  CClockTimer m_timer;
  testsupport::CFakeMainSystem m_system;
  scratch::CScratchFolder m_folder;
};

// Decoding order I(0) P(100) B(33) B(66) P(200) B(133) B(166); the last P
// picture stays the newest unsettled one.
const std::vector<SFlatPicture> kGroup = {
    {'I', 0, 40, true}, {'P', 100, 70}, {'B', 33, 50}, {'B', 66, 60}, {'P', 200, 100}, {'B', 133, 80}, {'B', 166, 90},
};

TEST_F(Player, SilentMovieFollowsTheTimerAndFinishesAtItsLength) {
  CApegPlayer player;
  ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(32, 16, kGroup, 233).file), 1, 0));
  EXPECT_FALSE(player.HasSound());
  ASSERT_TRUE(player.Play(0));
  WaitForDecoding(player);
  EXPECT_EQ(player.GetDecodingResult(), 0);
  struct SCase {
    uint64_t time;
    int luma;
  };
  // Each time shows the latest picture not after it, also while the next
  // picture is the newest unsettled one (the P picture at 200).
  const SCase cases[] = {{0, 40},   {40, 50},  {70, 60},  {99, 60},   {120, 70},
                         {140, 80}, {170, 90}, {199, 90}, {200, 100}, {232, 100}};
  for (const SCase& c : cases) {
    At(c.time);
    EXPECT_EQ(player.GetTime(), int32_t(c.time));
    EXPECT_EQ(Shown(player), c.luma) << c.time;
    EXPECT_FALSE(player.IsFinished()) << c.time;
  }
  At(233);
  EXPECT_TRUE(player.IsFinished());
  EXPECT_EQ(Shown(player), 100) << "the last picture stays";
  // A seek before the start: a negative time, not finished, nothing due.
  ASSERT_TRUE(player.Seek(-50));
  EXPECT_EQ(player.GetTime(), -50);
  EXPECT_FALSE(player.IsFinished());
  EXPECT_EQ(Shown(player), -1);
}

TEST_F(Player, MovieWithSoundFollowsItsChannelAndThenReportsItsLength) {
  CFakeChannels channels;
  channels.soundLength = 250;
  apeg::SetMovieSoundChannels(&channels);
  const apegwriter::Bytes wav = apegwriter::WriteWav(250);
  CApegPlayer player;
  ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(32, 16, kGroup, 233, wav).file), 3, 2));
  EXPECT_TRUE(player.HasSound());
  EXPECT_EQ(channels.loaded, 3);
  EXPECT_EQ(channels.group, 2);
  EXPECT_EQ(channels.loopCount, 1);
  EXPECT_EQ(channels.bytes, wav.size());
  ASSERT_TRUE(player.Play(0));
  WaitForDecoding(player);
  m_clock.Advance(70);
  EXPECT_EQ(player.GetTime(), 70);
  EXPECT_EQ(Shown(player), 60);
  m_clock.Advance(170);
  EXPECT_EQ(player.GetTime(), 240);
  EXPECT_FALSE(player.IsFinished()) << "the sound still plays past the movie's length";
  m_clock.Advance(10);
  EXPECT_TRUE(player.IsFinished());
  EXPECT_EQ(player.GetTime(), 233);
  EXPECT_EQ(Shown(player), 100);
  player.Close();
  EXPECT_EQ(channels.calls, (std::vector<std::string>{"load", "play", "remove"}));
  player.Close();
  EXPECT_EQ(channels.calls.size(), 3u) << "a channel is removed once";
}

// The newest I or P picture of a movie is never settled: the picture before
// it still shows in its own time, on the channel's clock as on the timer.
TEST_F(Player, ThePictureBeforeTheLastOneShowsInItsTime) {
  ExpectShownAfterPlayFrom(0, {{0, 200}, {699, 200}, {700, 120}, {900, 120}, {1399, 120}, {1400, 60}, {1999, 60}});
}

// A play that starts within a group of pictures, before anything is
// decoded (as when the decoding thread starts late and the clock has run
// on), shows the picture due at once, not nothing until the next seek point.
TEST_F(Player, APlayFromWithinAGroupShowsThePictureDueAtOnce) {
  // Played from 300: the I picture of 0 is due, then the P of 700, the I of 1400.
  ExpectShownAfterPlayFrom(300, {{0, 200}, {399, 200}, {400, 120}, {1099, 120}, {1100, 60}});
}

TEST_F(Player, WithoutALinkedSoundEngineSoundIsLeftOutAndTheTimerRuns) {
  CApegPlayer player;
  ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(32, 16, kGroup, 233, apegwriter::WriteWav(100)).file), 1, 0));
  EXPECT_FALSE(player.HasSound());
  ASSERT_TRUE(player.Play(0));
  WaitForDecoding(player);
  At(40);
  EXPECT_EQ(player.GetTime(), 40);
  EXPECT_EQ(Shown(player), 50);
}

TEST_F(Player, ClockSourcesMustExist) {
  CFakeChannels channels;
  channels.manager = false;
  apeg::SetMovieSoundChannels(&channels);
  CApegPlayer player;
  EXPECT_FALSE(player.Open(Put(apegwriter::WriteFlatMovie(32, 16, kGroup, 233, apegwriter::WriteWav(100)).file), 1, 0))
      << "a sound engine without its sound manager";
  const std::string silent = Put(apegwriter::WriteFlatMovie(32, 16, kGroup, 233).file, "silent.apg");
  EXPECT_TRUE(player.Open(silent, 1, 0));
  mainsystem::SetMainSystem(nullptr);
  EXPECT_FALSE(player.Open(silent, 1, 0)) << "no main system";
  testsupport::CFakeMainSystem noTimer;
  mainsystem::SetMainSystem(&noTimer);
  EXPECT_TRUE(player.Open(silent, 1, 0));
  EXPECT_FALSE(player.Play(0)) << "no timer";
  EXPECT_FALSE(player.Seek(0));
  EXPECT_EQ(player.GetTime(), 0);
  mainsystem::SetMainSystem(&m_system);
}

TEST_F(Player, ResetToTimeShowsTheFirstPictureAtOrAfterTheTimeWhilePaused) {
  // Two seek points, I(0) and I(200); pictures in decoding order.
  const std::vector<SFlatPicture> pictures = {
      {'I', 0, 40, true}, {'P', 100, 70}, {'B', 33, 50},   {'B', 66, 60},   {'I', 200, 100, true},
      {'B', 133, 80},     {'B', 166, 90}, {'P', 300, 110}, {'B', 233, 120}, {'B', 266, 130},
  };
  CFakeChannels channels;
  channels.soundLength = 400;
  apeg::SetMovieSoundChannels(&channels);
  CApegPlayer player;
  ASSERT_TRUE(
      player.Open(Put(apegwriter::WriteFlatMovie(32, 16, pictures, 320, apegwriter::WriteWav(400)).file), 1, 0));
  ASSERT_TRUE(player.Play(0));
  WaitForDecoding(player);

  // From I(0): I(0), P(100), B(33), B(66) are before 150; I(200) is the first at or after it.
  player.ResetToTime(150);
  EXPECT_TRUE(player.IsPaused());
  EXPECT_EQ(channels.calls.back(), "stop");
  EXPECT_EQ(Shown(player), 100);
  m_clock.Advance(500);
  EXPECT_EQ(player.GetTime(), 150) << "paused: the clock does not matter";
  EXPECT_EQ(Shown(player), 100);

  // From I(200): its two B pictures are passed over, P(300) is the first at or after 240.
  player.ResetToTime(240);
  EXPECT_EQ(Shown(player), 110);
  // A time before every picture shows the first one.
  player.ResetToTime(0);
  EXPECT_EQ(Shown(player), 40);

  // Playing again from 240: the channel plays from there.
  ASSERT_TRUE(player.Play(240));
  WaitForDecoding(player);
  EXPECT_FALSE(player.IsPaused());
  EXPECT_EQ(player.GetTime(), 240);
  EXPECT_EQ(Shown(player), 120);
}

// A reset to a B picture's time shows the I or P picture that follows it
// in decoding order, the first one at or after the time, not the B picture.
TEST_F(Player, AResetToABPicturesTimeShowsTheNextIOrPPicture) {
  CApegPlayer player;
  ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(32, 16, kGroup, 233).file), 1, 0));
  struct SCase {
    int32_t time;
    int luma;
  };
  const SCase cases[] = {{33, 70}, {66, 70}, {133, 100}, {166, 100}, {0, 40}, {100, 70}, {200, 100}};
  for (const SCase& c : cases) {
    player.ResetToTime(c.time);
    EXPECT_EQ(Shown(player), c.luma) << c.time;
  }
}

// A reset to the last picture, or to the movie's end, decodes to the end of
// the file and shows the movie's last picture (the P picture of 200, not
// the B picture of 166 that the file ends with); the play that follows
// starts decoding from where it is sent, and so does a play after a play
// that reached the end.
TEST_F(Player, AMovieResetToItsLastPicturePlaysAgainFromTheStart) {
  CApegPlayer player;
  ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(32, 16, kGroup, 233).file), 1, 0));
  for (int32_t reset : {200, 233, -1}) {
    SCOPED_TRACE(reset);
    if (reset >= 0) {
      player.ResetToTime(reset);
      EXPECT_EQ(Shown(player), 100);
    }
    At(0);
    ASSERT_TRUE(player.Play(0));
    WaitForDecoding(player);
    EXPECT_EQ(player.GetDecodingResult(), 0);
    At(40);
    EXPECT_EQ(Shown(player), 50);
    At(120);
    EXPECT_EQ(Shown(player), 70);
    At(232);
    EXPECT_EQ(Shown(player), 100);
    At(300);
    EXPECT_TRUE(player.IsFinished());
  }
}

// A seek asked for after the decoding thread has reached the end of the
// file and ended starts it again: a movie sought back after its last
// picture was decoded shows the pictures of the time it is sent to, on the
// timer as on the channel's clock.
TEST_F(Player, ASeekBackAfterTheDecodingThreadEndedDecodesAgain) {
  OnBothClocks([&](CApegPlayer& player) {
    At(0);
    ASSERT_TRUE(player.Play(0));
    WaitForDecoding(player);
    At(1500);
    EXPECT_EQ(Shown(player), 60) << "only the last picture is left";
    ASSERT_TRUE(player.Seek(100));
    WaitForDecoding(player);
    EXPECT_EQ(Shown(player), 200);
    At(1500 + 700);
    EXPECT_EQ(player.GetTime(), 800);
    EXPECT_EQ(Shown(player), 120);
  });
}

// The pictures run out on chunks passed over at the end of the file (a
// B picture the skip modes leave out after the last seek point's I
// picture, B pictures older than the picture a play is sent for): the
// decoding thread ends as at the end of any file, not as after a failed
// decode, so a seek back still starts it again.
TEST_F(Player, ADecodeThatEndsOnChunksPassedOverEndsNormallyAndASeekBackDecodesAgain) {
  struct SCase {
    const char* what;
    std::vector<SFlatPicture> pictures;
    int32_t playFrom;
  };
  const SCase cases[] = {
      {"skipped after the seek point", {{'I', 0, 40, true}, {'P', 100, 50}, {'I', 200, 60, true}, {'B', 150, 70}}, 210},
      {"passed over by the play's plan",
       {{'I', 0, 40, true},
        {'P', 100, 50},
        {'B', 33, 80},
        {'B', 66, 90},
        {'I', 200, 60, true},
        {'P', 300, 100},
        {'B', 233, 110},
        {'B', 266, 120}},
       310},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CApegPlayer player;
    ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(16, 16, c.pictures, 400).file), 1, 0));
    At(0);
    ASSERT_TRUE(player.Play(c.playFrom));
    WaitForDecoding(player);
    EXPECT_EQ(player.GetDecodingResult(), 0) << "a normal end";
    ASSERT_TRUE(player.Seek(10));
    EXPECT_TRUE(WaitUntilShown(player, 40)) << "the picture of 10 ms after the seek back";
  }
}

// A channel that still answers its old position when the play starts (its
// stream thread has not stepped yet) sends the decoder to the wrong place
// first; the seek the right position asks for next still finds a decoding
// thread, so the play from 0 shows its pictures instead of the old one.
TEST_F(Player, APlayWhoseClockStartsLateStillShowsThePicturesOfItsTime) {
  CFakeChannels channels;
  CApegPlayer player;
  OpenThreePictures(player, &channels);
  At(0);
  ASSERT_TRUE(player.Play(0));
  WaitForDecoding(player);
  At(1700);
  EXPECT_EQ(Shown(player), 60);
  player.ResetToTime(1700);
  EXPECT_EQ(Shown(player), 60);
  // The play's first read answers 1700: decoding starts at the seek point
  // of 1400 and reaches the end of the file.
  channels.lateReads = 1;
  ASSERT_TRUE(player.Play(0));
  WaitForDecoding(player);
  At(1700 + 500);
  EXPECT_EQ(player.GetTime(), 500);
  // This frame asks for the seek point of 0; the next one shows its picture.
  Shown(player);
  WaitForDecoding(player);
  EXPECT_EQ(Shown(player), 200) << "the picture of 0, not the reset's one of 1700";
  At(1700 + 900);
  EXPECT_EQ(Shown(player), 120);
}

// A play from the time a reset stopped at goes on from the picture the reset
// showed: the picture due at that time is an earlier one, and showing it
// would step the screen back before it moves on.  A play from an earlier
// time shows that time's picture.
TEST_F(Player, APlayThatResumesAResetShowsNoEarlierPicture) {
  OnBothClocks([&](CApegPlayer& player) {
    At(0);
    player.ResetToTime(1000);
    EXPECT_EQ(Shown(player), 60) << "the first picture at or after 1000";
    ASSERT_TRUE(player.Play(1000));
    EXPECT_EQ(player.GetTime(), 1000);
    WaitForDecoding(player);
    for (uint64_t elapsed : {0, 200, 399, 400, 600}) {
      At(elapsed);
      EXPECT_EQ(player.GetTime(), 1000 + int32_t(elapsed));
      EXPECT_EQ(Shown(player), 60) << elapsed;
    }
    player.ResetToTime(1000);
    At(0);
    ASSERT_TRUE(player.Play(300));
    WaitForDecoding(player);
    EXPECT_EQ(Shown(player), 200);
    At(500);
    EXPECT_EQ(Shown(player), 120);
  });
}

// At the end of a movie every frame finds the clock past the last picture:
// the decoder is not sent back to the last seek point it has passed, so the
// decoding thread ends while frames keep coming.
TEST_F(Player, TheDecodingThreadEndsWhileFramesComeAfterTheEnd) {
  // 60 pictures, I every 15, 10 ms apart: the thread waits with 30 ahead.
  std::vector<SFlatPicture> pictures;
  for (uint32_t i = 0; i < 60; ++i)
    pictures.push_back({i % 15 ? 'P' : 'I', 10 * i, uint8_t(20 + 3 * i), i % 15 == 0});
  CApegPlayer player;
  ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(16, 16, pictures, 600).file), 1, 0));
  At(0);
  ASSERT_TRUE(player.Play(0));
  At(650);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (player.IsDecoding() && std::chrono::steady_clock::now() < deadline)
    Shown(player, 16, 16);
  EXPECT_FALSE(player.IsDecoding());
  EXPECT_EQ(Shown(player, 16, 16), 20 + 3 * 59);
}

// A movie longer than the queue, played on to 2000 ms with its queue full
// of the pictures after it, then sent back: played from 0, sought to 300,
// sought to 0 (as a movie parts created again with its own file is).  The
// picture of the new time shows as soon as it is decoded, while the clock
// stands, and the pictures after it in their time; on the timer and on a
// sound channel's clock.  Then sent forward within the queue, which keeps
// its pictures.
TEST_F(Player, AMovieLongerThanItsQueueSentBackShowsThePicturesOfItsNewTime) {
  // 100 pictures 50 ms apart, an I picture every 10; picture i has luma 20 + 2 i.
  std::vector<SFlatPicture> pictures;
  for (uint32_t i = 0; i < 100; ++i)
    pictures.push_back({i % 10 ? 'P' : 'I', 50 * i, uint8_t(20 + 2 * i), i % 10 == 0});
  auto luma = [](int32_t time) { return 20 + 2 * (time / 50); };
  enum class EBack { kPlayFrom0, kSeekTo300, kSeekTo0 };
  for (bool sound : {false, true}) {
    for (EBack back : {EBack::kPlayFrom0, EBack::kSeekTo300, EBack::kSeekTo0}) {
      const int32_t to = back == EBack::kSeekTo300 ? 300 : 0;
      SCOPED_TRACE(std::string(sound ? "sound, " : "timer, ") +
                   (back == EBack::kPlayFrom0 ? "played from 0" : "sought to " + std::to_string(to)));
      CFakeChannels channels;
      channels.soundLength = 6000;
      if (sound)
        apeg::SetMovieSoundChannels(&channels);
      CApegPlayer player;
      const apegwriter::Bytes wav = sound ? apegwriter::WriteWav(100) : apegwriter::Bytes();
      ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(16, 16, pictures, 5000, wav).file), 1, 0));
      ASSERT_EQ(player.HasSound(), sound);
      At(0);
      ASSERT_TRUE(player.Play(0));
      for (int32_t t = 0; t <= 2000; t += 100) {
        At(t);
        ASSERT_EQ(player.GetTime(), t);
        Shown(player, 16, 16);
      }
      ASSERT_TRUE(WaitUntilQueued(player, 30));
      EXPECT_EQ(Shown(player, 16, 16), luma(2000));

      if (back == EBack::kPlayFrom0)
        ASSERT_TRUE(player.Play(0));
      else
        ASSERT_TRUE(player.Seek(to));
      EXPECT_EQ(player.GetTime(), to);
      // The clock stands: the picture of the time once the decoder has it.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      int shown = Shown(player, 16, 16);
      while (shown != luma(to) && std::chrono::steady_clock::now() < deadline) {
        EXPECT_EQ(shown, -1) << "nothing but the picture of the time";
        std::this_thread::yield();
        shown = Shown(player, 16, 16);
      }
      EXPECT_EQ(shown, luma(to)) << "the picture of " << to << " ms";
      // Each step waits for a full queue: a clock that runs past every
      // queued picture sends the decoder on to the next seek point.
      for (int32_t later : {to + 120, to + 500, to + 1480}) {
        ASSERT_TRUE(WaitUntilQueued(player, 30));
        At(2000 + later - to);
        ASSERT_EQ(player.GetTime(), later);
        ASSERT_TRUE(WaitUntilShown(player, luma(later))) << later << " ms";
      }
      // Forward within the queue: the pictures queued stay, and the one of
      // the time shows at once.
      ASSERT_TRUE(WaitUntilQueued(player, 30));
      const size_t queued = player.GetQueuedPictureCount();
      ASSERT_TRUE(player.Seek(to + 1600));
      EXPECT_EQ(Shown(player, 16, 16), luma(to + 1600));
      EXPECT_GE(player.GetQueuedPictureCount() + 3, queued) << "the seek forward dropped the queue";
      player.Close();
      apeg::SetMovieSoundChannels(nullptr);
    }
  }
}

// WaitForPicture ends once GetFrame has the picture of the time to show
// (after a play, the picture due; after a reset decoded on the thread, its
// picture), once no picture can come (the decoding failed on a file cut
// short, no thread decodes), and never later than its deadline (here a
// minute: a wait that took half of it waited for nothing).
TEST_F(Player, AWaitForThePictureEndsOnceItIsThereOrNoneCanCome) {
  const std::vector<SFlatPicture> pictures = {{'I', 0, 40, true}, {'I', 500, 80, true}, {'P', 800, 120}};
  const apegwriter::Bytes whole = apegwriter::WriteFlatMovie(16, 16, pictures, 1000).file;
  apegwriter::Bytes cut = whole;
  cut.resize(cut.size() - 3);  // the last picture's payload cut short
  struct SCase {
    const char* what;
    bool cut;
    int32_t play;   // a play from there, or
    int32_t reset;  // a reset decoded on the thread to there, or neither
    bool ready;
    int luma;
  };
  const SCase cases[] = {
      {"a play", false, 600, -1, true, 80},
      {"a play whose decoding fails", true, 600, -1, true, 80},
      {"a reset past every picture", false, -1, 900, true, 120},
      {"no play", false, -1, -1, false, -1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CApegPlayer player;
    ASSERT_TRUE(player.Open(Put(c.cut ? cut : whole), 1, 0));
    At(0);
    if (c.play >= 0)
      ASSERT_TRUE(player.Play(c.play));
    if (c.reset >= 0)
      player.ResetToTime(c.reset, CApegPlayer::EResetDecode::kOnThread);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(player.WaitForPicture(began + std::chrono::seconds(60)), c.ready);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30)) << "a wait for nothing";
    EXPECT_EQ(Shown(player, 16, 16), c.luma);
    if (c.cut) {
      WaitForDecoding(player);
      EXPECT_EQ(player.GetDecodingResult(), -1);
    }
  }
}

TEST_F(Player, BeforeTheFirstPictureIsDueTheCachedPictureShows) {
  const std::vector<SFlatPicture> pictures = {{'I', 100, 40, true}, {'P', 200, 60}, {'B', 150, 50}};
  CApegPlayer player;
  ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(32, 16, pictures, 300).file), 1, 0));
  ASSERT_TRUE(player.Play(0));
  WaitForDecoding(player);
  At(10);
  EXPECT_EQ(Shown(player), -1) << "nothing due and nothing cached";

  player.ResetToTime(0);  // caches I(100)
  At(0);
  ASSERT_TRUE(player.Play(0));
  WaitForDecoding(player);
  At(20);
  auto surface = common::AdoptInterface(new CTestSurface(32, 16));
  ASSERT_TRUE(player.GetFrame(surface.Get()));
  EXPECT_EQ(surface->Pixel(0, 0), (std::vector<uint8_t>{40, 128, 128, 255}));
  At(200);
  EXPECT_EQ(Shown(player), 60);
}

TEST_F(Player, SmallSurfaceFailsEveryFrameWithOneError) {
  testsupport::CNoticeCapture notices;
  CApegPlayer player;
  ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(32, 16, kGroup, 233).file), 1, 0));
  ASSERT_TRUE(player.Play(0));
  WaitForDecoding(player);
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_EQ(Shown(player, 31, 16), -1);
  EXPECT_EQ(notices.Errors(), std::vector<std::string>{"サーフェスのサイズが足りません"});
  EXPECT_EQ(Shown(player, 32, 16), 40);
}

TEST_F(Player, LongMovieDecodesThirtyAheadAndReusesItsBuffers) {
  // 60 pictures, I every 15, P between, 10 ms apart; luma 20 + 3 i.
  std::vector<SFlatPicture> pictures;
  for (uint32_t i = 0; i < 60; ++i)
    pictures.push_back({i % 15 ? 'P' : 'I', 10 * i, uint8_t(20 + 3 * i), i % 15 == 0});
  CApegPlayer player;
  ASSERT_TRUE(player.Open(Put(apegwriter::WriteFlatMovie(16, 16, pictures, 600).file), 1, 0));
  ASSERT_TRUE(player.Play(0));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (player.GetQueuedPictureCount() < 30 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(player.GetQueuedPictureCount(), 30u);
  EXPECT_TRUE(player.IsDecoding()) << "waiting with 30 pictures ahead";
  // Each frame moves 100 ms: the past pictures go and the thread refills.
  for (uint64_t t = 0; t < 600; t += 100) {
    At(t);
    EXPECT_EQ(Shown(player, 16, 16), int(20 + 3 * (t / 10))) << t;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (player.IsDecoding() && player.GetQueuedPictureCount() < 30 && std::chrono::steady_clock::now() < until)
      std::this_thread::yield();
  }
  WaitForDecoding(player);
  At(595);
  EXPECT_EQ(Shown(player, 16, 16), 20 + 3 * 59);
}

TEST_F(Player, PlayTwiceAndCloseWhileDecodingDoNotHang) {
  std::vector<SFlatPicture> pictures;
  for (uint32_t i = 0; i < 80; ++i)
    pictures.push_back({i % 20 ? 'P' : 'I', 10 * i, uint8_t(i), i % 20 == 0});
  const std::string path = Put(apegwriter::WriteFlatMovie(64, 48, pictures, 800).file);
  CApegPlayer player;
  ASSERT_TRUE(player.Open(path, 1, 0));
  ASSERT_TRUE(player.Play(0));
  EXPECT_TRUE(player.Play(0));
  player.Close();
  EXPECT_FALSE(player.IsDecoding());
  EXPECT_EQ(Shown(player), -1);
  ASSERT_TRUE(player.Open(path, 1, 0));
  ASSERT_TRUE(player.Play(0));
}

// ---------------------------------------------------------------------------
// A movie of a game's length: 300 pictures 40 ms apart (12 s), an I picture
// (a seek point) every 10, P pictures between; picture i has luma
// 20 + 2 (i mod 100).  With sound, a track exactly as long as its pictures
// unless a case says otherwise.

constexpr int32_t kLongCount = 300;
constexpr int32_t kLongStep = 40;
constexpr int32_t kLongLength = kLongCount * kLongStep;
int LongLuma(int32_t picture) { return 20 + 2 * (picture % 100); }
// The picture due at a movie time.
int32_t LongPictureAt(int32_t time) { return std::clamp(time / kLongStep, 0, kLongCount - 1); }

apegwriter::Bytes LongMovie(bool sound) {
  std::vector<SFlatPicture> pictures;
  for (int32_t i = 0; i < kLongCount; ++i)
    pictures.push_back({i % 10 ? 'P' : 'I', uint32_t(i * kLongStep), uint8_t(LongLuma(i)), i % 10 == 0});
  return apegwriter::WriteFlatMovie(16, 16, pictures, kLongLength,
                                    sound ? apegwriter::WriteWav(100) : apegwriter::Bytes())
      .file;
}

class LongPlayer : public Player {
protected:
  // Opens the long movie on the timer or on a sound channel whose track
  // lasts `track` ms; the channel is linked until the test ends.
  void OpenLong(CApegPlayer& player, bool sound, int32_t track = kLongLength) {
    m_channels.soundLength = track;
    if (sound)
      apeg::SetMovieSoundChannels(&m_channels);
    ASSERT_TRUE(player.Open(Put(LongMovie(sound)), 1, 0));
    ASSERT_EQ(player.HasSound(), sound);
  }
  // Plays from 0 to `to` ms a frame every 40 ms, then lets the queue fill.
  void PlayTo(CApegPlayer& player, int32_t to) {
    At(0);
    ASSERT_TRUE(player.Play(0));
    for (int32_t t = 0; t <= to; t += kLongStep) {
      At(uint64_t(t));
      Shown(player, 16, 16);
    }
    ASSERT_TRUE(WaitUntilQueued(player, 30));
  }
  static uint32_t SeekPointOffset(const CApegPlayer& player, uint32_t time) {
    return player.GetHeader().index.at(time);
  }
  // Runs `body` (player, gate, sound) on a player of the long movie whose
  // decoding thread the gate holds while armed, on the timer and then on a
  // sound channel's clock; `what` names the run.
  template <class FBody>
  void OnBothClocksHeld(const std::string& what, FBody body) {
    for (bool sound : {false, true}) {
      SCOPED_TRACE(std::string(sound ? "sound" : "timer") + what);
      CDecoderGate gate;
      CApegPlayer player;
      player.SetBeforePictureHookForTest(gate.Hook());
      OpenLong(player, sound);
      body(player, gate, sound);
      // A thread still held would never end.
      gate.Release();
      player.Close();
      apeg::SetMovieSoundChannels(nullptr);
    }
  }

  CFakeChannels m_channels;
};

// A play back to 5 ms before a seek point (1200 ms) decodes from the seek
// point before it (800).  The clock crosses 1200 while the decoding thread
// is still in that group (held there): the thread goes on at the seek point
// the clock crossed, so the pictures of 1200 on show, not the group after.
TEST_F(LongPlayer, APlayBackJustBeforeASeekPointShowsTheGroupTheClockCrossesInto) {
  OnBothClocksHeld("", [&](CApegPlayer& player, CDecoderGate& gate, bool) {
    PlayTo(player, 2000);
    // Held before the second picture of the group of 800.
    gate.Arm(SeekPointOffset(player, 800) + 1, SeekPointOffset(player, 1200));
    At(0);
    ASSERT_TRUE(player.Play(1195));
    ASSERT_TRUE(gate.WaitUntilHeld());
    At(25);
    ASSERT_EQ(player.GetTime(), 1220);
    EXPECT_EQ(Shown(player, 16, 16), -1) << "nothing new until the picture due is decoded";
    gate.Release();
    EXPECT_TRUE(WaitUntilShown(player, LongLuma(30))) << "the picture of 1200 ms at 1220 ms";
    At(25 + 100);
    EXPECT_TRUE(WaitUntilShown(player, LongLuma(33))) << "the picture of 1320 ms at 1320 ms";
  });
}

// A jump ahead past the queue (9835 ms) and back between the two (6754 ms),
// as a skip ahead and back does: each shows the picture of its time once
// it is decoded, never the picture the movie stood at before the jump.
TEST_F(LongPlayer, APlayBackIntoTheGapAJumpAheadLeftShowsThePictureOfItsTime) {
  for (bool sound : {false, true}) {
    SCOPED_TRACE(sound ? "sound" : "timer");
    CApegPlayer player;
    OpenLong(player, sound);
    PlayTo(player, 1600);
    At(0);
    ASSERT_TRUE(player.Play(9835));
    EXPECT_TRUE(WaitUntilShown(player, LongLuma(245))) << "the picture of 9800 ms";
    // Its queue filled: the references a run keeps out of the queue on the
    // way to its picture may hold buffers of their own meanwhile.
    WaitUntilSettled(player);
    for (uint64_t t : {16, 32, 48}) {
      At(t);
      Shown(player, 16, 16);
    }
    At(0);
    ASSERT_TRUE(player.Play(6754));
    EXPECT_TRUE(WaitUntilShown(player, LongLuma(168))) << "the picture of 6720 ms";
    At(300);
    EXPECT_TRUE(WaitUntilShown(player, LongLuma(176))) << "the picture of 7040 ms";
    player.Close();
    apeg::SetMovieSoundChannels(nullptr);
  }
}

// A play or a seek at or past the end of the sound track, while the movie
// plays with its queue full, ends it as the timer ends a silent movie: at
// once finished, its time its length, the sound stopped and never started
// again from 0, the last picture on show; a play from 0 then plays it
// again.  Also between a short track's end and the pictures' end.
TEST_F(LongPlayer, APlayOrSeekAtOrPastTheTracksEndEndsTheMovieOnItsLastPicture) {
  struct SCase {
    const char* what;
    bool sound;
    int32_t track;
    bool seek;
    int32_t time;
  };
  const SCase cases[] = {
      {"played to the end of a track as long as the pictures", true, kLongLength, false, kLongLength},
      {"sought past the end of a track as long as the pictures", true, kLongLength, true, kLongLength + 500},
      {"played between a short track's end and the pictures' end", true, 10000, false, 11000},
      {"sought to the end of a short track", true, 10000, true, 10000},
      {"played to the end on the timer", false, kLongLength, false, kLongLength},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CApegPlayer player;
    OpenLong(player, c.sound, c.track);
    PlayTo(player, 2000);
    m_channels.calls.clear();
    At(0);
    ASSERT_TRUE(c.seek ? player.Seek(c.time) : player.Play(c.time));
    EXPECT_TRUE(player.IsFinished());
    EXPECT_EQ(player.GetTime(), c.sound ? kLongLength : c.time);
    if (c.sound) {
      EXPECT_EQ(m_channels.calls, std::vector<std::string>{"stop"}) << "the sound is neither started nor moved";
      EXPECT_FALSE(m_channels.IsPlaying(1, 0));
    }
    EXPECT_TRUE(WaitUntilShown(player, LongLuma(kLongCount - 1))) << "the last picture";
    At(700);
    EXPECT_TRUE(player.IsFinished());
    EXPECT_EQ(Shown(player, 16, 16), LongLuma(kLongCount - 1));
    ASSERT_TRUE(player.Play(0));
    EXPECT_EQ(player.GetTime(), 0);
    EXPECT_FALSE(player.IsFinished());
    EXPECT_TRUE(WaitUntilShown(player, LongLuma(0))) << "played again from its start";
    player.Close();
    apeg::SetMovieSoundChannels(nullptr);
  }
}

// A reset to 3000 ms, then a play from 1261: while the pictures of 1261 are
// decoded (the thread held after the seek point's picture of 1200), the
// player shows nothing new (the screen keeps what it shows); then the
// picture due, and the reset's picture of 3000 never again.
TEST_F(LongPlayer, AResetThenAPlayFromAnEarlierTimeShowsOnlyThePictureDue) {
  OnBothClocksHeld("", [&](CApegPlayer& player, CDecoderGate& gate, bool) {
    PlayTo(player, 2000);
    player.ResetToTime(3000);
    EXPECT_EQ(Shown(player, 16, 16), LongLuma(75)) << "the reset's picture";
    gate.Arm(SeekPointOffset(player, 1200) + 1, SeekPointOffset(player, 1600));
    At(0);
    ASSERT_TRUE(player.Play(1261));
    ASSERT_TRUE(gate.WaitUntilHeld());
    EXPECT_EQ(Shown(player, 16, 16), -1) << "neither the reset's picture nor the one of 1200 ms";
    gate.Release();
    EXPECT_TRUE(WaitUntilShown(player, LongLuma(31))) << "the picture of 1240 ms";
    for (uint64_t t = 0; t <= 400; t += 16) {
      At(t);
      ASSERT_TRUE(WaitUntilQueued(player, 30) || !player.IsDecoding());
      EXPECT_EQ(Shown(player, 16, 16), LongLuma(LongPictureAt(1261 + int32_t(t)))) << 1261 + t << " ms";
    }
  });
}

// A fresh movie played from 0 shows its first picture once it is decoded,
// before the picture after it is (the thread held there): no picture can be
// due before the one of the time played from, so none of those decoded is
// on the way to it.  Also when the frame comes after the second picture's
// time: the first picture is not skipped while the second decodes.
TEST_F(LongPlayer, AFreshPlayFrom0ShowsItsFirstPictureOnceDecoded) {
  for (uint64_t frameAt : {0, 20, 50}) {
    OnBothClocksHeld(", the frame at " + std::to_string(frameAt) + " ms",
                     [&](CApegPlayer& player, CDecoderGate& gate, bool) {
                       gate.Arm(SeekPointOffset(player, 0) + 1, UINT32_MAX);
                       At(0);
                       ASSERT_TRUE(player.Play(0));
                       ASSERT_TRUE(gate.WaitUntilHeld());
                       At(frameAt);
                       EXPECT_EQ(Shown(player, 16, 16), LongLuma(0)) << "picture 0, before picture 1 is decoded";
                       gate.Release();
                       At(frameAt + 40);
                       EXPECT_TRUE(WaitUntilShown(player, LongLuma(LongPictureAt(int32_t(frameAt) + 40))));
                     });
  }
}

// A pause and a resume (a reset at 2500 ms, within the queue a play to 2000
// leaves, 2000 to 3160 ms, then a play from there), on to a later picture;
// then a play to a time just past the decoded pictures, in the group the
// decoder is in (held after the seek point's picture of 3200): while the
// picture of that time is not known, nothing new shows and the screen
// keeps the later picture.  The paused picture never shows again.
TEST_F(LongPlayer, APlayAfterAResumedPauseNeverShowsThePausedPictureAgain) {
  OnBothClocksHeld("", [&](CApegPlayer& player, CDecoderGate& gate, bool) {
    PlayTo(player, 2000);
    player.ResetToTime(2500);
    EXPECT_EQ(Shown(player, 16, 16), LongLuma(63)) << "paused on the picture of 2520 ms";
    gate.Arm(SeekPointOffset(player, 3200) + 1, UINT32_MAX);
    At(0);
    ASSERT_TRUE(player.Play(2500));
    ASSERT_TRUE(gate.WaitUntilHeld());
    EXPECT_EQ(Shown(player, 16, 16), LongLuma(63)) << "resumed: the paused picture until a later one is due";
    At(100);
    EXPECT_EQ(Shown(player, 16, 16), LongLuma(65)) << "the picture of 2600 ms";
    ASSERT_TRUE(player.Play(3250));
    EXPECT_EQ(Shown(player, 16, 16), -1) << "nothing new until the picture of 3250 ms is known";
    gate.Release();
    EXPECT_TRUE(WaitUntilShown(player, LongLuma(81))) << "the picture of 3240 ms";
  });
}

// A reset to a time whose picture the queue holds (a pause at the time on
// screen, a time a little ahead, a B picture's time, a time past the last
// picture once the decoder reached the file's end) takes that picture:
// nothing is decoded on the caller's thread, and the player shows what a
// reset that decodes from the seek point shows (a player whose queue is
// empty), stands paused at the time and reads finished as it does.  A
// second pause there decodes nothing either.  A reset to a time before the
// queue decodes, as before.
TEST_F(Player, AResetToATimeTheQueueHoldsDecodesNothingAndShowsWhatADecodeShows) {
  const std::vector<SFlatPicture> bGroup = {
      {'I', 0, 40, true}, {'P', 100, 70}, {'B', 33, 50},   {'B', 66, 60},   {'I', 200, 100, true},
      {'B', 133, 80},     {'B', 166, 90}, {'P', 300, 110}, {'B', 233, 120}, {'B', 266, 130},
  };
  std::vector<SFlatPicture> long60;
  for (uint32_t i = 0; i < 60; ++i)
    long60.push_back({i % 10 ? 'P' : 'I', 40 * i, uint8_t(20 + 3 * i), i % 10 == 0});
  struct SCase {
    const char* what;
    bool groups;      // the B-picture movie (decoded to its end), else the 60-picture one
    uint64_t playTo;  // played from 0 until then
    int32_t reset;
    bool queued;  // the queue holds the picture
  };
  const SCase cases[] = {
      {"the time on screen, a B picture's", true, 40, 40, true},
      {"a time between B pictures", true, 40, 150, true},
      {"an I picture's time", true, 40, 200, true},
      {"past the last picture", true, 40, 330, true},
      {"the time on screen", false, 400, 400, true},
      {"between pictures, ahead", false, 400, 1013, true},
      {"before the queue", false, 400, 150, false},
      {"past the queue", false, 400, 2000, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path =
        Put(apegwriter::WriteFlatMovie(16, 16, c.groups ? bGroup : long60, c.groups ? 300 : 2400).file);
    const std::thread::id caller = std::this_thread::get_id();
    int callerDecodes = 0;
    auto countCallers = [&](uint32_t) { callerDecodes += std::this_thread::get_id() == caller ? 1 : 0; };
    // The reference: a player that never played, whose reset decodes.
    CApegPlayer reference;
    reference.SetBeforePictureHookForTest(countCallers);
    ASSERT_TRUE(reference.Open(path, 1, 0));
    reference.ResetToTime(c.reset);
    ASSERT_GT(callerDecodes, 0) << "the reference decodes on this thread";
    const int expected = Shown(reference, 16, 16);

    CApegPlayer player;
    player.SetBeforePictureHookForTest(countCallers);
    ASSERT_TRUE(player.Open(path, 1, 0));
    At(0);
    ASSERT_TRUE(player.Play(0));
    for (uint64_t t = 0; t <= c.playTo; t += 20) {
      At(t);
      Shown(player, 16, 16);
    }
    // The short movie decoded to its end, the long one 30 pictures ahead of
    // the time reached (a frame there drops what a decoding slower than the
    // frames left queued behind it).
    if (c.groups) {
      WaitForDecoding(player);
    } else {
      ASSERT_TRUE(WaitUntilQueued(player, 30));
      Shown(player, 16, 16);
      ASSERT_TRUE(WaitUntilQueued(player, 30));
    }
    callerDecodes = 0;
    player.ResetToTime(c.reset);
    EXPECT_EQ(callerDecodes == 0, c.queued) << callerDecodes << " pictures decoded on this thread";
    EXPECT_TRUE(player.IsPaused());
    EXPECT_EQ(player.GetTime(), c.reset);
    EXPECT_EQ(player.IsFinished(), reference.IsFinished());
    EXPECT_EQ(Shown(player, 16, 16), expected) << "the reset's picture";
    callerDecodes = 0;
    player.ResetToTime(c.reset);
    EXPECT_EQ(callerDecodes, 0) << "paused there already";
    EXPECT_EQ(Shown(player, 16, 16), expected);
  }
}

// A reset whose picture decodes on the decoding thread (held before its
// first picture): the player stands paused at the time at once, its sound
// stopped, and shows nothing new (the screen keeps what it shows) until the
// picture is decoded; then the first picture at or after the time, past
// every picture the movie's last, as a reset decoded at once shows.  A play
// that comes while it decodes plays from its own time.  (The times lie
// outside the queue a play to 2000 ms leaves, 2000 to 3160 ms: a reset
// within it takes its picture from there.)
TEST_F(LongPlayer, AResetDecodedOnTheThreadPausesAtOnceAndShowsItsPictureOnceDecoded) {
  struct SCase {
    int32_t time;
    int32_t picture;
  };
  const SCase cases[] = {{500, 13}, {kLongLength, kLongCount - 1}, {kLongLength + 300, kLongCount - 1}};
  for (const SCase& c : cases) {
    OnBothClocksHeld(", reset to " + std::to_string(c.time), [&](CApegPlayer& player, CDecoderGate& gate, bool sound) {
      PlayTo(player, 2000);
      gate.Arm(0, UINT32_MAX);
      m_channels.calls.clear();
      player.ResetToTime(c.time, CApegPlayer::EResetDecode::kOnThread);
      ASSERT_TRUE(gate.WaitUntilHeld());
      EXPECT_TRUE(player.IsPaused());
      EXPECT_EQ(player.GetTime(), c.time);
      EXPECT_EQ(player.IsFinished(), sound || c.time >= kLongLength);
      if (sound)
        EXPECT_EQ(m_channels.calls, std::vector<std::string>{"stop"});
      EXPECT_EQ(Shown(player, 16, 16), -1) << "nothing new while the picture decodes";
      gate.Release();
      EXPECT_TRUE(WaitUntilShown(player, LongLuma(c.picture)));
      At(700);
      EXPECT_EQ(player.GetTime(), c.time);
      EXPECT_EQ(Shown(player, 16, 16), LongLuma(c.picture)) << "paused on it";

      // Paused there with its picture: a second reset there keeps it.
      player.ResetToTime(c.time, CApegPlayer::EResetDecode::kOnThread);
      EXPECT_EQ(Shown(player, 16, 16), LongLuma(c.picture)) << "paused on it still";
      gate.Arm(0, UINT32_MAX);
      player.ResetToTime(2000, CApegPlayer::EResetDecode::kOnThread);
      ASSERT_TRUE(gate.WaitUntilHeld());
      gate.Release();
      At(0);
      ASSERT_TRUE(player.Play(1000));
      EXPECT_FALSE(player.IsPaused());
      EXPECT_TRUE(WaitUntilShown(player, LongLuma(25))) << "the picture of 1000 ms";
    });
  }
}

// Several hundred plays, seeks, resets (decoded at once or on the decoding
// thread) and frames, picked at random from one seed, on both clocks.
// After each step the decoding thread is given
// the time it needs; then the screen (a frame that brings no new picture
// keeps the one before, as the movie parts does) shows the picture due at
// the movie time: while paused, the reset's picture; after a play that
// resumes a reset, the reset's picture until a later one is due.
TEST_F(LongPlayer, RandomPlaysSeeksAndResetsShowThePictureDueOnceDecoded) {
  for (bool sound : {false, true}) {
    SCOPED_TRACE(sound ? "sound" : "timer");
    CApegPlayer player;
    OpenLong(player, sound);
    std::mt19937 random(20261215);
    auto pick = [&random](int32_t low, int32_t high) {
      return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    uint64_t clock = 0;
    At(clock);
    ASSERT_TRUE(player.Play(0));
    int shown = -1;
    int32_t floor = -1;  // the reset's picture a resumed play keeps to
    int32_t resetPicture = -1;
    std::string steps;
    for (int step = 0; step < 400; ++step) {
      const int kind = pick(0, 9);
      const int32_t time = pick(0, kLongLength + 400);
      if (kind < 3) {
        const bool resumes =
            player.IsPaused() && resetPicture >= 0 && time >= player.GetTime() && time <= resetPicture * kLongStep;
        steps += " play " + std::to_string(time);
        ASSERT_TRUE(player.Play(time)) << steps;
        floor = resumes ? resetPicture : -1;
      } else if (kind < 5) {
        steps += " seek " + std::to_string(time);
        const bool paused = player.IsPaused();
        ASSERT_TRUE(player.Seek(time)) << steps;
        if (!paused)
          floor = -1;
      } else if (kind < 6) {
        // Every other reset decodes its picture on the decoding thread.
        const bool onThread = time % 2 == 1;
        steps += std::string(onThread ? " reset on the thread " : " reset ") + std::to_string(time);
        player.ResetToTime(time, onThread ? CApegPlayer::EResetDecode::kOnThread : CApegPlayer::EResetDecode::kNow);
        resetPicture = std::min((time + kLongStep - 1) / kLongStep, kLongCount - 1);
        floor = -1;
      } else {
        const int frames = pick(1, 6);
        steps += " frames " + std::to_string(frames);
        clock += uint64_t(frames) * 16;
        At(clock);
      }
      // The decoding thread catches up: a frame once it has ended or waits
      // with a full queue shows what it decoded.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      for (;;) {
        const bool caughtUp =
            !player.IsDecoding() || player.IsQueueFull() || std::chrono::steady_clock::now() > deadline;
        const int luma = Shown(player, 16, 16);
        if (luma >= 0)
          shown = luma;
        if (caughtUp)
          break;
        std::this_thread::yield();
      }
      int32_t due = player.IsPaused() ? resetPicture : LongPictureAt(player.GetTime());
      if (!player.IsPaused() && floor >= 0) {
        if (due > floor)
          floor = -1;
        else
          due = floor;
      }
      ASSERT_EQ(shown, LongLuma(due)) << "at " << player.GetTime() << " ms after" << steps;
    }
    player.Close();
    apeg::SetMovieSoundChannels(nullptr);
  }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// A movie of a game's build: 120 pictures 40 ms apart in groups of 15 and a
// seek point at every fourth group's I picture (60 pictures apart).  Closed
// groups are coded I P B B P B B P B B P B B P B; open ones put each group's
// last two B pictures after the next group's I picture (shown before it,
// predicted from both groups).  Flat pictures (picture i has luma 20 + i)
// at a game's size, 1280 x 720, or textured ones panning 2 pixels right
// and 1 down a picture, whose every pixel depends on its references.

constexpr int32_t kReachCount = 120;
constexpr int32_t kReachStep = 40;
constexpr int32_t kReachSeekEvery = 60;

struct SReachMovie {
  std::vector<int32_t> order;     // display positions in decoding order
  std::vector<char> kinds;        // by display position
  std::vector<uint32_t> offsets;  // chunk offsets by display position
  apegwriter::Bytes file;
};

SReachMovie WriteReachMovie(bool open, bool textured = false, uint32_t width = 1280, uint32_t height = 720) {
  SReachMovie movie;
  movie.kinds.resize(kReachCount);
  auto add = [&](char kind, int32_t at) {
    movie.order.push_back(at);
    movie.kinds[size_t(at)] = kind;
  };
  for (int32_t b = 0; b < kReachCount; b += 15) {
    add('I', b);
    if (open && b > 0) {
      add('B', b - 2);
      add('B', b - 1);
    }
    for (int32_t p = 3; p <= 12; p += 3) {
      add('P', b + p);
      add('B', b + p - 2);
      add('B', b + p - 1);
    }
    if (!open) {
      add('P', b + 14);
      add('B', b + 13);
    }
  }
  if (open) {
    // The last group ends with its own P picture.
    movie.kinds.resize(kReachCount);
    add('P', kReachCount - 1);
    add('B', kReachCount - 3);
    add('B', kReachCount - 2);
  }
  auto seekPoint = [&](int32_t at) { return movie.kinds[size_t(at)] == 'I' && at % kReachSeekEvery == 0; };
  movie.offsets.resize(kReachCount);
  if (textured) {
    apegwriter::CEncoder encoder(width, height);
    apegwriter::CApegFileWriter writer{uint16_t(width), uint16_t(height)};
    for (int32_t at : movie.order) {
      apegwriter::SPictureSettings settings;
      settings.time = uint32_t(at * kReachStep);
      const apegwriter::SPlanes source = apegwriter::MakeTestPicture(width, height, 2 * at, at);
      const char kind = movie.kinds[size_t(at)];
      writer.Picture(kind,
                     kind == 'I'   ? encoder.EncodeIntra(source, settings)
                     : kind == 'P' ? encoder.EncodePredicted(source, settings)
                                   : encoder.EncodeBidirectional(source, settings),
                     seekPoint(at));
    }
    writer.Length(kReachCount * kReachStep);
    movie.file = writer.Build();
    for (size_t i = 0; i < movie.order.size(); ++i)
      movie.offsets[size_t(movie.order[i])] = writer.PictureOffset(i);
    return movie;
  }
  std::vector<SFlatPicture> pictures;
  for (int32_t at : movie.order)
    pictures.push_back({movie.kinds[size_t(at)], uint32_t(at * kReachStep), uint8_t(20 + at), seekPoint(at)});
  const apegwriter::SFlatMovie flat =
      apegwriter::WriteFlatMovie(uint16_t(width), uint16_t(height), pictures, kReachCount * kReachStep);
  movie.file = flat.file;
  for (size_t i = 0; i < movie.order.size(); ++i)
    movie.offsets[size_t(movie.order[i])] = flat.offsets[i];
  return movie;
}

// The picture due at a time: the latest one not after it.
int32_t ReachDue(int32_t time) { return std::clamp(time / kReachStep, 0, kReachCount - 1); }

// The picture a reset to the time shows: from the seek point at or before
// it, the first picture at or after it in decoding order that the skip
// modes let through (past the B pictures after the seek point's I picture);
// past every picture, the latest one.
int32_t ReachReset(const SReachMovie& movie, int32_t time) {
  const int32_t seek = std::min(time / kReachStep / kReachSeekEvery * kReachSeekEvery, kReachCount - 1);
  auto at = std::find(movie.order.begin(), movie.order.end(), seek);
  bool afterFirstReference = false;
  int32_t latest = -1;
  for (++at; at != movie.order.end(); ++at) {
    const char kind = movie.kinds[size_t(*at)];
    if (kind == 'B' && !afterFirstReference)
      continue;
    afterFirstReference = afterFirstReference || kind != 'B';
    if (*at * kReachStep >= time)
      return *at;
    latest = std::max(latest, *at);
  }
  return std::max(latest, seek);
}

// A player whose decoding is watched: the chunk offsets it decodes, in order.
struct SWatchedPlayer {
  SWatchedPlayer() {
    player.SetBeforePictureHookForTest([this](uint32_t position) {
      std::lock_guard<std::mutex> lock(mutex);
      decoded.push_back(position);
    });
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(mutex);
    decoded.clear();
  }
  // How many pictures were decoded before the one at `offset` since the
  // last Forget; -1 when it was not decoded.
  int DecodedBefore(uint32_t offset) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = std::find(decoded.begin(), decoded.end(), offset);
    return found == decoded.end() ? -1 : int(found - decoded.begin());
  }

  std::mutex mutex;
  std::vector<uint32_t> decoded;
  CApegPlayer player;
};

class ReachPlayer : public Player {
protected:
  int ShownLuma(CApegPlayer& player) { return Shown(player, 1280, 720); }
  // Frames from `from` to `to` ms of the clock, then until the decoding
  // thread has queued ten pictures ahead (or its work is done).
  void PlayFrames(CApegPlayer& player, uint64_t from, uint64_t to) {
    for (uint64_t t = from; t <= to; t += 100) {
      At(t);
      ShownLuma(player);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (player.IsDecoding() && player.GetQueuedPictureCount() < 10 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
  }
};

// Every way a movie comes to a time far from its seek point, at 2, 3, 22,
// 45 and 46 pictures past it (a B, P, B, I and B picture), with closed and
// open groups, one movie at a time and (for what a load does) four at once
// at 2, 22, 45 and 46: after a load (a play of a movie
// just opened), a play elsewhere (the queue full of other pictures), a reset
// (decoded at once while the queue holds other pictures, or on the decoding
// thread as a finished movie's load does), a resume (a play from a reset's
// time) and a pause at a time a play has queued.  Each time the wait for
// the picture ends with it there (never at its bound: it is a minute), the
// frame shows the picture due (a play) or the reset's picture (the first at
// or after the time in decoding order), and the decoder decoded no more
// pictures before it than the chain from the latest I picture it needs
// (never the 46 from the seek point).
TEST_F(ReachPlayer, ATimeFarFromItsSeekPointIsReachedByDecodingOnlyWhatItsPictureNeeds) {
  enum class EState { kLoad, kPlayElsewhere, kReset, kResetOnThread, kResume, kPauseInTheQueue };
  const struct {
    const char* what;
    EState state;
    bool reset;    // shows the reset's picture, not the one due
    bool fourToo;  // also four movies at once
  } states[] = {
      {"a load", EState::kLoad, false, true},     {"a play elsewhere", EState::kPlayElsewhere, false, true},
      {"a reset", EState::kReset, true, false},   {"a reset on the thread", EState::kResetOnThread, true, true},
      {"a resume", EState::kResume, true, false}, {"a pause in the queue", EState::kPauseInTheQueue, true, false},
  };
  const std::vector<int32_t> oneByOne = {2, 3, 22, 45, 46};
  const std::vector<int32_t> fourAtOnce = {2, 22, 45, 46};
  for (bool open : {false, true}) {
    const SReachMovie movie = WriteReachMovie(open);
    const std::string path = Put(movie.file, open ? "open.apg" : "closed.apg");
    // The longest chain: a group's last P picture (or, open, a B picture
    // after an I picture) from the group's I picture.
    const int longest = open ? 8 : 7;
    for (const auto& state : states) {
      for (size_t together : {size_t(1), size_t(4)}) {
        if (together == 4 && !state.fourToo)
          continue;
        SCOPED_TRACE(std::string(open ? "open groups, " : "closed groups, ") + state.what +
                     (together == 1 ? ", one movie" : ", four movies"));
        const std::vector<int32_t>& distances = together == 1 ? oneByOne : fourAtOnce;
        for (size_t first = 0; first < distances.size(); first += together) {
          std::vector<std::unique_ptr<SWatchedPlayer>> players;
          std::vector<int32_t> times;
          for (size_t i = first; i < first + together; ++i) {
            players.push_back(std::make_unique<SWatchedPlayer>());
            times.push_back((kReachSeekEvery + distances[i]) * kReachStep + 15);
            ASSERT_TRUE(players.back()->player.Open(path, 1, 0));
          }
          // What leads there, for every player first, then the checks: the
          // players of four movies decode side by side.
          for (size_t i = 0; i < players.size(); ++i) {
            CApegPlayer& player = players[i]->player;
            const int32_t time = times[i];
            if (state.state == EState::kPlayElsewhere || state.state == EState::kReset) {
              At(0);
              ASSERT_TRUE(player.Play(0));
              PlayFrames(player, 0, 400);
            }
            if (state.state == EState::kPauseInTheQueue) {
              // Played from a picture before it: the queue holds its picture.
              At(0);
              ASSERT_TRUE(player.Play(time - 6 * kReachStep));
              PlayFrames(player, 0, 5 * kReachStep);
            }
            players[i]->Forget();
            At(1000);
            switch (state.state) {
              case EState::kLoad:
              case EState::kPlayElsewhere:
                ASSERT_TRUE(player.Play(time));
                break;
              case EState::kReset:
              case EState::kPauseInTheQueue:
                player.ResetToTime(time);
                break;
              case EState::kResetOnThread:
                player.ResetToTime(time, CApegPlayer::EResetDecode::kOnThread);
                break;
              case EState::kResume:
                player.ResetToTime(time);
                ASSERT_TRUE(player.Play(time));
                break;
            }
          }
          for (size_t i = 0; i < players.size(); ++i) {
            SCOPED_TRACE("at " + std::to_string(times[i]) + " ms");
            SWatchedPlayer& watched = *players[i];
            EXPECT_TRUE(watched.player.WaitForPicture(std::chrono::steady_clock::now() + std::chrono::minutes(1)));
            const int32_t picture = state.reset ? ReachReset(movie, times[i]) : ReachDue(times[i]);
            EXPECT_EQ(ShownLuma(watched.player), 20 + picture) << "picture " << picture;
            const int before = watched.DecodedBefore(movie.offsets[size_t(picture)]);
            if (state.state != EState::kPauseInTheQueue)
              EXPECT_GE(before, 0) << "the picture was decoded";
            else
              EXPECT_EQ(before, -1) << "the queue held the picture";
            EXPECT_LE(before, longest) << "pictures decoded before it";
            watched.player.Close();
          }
        }
      }
    }
  }
}

// A pause takes its still from the queue only when the queue holds the
// picture a decode from the seek point shows, whatever led there: a reset
// decoded in the call (a time elsewhere) and a play that resumes it, then a
// pause 1 to 3 frames later; a play to another time and at once a pause.
// Each still is, pixel for pixel, what a player that never played shows
// after a reset to the same time, on textured I, P and B pictures (176 x
// 16), closed and open groups, 150 cycles each.
TEST_F(ReachPlayer, APausesStillIsThePictureADecodeFromTheSeekPointShows) {
  constexpr int32_t kWidth = 176, kHeight = 16;
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "open groups" : "closed groups");
    const SReachMovie movie = WriteReachMovie(open, true, kWidth, kHeight);
    const std::string path = Put(movie.file, open ? "open.apg" : "closed.apg");
    CApegPlayer player, reference;
    ASSERT_TRUE(player.Open(path, 1, 0));
    ASSERT_TRUE(reference.Open(path, 1, 0));
    auto still = [&](CApegPlayer& which) {
      auto surface = common::AdoptInterface(new CTestSurface(kWidth, kHeight));
      EXPECT_TRUE(which.GetFrame(surface.Get()));
      return std::vector<uint8_t>(surface->GetPixelAddress(0, 0),
                                  surface->GetPixelAddress(0, 0) + size_t(surface->GetPitch()) * kHeight);
    };
    auto expectStill = [&](const std::string& what) {
      const int32_t time = player.GetTime();
      reference.ResetToTime(time);
      EXPECT_EQ(still(player), still(reference)) << what << " at " << time << " ms";
    };
    std::mt19937 random(20261216);
    auto pick = [&random](int32_t low, int32_t high) {
      return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    const int32_t length = kReachCount * kReachStep;
    uint64_t clock = 0;
    for (int cycle = 0; cycle < 150; ++cycle) {
      // Playing somewhere, its queue filled ahead.
      At(clock);
      ASSERT_TRUE(player.Play(pick(0, length - 400)));
      clock += 200;
      PlayFrames(player, clock - 200, clock);
      const int32_t on = player.GetTime();
      // A reset to a time at least 1.2 s away, decoded in the call, a play
      // that resumes it and frames; then a pause at the time on screen.
      int32_t elsewhere = pick(0, length - 200);
      if (std::abs(elsewhere - on) < 1200)
        elsewhere = (elsewhere + 2400) % (length - 200);
      player.ResetToTime(elsewhere);
      ASSERT_TRUE(player.Play(elsewhere));
      const int frames = pick(1, 3);
      for (int f = 0; f < frames; ++f) {
        clock += 16;
        At(clock);
        still(player);
        // The decoding thread gets its chance to decode ahead meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      player.ResetToTime(player.GetTime());
      expectStill("a pause after a resumed reset");
      // A play to another time and at once a pause.
      ASSERT_TRUE(player.Play(pick(0, length - 200)));
      player.ResetToTime(player.GetTime());
      expectStill("a pause right after a play elsewhere");
    }
  }
}

// ---- movies of other shapes ------------------------------------------------------------------

// Movies of a game's size in the shapes a movie file may have besides the
// one above: groups of I and P pictures only, 60 or 120 pictures long,
// seek points at every group, only at the start, or damaged (apegwriter.h,
// WriteSparseMovie: each picture shows its own luma in its first
// macroblock, its group's elsewhere).
class ShapePlayer : public Player {
protected:
  static constexpr uint32_t kStep = 33;

  // What a frame shows: its first macroblock's luma and its group's, or
  // {-1, -1} when GetFrame shows nothing new.
  static std::pair<int, int> ShownSparse(CApegPlayer& player) {
    auto surface = common::AdoptInterface(new CTestSurface(1280, 720));
    if (!player.GetFrame(surface.Get()))
      return {-1, -1};
    return {surface->Pixel(0, 0)[0], surface->Pixel(640, 360)[0]};
  }
  static std::pair<int, int> Expected(const apegwriter::SSparseMovieShape& shape, uint32_t picture) {
    return {apegwriter::SparseLuma(shape, picture), apegwriter::SparseGroupLuma(picture / shape.group)};
  }
  // A wait for the picture that a well-formed movie never lets reach its
  // bound: twenty seconds stand for "never".
  static bool WaitForPicture(CApegPlayer& player) {
    return player.WaitForPicture(std::chrono::steady_clock::now() + std::chrono::seconds(20));
  }
};

// A picture 55 or 110 pictures into a group of I and P pictures needs every
// P picture before it: after a load (a play of a movie just opened), a play
// elsewhere (its queue full of other pictures) and a reset decoded on the
// thread (a finished movie's load), the wait for the picture ends with it
// decoded, never at its bound, and the decoder decoded no picture it did
// not need.
TEST_F(ShapePlayer, APictureFarIntoAGroupOfIAndPPicturesIsReachedWithoutWaitingAtABound) {
  enum class EState { kLoad, kPlayElsewhere, kResetOnThread };
  const struct {
    uint32_t group;
    uint32_t past;
  } cases[] = {{60, 55}, {120, 55}, {120, 110}};
  for (const auto& c : cases) {
    apegwriter::SSparseMovieShape shape;
    shape.count = 4 * c.group;
    shape.group = c.group;
    shape.step = kStep;
    const apegwriter::SFlatMovie movie = apegwriter::WriteSparseMovie(shape);
    const std::string path = Put(movie.file, "ip" + std::to_string(c.group) + ".apg");
    for (EState state : {EState::kLoad, EState::kPlayElsewhere, EState::kResetOnThread}) {
      SCOPED_TRACE("groups of " + std::to_string(c.group) + ", " + std::to_string(c.past) + " past, " +
                   (state == EState::kLoad ? "a load" : state == EState::kPlayElsewhere ? "a play elsewhere" : "a reset"));
      const uint32_t due = 2 * c.group + c.past;
      // Between two pictures: a play shows the one before, a reset the next.
      const int32_t time = int32_t(due * kStep + kStep / 2);
      const uint32_t picture = state == EState::kResetOnThread ? due + 1 : due;
      SWatchedPlayer watched;
      CApegPlayer& player = watched.player;
      ASSERT_TRUE(player.Open(path, 1, 0));
      if (state == EState::kPlayElsewhere) {
        At(0);
        ASSERT_TRUE(player.Play(0));
        ShownSparse(player);
        WaitUntilSettled(player);
      }
      watched.Forget();
      At(1000);
      if (state == EState::kResetOnThread)
        player.ResetToTime(time, CApegPlayer::EResetDecode::kOnThread);
      else
        ASSERT_TRUE(player.Play(time));
      EXPECT_TRUE(WaitForPicture(player));
      EXPECT_EQ(ShownSparse(player), Expected(shape, picture));
      const int before = watched.DecodedBefore(movie.offsets[picture]);
      EXPECT_GE(before, 0) << "the picture was decoded";
      EXPECT_LE(before, int(picture % c.group)) << "pictures decoded before it";
    }
  }
}

// A movie of 70,000 pictures whose only seek point is its first picture:
// what its chunk heads say is read once, on the decoding thread.  A load
// 10,000, 30,000 and 69,000 pictures in shows its picture; a pause at the
// time on screen then takes its still from the queue, reading no chunk
// head and decoding nothing, and it is the picture a decode shows.
class LongShapePlayer : public ShapePlayer {
protected:
  static const apegwriter::SSparseMovieShape& LongShape() {
    static const apegwriter::SSparseMovieShape shape = [] {
      apegwriter::SSparseMovieShape s;
      s.count = 70000;
      s.group = 60;
      s.step = kStep;
      s.seekPoint = [](uint32_t group) { return group == 0; };
      return s;
    }();
    return shape;
  }
  std::string PutLongMovie() {
    static const apegwriter::SFlatMovie movie = apegwriter::WriteSparseMovie(LongShape());
    m_offsets = &movie.offsets;
    return Put(movie.file, "long.apg");
  }
  const std::vector<uint32_t>* m_offsets = nullptr;
};

TEST_F(LongShapePlayer, AMovieIndexedOnlyAtItsStartReachesEveryTimeAndPausesFromWhatItRead) {
  const std::string path = PutLongMovie();
  const apegwriter::SSparseMovieShape& shape = LongShape();
  for (uint32_t past : {10000u, 30000u, 69000u}) {
    SCOPED_TRACE(std::to_string(past) + " pictures past the seek point");
    SWatchedPlayer watched;
    CApegPlayer& player = watched.player;
    ASSERT_TRUE(player.Open(path, 1, 0));
    ASSERT_EQ(player.GetHeader().index.size(), 1u);
    At(0);
    ASSERT_TRUE(player.Play(int32_t(past * kStep + 5)));
    EXPECT_TRUE(WaitForPicture(player)) << "a load";
    EXPECT_EQ(ShownSparse(player), Expected(shape, past));
    // Frames up to the pause, the queue filled ahead.
    for (uint64_t t = 0; t <= 200; t += 50) {
      At(t);
      ShownSparse(player);
    }
    WaitUntilSettled(player);
    const int32_t pausedAt = player.GetTime();
    const uint32_t still = uint32_t((pausedAt + int32_t(kStep) - 1) / int32_t(kStep));
    const uint64_t reads = player.GetChunkHeadReads();
    watched.Forget();
    player.ResetToTime(pausedAt);
    EXPECT_EQ(player.GetChunkHeadReads(), reads) << "the pause read no chunk head";
    EXPECT_EQ(watched.DecodedBefore((*m_offsets)[still]), -1) << "the queue held the pause's still";
    EXPECT_EQ(ShownSparse(player), Expected(shape, still));
    player.Close();
  }
}

// A release, or a play elsewhere, while the decoding thread reads the chunk
// heads on the way to a time far from the only seek point ends that reading
// at once: the thread reads no more heads once it is asked to stop.
TEST_F(LongShapePlayer, AReleaseOrAPlayElsewhereDuringAReadOfTheChunkHeadsEndsItAtOnce) {
  const std::string path = PutLongMovie();
  const apegwriter::SSparseMovieShape& shape = LongShape();
  for (bool release : {true, false}) {
    SCOPED_TRACE(release ? "a release" : "a play elsewhere");
    std::mutex mutex;
    std::condition_variable changed;
    bool reading = false;
    uint64_t readsWhenAsked = 0;
    CApegPlayer player;
    apeg::CApegDecoder::SetScanHookForTest([&](const std::function<bool()>& stop) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (reading)
          return;
        reading = true;
        readsWhenAsked = player.GetChunkHeadReads();
      }
      changed.notify_all();
      // Held until the stop is asked for.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!stop() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    });
    ASSERT_TRUE(player.Open(path, 1, 0));
    At(0);
    ASSERT_TRUE(player.Play(int32_t(69000 * kStep)));
    {
      std::unique_lock<std::mutex> lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return reading; }));
    }
    if (release) {
      player.Close();
      EXPECT_FALSE(player.IsDecoding());
    } else {
      ASSERT_TRUE(player.Play(int32_t(100 * kStep)));
      EXPECT_TRUE(WaitForPicture(player));
      EXPECT_EQ(ShownSparse(player), Expected(shape, 100));
    }
    EXPECT_LE(player.GetChunkHeadReads(), readsWhenAsked + 300) << "heads read after the stop was asked for";
    apeg::CApegDecoder::SetScanHookForTest(nullptr);
    player.Close();
  }
}

// A play 40 pictures ahead of the time on screen, inside the group of
// pictures the decoder has reached (seek points 300 pictures apart), goes
// on from where the decoder stands and decodes only the references its
// picture needs: with B pictures, none of them; with I and P pictures only,
// the P pictures before it.
TEST_F(ShapePlayer, APlayAheadInsideTheReachedGroupDecodesOnlyWhatItsPictureNeeds) {
  for (bool bPictures : {true, false}) {
    SCOPED_TRACE(bPictures ? "I, P and B pictures" : "I and P pictures");
    // I B B P B B P ... in groups of 15 (I P P ... in groups of 120), a seek
    // point every 300 pictures; picture i shows luma 20 + i % 200 in its
    // first macroblock.
    constexpr uint32_t kCount = 600;
    apegwriter::SSparseMovieShape shape;
    apegwriter::SFlatMovie movie;
    std::vector<uint32_t> offsetOf(kCount);
    std::vector<char> kindOf(kCount);
    if (bPictures) {
      std::vector<SFlatPicture> pictures;
      std::vector<uint32_t> order;
      for (uint32_t g = 0; g < kCount; g += 15) {
        order.push_back(g);
        for (uint32_t p = 3; p < 15; p += 3)
          order.insert(order.end(), {g + p, g + p - 2, g + p - 1});
        order.insert(order.end(), {g + 14, g + 13});
      }
      for (uint32_t at : order) {
        kindOf[at] = at % 15 == 0 ? 'I' : (at % 15) % 3 == 0 || at % 15 == 14 ? 'P' : 'B';
        pictures.push_back({kindOf[at], at * kStep, uint8_t(20 + at % 200), at % 300 == 0});
      }
      movie = apegwriter::WriteFlatMovie(1280, 720, pictures, kCount * kStep);
      for (size_t i = 0; i < order.size(); ++i)
        offsetOf[order[i]] = movie.offsets[i];
    } else {
      shape.count = kCount;
      shape.group = 120;
      shape.step = kStep;
      shape.seekPoint = [](uint32_t group) { return group == 0; };
      movie = apegwriter::WriteSparseMovie(shape);
      offsetOf = movie.offsets;
      for (uint32_t i = 0; i < kCount; ++i)
        kindOf[i] = i % 120 == 0 ? 'I' : 'P';
    }
    auto lumaOf = [&](uint32_t picture) {
      return bPictures ? int(20 + picture % 200) : int(apegwriter::SparseLuma(shape, picture));
    };
    SWatchedPlayer watched;
    CApegPlayer& player = watched.player;
    ASSERT_TRUE(player.Open(Put(movie.file, bPictures ? "ipb.apg" : "ip.apg"), 1, 0));
    At(0);
    ASSERT_TRUE(player.Play(0));
    for (uint64_t t = 0; t <= 100; t += 50) {
      At(t);
      ShownSparse(player);
    }
    WaitUntilSettled(player);
    // The queue holds pictures up to about 30 ahead: the picture 40 ahead
    // lies past it, in the group of the seek point the decoder started from.
    const uint32_t on = uint32_t(player.GetTime()) / kStep;
    const uint32_t target = on + 40;
    ASSERT_EQ(target, 43u);
    watched.Forget();
    ASSERT_TRUE(player.Play(int32_t(target * kStep)));
    EXPECT_TRUE(WaitForPicture(player));
    EXPECT_EQ(ShownSparse(player).first, lumaOf(target));
    const int before = watched.DecodedBefore(offsetOf[target]);
    ASSERT_GE(before, 0) << "the picture was decoded";
    // Only references: with B pictures, those of the target's group from
    // its I picture at most (the target, B43, needs P42 and P44 after it in
    // file order); with I and P pictures, the P pictures before it.
    int references = 0;
    for (uint32_t i = on + 1; i <= (bPictures ? 44 : target - 1); ++i)
      references += kindOf[i] != 'B' && (!bPictures || i >= 30) ? 1 : 0;
    EXPECT_LE(before, references) << "pictures decoded before it";
  }
}

// A seek point that is not one: an index entry pointing at a P picture,
// inside a chunk, or at the I picture of a later group.  A load into its
// group shows its picture (from the seek point before it), as does a
// reset there, and a play from the group before plays through it.
TEST_F(ShapePlayer, ADamagedSeekPointsGroupLoadsItsPicture) {
  enum class EDamage { kAtAPPicture, kInsideAChunk, kAtALaterGroup };
  const char* names[] = {"at a P picture", "inside a chunk", "at a later group"};
  for (EDamage damage : {EDamage::kAtAPPicture, EDamage::kInsideAChunk, EDamage::kAtALaterGroup}) {
    SCOPED_TRACE(names[int(damage)]);
    apegwriter::SSparseMovieShape shape;
    shape.count = 5 * 60;
    shape.group = 60;
    shape.step = kStep;
    // Group 2's entry is the damaged one.
    shape.seekPoint = [](uint32_t group) { return group != 2; };
    auto build = [&](uint32_t entryOffset, std::vector<uint32_t>& offsets) {
      apegwriter::CApegFileWriter writer(1280, 720);
      writer.Length(shape.count * kStep).IndexEntry(2 * 60 * kStep, entryOffset);
      offsets = apegwriter::AddSparsePictures(writer, shape);
      return writer.Build();
    };
    std::vector<uint32_t> offsets;
    build(0, offsets);  // the offsets: the same once the entry is set
    const uint32_t entry = damage == EDamage::kAtAPPicture    ? offsets[2 * 60 + 5]
                           : damage == EDamage::kInsideAChunk ? offsets[2 * 60] + 3
                                                              : offsets[4 * 60];
    const apegwriter::Bytes file = build(entry, offsets);
    const std::string tag(file.begin() + entry, file.begin() + entry + 4);
    ASSERT_EQ(tag == "PPIC" ? EDamage::kAtAPPicture : tag == "IPIC" ? EDamage::kAtALaterGroup : EDamage::kInsideAChunk,
              damage)
        << "the entry points at " << tag;
    const std::string path = Put(file, "damaged.apg");
    for (uint32_t past : {0u, 55u}) {
      const uint32_t due = 2 * 60 + past;
      SCOPED_TRACE(std::to_string(past) + " past");
      {
        CApegPlayer player;
        ASSERT_TRUE(player.Open(path, 1, 0));
        At(0);
        ASSERT_TRUE(player.Play(int32_t(due * kStep + 5)));
        EXPECT_TRUE(WaitForPicture(player)) << "a load";
        EXPECT_EQ(ShownSparse(player), Expected(shape, due));
      }
      {
        CApegPlayer player;
        ASSERT_TRUE(player.Open(path, 1, 0));
        player.ResetToTime(int32_t(due * kStep + 5));
        EXPECT_EQ(ShownSparse(player), Expected(shape, due + 1)) << "a reset";
      }
    }
    // Played through the group from the one before it.
    CApegPlayer player;
    ASSERT_TRUE(player.Open(path, 1, 0));
    At(100 * kStep);
    ASSERT_TRUE(player.Play(int32_t(100 * kStep)));
    for (uint32_t picture = 100; picture < 200; picture += 7) {
      At(picture * kStep);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      std::pair<int, int> shown;
      while ((shown = ShownSparse(player)) != Expected(shape, picture) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
      EXPECT_EQ(shown, Expected(shape, picture)) << "picture " << picture;
    }
  }
}

// A seek asked for while the decoding thread stands between taking the
// seeks and decoding its picture (held there) is taken at the next
// picture: the picture then decoded belongs to the place before, and the
// first picture of the new place (an I picture, the one due) is not lost.
TEST_F(ShapePlayer, ASeekBetweenTheDecodingThreadsLookAndItsDecodeLosesNoPicture) {
  for (bool sound : {false, true}) {
    SCOPED_TRACE(sound ? "sound" : "timer");
    apegwriter::SSparseMovieShape shape;
    shape.count = 4 * 60;
    shape.group = 60;
    shape.step = kStep;
    CFakeChannels channels;
    channels.soundLength = int32_t(shape.count * kStep);
    if (sound) {
      shape.sound = apegwriter::WriteWav(100);
      apeg::SetMovieSoundChannels(&channels);
    }
    CDecoderGate gate;
    CApegPlayer player;
    player.SetBeforePictureHookForTest(gate.Hook());
    ASSERT_TRUE(player.Open(Put(apegwriter::WriteSparseMovie(shape).file, "window.apg"), 1, 0));
    ASSERT_EQ(player.HasSound(), sound);
    // Held before the first picture it decodes, its seek taken.
    gate.Arm(0, UINT32_MAX);
    At(0);
    ASSERT_TRUE(player.Play(0));
    ASSERT_TRUE(gate.WaitUntilHeld());
    ASSERT_TRUE(player.Play(int32_t(2 * 60 * kStep)));
    gate.Release();
    EXPECT_TRUE(WaitForPicture(player));
    EXPECT_EQ(ShownSparse(player), Expected(shape, 2 * 60)) << "the I picture due";
    player.Close();
    apeg::SetMovieSoundChannels(nullptr);
  }
}

}  // namespace
