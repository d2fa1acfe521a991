// The CG detection sprite: a hit area of a CG's opaque pixels that draws
// nothing, its size through the area, and its save block, dump and EX form.
#include "parts/sprites/cgdetectionsprite.h"

#include <gtest/gtest.h>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/spriteengine.h"
#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/partsscreen.h"
#include "tests/support/spriteblockwriter.h"

namespace spritestest {
namespace {

using partsengine::CCGDetectionSprite;
using partstest::ToSJIS;

class CGDetectionSprite : public CGTest {};

TEST_F(CGDetectionSprite, HitsOnlyOpaquePixelsAndDrawsNothing) {
  CSpriteEngineRun engine(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(engine.ready);
  CCGDetectionSprite sprite;
  EXPECT_EQ(sprite.GetType(), 25);
  EXPECT_TRUE(sprite.HasSprite()) << "before any CG";
  EXPECT_EQ(sprite.GetWidth(), 0);
  EXPECT_EQ(sprite.GetHeight(), 0);
  EXPECT_FALSE(sprite.HitTest(1, 1, StateAt(0, 0), false));

  // "trim": canvas 20 x 16, pixels from (3, 2), the first column clear.
  ASSERT_TRUE(sprite.SetCGName("trim"));
  EXPECT_EQ(sprite.GetWidth(), 20);
  struct SCase {
    int32_t x, y;
    bool hit;
  };
  // Opaque pixels, the clear column, outside the canvas.
  const SCase cases[] = {{10 + 5, 10 + 5, true}, {10 + 3, 10 + 5, false}, {10 + 14, 10 + 11, true},
                         {10 + 21, 10 + 5, false}, {10 + 5, 10 + 17, false}};
  for (const SCase& c : cases)
    for (bool pixelTest : {false, true})
      EXPECT_EQ(sprite.HitTest(c.x, c.y, StateAt(10, 10), pixelTest), c.hit) << c.x << "," << c.y;

  partsengine::SPartsDrawState state = StateAt(10, 10);
  sprite.ApplyDrawState(state);
  sprite.Draw();
  EXPECT_TRUE(engine.Pushed().empty());
  partsengine::EngineSpriteList list;
  sprite.CollectEngineSprites(list);
  EXPECT_TRUE(list.empty());

  // A CG that cannot be loaded keeps the old one.
  EXPECT_FALSE(sprite.SetCGName("gone"));
  EXPECT_EQ(sprite.GetCGName(), "trim");
}

// Through the parts tree's mouse test: a parts showing a CG detection
// sprite is hit on the opaque pixels of its CG only, though the parts asks
// for a rectangle test, where a CG parts of the same CG is hit on its whole
// canvas.
TEST_F(CGDetectionSprite, ThePartsTreesRectangleTestHitsOnlyOpaquePixels) {
  testsupport::CPartsScreen screen{kScreenWidth, kScreenHeight};
  ASSERT_TRUE(screen.ready);
  partsengine::CPartsListTable registry{nullptr, nullptr};
  auto detection = registry.GetOrCreateComponent(1);
  CCGDetectionSprite* sprite = detection->GetPartsView()->GetCGDetectionSprite(1);
  ASSERT_NE(sprite, nullptr);
  ASSERT_TRUE(sprite->SetCGName("trim"));
  auto plain = registry.GetOrCreateComponent(2);
  ASSERT_TRUE(plain->GetPartsView()->SetCG("trim", 0, 1));
  for (auto* parts : {detection.get(), plain.get()}) {
    parts->Model().x = 10;
    parts->Model().y = 10;
    ASSERT_FALSE(parts->Model().pixelHitTest) << "a rectangle test is asked";
    parts->Update(0, 0, partsengine::SPartsDrawState(), 0, 0);
  }
  EXPECT_EQ(detection->GetSpriteType(1), 25);
  struct SCase {
    int32_t x, y;
    bool detectionHit, cgHit;
  };
  const SCase cases[] = {{10 + 5, 10 + 5, true, true},   {10 + 3, 10 + 5, false, true},
                         {10 + 14, 10 + 11, true, true}, {10 + 21, 10 + 5, false, false},
                         {10 + 5, 10 + 17, false, false}};
  for (const SCase& c : cases) {
    EXPECT_EQ(detection->HitTest(c.x, c.y, 1), c.detectionHit) << c.x << "," << c.y;
    EXPECT_EQ(plain->HitTest(c.x, c.y, 1), c.cgHit) << c.x << "," << c.y;
  }
}

TEST_F(CGDetectionSprite, TheAreaSizesItAndNegativeValuesAreKept) {
  CCGDetectionSprite sprite;
  ASSERT_TRUE(sprite.SetCGName("plain"));
  struct SCase {
    common::CRect area;
    int32_t width, height;
  };
  const SCase cases[] = {{{0, 0, 0, 20}, 0, 20}, {{0, 0, 0, 0}, 100, 50}, {{90, 40, 30, 30}, 10, 10},
                         {{-5, 0, 30, 10}, 30, 10}};
  for (const SCase& c : cases) {
    sprite.SetSurfaceArea(c.area.position.x, c.area.position.y, c.area.size.width, c.area.size.height);
    EXPECT_EQ(sprite.GetSurfaceArea(), c.area);
    EXPECT_EQ(sprite.GetWidth(), c.width) << c.area.position.x;
    EXPECT_EQ(sprite.GetHeight(), c.height) << c.area.position.x;
  }
  sprite.ClearDirty();
  sprite.SetSurfaceArea(-5, 0, 30, 10);
  EXPECT_FALSE(sprite.IsDirty());
}

TEST_F(CGDetectionSprite, SaveBlockDumpAndEX) {
  CCGDetectionSprite sprite;
  ASSERT_TRUE(sprite.SetCGName("plain"));
  sprite.SetSurfaceArea(-1, 2, 30, 40);
  fileimage::CFileImageMaker saved;
  sprite.Save(saved);
  const Bytes bytes = saved.GetBytes();
  EXPECT_EQ(bytes.size(), 6u + 16);
  CCGDetectionSprite loaded;
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(loaded.Load(38, reader, false));
  EXPECT_EQ(loaded.GetWidth(), 30);
  CCGDetectionSprite shorter;
  fileimage::CFileImageAnalyser cut(bytes.data(), bytes.size() - 1);
  EXPECT_FALSE(shorter.Load(45, cut, false));

  // A CG that is gone still loads, with the area and no CG.
  const int32_t area[4] = {1, 2, 3, 4};
  const Bytes gone = spriteblockwriter::WriteCGDetectionBlock("gone", area);
  CCGDetectionSprite orphan;
  fileimage::CFileImageAnalyser goneReader(gone.data(), gone.size());
  EXPECT_TRUE(orphan.Load(45, goneReader, false));
  EXPECT_EQ(orphan.GetSurfaceArea(), common::CRect(1, 2, 3, 4));
  EXPECT_EQ(orphan.GetCGName(), "");

  std::string dump = "D\r\n";
  ASSERT_TRUE(sprite.Dump("*\t", dump));
  EXPECT_EQ(dump, ToSJIS("D\r\n*\tＣＧ名 = \"plain\"\r\n*\tサーフェイスエリア = [-1, 2, 30, 40]\r\n"));
  const auto tree = partstest::ReadEXText(dump);
  ASSERT_TRUE(tree.IsNotNull());
  CCGDetectionSprite read;
  ASSERT_TRUE(read.ReadEX(45, common::CEXTreeReader(tree->GetNode("D")), false));
  fileimage::CFileImageMaker readBytes;
  read.Save(readBytes);
  EXPECT_EQ(readBytes.GetBytes(), bytes);
}

}  // namespace
}  // namespace spritestest
