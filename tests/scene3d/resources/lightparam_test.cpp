/*
 * Checks the light parameter record: its default values down to their bit patterns, a write that
 * reads back unchanged, reads of records built by the test writer, and bad or cut records that
 * leave the defaults in place. The guide drawings are checked through the line lists they append:
 * a cone made of a ring and spokes and turned by a matrix, an arrow made of a cone plus a shaft,
 * and a flat arrow whose head collapses when its direction runs along the given vector.
 */
#include "scene3d/resources/lightparam.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "base/fileimage.h"
#include "tests/support/litpwriter.h"

namespace {

using sealengine::SLightParam;

// Gives value i the number 100 + i, so a value read into the wrong slot shows up: slot 0 holds 100
// and the last slot, 40, holds 140.
litpwriter::SLitpRecord Numbered() {
  litpwriter::SLitpRecord record;
  for (int i = 0; i < sealengine::litp::kValueCount; ++i)
    record.values[i] = 100.0f + static_cast<float>(i);
  return record;
}

// Compares bit patterns rather than floats, so a NaN or a negative zero left behind by a failed
// read still counts as a difference from a freshly built parameter.
void ExpectDefaults(const SLightParam& p) {
  SLightParam fresh;
  for (int i = 0; i < sealengine::litp::kValueCount; ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(p.values[i]), std::bit_cast<uint32_t>(fresh.values[i])) << i;
}

TEST(LightParam, DefaultsAreTheNearestFloats) {
  const SLightParam p;
  const float expected[] = {1.0f, 1.0f, 0.22f, 0.3f, 0.1f, 0.2f, 0.01f, 0.3f, -1, -1, 1, 1.2f, 1.2f, 1.2f,
                            0.5f, 0.5f, 0.5f,  0.3f, 0.3f, 0.3f, 0.25f, 1.25f, 0.05f, 140, -1, -1, 1, 1, 1, 1,
                            0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0};
  // Ties the table's 41 entries to the record's value count, so a change to the count stops the
  // build here instead of reading past the table.
  static_assert(std::size(expected) == sealengine::litp::kValueCount);
  for (int i = 0; i < sealengine::litp::kValueCount; ++i)
    EXPECT_EQ(p.values[i], expected[i]) << i;
  EXPECT_EQ(std::bit_cast<uint32_t>(p.values[2]), 0x3E6147AEu);
  EXPECT_EQ(std::bit_cast<uint32_t>(p.values[6]), 0x3C23D70Au);
  EXPECT_EQ(std::bit_cast<uint32_t>(p.values[11]), 0x3F99999Au);
  EXPECT_EQ(std::bit_cast<uint32_t>(p.values[22]), 0x3D4CCCCDu);
}

TEST(LightParam, WriteGivesTheRecordAndReadsBack) {
  SLightParam p;
  // The last slot, index 40, gets a value unlike its default, which shows that Write and Read both
  // reach the end of the array.
  p.values[40] = -7.5f;
  fileimage::CFileImageMaker maker;
  p.Write(maker);
  const std::vector<uint8_t>& bytes = maker.GetBytes();
  // The 41 values at four bytes each take 164 of the 172 bytes; the head checked next begins with
  // the tag.
  ASSERT_EQ(bytes.size(), 172u);
  const uint8_t head[] = {'L', 'I', 'T', 'P', 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F};
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), bytes.begin()));

  SLightParam back;
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(back.Read(reader));
  // Being at the end shows Read took the whole record and nothing past it.
  EXPECT_TRUE(reader.IsAtEnd());
  for (int i = 0; i < sealengine::litp::kValueCount; ++i)
    EXPECT_EQ(back.values[i], p.values[i]) << i;
}

TEST(LightParam, ReadTakesEveryValueOfAWrittenRecord) {
  const litpwriter::Bytes bytes = litpwriter::Write(Numbered());
  SLightParam p;
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(p.Read(reader));
  for (int i = 0; i < sealengine::litp::kValueCount; ++i)
    EXPECT_EQ(p.values[i], 100.0f + static_cast<float>(i));
}

TEST(LightParam, BadRecordsKeepTheDefaults) {
  struct SCase {
    const char* name;
    litpwriter::SLitpRecord record;
  };
  // Each case spoils one field of an otherwise sound record: the tag, once with a tag that differs
  // only in case, the version, a value length of 163 that is one byte short of the 164 the values
  // need, and a length of zero.
  SCase cases[] = {{"other tag", Numbered()}, {"version 1", Numbered()}, {"163 value bytes", Numbered()},
                   {"no values", Numbered()}, {"lower-case tag", Numbered()}};
  cases[0].record.tag = "LITQ";
  cases[1].record.version = 1;
  cases[2].record.valueBytes = 163;
  cases[3].record.valueBytes = 0;
  cases[4].record.tag = "litp";
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const litpwriter::Bytes bytes = litpwriter::Write(c.record);
    SLightParam p;
    p.values[5] = 99;  // Read starts from the defaults
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    EXPECT_FALSE(p.Read(reader));
    ExpectDefaults(p);
  }
  // Every cut of a sound record fails the same way.
  const litpwriter::Bytes bytes = litpwriter::Write(Numbered());
  // The size stops one byte short of the whole record, so every prefix from zero bytes up is tried
  // and the full record never is.
  for (size_t size = 0; size < bytes.size(); ++size) {
    SLightParam p;
    fileimage::CFileImageAnalyser reader(bytes.data(), size);
    EXPECT_FALSE(p.Read(reader)) << size;
    ExpectDefaults(p);
  }
}

// ---------------------------------------------------------------------------
// Guide drawings
// ---------------------------------------------------------------------------

math3d::SMatrix LightIdentity() {
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

// With radius 2 and height 3 about the base centre (10, 0, 0), the first ring point sits at x 10 +
// 2 = 12, and spoke k runs from the apex at (10, 3, 0) to the start of ring line k - 20.
TEST(GuideDrawings, ConeIsARingOfTwentyAndTwentySpokes) {
  sealengine::CLineSegmentList lines;
  sealengine::DrawGuideCone(lines, 2, 3, {10, 0, 0}, {0, 1, 0, 1}, LightIdentity());
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_FLOAT_EQ(lines[0].start.position.x, 12);
  EXPECT_FLOAT_EQ(lines[0].start.position.y, 0);
  EXPECT_FLOAT_EQ(lines[0].start.position.z, 0);
  // The ring closes on its first point; the spokes start at the apex.
  EXPECT_FLOAT_EQ(lines[19].end.position.x, 12);
  for (int k = 20; k < 40; ++k) {
    EXPECT_FLOAT_EQ(lines[k].start.position.y, 3);
    EXPECT_FLOAT_EQ(lines[k].start.position.x, 10);
    EXPECT_FLOAT_EQ(lines[k].end.position.x, lines[k - 20].start.position.x);
  }
  for (const sealengine::SLineSegment& s : lines) {
    EXPECT_EQ(s.start.color, 0xFF00FF00u);
    EXPECT_EQ(s.end.color, 0xFF00FF00u);
    const float dx = s.start.position.x - 10;
    // Only ring lines start at y 0, so the distance check applies to ring points and skips the
    // spokes, which start at y 3.
    if (s.start.position.y == 0)
      EXPECT_NEAR(std::sqrt(dx * dx + s.start.position.z * s.start.position.z), 2, 1e-5);
  }
  // The matrix turns the cone: a half turn about z puts the apex below.
  math3d::SMatrix flip;
  math3d::SetRotationZHalfTurn(flip);
  lines.clear();
  sealengine::DrawGuideCone(lines, 1, 1, {0, 0, 0}, {1, 1, 1, 1}, flip);
  EXPECT_NEAR(lines[20].start.position.y, -1, 1e-6);
}

// At (1, 2, 3) the 41 lines are the 40 cone lines followed by the shaft, which rises 0.75 from y 2
// and is magenta although black was passed.
TEST(GuideDrawings, ArrowIsAMagentaShaftWithACone) {
  sealengine::CLineSegmentList lines;
  sealengine::DrawGuideArrow(lines, {1, 2, 3}, {0, 0, 0, 1});
  ASSERT_EQ(lines.size(), 41u);
  const sealengine::SLineSegment& shaft = lines.back();
  EXPECT_FLOAT_EQ(shaft.start.position.y, 2);
  EXPECT_FLOAT_EQ(shaft.end.position.y, 2.75f);
  EXPECT_EQ(shaft.start.color, 0xFFFF00FFu);
  // The cone's apex lies a quarter above the tip.
  EXPECT_FLOAT_EQ(lines[20].start.position.y, 3.0f);
}

TEST(GuideDrawings, FlatArrowHeadOpensSidewaysOrCollapses) {
  sealengine::CLineSegmentList lines;
  sealengine::DrawGuideFlatArrow(lines, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FLOAT_EQ(lines[0].end.position.x, 0.4f);
  EXPECT_FLOAT_EQ(lines[1].end.position.x, 0.32f);
  EXPECT_FLOAT_EQ(std::fabs(lines[1].end.position.y), 0.05f);
  EXPECT_FLOAT_EQ(lines[2].end.position.y, -lines[1].end.position.y);
  EXPECT_EQ(lines[0].start.color, 0xFFFF0000u);

  lines.clear();
  // With the direction (0, 0, 2) parallel to the third vector the head has no side to open to, so
  // both head lines end on the axis at z 0.64, which is 0.32 times the length of 2.
  sealengine::DrawGuideFlatArrow(lines, {0, 0, 0}, {0, 0, 2}, {0, 0, 1});
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 1; i < 3; ++i) {
    EXPECT_FLOAT_EQ(lines[i].end.position.z, 0.64f);
    EXPECT_FLOAT_EQ(lines[i].end.position.x, 0);
    EXPECT_FLOAT_EQ(lines[i].end.position.y, 0);
  }
}

}  // namespace
