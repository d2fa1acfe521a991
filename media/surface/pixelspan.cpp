// Clipping of the pixel operations' rectangles.
#include "media/surface/pixelspan.h"

#include <algorithm>

#include "interfaces/isurface.h"

namespace graph {
namespace {

// One axis of a pair: destination index i in [0, length) maps to destination
// position d + i and to source position s + i, or s + length - 1 - i when
// reversed.  Narrows [first, end) to the indices valid on both sides.
bool ClipPairAxis(int64_t d, int64_t s, int64_t length, int64_t dLimit, int64_t sLimit, EAxisOrder order,
                  int64_t& first, int64_t& end) {
  first = std::max<int64_t>(0, -d);
  end = std::min<int64_t>(length, dLimit - d);
  if (order == EAxisOrder::kSame) {
    first = std::max(first, -s);
    end = std::min(end, sLimit - s);
  } else {
    // 0 <= s + length - 1 - i < sLimit
    first = std::max(first, s + length - sLimit);
    end = std::min(end, s + length);
  }
  return first < end;
}

}  // namespace

bool ReadPixels(ISurface* surface, SPixels& out) {
  if (!surface || surface->GetBitsPerPixel() != 32)
    return false;
  const int32_t width = surface->GetWidth();
  const int32_t height = surface->GetHeight();
  const int32_t pitch = surface->GetPitch();
  if (width < 1 || height < 1 || int64_t{pitch} < int64_t{width} * 4)
    return false;
  uint8_t* origin = surface->GetPixelAddress(0, 0);
  if (!origin)
    return false;
  out = SPixels{origin, pitch, width, height};
  return true;
}

bool ClipAxis(int64_t start, int64_t length, int64_t limit, int64_t& first, int64_t& end) {
  first = std::max<int64_t>(0, -start);
  end = std::min<int64_t>(length, limit - start);
  return first < end;
}

bool ClipOne(ISurface* surface, int32_t x, int32_t y, int32_t w, int32_t h, SSpan& out) {
  SPixels pixels;
  if (w < 1 || h < 1 || !ReadPixels(surface, pixels))
    return false;
  int64_t x0, x1, y0, y1;
  if (!ClipAxis(x, w, pixels.width, x0, x1) || !ClipAxis(y, h, pixels.height, y0, y1))
    return false;
  out.first = pixels.At(x + x0, y + y0);
  out.pitch = pixels.pitch;
  out.w = static_cast<int32_t>(x1 - x0);
  out.h = static_cast<int32_t>(y1 - y0);
  return true;
}

bool ClipPair(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
              SSpanPair& out, EAxisOrder columns, EAxisOrder rows) {
  SPixels d, s;
  if (w < 1 || h < 1 || !ReadPixels(dst, d) || !ReadPixels(src, s))
    return false;
  int64_t x0, x1, y0, y1;
  if (!ClipPairAxis(dx, sx, w, d.width, s.width, columns, x0, x1) ||
      !ClipPairAxis(dy, sy, h, d.height, s.height, rows, y0, y1))
    return false;
  // The clipped source span's first column and row: for a reversed axis the
  // indices [first, end) read source positions s + length - end ...
  // s + length - 1 - first.
  const int64_t srcX = columns == EAxisOrder::kSame ? sx + x0 : sx + (w - x1);
  const int64_t srcY = rows == EAxisOrder::kSame ? sy + y0 : sy + (h - y1);
  out.dst.first = d.At(dx + x0, dy + y0);
  out.dst.pitch = d.pitch;
  out.dst.w = static_cast<int32_t>(x1 - x0);
  out.dst.h = static_cast<int32_t>(y1 - y0);
  out.src = s.At(srcX, srcY);
  out.srcPitch = s.pitch;
  return true;
}

}  // namespace graph
