// Ogg Vorbis data against vorbisfile's own decoding of files encoded here.
#include "sound/oggdata.h"
#include "sound/wavdata.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/oggwriter.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/wavwriter.h"

namespace {

using oggwriter::Bytes;

common::CInterfacePtr<kiwi::CSoundDataOgg> NewOgg() { return common::AdoptInterface(new kiwi::CSoundDataOgg()); }

const Bytes& StereoFile() {
  static const Bytes file = oggwriter::Encode(wavwriter::Sine(44100, 44100, 440.0, 12000.0, 2), 2, 44100);
  return file;
}

std::vector<uint8_t> ReadEverything(kiwi::ISoundData& data, uint32_t piece) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> buffer(piece);
  uint32_t delivered = 0;
  while (data.Read(buffer.data(), piece, &delivered) && delivered > 0)
    out.insert(out.end(), buffer.begin(), buffer.begin() + delivered);
  return out;
}

std::vector<uint8_t> AsBytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

TEST(OggDataTest, ReportsTheStreamsFormat) {
  struct SCase {
    int channels;
    int rate;
  };
  for (const SCase& c : {SCase{1, 44100}, SCase{2, 44100}, SCase{1, 22050}, SCase{2, 22050}}) {
    const Bytes file = oggwriter::Encode(wavwriter::Sine(c.rate / 4, c.rate, 300.0, 8000.0, c.channels),
                                         c.channels, c.rate);
    auto ogg = NewOgg();
    ASSERT_TRUE(ogg->OpenMemory(file.data(), static_cast<uint32_t>(file.size())));
    auto format = kiwi::NewWaveFormat();
    ASSERT_TRUE(ogg->GetFormat(format.Get()));
    EXPECT_EQ(format->formatTag, 1);
    EXPECT_EQ(format->channels, c.channels);
    EXPECT_EQ(format->samplesPerSec, c.rate);
    EXPECT_EQ(format->blockAlign, 2 * c.channels);
    EXPECT_EQ(format->avgBytesPerSec, 2 * c.channels * c.rate);
    EXPECT_EQ(format->bitsPerSample, 16);
    EXPECT_EQ(ogg->GetSize(), static_cast<uint32_t>(c.rate / 4 * c.channels * 2));
  }
}

// A small file whose last page claims a huge length is held to what its
// bytes can decode to (at most half of the longest block per byte); its
// sound is delivered and the rest of the claim is silence.
TEST(OggDataTest, ALengthClaimIsBoundedByWhatTheBytesCanHold) {
  const std::vector<int16_t> sine = wavwriter::Sine(4410, 44100, 440.0, 9000.0, 1);
  const Bytes file = oggwriter::Encode(sine, 1, 44100);
  const uint64_t bound = (file.size() + 2) * 4096u * 2u;
  for (int64_t claim : {int64_t{60000000}, int64_t{1} << 40, int64_t{1} << 62}) {
    const Bytes lying = oggwriter::WithClaimedFrames(file, claim);
    auto ogg = NewOgg();
    ASSERT_TRUE(ogg->OpenMemory(lying.data(), static_cast<uint32_t>(lying.size()))) << claim;
    EXPECT_GE(ogg->GetSize(), 4410u * 2u) << claim;
    EXPECT_LE(ogg->GetSize(), bound) << claim;
    const std::vector<uint8_t> all = ReadEverything(*ogg.Get(), 65536);
    EXPECT_EQ(all.size(), ogg->GetSize());
  }
  // An honest claim stays as it is.
  auto honest = NewOgg();
  ASSERT_TRUE(honest->OpenMemory(file.data(), static_cast<uint32_t>(file.size())));
  EXPECT_EQ(honest->GetSize(), 4410u * 2u);
}

TEST(OggDataTest, ReadsWhatTheDecoderGivesInPiecesOfAnySize) {
  const std::vector<uint8_t> expected = AsBytes(oggwriter::Decode(StereoFile()));
  for (uint32_t piece : {1u, 1000u, 4096u, 100000u}) {
    auto ogg = NewOgg();
    ASSERT_TRUE(ogg->OpenMemory(StereoFile().data(), static_cast<uint32_t>(StereoFile().size())));
    EXPECT_EQ(ReadEverything(*ogg.Get(), piece), expected) << piece;
  }
  // Opened twice: the second open starts afresh.
  auto ogg = NewOgg();
  ASSERT_TRUE(ogg->OpenMemory(StereoFile().data(), static_cast<uint32_t>(StereoFile().size())));
  ReadEverything(*ogg.Get(), 777);
  ASSERT_TRUE(ogg->OpenMemory(StereoFile().data(), static_cast<uint32_t>(StereoFile().size())));
  EXPECT_EQ(ReadEverything(*ogg.Get(), 4096), expected);
}

TEST(OggDataTest, ReadAtTheEndAndSeek) {
  const std::vector<uint8_t> expected = AsBytes(oggwriter::Decode(StereoFile()));
  auto ogg = NewOgg();
  ASSERT_TRUE(ogg->OpenMemory(StereoFile().data(), static_cast<uint32_t>(StereoFile().size())));
  const uint32_t size = ogg->GetSize();
  ASSERT_EQ(size, expected.size());

  // To byte 40000 of a stereo stream: frame 10000.
  ASSERT_TRUE(ogg->Seek(40000));
  EXPECT_EQ(ogg->GetPosition(), 40000);
  std::vector<uint8_t> piece(400);
  uint32_t delivered = 0;
  ASSERT_TRUE(ogg->Read(piece.data(), 400, &delivered));
  EXPECT_EQ(delivered, 400u);
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), expected.begin() + 40000));

  ASSERT_TRUE(ogg->Seek(size - 8));
  EXPECT_TRUE(ogg->Read(piece.data(), 10, &delivered));
  EXPECT_EQ(delivered, 8u);
  EXPECT_FALSE(ogg->Read(piece.data(), 10, &delivered));
  EXPECT_EQ(delivered, 0u);
  EXPECT_TRUE(ogg->Seek(size));
  EXPECT_FALSE(ogg->Read(piece.data(), 10, &delivered));
}

TEST(OggDataTest, BytesTheDecoderCannotDeliverAreSilence) {
  // A page in the middle is missing: the decoder stops at the hole.
  const Bytes file = oggwriter::Encode(wavwriter::Sine(5 * 44100, 44100, 440.0, 12000.0, 2), 2, 44100);
  Bytes damaged = file;
  const std::string text(damaged.begin(), damaged.end());
  const size_t page = text.find("OggS", damaged.size() / 2);
  ASSERT_NE(page, std::string::npos);
  const size_t headerSize = 27 + damaged[page + 26];
  size_t bodySize = 0;
  for (size_t i = 0; i < damaged[page + 26]; ++i)
    bodySize += damaged[page + 27 + i];
  damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(page),
                damaged.begin() + static_cast<std::ptrdiff_t>(page + headerSize + bodySize));
  // Read into buffers filled with two patterns: a byte left unwritten would differ.
  auto readWith = [&](uint8_t pattern) {
    auto ogg = NewOgg();
    EXPECT_TRUE(ogg->OpenMemory(damaged.data(), static_cast<uint32_t>(damaged.size())));
    std::vector<uint8_t> out(ogg->GetSize(), pattern);
    uint32_t total = 0;
    uint32_t delivered = 0;
    while (total < out.size() && ogg->Read(out.data() + total, 4096, &delivered))
      total += delivered;
    EXPECT_EQ(total, out.size());
    return out;
  };
  const std::vector<uint8_t> first = readWith(0xAB);
  EXPECT_EQ(first.size(), 5u * 44100 * 4);
  EXPECT_TRUE(first == readWith(0x54));
  EXPECT_NE(first, AsBytes(oggwriter::Decode(file)));
}

TEST(OggDataTest, OpensFilesAndRefusesWhatIsNoStream) {
  scratch::CScratchFolder folder;
  folder.Write("a.ogg", std::string(StereoFile().begin(), StereoFile().end()));
  folder.Write("padded.bin", "1234" + std::string(StereoFile().begin(), StereoFile().end()));
  auto ogg = NewOgg();
  EXPECT_TRUE(ogg->Open(folder.Path("a.ogg").c_str(), 0, kiwi::ISoundData::kToEnd));
  EXPECT_EQ(ogg->GetSize(), 44100u * 4);
  // A region needs its exact length; "to the end" from an offset reads past the end.
  EXPECT_FALSE(ogg->Open(folder.Path("padded.bin").c_str(), 4, kiwi::ISoundData::kToEnd));
  EXPECT_TRUE(ogg->Open(folder.Path("padded.bin").c_str(), 4, static_cast<uint32_t>(StereoFile().size())));
  EXPECT_FALSE(ogg->Open(folder.Path("missing.ogg").c_str(), 0, kiwi::ISoundData::kToEnd));
  const std::string junk = "OggS but nothing of a stream";
  EXPECT_FALSE(ogg->OpenMemory(junk.data(), static_cast<uint32_t>(junk.size())));
  EXPECT_FALSE(ogg->IsOpen());
  uint32_t delivered = 7;
  uint8_t byte = 0;
  EXPECT_FALSE(ogg->Read(&byte, 1, &delivered));
  EXPECT_FALSE(ogg->Seek(0));

  // The loop points of a loose Ogg file: its whole length.
  int32_t start = -1;
  int32_t end = -1;
  kiwi::ReadLoopPoints(folder.Path("a.ogg"), start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 44100);

  auto format = kiwi::NewWaveFormat();
  auto data = kiwi::CreateSoundDataFromMemory(StereoFile().data(), static_cast<uint32_t>(StereoFile().size()),
                                              format.Get());
  ASSERT_TRUE(data.IsNotNull());
  EXPECT_EQ(format->channels, 2);
}

}  // namespace
