// Clipping of the pixel operations' rectangles.
//
// The operations take rectangles from their callers unchecked; these helpers
// cut each rectangle down to what lies inside every surface it touches and
// hand the kernels plain row pointers.  A kernel given a span may touch
// exactly its w * 4 bytes in each of its h rows and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

class ISurface;

namespace graph {

// A 32-bit surface as the operations see it.
struct SPixels {
  uint8_t* origin = nullptr;  // pixel (0, 0)
  ptrdiff_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;

  uint8_t* At(int64_t x, int64_t y) const { return origin + x * 4 + y * pitch; }
};

// False for a null surface, one that is not 32 bits deep, has no pixels, or
// whose rows would overlap.
bool ReadPixels(ISurface* surface, SPixels& out);

// One rectangle inside one surface.
struct SSpan {
  uint8_t* first = nullptr;  // the rectangle's top-left pixel
  ptrdiff_t pitch = 0;
  int32_t w = 0;
  int32_t h = 0;
};

// Two rectangles of one size, each inside its surface.  For a mirrored or
// flipped pair the kernel still reverses within the span: the clip keeps
// the pixel correspondence, so dst (j, i) takes src (w - 1 - j, i) or
// (j, h - 1 - i) of the clipped spans.
struct SSpanPair {
  SSpan dst;
  const uint8_t* src = nullptr;
  ptrdiff_t srcPitch = 0;
};

enum class EAxisOrder { kSame, kReversed };

// False when nothing of the rectangle remains.
bool ClipOne(ISurface* surface, int32_t x, int32_t y, int32_t w, int32_t h, SSpan& out);
bool ClipPair(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
              SSpanPair& out, EAxisOrder columns = EAxisOrder::kSame, EAxisOrder rows = EAxisOrder::kSame);

// Cuts the index range [0, length) of a destination axis down to the indices
// i for which start + i lies in [0, limit).  False when none remains.
bool ClipAxis(int64_t start, int64_t length, int64_t limit, int64_t& first, int64_t& end);

}  // namespace graph
