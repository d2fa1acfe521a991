// The description files' readers: whole files, header information from the
// first bytes, and the sizes the size query reads.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "media/cg/cginfofile.h"
#include "tests/support/cginfowriter.h"

namespace {

using cginfowriter::Bytes;
using cginfowriter::Chunk;
using cginfowriter::Ints;
using cginfowriter::Join;
using cginfowriter::Name;

// Payload bytes for the image chunks; its first four bytes match no tag, so the kind test and the
// size query both treat it as a plain image.
const Bytes kImage = {'Q', 'N', 'T', 0, 1, 2};

// A 100 x 50 DCF whose flags come from a diagonal predicate (column equals row), so the read-back
// can tell set flags from clear ones instead of matching a uniform pattern.
cginfowriter::SDCF SampleDCF() {
  cginfowriter::SDCF dcf;
  dcf.width = 100;
  dcf.height = 50;
  dcf.depth = 24;
  dcf.base = "bg\\room";
  dcf.flags = cginfowriter::BlockFlags(100, 50, [](int32_t c, int32_t r) { return c == r; });
  dcf.image = kImage;
  return dcf;
}

// The canvas is 640 x 480 and the four margins are distinct, so a swapped pair of fields would
// fail the read-back.
cginfowriter::SPCF SamplePCF() {
  cginfowriter::SPCF pcf;
  pcf.width = 640;
  pcf.height = 480;
  pcf.name = "ev_trim";
  pcf.left = 10, pcf.top = 20, pcf.right = 30, pcf.bottom = 40;
  pcf.image = kImage;
  return pcf;
}

// A negative x checks that offsets are read as signed. The scales give the size query 30 * 150 /
// 100 = 45 by 20 * 50 / 100 = 10.
cginfowriter::SCCR SampleCCR() {
  cginfowriter::SCCR ccr;
  ccr.x = -4, ccr.y = 8, ccr.width = 30, ccr.height = 20, ccr.scaleX = 150, ccr.scaleY = 50;
  ccr.base = "ev_trim";
  return ccr;
}

// Only the exact lowercase four-byte tags ending in a space give a kind. A three-byte prefix, an
// uppercase tag and other data all give Plain, and a fifth byte after a tag does not matter.
TEST(CGInfoFile, KindsByTheFirstFourBytes) {
  const struct {
    Bytes data;
    cgmanager::ECGFileKind kind;
  } cases[] = {
      {{'d', 'c', 'f', ' '}, cgmanager::ECGFileKind::DCF},   {{'p', 'c', 'f', ' ', 9}, cgmanager::ECGFileKind::PCF},
      {{'c', 'c', 'r', ' '}, cgmanager::ECGFileKind::CCR},   {{'d', 'c', 'f'}, cgmanager::ECGFileKind::Plain},
      {{'D', 'C', 'F', ' '}, cgmanager::ECGFileKind::Plain}, {{'Q', 'N', 'T', 0}, cgmanager::ECGFileKind::Plain},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cgmanager::GetCGFileKind(c.data.data(), c.data.size()), c.kind);
  // A null pointer gives Plain even with a size of 4.
  EXPECT_EQ(cgmanager::GetCGFileKind(nullptr, 4), cgmanager::ECGFileKind::Plain);
}

TEST(CGInfoFile, WrittenFilesReadBack) {
  const Bytes dcfFile = cginfowriter::WriteDCF(SampleDCF());
  cgmanager::SDCFFile dcf;
  ASSERT_TRUE(cgmanager::ParseDCF(dcfFile.data(), dcfFile.size(), dcf));
  EXPECT_EQ(dcf.width, 100);
  EXPECT_EQ(dcf.height, 50);
  EXPECT_EQ(dcf.depth, 24);
  EXPECT_EQ(dcf.baseName, "bg\\room");
  // 100 x 50 holds 6 x 3 whole 16-pixel blocks (100 / 16 = 6, 50 / 16 = 3), so the partial edge
  // blocks carry no flag.
  EXPECT_EQ(dcf.flags.size(), 18u) << "6 x 3 whole blocks";
  EXPECT_EQ(dcf.flags, SampleDCF().flags);
  // The reader gives the image as a pointer and a size, so the payload is compared as a byte
  // range.
  EXPECT_EQ(Bytes(dcf.image, dcf.image + dcf.imageSize), kImage);

  const Bytes pcfFile = cginfowriter::WritePCF(SamplePCF());
  cgmanager::SPCFFile pcf;
  ASSERT_TRUE(cgmanager::ParsePCF(pcfFile.data(), pcfFile.size(), pcf));
  EXPECT_EQ(pcf.name, "ev_trim");
  EXPECT_EQ((std::vector<int32_t>{pcf.width, pcf.height, pcf.left, pcf.top, pcf.right, pcf.bottom}),
            (std::vector<int32_t>{640, 480, 10, 20, 30, 40}));
  EXPECT_EQ(Bytes(pcf.image, pcf.image + pcf.imageSize), kImage);

  const Bytes ccrFile = cginfowriter::WriteCCR(SampleCCR());
  cgmanager::SCCRFile ccr;
  ASSERT_TRUE(cgmanager::ParseCCR(ccrFile.data(), ccrFile.size(), ccr));
  // SampleCCR sets no depth, so the expected 32 is the depth WriteCCR writes by default.
  EXPECT_EQ((std::vector<int32_t>{ccr.x, ccr.y, ccr.width, ccr.height, ccr.depth, ccr.scaleX, ccr.scaleY}),
            (std::vector<int32_t>{-4, 8, 30, 20, 32, 150, 50}));
  EXPECT_EQ(ccr.baseName, "ev_trim");
}

// Every damage the readers refuse, and every cut of a sound file.
TEST(CGInfoFile, DamagedFilesFail) {
  // Each builder starts from the sound sample and applies one change, so every case below differs
  // from a readable file in a single field.
  auto dcf = [](auto change) {
    cginfowriter::SDCF d = SampleDCF();
    change(d);
    return cginfowriter::WriteDCF(d);
  };
  auto pcf = [](auto change) {
    cginfowriter::SPCF p = SamplePCF();
    change(p);
    return cginfowriter::WritePCF(p);
  };
  auto ccr = [](auto change) {
    cginfowriter::SCCR c = SampleCCR();
    change(c);
    return cginfowriter::WriteCCR(c);
  };
  // A hand-built header chunk (version 1, 100 x 50, depth 32, name "b") and a flags chunk from the
  // writer. They are rearranged below to test chunk order and a missing image chunk.
  const Bytes dcfHeader = Chunk(cgmanager::kDCFTag, Join({Ints({1, 100, 50, 32}), Name("b")}));
  const Bytes dcfFlags = Chunk(cgmanager::kDCFFlagsTag, cginfowriter::DCFFlagsData(SampleDCF()));
  Bytes lengthTooLarge = cginfowriter::WriteDCF(SampleDCF());
  // The chunk head is a 4-byte tag and a 4-byte length, so byte 7 is the length's top byte when it
  // is stored little-endian.
  lengthTooLarge[7] = 0x80;  // first chunk's length 2^31 + n
  struct {
    const char* what;
    Bytes file;
    int kind;  // 0 DCF, 1 PCF, 2 CCR
  } cases[] = {
      {"DCF version 2", dcf([](auto& d) { d.version = 2; }), 0},
      {"DCF empty base name", dcf([](auto& d) { d.base.clear(); }), 0},
      {"DCF unpacked length 0", dcf([](auto& d) { d.unpackedLength = 0; }), 0},
      {"DCF unpacked length beyond any stream", dcf([](auto& d) { d.unpackedLength = INT32_MAX; }), 0},
      {"DCF unpacked length too short", dcf([](auto& d) { d.unpackedLength = 4; }), 0},
      {"DCF flag count 0", dcf([](auto& d) { d.flagCount = 0; }), 0},
      {"DCF flag count beyond the data", dcf([](auto& d) { d.flagCount = 19; }), 0},
      {"DCF flag count negative", dcf([](auto& d) { d.flagCount = -1; }), 0},
      {"DCF empty image chunk", dcf([](auto& d) { d.image.clear(); }), 0},
      {"DCF chunk length 2^31 and more", lengthTooLarge, 0},
      {"DCF chunks out of order", Join({dcfFlags, dcfHeader}), 0},
      {"DCF no image chunk", Join({dcfHeader, dcfFlags}), 0},
      {"DCF damaged stream",
       Join(
           {dcfHeader, Chunk(cgmanager::kDCFFlagsTag, Ints({22, 0x12345678})), Chunk(cgmanager::kDCFImageTag, kImage)}),
       0},
      {"PCF version 0", pcf([](auto& p) { p.version = 0; }), 1},
      {"PCF empty image", pcf([](auto& p) { p.image.clear(); }), 1},
      {"PCF margins chunk short",
       Join({Chunk(cgmanager::kPCFTag, Join({Ints({1, 8, 8, 32}), Name("n")})),
             Chunk(cgmanager::kPCFMarginsTag, Ints({1, 2, 3})), Chunk(cgmanager::kPCFImageTag, kImage)}),
       1},
      {"CCR version 2", ccr([](auto& c) { c.version = 2; }), 2},
      {"CCR width 0", ccr([](auto& c) { c.width = 0; }), 2},
      {"CCR height negative", ccr([](auto& c) { c.height = -1; }), 2},
      {"CCR depth 0", ccr([](auto& c) { c.depth = 0; }), 2},
      {"CCR scale 0", ccr([](auto& c) { c.scaleY = 0; }), 2},
      {"CCR no base name", ccr([](auto& c) { c.base.clear(); }), 2},
  };
  // All three outputs are declared, but only the parser picked by kind is called. The others stay
  // unused.
  auto parses = [](int kind, const Bytes& file) {
    cgmanager::SDCFFile d;
    cgmanager::SPCFFile p;
    cgmanager::SCCRFile c;
    return kind == 0   ? cgmanager::ParseDCF(file.data(), file.size(), d)
           : kind == 1 ? cgmanager::ParsePCF(file.data(), file.size(), p)
                       : cgmanager::ParseCCR(file.data(), file.size(), c);
  };
  for (const auto& c : cases)
    EXPECT_FALSE(parses(c.kind, c.file)) << c.what;

  // Each sound file must parse first. Then every strict prefix, from empty to one byte short, must
  // fail, so no truncation anywhere is accepted.
  const Bytes sound[] = {cginfowriter::WriteDCF(SampleDCF()), cginfowriter::WritePCF(SamplePCF()),
                         cginfowriter::WriteCCR(SampleCCR())};
  for (int kind = 0; kind < 3; ++kind) {
    ASSERT_TRUE(parses(kind, sound[kind]));
    for (size_t cut = 0; cut < sound[kind].size(); ++cut) {
      const Bytes prefix(sound[kind].begin(), sound[kind].begin() + cut);
      EXPECT_FALSE(parses(kind, prefix)) << "kind " << kind << " cut at " << cut;
    }
  }
}

TEST(CGInfoFile, HeaderInformationNeedsOnlyTheLeadingChunks) {
  // The header chunk alone, with no flags or image, is enough for the DCF header reader.
  const Bytes dcfHead = Chunk(cgmanager::kDCFTag, Join({Ints({1, 100, 50, 24}), Name("bg\\room")}));
  auto dcf = cgmanager::ReadDCFInfo(dcfHead.data(), dcfHead.size());
  ASSERT_TRUE(dcf);
  EXPECT_EQ(dcf->GetType(), kCGInfoDCF);
  // A DCF reports an x scale of 100, which means unscaled.
  EXPECT_EQ((std::vector<int32_t>{dcf->GetWidth(), dcf->GetHeight(), dcf->GetDepth(), dcf->GetScaleX()}),
            (std::vector<int32_t>{100, 50, 24, 100}));
  EXPECT_STREQ(dcf->GetName(), "bg\\room");

  const Bytes pcfFile = cginfowriter::WritePCF(SamplePCF());
  // Dropping the image chunk's 8-byte head and its payload leaves exactly the header and margins
  // chunks.
  const size_t twoChunks = pcfFile.size() - 8 - kImage.size();
  auto pcf = cgmanager::ReadPCFInfo(pcfFile.data(), twoChunks);
  ASSERT_TRUE(pcf);
  EXPECT_EQ(pcf->GetType(), kCGInfoPCF);
  EXPECT_EQ((std::vector<int32_t>{pcf->GetWidth(), pcf->GetHeight(), pcf->GetMarginLeft(), pcf->GetMarginTop(),
                                  pcf->GetMarginRight(), pcf->GetMarginBottom()}),
            (std::vector<int32_t>{640, 480, 10, 20, 30, 40}));
  EXPECT_STREQ(pcf->GetName(), "ev_trim");
  EXPECT_FALSE(cgmanager::ReadPCFInfo(pcfFile.data(), twoChunks - 1)) << "the margins are needed";

  // The first chunk of a CCR is only stepped over: its tag and version are
  // not the header reader's concern.
  const Bytes ccr = Join({Chunk("xxxx", Ints({7})),
                          Chunk(cgmanager::kCCRCutTag, Join({Ints({-4, 8, 30, 20, 16, 150, 50}), Name("base")}))});
  // The first chunk here is 4 + 4 + 4 = 12 bytes: its tag, its length and one int.
  auto info = cgmanager::ReadCCRInfo(ccr.data(), ccr.size());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetType(), kCGInfoCCR);
  EXPECT_EQ((std::vector<int32_t>{info->GetWidth(), info->GetHeight(), info->GetDepth(), info->GetScaleX(),
                                  info->GetScaleY(), info->GetMarginLeft()}),
            (std::vector<int32_t>{30, 20, 16, 150, 50, 0}))
      << "the cut size unscaled, the scales apart";
  // One byte short of the cut chunk's name fails.
  EXPECT_FALSE(cgmanager::ReadCCRInfo(ccr.data(), ccr.size() - 1));
  // This replaces the 12-byte first chunk with a bare head whose length is 0 and keeps the cut
  // chunk.
  const Bytes emptyFirst = Join({Bytes{'c', 'c', 'r', ' ', 0, 0, 0, 0}, Bytes(ccr.begin() + 12, ccr.end())});
  EXPECT_FALSE(cgmanager::ReadCCRInfo(emptyFirst.data(), emptyFirst.size())) << "a chunk length of 0";
}

TEST(CGInfoFile, SizesFromTheFirstBytes) {
  const Bytes dcf = cginfowriter::WriteDCF(SampleDCF());
  const Bytes pcf = cginfowriter::WritePCF(SamplePCF());
  const Bytes ccr = cginfowriter::WriteCCR(SampleCCR());
  auto ccrWith = [](int32_t width, int32_t scale) {
    cginfowriter::SCCR c = SampleCCR();
    c.width = width;
    c.scaleX = scale;
    return cginfowriter::WriteCCR(c);
  };
  // 8 + 16 + 4 + 7 covers the chunk head, four ints (version, width, height, depth), and the 4
  // bytes before the 7 characters of "ev_trim".
  const Bytes pcfChunk = Bytes(pcf.begin(), pcf.begin() + 8 + 16 + 4 + 7);
  struct {
    const char* what;
    Bytes head;
    bool found;
    int32_t width;
    int32_t height;
  } cases[] = {
      {"DCF", dcf, true, 100, 50},
      {"DCF in 20 bytes", Bytes(dcf.begin(), dcf.begin() + 20), true, 100, 50},
      {"DCF in 19 bytes", Bytes(dcf.begin(), dcf.begin() + 19), false, -1, -1},
      {"PCF: the canvas", pcf, true, 640, 480},
      {"PCF first chunk alone", pcfChunk, true, 640, 480},
      {"PCF first chunk cut", Bytes(pcfChunk.begin(), pcfChunk.end() - 1), false, -1, -1},
      {"CCR: the scaled cut", ccr, true, 45, 10},
      {"CCR scale 0 gives 0", ccrWith(30, 0), true, 0, 10},
      {"CCR negative width gives 0", ccrWith(-30, 150), true, 0, 10},
      {"CCR product beyond int", ccrWith(INT32_MAX, 200), true, INT32_MAX, 10},
      {"CCR cut chunk short", Bytes(ccr.begin(), ccr.begin() + 12 + 8 + 24), false, -1, -1},
      {"plain image", kImage, false, -1, -1},
  };
  for (const auto& c : cases) {
    // Both outputs start at -1, so the failing cases also show that a failed query leaves them
    // untouched.
    int32_t width = -1, height = -1;
    EXPECT_EQ(cgmanager::ReadInfoFileSize(c.head.data(), c.head.size(), width, height), c.found) << c.what;
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(height, c.height) << c.what;
  }
}

}  // namespace
