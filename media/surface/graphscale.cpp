// The pixel operations that scale or blur: nearest-neighbour and bilinear
// stretches, area resampling and box blurs.
//
// Each clips its destination against the destination surface and computes
// the source positions of the pixels that remain exactly as for the whole
// rectangle; a source position that falls outside the source surface (a
// caller's rectangle reaching past it) is clamped to its nearest edge pixel.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "interfaces/isurface.h"
#include "media/surface/graph.h"
#include "media/surface/pixelspan.h"

namespace graph {
namespace {

// Float parameters far outside any surface are held where integer
// arithmetic on them stays exact.
constexpr float kFloatLimit = 1073741824.0f;  // 2^30

int64_t TruncToInt(float v) {
  if (std::isnan(v))
    return 0;
  return static_cast<int64_t>(std::trunc(std::clamp(v, -kFloatLimit, kFloatLimit)));
}

// 16.16 fixed point: whole part and fraction each truncated toward zero.
int64_t Fix(float v) {
  if (std::isnan(v))
    return 0;
  v = std::clamp(v, -kFloatLimit, kFloatLimit);
  const float whole = std::trunc(v);
  return static_cast<int64_t>(whole) * 65536 + static_cast<int64_t>(std::trunc((v - whole) * 65536.0f));
}

int32_t ClampIndex(int64_t v, int32_t limit) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, limit - 1)); }

// The sample index of (start + index * step) in 16.16, clamped to [0, limit):
// the product is formed in 128 bits, since a far-off destination start
// makes the index large.
int32_t FixedSample(int64_t start, int64_t index, int64_t step, int32_t limit) {
  const __int128 position = static_cast<__int128>(start) + static_cast<__int128>(index) * step;
  const __int128 sample = position >> 16;
  return static_cast<int32_t>(sample < 0 ? 0 : sample >= limit ? limit - 1 : sample);
}

}  // namespace

// ---- nearest neighbour --------------------------------------------------------

void CGraphImplement::Stretch(ISurface* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, ISurface* src, float sx,
                              float sy, float sw, float sh, bool wholePixels) {
  SPixels d, s;
  if (w < 1 || h < 1 || !ReadPixels(dst, d) || !ReadPixels(src, s))
    return;
  int64_t x0, x1, y0, y1;
  if (!ClipAxis(dx, w, d.width, x0, x1) || !ClipAxis(dy, h, d.height, y0, y1))
    return;

  // Source column of every remaining destination column, and row of every row.
  std::vector<int32_t> columns(static_cast<size_t>(x1 - x0));
  std::vector<int32_t> rows(static_cast<size_t>(y1 - y0));
  const bool exactEnlargement = wholePixels && TruncToInt(sx) == 0 && TruncToInt(sy) == 0 &&
                                sw == static_cast<float>(s.width) && sh == static_cast<float>(s.height) &&
                                w > s.width && h > s.height && w % s.width == 0 && h % s.height == 0;
  if (exactEnlargement) {
    // Every source pixel becomes a block of (w / width) by (h / height).
    const int32_t blockW = w / s.width;
    const int32_t blockH = h / s.height;
    for (int64_t j = x0; j < x1; ++j)
      columns[static_cast<size_t>(j - x0)] = static_cast<int32_t>(j / blockW);
    for (int64_t i = y0; i < y1; ++i)
      rows[static_cast<size_t>(i - y0)] = static_cast<int32_t>(i / blockH);
  } else {
    const int64_t stepX = Fix(sw / static_cast<float>(w));
    const int64_t stepY = Fix(sh / static_cast<float>(h));
    const int64_t startX = Fix(sx);
    const int64_t startY = Fix(sy);
    for (int64_t j = x0; j < x1; ++j)
      columns[static_cast<size_t>(j - x0)] = FixedSample(startX, j, stepX, s.width);
    for (int64_t i = y0; i < y1; ++i)
      rows[static_cast<size_t>(i - y0)] = FixedSample(startY, i, stepY, s.height);
  }

  for (size_t i = 0; i < rows.size(); ++i) {
    uint8_t* out = d.At(dx + x0, dy + y0 + static_cast<int64_t>(i));
    const uint8_t* in = s.At(0, rows[i]);
    if (wholePixels) {
      for (size_t j = 0; j < columns.size(); ++j, out += 4)
        std::memcpy(out, in + 4 * static_cast<ptrdiff_t>(columns[j]), 4);
    } else {
      for (size_t j = 0; j < columns.size(); ++j, out += 4)
        std::memcpy(out, in + 4 * static_cast<ptrdiff_t>(columns[j]), 3);
    }
  }
}

// ---- bilinear -----------------------------------------------------------------

namespace {

// One axis of the bilinear stretch: for each destination index the first
// sample, the second sample (the same one at the edges) and the weight of
// the second in 1/256.
struct SBilinearTap {
  int32_t first;
  int32_t second;
  int32_t weight;
};

std::vector<SBilinearTap> BilinearTaps(int64_t begin, int64_t end, int64_t outLength, int64_t start, int64_t length,
                                       int64_t fraction, int32_t surfaceLimit) {
  std::vector<SBilinearTap> taps;
  taps.reserve(static_cast<size_t>(end - begin));
  for (int64_t i = begin; i < end; ++i) {
    // Sizes are held below 2^30, so the 128-bit quotient fits 64 bits.
    const int64_t position =
        fraction + static_cast<int64_t>(static_cast<__int128>(i) * length * 256 / static_cast<__int128>(outLength));
    int64_t first = position >> 8;
    int64_t second = first + 1;
    if (first < 0) {
      first = second = 0;
    } else if (first >= length - 1) {
      first = second = length - 1;
    }
    taps.push_back(SBilinearTap{ClampIndex(start + first, surfaceLimit), ClampIndex(start + second, surfaceLimit),
                                static_cast<int32_t>(position & 255)});
  }
  return taps;
}

}  // namespace

void CGraphImplement::StretchPixelsBilinear(ISurface* dst, float dx, float dy, float dw, float dh, ISurface* src,
                                            float sx, float sy, float sw, float sh) {
  SPixels d, s;
  if (!ReadPixels(dst, d) || !ReadPixels(src, s))
    return;
  const int64_t outX = TruncToInt(dx), outY = TruncToInt(dy);
  const int64_t outW = TruncToInt(dw), outH = TruncToInt(dh);
  const int64_t inX = TruncToInt(sx), inY = TruncToInt(sy);
  const int64_t inW = TruncToInt(sw), inH = TruncToInt(sh);
  if (outW < 1 || outH < 1 || inW < 1 || inH < 1)
    return;
  int64_t x0, x1, y0, y1;
  if (!ClipAxis(outX, outW, d.width, x0, x1) || !ClipAxis(outY, outH, d.height, y0, y1))
    return;
  const int64_t fractionX = TruncToInt((sx - std::trunc(sx)) * 256.0f);
  const int64_t fractionY = TruncToInt((sy - std::trunc(sy)) * 256.0f);
  const std::vector<SBilinearTap> columns = BilinearTaps(x0, x1, outW, inX, inW, fractionX, s.width);
  const std::vector<SBilinearTap> rows = BilinearTaps(y0, y1, outH, inY, inH, fractionY, s.height);

  for (size_t i = 0; i < rows.size(); ++i) {
    const uint8_t* top = s.At(0, rows[i].first);
    const uint8_t* bottom = s.At(0, rows[i].second);
    const int32_t ty = rows[i].weight;
    uint8_t* out = d.At(outX + x0, outY + y0 + static_cast<int64_t>(i));
    for (const SBilinearTap& column : columns) {
      const uint8_t* a = top + 4 * static_cast<ptrdiff_t>(column.first);
      const uint8_t* b = top + 4 * static_cast<ptrdiff_t>(column.second);
      const uint8_t* c = bottom + 4 * static_cast<ptrdiff_t>(column.first);
      const uint8_t* e = bottom + 4 * static_cast<ptrdiff_t>(column.second);
      const int32_t tx = column.weight;
      for (int n = 0; n < 4; ++n) {
        const int32_t upper = a[n] + (((b[n] - a[n]) * tx) >> 8);
        const int32_t lower = c[n] + (((e[n] - c[n]) * tx) >> 8);
        out[n] = static_cast<uint8_t>(upper + (((lower - upper) * ty) >> 8));
      }
      out += 4;
    }
  }
}

// ---- area resampling ------------------------------------------------------------

namespace {

// The source samples of one destination index: (source index, overlap).
struct SAreaTap {
  int32_t source;
  int64_t weight;
};

int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// Destination index i covers [i * in, (i + 1) * in) and source index t
// covers [t * out, (t + 1) * out), both in units of 1 / (in * out); the
// weight is the length of their overlap, and only sources of positive
// overlap are listed.  Source index t reads surface position start + t;
// the indices before the surface all read its first position and those
// beyond it its last, each group as one tap, so a rectangle reaching far
// past the surface costs no more than the surface itself.
void AreaTaps(int64_t begin, int64_t end, int64_t out, int64_t start, int64_t in, int32_t surfaceLimit,
              std::vector<size_t>& offsets, std::vector<SAreaTap>& taps) {
  const int64_t firstInside = std::clamp<int64_t>(-start, 0, in);
  const int64_t endInside = std::clamp<int64_t>(surfaceLimit - start, firstInside, in);
  offsets.assign(1, 0);
  taps.clear();
  auto add = [&taps](int64_t position, int64_t weight) {
    if (weight > 0)
      taps.push_back(SAreaTap{static_cast<int32_t>(position), weight});
  };
  for (int64_t i = begin; i < end; ++i) {
    const int64_t low = i * in;
    const int64_t high = low + in;
    add(0, Overlap(low, high, 0, firstInside * out));
    for (int64_t t = std::max(firstInside, low / out); t < endInside && t <= high / out; ++t)
      add(start + t, Overlap(low, high, t * out, (t + 1) * out));
    add(surfaceLimit - 1, Overlap(low, high, endInside * out, in * out));
    offsets.push_back(taps.size());
  }
}

// Sums stay exact in 64 bits while the source area is below this.
constexpr int64_t kMaxArea = int64_t{1} << 40;

// floor(n / d) for 0 <= n < 2^32 as one multiplication: with l = ceil(log2 d)
// and m = ceil(2^(32 + l) / d), floor(n / d) = (n * m) >> (32 + l), and
// n * m stays below 2^64.
struct SDivider {
  explicit SDivider(uint32_t d) {
    while ((uint64_t{1} << shift) < d)
      ++shift;
    multiplier = ((uint64_t{1} << (32 + shift)) + d - 1) / d;
  }
  uint32_t operator()(uint32_t n) const { return static_cast<uint32_t>((n * multiplier) >> (32 + shift)); }

  uint64_t multiplier = 0;
  int shift = 0;
};

struct SAreaPass {
  uint8_t* out;  // the first destination pixel that remains after clipping
  ptrdiff_t outPitch;
  const SPixels& source;
  const std::vector<size_t>& columnOffsets;
  const std::vector<size_t>& rowOffsets;
  const std::vector<SAreaTap>& columns;
  const std::vector<SAreaTap>& rows;
  int64_t area;
  int bytes;
  SDivider divider;  // by area, when it fits 32 bits
};

int64_t DivideByArea(int32_t sum, const SAreaPass& pass) { return pass.divider(static_cast<uint32_t>(sum)); }
int64_t DivideByArea(int64_t sum, const SAreaPass& pass) { return sum / pass.area; }

// The filter is separable: each destination row first sums its weighted
// source rows into one line per source column, then each destination pixel
// sums its weighted columns of that line.  The integer sums are those of
// the per-pixel formula, so the results are the same.  Sum is wide enough
// for area * 255.
template <class Sum>
void ResampleAreaRows(const SAreaPass& pass) {
  if (pass.columns.empty())
    return;
  int32_t first = pass.columns.front().source, last = first;
  for (const SAreaTap& tap : pass.columns) {
    first = std::min(first, tap.source);
    last = std::max(last, tap.source);
  }
  const size_t lineLength = static_cast<size_t>(last - first + 1) * 4;
  std::vector<Sum> line(lineLength);
  for (size_t i = 0; i + 1 < pass.rowOffsets.size(); ++i) {
    std::fill(line.begin(), line.end(), Sum{0});
    for (size_t r = pass.rowOffsets[i]; r < pass.rowOffsets[i + 1]; ++r) {
      const uint8_t* in = pass.source.At(first, pass.rows[r].source);
      const Sum weight = static_cast<Sum>(pass.rows[r].weight);
      for (size_t k = 0; k < lineLength; ++k)
        line[k] += weight * in[k];
    }
    uint8_t* out = pass.out + static_cast<ptrdiff_t>(i) * pass.outPitch;
    for (size_t j = 0; j + 1 < pass.columnOffsets.size(); ++j, out += 4) {
      Sum sum[4] = {0, 0, 0, 0};
      for (size_t c = pass.columnOffsets[j]; c < pass.columnOffsets[j + 1]; ++c) {
        const Sum* column = &line[static_cast<size_t>(pass.columns[c].source - first) * 4];
        const Sum weight = static_cast<Sum>(pass.columns[c].weight);
        for (int n = 0; n < 4; ++n)
          sum[n] += weight * column[n];
      }
      for (int n = 0; n < pass.bytes; ++n)
        out[n] = static_cast<uint8_t>(DivideByArea(sum[n], pass));
    }
  }
}

}  // namespace

void CGraphImplement::ResampleArea(ISurface* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, ISurface* src,
                                   int32_t sx, int32_t sy, int32_t sw, int32_t sh, int bytes) {
  SPixels d, s;
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1 || int64_t{sw} * sh > kMaxArea || !ReadPixels(dst, d) || !ReadPixels(src, s))
    return;
  int64_t x0, x1, y0, y1;
  if (!ClipAxis(dx, dw, d.width, x0, x1) || !ClipAxis(dy, dh, d.height, y0, y1))
    return;
  std::vector<size_t> columnOffsets, rowOffsets;
  std::vector<SAreaTap> columns, rows;
  AreaTaps(x0, x1, dw, sx, sw, s.width, columnOffsets, columns);
  AreaTaps(y0, y1, dh, sy, sh, s.height, rowOffsets, rows);
  SAreaPass pass{d.At(dx + x0, dy + y0),
                 d.pitch,
                 s,
                 columnOffsets,
                 rowOffsets,
                 columns,
                 rows,
                 int64_t{sw} * sh,
                 bytes,
                 SDivider(static_cast<uint32_t>(std::min<int64_t>(int64_t{sw} * sh, int64_t{1} << 24)))};
  // The weighted sum of one destination pixel is at most the area * 255.
  if (pass.area * 255 <= INT32_MAX)
    ResampleAreaRows<int32_t>(pass);
  else
    ResampleAreaRows<int64_t>(pass);
}

// ---- box blur -------------------------------------------------------------------

namespace {

// Divide tables above this many entries are replaced by plain divisions
// (only radii of thousands of pixels reach it).
constexpr int64_t kMaxDivideTable = 1 << 20;

}  // namespace

void CGraphImplement::Blur(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                           int32_t h, int32_t r, bool vertical) {
  SSpanPair pair;
  if (!ClipPair(dst, dx, dy, src, sx, sy, w, h, pair))
    return;
  const int32_t length = vertical ? pair.dst.h : pair.dst.w;
  const int32_t lines = vertical ? pair.dst.w : pair.dst.h;
  // Steps between neighbours along a line and between lines.
  const ptrdiff_t dAlong = vertical ? pair.dst.pitch : 4;
  const ptrdiff_t dAcross = vertical ? 4 : pair.dst.pitch;
  const ptrdiff_t sAlong = vertical ? pair.srcPitch : 4;
  const ptrdiff_t sAcross = vertical ? 4 : pair.srcPitch;

  int64_t radius = r;
  if (radius < 1)
    radius = 1;
  else if (radius >= length / 2)
    radius = length / 2 - 1;
  // A line of one pixel would get radius -1: it keeps its pixel instead.
  radius = std::max<int64_t>(radius, 0);
  const int64_t window = 2 * radius + 1;

  std::vector<uint8_t> divide;
  const int64_t tableSize = 510 * radius + 256;
  if (tableSize <= kMaxDivideTable) {
    divide.resize(static_cast<size_t>(tableSize));
    for (int64_t i = 0; i < tableSize; ++i)
      divide[static_cast<size_t>(i)] = static_cast<uint8_t>(i / window);
  }

  // Each line is read into a buffer first, so the sliding total never sees
  // pixels the line itself has written.
  std::vector<uint8_t> line(static_cast<size_t>(length) * 3);
  const int64_t last = length - 1;
  for (int32_t l = 0; l < lines; ++l) {
    const uint8_t* in = pair.src + l * sAcross;
    for (int32_t p = 0; p < length; ++p, in += sAlong)
      std::memcpy(&line[static_cast<size_t>(p) * 3], in, 3);
    auto at = [&line, last](int64_t q, int k) {
      return line[static_cast<size_t>(std::clamp<int64_t>(q, 0, last)) * 3 + k];
    };

    int64_t sum[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      for (int64_t q = -radius; q <= radius; ++q)
        sum[k] += at(q, k);
    }
    uint8_t* out = pair.dst.first + l * dAcross;
    for (int64_t p = 0; p <= last; ++p, out += dAlong) {
      for (int k = 0; k < 3; ++k) {
        out[k] = divide.empty() ? static_cast<uint8_t>(sum[k] / window) : divide[static_cast<size_t>(sum[k])];
        sum[k] += at(p + radius + 1, k) - at(p - radius, k);
      }
    }
  }
}

}  // namespace graph
