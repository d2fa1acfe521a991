// Streaming channels heard through the null device: loop points, counted
// passes to the last sample, pause, seeks, and Ogg data through both kinds
// of buffer.
#include "sound/streambuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "base/sjis.h"
#include "tests/sound/soundfixture.h"
#include "tests/support/notices.h"
#include "tests/support/oggwriter.h"

namespace {

using soundtest::CSoundEngineFixture;
using soundtest::WaitUntil;

// Stereo PCM whose frames tell their own number: left 1 + frame % 30000,
// right 1 + frame / 30000 (never silent).
std::vector<int16_t> Numbered(uint32_t frames) {
  std::vector<int16_t> out;
  for (uint32_t i = 0; i < frames; ++i) {
    out.push_back(static_cast<int16_t>(1 + i % 30000));
    out.push_back(static_cast<int16_t>(1 + i / 30000));
  }
  return out;
}
// The frame number heard, -1 for silence.
int64_t FrameOf(const std::vector<int16_t>& out, size_t frame) {
  const int16_t left = out[2 * frame];
  const int16_t right = out[2 * frame + 1];
  if (left == 0 && right == 0)
    return -1;
  return static_cast<int64_t>(right - 1) * 30000 + left - 1;
}

wavwriter::Bytes NumberedWave(uint32_t frames, uint32_t rate = 44100) {
  wavwriter::SWave wave;
  wave.rate = rate;
  wave.pcm = wavwriter::Pcm16(Numbered(frames));
  return wavwriter::Write(wave);
}

class StreamBufferTest : public ::testing::Test {
protected:
  void SetUp() override {
    soundgame::SSettings settings;
    settings.groups.assign(3, soundgame::SGroup(1.0f));
    settings.music = 1.0f;
    settings.effects = 1.0f;
    m_sound.SetSettings(settings);
  }
  // Loads a sound on channel 1 as streaming and plays it.
  void Play(const std::string& name, int32_t loopCount = -1) {
    ASSERT_TRUE(m_sound.Manager().LoadNamedToChannel(1, name, "", true));
    if (loopCount >= 0)
      ASSERT_TRUE(m_sound.Manager().SetChannelLoopCount(1, loopCount));
    ASSERT_TRUE(m_sound.Manager().PlayChannel(1));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
  }
  kiwi::CDirectMusicBuffer* Stream() {
    return dynamic_cast<kiwi::CDirectMusicBuffer*>(m_sound.Manager().ChannelMap().Find(1)->Buffer());
  }
  // Waits until the stream's thread has gone round after what happened now.
  void Settle() {
    kiwi::CDirectMusicBuffer* stream = Stream();
    const uint64_t steps = stream->Steps();
    WaitUntil([&] { return stream->Steps() >= steps + 2 || !stream->IsThreadRunning(); });
  }
  // Pulls `ms` in 10 ms steps, letting the stream's thread keep up.
  std::vector<int16_t> Listen(uint32_t ms) {
    std::vector<int16_t> all;
    for (uint32_t t = 0; t < ms; t += 10) {
      const auto out = m_sound.Pull(10);
      all.insert(all.end(), out.begin(), out.end());
      Settle();
    }
    return all;
  }

  CSoundEngineFixture m_sound;
  testsupport::CNoticeCapture m_notices;
};

TEST_F(StreamBufferTest, PlaysToTheLoopEndThenLoopsBetweenTheLoopPoints) {
  // Loop points at 1 s and 2 s of a 3-second sound, from its "SoundInfo" row.
  m_sound.WriteArchive({{"bgm.wav", NumberedWave(3 * 44100), 1, 44100, 88200}});
  ASSERT_TRUE(m_sound.Start());
  Play("bgm");
  EXPECT_EQ(m_sound.Manager().GetChannelLoopCount(1), 0);
  EXPECT_EQ(m_sound.Manager().GetChannelLength(1), 3000);
  std::vector<int16_t> heard;
  for (int second = 0; second < 5; ++second) {
    const auto out = Listen(1000);
    heard.insert(heard.end(), out.begin(), out.end());
    const int32_t position = m_sound.Manager().GetChannelPosition(1);
    EXPECT_GE(position, 0);
    EXPECT_LE(position, 2000);
  }
  for (size_t k = 0; k < heard.size() / 2; ++k) {
    const int64_t expected = k < 88200 ? static_cast<int64_t>(k) : 44100 + static_cast<int64_t>(k - 88200) % 44100;
    ASSERT_EQ(FrameOf(heard, k), expected) << "frame " << k;
  }
  EXPECT_TRUE(m_sound.Manager().IsPlaying(1));
}

TEST_F(StreamBufferTest, CountedPassesEndAfterTheLastSampleAndPlayAgainFromTheStart) {
  const uint32_t frames = 30870;  // 0.7 s: the last pass ends inside a half
  m_sound.WriteArchive({{"jingle.wav", NumberedWave(frames), 1, 0, static_cast<int32_t>(frames)}});
  ASSERT_TRUE(m_sound.Start());
  for (int round = 0; round < 2; ++round) {
    Play("jingle", 2);
    const auto heard = Listen(2000);
    for (size_t k = 0; k < heard.size() / 2; ++k) {
      const int64_t expected = k < 2 * frames ? static_cast<int64_t>(k % frames) : -1;
      ASSERT_EQ(FrameOf(heard, k), expected) << "round " << round << " frame " << k;
    }
    EXPECT_TRUE(WaitUntil([&] { return !m_sound.Manager().IsPlaying(1); }));
    EXPECT_EQ(m_sound.Playing(), 0);
    // A stream that ended by itself starts from its beginning at the next Play.
  }
}

// An 8-bit mono 22050 Hz sound of one level is heard at 44100 Hz for twice
// its frames, to its last sample, through both kinds of channel; silence
// follows, whatever the width of the samples.
TEST_F(StreamBufferTest, ConvertedSoundsEndWithTheirLastSample) {
  wavwriter::SWave wave;
  wave.channels = 1;
  wave.rate = 22050;
  wave.bits = 8;
  wave.pcm.assign(10000, 200);
  m_sound.WriteArchive({{"low.wav", wavwriter::Write(wave), 1}});
  ASSERT_TRUE(m_sound.Start());
  const int16_t level = (200 - 128) * 256;
  struct SCase {
    bool streaming;
    int32_t passes;
  };
  for (const SCase c : {SCase{false, 1}, SCase{true, 1}, SCase{true, 2}}) {
    const std::string what = std::string(c.streaming ? "streaming" : "whole") + " x" + std::to_string(c.passes);
    ASSERT_TRUE(m_sound.Manager().LoadNamedToChannel(1, "low", "", c.streaming));
    m_sound.Manager().ChannelMap().Find(1)->Buffer()->SetLoopCount(c.passes);
    ASSERT_TRUE(m_sound.Manager().PlayChannel(1));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; })) << what;
    std::vector<int16_t> heard;
    for (int step = 0; step < 50 * c.passes + 20; ++step) {
      const auto out = m_sound.Pull(10);
      heard.insert(heard.end(), out.begin(), out.end());
      if (c.streaming)
        Settle();
    }
    EXPECT_TRUE(WaitUntil([&] { return !m_sound.Manager().IsPlaying(1); })) << what;
    // Where the level ends (half way down its last step), and where the
    // converter's ringing after it (into the silence a stream writes after
    // its end) has died away.
    size_t end = heard.size() / 2;
    while (end > 0 && heard[2 * (end - 1)] == 0)
      --end;
    size_t levelEnd = end;
    while (levelEnd > 0 && heard[2 * (levelEnd - 1)] < level / 2)
      --levelEnd;
    const size_t expected = 20000u * static_cast<size_t>(c.passes);
    EXPECT_NEAR(static_cast<double>(levelEnd), static_cast<double>(expected), 2.0) << what;
    EXPECT_GE(end, levelEnd);
    EXPECT_LE(end, expected + 64) << what;
    for (size_t k = levelEnd; k < end; ++k)
      ASSERT_LT(std::abs(heard[2 * k]), level / 4) << what << " frame " << k;
    for (size_t k = 1000; k + 20 < expected && k < heard.size() / 2; k += 97)
      ASSERT_NEAR(heard[2 * k], level, level / 20) << what << " frame " << k;
    ASSERT_GE(heard.size() / 2, expected);
    EXPECT_NEAR(heard[2 * (expected - 20)], level, level / 20) << what;
    m_sound.Manager().RemoveChannel(1);
  }
}

// A stream whose thread sees the mixer only after more than a second has
// played (the cursor has gone once round the ring) still ends at once.
TEST_F(StreamBufferTest, ACountedStreamEndsOnTimeAfterALongStall) {
  m_sound.WriteArchive({{"short.wav", NumberedWave(13230), 1}});
  ASSERT_TRUE(m_sound.Start());
  Play("short", 1);
  Settle();
  m_sound.Pull(1100);
  Settle();
  EXPECT_TRUE(WaitUntil([&] { return !m_sound.Manager().IsPlaying(1); }));
}

TEST_F(StreamBufferTest, PauseResumeAndSeekContinueAtTheRightSample) {
  m_sound.WriteArchive({{"bgm.wav", NumberedWave(3 * 44100), 1, 0, 3 * 44100}});
  ASSERT_TRUE(m_sound.Start());
  Play("bgm");
  kiwi::CSoundManager& manager = m_sound.Manager();
  Listen(500);
  ASSERT_TRUE(manager.PauseChannel(1));
  Settle();
  EXPECT_FALSE(manager.IsPlaying(1));
  EXPECT_TRUE(manager.IsChannelPaused(1));
  EXPECT_FALSE(manager.PauseChannel(1));
  const auto paused = Listen(200);
  EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](int16_t s) { return s == 0; }));
  ASSERT_TRUE(manager.ResumeChannel(1));
  Settle();
  EXPECT_TRUE(manager.IsPlaying(1));
  auto out = Listen(10);
  EXPECT_EQ(FrameOf(out, 0), 22050);
  EXPECT_EQ(manager.GetChannelPosition(1), 510);

  // A seek while playing refills from the write cursor.
  ASSERT_TRUE(manager.SetChannelPosition(1, 2000));
  Settle();
  out = Listen(600);
  for (size_t k = 0; k < out.size() / 2; ++k)
    ASSERT_EQ(FrameOf(out, k), 88200 + static_cast<int64_t>(k)) << k;
  EXPECT_FALSE(manager.SetChannelPosition(1, 3000));  // at the loop end
  EXPECT_TRUE(manager.StopChannel(1));
  EXPECT_FALSE(manager.ResumeChannel(1));
  EXPECT_EQ(manager.GetChannelPosition(1), 0);
  EXPECT_EQ(manager.GetChannelLength(1), 0);
}

// A seek lands in the pass that plays, even when the ring already holds
// the end of the last pass: the passes after it still follow, and the
// stream ends after the last of them.  A 300 ms sound from memory, as a
// movie's sound is loaded.
TEST_F(StreamBufferTest, ASeekInTheLastPassPlaysOnFromTheTarget) {
  soundgame::SSettings settings;
  settings.groups.assign(3, soundgame::SGroup(1.0f));
  settings.movie = 1.0f;
  m_sound.SetSettings(settings);
  ASSERT_TRUE(m_sound.Start());
  const uint32_t frames = 13230;
  const auto bytes = NumberedWave(frames);
  kiwi::CSoundManager& manager = m_sound.Manager();
  struct SCase {
    int32_t passes;
    uint32_t before;  // milliseconds heard before the seek
    int32_t target;   // milliseconds
  };
  const SCase cases[] = {{1, 0, 0}, {1, 100, 0}, {1, 200, 50}, {2, 400, 0}, {2, 100, 250}, {3, 500, 100}};
  for (const SCase& c : cases) {
    const std::string name = std::to_string(c.passes) + " passes, " + std::to_string(c.before) + " ms, to " +
                             std::to_string(c.target) + " ms";
    ASSERT_TRUE(manager.LoadChannelFromMemory(1, bytes.data(), static_cast<int32_t>(bytes.size()), -1));
    ASSERT_TRUE(manager.SetChannelLoopCount(1, c.passes));
    ASSERT_TRUE(manager.PlayChannel(1));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; })) << name;
    Settle();
    std::vector<int16_t> heard = Listen(c.before);
    ASSERT_TRUE(manager.SetChannelPosition(1, c.target)) << name;
    Settle();
    ASSERT_TRUE(manager.IsPlaying(1)) << name << ": ended at the seek";
    const auto after = Listen(1500);
    heard.insert(heard.end(), after.begin(), after.end());
    // The frames expected: what was heard before, the rest of the pass that
    // played from the target, the passes left, then silence.
    const uint32_t beforeFrames = c.before * 441 / 10;
    const uint32_t pass = beforeFrames / frames;
    std::vector<int64_t> expected;
    for (uint32_t k = 0; k < beforeFrames; ++k)
      expected.push_back(k % frames);
    for (uint32_t k = static_cast<uint32_t>(c.target) * 441 / 10; k < frames; ++k)
      expected.push_back(k);
    for (uint32_t p = pass + 1; p < static_cast<uint32_t>(c.passes); ++p)
      for (uint32_t k = 0; k < frames; ++k)
        expected.push_back(k);
    ASSERT_GT(heard.size() / 2, expected.size()) << name;
    for (size_t k = 0; k < heard.size() / 2; ++k)
      ASSERT_EQ(FrameOf(heard, k), k < expected.size() ? expected[k] : -1) << name << " frame " << k;
    EXPECT_TRUE(WaitUntil([&] { return !manager.IsPlaying(1); })) << name;
    manager.RemoveChannel(1);
  }
}

TEST_F(StreamBufferTest, BadLoopPointsAndRatesAreRefused) {
  m_sound.WriteArchive({{"bad.wav", NumberedWave(44100), 1, 1000, 1000},
                        {"slow.wav", NumberedWave(11025, 11025), 1}});
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  ASSERT_TRUE(manager.LoadNamedToChannel(1, "bad", "", true));
  manager.PlayChannel(1);
  EXPECT_TRUE(WaitUntil([&] { return !Stream()->IsThreadRunning(); }));
  EXPECT_TRUE(m_notices.Saw(SJIS("ループ位置エラー 4000 ～ 4000\n")));
  EXPECT_FALSE(manager.IsPlaying(1));
  EXPECT_EQ(m_sound.Playing(), 0);
  EXPECT_FALSE(manager.LoadNamedToChannel(2, "slow", "", true));
  EXPECT_FALSE(manager.LoadNamedToChannel(3, "slow", "", false));
  // Pause on a whole-sound channel is refused.
  EXPECT_FALSE(manager.PauseChannel(3));
}

TEST_F(StreamBufferTest, OggPlaysThroughBothKindsAsTheDecoderDecodesIt) {
  const auto stereo = oggwriter::Encode(wavwriter::Sine(22050, 44100, 440.0, 9000.0, 2), 2, 44100);
  const auto mono = oggwriter::Encode(wavwriter::Sine(22050, 44100, 660.0, 9000.0, 1), 1, 44100);
  const auto low = oggwriter::Encode(wavwriter::Sine(11025, 22050, 220.0, 9000.0, 1), 1, 22050);
  m_sound.WriteArchive({{"stereo.ogg", stereo, 1}, {"mono.ogg", mono, 1}, {"low.ogg", low, 1}});
  ASSERT_TRUE(m_sound.Start());
  struct SCase {
    const char* name;
    const oggwriter::Bytes* file;
    int channels;
  };
  for (const SCase& c : {SCase{"stereo", &stereo, 2}, SCase{"mono", &mono, 1}}) {
    const std::vector<int16_t> decoded = oggwriter::Decode(*c.file);
    for (bool streaming : {false, true}) {
      ASSERT_TRUE(m_sound.Manager().LoadNamedToChannel(1, c.name, "", streaming)) << c.name;
      m_sound.Manager().ChannelMap().Find(1)->Buffer()->SetLoopCount(1);
      ASSERT_TRUE(m_sound.Manager().PlayChannel(1));
      ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }))
          << c.name << (streaming ? " streaming" : " whole") << " playing " << m_sound.Manager().IsPlaying(1)
          << " length " << m_sound.Manager().GetChannelLength(1);
      std::vector<int16_t> heard;
      for (int step = 0; step < 60; ++step) {
        const auto out = m_sound.Pull(10);
        heard.insert(heard.end(), out.begin(), out.end());
        if (streaming)
          Settle();
        else
          WaitUntil([&] { return m_sound.Playing() == 1 || !m_sound.Manager().IsPlaying(1); });
      }
      const size_t frames = decoded.size() / static_cast<size_t>(c.channels);
      ASSERT_EQ(frames, 22050u);
      for (size_t k = 0; k < heard.size() / 2; ++k) {
        const int16_t expected = k < frames ? decoded[k * static_cast<size_t>(c.channels)] : 0;
        ASSERT_EQ(heard[2 * k], expected) << c.name << (streaming ? " streaming" : " whole") << " frame " << k;
      }
      EXPECT_TRUE(WaitUntil([&] { return !m_sound.Manager().IsPlaying(1); })) << c.name;
      m_sound.Manager().RemoveChannel(1);
    }
  }
  // A 22050 Hz Ogg: half a second either way.
  for (bool streaming : {false, true}) {
    ASSERT_TRUE(m_sound.Manager().LoadNamedToChannel(1, "low", "", streaming));
    m_sound.Manager().ChannelMap().Find(1)->Buffer()->SetLoopCount(1);
    ASSERT_TRUE(m_sound.Manager().PlayChannel(1));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; }));
    int heardSteps = 0;
    for (int step = 0; step < 80; ++step) {
      const auto out = m_sound.Pull(10);
      if (std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; }))
        ++heardSteps;
      if (streaming)
        Settle();
    }
    EXPECT_NEAR(heardSteps, 50, 2) << (streaming ? "streaming" : "whole");
    m_sound.Manager().RemoveChannel(1);
  }
}

// PCM from memory whose reads wait while the gate is shut: a stream thread
// that is starting (filling its first half) stays there until the test
// opens the gate.  ShutAfter lets that many more bytes through first, so a
// read stops half way through what it was asked for.
class CGatedData final : public common::SuicideRefCounter<kiwi::ISoundData> {
public:
  explicit CGatedData(std::vector<int16_t> pcm) : m_bytes(pcm.size() * 2) {
    std::memcpy(m_bytes.data(), pcm.data(), m_bytes.size());
  }
  void Shut() { m_open = false; }
  void ShutAfter(uint32_t bytes) { m_allowance = bytes; }
  void Open() {
    m_allowance = -1;
    m_open = true;
  }
  // Reads have waited at the shut gate.
  bool Waiting() const { return m_waiting.load(); }

  bool Open(const char*, uint32_t, uint32_t) override { return false; }
  bool OpenMemory(const void*, uint32_t) override { return false; }
  bool Close() override { return true; }
  bool Read(void* destination, uint32_t requested, uint32_t* delivered) override {
    while (!m_open.load() || m_allowance.load() == 0) {
      m_waiting = true;
      std::this_thread::yield();
    }
    m_waiting = false;
    uint32_t count = std::min<uint32_t>(requested, uint32_t(m_bytes.size()) - m_at);
    if (const int64_t allowance = m_allowance.load(); allowance > 0) {
      count = std::min<uint32_t>(count, uint32_t(allowance));
      m_allowance = allowance - count;
    }
    std::memcpy(destination, m_bytes.data() + m_at, count);
    m_at += count;
    *delivered = count;
    return count > 0;
  }
  bool Seek(uint32_t position) override {
    if (position > m_bytes.size())
      return false;
    m_at = position;
    return true;
  }
  bool IsOpen() override { return true; }
  bool GetFormat(kiwi::IWaveFormat* format) override {
    format->SetFormatTag(1);
    format->SetChannels(2);
    format->SetSamplesPerSec(44100);
    format->SetAvgBytesPerSec(44100 * 4);
    format->SetBlockAlign(4);
    format->SetBitsPerSample(16);
    return true;
  }
  int32_t GetPosition() override { return int32_t(m_at); }
  uint32_t GetSize() override { return uint32_t(m_bytes.size()); }

private:
  std::vector<uint8_t> m_bytes;
  std::atomic<uint32_t> m_at{0};
  std::atomic<bool> m_open{true};
  std::atomic<int64_t> m_allowance{-1};  // bytes left before the gate shuts; -1: no limit
  std::atomic<bool> m_waiting{false};
};

// A play reports where it starts from the moment it is asked for, not where
// an earlier play stood: the stream thread moves the position only once it
// has filled its ring, and a caller timing pictures by the position (a
// movie) would otherwise see the old time.  Stopped mid-play, after
// stopping by itself at its end, and after a seek that was never played.
TEST_F(StreamBufferTest, APlayStandsAtItsStartBeforeTheStreamThreadHasFilledItsRing) {
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  const auto bytes = NumberedWave(44100);
  ASSERT_TRUE(manager.LoadChannelFromMemory(1, bytes.data(), static_cast<int32_t>(bytes.size()), -1));
  kiwi::CDirectMusicBuffer* stream = Stream();
  ASSERT_NE(stream, nullptr);
  // 1.5 s of numbered frames, played twice at most.
  common::CInterfacePtr<CGatedData> data(new CGatedData(Numbered(66150)), common::AdoptRef);
  common::CInterfacePtr<kiwi::CWaveFormat> format(new kiwi::CWaveFormat, common::AdoptRef);
  ASSERT_TRUE(data->GetFormat(format.Get()));
  ASSERT_TRUE(stream->Load(data.Get(), format.Get()));
  ASSERT_TRUE(stream->SetLoopCount(1));

  enum class EBefore { kStopped, kEnded, kSought };
  for (EBefore before : {EBefore::kStopped, EBefore::kEnded, EBefore::kSought}) {
    const char* what = before == EBefore::kStopped ? "stopped at 700 ms"
                       : before == EBefore::kEnded ? "ended by itself"
                                                   : "sought to 1000 ms while stopped";
    if (before == EBefore::kSought) {
      // The stream stands stopped at its start (the last round stopped it).
      ASSERT_TRUE(manager.SetChannelPosition(1, 1000)) << what;
    } else {
      ASSERT_TRUE(manager.PlayChannel(1)) << what;
      ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; })) << what;
      Listen(before == EBefore::kStopped ? 700 : 1700);
    }
    if (before == EBefore::kStopped) {
      ASSERT_GE(manager.GetChannelPosition(1), 600) << what;
      ASSERT_TRUE(manager.StopChannel(1));
    } else if (before == EBefore::kEnded) {
      ASSERT_TRUE(WaitUntil([&] { return !manager.IsPlaying(1); })) << what;
    }
    // The next play's thread waits in its first fill.
    data->Shut();
    ASSERT_TRUE(manager.PlayChannel(1)) << what;
    ASSERT_TRUE(WaitUntil([&] { return data->Waiting(); })) << what;
    EXPECT_TRUE(manager.IsPlaying(1)) << what;
    EXPECT_EQ(manager.GetChannelPosition(1), 0) << what;
    data->Open();
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; })) << what;
    Settle();
    const auto heard = Listen(100);
    EXPECT_EQ(FrameOf(heard, 0), 0) << what << ": the play starts from the start";
    EXPECT_LE(manager.GetChannelPosition(1), 200) << what;
    ASSERT_TRUE(manager.StopChannel(1));
  }
}

// A seek while playing rewrites the ring from where the mixer stands; the
// mixer pulled while that rewrite is half done (its read stopped a frame and
// a half in, and the mixer going on meanwhile through what was to be
// rewritten, or past all of it into the other half) hears the sound from
// before the seek up to a cut and the sound from the target after it, never
// a piece of the new sound followed by the old again or a frame of both.
TEST_F(StreamBufferTest, TheMixerPulledDuringASeekHearsTheOldSoundThenTheNewWhole) {
  soundgame::SSettings settings;
  settings.groups.assign(3, soundgame::SGroup(1.0f));
  settings.movie = 1.0f;
  m_sound.SetSettings(settings);
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  const auto bytes = NumberedWave(44100);
  ASSERT_TRUE(manager.LoadChannelFromMemory(1, bytes.data(), static_cast<int32_t>(bytes.size()), -1));
  kiwi::CDirectMusicBuffer* stream = Stream();
  ASSERT_NE(stream, nullptr);
  common::CInterfacePtr<CGatedData> data(new CGatedData(Numbered(3 * 44100)), common::AdoptRef);
  common::CInterfacePtr<kiwi::CWaveFormat> format(new kiwi::CWaveFormat, common::AdoptRef);
  ASSERT_TRUE(data->GetFormat(format.Get()));
  ASSERT_TRUE(stream->Load(data.Get(), format.Get()));
  ASSERT_TRUE(stream->SetLoopCount(1));

  struct SCase {
    uint32_t before;  // ms heard before the seek: the cursor in the first half or the second
    uint32_t during;  // ms pulled while the rewrite waits
  };
  const int64_t target = 88200;  // 2000 ms
  for (const SCase c : {SCase{100, 20}, SCase{100, 600}, SCase{700, 20}, SCase{700, 500}}) {
    const std::string what = std::to_string(c.before) + " ms, then " + std::to_string(c.during) + " ms in the seek";
    ASSERT_TRUE(manager.PlayChannel(1)) << what;
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; })) << what;
    Settle();
    std::vector<int16_t> heard = Listen(c.before);
    data->ShutAfter(4 * 100 + 2);
    ASSERT_TRUE(manager.SetChannelPosition(1, 2000)) << what;
    ASSERT_TRUE(WaitUntil([&] { return data->Waiting(); })) << what;
    auto out = m_sound.Pull(c.during);
    heard.insert(heard.end(), out.begin(), out.end());
    data->Open();
    Settle();
    out = Listen(300);
    heard.insert(heard.end(), out.begin(), out.end());

    const size_t asked = c.before * 441 / 10;
    size_t cut = 0;
    while (cut < heard.size() / 2 && FrameOf(heard, cut) == static_cast<int64_t>(cut))
      ++cut;
    ASSERT_GE(cut, asked + c.during * 441 / 10)
        << what << ": the old sound stops at " << cut << " with " << FrameOf(heard, cut);
    // The new sound starts at the target, or as far past it as the mixer
    // played after the seek was asked for, and goes on unbroken.
    const int64_t first = FrameOf(heard, cut);
    ASSERT_GE(first, target) << what;
    ASSERT_LE(first, target + static_cast<int64_t>(cut - asked)) << what;
    for (size_t k = cut; k < heard.size() / 2; ++k)
      ASSERT_EQ(FrameOf(heard, k), first + static_cast<int64_t>(k - cut)) << what << ": frame " << k;
    ASSERT_TRUE(manager.StopChannel(1)) << what;
  }
}

// A seek reports its target from the moment it is asked for until the
// stream thread has taken it, never the place the stream played before:
// the thread's round that was under way when the seek came must not write
// its own position over the target.  Nothing is pulled meanwhile, so the
// position stands at the target.
TEST_F(StreamBufferTest, ASeekReportsItsTargetAtOnceAndNeverThePlaceBefore) {
  m_sound.WriteArchive({{"bgm.wav", NumberedWave(3 * 44100), 1, 0, 3 * 44100}});
  ASSERT_TRUE(m_sound.Start());
  Play("bgm");
  kiwi::CSoundManager& manager = m_sound.Manager();
  Listen(500);
  for (int round = 0; round < 40; ++round) {
    const int32_t target = round % 2 == 0 ? 2000 : 300;
    ASSERT_TRUE(manager.SetChannelPosition(1, target));
    // Read while the thread goes round a few times.
    const uint64_t steps = Stream()->Steps();
    while (Stream()->Steps() < steps + 3)
      ASSERT_EQ(manager.GetChannelPosition(1), target) << "round " << round;
  }
}

// A stream played a counted number of times reports positions that go
// forward within a pass: past the end of its last pass, while what it wrote
// last is still being heard, it stands at the end instead of going round to
// the start as a looping stream would.  A 22050 Hz sound, whose converter
// takes its samples a little before they are heard, and a 44100 Hz one; the
// passes before the last go round to the start.
TEST_F(StreamBufferTest, APositionPastTheLastPassStandsAtTheEnd) {
  ASSERT_TRUE(m_sound.Start());
  kiwi::CSoundManager& manager = m_sound.Manager();
  struct SCase {
    uint32_t rate;
    int32_t passes;
  };
  for (const SCase& c : {SCase{22050, 1}, SCase{22050, 2}, SCase{44100, 1}}) {
    const std::string what = std::to_string(c.rate) + " Hz x" + std::to_string(c.passes);
    // 730 ms: the last pass ends inside a mixing step.
    const auto bytes = NumberedWave(c.rate == 22050 ? 16102 : 32200, c.rate);
    ASSERT_TRUE(manager.LoadChannelFromMemory(1, bytes.data(), static_cast<int32_t>(bytes.size()), -1)) << what;
    ASSERT_TRUE(manager.SetChannelLoopCount(1, c.passes));
    ASSERT_TRUE(manager.PlayChannel(1));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.Playing() == 1; })) << what;
    Settle();
    const int32_t length = manager.GetChannelLength(1);
    int32_t pass = 0;
    int32_t previous = 0;
    std::string reads;
    for (int step = 0; step < 100 * c.passes + 50; ++step) {
      m_sound.Pull(10);
      Settle();
      // Read before the test that the stream still plays: a stream that has
      // ended reports 0.
      const int32_t position = manager.GetChannelPosition(1);
      if (!manager.IsPlaying(1))
        break;
      reads += std::to_string(position) + " ";
      if (position < previous && pass + 1 < c.passes && previous > length - 30) {
        ++pass;  // round to the start for the next pass
      } else {
        ASSERT_GE(position, previous) << what << ": reads " << reads;
      }
      ASSERT_LE(position, length) << what << ": reads " << reads;
      previous = position;
    }
    EXPECT_EQ(pass, c.passes - 1) << what << ": reads " << reads;
    EXPECT_TRUE(WaitUntil([&] { return !manager.IsPlaying(1); })) << what;
    manager.RemoveChannel(1);
  }
}

TEST_F(StreamBufferTest, MovieSoundFromMemoryUsesTheMovieVolume) {
  soundgame::SSettings settings;
  settings.groups.assign(3, soundgame::SGroup(1.0f));
  settings.movie = 0.25f;
  m_sound.SetSettings(settings);
  ASSERT_TRUE(m_sound.Start());
  const auto bytes = NumberedWave(44100);
  kiwi::CSoundManager& manager = m_sound.Manager();
  ASSERT_TRUE(manager.LoadChannelFromMemory(7, bytes.data(), static_cast<int32_t>(bytes.size()), -1));
  EXPECT_EQ(manager.GetChannelGroup(7), 1);
  EXPECT_FLOAT_EQ(manager.ChannelMap().Find(7)->Buffer()->GetVolume(), 0.25f);
  EXPECT_TRUE(manager.SetChannelLoopCount(7, 1));
  EXPECT_EQ(manager.GetChannelLoopCount(7), 1);
  // Loop counts made for a missing channel make a streaming one.
  EXPECT_TRUE(manager.SetChannelLoopCount(8, 3));
  EXPECT_NE(dynamic_cast<kiwi::CDirectMusicBuffer*>(manager.ChannelMap().Find(8)->Buffer()), nullptr);
}

}  // namespace
