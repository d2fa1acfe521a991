// The loop CG sprite: frames named by formatting, partial loads, the frame
// clock, which frame shows and is hit, the save block, dump and EX form.
#include "parts/sprites/loopcgsprite.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/spriteblockwriter.h"

namespace spritestest {
namespace {

using partsengine::CLoopCGSprite;
using partstest::ToSJIS;

class LoopCGSprite : public CGTest {
protected:
  void SetUp() override {
    CGTest::SetUp();
    // "f01" .. "f03": frame k is (k + 1) x 2, opaque.
    for (int k = 1; k <= 3; ++k)
      archive->Put("f0" + std::to_string(k), imagewriters::WriteQNT(MakePicture(k + 1, 2, Marker), true, true));
    archive->Put("edge2147483647", imagewriters::WriteQNT(MakePicture(4, 4, Marker), true, true));
    archive->Put("edge2147483648", imagewriters::WriteQNT(MakePicture(5, 5, Marker), true, true));
  }
  static std::vector<int32_t> Widths(const CLoopCGSprite& sprite) {
    std::vector<int32_t> widths;
    for (const auto& frame : sprite.GetFrames())
      widths.push_back(frame->GetWidth());
    return widths;
  }
};

TEST_F(LoopCGSprite, FramesAreTheFormattedNamesAndAFailedFrameKeepsTheOldValues) {
  CLoopCGSprite sprite;
  EXPECT_EQ(sprite.GetType(), 18);
  EXPECT_FALSE(sprite.HasSprite());
  ASSERT_TRUE(sprite.SetLoopCG("f%02d", 1, 3, 100));
  EXPECT_EQ(Widths(sprite), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_TRUE(sprite.HasSprite());

  // Frame 4 is missing: frames 1-3 stay, the stored values too.
  EXPECT_FALSE(sprite.SetLoopCG("f%02d", 1, 4, 100));
  EXPECT_EQ(Widths(sprite), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(sprite.GetCount(), 3);
  EXPECT_FALSE(sprite.SetLoopCG("f%02d", 2, 3, 100));
  EXPECT_EQ(Widths(sprite), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(sprite.GetStart(), 1);

  // A current frame beyond a partial list: no hit, no size.
  CLoopCGSprite partial;
  ASSERT_TRUE(partial.SetLoopCG("f%02d", 1, 3, 100));
  partial.AdvanceTime(0);
  partial.AdvanceTime(250);
  EXPECT_EQ(partial.GetCurrentFrame(), 2);
  EXPECT_FALSE(partial.SetLoopCG("f%02d", 2, 3, 100));
  EXPECT_EQ(partial.GetFrames().size(), 2u);
  EXPECT_EQ(partial.GetCurrentFrame(), 2) << "a failed call leaves the clock";
  EXPECT_FALSE(partial.HitTest(1, 1, StateAt(0, 0), false));
  EXPECT_EQ(partial.GetWidth(), 0);
  EXPECT_EQ(partial.GetHeight(), 0);

  // A start at the int limit: the loop neither wraps nor overflows.
  CLoopCGSprite edge;
  ASSERT_TRUE(edge.SetLoopCG("edge%d", INT_MAX, 2, 10));
  EXPECT_EQ(Widths(edge), (std::vector<int32_t>{4, 5}));
  // Count 0: empty; a count past the limit is refused before any load.
  ASSERT_TRUE(edge.SetLoopCG("edge%d", INT_MAX, 0, 10));
  EXPECT_FALSE(edge.HasSprite());
  EXPECT_FALSE(edge.HitTest(0, 0, StateAt(0, 0), false));
  EXPECT_FALSE(edge.SetLoopCG("f%02d", 1, INT_MAX, 10));
  EXPECT_TRUE(edge.GetFrames().empty());
  // A conversion that takes no int names no CG.
  EXPECT_FALSE(edge.SetLoopCG("f%s", 1, 1, 10));
}

TEST_F(LoopCGSprite, TheClockShowsOneFrameAPeriod) {
  CLoopCGSprite sprite;
  ASSERT_TRUE(sprite.SetLoopCG("f%02d", 1, 3, 100));
  struct SStep {
    int32_t elapsed;
    int32_t frame, remainder;
  };
  // The first call after a restart only clears the mark.
  const SStep steps[] = {{250, 0, 0}, {250, 2, 50}, {60, 0, 10}, {1000, 1, 10}};
  for (const SStep& s : steps) {
    sprite.ClearDirty();
    sprite.AdvanceTime(s.elapsed);
    EXPECT_EQ(sprite.GetCurrentFrame(), s.frame) << s.elapsed;
    EXPECT_EQ(sprite.GetRemainder(), s.remainder) << s.elapsed;
  }
  EXPECT_TRUE(sprite.IsDirty());

  // Only the current frame shows and is hit; its size is the sprite's.
  partsengine::SPartsDrawState state = StateAt(0, 0);
  sprite.ApplyDrawState(state);
  const auto& frames = sprite.GetFrames();
  EXPECT_FALSE(frames[0]->GetSprite()->visible);
  EXPECT_TRUE(frames[1]->GetSprite()->visible);
  EXPECT_EQ(sprite.GetWidth(), 3);
  EXPECT_TRUE(sprite.HitTest(2, 1, StateAt(0, 0), true));
  EXPECT_FALSE(sprite.HitTest(3, 1, StateAt(0, 0), true));

  // RestartTime keeps the frame; the next period starts afresh.
  sprite.RestartTime();
  sprite.AdvanceTime(90);
  EXPECT_EQ(sprite.GetCurrentFrame(), 1);
  sprite.AdvanceTime(90);
  EXPECT_EQ(sprite.GetRemainder(), 90);
  // The same values again: frame 0 without a reload.
  const chipmunk::CSprite* record = frames[0]->GetSprite().get();
  ASSERT_TRUE(sprite.SetLoopCG("f%02d", 1, 3, 100));
  EXPECT_EQ(sprite.GetCurrentFrame(), 0);
  EXPECT_EQ(sprite.GetFrames()[0]->GetSprite().get(), record);

  // No period: the first frame stays.
  CLoopCGSprite still;
  ASSERT_TRUE(still.SetLoopCG("f%02d", 1, 3, 0));
  still.AdvanceTime(1);
  still.AdvanceTime(5000);
  EXPECT_EQ(still.GetCurrentFrame(), 0);
}

TEST_F(LoopCGSprite, SaveBlockDumpAndEX) {
  CLoopCGSprite sprite;
  ASSERT_TRUE(sprite.SetLoopCG("f%02d", 1, 3, 120));
  sprite.SetSurfaceArea(0, 0, 2, 0);
  fileimage::CFileImageMaker saved;
  sprite.Save(saved);
  const Bytes bytes = saved.GetBytes();
  const int32_t area[4] = {0, 0, 2, 0};
  EXPECT_EQ(bytes, spriteblockwriter::WriteLoopCGBlock("f%02d", 1, 3, 120, area));
  CLoopCGSprite loaded;
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(loaded.Load(45, reader, true));
  EXPECT_EQ(loaded.GetFrames().size(), 3u);
  EXPECT_TRUE(loaded.GetFrames()[0]->IsTextureSuspended());
  EXPECT_EQ(loaded.GetWidth(), 2);
  CLoopCGSprite shorter;
  fileimage::CFileImageAnalyser cut(bytes.data(), bytes.size() - 1);
  EXPECT_FALSE(shorter.Load(45, cut, false));

  std::string dump = "L\r\n";
  ASSERT_TRUE(sprite.Dump("*\t", dump));
  EXPECT_EQ(dump, ToSJIS("L\r\n*\tＣＧ名 = \"f%02d\"\r\n*\t開始番号 = 1\r\n*\t枚数 = 3\r\n*\t表示ミリ秒 = 120\r\n"
                         "*\tサーフェイスエリア = [0, 0, 2, 0]\r\n"));
  const auto tree = partstest::ReadEXText(dump);
  ASSERT_TRUE(tree.IsNotNull());
  CLoopCGSprite read;
  ASSERT_TRUE(read.ReadEX(45, common::CEXTreeReader(tree->GetNode("L")), false));
  fileimage::CFileImageMaker readBytes;
  read.Save(readBytes);
  EXPECT_EQ(readBytes.GetBytes(), bytes);
  // A missing frame: ReadEX still answers true, Load false.
  const auto missing = partstest::ReadEXText(ToSJIS("L\r\n*\tＣＧ名 = \"f%02d\"\r\n*\t枚数 = 5\r\n"));
  ASSERT_TRUE(missing.IsNotNull());
  EXPECT_TRUE(read.ReadEX(45, common::CEXTreeReader(missing->GetNode("L")), false));
}

// The frame name takes exactly one int: integer conversions with flags, a
// width, a precision and a short or long size, and "%%"; nothing that would
// want a text, a float, a star argument or a second number.
TEST(LoopCGNameFormat, OnlyOneIntegerConversionIsAccepted) {
  struct SCase {
    const char* name;
    bool accepted;
  };
  const SCase cases[] = {
      {"plain", true},      {"f%d", true},      {"f%03d", true},     {"f%-+ #5.2i", true}, {"%hhu%%", true},
      {"f%hd", true},       {"f%ld", true},     {"%x_%%_%%", true},  {"%X", true},         {"%o", true},
      {"f%s", false},       {"f%d%d", false},   {"f%d%%%u", false},  {"f%*d", false},      {"f%.*d", false},
      {"f%lld", false},     {"f%c", false},     {"f%f", false},      {"f%n", false},       {"f%p", false},
      {"f%", false},        {"f%5", false},     {"f%5%", false},     {"%", false},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(partsengine::IsLoopCGNameFormat(c.name), c.accepted) << c.name;
  // Read up to the first NUL, as the formatter reads it.
  EXPECT_TRUE(partsengine::IsLoopCGNameFormat(std::string("f%d\0%s", 6)));
}

// A name that is no frame-name format loads no frame and keeps the values.
TEST_F(LoopCGSprite, ANameThatIsNoFrameFormatLoadsNothing) {
  CLoopCGSprite sprite;
  ASSERT_TRUE(sprite.SetLoopCG("plain", 0, 1, 10));
  EXPECT_FALSE(sprite.SetLoopCG("plain%s", 0, 1, 10));
  EXPECT_TRUE(sprite.GetFrames().empty());
  EXPECT_EQ(sprite.GetCGName(), "plain");
  // Without a frame to load, the name is only stored.
  EXPECT_TRUE(sprite.SetLoopCG("plain%s", 0, 0, 10));
  EXPECT_EQ(sprite.GetCGName(), "plain%s");
}

}  // namespace
}  // namespace spritestest
