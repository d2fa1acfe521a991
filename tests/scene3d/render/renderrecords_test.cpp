// The render options and depth-of-field records: defaults, round trips
// through the writer's bytes, every truncation failing, lying pair counts,
// and what the readers make of keys and flag bytes.
#include <gtest/gtest.h>

#include "base/fileimage.h"
#include "scene3d/render/dofsettings.h"
#include "scene3d/render/renderoptions.h"
#include "tests/support/renderrecordswriter.h"

namespace {

using renderrecordswriter::Bytes;
using renderrecordswriter::SDofSettingsRecord;
using renderrecordswriter::SRenderOptionsRecord;
using renderrecordswriter::WriteDofSettings;
using renderrecordswriter::WriteRenderOptions;
using sealengine::CDofSettings;
using sealengine::CRenderOptions;

template <typename Record>
bool ReadWholeRecord(const Bytes& bytes, Record& record) {
  fileimage::CFileImageAnalyser in(bytes.data(), bytes.size());
  return record.Read(in) && in.IsAtEnd();
}

template <typename Record>
Bytes WrittenRecord(const Record& record) {
  fileimage::CFileImageMaker out;
  record.Write(out);
  return out.GetBytes();
}

TEST(RenderOptions, DefaultsWriteAsTheWritersDefaultRecord) {
  const CRenderOptions defaults;
  EXPECT_EQ(defaults.values, (std::map<int32_t, int32_t>{{0, 0}, {1, 1}, {2, 0}}));
  EXPECT_FALSE(defaults.EdgeOn());
  EXPECT_EQ(defaults.Lighting(), 1);
  EXPECT_FALSE(defaults.DepthOfFieldOn());
  EXPECT_EQ(WrittenRecord(defaults), WriteRenderOptions(SRenderOptionsRecord{}));
  EXPECT_EQ(WrittenRecord(defaults).size(), 4u + 3 * 8 + 32);
}

TEST(RenderOptions, ChangedValuesRoundTripAndEveryTruncationFails) {
  SRenderOptionsRecord record;
  record.pairs = {{-5, 7}, {0, 1}, {2, 3}, {40, -1}};
  for (int i = 0; i < 8; ++i)
    record.ints[i] = 10 + i;
  const Bytes bytes = WriteRenderOptions(record);
  CRenderOptions options;
  ASSERT_TRUE(ReadWholeRecord(bytes, options));
  EXPECT_EQ(options.values, (std::map<int32_t, int32_t>{{-5, 7}, {0, 1}, {2, 3}, {40, -1}}));
  EXPECT_EQ(options.ints[7], 17);
  EXPECT_TRUE(options.EdgeOn());
  EXPECT_TRUE(options.DepthOfFieldOn());
  EXPECT_EQ(WrittenRecord(options), bytes);

  for (size_t size = 0; size < bytes.size(); ++size) {
    CRenderOptions kept;
    fileimage::CFileImageAnalyser in(bytes.data(), size);
    EXPECT_FALSE(kept.Read(in)) << size;
    EXPECT_EQ(kept, CRenderOptions()) << size;  // a failed read changes nothing
  }
}

TEST(RenderOptions, KeysAfterReadingAreExactlyThoseOfTheData) {
  // Without key 1 the lighting is off; a repeated key keeps the later value.
  SRenderOptionsRecord record;
  record.pairs = {{0, 1}, {0, 4}, {2, 1}};
  CRenderOptions options;
  options.Set(9, 9);
  ASSERT_TRUE(ReadWholeRecord(WriteRenderOptions(record), options));
  EXPECT_FALSE(options.Has(1));
  EXPECT_FALSE(options.Has(9));
  EXPECT_EQ(options.Lighting(), 0);
  EXPECT_EQ(options.Get(0), 4);
  EXPECT_EQ(options.values.size(), 2u);
}

TEST(RenderOptions, PairCounts) {
  struct Case {
    uint32_t count;
    size_t pairsWritten;
    bool reads;
  };
  const Case cases[] = {
      {4, 3, false},             // one pair short
      {0x20000000u, 3, false},   // count x 8 wraps to 0 in 32 bits
      {0x1FFFFFFDu, 0, false},   // count x 8 + 32 wraps to 8 in 32 bits
      {0x7FFFFFFFu, 3, false},   // too many for the data
      {0x80000000u, 0, true},    // top bit: no pairs
      {0xFFFFFFFFu, 0, true},    // top bit: no pairs
      {0xFFFFFFFDu, 3, false},   // top bit, but the pairs' bytes are read as ints and then left over
  };
  for (const Case& c : cases) {
    SRenderOptionsRecord record;
    record.pairs.resize(c.pairsWritten, {0, 1});
    record.count = c.count;
    record.ints[3] = 1;
    CRenderOptions options;
    EXPECT_EQ(ReadWholeRecord(WriteRenderOptions(record), options), c.reads) << std::hex << c.count;
    if (c.reads) {
      EXPECT_TRUE(options.values.empty());
      EXPECT_EQ(options.ints[3], 1);
    }
  }
}

TEST(DofSettings, RoundTripFlagBytesAndTruncations) {
  EXPECT_EQ(WrittenRecord(CDofSettings{}), WriteDofSettings(SDofSettingsRecord{}));

  SDofSettingsRecord record;
  record.flag = 1;
  record.values[0] = 12.5f;
  record.values[1] = -3.0f;
  record.values[2] = 800.0f;
  const Bytes bytes = WriteDofSettings(record);
  ASSERT_EQ(bytes.size(), sealengine::kDofSettingsSize);
  CDofSettings settings;
  ASSERT_TRUE(ReadWholeRecord(bytes, settings));
  EXPECT_TRUE(settings.on);
  EXPECT_EQ(settings.values[2], 800.0f);
  EXPECT_EQ(WrittenRecord(settings), bytes);

  // Only a 1 turns it on, and it is written back as 0.
  for (uint8_t flag : {0, 2, 0xFF}) {
    record.flag = flag;
    ASSERT_TRUE(ReadWholeRecord(WriteDofSettings(record), settings)) << int(flag);
    EXPECT_FALSE(settings.on) << int(flag);
    EXPECT_EQ(WrittenRecord(settings)[0], 0) << int(flag);
  }

  for (size_t size = 0; size < bytes.size(); ++size) {
    CDofSettings kept;
    fileimage::CFileImageAnalyser in(bytes.data(), size);
    EXPECT_FALSE(kept.Read(in)) << size;
    EXPECT_EQ(kept, CDofSettings()) << size;
  }
}

}  // namespace
