/*
 * Shared helpers for the sprite kinds: clipping a surface area against an image size, anchor
 * offsets for the origin modes, and dumping or reading the area under one key. The two clip entry
 * points differ only in when an area counts as absent. Both fall back to the whole image and
 * otherwise go through ClipArea.
 */
#include "parts/sprites/sprite.h"

#include <algorithm>

#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"

namespace partsengine {

namespace {

// -value with 32-bit wrap-around (the offset of an INT32_MIN size stays
// defined).
int32_t Negate(int32_t value) { return static_cast<int32_t>(0u - static_cast<uint32_t>(value)); }

// A negative position moves to 0 without shrinking the size: with image width 100, area x = -10, w
// = 50 gives x = 0, w = 50. The 64-bit sums keep w + x from overflowing.
common::CRect ClipArea(int32_t imageWidth, int32_t imageHeight, const common::CRect& area) {
  const int32_t x = std::max(area.position.x, 0);
  const int32_t y = std::max(area.position.y, 0);
  const int64_t w = area.size.width;
  const int64_t h = area.size.height;
  const int64_t width = w + x > imageWidth ? int64_t{imageWidth} - x : w;
  const int64_t height = h + y > imageHeight ? int64_t{imageHeight} - y : h;
  return common::CRect(x, y, static_cast<int32_t>(width), static_cast<int32_t>(height));
}

}  // namespace

common::CRect ClipSurfaceArea(int32_t imageWidth, int32_t imageHeight, const common::CRect& area) {
  // Absent only when both sides are below 1. An area (0, 0, 0, 50) still clips and yields width 0
  // with height 50.
  if (area.size.width < 1 && area.size.height < 1)
    return common::CRect(0, 0, imageWidth, imageHeight);
  return ClipArea(imageWidth, imageHeight, area);
}

common::CRect ClipSurfaceAreaEither(int32_t imageWidth, int32_t imageHeight, const common::CRect& area) {
  // Absent when either side is below 1, so (0, 0, 0, 50) shows the whole image.
  if (area.size.width < 1 || area.size.height < 1)
    return common::CRect(0, 0, imageWidth, imageHeight);
  return ClipArea(imageWidth, imageHeight, area);
}

// Modes 2, 5 and 8 centre horizontally, and modes 3, 6 and 9 align to the right. Example: width 7
// in mode 2 gives -3 through integer division.
int32_t GetAnchorOffsetX(int32_t originMode, int32_t width) {
  switch (originMode) {
    case 2: case 5: case 8: return Negate(width / 2);
    case 3: case 6: case 9: return Negate(width);
    default: return 0;
  }
}

// Modes 4 to 6 centre vertically, modes 7 to 9 align to the bottom, and every other mode gives 0.
int32_t GetAnchorOffsetY(int32_t originMode, int32_t height) {
  switch (originMode) {
    case 4: case 5: case 6: return Negate(height / 2);
    case 7: case 8: case 9: return Negate(height);
    default: return 0;
  }
}

const std::string& SurfaceAreaKey() { return SJIS("サーフェイスエリア"); }

void DumpSurfaceArea(CDumpWriter& writer, const common::CRect& area) {
  writer.WriteInts(SurfaceAreaKey(), {area.position.x, area.position.y, area.size.width, area.size.height});
}

// present only reports whether the key exists; a missing array or missing entries read as 0.
common::CRect ReadEXSurfaceArea(const common::CEXTreeReader& tree, bool& present) {
  IEXArrayReader* array = tree.GetArray(SurfaceAreaKey());
  present = array != nullptr;
  const common::CEXArrayReader values(array);
  return common::CRect(values.GetInt(0, 0), values.GetInt(1, 0), values.GetInt(2, 0), values.GetInt(3, 0));
}

}  // namespace partsengine
