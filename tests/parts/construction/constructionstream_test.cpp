// The construction sprite's save stream: sizes of the layouts, old layouts,
// conversions on reading, short streams, and every kind round-tripping.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "parts/construction/constructionsprite.h"
#include "parts/construction/constructionstream.h"
#include "parts/construction/constructionworker.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/constructionstreamwriter.h"

namespace spritestest {
namespace {

using constructionstreamwriter::Bytes;
using partsengine::CConstructionProcess;
using partsengine::CConstructionProcessList;

// Returns the step at position `kind` in the writer's every-kind list. The tests use that position
// as the kind, so `OfKind(93)` is the polygon sample whose points the round-trip test compares.
CConstructionProcess OfKind(int32_t kind) { return constructionstreamwriter::EveryKind().At(kind); }

// Writes a single step in the given version's layout to a fresh maker and returns the byte count.
// Layout sizes are therefore measured without any stream header or trailing area.
size_t StepSize(const CConstructionProcess& step, int32_t version) {
  fileimage::CFileImageMaker writer;
  partsengine::WriteConstructionStep(writer, step, version);
  return writer.GetSize();
}

// `ok` is set only when the read succeeds and also consumes every byte. A layout that reads too
// few or too many bytes therefore shows up as false even if the step itself looks right. Callers
// that only want the step can leave `ok` null.
CConstructionProcess ReadStep(const Bytes& bytes, int32_t version, bool* ok = nullptr) {
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  CConstructionProcess step;
  const bool read = partsengine::ReadConstructionStep(reader, version, step);
  if (ok != nullptr)
    *ok = read && reader.IsAtEnd();
  return step;
}

// Builds raw input through the same maker the reader is paired with, so hand-made old layouts use
// the reader's byte order.
Bytes Ints(std::initializer_list<int32_t> values) {
  fileimage::CFileImageMaker writer;
  for (int32_t v : values)
    writer.WriteInt32(v);
  return writer.GetBytes();
}

TEST(ConstructionStream, LayoutSizes) {
  // Each case is the expected byte count of one kind in one version. For example, kind 12 is 44
  // bytes at version 38 and 41 at version 39: one int of 4 bytes becomes a single byte. Kind 18 is
  // 41 bytes at version 45 and 36 at version 43.
  struct SCase {
    int32_t kind;
    int32_t version;
    size_t bytes;
  } cases[] = {
      {3, 45, 33}, {3, 41, 32}, {92, 45, 41}, {89, 45, 41}, {91, 45, 41}, {18, 45, 4 + 7 * 4 + 4 + 1 + 4},
      {18, 43, 36}, {10, 44, 32}, {10, 45, 4 + 8 * 4 + 1 + 4}, {12, 39, 4 + 4 + 8 * 4 + 1}, {12, 38, 4 + 4 + 9 * 4},
      {0, 45, 12}, {48, 45, 4 + 7 * 4}, {93, 45, 4 + 4 + 6 * 4 + 3 * 4 + 1 + 4},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(StepSize(OfKind(c.kind), c.version), c.bytes) << c.kind << " v" << c.version;
  // A default step writes only its 4-byte Command. So does Command 200, which is outside the
  // 0..127 range that reads back as an empty step.
  CConstructionProcess empty;
  EXPECT_EQ(StepSize(empty, 45), 4u);
  empty.Command = 200;
  EXPECT_EQ(StepSize(empty, 45), 4u);
}

TEST(ConstructionStream, ReadingConvertsAndFillsDefaults) {
  // A single radius loads into both.
  CConstructionProcess circle = OfKind(48);
  // The two radii differ so the read can show which one survives. Kind 48 stores one radius, and
  // reading copies the written 5 into Radius[1] as well.
  circle.Radius[0] = 5;
  circle.Radius[1] = 9;
  fileimage::CFileImageMaker w;
  partsengine::WriteConstructionStep(w, circle, 45);
  EXPECT_EQ(ReadStep(w.GetBytes(), 45).Radius[1], 5);

  // Kind 18 of version 43: seven ints and a dropped one.
  bool ok = false;
  // Nine ints: the command, seven values, and a 99 that the version-43 layout reads and drops.
  // `ok` is true because every byte is consumed. The seventh value lands in Color1[2]. LineWidth
  // is not stored before version 44 and comes back as 1, as the round-trip test also checks.
  const CConstructionProcess line = ReadStep(Ints({18, 1, 2, 3, 4, 5, 6, 7, 99}), 43, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(line.Command, 18);
  EXPECT_EQ(line.LineWidth, 1);
  EXPECT_EQ(line.Color1[2], 7);
  // Kind 10 of version 44: seven ints.
  const CConstructionProcess rectangle = ReadStep(Ints({10, 1, 2, 3, 4, 5, 6, 7}), 44, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(rectangle.LineWidth, 1);
  EXPECT_FALSE(rectangle.Rounding[1]);
  // Commands outside 0..127 read back as empty steps.
  for (int32_t command : {-1, 200}) {
    const CConstructionProcess empty = ReadStep(Ints({command}), 45, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(empty, CConstructionProcess()) << command;
  }
  // Floats bit for bit, font alpha 255, font red clamped; bools only 1.
  CConstructionProcess text = OfKind(7);
  // The bit pattern is a NaN with a payload. A float comparison could not match it, so the test
  // compares bits after the read.
  text.TextProperty.weight = std::bit_cast<float>(0x7FC12345u);
  // Alpha is written as 3 but must read back as 255.
  text.TextProperty.color.a = 3;
  fileimage::CFileImageMaker t;
  partsengine::WriteConstructionStep(t, text, 45);
  Bytes bytes = t.GetBytes();
  // Text occupies its characters plus one more byte. The red field's offset therefore depends on
  // the sample text's length.
  const size_t red = 4 + 4 + 4 + text.Text.size() + 1 + 4 + 4;  // after Command, X, Y, Text, type, size
  const int32_t big = 300;
  // The stored red is overwritten with 300 in place; the read must clamp it to 255.
  std::memcpy(&bytes[red], &big, 4);
  const CConstructionProcess read = ReadStep(bytes, 45, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::bit_cast<uint32_t>(read.TextProperty.weight), 0x7FC12345u);
  EXPECT_EQ(read.TextProperty.color.r, 255);
  EXPECT_EQ(read.TextProperty.color.a, 255);
  EXPECT_EQ(read.Text, text.Text);
  // Four ints of a kind-15 step followed by a bool byte of 2. Only a byte of 1 reads as true.
  Bytes whole = Ints({15, 0, 0, 1, 1});
  whole.push_back(2);
  EXPECT_FALSE(ReadStep(whole, 45).Whole);
}

TEST(ConstructionStream, PointCountsAreCheckedAgainstTheBytes) {
  bool ok = true;
  // The point count claims far more values than the 8 bytes that remain, so the read must fail.
  ReadStep(Ints({93, 0x7FFFFFFF, 1, 2}), 45, &ok);
  EXPECT_FALSE(ok);
  // A negative count yields no points.
  const CConstructionProcess none = ReadStep(Ints({93, -5, 1, 2, 3, 0}), 45, &ok);
  EXPECT_TRUE(none.Points.empty());
}

class ConstructionSave : public CGTest {};

// Every version from 34 to 45 writes the same 128 samples in its own layout. Each stream must
// load, consume all its bytes and keep the area. Fields a layout lacks come back with their
// defaults.
TEST_F(ConstructionSave, EveryKindRoundTripsAndOldLayoutsLoad) {
  partsengine::CConstructionWorker worker;
  const int32_t area[4] = {1, 2, 3, 4};
  const CConstructionProcessList every = constructionstreamwriter::EveryKind();
  for (int32_t version = 34; version <= 45; ++version) {
    const Bytes stream = constructionstreamwriter::WriteConstructionStream(every, area, version);
    fileimage::CFileImageAnalyser reader(stream.data(), stream.size());
    partsengine::CConstructionSprite sprite(&worker);
    // Keeps whatever the loading prints out of the test output.
    CDebugOutputCapture quiet;
    ASSERT_TRUE(sprite.Load(version, reader, false)) << version;
    EXPECT_TRUE(reader.IsAtEnd()) << version;
    ASSERT_EQ(sprite.GetStepCount(), 128) << version;
    EXPECT_EQ(sprite.GetSurfaceArea(), common::CRect(1, 2, 3, 4));
    // What the newest layout stores comes back as written.
    fileimage::CFileImageMaker again;
    // Save writes the version-45 layout whatever was loaded. That is why only the version-45
    // stream can be compared byte for byte.
    sprite.Save(again);
    if (version == 45)
      EXPECT_EQ(again.GetBytes(), stream);
    // Kind 3's Whole survives only from version 42. Kind 15's Whole is true in every layout.
    EXPECT_EQ(sprite.GetStep(3).Whole, version >= 42) << version;
    EXPECT_EQ(sprite.GetStep(15).Whole, true) << version;
    EXPECT_EQ(sprite.GetStep(18).LineWidth, version >= 44 ? 3 : 1) << version;
    EXPECT_EQ(sprite.GetStep(10).Rounding[1], version >= 45) << version;
    // The interpolation reads as 2 both from the four-byte form below version 39 and from the
    // one-byte form after it.
    EXPECT_EQ(sprite.GetStep(12).InterpolationType, 2) << version;
    EXPECT_EQ(sprite.GetStep(93).Points, every.At(93).Points);
  }
}

TEST_F(ConstructionSave, AShortStreamKeepsThePictureAndTheArea) {
  partsengine::CConstructionWorker worker;
  partsengine::CConstructionSprite sprite(&worker);
  // Builds a 6 x 6 picture first and records its texture. This lets the failed load below be
  // checked against the state it must leave alone.
  ASSERT_TRUE(sprite.AddCreateSurface(6, 6));
  ASSERT_TRUE(sprite.Build());
  sprite.SetSurfaceArea(1, 1, 2, 2);
  ISurface* shown = sprite.Surface().GetTexture().Get();

  CConstructionProcessList three;
  three.Append(OfKind(0));
  three.Append(OfKind(3));
  three.Append(OfKind(9));
  const int32_t area[4] = {0, 0, 9, 9};
  Bytes cut = constructionstreamwriter::WriteConstructionStream(three, area, 45);
  // Cutting 26 bytes from the end leaves the third step incomplete. The load fails but keeps the
  // two whole steps. The texture and area set before the load stay as they were.
  cut.resize(cut.size() - 16 - 10);  // inside the third step
  fileimage::CFileImageAnalyser reader(cut.data(), cut.size());
  EXPECT_FALSE(sprite.Load(45, reader, false));
  EXPECT_EQ(sprite.GetStepCount(), 2);
  EXPECT_EQ(sprite.Surface().GetTexture().Get(), shown);
  EXPECT_EQ(sprite.GetSurfaceArea(), common::CRect(1, 1, 2, 2));

  // The empty sprite writes 20 bytes; reading them sets the area.
  partsengine::CConstructionSprite empty(&worker);
  // A sprite with no steps saves 20 bytes. Loading them back with the last argument true sets the
  // area and leaves the texture suspended.
  empty.SetSurfaceArea(4, 3, 2, 1);
  fileimage::CFileImageMaker bytes;
  ASSERT_TRUE(empty.Save(bytes));
  EXPECT_EQ(bytes.GetSize(), 20u);
  fileimage::CFileImageAnalyser back(bytes.GetBytes().data(), bytes.GetSize());
  partsengine::CConstructionSprite read(&worker);
  ASSERT_TRUE(read.Load(45, back, true));
  EXPECT_EQ(read.GetSurfaceArea(), common::CRect(4, 3, 2, 1));
  EXPECT_TRUE(read.Surface().IsTextureSuspended());

  // A saved and loaded program shows the same pixels.
  partsengine::CConstructionSprite source(&worker);
  source.AddCreateSurface(8, 4);
  source.AddGradient(8, 4, 0, 0, 0, 200, 100, 0);
  ASSERT_TRUE(source.Build());
  fileimage::CFileImageMaker saved;
  source.Save(saved);
  // A second worker ensures the loaded sprite paints the picture itself, rather than sharing the
  // first worker's cached surface. Column 3 is then compared row by row.
  partsengine::CConstructionWorker other;
  partsengine::CConstructionSprite loaded(&other);
  fileimage::CFileImageAnalyser in(saved.GetBytes().data(), saved.GetSize());
  ASSERT_TRUE(loaded.Load(45, in, false));
  for (int y = 0; y < 4; ++y)
    EXPECT_EQ(PixelOf(loaded.Surface().GetTexture().Get(), 3, y), PixelOf(source.Surface().GetTexture().Get(), 3, y));
}

// `count` copies of the step in a stream of the version, then `after` zero
// bytes of what follows the stream.
Bytes RepeatedSteps(const CConstructionProcess& step, int32_t count, int32_t version, size_t after = 0) {
  CConstructionProcessList steps;
  for (int32_t i = 0; i < count; ++i)
    steps.Append(step);
  const int32_t area[4] = {0, 0, 4, 4};
  Bytes bytes = constructionstreamwriter::WriteConstructionStream(steps, area, version);
  // Zero bytes are appended after the stream. This shows that bytes beyond the stream's own steps
  // do not raise how many steps may be read.
  bytes.resize(bytes.size() + after, 0);
  return bytes;
}

TEST_F(ConstructionSave, AStreamReadsNoMoreStepsThanItsOwnStepsPay) {
  // Each step pays for itself with 16 bytes and for its share with fewer;
  // 256 are free.  One step past the budget fails the stream as a short one
  // does, keeping the steps read before it, whatever follows the stream.
  CConstructionProcess empty;  // four bytes
  empty.Command = 1000;
  struct SCase {
    const char* what;
    CConstructionProcess step;
    int32_t count;
    size_t after;
    int32_t kept;  // the stream loads when it is count
  };
  // The cases sit on the edge of the budget. 341 four-byte steps take 1364 bytes, and 256 + 1364 /
  // 16 is about 341. Likewise 1021 twelve-byte steps take 12252 bytes, giving 256 + 765. The
  // 33-byte fills stay far inside.
  const SCase cases[] = {
      {"empty steps", empty, 341, 0, 341},
      {"one empty step more", empty, 342, 0, 341},
      {"one empty step more, 1 MB after the stream", empty, 342, 1 << 20, 341},
      {"create-surface steps (12 bytes)", OfKind(0), 1021, 0, 1021},
      {"one create-surface step more", OfKind(0), 1022, 1 << 20, 1021},
      {"fills (33 bytes)", OfKind(3), 5000, 0, 5000},
  };
  for (const SCase& c : cases) {
    const Bytes bytes = RepeatedSteps(c.step, c.count, 45, c.after);
    // No worker is given; only loading and counting steps are exercised.
    partsengine::CConstructionSprite sprite(nullptr);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    // Load reports success only when every step was kept.
    EXPECT_EQ(sprite.Load(45, reader, false), c.kept == c.count) << c.what;
    EXPECT_EQ(sprite.GetStepCount(), c.kept) << c.what;
  }
}

TEST_F(ConstructionSave, AStreamThatLoadsInAnOldLayoutLoadsAgainOnceSaved) {
  // Below version 39 the CG-part kinds keep the interpolation in four
  // bytes, not one: their steps shrink on saving, and still pay the same.
  const CConstructionProcess cgPart = OfKind(12);
  CConstructionProcess empty;
  empty.Command = 1000;
  int32_t loaded = 0;
  // Empty-step counts from 300 upward in sevens cross the budget's edge in the version-38 layout.
  // Streams that fail to load are skipped. Each stream that loads must load again after Save,
  // though its 100 part steps each shrink by 3 bytes.
  for (int32_t empties = 300; empties < 600; empties += 7) {
    CConstructionProcessList steps;
    for (int32_t i = 0; i < 100; ++i)
      steps.Append(cgPart);
    for (int32_t i = 0; i < empties; ++i)
      steps.Append(empty);
    const int32_t area[4] = {0, 0, 4, 4};
    const Bytes old = constructionstreamwriter::WriteConstructionStream(steps, area, 38);
    partsengine::CConstructionSprite sprite(nullptr);
    fileimage::CFileImageAnalyser reader(old.data(), old.size());
    if (!sprite.Load(38, reader, false))
      continue;
    ++loaded;
    fileimage::CFileImageMaker saved;
    sprite.Save(saved);
    partsengine::CConstructionSprite again(nullptr);
    fileimage::CFileImageAnalyser back(saved.GetData(), saved.GetSize());
    EXPECT_TRUE(again.Load(45, back, false)) << empties << " empty steps";
  }
  // Guards against a sweep in which no stream loads and nothing is checked.
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace spritestest
