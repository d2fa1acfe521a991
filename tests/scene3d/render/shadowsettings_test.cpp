// The shadow settings record: defaults, the round trip through the writer's
// bytes, every truncation failing, and short saved vectors falling back.
#include "scene3d/render/shadowsettings.h"

#include <gtest/gtest.h>

#include "base/fileimage.h"
#include "tests/support/shadowsettingswriter.h"

namespace {

using sealengine::CShadowSettings;
using shadowsettingswriter::SShadowSettingsRecord;
using shadowsettingswriter::WriteShadowSettings;

// Reads the whole record, then also requires the analyser to be at its end, so trailing bytes fail
// just as a short read does.
bool ReadShadowBytes(const shadowsettingswriter::Bytes& bytes, CShadowSettings& settings) {
  fileimage::CFileImageAnalyser in(bytes.data(), bytes.size());
  return settings.Read(in) && in.IsAtEnd();
}

TEST(ShadowSettings, DefaultsWriteAsTheWritersDefaultRecord) {
  const CShadowSettings defaults;
  EXPECT_EQ(defaults.on, 0);
  EXPECT_EQ(defaults.fitMode, 0);
  EXPECT_EQ(defaults.lightDirection.y, -1.0f);
  EXPECT_EQ(defaults.sizeLevel, 2);
  EXPECT_EQ(defaults.margins, (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(defaults.splits, (std::vector<float>{0.0f, 0.965f, 0.975f, 1.0f}));
  fileimage::CFileImageMaker out;
  defaults.Write(out);
  EXPECT_EQ(out.GetBytes(), WriteShadowSettings(SShadowSettingsRecord{}));
  // The expected total is 28 + 4 + 16 + 4 + 16 + 8 = 76 bytes. Each 16-byte term equals four
  // 4-byte floats, which is the size of the four default margins and of the four default splits.
  EXPECT_EQ(out.GetSize(), 4u * 7 + 4 + 16 + 4 + 16 + 8);
}

TEST(ShadowSettings, ChangedValuesRoundTripAndEveryTruncationFails) {
  SShadowSettingsRecord record;
  record.on = 1;
  record.fitMode = 1;
  record.lightDirection[0] = 0.25f;
  record.lightDirection[2] = -2.0f;
  record.bias = 0.01f;
  record.sizeLevel = 5;
  // One margin and three splits give counts that differ from the default four, so the round trip
  // has to carry the counts and not assume them.
  record.margins = {1.5f};
  record.splits = {0.0f, 0.5f, 1.0f};
  record.density = 0.75f;
  record.minimumRadius = 3.0f;
  const shadowsettingswriter::Bytes bytes = WriteShadowSettings(record);
  CShadowSettings settings;
  ASSERT_TRUE(ReadShadowBytes(bytes, settings));
  EXPECT_EQ(settings.fitMode, 1);
  EXPECT_EQ(settings.lightDirection.z, -2.0f);
  EXPECT_EQ(settings.margins, std::vector<float>{1.5f});
  EXPECT_EQ(settings.splits, (std::vector<float>{0.0f, 0.5f, 1.0f}));
  EXPECT_EQ(settings.minimumRadius, 3.0f);
  fileimage::CFileImageMaker out;
  settings.Write(out);
  EXPECT_EQ(out.GetBytes(), bytes);

  // Every prefix, from empty up to one byte short, must fail. This loop calls Read directly rather
  // than ReadShadowBytes, so each failure comes from Read itself and not from the end-of-data
  // check.
  for (size_t size = 0; size < bytes.size(); ++size) {
    CShadowSettings kept;
    fileimage::CFileImageAnalyser in(bytes.data(), size);
    EXPECT_FALSE(kept.Read(in)) << size;
    EXPECT_EQ(kept, CShadowSettings()) << size;  // a failed read changes nothing
  }
}

TEST(ShadowSettings, CountsPastTheDataFail) {
  // 5 goes past the written data. 0x40000000 is a count whose byte size, 0x40000000 × 4, wraps to
  // 0 in 32 bits. 0xFFFFFFFF is the largest count. The read must fail for each of them, whether
  // the count is the margin count or the split count.
  for (uint32_t count : {5u, 0x40000000u, 0xFFFFFFFFu}) {
    SShadowSettingsRecord margins;
    margins.marginCount = count;
    SShadowSettingsRecord splits;
    splits.splitCount = count;
    CShadowSettings settings;
    EXPECT_FALSE(ReadShadowBytes(WriteShadowSettings(margins), settings)) << count;
    EXPECT_FALSE(ReadShadowBytes(WriteShadowSettings(splits), settings)) << count;
  }
}

TEST(ShadowSettings, SavedVectorsTooShortForAMapFallBackToTheDefaults) {
  CShadowSettings settings;
  settings.margins.clear();
  settings.splits = {0.5f};
  // MarginOf(i) is margins[i] when that element exists and 0 otherwise. With margins cleared, map
  // 0 therefore reads 0.
  EXPECT_EQ(settings.MarginOf(0), 0.0f);
  EXPECT_EQ(settings.SplitNearOf(0), 0.0f);
  // One saved split cannot give map 0 both a near and a far value, so both come from the default
  // splits {0, 0.965, 0.975, 1}: near 0 and far 0.965.
  EXPECT_EQ(settings.SplitFarOf(0), 0.965f);
  settings.margins = {2.0f};
  settings.splits = {0.25f, 0.5f};
  EXPECT_EQ(settings.MarginOf(0), 2.0f);
  EXPECT_EQ(settings.MarginOf(1), 0.0f);
  EXPECT_EQ(settings.SplitNearOf(0), 0.25f);
  EXPECT_EQ(settings.SplitFarOf(0), 0.5f);
  // Map i uses splits[i] and splits[i+1]. For map 1 with {0.25, 0.5}, splits[2] is missing, so the
  // defaults at 1 and 2 (0.965 and 0.975) are used.
  EXPECT_EQ(settings.SplitNearOf(1), 0.965f);
  EXPECT_EQ(settings.SplitFarOf(1), 0.975f);
  // Past the defaults too.
  EXPECT_EQ(settings.MarginOf(9), 0.0f);
  // Map 9 lies beyond even the default splits, so near falls to 0 and far falls to 1.
  EXPECT_EQ(settings.SplitNearOf(9), 0.0f);
  EXPECT_EQ(settings.SplitFarOf(9), 1.0f);
}

}  // namespace
