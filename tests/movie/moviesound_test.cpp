// A movie with sound on the sound engine's own mixer: the null device pulled
// by hand plays the WAV the movie carries, the movie's clock is the play
// position of that stream, and the movie ends when the stream ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "movie/apegdecoder.h"
#include "movie/apegplayer.h"
#include "sound/streambuffer.h"
#include "tests/sound/soundfixture.h"
#include "tests/support/apegwriter.h"
#include "tests/support/notices.h"
#include "tests/support/oggwriter.h"
#include "tests/support/scratchfolder.h"

namespace {

using apeg::CApegPlayer;
using soundtest::WaitUntil;

// 1.5 s of a 16-bit stereo ramp at 44100 Hz under four flat pictures.
constexpr uint32_t kMovieSoundFrames = 66150;
constexpr int32_t kMovieSoundLength = 1500;

class MovieSound : public testing::Test {
protected:
  MovieSound() {
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    soundgame::SSettings settings;
    settings.groups.assign(3, soundgame::SGroup(1.0f));
    settings.music = 1.0f;
    settings.effects = 1.0f;
    m_sound.SetSettings(settings);
  }
  ~MovieSound() override {
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
  }

  std::string WriteMovie() {
    const apegwriter::Bytes movie =
        apegwriter::WriteFlatMovie(
            32, 16, {{'I', 0, 40, true}, {'I', 250, 70, true}, {'I', 500, 100, true}, {'I', 1000, 130, true}},
            kMovieSoundLength, soundtest::RampWave(kMovieSoundFrames))
            .file;
    m_folder.Write("movie.apg", std::string(movie.begin(), movie.end()));
    return m_folder.Path("movie.apg");
  }
  // Pulls `ms` in 10 ms steps, letting the stream's thread go round after
  // each, and tells whether any sample was heard.
  bool PullHeard(uint32_t ms) {
    bool heard = false;
    for (uint32_t t = 0; t < ms; t += 10) {
      const std::vector<int16_t> out = m_sound.Pull(10);
      heard = heard || std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
      Settle();
    }
    return heard;
  }
  // Waits until the stream's thread has gone round after what happened now.
  void Settle() {
    if (auto* stream = Stream()) {
      const uint64_t steps = stream->Steps();
      WaitUntil([&] { return stream->Steps() >= steps + 2 || !stream->IsThreadRunning(); });
    }
  }
  kiwi::CDirectMusicBuffer* Stream() {
    kiwi::CSoundChannel* channel = m_sound.Manager().ChannelMap().Find(7);
    return channel ? dynamic_cast<kiwi::CDirectMusicBuffer*>(channel->Buffer()) : nullptr;
  }

  soundtest::CSoundEngineFixture m_sound;
  testsupport::CNoticeCapture m_notices;
  scratch::CScratchFolder m_folder;
};

TEST_F(MovieSound, TheClockFollowsTheStreamAndTheMovieEndsWithIt) {
  ASSERT_TRUE(m_sound.Start());
  CApegPlayer player;
  ASSERT_TRUE(player.Open(WriteMovie(), 7, 0));
  ASSERT_TRUE(player.HasSound());
  EXPECT_TRUE(m_sound.Manager().HasChannel(7));
  ASSERT_NE(Stream(), nullptr) << "a movie's sound streams";
  EXPECT_EQ(player.HeldSoundBytes(), 0u) << "the channel holds the track: the player keeps no copy of it";

  ASSERT_TRUE(player.Play(0));
  ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  EXPECT_EQ(m_sound.Manager().GetChannelLength(7), kMovieSoundLength);
  EXPECT_EQ(player.GetTime(), 0);
  EXPECT_TRUE(PullHeard(100));
  EXPECT_EQ(player.GetTime(), 100) << "the clock is the stream's position, not the timer";
  m_sound.clock.Advance(1000);
  EXPECT_EQ(player.GetTime(), 100) << "time passing without the stream moves nothing";
  EXPECT_FALSE(player.IsFinished());

  ASSERT_TRUE(player.Seek(300));
  EXPECT_EQ(player.GetTime(), 300);
  EXPECT_TRUE(PullHeard(100));
  // What the device had queued before the seek plays first.
  EXPECT_NEAR(player.GetTime(), 400, 10);
  ASSERT_TRUE(WaitUntil([&] { return !player.IsDecoding(); }));
  auto surface = common::AdoptInterface(surfacefactory::GetSurfaceFactory()->CreateColourSurface(32, 16, 32));
  ASSERT_TRUE(player.GetFrame(surface.Get()));
  EXPECT_EQ(surface->GetPixelAddress(0, 0)[0], 70) << "the picture of the stream's time";

  // On to the end of the stream, which is the end of the movie.
  EXPECT_TRUE(PullHeard(1000));
  EXPECT_FALSE(player.IsFinished());
  for (int step = 0; step < 30 && m_sound.Manager().IsPlaying(7); ++step) {
    EXPECT_FALSE(player.IsFinished()) << step;
    PullHeard(10);
  }
  ASSERT_TRUE(WaitUntil([&] { return !m_sound.Manager().IsPlaying(7); }));
  EXPECT_TRUE(player.IsFinished());
  EXPECT_EQ(player.GetTime(), kMovieSoundLength);
  EXPECT_FALSE(PullHeard(50)) << "one pass only";

  // A reset stops the stream; a new play starts it again where asked.
  player.ResetToTime(200);
  EXPECT_EQ(player.GetTime(), 200);
  ASSERT_TRUE(player.Play(200));
  ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  EXPECT_FALSE(player.IsFinished());
  EXPECT_TRUE(PullHeard(100));
  EXPECT_NEAR(player.GetTime(), 300, 10);
  player.ResetToTime(0);
  EXPECT_FALSE(m_sound.Manager().IsPlaying(7));
  EXPECT_FALSE(PullHeard(20)) << "stopped by the reset";

  player.Close();
  EXPECT_FALSE(m_sound.Manager().HasChannel(7)) << "the movie's channel goes with it";
  EXPECT_TRUE(m_notices.Errors().empty());
}

// A sound shorter than what the stream queues at its start: playing from 0
// must not end it at once.
TEST_F(MovieSound, AShortSoundPlaysFromTheStartToItsEnd) {
  ASSERT_TRUE(m_sound.Start());
  const apegwriter::Bytes movie =
      apegwriter::WriteFlatMovie(32, 16, {{'I', 0, 40, true}}, 300, soundtest::RampWave(13230)).file;
  m_folder.Write("short.apg", std::string(movie.begin(), movie.end()));
  CApegPlayer player;
  ASSERT_TRUE(player.Open(m_folder.Path("short.apg"), 7, 0));
  ASSERT_TRUE(player.Play(0));
  ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  EXPECT_TRUE(PullHeard(100));
  EXPECT_FALSE(player.IsFinished());
  EXPECT_EQ(player.GetTime(), 100);
  EXPECT_TRUE(PullHeard(200));
  for (int step = 0; step < 30 && m_sound.Manager().IsPlaying(7); ++step)
    PullHeard(10);
  ASSERT_TRUE(WaitUntil([&] { return !m_sound.Manager().IsPlaying(7); }));
  EXPECT_TRUE(player.IsFinished());
  EXPECT_EQ(player.GetTime(), 300);

  // Playing again from inside the sound: the stream's start queued its one
  // pass whole, and the seek to the time lands in that pass.
  player.ResetToTime(100);
  ASSERT_TRUE(player.Play(100));
  ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  EXPECT_TRUE(PullHeard(100));
  EXPECT_FALSE(player.IsFinished()) << "ended by the seek";
  EXPECT_NEAR(player.GetTime(), 200, 10);
  for (int step = 0; step < 30 && m_sound.Manager().IsPlaying(7); ++step)
    PullHeard(10);
  ASSERT_TRUE(WaitUntil([&] { return !m_sound.Manager().IsPlaying(7); }));
  EXPECT_TRUE(player.IsFinished());
}

// A seek inside the last second of the sound, once the stream has queued
// its end: the movie plays on from there to the end of the sound.
TEST_F(MovieSound, ASeekInTheLastSecondPlaysOnToTheEnd) {
  ASSERT_TRUE(m_sound.Start());
  CApegPlayer player;
  ASSERT_TRUE(player.Open(WriteMovie(), 7, 0));
  ASSERT_TRUE(player.Play(0));
  ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  EXPECT_TRUE(PullHeard(700));
  ASSERT_TRUE(player.Seek(1000));
  EXPECT_TRUE(PullHeard(100));
  EXPECT_FALSE(player.IsFinished()) << "ended by the seek";
  EXPECT_NEAR(player.GetTime(), 1100, 10);
  ASSERT_TRUE(WaitUntil([&] { return !player.IsDecoding(); }));
  auto surface = common::AdoptInterface(surfacefactory::GetSurfaceFactory()->CreateColourSurface(32, 16, 32));
  ASSERT_TRUE(player.GetFrame(surface.Get()));
  EXPECT_EQ(surface->GetPixelAddress(0, 0)[0], 130) << "the picture of the stream's time";
  EXPECT_TRUE(PullHeard(300));
  EXPECT_FALSE(player.IsFinished());
  for (int step = 0; step < 30 && m_sound.Manager().IsPlaying(7); ++step)
    PullHeard(10);
  ASSERT_TRUE(WaitUntil([&] { return !m_sound.Manager().IsPlaying(7); }));
  EXPECT_TRUE(player.IsFinished());
  EXPECT_EQ(player.GetTime(), kMovieSoundLength);
  EXPECT_TRUE(m_notices.Errors().empty());
}

// A movie whose 22050 Hz sound (730 ms, a little longer than its 700 ms of
// pictures) ends inside a pull of the mixer: its converter takes the last
// samples a little before they are heard.  Played from its start and from
// times within it, the clock read after every 10 ms never falls below the
// read before it while the movie plays, then reads the movie's length; the
// last picture shows at every frame once it is due (and decoded).
TEST_F(MovieSound, TheClockNeverFallsBackBeforeTheEnd) {
  ASSERT_TRUE(m_sound.Start());
  const apegwriter::Bytes movie =
      apegwriter::WriteFlatMovie(32, 16, {{'I', 0, 40, true}, {'I', 250, 70, true}, {'I', 500, 100, true}}, 700,
                                 soundtest::RampWave(16102, 2, 22050))
          .file;
  m_folder.Write("slow.apg", std::string(movie.begin(), movie.end()));
  CApegPlayer player;
  ASSERT_TRUE(player.Open(m_folder.Path("slow.apg"), 7, 0));
  auto surface = common::AdoptInterface(surfacefactory::GetSurfaceFactory()->CreateColourSurface(32, 16, 32));
  for (int32_t from : {0, 100, 200, 400}) {
    SCOPED_TRACE(from);
    ASSERT_TRUE(player.Play(from));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
    Settle();  // the stream's thread has taken the seek
    int32_t previous = player.GetTime();
    EXPECT_EQ(previous, from);
    std::string reads;
    for (int step = 0; step < 200 && !player.IsFinished(); ++step) {
      PullHeard(10);
      const int32_t time = player.GetTime();
      if (player.IsFinished())
        break;
      reads += std::to_string(time) + " ";
      ASSERT_GE(time, previous) << "reads " << reads;
      previous = time;
      if (time >= 500) {
        // After a play nothing new shows until the picture due is known:
        // here, once the decoding thread has reached the file's end.
        ASSERT_TRUE(WaitUntil([&] { return !player.IsDecoding(); }));
        ASSERT_TRUE(player.GetFrame(surface.Get()));
        EXPECT_EQ(surface->GetPixelAddress(0, 0)[0], 100) << "at " << time << " ms";
      }
    }
    ASSERT_TRUE(player.IsFinished()) << reads;
    EXPECT_GE(previous, 700) << reads;
    EXPECT_EQ(player.GetTime(), 700);
    ASSERT_TRUE(player.GetFrame(surface.Get()));
    EXPECT_EQ(surface->GetPixelAddress(0, 0)[0], 100) << "after the end";
  }
  EXPECT_TRUE(m_notices.Errors().empty());
}

// Two players given the same channel number: the second loads it while the
// first still has it, then the first closes.  The first's close leaves the
// second's sound alone, and from the second's load on the first's clock and
// play answer as for a channel that is gone.
TEST_F(MovieSound, APlayerActsOnlyOnTheChannelItLoaded) {
  ASSERT_TRUE(m_sound.Start());
  const std::string path = WriteMovie();
  auto first = std::make_unique<CApegPlayer>();
  ASSERT_TRUE(first->Open(path, 7, 0));
  ASSERT_TRUE(first->Play(0));
  ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  EXPECT_TRUE(PullHeard(100));
  EXPECT_FALSE(first->IsFinished());

  CApegPlayer second;
  ASSERT_TRUE(second.Open(path, 7, 0));
  EXPECT_TRUE(first->IsFinished()) << "the channel holds another movie's sound";
  EXPECT_EQ(first->GetTime(), kMovieSoundLength);
  EXPECT_FALSE(first->Play(0));
  ASSERT_TRUE(second.Play(0));
  ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  first->ResetToTime(200);  // would stop the channel
  EXPECT_TRUE(m_sound.Manager().IsPlaying(7));
  first.reset();  // would remove the channel
  ASSERT_TRUE(m_sound.Manager().HasChannel(7)) << "the first player removed the second's channel";
  EXPECT_TRUE(PullHeard(100));
  EXPECT_FALSE(second.IsFinished());
  EXPECT_EQ(second.GetTime(), 100);
  second.Close();
  EXPECT_FALSE(m_sound.Manager().HasChannel(7)) << "a player removes the channel it loaded";
}

// A movie opened in two steps (a load's check before its scene is the live
// one) reads of its sound only the head until its clock opens.  The sound
// engine takes a WAV and an Ogg Vorbis track longer than the head from
// their heads, a WAV whose format chunk lies past the head from the whole
// sound, and refuses a format it does not play; a taken sound's channel
// then holds it whole, its length the track's.
TEST_F(MovieSound, AMovieCheckedFromItsSoundsHeadLoadsItsWholeSound) {
  ASSERT_TRUE(m_sound.Start());
  std::vector<int16_t> music;
  for (uint32_t i = 0; i < 20 * 44100; ++i) {
    const int16_t sample = int16_t(9000 * std::sin(i * 0.031) + 5000 * std::sin(i * 0.0071 + i % 97));
    music.push_back(sample);
    music.push_back(int16_t(-sample));
  }
  wavwriter::SWave lateFormat;
  lateFormat.beforeFormat = {{"LIST", apegwriter::Bytes(3 * apeg::CApegDecoder::kSoundHeadBytes / 2, 1)}};
  lateFormat.pcm = wavwriter::Pcm16(wavwriter::Ramp(3 * 44100, 2, -12000, 37));
  wavwriter::SWave otherRate;
  otherRate.rate = 48000;
  otherRate.pcm = wavwriter::Pcm16(wavwriter::Ramp(3 * 48000, 2, -12000, 37));
  struct SCase {
    const char* what;
    apegwriter::Bytes sound;
    bool taken;
    int32_t length;
  };
  const SCase cases[] = {
      {"a WAV", soundtest::RampWave(3 * 44100), true, 3000},
      {"an Ogg Vorbis track", oggwriter::Encode(music, 2, 44100), true, 20000},
      {"a WAV whose format lies past the head", wavwriter::Write(lateFormat), true, 3000},
      {"a WAV at a rate the engine does not play", wavwriter::Write(otherRate), false, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.sound.size(), apeg::CApegDecoder::kSoundHeadBytes);
    const apegwriter::Bytes movie =
        apegwriter::WriteFlatMovie(32, 16, {{'I', 0, 40, true}, {'I', 500, 70, true}}, 1000, c.sound).file;
    m_folder.Write("sound.apg", std::string(movie.begin(), movie.end()));
    CApegPlayer player;
    ASSERT_TRUE(player.OpenFile(m_folder.Path("sound.apg")));
    EXPECT_EQ(player.HeldSoundBytes(), apeg::CApegDecoder::kSoundHeadBytes) << "the head only";
    EXPECT_EQ(player.CanOpenClock(), c.taken);
    if (!c.taken)
      continue;
    ASSERT_TRUE(player.OpenClock(7, 0));
    ASSERT_TRUE(player.HasSound());
    EXPECT_EQ(player.GetTrackLength(), c.length) << "the channel's sound is the whole track";
    EXPECT_EQ(player.HeldSoundBytes(), 0u) << "read whole for the channel, then left to it";
    // The channel plays from its own copy.
    ASSERT_TRUE(player.Play(0));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
    EXPECT_TRUE(PullHeard(100));
    player.Close();
  }
  EXPECT_TRUE(m_notices.Errors().empty());
}

}  // namespace
