// WAV data, the format rules and loop points of loose files.
#include "sound/wavdata.h"

#include <gtest/gtest.h>

#include "tests/support/scratchfolder.h"
#include "tests/support/wavwriter.h"

namespace {

using wavwriter::Bytes;
using wavwriter::SWave;

// Builds a wave whose sample bytes come out at 4 bytes a frame, so 4 frames give the 16-byte data
// chunk expected below and 25 frames give 100 bytes.
SWave Stereo(uint32_t frames) {
  SWave wave;
  wave.pcm = wavwriter::Pcm16(wavwriter::Ramp(frames, 2, -1000, 7));
  return wave;
}

// Each case gets a fresh reader, so a failed open is checked on an object that was never opened
// before.
common::CInterfacePtr<kiwi::CSoundDataWav> NewWav() {
  return common::AdoptInterface(new kiwi::CSoundDataWav());
}

TEST(WavDataTest, OpensImagesByTheirChunks) {
  struct SCase {
    const char* name;
    Bytes image;
    bool opens;
    uint32_t dataSize;
  };
  // A 5-byte chunk body before the data chunk must not stop the walk: this image still opens with
  // all 16 data bytes.
  SWave odd = Stereo(4);
  odd.beforeData = {{"LIST", Bytes(5, 'x')}};  // odd body, no pad byte
  SWave wide = Stereo(4);
  // A format body of 18 bytes is refused, and the data size then stays 0.
  wide.formatBodySize = 18;
  SWave dataFirst = Stereo(4);
  dataFirst.dataBeforeFormat = true;
  SWave huge = Stereo(4);
  huge.beforeData = {{"junk", {}}};
  Bytes hugeImage = wavwriter::Write(huge);
  // The junk chunk's size claims nearly 4 GiB: the walk ends at the image's end.
  const size_t junkSize = 12 + 8 + 16 + 4;
  // junkSize is the 12-byte RIFF header, the 8-byte fmt header, its 16-byte body and the 4-byte
  // junk id, so this lands on the junk chunk's size field; F8 FF FF FF little-endian is
  // 0xFFFFFFF8.
  hugeImage[junkSize] = 0xF8;
  hugeImage[junkSize + 1] = hugeImage[junkSize + 2] = hugeImage[junkSize + 3] = 0xFF;
  SWave longer = Stereo(4);
  // The claimed data size passes the image's end, yet the image opens and the size reported is the
  // 16 bytes actually present.
  longer.claimedDataSize = 1000000;
  // Only the RIFF header and a data id, with no chunk size after it: 16 bytes are not enough to
  // open.
  const Bytes sixteen = {'R', 'I', 'F', 'F', 8, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a'};
  Bytes notWave = wavwriter::Write(Stereo(4));
  // Offset 8 holds the form type, so the image now reads XAVE instead of WAVE.
  notWave[8] = 'X';
  const SCase cases[] = {
      {"plain", wavwriter::Write(Stereo(4)), true, 16},
      {"odd chunk before data", wavwriter::Write(odd), true, 16},
      {"fmt of 18 bytes", wavwriter::Write(wide), false, 0},
      {"data before fmt", wavwriter::Write(dataFirst), true, 16},
      {"chunk size near 4 GiB", hugeImage, false, 0},
      {"data longer than the image", wavwriter::Write(longer), true, 16},
      {"16 bytes", sixteen, false, 0},
      {"not WAVE", notWave, false, 0},
  };
  for (const SCase& c : cases) {
    auto wav = NewWav();
    // A case that fails to open must also leave the size at 0.
    EXPECT_EQ(wav->OpenMemory(c.image.data(), static_cast<uint32_t>(c.image.size())), c.opens) << c.name;
    EXPECT_EQ(wav->GetSize(), c.dataSize) << c.name;
  }

  auto wav = NewWav();
  // A null image is refused even with a nonzero length, and Read on a reader that was never opened
  // fails.
  EXPECT_FALSE(wav->OpenMemory(nullptr, 10));
  EXPECT_FALSE(wav->Read(nullptr, 0, nullptr));
}

TEST(WavDataTest, ReportsTheFormatAndADataChunkBeforeItHasZeros) {
  SWave wave = Stereo(4);
  wave.channels = 1;
  wave.rate = 22050;
  wave.bits = 8;
  const Bytes image = wavwriter::Write(wave);
  auto wav = NewWav();
  ASSERT_TRUE(wav->OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
  auto format = kiwi::NewWaveFormat();
  ASSERT_TRUE(wav->GetFormat(format.Get()));
  EXPECT_EQ(format->formatTag, 1);
  EXPECT_EQ(format->channels, 1);
  EXPECT_EQ(format->samplesPerSec, 22050);
  // 22050 frames of one 8-bit channel is 22050 × 1 = 22050 bytes a second, with a 1-byte block.
  EXPECT_EQ(format->avgBytesPerSec, 22050);
  EXPECT_EQ(format->blockAlign, 1);
  EXPECT_EQ(format->bitsPerSample, 8);

  SWave first = Stereo(4);
  first.dataBeforeFormat = true;
  const Bytes other = wavwriter::Write(first);
  ASSERT_TRUE(wav->OpenMemory(other.data(), static_cast<uint32_t>(other.size())));
  ASSERT_TRUE(wav->GetFormat(format.Get()));
  // The open succeeds, but when data comes before fmt, the format fields read as 0.
  EXPECT_EQ(format->channels, 0);
  EXPECT_EQ(format->samplesPerSec, 0);
}

// Reading to the end and seeking, from memory and from a file.
TEST(WavDataTest, ReadsAndSeeksInsideTheData) {
  const SWave wave = Stereo(25);  // 100 bytes
  const Bytes image = wavwriter::Write(wave);
  scratch::CScratchFolder folder;
  folder.Write("a.wav", std::string(image.begin(), image.end()));
  // The same checks run once on the memory path and once on the file path.
  for (bool fromFile : {false, true}) {
    auto wav = NewWav();
    ASSERT_TRUE(fromFile ? wav->Open(folder.Path("a.wav").c_str(), 0, kiwi::ISoundData::kToEnd)
                         : wav->OpenMemory(image.data(), static_cast<uint32_t>(image.size())));
    ASSERT_EQ(wav->GetSize(), 100u);
    EXPECT_EQ(wav->GetPosition(), 0);
    ASSERT_TRUE(wav->Seek(90));
    uint8_t out[4096];
    uint32_t delivered = 0;
    // After seeking to 90, a 4096-byte request delivers only the 10 bytes left and still reports
    // success.
    EXPECT_TRUE(wav->Read(out, sizeof out, &delivered));
    EXPECT_EQ(delivered, 10u);
    EXPECT_TRUE(std::equal(out, out + 10, wave.pcm.begin() + 90));
    // At the end of the data, a read fails and delivers nothing.
    EXPECT_FALSE(wav->Read(out, sizeof out, &delivered));
    EXPECT_EQ(delivered, 0u);
    // Position 100 equals the size, so it is refused; 99 is the last valid position.
    EXPECT_FALSE(wav->Seek(100));
    EXPECT_TRUE(wav->Seek(99));
    EXPECT_EQ(wav->GetPosition(), 99);
    EXPECT_TRUE(wav->Close());
    EXPECT_FALSE(wav->IsOpen());
    // A closed reader reports its position as -1.
    EXPECT_EQ(wav->GetPosition(), -1);
  }
  // A data chunk that claims more than the image holds delivers what is there.
  SWave longer = wave;
  longer.claimedDataSize = 0x7FFFFFFF;
  const Bytes cut = wavwriter::Write(longer);
  auto wav = NewWav();
  ASSERT_TRUE(wav->OpenMemory(cut.data(), static_cast<uint32_t>(cut.size())));
  std::vector<uint8_t> all(4096);
  uint32_t delivered = 0;
  EXPECT_TRUE(wav->Read(all.data(), 4096, &delivered));
  EXPECT_EQ(delivered, 100u);
}

TEST(WavDataTest, DetectsTheKindByTheFirstBytes) {
  auto detect = [](const std::string& bytes) {
    return kiwi::DetectSoundFormat(bytes.data(), static_cast<uint32_t>(bytes.size()));
  };
  // Eleven bytes are too few even with an OggS tag; at 12 bytes, OggS alone decides Ogg, while
  // RIFF also needs WAVE at offset 8.
  EXPECT_EQ(detect("OggS1234567"), kiwi::kSoundFormatUnknown);  // 11 bytes
  EXPECT_EQ(detect("OggS1234WAVE"), kiwi::kSoundFormatOgg);
  EXPECT_EQ(detect("RIFF1234WAVE"), kiwi::kSoundFormatWav);
  EXPECT_EQ(detect("RIFF1234AVI "), kiwi::kSoundFormatUnknown);
  EXPECT_EQ(detect("MThd12345678"), kiwi::kSoundFormatUnknown);
}

TEST(WavDataTest, ConvertsMillisecondsAndBytesByTheFormat) {
  auto format = kiwi::NewWaveFormat();
  format->bitsPerSample = 16;
  format->channels = 2;
  // No rate and no block alignment: 44100 frames a second of 4 bytes.
  EXPECT_EQ(kiwi::GetBlockAlign(format.Get()), 4u);
  // 44100 frames a second × 4 bytes is 176400 bytes.
  EXPECT_EQ(kiwi::MillisecondsToBytes(format.Get(), 1000), 176400u);
  EXPECT_EQ(kiwi::BytesToMillisecondsByFrames(format.Get(), 176400), 1000u);
  EXPECT_EQ(kiwi::BytesToMillisecondsByFrames(format.Get(), 1), 0u);  // one frame, rounded up, is 0 ms
  EXPECT_EQ(kiwi::BytesToMilliseconds(format.Get(), 176400), 1000u);
  format->samplesPerSec = 22050;
  format->avgBytesPerSec = 88200;
  // 10 ms at 88200 bytes a second is 882 bytes, and the expected value is 880, the nearest
  // multiple of the 4-byte block below it.
  EXPECT_EQ(kiwi::MillisecondsToBytes(format.Get(), 10), 880u);
  // The byte count is 264,600,000, and 1000 times that would pass 2^32.
  EXPECT_EQ(kiwi::BytesToMilliseconds(format.Get(), 88200u * 3000u), 3000000u);  // 64-bit product
  format->bitsPerSample = 0;
  EXPECT_EQ(kiwi::GetBlockAlign(format.Get()), 4u);
}

TEST(WavDataTest, LoopPointsOfLooseFiles) {
  scratch::CScratchFolder folder;
  struct SCase {
    const char* name;
    SWave wave;
    int32_t start;
    int32_t end;
  };
  SWave looped = Stereo(100);
  // The smpl chunk's loop of frames 10 to 80 is reported as written.
  looped.loop = {{10, 80}};  // after "data"
  SWave plain = Stereo(100);
  SWave mono8 = Stereo(100);
  mono8.channels = 1;
  // The same 400 sample bytes read as one 8-bit channel are 400 frames, so the end is 400.
  mono8.bits = 8;
  SWave noBits = Stereo(100);
  noBits.bits = 4;
  SWave dataFirst = Stereo(100);
  dataFirst.dataBeforeFormat = true;
  const SCase cases[] = {
      {"smpl after data", looped, 10, 80},
      {"no smpl: the data's frames", plain, 0, 100},
      {"8-bit mono", mono8, 0, 400},
      {"fewer than 8 bits", noBits, 0, 0},
      {"data before fmt", dataFirst, 0, 0},
  };
  for (const SCase& c : cases) {
    folder.Write("x.wav", wavwriter::WriteString(c.wave));
    // Starting both values at -1 shows that every case writes both outputs.
    int32_t start = -1;
    int32_t end = -1;
    kiwi::ReadLoopPoints(folder.Path("x.wav"), start, end);
    EXPECT_EQ(start, c.start) << c.name;
    EXPECT_EQ(end, c.end) << c.name;
  }
  int32_t start = -1;
  int32_t end = -1;
  // A file that does not exist yields 0 for both points.
  kiwi::ReadLoopPoints(folder.Path("missing.wav"), start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
}

}  // namespace
