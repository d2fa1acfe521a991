// The operations every sprite kind shares: the surface-area clips, the anchor
// offsets and the reference counting.
#include "parts/core/sprite.h"

#include <gtest/gtest.h>

#include <climits>

#include "parts/sprites/cgsprite.h"
#include "parts/surface/drawstate.h"

namespace partsengine {
namespace {

std::string Text(const common::CRect& r) {
  return std::to_string(r.position.x) + "," + std::to_string(r.position.y) + "," + std::to_string(r.size.width) +
         "," + std::to_string(r.size.height);
}

TEST(SurfaceAreaClip, BothRulesOnOneTable) {
  struct SCase {
    int32_t imageWidth, imageHeight;
    common::CRect area;
    const char* plain;   // ClipSurfaceArea
    const char* either;  // ClipSurfaceAreaEither
  };
  const SCase cases[] = {
      {10, 10, {0, 0, 0, 0}, "0,0,10,10", "0,0,10,10"},
      // Only the width unset: whole image under the either rule alone.
      {10, 10, {0, 0, 0, 10}, "0,0,0,10", "0,0,10,10"},
      {10, 10, {3, 4, 5, -1}, "3,4,5,-1", "0,0,10,10"},
      {10, 10, {-5, -5, 20, 20}, "0,0,10,10", "0,0,10,10"},
      {10, 10, {4, 0, 10, 5}, "4,0,6,5", "4,0,6,5"},
      {10, 10, {2, 3, 4, 5}, "2,3,4,5", "2,3,4,5"},
      // Starting beyond the image: nothing (or less) to show.
      {10, 10, {12, 0, 5, 5}, "12,0,-2,5", "12,0,-2,5"},
      {100, 50, {90, 40, 30, 30}, "90,40,10,10", "90,40,10,10"},
      // Values near the ends of int32 do not wrap.
      {10, 10, {1, 1, INT32_MAX, INT32_MAX}, "1,1,9,9", "1,1,9,9"},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(Text(ClipSurfaceArea(c.imageWidth, c.imageHeight, c.area)), c.plain) << Text(c.area);
    EXPECT_EQ(Text(ClipSurfaceAreaEither(c.imageWidth, c.imageHeight, c.area)), c.either) << Text(c.area);
  }
}

TEST(AnchorOffsets, KeypadModesHalvingTowardZero) {
  struct SCase {
    int32_t mode, size, x, y;
  };
  const SCase cases[] = {
      {1, 7, 0, 0},   {2, 7, -3, 0},  {3, 7, -7, 0},  {4, 7, 0, -3}, {5, 7, -3, -3},
      {6, 7, -7, -3}, {7, 7, 0, -7},  {8, 7, -3, -7}, {9, 7, -7, -7},
      {0, 7, 0, 0},   {10, 7, 0, 0},  {-1, 7, 0, 0},
      // Halves of a negative size round toward zero too.
      {5, -7, 3, 3},  {9, INT32_MIN, INT32_MIN, INT32_MIN},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(GetAnchorOffsetX(c.mode, c.size), c.x) << "mode " << c.mode << " size " << c.size;
    EXPECT_EQ(GetAnchorOffsetY(c.mode, c.size), c.y) << "mode " << c.mode << " size " << c.size;
  }
}

TEST(SpriteCounting, TheLastReleaseDestroysAndPointersShareIt) {
  auto* sprite = new CCGSprite();  // the maker's reference
  EXPECT_EQ(sprite->AddRef(), 2);
  {
    SpritePtr held(sprite, common::AdoptRef);  // takes the added reference
    SpritePtr copy = held;
    EXPECT_EQ(copy->GetType(), kSpriteTypeCG);
    EXPECT_EQ(sprite->AddRef(), 4);
    EXPECT_EQ(sprite->Release(), 3);
  }
  // The maker's reference is the last; AddressSanitizer reports a leak or a
  // double free otherwise.
  EXPECT_EQ(sprite->Release(), 0);
}

}  // namespace
}  // namespace partsengine
