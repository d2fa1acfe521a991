// The mixer's buffer semantics, pulled by hand through the null device.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using platform::audio::CAudioBuffer;
using platform::audio::CNullAudioOutput;
using platform::audio::SPcmFormat;

// A buffer filled with the given 16-bit samples.
std::unique_ptr<CAudioBuffer> Filled(CNullAudioOutput& output, const SPcmFormat& format,
                                     const std::vector<uint8_t>& bytes) {
  auto buffer = output.Mixer()->CreateBuffer(format, static_cast<uint32_t>(bytes.size()));
  if (!buffer)
    return nullptr;
  CAudioBuffer::SRegion region;
  EXPECT_TRUE(buffer->Lock(0, 0, CAudioBuffer::kLockEntireBuffer, region));
  std::memcpy(region.first, bytes.data(), region.firstBytes);
  EXPECT_TRUE(buffer->Unlock(region));
  return buffer;
}

std::vector<uint8_t> Words(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

TEST(AudioMixerTest, RefusesFormatsItCannotPlay) {
  CNullAudioOutput output;
  EXPECT_EQ(output.Mixer()->CreateBuffer({2, 48000, 16}, 400), nullptr);
  EXPECT_EQ(output.Mixer()->CreateBuffer({2, 44100, 24}, 600), nullptr);
  EXPECT_EQ(output.Mixer()->CreateBuffer({3, 44100, 16}, 600), nullptr);
  EXPECT_EQ(output.Mixer()->CreateBuffer({2, 44100, 16}, 0), nullptr);
  EXPECT_EQ(output.Mixer()->CreateBuffer({2, 44100, 16}, 6), nullptr);  // not whole frames
  EXPECT_NE(output.Mixer()->CreateBuffer({1, 22050, 8}, 5), nullptr);
}

TEST(AudioMixerTest, LockHandsOutTwoRegionsAcrossTheRingEnd) {
  CNullAudioOutput output;
  auto buffer = output.Mixer()->CreateBuffer({2, 44100, 16}, 400);
  CAudioBuffer::SRegion region;
  ASSERT_TRUE(buffer->Lock(300, 200, 0, region));
  EXPECT_EQ(region.firstBytes, 100u);
  EXPECT_EQ(region.secondBytes, 100u);
  ASSERT_TRUE(buffer->Lock(0, 400, 0, region));
  EXPECT_EQ(region.firstBytes, 400u);
  EXPECT_EQ(region.second, nullptr);
  EXPECT_FALSE(buffer->Lock(400, 4, 0, region));
  EXPECT_FALSE(buffer->Lock(0, 404, 0, region));
  EXPECT_FALSE(buffer->Lock(0, 0, 0, region));
  // From the write cursor: where the mixer stands.
  buffer->SetCurrentPosition(120);
  ASSERT_TRUE(buffer->Lock(0, 400, CAudioBuffer::kLockFromWriteCursor, region));
  EXPECT_EQ(region.firstBytes, 280u);
  EXPECT_EQ(region.secondBytes, 120u);
}

// Write copies into a playing ring at once, across its end.  WriteFromCursor
// places a copy meant for where the cursor stood: the frames the mixer took
// since keep what it played, the rest of the copy plays on from there, and a
// copy whose whole place was taken, or a cursor moved since, writes nothing.
TEST(AudioMixerTest, WritesReachThePlayingRingWholeFromWhereTheyWereMeantFor) {
  const auto ring = Words({1, 2, 3, 4, 5, 6, 7, 8});
  const auto copy = Words({101, 102, 103, 104});
  // The mono frames heard (each once, of its left channel).
  auto heard = [](const std::vector<int16_t>& stereo) {
    std::vector<int16_t> left;
    for (size_t i = 0; i < stereo.size(); i += 2)
      left.push_back(stereo[i]);
    return left;
  };
  {
    CNullAudioOutput output;
    auto buffer = Filled(output, {1, 44100, 16}, ring);
    buffer->Play(true);
    EXPECT_EQ(heard(output.Pull(2)), (std::vector<int16_t>{1, 2}));
    EXPECT_TRUE(buffer->Write(12, copy.data(), 8));
    EXPECT_EQ(heard(output.Pull(8)), (std::vector<int16_t>{3, 4, 5, 6, 101, 102, 103, 104}));
    EXPECT_FALSE(buffer->Write(16, copy.data(), 2));
    EXPECT_FALSE(buffer->Write(0, copy.data(), 0));
    const auto longer = Words({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_FALSE(buffer->Write(0, longer.data(), 18));
  }
  struct SCase {
    const char* what;
    uint32_t start;   // the cursor's byte offset when the copy is meant
    uint32_t before;  // frames mixed before the copy arrives
    bool moved;       // the cursor is set back to 0 meanwhile
    bool written;
    std::vector<int16_t> then;  // the next 6 frames heard
  };
  const SCase cases[] = {
      {"at once", 0, 0, false, true, {101, 102, 103, 104, 5, 6}},
      {"2 frames late", 0, 2, false, true, {103, 104, 5, 6, 7, 8}},
      {"3 frames late, across the end", 10, 3, false, true, {104, 2, 3, 4, 5, 6}},
      {"after its last frame", 0, 4, false, false, {5, 6, 7, 8, 1, 2}},
      {"cursor moved", 4, 1, true, false, {1, 2, 3, 4, 5, 6}},
  };
  for (const SCase& c : cases) {
    CNullAudioOutput output;
    auto buffer = Filled(output, {1, 44100, 16}, ring);
    ASSERT_TRUE(buffer->SetCurrentPosition(c.start));
    buffer->Play(true);
    const CAudioBuffer::SPlayCounts counts = buffer->GetPlayCounts();
    output.Pull(c.before);
    if (c.moved)
      buffer->SetCurrentPosition(0);
    EXPECT_EQ(buffer->WriteFromCursor(counts.cursor, counts.taken, copy.data(), 8), c.written) << c.what;
    EXPECT_EQ(heard(output.Pull(6)), c.then) << c.what;
  }
}

TEST(AudioMixerTest, OneShotPlayStopsAtTheEndAndNotifiesOnce) {
  CNullAudioOutput output;
  auto buffer = Filled(output, {2, 44100, 16}, Words({1000, -1000, 2000, -2000, 3000, -3000}));
  int stops = 0;
  buffer->SetStopNotification([&stops] { ++stops; });
  ASSERT_TRUE(buffer->Play(false));
  EXPECT_EQ(buffer->GetStatus(), CAudioBuffer::kStatusPlaying);
  const std::vector<int16_t> out = output.Pull(5);
  EXPECT_EQ(out, (std::vector<int16_t>{1000, -1000, 2000, -2000, 3000, -3000, 0, 0, 0, 0}));
  EXPECT_EQ(buffer->GetStatus(), 0u);
  EXPECT_EQ(stops, 1);
  uint32_t play = 99;
  buffer->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
  buffer->Stop();  // already stopped: no second notification
  EXPECT_EQ(stops, 1);
}

TEST(AudioMixerTest, LoopingWrapsStopKeepsTheCursorAndPlayResumesThere) {
  CNullAudioOutput output;
  auto buffer = Filled(output, {1, 44100, 16}, Words({1, 2, 3}));
  int stops = 0;
  buffer->SetStopNotification([&stops] { ++stops; });
  buffer->Play(true);
  EXPECT_EQ(output.Pull(4), (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 1, 1}));
  buffer->Stop();
  EXPECT_EQ(stops, 1);
  uint32_t play = 0;
  uint32_t write = 0;
  buffer->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 2u);
  EXPECT_EQ(write, 2u);
  EXPECT_EQ(output.Pull(1), (std::vector<int16_t>{0, 0}));
  buffer->Play(false);
  EXPECT_EQ(output.Pull(3), (std::vector<int16_t>{2, 2, 3, 3, 0, 0}));
}

TEST(AudioMixerTest, SamplesAreScaledByTheVolumeAndSummed) {
  CNullAudioOutput output;
  struct SCase {
    SPcmFormat format;
    std::vector<uint8_t> bytes;
    int16_t left;  // the first frame at full volume
    int16_t right;
  };
  const SCase cases[] = {
      {{2, 44100, 16}, Words({12000, -8000}), 12000, -8000},
      {{1, 44100, 16}, Words({-16000}), -16000, -16000},
      {{2, 44100, 8}, {200, 28}, (200 - 128) * 256, (28 - 128) * 256},
      {{1, 44100, 8}, {0}, -32768, -32768},
  };
  for (int32_t volume : {0, -602, -2000, -6000, -10000}) {
    const float gain = platform::audio::GainOfVolume(volume);
    for (const SCase& c : cases) {
      auto buffer = Filled(output, c.format, c.bytes);
      buffer->SetVolume(volume);
      buffer->Play(false);
      const std::vector<int16_t> out = output.Pull(1);
      EXPECT_NEAR(out[0], c.left * gain, 1.0) << volume;
      EXPECT_NEAR(out[1], c.right * gain, 1.0) << volume;
    }
  }
  EXPECT_FLOAT_EQ(platform::audio::GainOfVolume(-2000), 0.1f);
  EXPECT_EQ(platform::audio::GainOfVolume(-10000), 0.0f);

  // Two buffers add up; the sum is clipped to 16 bits.
  auto a = Filled(output, {1, 44100, 16}, Words({30000, 100}));
  auto b = Filled(output, {1, 44100, 16}, Words({30000, -300}));
  a->Play(false);
  b->Play(false);
  EXPECT_EQ(output.Pull(2), (std::vector<int16_t>{32767, 32767, -200, -200}));
}

// The dominant frequency of a signal by counting rising zero crossings.
double Frequency(const std::vector<int16_t>& stereo, size_t from, size_t frames) {
  int crossings = 0;
  for (size_t i = from + 1; i < from + frames; ++i) {
    if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0)
      ++crossings;
  }
  return crossings * 44100.0 / static_cast<double>(frames);
}

TEST(AudioMixerTest, HalfRateBuffersPlayAtTheirPitchAndLength) {
  CNullAudioOutput output;
  // One second of a 441 Hz tone at 22050 Hz, mono.
  std::vector<int16_t> tone;
  for (int i = 0; i < 22050; ++i)
    tone.push_back(static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * 441.0 * i / 22050))));
  auto buffer = Filled(output, {1, 22050, 16}, Words(tone));
  buffer->Play(false);
  std::vector<int16_t> out;
  int blocks = 0;
  while (buffer->GetStatus() != 0 && blocks < 100) {
    const auto block = output.Pull(441);
    out.insert(out.end(), block.begin(), block.end());
    ++blocks;
  }
  // 44100 frames of output: 100 blocks of 10 ms, give or take the converter's last block.
  EXPECT_GE(blocks, 99);
  EXPECT_LE(blocks, 100);
  EXPECT_NEAR(Frequency(out, 4410, 22050), 441.0, 3.0);
  // The level survives the conversion.
  int16_t peak = 0;
  for (size_t i = 8820; i < 30000; ++i)
    peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(out[i])));
  EXPECT_NEAR(peak, 10000, 300);
}

// 10,000 frames of one level at 22050 Hz are 20,000 frames at the mix rate,
// whatever the size of the blocks pulled: the converter lets out what it
// holds before the buffer stops, and a looping buffer keeps its converter
// across the ring's end.
TEST(AudioMixerTest, HalfRateBuffersEndWithTheirLastSampleAndLoopWithoutASeam) {
  const int16_t level = (200 - 128) * 256;
  for (uint32_t block : {1024u, 441u, 20000u}) {
    CNullAudioOutput output;
    auto buffer = Filled(output, {1, 22050, 8}, std::vector<uint8_t>(10000, 200));
    int stops = 0;
    buffer->SetStopNotification([&stops] { ++stops; });
    buffer->Play(false);
    std::vector<int16_t> out;
    for (int blocks = 0; blocks < 100 && buffer->GetStatus() != 0; ++blocks) {
      const auto pulled = output.Pull(block);
      out.insert(out.end(), pulled.begin(), pulled.end());
    }
    EXPECT_EQ(stops, 1);
    size_t end = out.size() / 2;
    while (end > 0 && out[2 * (end - 1)] == 0)
      --end;
    EXPECT_NEAR(static_cast<double>(end), 20000.0, 1.0) << block;
    ASSERT_GE(out.size(), 2 * 20000u);
    for (size_t k = 200; k < 19970; ++k)
      ASSERT_NEAR(out[2 * k], level, level / 50) << block << " frame " << k;
    // The counts: every frame taken was heard.
    const auto counts = buffer->GetPlayCounts();
    EXPECT_EQ(counts.taken, 10000u);
    EXPECT_EQ(counts.heard, 10000u);
  }
  CNullAudioOutput output;
  auto buffer = Filled(output, {2, 22050, 16}, Words(std::vector<int16_t>(2 * 300, 9000)));
  buffer->Play(true);
  const auto out = output.Pull(4000);
  for (size_t i = 400; i < out.size(); ++i)
    ASSERT_NEAR(out[i], 9000, 180) << i;
}

// The mix's scratch is reserved with the mixer: a larger pull after a
// smaller one, with direct and converted buffers playing, grows nothing, and
// what it mixes in blocks is what one pull of the same length gives.
TEST(AudioMixerTest, PullsOfAnySizeGrowNoScratch) {
  std::vector<int16_t> tone;
  for (int i = 0; i < 3000; ++i)
    tone.push_back(static_cast<int16_t>(std::lround(8000 * std::sin(i * 0.03))));
  std::vector<std::vector<int16_t>> heard;
  for (bool inPieces : {false, true}) {
    CNullAudioOutput output;
    auto direct = Filled(output, {2, 44100, 16}, Words(tone));
    auto converted = Filled(output, {1, 22050, 16}, Words(tone));
    direct->Play(true);
    converted->Play(true);
    std::vector<int16_t> out = output.Pull(64);
    const size_t scratch = output.Mixer()->ScratchBytes();
    EXPECT_GT(scratch, 0u);
    const std::vector<uint32_t> pulls = inPieces ? std::vector<uint32_t>{441, 4096, 4097, 20000, 100000}
                                                 : std::vector<uint32_t>{441 + 4096 + 4097 + 20000 + 100000};
    for (uint32_t frames : pulls) {
      const auto block = output.Pull(frames);
      out.insert(out.end(), block.begin(), block.end());
    }
    EXPECT_EQ(output.Mixer()->ScratchBytes(), scratch);
    heard.push_back(out);
  }
  EXPECT_EQ(heard[0], heard[1]);
}

// The stop notification runs after the mixer's lock is let go: it may ask
// the buffer about itself.
TEST(AudioMixerTest, StopNotificationsRunOutsideTheMixersLock) {
  CNullAudioOutput output;
  auto buffer = Filled(output, {1, 44100, 16}, Words({500, 500}));
  uint32_t statusSeen = 99;
  buffer->SetStopNotification([&] { statusSeen = buffer->GetStatus(); });
  buffer->Play(false);
  output.Pull(4);
  EXPECT_EQ(statusSeen, 0u);
  statusSeen = 99;
  buffer->Play(true);
  buffer->Stop();
  EXPECT_EQ(statusSeen, 0u);
}

TEST(AudioMixerTest, DestroyedBuffersLeaveTheMix) {
  CNullAudioOutput output;
  auto buffer = Filled(output, {1, 44100, 16}, Words({500, 500}));
  buffer->Play(true);
  buffer.reset();
  EXPECT_EQ(output.Pull(2), (std::vector<int16_t>{0, 0, 0, 0}));
  EXPECT_EQ(output.Mixer()->FramesMixed(), 2u);
}

}  // namespace
