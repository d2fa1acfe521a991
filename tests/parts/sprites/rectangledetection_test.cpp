// The rectangle detection sprite: boxes placed like parts images, free
// quadrilaterals around the parts' screen origin, its block and its dump.
#include "parts/sprites/rectangledetectionsprite.h"

#include <gtest/gtest.h>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "tests/parts/partstest.h"
#include "tests/support/spriteblockwriter.h"

namespace partsengine {
namespace {

using partstest::ToSJIS;

// Every test runs against a 320 by 240 global projection made in SetUp and destroyed in TearDown,
// so At is only usable between them.
class RectangleDetection : public testing::Test {
protected:
  void SetUp() override { CreateGlobalProjection(320, 240); }
  void TearDown() override { DestroyGlobalProjection(); }

  // Builds a draw state at (x, y) whose half-screen sizes match that projection; origin mode 1
  // leaves a box at the position itself, mode 5 centres it there.
  static SPartsDrawState At(float x, float y, int32_t originMode = 1, float rotationZ = 0.0f) {
    SPartsDrawState state;
    state.transform.halfScreenWidth = 160;
    state.transform.halfScreenHeight = 120;
    state.transform.Compose(x, y, GetGlobalProjection(), 1, 1, 0, 0, rotationZ, 0, 0, false, false);
    state.originMode = originMode;
    return state;
  }
};

TEST_F(RectangleDetection, BoxesArePlacedByTheOriginMode) {
  CRectangleDetectionSprite sprite;
  EXPECT_TRUE(sprite.IsRectangleMode());
  EXPECT_TRUE(sprite.HasSprite());
  EXPECT_EQ(sprite.GetWidth(), 0);
  EXPECT_FALSE(sprite.HitTest(0, 0, At(0, 0), false)) << "an empty box holds no point";
  sprite.SetRectSize(100, 40);
  // Mode 5 shifts the 100 by 40 box by half its size, -50 and -20, so it covers x 150 to 249 and y
  // 80 to 119 inclusive.
  const SPartsDrawState centred = At(200, 100, 5);
  struct SCase {
    int32_t dx, dy;
    bool hit;
  };
  // Each edge is probed on both sides: dx 49 lands on x 249, the last column, while 51 is out; -50
  // is x 150, the first column; dy 19 and -20 hit rows 119 and 80.
  const SCase cases[] = {{0, 0, true},   {49, 0, true},   {51, 0, false}, {-50, 0, true},
                         {-51, 0, false}, {0, 19, true},   {0, 21, false}, {0, -20, true}};
  for (const SCase& c : cases)
    EXPECT_EQ(sprite.HitTest(200 + c.dx, 100 + c.dy, centred, true), c.hit) << c.dx << "," << c.dy;

  // An area unset in either size keeps the whole box; a set one clips it.
  sprite.SetSurfaceArea(10, 0, 30, 0);
  // A height of 0 leaves the area unset, so the whole 100 by 40 box stays although the width is
  // 30.
  EXPECT_EQ(sprite.GetWidth(), 100);
  EXPECT_EQ(sprite.GetHeight(), 40);
  // Both sizes set: width 30 fits, and height 100 starting at y 5 is clipped to 40 - 5 = 35.
  sprite.SetSurfaceArea(10, 5, 30, 100);
  EXPECT_EQ(sprite.GetWidth(), 30);
  EXPECT_EQ(sprite.GetHeight(), 35);
  // In mode 1 the clipped 30 by 35 box sits at the position itself, so (29, 34) is its last pixel
  // and x 31 lies outside.
  EXPECT_TRUE(sprite.HitTest(29, 34, At(0, 0), false));
  EXPECT_FALSE(sprite.HitTest(31, 0, At(0, 0), false));
  EXPECT_FALSE(sprite.IsDirty()) << "never dirty";
}

TEST_F(RectangleDetection, QuadrilateralsFollowThePositionOnly) {
  CRectangleDetectionSprite sprite;
  // Corners go upper-left, upper-right, lower-left, lower-right; the size is their 100 by 50
  // extent, and setting a quad leaves rectangle mode.
  sprite.SetQuad(0, 0, 100, 0, 0, 50, 100, 50);
  EXPECT_FALSE(sprite.IsRectangleMode());
  EXPECT_EQ(sprite.GetWidth(), 100);
  EXPECT_EQ(sprite.GetHeight(), 50);
  // Modes 1, 5 and 9 give the same hits: the quad's (0, 0) sits at the position (50, 60), and both
  // far corners count as inside.
  for (int32_t mode : {1, 5, 9}) {
    const SPartsDrawState state = At(50, 60, mode);
    EXPECT_TRUE(sprite.HitTest(50, 60, state, false)) << mode;
    EXPECT_TRUE(sprite.HitTest(150, 110, state, false)) << mode;
    EXPECT_FALSE(sprite.HitTest(49, 60, state, false)) << mode;
    EXPECT_FALSE(sprite.HitTest(151, 60, state, false)) << mode;
  }
  // A rotation of the parts does not turn the quadrilateral.
  EXPECT_TRUE(sprite.HitTest(140, 100, At(50, 60, 1, 90), false));

  // Upper-right and lower-left crossed into a bow tie: the hit area is the
  // two triangles (UL, UR, LL) = (0,0) (100,100) (100,0) and (LL, UR, LR) =
  // (100,0) (100,100) (0,100), not the crossed outline.
  CRectangleDetectionSprite bowTie;
  bowTie.SetQuad(0, 0, 100, 100, 100, 0, 0, 100);
  const SPartsDrawState origin = At(0, 0);
  EXPECT_TRUE(bowTie.HitTest(90, 10, origin, false));
  EXPECT_TRUE(bowTie.HitTest(90, 50, origin, false)) << "outside the outline, inside a triangle";
  EXPECT_TRUE(bowTie.HitTest(30, 90, origin, false));
  // (10, 50) lies past the first triangle's diagonal y = x and short of the second's x + y = 100,
  // so it is outside both.
  EXPECT_FALSE(bowTie.HitTest(10, 50, origin, false));

  int32_t quad[8];
  CRectangleDetectionSprite negative;
  // Negative and unordered corners come back from GetQuad exactly as set.
  negative.SetQuad(-1, -2, -3, -4, 5, 6, 7, -8);
  negative.GetQuad(quad);
  EXPECT_EQ(std::vector<int32_t>(quad, quad + 8), (std::vector<int32_t>{-1, -2, -3, -4, 5, 6, 7, -8}));
}

TEST_F(RectangleDetection, BlockDumpAndEX) {
  CRectangleDetectionSprite sprite;
  sprite.SetQuad(1, 2, 3, 4, 5, 6, 7, 8);
  sprite.SetSurfaceArea(-1, 2, 3, 4);
  fileimage::CFileImageMaker saved;
  // A quad-mode sprite saves mode byte 0, the corners as floats and the area as integers, byte for
  // byte like the test writer's block.
  ASSERT_TRUE(sprite.Save(saved));
  const float corners[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const int32_t area[4] = {-1, 2, 3, 4};
  EXPECT_EQ(saved.GetBytes(), spriteblockwriter::WriteRectangleDetectionBlock(0, corners, area));

  // Mode byte 2 is not rectangle mode; every field is read as written.
  const auto block = spriteblockwriter::WriteRectangleDetectionBlock(2, corners, area);
  CRectangleDetectionSprite loaded;
  fileimage::CFileImageAnalyser reader(block.data(), block.size());
  ASSERT_TRUE(loaded.Load(45, reader, true));
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_FALSE(loaded.IsRectangleMode());
  int32_t quad[8];
  loaded.GetQuad(quad);
  EXPECT_EQ(std::vector<int32_t>(quad, quad + 8), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(loaded.GetSurfaceArea(), common::CRect(-1, 2, 3, 4));
  // Every shorter prefix, down to an empty one, makes Load fail.
  for (size_t cut = 0; cut < block.size(); ++cut) {
    CRectangleDetectionSprite again;
    fileimage::CFileImageAnalyser shortReader(block.data(), cut);
    EXPECT_FALSE(again.Load(45, shortReader, false)) << cut;
  }

  std::string text = "S\r\n";
  ASSERT_TRUE(sprite.Dump(kDumpNestUnit, text));
  // Each field becomes one tab-indented line after the existing node header, with corners printed
  // to six decimals.
  EXPECT_EQ(text, ToSJIS("S\r\n*\t矩形モード = 0\r\n*\t左上 = [1.000000, 2.000000]\r\n"
                         "*\t右上 = [3.000000, 4.000000]\r\n*\t左下 = [5.000000, 6.000000]\r\n"
                         "*\t右下 = [7.000000, 8.000000]\r\n*\tサーフェイスエリア = [-1, 2, 3, 4]\r\n"));
  auto reader2 = partstest::ReadEXText(text);
  ASSERT_TRUE(reader2.IsNotNull());
  CRectangleDetectionSprite read;
  ASSERT_TRUE(read.ReadEX(45, common::CEXTreeReader(reader2->GetNode("S")), false));
  fileimage::CFileImageMaker resaved;
  read.Save(resaved);
  // Reading the dump back and saving again reproduces the original bytes.
  EXPECT_EQ(resaved.GetBytes(), saved.GetBytes());

  // Corners truncate toward zero; missing values read as zeros.
  auto partial = partstest::ReadEXText(ToSJIS("S\r\n*\t矩形モード = 1\r\n*\t右上 = [10.7, -3.9]\r\n"));
  ASSERT_TRUE(partial.IsNotNull());
  // Reading into a sprite that already holds values replaces them all: absent keys become zeros
  // instead of keeping the old corners, and 10.7 and -3.9 become 10 and -3.
  read.ReadEX(45, common::CEXTreeReader(partial->GetNode("S")), false);
  EXPECT_TRUE(read.IsRectangleMode());
  read.GetQuad(quad);
  EXPECT_EQ(std::vector<int32_t>(quad, quad + 8), (std::vector<int32_t>{0, 0, 10, -3, 0, 0, 0, 0}));
  EXPECT_EQ(read.GetSurfaceArea(), common::CRect());
}

}  // namespace
}  // namespace partsengine
