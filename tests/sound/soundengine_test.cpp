// The sound engine end to end below the script library: sources, channels,
// sets, fades, groups and "Volume.sav", heard through the null device pulled
// by hand against the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "base/sjis.h"
#include "movie/moviesound.h"
#include "platform/audio.h"
#include "sound/soundengine.h"
#include "tests/sound/soundfixture.h"
#include "tests/support/afawriter.h"
#include "tests/support/extfwriter.h"
#include "tests/support/notices.h"

namespace {

using soundgame::SSound;
using soundtest::CSoundEngineFixture;
using soundtest::RampWave;
using soundtest::WaitUntil;

// What the mixer makes of a sample at a buffer volume of `volume` (0 to 1).
int16_t Heard(float sample, float volume) {
  // Converts the volume to millibels as the engine does, takes the platform's gain for that, then
  // scales, clamps to the int16 range and rounds to the nearest value. The result is what the
  // mixer is expected to output, within 1.
  const float gain = platform::audio::GainOfVolume(kiwi::VolumeToMillibels(volume));
  return static_cast<int16_t>(std::lrintf(std::clamp(sample * gain, -32768.0f, 32767.0f)));
}

// The first `frames` stereo frames of a source ramp.
std::vector<float> Source(uint32_t frames, uint16_t channels, uint16_t bits) {
  std::vector<float> out;
  if (bits == 16) {
    const auto ramp = wavwriter::Ramp(frames, channels, -12000, 37);
    for (uint32_t i = 0; i < frames; ++i) {
      out.push_back(ramp[i * channels]);
      out.push_back(ramp[i * channels + channels - 1]);
    }
  } else {
    for (uint32_t i = 0; i < frames; ++i) {
      // The 8-bit values are unsigned bytes, 20 plus three times the sample index modulo 216. They
      // are centred on 128 and scaled by 256 to the 16-bit range. Frame 0 gives (20 − 128) × 256 =
      // −27648.
      out.push_back((static_cast<float>(20 + (i * channels * 3) % 216) - 128.0f) * 256.0f);
      out.push_back((static_cast<float>(20 + ((i * channels + channels - 1) * 3) % 216) - 128.0f) * 256.0f);
    }
  }
  return out;
}

std::string ReadHostFile(const std::string& path) {
  // A missing file gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns the written bytes into a string for the fixture's WriteFile.
std::string EngineText(const wavwriter::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class SoundEngineTest : public ::testing::Test {
protected:
  // Loads a sound on channel 1 (whole sound), plays it and waits until the mixer plays it.
  void PlayOnChannel(const std::string& name, int32_t number = 1) {
    ASSERT_TRUE(m_sound.Manager().LoadNamedToChannel(number, name, "", false));
    // The count is taken before the play so the wait is for exactly one more buffer in the mixer,
    // even while others still play.
    const int before = m_sound.Playing();
    ASSERT_TRUE(m_sound.Manager().PlayChannel(number));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == before + 1; }));
  }

  CSoundEngineFixture m_sound;
  // Captures the debug lines and error messages raised while the test runs.
  testsupport::CNoticeCapture m_notices;
};

TEST_F(SoundEngineTest, SamplesAreTheSourceTimesOwnGroupAndInternalVolumes) {
  soundgame::SSettings settings;
  // Eight groups at their default volume. Group 7 has no voice group, so a voice in it is scaled
  // only by the voice volume and not by another group.
  settings.groups.resize(8);
  settings.groups[7].voiceGroup = -1;
  settings.music = 0.6f;
  settings.effects = 0.7f;
  settings.voice = 0.9f;
  m_sound.SetSettings(settings);
  m_sound.WriteArchive({{"se.wav", RampWave(4410), 2},
                        {"bgm.wav", RampWave(4410), 1},
                        {"voice.wav", RampWave(4410), 7},
                        {"mono8.wav", RampWave(4410, 1, 44100, 8), 2},
                        {"mono16.wav", RampWave(4410, 1), 0}});
  ASSERT_TRUE(m_sound.Start());
  ASSERT_EQ(m_sound.Volumes().GetGroupCount(), 8);

  struct SCase {
    const char* name;
    std::string sound;
    uint16_t channels;
    uint16_t bits;
    std::vector<std::pair<int32_t, int32_t>> groupVolumes;
    float own;
    float expected;  // the buffer's volume
  };
  // Group volumes set in one case stay for the next, because nothing resets them. The 8-bit case
  // has to put group 0 back at 100 after the muted-master case. Worked values: effects at defaults
  // are master 0.8 × group 2 0.8 × effects 0.7. Music is own 0.5 × (1.0 × 0.4) × music 0.6. A
  // group 0 sound gets no category factor and reads 0.5.
  const SCase cases[] = {
      {"effects at defaults", "se", 2, 16, {}, 1.0f, 0.8f * 0.8f * 0.7f},
      // Groups 0 (80), 3 (50) and 7 (100, no voice group): 0.8 × 0.5 × 1.0 × the voice volume.
      {"voice under group 3", "voice", 2, 16, {{0, 80}, {3, 50}, {7, 100}}, 1.0f, 0.8f * 0.5f * 1.0f * 0.9f},
      {"music with own volume", "bgm", 2, 16, {{0, 100}, {1, 40}}, 0.5f, 0.5f * (1.0f * 0.4f) * 0.6f},
      {"master muted by volume", "se", 2, 16, {{0, 0}}, 1.0f, 0.0f},
      {"8-bit mono", "mono8", 1, 8, {{0, 100}, {2, 100}}, 1.0f, 0.7f},
      {"group 0 sound", "mono16", 1, 16, {{0, 50}}, 1.0f, 0.5f},
  };
  int32_t number = 0;
  for (const SCase& c : cases) {
    for (const auto& [group, volume] : c.groupVolumes)
      m_sound.Volumes().SetGroupVolume(group, volume);
    // Each case plays on a fresh channel number, so its buffer's volume is its own.
    PlayOnChannel(c.sound, ++number);
    if (c.own != 1.0f)
      m_sound.Manager().FadeChannel(number, 0, c.own, false, 0);
    kiwi::CSoundChannel* channel = m_sound.Manager().ChannelMap().Find(number);
    EXPECT_NEAR(channel->Buffer()->GetVolume(), c.expected, 1e-6) << c.name;
    // Ten milliseconds at 44100 Hz are 441 stereo frames, compared sample by sample with the first
    // 441 source frames.
    const std::vector<int16_t> out = m_sound.Pull(10);
    const std::vector<float> source = Source(441, c.channels, c.bits);
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_NEAR(out[i], Heard(source[i], channel->Buffer()->GetVolume()), 1) << c.name << " sample " << i;
    // Stops the channel so that only the next case's sound is in the mix.
    m_sound.Manager().StopChannel(number);
  }
}

TEST_F(SoundEngineTest, MutedMasterAndInactiveWindowWithoutBackgroundPlayAreSilentButKeepPlaying) {
  m_sound.WriteArchive({{"se.wav", RampWave(44100), 2}});
  ASSERT_TRUE(m_sound.Start());
  PlayOnChannel("se");
  // Reports whether the next 10 ms of output have any sound in them.
  auto loud = [this] {
    const auto out = m_sound.Pull(10);
    return std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
  };
  EXPECT_TRUE(loud());
  kiwi::SetWindowActive(false);  // background play is on
  EXPECT_TRUE(loud());
  m_sound.Engine().SetPlayInBackground(false);
  // Silence here comes from the volume and not from stopping, as the following check shows.
  EXPECT_FALSE(loud());
  EXPECT_TRUE(m_sound.Manager().IsPlaying(1));
  kiwi::SetWindowActive(true);
  EXPECT_TRUE(loud());
  // Muting group 0, the master, silences a group 2 sound.
  m_sound.Volumes().SetGroupMute(0, true);
  EXPECT_FALSE(loud());
  m_sound.Volumes().SetGroupMute(0, false);
  EXPECT_TRUE(loud());
}

TEST_F(SoundEngineTest, HalfRateSoundsLastTheirLength) {
  m_sound.WriteArchive({{"low.wav", RampWave(22050, 2, 22050), 2}});
  ASSERT_TRUE(m_sound.Start());
  // 22050 frames at 22050 Hz are 1000 ms, both for the sound and for the channel.
  EXPECT_EQ(m_sound.Manager().GetSoundLength("low"), 1000);
  PlayOnChannel("low");
  EXPECT_EQ(m_sound.Manager().GetChannelLength(1), 1000);
  int heard = 0;
  // Pulls up to 120 times 10 ms and stops as soon as the mixer has no buffer playing.
  for (int step = 0; step < 120 && m_sound.Playing() > 0; ++step) {
    const auto out = m_sound.Pull(10);
    if (std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; }))
      ++heard;
    if (step == 49)
      EXPECT_EQ(m_sound.Manager().GetChannelPosition(1), 500);
  }
  // About 100 pulls of a 1000 ms sound have sound in them. One either way allows for where the
  // sound starts and ends inside a pull.
  EXPECT_GE(heard, 99);
  EXPECT_LE(heard, 101);
  EXPECT_TRUE(WaitUntil([&] { return !m_sound.Manager().IsPlaying(1); }));
}

// Passes of a 100 ms sound pulled in 10 ms steps, waiting for the buffer's
// thread after each step; the frames heard.
int FramesHeard(CSoundEngineFixture& sound, int steps) {
  // Counts left samples only, one per frame, because the sound is constant 1000 and every frame of
  // it is nonzero.
  int frames = 0;
  for (int step = 0; step < steps; ++step) {
    const auto out = sound.Pull(10);
    for (size_t i = 0; i < out.size(); i += 2)
      frames += out[i] != 0 ? 1 : 0;
    // Waits after each pull until the buffer thread has either refilled the mixer or stopped the
    // channel. The wait's result is not checked, so a timeout shows only in the counts.
    WaitUntil([&] { return sound.Playing() == 1 || !sound.Manager().IsPlaying(1); });
  }
  return frames;
}

TEST_F(SoundEngineTest, CountedPassesLoopingAndASecondPlay) {
  wavwriter::SWave wave;
  // A constant 1000 for 4410 stereo frames is 100 ms, with every frame nonzero.
  wave.pcm = wavwriter::Pcm16(std::vector<int16_t>(4410 * 2, 1000));
  m_sound.WriteArchive({{"beep.wav", wavwriter::Write(wave), 2}});
  ASSERT_TRUE(m_sound.Start());
  ASSERT_TRUE(m_sound.Manager().LoadNamedToChannel(1, "beep", "", false));
  EXPECT_EQ(m_sound.Manager().GetChannelLoopCount(1), 1);

  kiwi::ISoundBuffer* buffer = m_sound.Manager().ChannelMap().Find(1)->Buffer();
  buffer->SetLoopCount(3);
  ASSERT_TRUE(m_sound.Manager().PlayChannel(1));
  ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  // 50 pulls are 500 ms, more than the 300 ms of three passes, so exactly 3 × 4410 frames are
  // heard and then silence.
  EXPECT_EQ(FramesHeard(m_sound, 50), 3 * 4410);
  EXPECT_TRUE(WaitUntil([&] { return !m_sound.Manager().IsPlaying(1); }));

  // A second play starts from the beginning.
  buffer->SetLoopCount(1);
  ASSERT_TRUE(m_sound.Manager().PlayChannel(1));
  ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  EXPECT_TRUE(m_sound.Manager().PlayChannel(1));  // playing: keeps playing
  EXPECT_EQ(FramesHeard(m_sound, 20), 4410);

  // Loop count 0 plays until stopped.
  buffer->SetLoopCount(0);
  ASSERT_TRUE(m_sound.Manager().PlayChannel(1));
  ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  // Every one of 35 pulls of 441 frames is heard, because a loop count of 0 never ends the sound.
  EXPECT_EQ(FramesHeard(m_sound, 35), 35 * 441);
  EXPECT_TRUE(m_sound.Manager().IsPlaying(1));
  EXPECT_EQ(m_sound.Manager().GetChannelPosition(1), 350);
  EXPECT_TRUE(m_sound.Manager().StopChannel(1));
  EXPECT_FALSE(m_sound.Manager().IsPlaying(1));
  // Two pulls after the stop have no frames left in them.
  EXPECT_EQ(FramesHeard(m_sound, 2), 0);
}

// A counted play follows one pass with the next without a gap, also where a
// pass ends inside a mix block and through the rate converter, and stops
// after the last; the position runs within the pass playing.
TEST_F(SoundEngineTest, CountedPassesFollowEachOtherWithoutAGap) {
  struct SCase {
    const char* name;
    uint32_t rate;
    uint32_t frames;  // not a whole number of 10 ms pulls
  };
  // The frame counts are 4557 and 2278, neither a multiple of a pull. A pass therefore ends inside
  // a mix block.
  const SCase cases[] = {{"direct", 44100, 4410 + 147}, {"converted", 22050, 2205 + 73}};
  std::vector<SSound> sounds;
  for (const SCase& c : cases) {
    wavwriter::SWave wave;
    wave.rate = c.rate;
    wave.pcm = wavwriter::Pcm16(std::vector<int16_t>(c.frames * 2, 1000));
    sounds.push_back({std::string(c.name) + ".wav", wavwriter::Write(wave), 2});
  }
  m_sound.WriteArchive(sounds);
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  for (const SCase& c : cases) {
    ASSERT_TRUE(manager.LoadNamedToChannel(1, c.name, "", false)) << c.name;
    manager.ChannelMap().Find(1)->Buffer()->SetLoopCount(3);
    ASSERT_TRUE(manager.PlayChannel(1));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
    std::vector<int16_t> heard;
    std::vector<int32_t> positions;
    // 40 pulls are 400 ms, more than three passes of either sound, so the play has ended by the
    // last pull.
    for (int step = 0; step < 40; ++step) {
      const auto out = m_sound.Pull(10);
      heard.insert(heard.end(), out.begin(), out.end());
      WaitUntil([&] { return m_sound.Playing() == 1 || !manager.IsPlaying(1); });
      if (manager.IsPlaying(1))
        positions.push_back(manager.GetChannelPosition(1));
    }
    // Frames the mixer should produce at 44100 Hz. Direct: 3 × 4557 = 13671. Converted: 3 × 2278 ×
    // 2 = 13668.
    const size_t expected = 3 * static_cast<size_t>(c.frames) * 44100 / c.rate;
    size_t first = heard.size(), last = 0, nonzero = 0;
    // Finds the first and last nonzero left frame and counts the nonzero ones. If the run from
    // first to last holds no zero, there was no gap between passes.
    for (size_t i = 0; i < heard.size(); i += 2) {
      if (heard[i] == 0)
        continue;
      first = std::min(first, i / 2);
      last = i / 2;
      ++nonzero;
    }
    EXPECT_EQ(nonzero, expected) << c.name;
    EXPECT_EQ(last + 1 - first, nonzero) << c.name << ": silence between passes";
    EXPECT_FALSE(manager.IsPlaying(1)) << c.name;
    const int32_t length = manager.GetChannelLength(1);
    ASSERT_FALSE(positions.empty());
    for (int32_t position : positions)
      EXPECT_LE(position, length + 10) << c.name;
    int wraps = 0;
    // A position lower than the one before means a new pass began. Three passes give two such
    // drops.
    for (size_t i = 1; i < positions.size(); ++i)
      wraps += positions[i] < positions[i - 1] ? 1 : 0;
    EXPECT_EQ(wraps, 2) << c.name;
    // Removes the channel so the next case's sound loads into a new channel 1.
    manager.RemoveChannel(1);
  }
}

TEST_F(SoundEngineTest, SetsOverlapRestartAndKeepAMinimumPlayTime) {
  wavwriter::SWave wave;
  // Both sounds are in group 0. The constant samples make the mix of two copies show as a plain
  // sum.
  wave.pcm = wavwriter::Pcm16(std::vector<int16_t>(4410 * 2, 1000));  // 100 ms
  wavwriter::SWave slow;
  slow.pcm = wavwriter::Pcm16(std::vector<int16_t>(44100 * 2, 100));  // 1 s
  m_sound.WriteArchive({{"se.wav", wavwriter::Write(wave), 0}, {"slow.wav", wavwriter::Write(slow), 0}});
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  // Counts the channels the manager currently lists, including finished ones not yet removed.
  auto channels = [&] {
    int count = 0;
    manager.ChannelList().ForEach([&](kiwi::CSoundChannel&) { ++count; });
    return count;
  };
  // Plays a sound in a set and waits until the mixer plays `playing` buffers.
  auto play = [&](int32_t set, int playing, const char* name = "se") {
    const bool played = manager.PlayNamedSound(set, name, "");
    return played && WaitUntil([&] { return m_sound.Playing() == playing; });
  };

  EXPECT_FALSE(manager.ExistsSet(4));
  // Overlap on (the default): two copies at once, twice as loud.
  ASSERT_TRUE(play(4, 1));
  m_sound.Pull(20);
  ASSERT_TRUE(play(4, 2));
  EXPECT_TRUE(manager.ExistsSet(4));
  EXPECT_EQ(channels(), 2);
  // Two copies of 1000 sounding together give 2000.
  EXPECT_EQ(m_sound.Pull(10)[0], 2000);
  EXPECT_TRUE(manager.IsSetPlaying(4));
  // Both finish; the next request cleans them up.
  m_sound.Pull(100);
  ASSERT_TRUE(WaitUntil([&] { return !manager.IsSetPlaying(4); }));
  ASSERT_TRUE(play(4, 1));
  EXPECT_EQ(channels(), 1);
  EXPECT_TRUE(manager.ReleaseSet(4));
  EXPECT_EQ(channels(), 0);

  // Overlap off: the one channel restarts.
  manager.SetSetOptions(5, 0, false);
  ASSERT_TRUE(play(5, 1));
  m_sound.Pull(50);
  ASSERT_TRUE(play(5, 1));
  EXPECT_EQ(channels(), 1);
  // 1000 rather than 2000 shows the restart replaced the first copy instead of adding a second.
  EXPECT_EQ(m_sound.Pull(10)[0], 1000);
  m_sound.Pull(90);
  EXPECT_TRUE(WaitUntil([&] { return !manager.IsSetPlaying(5); }));  // 100 ms after the restart
  manager.ReleaseSet(5);

  // A minimum play time of 200 ms refuses a second copy until then.
  manager.SetSetOptions(6, 200, true);
  ASSERT_TRUE(play(6, 1, "slow"));
  m_sound.Pull(150);
  // Only 150 ms have passed since the first copy began, so a second copy is refused.
  EXPECT_FALSE(manager.PlayNamedSound(6, "slow", ""));
  m_sound.Pull(100);
  EXPECT_TRUE(play(6, 2, "slow"));
  EXPECT_EQ(channels(), 2);

  EXPECT_EQ(manager.FindFreeSetNumber(4, 10), 7);
  EXPECT_EQ(manager.FindFreeSetNumber(5, 5), 0);
  // A null pointer or a zero size is refused, and set 9 is not created.
  EXPECT_FALSE(manager.PlayFromMemory(9, nullptr, 100, 0));
  EXPECT_FALSE(manager.PlayFromMemory(9, "x", 0, 0));
  EXPECT_FALSE(manager.ExistsSet(9));
}

TEST_F(SoundEngineTest, FadesFollowTheClockAndAnAbortedFadeStopsAtEnd) {
  soundgame::SSettings settings;
  // Three groups at 1.0 and effects at 1.0 put the buffer's volume at exactly 1 before any fade.
  settings.groups.assign(3, {1.0f});
  settings.effects = 1.0f;
  m_sound.SetSettings(settings);
  m_sound.WriteArchive({{"se.wav", RampWave(441000), 2}});
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  PlayOnChannel("se");
  kiwi::ISoundBuffer* buffer = manager.ChannelMap().Find(1)->Buffer();
  ASSERT_EQ(buffer->GetVolume(), 1.0f);

  for (int type = 0; type < kiwi::kFadeTypeCount; ++type) {
    // A zero-length fade puts the volume back at 1 before each curve is tried.
    manager.FadeChannel(1, 0, 1.0f, false, 0);
    ASSERT_TRUE(manager.FadeChannel(1, 1000, 0.2f, false, type));
    EXPECT_TRUE(manager.IsChannelFading(1));
    for (int t : {250, 500, 750}) {
      // The manual clock only moves when advanced, and the fade thread picks up the new time
      // later, hence the wait on the buffer's volume.
      m_sound.clock.Advance(250);
      // The curve's value at the elapsed fraction weights the step from 1.0 to 0.2. At t = 500
      // with curve value c, the volume is 1 − 0.8 × c.
      const float expected = 1.0f + (0.2f - 1.0f) * kiwi::FadeCurve(type, static_cast<float>(t) / 1000.0f);
      ASSERT_TRUE(WaitUntil([&] { return buffer->GetVolume() == expected; })) << type << " at " << t;
      // PlayChannel during a fade keeps the fade's volume.
      manager.PlayChannel(1);
      EXPECT_EQ(buffer->GetVolume(), expected);
    }
    m_sound.clock.Advance(250);
    ASSERT_TRUE(WaitUntil([&] { return !manager.IsChannelFading(1); }));
    EXPECT_EQ(buffer->GetVolume(), 0.2f);
  }
  EXPECT_TRUE(m_sound.Manager().IsPlaying(1));

  // An aborted fade with stop at end stops the sound where the fade stood.
  ASSERT_TRUE(manager.FadeChannel(1, 1000, 1.0f, true, 0));
  m_sound.clock.Advance(300);
  // 300 of 1000 ms have passed on the way from 0.2 to 1.0, so the volume is 0.2 + 0.8 ×
  // FadeCurve(0, 0.3).
  const float atAbort = 0.2f + (1.0f - 0.2f) * kiwi::FadeCurve(0, 0.3f);
  ASSERT_TRUE(WaitUntil([&] { return buffer->GetVolume() == atAbort; }));
  // Stopping a fade that was set to stop at its end also stops the sound, and leaves the volume
  // where the fade stood.
  EXPECT_TRUE(manager.StopChannelFade(1));
  EXPECT_FALSE(manager.IsChannelFading(1));
  EXPECT_TRUE(WaitUntil([&] { return !manager.IsPlaying(1); }));
  EXPECT_EQ(buffer->GetVolume(), atAbort);

  // Targets are clamped; an unknown curve fades linearly with a message.
  PlayOnChannel("se");
  // Zero-length fades set the target at once, so the clamping of 1.7 to 1 and −0.2 to 0 shows
  // immediately.
  manager.FadeChannel(1, 0, 1.7f, false, -1);
  EXPECT_EQ(buffer->GetVolume(), 1.0f);
  manager.FadeChannel(1, 0, -0.2f, false, 0);
  EXPECT_EQ(buffer->GetVolume(), 0.0f);
  m_notices.Clear();
  // Curve 9 is outside the known types and must raise this notice. The fade itself still runs, and
  // it is stopped on the next line.
  manager.FadeChannel(1, 100, 1.0f, false, 9);
  EXPECT_TRUE(m_notices.Saw(SJIS("不正なフェードタイプ(9)です")));
  manager.StopChannelFade(1);
  // Duration 0 with stop at end stops at once.
  manager.FadeChannel(1, 0, 0.5f, true, 0);
  EXPECT_FALSE(manager.IsPlaying(1));
}

// A fade that stops at its end stops the buffer on the fade thread while the
// game stops and plays the same channel: every round ends cleanly, for both
// kinds of buffer.
TEST_F(SoundEngineTest, FadesStoppingAtTheirEndRaceStopAndPlayCleanly) {
  // Each round ends a 1 ms fade that stops the buffer at the same moment the game stops and plays
  // the channel. After 25 rounds the fade must be over and the mixer empty. Both the loaded and
  // the streaming kind of buffer are checked.
  m_sound.WriteArchive({{"se.wav", RampWave(4410), 2}});
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  for (bool streaming : {false, true}) {
    ASSERT_TRUE(manager.LoadNamedToChannel(1, "se", "", streaming));
    for (int round = 0; round < 25; ++round) {
      manager.PlayChannel(1);
      ASSERT_TRUE(manager.FadeChannel(1, 1, 0.5f, true, 0));
      m_sound.clock.Advance(1);  // the fade ends now and stops the buffer
      manager.StopChannel(1);
      manager.PlayChannel(1);
      manager.PlayChannel(1);
      manager.StopChannel(1);
    }
    ASSERT_TRUE(WaitUntil([&] { return !manager.IsChannelFading(1); }));
    manager.StopChannel(1);
    EXPECT_FALSE(manager.IsPlaying(1));
    EXPECT_TRUE(WaitUntil([&] { return m_sound.Playing() == 0; }));
  }
}

// Damaged and missing sounds: each refused load writes one debug line naming
// the sound and the reason, and a sound that cannot load has no length.
TEST_F(SoundEngineTest, DamagedSoundsAreRefusedWithALineAndHaveNoLength) {
  // Builds a 100 ms stereo wave of constant 1000, lets `change` alter one field and writes the
  // wave's bytes.
  auto wave = [](auto change) {
    wavwriter::SWave w;
    w.pcm = wavwriter::Pcm16(std::vector<int16_t>(4410 * 2, 1000));
    change(w);
    return wavwriter::Write(w);
  };
  wavwriter::Bytes garbage = wave([](wavwriter::SWave&) {});
  // Overwrites 28 header bytes from offset 12 with 0xEE.
  std::fill(garbage.begin() + 12, garbage.begin() + 40, uint8_t{0xEE});
  struct SCase {
    const char* name;
    wavwriter::Bytes bytes;
  };
  // Each case breaks one thing about an otherwise good wave. The "missing" case has no bytes, so
  // it is never written and the name is found nowhere.
  const std::vector<SCase> cases = {
      {"wide", wave([](wavwriter::SWave& w) { w.channels = 65535; })},
      {"slow", wave([](wavwriter::SWave& w) { w.avgBytesPerSec = 1; })},
      {"odd", wave([](wavwriter::SWave& w) { w.rate = 48000; })},
      {"misaligned", wave([](wavwriter::SWave& w) { w.blockAlign = 7; })},
      {"garbage", garbage},
      {"missing", {}},  // in no archive or folder
  };
  std::vector<SSound> sounds = {{"good.wav", wave([](wavwriter::SWave&) {}), 2}};
  for (const SCase& c : cases) {
    // Empty bytes mean the sound is left out of the archive.
    if (!c.bytes.empty())
      sounds.push_back({std::string(c.name) + ".wav", c.bytes, 2});
  }
  m_sound.WriteArchive(sounds);
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  m_notices.Clear();
  // The good sound loads with no line, which gives the baseline for the one-line checks below.
  EXPECT_EQ(manager.GetSoundLength("good"), 100);
  EXPECT_TRUE(manager.LoadNamedToChannel(1, "good", "", false));
  EXPECT_TRUE(m_notices.SawNothing());
  for (const SCase& c : cases) {
    for (bool streaming : {false, true}) {
      m_notices.Clear();
      EXPECT_EQ(manager.GetSoundLength(c.name), 0) << c.name;
      // Each case is tried both loaded and streaming, and each refused load must write exactly one
      // line.
      EXPECT_FALSE(manager.LoadNamedToChannel(2, c.name, "", streaming)) << c.name;
      const std::string line = SJIS("サウンド【 ") + c.name + SJIS(" 】の読み込みに失敗しました：");
      EXPECT_TRUE(m_notices.Saw(line)) << c.name;
      EXPECT_EQ(m_notices.Lines().size(), 1u) << c.name;
      // A failed load still makes the channel, so it is removed before the next try reuses number
      // 2.
      manager.RemoveChannel(2);
    }
  }
}

TEST_F(SoundEngineTest, SoundsWithoutInformationGetDefaultGroupsAndNoLoop) {
  m_sound.WriteArchive({{"known.wav", RampWave(441), 5}, {"plain.wav", RampWave(441), 0, 0, 0, false}});
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  // Archive names are looked up regardless of case, and "known" has group 5.
  EXPECT_EQ(manager.GetSoundGroup("KNOWN"), 5);
  // The sound written without a row has group −1 and loop start −1.
  EXPECT_EQ(manager.GetSoundGroup("plain"), -1);
  EXPECT_EQ(manager.GetSoundLoopStart("plain"), -1);
  EXPECT_TRUE(manager.SoundExists("Plain"));
  EXPECT_FALSE(manager.SoundExists("none"));
  EXPECT_EQ(manager.GetSoundLength("none"), 0);
  // 441 frames at 44100 Hz are 10 ms.
  EXPECT_EQ(manager.GetSoundLength("known"), 10);
  ASSERT_TRUE(manager.LoadNamedToChannel(3, "plain", "", false));
  // A sound with no group plays in group 2 on a channel, even though the sound itself reports −1.
  EXPECT_EQ(manager.GetChannelGroup(3), 2);
  ASSERT_TRUE(manager.LoadNamedToChannel(3, "known", "", false));
  EXPECT_EQ(manager.GetChannelGroup(3), 5);
  EXPECT_FALSE(manager.LoadNamedToChannel(4, "none", "", false));
  EXPECT_TRUE(manager.HasChannel(4));  // made, though the load failed
  // Channels 3 and 4 exist, so the first free number from 3 is 5.
  EXPECT_EQ(manager.FindFreeChannelNumber(3, 6), 5);
  EXPECT_TRUE(manager.RemoveChannel(4));
  EXPECT_FALSE(manager.RemoveChannel(4));
  EXPECT_FALSE(manager.PlayChannel(4));
  EXPECT_EQ(manager.GetChannelLength(4), 0);

  // A channel refuses bytes that are no sound and formats the mixer cannot play.
  const std::string junk = "RIFF\x04\0\0\0WAVEjunk";
  // Only the first 11 bytes are passed, which cuts the header short, so channel 3 refuses them.
  EXPECT_FALSE(manager.LoadChannelFromMemory(3, junk.data(), 11, 2));
  wavwriter::SWave wide;
  wide.rate = 48000;
  wide.pcm = wavwriter::Pcm16({1, 2});
  const auto bytes = wavwriter::Write(wide);
  kiwi::CSoundChannel* channel = manager.ChannelMap().Find(3);
  // 48000 Hz is refused even by a channel loading its bytes directly.
  EXPECT_FALSE(channel->Load(bytes.data(), static_cast<uint32_t>(bytes.size()), ""));

  // The rebuilt record list holds only the one channel left, number 3.
  kiwi::RebuildSoundRecordList();
  ASSERT_EQ(kiwi::GetSoundRecordList().size(), 1u);
  EXPECT_EQ(kiwi::GetSoundRecordList()[0].kind, 1);
  EXPECT_EQ(kiwi::GetSoundRecordList()[0].number, 3);
}

TEST_F(SoundEngineTest, VolumesSurviveARestartAndBadFilesKeepTheDefaults) {
  soundgame::SSettings settings;
  // Defaults of 100, 50, 70 and 25. The first start finds no Volume.sav and shows no message.
  settings.groups = {{1.0f}, {0.5f}, {0.7f}, {0.25f}};
  m_sound.SetSettings(settings);
  ASSERT_TRUE(m_sound.Start());
  EXPECT_TRUE(m_notices.Errors().empty());  // no file yet: no message
  kiwi::CSoundVolumeManager& volumes = m_sound.Volumes();
  EXPECT_EQ(volumes.GetGroupVolume(2), 70);
  EXPECT_EQ(volumes.GetGroupDefaultVolume(3), 25);
  // Volumes above 100 are stored as 100.
  volumes.SetGroupVolume(2, 150);
  EXPECT_EQ(volumes.GetGroupVolume(2), 100);
  // The changer hears what was stored: 150 sounds as 100.
  EXPECT_FLOAT_EQ(m_sound.Engine().GetVolumeChanger()->GetFactor(2), 1.0f);
  volumes.SetGroupVolume(1, 40);
  volumes.SetGroupMute(3, true);
  // Destroying the component writes Volume.sav with the changed volumes and the mute.
  kiwi::DestroyComponent();

  const std::string file = m_sound.save.HostPath() + "/Volume.sav";
  // Compared byte for byte. The length 14 is given explicitly because the expected bytes contain
  // zeros.
  EXPECT_EQ(ReadHostFile(file), std::string("\0\x04" "d\0\0" "(\0\0" "d\0\0" "\x19\x01\0", 14));
  // A restart reads the file back: 40, the clamped 100, and group 3 muted with a factor of 0.
  ASSERT_TRUE(m_sound.Start());
  EXPECT_EQ(m_sound.Volumes().GetGroupVolume(1), 40);
  EXPECT_EQ(m_sound.Volumes().GetGroupVolume(2), 100);
  EXPECT_TRUE(m_sound.Volumes().GetGroupMute(3));
  EXPECT_EQ(m_sound.Engine().GetVolumeChanger()->GetFactor(3), 0.0f);

  // A file of one byte: the parse message, and the defaults stay.
  kiwi::DestroyComponent();
  // A one-byte file cannot be parsed. The start still succeeds, shows the message and keeps the
  // defaults.
  m_sound.save.WriteFile("Volume.sav", std::string(1, '\0'));
  ASSERT_TRUE(m_sound.Start());
  EXPECT_EQ(m_notices.Errors(), std::vector<std::string>{"セーブファイル【 Volume.sav 】\nの解析に失敗しました"});
  EXPECT_EQ(m_sound.Volumes().GetGroupVolume(1), 50);
  // A record cut short: the ones before it are read.
  kiwi::DestroyComponent();
  // A 7-byte file whose later record is cut short. The expected values show the record before it
  // applied and the rest left at defaults, with one error.
  m_sound.save.WriteFile("Volume.sav", std::string("\0\x03" "\x05\0\0" "\x06\0", 7));
  m_notices.Clear();
  ASSERT_TRUE(m_sound.Start());
  EXPECT_EQ(m_notices.Errors().size(), 1u);
  EXPECT_EQ(m_sound.Volumes().GetGroupVolume(0), 5);
  EXPECT_EQ(m_sound.Volumes().GetGroupVolume(1), 50);

  // The finalizer stops the engine and writes the file; a later destruction writes nothing more.
  m_sound.Volumes().SetGroupVolume(0, 33);
  // Clearing the finalizers stops the engine, and a stopped engine cannot be started again. The
  // file is written at that point, with 33 at byte 2.
  m_sound.finalizers.Clear();
  EXPECT_FALSE(m_sound.Engine().IsStarted());
  EXPECT_FALSE(m_sound.Engine().Start());
  EXPECT_EQ(ReadHostFile(file)[2], 33);
  // The file is overwritten by hand. It must still read "keep" after the later destroy, because
  // that destroy writes nothing.
  m_sound.save.WriteFile("Volume.sav", "keep");
  kiwi::DestroyComponent();
  EXPECT_EQ(ReadHostFile(file), "keep");
}

TEST_F(SoundEngineTest, AnEngineThatNeverStartedLeavesVolumeSavAlone) {
  // The engine is created and destroyed without ever being started, so the file must come back
  // byte for byte as written.
  m_sound.save.WriteFile("Volume.sav", std::string("\0\x01\x07\0\0", 5));
  kiwi::CreateComponent();
  kiwi::DestroyComponent();
  EXPECT_EQ(ReadHostFile(m_sound.save.HostPath() + "/Volume.sav"), std::string("\0\x01\x07\0\0", 5));
}

TEST_F(SoundEngineTest, DebugFoldersOverrideTheArchiveInOrder) {
  m_sound.WriteArchive({{"both.wav", RampWave(441), 3}, {"last.wav", RampWave(882), 4}});
  // Overrides both.wav with a 100 ms wave in the first debug folder.
  m_sound.game.WriteFile("DebugData/01_First/Sound/both.wav", wavwriter::WriteString([] {
                           wavwriter::SWave w;
                           w.pcm = wavwriter::Pcm16(std::vector<int16_t>(2 * 4410, 1));
                           return w;
                         }()));
  // A sound under the numbered folder 12 takes 12 as its group. A sound under "voice" gets no
  // group.
  m_sound.game.WriteFile("DebugData/01_First/Sound/12/x/deep.wav", EngineText(RampWave(441)));
  m_sound.game.WriteFile("DebugData/01_First/Sound/voice/named.wav", EngineText(RampWave(441)));
  m_sound.game.WriteFile("DebugData/02_Last/Sound/last.wav", EngineText(RampWave(4410)));
  m_sound.game.WriteFile("DebugData/02_Last/Sound/only.wav", EngineText(RampWave(4410)));
  // a.ogg and a.wav share the name "a" in one folder, which must raise the duplicate notice.
  m_sound.game.WriteFile("DebugData/02_Last/Sound/a.ogg", "OggS not really");
  m_sound.game.WriteFile("DebugData/02_Last/Sound/a.wav", EngineText(RampWave(441)));

  // Outside debug mode the folders are not read.
  ASSERT_TRUE(m_sound.Start());
  // Outside debug mode the archive's 441-frame both.wav gives 10 ms, and only.wav is unknown.
  EXPECT_EQ(m_sound.Manager().GetSoundLength("both"), 10);
  EXPECT_FALSE(m_sound.Manager().SoundExists("only"));
  kiwi::DestroyComponent();

  // In debug mode: 01_First, then the archive, then 02_Last.
  static_cast<testsupport::CFakeMainSystem*>(mainsystem::GetMainSystem())->debugMode.debug = true;
  m_notices.Clear();
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  // both.wav comes from 01_First: 100 ms, no group and its own loop end of 4410. last.wav keeps
  // the archive's 20 ms and group 4, because the archive comes before 02_Last.
  EXPECT_EQ(manager.GetSoundLength("both"), 100);
  EXPECT_EQ(manager.GetSoundGroup("both"), -1);
  EXPECT_EQ(manager.GetSoundLoopEnd("both"), 4410);
  EXPECT_EQ(manager.GetSoundLength("last"), 20);
  EXPECT_EQ(manager.GetSoundGroup("last"), 4);
  EXPECT_EQ(manager.GetSoundLength("only"), 100);
  EXPECT_EQ(manager.GetSoundGroup("deep"), 12);
  EXPECT_EQ(manager.GetSoundGroup("named"), -1);
  EXPECT_EQ(manager.GetSoundGroup("Named"), -1);
  // Names found in debug folders are matched with their case, so "Named" does not find named.wav.
  EXPECT_FALSE(manager.SoundExists("Named"));
  EXPECT_TRUE(manager.SoundExists("named"));
  EXPECT_TRUE(m_notices.Saw(SJIS("デバッグサウンドフォルダ内で重複が発生しています【a】\n")));
  // A debug folder's sound plays in group 2 when its folder gives none.
  ASSERT_TRUE(manager.LoadNamedToChannel(1, "only", "", false));
  EXPECT_EQ(manager.GetChannelGroup(1), 2);
  static_cast<testsupport::CFakeMainSystem*>(mainsystem::GetMainSystem())->debugMode.debug = false;
}

TEST(SoundEngineStartTest, FailsOnBrokenSourcesAndOnlyOnce) {
  struct SCase {
    const char* name;
    std::function<void(CSoundEngineFixture&)> arrange;
    std::vector<std::string> errors;  // the start of each message shown
  };
  // Each case breaks one archive that the start reads. The expected texts are only the beginning
  // of each message.
  const std::vector<SCase> cases = {
      {"broken voice archive",
       [](CSoundEngineFixture& s) { s.game.WriteFile("codeVoice.afa", "not an archive at all"); },
       {"AFAファイル【 codeVoice.afa 】の読み込みに失敗しました"}},
      {"timemap that is no EX",
       [](CSoundEngineFixture& s) {
         soundgame::WriteSoundArchive(s.game.HostPath() + "/codeSound.afa", {{"timemap_x.ex", {1, 2, 3, 4}, 0, 0, 0, false}},
                                      "");
       },
       {"外部定義の解析に失敗しました。\n===== ログ =====\n外部定義バイナリファイルの解析に失敗しました。\n"
        "■codeSound.afa\\timemap_x\n"}},
      {"timemaps without SoundInfo",
       [](CSoundEngineFixture& s) {
         afawriter::CAFAWriter writer;
         extfwriter::SFile file;
         file.records.push_back({"Other", extfwriter::Int(1)});
         writer.Add("timemap_a.ex", extfwriter::WriteFile(file));
         writer.WriteFile(s.game.HostPath() + "/codeSound.afa");
       },
       {"AFAファイル【 codeSound.afa 】のデータ【 timemap_a 】の読み込みに失敗しました"}},
  };
  for (const SCase& c : cases) {
    // A fresh fixture and notice capture per case, so messages and the failed state of one case do
    // not carry into the next.
    CSoundEngineFixture sound;
    testsupport::CNoticeCapture notices;
    c.arrange(sound);
    EXPECT_FALSE(sound.Start()) << c.name;
    const std::vector<std::string> errors = notices.Errors();
    ASSERT_EQ(errors.size(), c.errors.size()) << c.name;
    for (size_t i = 0; i < errors.size(); ++i)
      EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << c.name << ": " << errors[i];
    EXPECT_EQ(kiwi::GetSoundManager(), nullptr) << c.name;
    // After a failed start there is no sound manager, and asking to start again still fails.
    EXPECT_FALSE(kiwi::StartSoundEngine()) << c.name;  // a failed start is final
  }
  // Neither archive present: the engine starts, once.
  CSoundEngineFixture sound;
  ASSERT_TRUE(sound.Start());
  // Starting an engine that already runs succeeds, and it registers only one finalizer.
  EXPECT_TRUE(kiwi::StartSoundEngine());
  EXPECT_EQ(sound.finalizers.objects.size(), 1u);
}

}  // namespace

namespace {

TEST_F(SoundEngineTest, TheMoviePlayerReachesTheChannelsWhileTheEngineRuns) {
  // The movie channels exist only while the engine runs. They are null before the start and again
  // after the destroy.
  EXPECT_EQ(apeg::GetMovieSoundChannels(), nullptr);
  ASSERT_TRUE(m_sound.Start());
  apeg::IMovieSoundChannels* channels = apeg::GetMovieSoundChannels();
  ASSERT_NE(channels, nullptr);
  EXPECT_TRUE(channels->HasSoundManager());
  const auto wave = RampWave(4410);
  // The nonzero value returned identifies this load, and it is passed to each later call on
  // channel 9. With −1 as the last argument, the channel reports group 1.
  const uint64_t load = channels->LoadChannelFromMemory(9, wave.data(), static_cast<uint32_t>(wave.size()), -1);
  ASSERT_NE(load, 0u);
  EXPECT_TRUE(channels->SetChannelLoopCount(9, load, 1));
  EXPECT_TRUE(m_sound.Manager().HasChannel(9));
  EXPECT_EQ(m_sound.Manager().GetChannelGroup(9), 1);
  EXPECT_TRUE(channels->RemoveChannel(9, load));
  EXPECT_FALSE(channels->IsPlaying(9, load));
  kiwi::DestroyComponent();
  EXPECT_EQ(apeg::GetMovieSoundChannels(), nullptr);
}

}  // namespace
