// APEG files: opening, the header checks, the index, seeks and skip modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "movie/apegdecoder.h"
#include "movie/framebuffer.h"
#include "tests/support/apegwriter.h"
#include "tests/support/largefiles.h"
#include "tests/support/notices.h"
#include "tests/support/scratchfolder.h"

namespace {

using apeg::CApegDecoder;
using apeg::CFrameBuffer;
using apegwriter::Bytes;
using apegwriter::CApegFileWriter;
using apegwriter::SFlatPicture;

class ApegFile : public testing::Test {
protected:
  std::string Put(const Bytes& bytes, const std::string& name = "movie.apg") {
    m_folder.Write(name, std::string(bytes.begin(), bytes.end()));
    return m_folder.Path(name);
  }
  // One I picture of 16 x 16.
  static Bytes IntraPayload(uint32_t time = 0) {
    apegwriter::CEncoder encoder(16, 16);
    apegwriter::SPictureSettings settings;
    settings.time = time;
    return encoder.EncodeIntra(apegwriter::MakeFlatPicture(16, 16, 80, 128, 128), settings);
  }
  static CApegFileWriter Valid() {
    CApegFileWriter writer(16, 16);
    writer.Length(100).Picture('I', IntraPayload(), true);
    return writer;
  }

  scratch::CScratchFolder m_folder;
};

TEST_F(ApegFile, OpenAcceptsVersions3And5AndReadsTheHeader) {
  for (int32_t version : {3, 5}) {
    CApegDecoder decoder;
    CApegFileWriter writer(40, 24);
    writer.Version(version).Length(1234).Sound(apegwriter::WriteWav(50)).Picture('I', IntraPayload(), true);
    const std::string path = Put(writer.Build());
    ASSERT_TRUE(decoder.Open(path)) << version;
    EXPECT_EQ(decoder.GetHeader().version, version);
    EXPECT_EQ(decoder.GetHeader().width, 40u);
    EXPECT_EQ(decoder.GetHeader().height, 24u);
    EXPECT_EQ(decoder.GetHeader().length, 1234u);
    EXPECT_EQ(decoder.GetHeader().intraMatrix, apegwriter::DefaultIntraMatrix());
    EXPECT_EQ(decoder.GetHeader().nonIntraMatrix, apegwriter::DefaultNonIntraMatrix());
    EXPECT_EQ(decoder.GetSound(), apegwriter::WriteWav(50));
    EXPECT_TRUE(decoder.IsSoundWhole());
    EXPECT_EQ(decoder.GetPosition(), writer.PictureOffset(0));
  }
}

// Opened with only the sound's head: a sound longer than the head keeps its
// first bytes and opens the same movie at the same place; ReadWholeSound
// reads the rest and comes back there, so the pictures decode as before.
// A short sound, or one that ends the file, is read whole at once.
TEST_F(ApegFile, OpenWithTheSoundsHeadReadsTheRestWhenAsked) {
  Bytes sound(CApegDecoder::kSoundHeadBytes * 3 + 17);
  for (size_t i = 0; i < sound.size(); ++i)
    sound[i] = uint8_t(i * 7 + i / 251);
  CApegFileWriter writer(16, 16);
  writer.Length(100).Sound(sound).Picture('I', IntraPayload(40), true);
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(Put(writer.Build()), CApegDecoder::ESound::kHead));
  EXPECT_EQ(decoder.GetHeader().length, 100u);
  EXPECT_EQ(decoder.GetSound(), Bytes(sound.begin(), sound.begin() + CApegDecoder::kSoundHeadBytes));
  EXPECT_FALSE(decoder.IsSoundWhole());
  EXPECT_EQ(decoder.GetPosition(), writer.PictureOffset(0));
  ASSERT_TRUE(decoder.ReadWholeSound());
  EXPECT_EQ(decoder.GetSound(), sound);
  EXPECT_TRUE(decoder.IsSoundWhole());
  EXPECT_EQ(decoder.GetPosition(), writer.PictureOffset(0));
  CFrameBuffer frame;
  frame.Reset(16, 16);
  uint32_t time = 0;
  ASSERT_TRUE(decoder.DecodeNextPicture(frame, time));
  EXPECT_EQ(time, 40u);
  EXPECT_TRUE(decoder.ReadWholeSound()) << "once whole, nothing more to read";

  struct SCase {
    const char* what;
    Bytes file;
    size_t soundSize;
  };
  const SCase cases[] = {
      {"a sound shorter than the head", Valid().Sound(Bytes(1000, 3)).Build(), 1000},
      {"a sound as long as the head", Valid().Sound(Bytes(CApegDecoder::kSoundHeadBytes, 3)).Build(),
       CApegDecoder::kSoundHeadBytes},
      {"a sound that ends the file", CApegFileWriter(16, 16).Sound(sound).Build(), sound.size()},
  };
  for (const SCase& c : cases) {
    CApegDecoder whole;
    ASSERT_TRUE(whole.Open(Put(c.file, "whole.apg"), CApegDecoder::ESound::kHead)) << c.what;
    EXPECT_EQ(whole.GetSound().size(), c.soundSize) << c.what;
    EXPECT_TRUE(whole.IsSoundWhole()) << c.what;
  }
}

// A file cut inside its sound after an open that kept only the head: the
// rest is not there, the read fails and the head stays.
TEST_F(ApegFile, ReadingTheWholeSoundOfAFileCutSinceFails) {
  CApegFileWriter writer(16, 16);
  writer.Length(100).Sound(Bytes(CApegDecoder::kSoundHeadBytes * 2, 5)).Picture('I', IntraPayload(), true);
  const Bytes file = writer.Build();
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(Put(file), CApegDecoder::ESound::kHead));
  m_folder.Write("movie.apg", std::string(file.begin(), file.begin() + std::ptrdiff_t(CApegDecoder::kSoundHeadBytes)));
  EXPECT_FALSE(decoder.ReadWholeSound());
  EXPECT_EQ(decoder.GetSound().size(), CApegDecoder::kSoundHeadBytes);
  EXPECT_FALSE(decoder.IsSoundWhole());
}

TEST_F(ApegFile, OtherVersionsFailWithTheirNumber) {
  testsupport::CNoticeCapture notices;
  CApegDecoder decoder;
  EXPECT_FALSE(decoder.Open(Put(Valid().Version(4).Build())));
  EXPECT_TRUE(notices.Saw(SJIS("APEG バージョン3, 5 以外のファイルはサポートしていません【version=4】\n")));
  EXPECT_FALSE(decoder.IsOpen());
}

TEST_F(ApegFile, ThumbnailIsPassedOverAndSoundMayBeEmpty) {
  const Bytes withThumbnail = Valid().Thumbnail(Bytes(300, 7)).Build();
  const Bytes without = Valid().Build();
  CApegDecoder a, b;
  ASSERT_TRUE(a.Open(Put(withThumbnail, "a.apg")));
  ASSERT_TRUE(b.Open(Put(without, "b.apg")));
  EXPECT_TRUE(a.GetSound().empty());
  EXPECT_EQ(a.GetPosition() - 308, b.GetPosition());
  CFrameBuffer fa, fb;
  fa.Reset(16, 16);
  fb.Reset(16, 16);
  uint32_t ta = 0, tb = 0;
  ASSERT_TRUE(a.DecodeNextPicture(fa, ta));
  ASSERT_TRUE(b.DecodeNextPicture(fb, tb));
  EXPECT_EQ(std::vector<int16_t>(fa.Luma(), fa.Luma() + 256), std::vector<int16_t>(fb.Luma(), fb.Luma() + 256));
}

TEST_F(ApegFile, BrokenFilesFailToOpen) {
  const Bytes valid = Valid().Build();
  Bytes truncated(valid.begin(), valid.begin() + 100);
  Bytes badMagic = valid;
  badMagic[0] = 'X';
  struct SCase {
    const char* what;
    Bytes file;
  };
  const SCase cases[] = {
      {"no sound chunk", Valid().WithoutSoundChunk().Build()},
      {"wrong magic", badMagic},
      {"cut inside the header", truncated},
      {"empty file", Bytes{}},
      {"only the magic", Bytes{'A', 'P', 'E', 'G'}},
      {"header shorter than its index", Valid().ClaimIndexCount(2).Build()},
      {"index count beyond any header", Valid().ClaimIndexCount(0x20000000).Build()},
      {"header length below 144", Valid().AdjustHeaderLength(-9).Build()},
      {"header length past the file", Valid().AdjustHeaderLength(1 << 30).Build()},
      {"sound longer than the file",
       [] {
         Bytes file = CApegFileWriter(16, 16).Sound(Bytes(10, 1)).Build();
         file[file.size() - 14] = 0xFF;  // the sound length: 255
         return file;
       }()},
      {"thumbnail running to the end",
       [] {
         Bytes file = CApegFileWriter(16, 16).Thumbnail(Bytes(4, 1)).Build();
         file[8 + 144 + 7] = 0x7F;
         return file;
       }()},
      {"picture wider than 4096", CApegFileWriter(4097, 16).Picture('I', IntraPayload()).Build()},
  };
  for (const SCase& c : cases) {
    for (const CApegDecoder::ESound sound : {CApegDecoder::ESound::kRead, CApegDecoder::ESound::kHead}) {
      CApegDecoder decoder;
      EXPECT_FALSE(decoder.Open(Put(c.file), sound)) << c.what;
    }
  }
  CApegDecoder decoder;
  EXPECT_FALSE(decoder.Open(m_folder.Path("missing.apg")));
}

TEST_F(ApegFile, ReopeningForgetsTheFirstIndex) {
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(Put(Valid().IndexEntry(500, 1).Build(), "a.apg")));
  EXPECT_EQ(decoder.GetHeader().index.size(), 2u);
  ASSERT_TRUE(decoder.Open(Put(Valid().Build(), "b.apg")));
  EXPECT_EQ(decoder.GetHeader().index.size(), 1u);
}

// ---- the index -----------------------------------------------------------------------

TEST_F(ApegFile, FirstIndexEntryOfATimeWinsAndLookupsFindTheirNeighbours) {
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(
      Put(Valid().IndexEntry(100, 1000).IndexEntry(300, 3000).IndexEntry(100, 1111).IndexEntry(200, 2000).Build())));
  const apeg::CApegHeader& header = decoder.GetHeader();
  EXPECT_EQ(header.index.at(100), 1000u);
  const uint32_t first = header.index.at(0);
  struct SCase {
    uint32_t time, before, after;
  };
  const SCase cases[] = {
      {0, first, first}, {50, first, 1000}, {100, 1000, 1000}, {150, 1000, 2000}, {299, 2000, 3000}, {900, 3000, 3000},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(header.GetSeekOffsetAtOrBefore(c.time), c.before) << c.time;
    EXPECT_EQ(header.GetSeekOffsetAtOrAfter(c.time), c.after) << c.time;
  }
  apeg::CApegHeader late;
  late.index = {{100, 10}, {200, 20}};
  EXPECT_EQ(late.GetSeekOffsetAtOrBefore(5), 10u) << "before every entry: the first";
  EXPECT_EQ(late.GetSeekOffsetAtOrAfter(500), 20u) << "after every entry: the last";
  apeg::CApegHeader empty;
  EXPECT_EQ(empty.GetSeekOffsetAtOrBefore(5), 0u);
  EXPECT_EQ(empty.GetSeekOffsetAtOrAfter(5), 0u);
}

// ---- decoding, seeks and skips ----------------------------------------------------------

// Decodes every picture left: (time, luma of sample 0, settled) each.
struct SDecoded {
  uint32_t time;
  int16_t luma;
  bool settled;
  bool operator==(const SDecoded&) const = default;
};

std::vector<SDecoded> DecodeAll(CApegDecoder& decoder, size_t limit = 100) {
  std::vector<SDecoded> out;
  std::vector<CFrameBuffer> frames(4);
  for (size_t n = 0; n < limit; ++n) {
    CFrameBuffer* frame = nullptr;
    for (CFrameBuffer& f : frames)
      if (!f.IsReference())
        frame = &f;
    frame->Reset(decoder.GetHeader().width, decoder.GetHeader().height);
    uint32_t time = 0;
    if (!decoder.DecodeNextPicture(*frame, time))
      break;
    out.push_back({time, frame->Luma()[0], frame->IsSettled()});
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const SDecoded& d) {
  return out << "{" << d.time << ", " << d.luma << (d.settled ? ", settled}" : "}");
}

// Decoding order I(100) B(33) B(66) P(200) B(133) B(166) I(300) P(400) B(333).
const std::vector<SFlatPicture> kOpenGroups = {
    {'I', 100, 40, true}, {'B', 33, 50},         {'B', 66, 60},   {'P', 200, 70},  {'B', 133, 80},
    {'B', 166, 90},       {'I', 300, 100, true}, {'P', 400, 110}, {'B', 333, 120},
};

TEST_F(ApegFile, PicturesDecodeInFileOrder) {
  const auto movie = apegwriter::WriteFlatMovie(32, 16, kOpenGroups, 500);
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(Put(movie.file)));
  // Opening seeks nowhere: the B pictures after the first I picture decode
  // without a forward reference, from the backward one, as the encoder
  // predicted them.
  const std::vector<SDecoded> expected = {
      {100, 40, false}, {33, 50, true},    {66, 60, true},    {200, 70, false}, {133, 80, true},
      {166, 90, true},  {300, 100, false}, {400, 110, false}, {333, 120, true},
  };
  EXPECT_EQ(DecodeAll(decoder), expected);
  EXPECT_EQ(decoder.GetPosition(), decoder.GetSize());
}

TEST_F(ApegFile, SeekToAnIntraPictureSkipsTheBPicturesUpToTheNextReference) {
  const auto movie = apegwriter::WriteFlatMovie(32, 16, kOpenGroups, 500);
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(Put(movie.file)));
  decoder.SetPendingSeek(movie.offsets[0]);
  const std::vector<SDecoded> expected = {
      {100, 40, true},   {200, 70, true},   {133, 80, true},  {166, 90, true},
      {300, 100, false}, {400, 110, false}, {333, 120, true},
  };
  EXPECT_EQ(DecodeAll(decoder), expected);
}

TEST_F(ApegFile, SeekToAPredictedPictureWaitsForTheNextIntraPicture) {
  const auto movie = apegwriter::WriteFlatMovie(32, 16, kOpenGroups, 500);
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(Put(movie.file)));
  std::vector<CFrameBuffer> frames(1);
  frames[0].Reset(32, 16);
  uint32_t time = 0;
  ASSERT_TRUE(decoder.DecodeNextPicture(frames[0], time));  // the first I picture is now a reference
  decoder.SetPendingSeek(movie.offsets[3]);                 // P(200)
  const std::vector<SDecoded> expected = {{300, 100, true}, {400, 110, true}, {333, 120, true}};
  EXPECT_EQ(DecodeAll(decoder), expected);
  EXPECT_FALSE(frames[0].IsReference()) << "a seek drops the references";
}

TEST_F(ApegFile, SeekPastTheFileKeepsThePositionButStillSkips) {
  const auto movie = apegwriter::WriteFlatMovie(32, 16, kOpenGroups, 500);
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(Put(movie.file)));
  CFrameBuffer frame;
  frame.Reset(32, 16);
  uint32_t time = 0;
  ASSERT_TRUE(decoder.DecodeNextPicture(frame, time));
  decoder.SetPendingSeek(decoder.GetSize() + 10);
  // From B(33) on, in skip mode 2: the next I picture is I(300).
  const std::vector<SDecoded> expected = {{300, 100, true}, {400, 110, true}, {333, 120, true}};
  EXPECT_EQ(DecodeAll(decoder), expected);
}

TEST_F(ApegFile, SkippedLastChunkEndsTheFile) {
  // After a seek to the last I picture, the B picture after it is passed
  // over and is the last chunk: the file is at its end, nothing else is read.
  const std::vector<SFlatPicture> pictures = {{'I', 0, 40, true}, {'P', 100, 50}, {'I', 200, 60, true}, {'B', 150, 70}};
  const auto movie = apegwriter::WriteFlatMovie(16, 16, pictures, 300);
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(Put(movie.file)));
  decoder.SetPendingSeek(movie.offsets[2]);
  EXPECT_EQ(DecodeAll(decoder), (std::vector<SDecoded>{{200, 60, true}}));
  EXPECT_EQ(decoder.GetPosition(), decoder.GetSize());
}

TEST_F(ApegFile, UnknownChunksAndShortPayloadsEndDecoding) {
  {
    CApegDecoder decoder;
    ASSERT_TRUE(decoder.Open(Put(Valid().RawChunk("XPIC", Bytes(8, 0)).Picture('I', IntraPayload(5)).Build())));
    EXPECT_EQ(DecodeAll(decoder).size(), 1u);
  }
  {
    Bytes file = Valid().Picture('I', IntraPayload(5)).Build();
    file.resize(file.size() - 3);  // the last payload is cut short
    CApegDecoder decoder;
    ASSERT_TRUE(decoder.Open(Put(file)));
    EXPECT_EQ(DecodeAll(decoder).size(), 1u);
  }
  {
    // A chunk claiming 4 GB: refused before anything is reserved.
    Bytes file = Valid().Build();
    file.insert(file.end(), {'I', 'P', 'I', 'C', 0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3});
    CApegDecoder decoder;
    ASSERT_TRUE(decoder.Open(Put(file)));
    EXPECT_EQ(DecodeAll(decoder).size(), 1u);
  }
}

// Sizes are capped by what their kind can need, not only by the file: a
// sparse file of 3 GB whose header, sound or picture claims nearly all of
// it is refused before anything is reserved or read.
TEST_F(ApegFile, ClaimsBeyondWhatTheirKindCanHoldAreRefusedBeforeAnythingIsReserved) {
  constexpr uint32_t kClaim = 3000000000u;
  auto putU32 = [](Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
  };
  struct SCase {
    const char* what;
    Bytes head;
    bool opens;  // and then decodes the one good picture only
  };
  Bytes sound = CApegFileWriter(16, 16).Length(100).Build();  // ends with "SOND" and its length
  putU32(sound, sound.size() - 4, kClaim);
  Bytes header = CApegFileWriter(16, 16).Length(100).Build();
  putU32(header, 4, kClaim);
  Bytes picture = Valid().Build();
  picture.insert(picture.end(), {'I', 'P', 'I', 'C', 0, 0, 0, 0});
  putU32(picture, picture.size() - 4, kClaim);
  const SCase cases[] = {
      {"sound of 3 GB", sound, false},
      {"header block of 3 GB", header, false},
      {"picture of 3 GB", picture, true},
  };
  for (const SCase& c : cases) {
    const std::string path = m_folder.Path("huge.apg");
    ASSERT_TRUE(testsupport::WriteSparseFile(path, c.head, uint64_t(kClaim) + c.head.size() + 16)) << c.what;
    const testsupport::CPeakGrowth growth;
    CApegDecoder decoder;
    ASSERT_EQ(decoder.Open(path), c.opens) << c.what;
    if (c.opens)
      EXPECT_EQ(DecodeAll(decoder).size(), 1u) << c.what;
    EXPECT_LT(growth.Bytes(), testsupport::kModestGrowthBytes) << c.what;
  }

  // A picture's cap leaves room for any picture of the movie's size: the
  // good picture padded up to the cap still decodes, one byte more is
  // refused.
  const uint32_t cap = apeg::MaxPicturePayloadBytes(16, 16);
  for (const uint32_t size : {cap, cap + 1}) {
    Bytes payload = IntraPayload(7);
    ASSERT_LT(payload.size(), size);
    payload.resize(size, 0);
    CApegDecoder decoder;
    ASSERT_TRUE(decoder.Open(Put(CApegFileWriter(16, 16).Picture('I', payload, true).Build())));
    CFrameBuffer frame;
    uint32_t time = 0;
    EXPECT_EQ(decoder.DecodeNextPicture(frame, time), size == cap) << size;
  }
}

TEST_F(ApegFile, APictureFailingPartWayStillCounts) {
  // 32 x 16, two macroblocks: the second has a coefficient past position 63.
  apegwriter::CBitWriter bits;
  bits.PutAlignedU32(77);
  for (const char* p = "0 100 00 100 00 100 00 100 00 00 00 00 00  0 100 110110 111111 00000001 00"; *p; ++p)
    if (*p == '0' || *p == '1')
      bits.Put(*p == '1', 1);
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(Put(CApegFileWriter(32, 16).Picture('I', bits.GetBytes()).Build())));
  CFrameBuffer frame;
  frame.Reset(32, 16);
  uint32_t time = 0;
  ASSERT_TRUE(decoder.DecodeNextPicture(frame, time));
  EXPECT_EQ(time, 77u);
  EXPECT_EQ(frame.Luma()[0], 128) << "the first macroblock was stored";
  EXPECT_EQ(frame.Luma()[16], 0) << "the second was not";
  EXPECT_FALSE(frame.IsReference());
}

}  // namespace

namespace {

// Flat movies of any size: their pictures are written from a two-macroblock
// encode (every macroblock after the first codes alike), byte for byte what
// an encode of every macroblock gives, and a 1280 x 720 movie of I, P and B
// pictures decodes to exactly its values in every sample.
TEST_F(ApegFile, FlatMoviesOfAnySizeAreWhatAnEncodeOfEveryMacroblockGives) {
  const std::vector<SFlatPicture> pictures = {{'I', 0, 40, true}, {'P', 99, 70},  {'B', 33, 50},
                                              {'B', 66, 60},      {'P', 198, 70}, {'B', 132, 90}};
  for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{64, 48}, {40, 24}, {16, 16}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    apegwriter::CFlatPictureEncoder spliced(width, height);
    apegwriter::CEncoder whole(width, height);
    for (const SFlatPicture& picture : pictures) {
      apegwriter::SPictureSettings settings;
      settings.time = picture.time;
      settings.quantiser = 4;
      settings.dcOnly = true;
      const apegwriter::SPlanes source = apegwriter::MakeFlatPicture(width, height, picture.luma, 128, 128);
      const Bytes expected = picture.kind == 'I'   ? whole.EncodeIntra(source, settings)
                             : picture.kind == 'P' ? whole.EncodePredicted(source, settings)
                                                   : whole.EncodeBidirectional(source, settings);
      EXPECT_EQ(spliced.Encode(picture.kind, picture.time, picture.luma), expected) << picture.time;
    }
  }
  const auto movie = apegwriter::WriteFlatMovie(1280, 720, pictures, 300);
  CApegDecoder decoder;
  ASSERT_TRUE(decoder.Open(Put(movie.file)));
  std::vector<CFrameBuffer> frames(4);
  for (const SFlatPicture& picture : pictures) {
    CFrameBuffer* frame = nullptr;
    for (CFrameBuffer& f : frames)
      if (!f.IsReference())
        frame = &f;
    frame->Reset(1280, 720);
    uint32_t time = 0;
    ASSERT_TRUE(decoder.DecodeNextPicture(*frame, time));
    EXPECT_EQ(time, picture.time);
    const size_t samples = size_t(1280) * 720;
    EXPECT_EQ(std::count(frame->Luma(), frame->Luma() + samples, picture.luma), ptrdiff_t(samples)) << time;
    EXPECT_EQ(std::count(frame->Cb(), frame->Cb() + samples / 4, 128), ptrdiff_t(samples / 4)) << time;
    EXPECT_EQ(std::count(frame->Cr(), frame->Cr() + samples / 4, 128), ptrdiff_t(samples / 4)) << time;
  }
}

}  // namespace
