// The pixel operations against their formulas.
//
// Every operation runs on tight surfaces (rows exactly width * 4 bytes apart,
// no spare bytes, one heap block each, so the sanitizer sees any stray
// access) and on a plain model image that a straightforward per-pixel
// reference updates.  The reference writes a destination pixel only where it
// and its source lie inside their images; the whole surface must then equal
// the model, which also shows that nothing outside the rectangle changed.
#include "media/surface/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "interfaces/isurface.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/graphkernels.h"
#include "media/surface/surface.h"

namespace {

// ---- surfaces -----------------------------------------------------------------

class CTightSurface final : public common::UncountedInterface<ISurface> {
public:
  // The block holds exactly width * height * 4 bytes and is left uninitialised until Randomise
  // fills it. The size is computed in size_t, so the product cannot overflow int.
  CTightSurface(int32_t width, int32_t height, bool alpha)
      : m_width(width), m_height(height), m_alpha(alpha), m_bytes(new uint8_t[size_t(width) * height * 4]) {}

  // Uses no bounds check, so any address an operation forms outside the image falls outside the
  // heap block. The y * width product is taken in ptrdiff_t. For example, (2, 1) on a width of 23
  // gives (2 + 23) * 4 = 100.
  uint8_t* GetPixelAddress(int32_t x, int32_t y) override { return m_bytes.get() + (x + ptrdiff_t(y) * m_width) * 4; }
  // There is no auxiliary plane: the address is null and the pitch is 0.
  uint8_t* GetAuxPixelAddress(int32_t, int32_t) override { return nullptr; }
  int32_t GetWidth() override { return m_width; }
  int32_t GetHeight() override { return m_height; }
  int32_t GetBitsPerPixel() override { return 32; }
  // The pitch equals the row's pixel bytes, so stepping by the pitch lands on the next row's first
  // pixel.
  int32_t GetPitch() override { return m_width * 4; }
  int32_t GetAuxPitch() override { return 0; }
  bool HasColour() override { return true; }
  // Reports the constructor flag. The test's destination takes it from the form, and the source
  // always has alpha.
  bool HasAlpha() override { return m_alpha; }

  // Bytes and Size expose the whole block to Randomise and Snapshot.
  uint8_t* Bytes() { return m_bytes.get(); }
  size_t Size() const { return size_t(m_width) * m_height * 4; }

private:
  int32_t m_width, m_height;
  bool m_alpha;
  std::unique_ptr<uint8_t[]> m_bytes;
};

// The model: the same pixels in a vector.
struct SImage {
  // px is row-major, w * h * 4 bytes, the same layout as CTightSurface, so a snapshot is a plain
  // byte copy.
  int32_t w = 0, h = 0;
  std::vector<uint8_t> px;

  // Takes int64 coordinates, so callers can pass offsets built from INT_MIN or INT_MAX without
  // overflow.
  bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  // Has no bounds check: callers test Inside first or clip their loops.
  uint8_t* At(int64_t x, int64_t y) { return &px[size_t((y * w + x) * 4)]; }
  const uint8_t* At(int64_t x, int64_t y) const { return &px[size_t((y * w + x) * 4)]; }
};

// Used for the model's starting state, for the source the reference reads, and for the result that
// is compared.
SImage Snapshot(CTightSurface& surface) {
  SImage image{surface.GetWidth(), surface.GetHeight(), {}};
  image.px.assign(surface.Bytes(), surface.Bytes() + surface.Size());
  return image;
}

void Randomise(CTightSurface& surface, std::mt19937& random) {
  // Each byte takes the low 8 bits of a draw. Then the alpha byte of every fifth pixel (i = 3, 23,
  // 43, …) alternates between 255 and 0, since i / 20 is 0, 1, 2, ….
  for (size_t i = 0; i < surface.Size(); ++i)
    surface.Bytes()[i] = uint8_t(random());
  // Some fully transparent and fully opaque pixels, the alpha blends' edges.
  for (size_t i = 3; i < surface.Size(); i += 4 * 5)
    surface.Bytes()[i] = (i / 20) % 2 ? 0 : 255;
}

// Truncating product scaled to 0..255, so T(255, x) is x and T(0, x) is 0; for example T(77, 200)
// is 15400 / 255, which is 60.
int T(int a, int b) { return a * b / 255; }

// ---- the reference ----------------------------------------------------------------

struct SGraphCall {
  // Holds the destination corner, the source corner, and the width and height. Width and height
  // may be zero or negative, which makes every reference loop empty.
  int32_t dx, dy, sx, sy, w, h;
};

// kMirror reverses the columns inside the rectangle, and kFlip reverses its rows.
enum class EMap { kSame, kMirror, kFlip };

// Applies f to every pixel pair of the rectangle that lies inside both images.
void ForPairs(SImage& d, const SImage& s, const SGraphCall& c, EMap map,
              const std::function<void(uint8_t*, const uint8_t*)>& f) {
  // Clips the columns to the destination only. For example, dx = -3, w = 9 and d.w = 23 give j0 =
  // 3 and j1 = 9, which covers destination columns 0 to 5. Negating in int64 keeps INT_MIN from
  // overflowing, and w <= 0 gives no columns.
  const int64_t j0 = std::max<int64_t>(0, -int64_t(c.dx)), j1 = std::min<int64_t>(c.w, int64_t(d.w) - c.dx);
  const int64_t i0 = std::max<int64_t>(0, -int64_t(c.dy)), i1 = std::min<int64_t>(c.h, int64_t(d.h) - c.dy);
  for (int64_t i = i0; i < i1; ++i) {
    for (int64_t j = j0; j < j1; ++j) {
      // With mirroring, the first destination column reads the rectangle's last source column: sx
      // = 0 and w = 5 map j = 0 to column 4.
      const int64_t x = map == EMap::kMirror ? int64_t(c.sx) + c.w - 1 - j : int64_t(c.sx) + j;
      const int64_t y = map == EMap::kFlip ? int64_t(c.sy) + c.h - 1 - i : int64_t(c.sy) + i;
      // The source is tested per pair, not by range, because the mirror and flip mappings reverse
      // the order. Pairs whose source lies outside leave the model pixel unchanged.
      if (s.Inside(x, y))
        f(d.At(c.dx + j, c.dy + i), s.At(x, y));
    }
  }
}

// Applies the same destination clipping as ForPairs, with no source, for the fill operations.
void ForPixels(SImage& d, const SGraphCall& c, const std::function<void(uint8_t*)>& f) {
  for (int64_t i = std::max<int64_t>(0, -int64_t(c.dy)); i < std::min<int64_t>(c.h, int64_t(d.h) - c.dy); ++i) {
    for (int64_t j = std::max<int64_t>(0, -int64_t(c.dx)); j < std::min<int64_t>(c.w, int64_t(d.w) - c.dx); ++j)
      f(d.At(c.dx + j, c.dy + i));
  }
}

// Box blur of the part of each line that lies inside both images.
void BlurReference(SImage& d, const SImage& s, const SGraphCall& c, int32_t r, bool vertical) {
  SImage source = s;  // the operation reads before it writes
  // The span p0 to p1 along each line lies inside the rectangle, the destination and the source at
  // once. For example, horizontally with dx = -7, sx = 3, w = 40, d.w = 23 and s.w = 13: p0 =
  // max(0, 7, -3) = 7, p1 = min(40, 30, 10) = 10, so L = 3.
  const int64_t dLimit = vertical ? d.h : d.w, sLimit = vertical ? s.h : s.w;
  const int64_t dStart = vertical ? c.dy : c.dx, sStart = vertical ? c.sy : c.sx;
  const int64_t length = vertical ? c.h : c.w;
  const int64_t p0 = std::max<int64_t>({0, -dStart, -sStart});
  const int64_t p1 = std::min<int64_t>({length, dLimit - dStart, sLimit - sStart});
  if (p0 >= p1)
    return;
  const int64_t L = p1 - p0;
  // A radius below 1 becomes 1, and one at least L / 2 becomes L / 2 - 1. For L = 3, r = 0 gives 1
  // but r = 1 gives 0. For L = 23, r = 50 gives 10. For L = 1 the result -1 is raised to 0 on the
  // next line.
  int64_t radius = r < 1 ? 1 : (r >= L / 2 ? L / 2 - 1 : r);
  radius = std::max<int64_t>(radius, 0);
  const int64_t acrossLength = vertical ? c.w : c.h, dAcross0 = vertical ? c.dx : c.dy;
  // Lines across are clipped to the destination here; the source side is checked per line below.
  const int64_t lineEnd = std::min<int64_t>(acrossLength, (vertical ? d.w : d.h) - dAcross0);
  for (int64_t line = std::max<int64_t>(0, -dAcross0); line < lineEnd; ++line) {
    const int64_t dAcross = dAcross0 + line, sAcross = (vertical ? c.sx : c.sy) + line;
    auto dPos = [&](int64_t p) { return vertical ? d.At(dAcross, dStart + p) : d.At(dStart + p, dAcross); };
    auto sPos = [&](int64_t p) { return vertical ? source.At(sAcross, sStart + p) : source.At(sStart + p, sAcross); };
    const bool inside = vertical ? (dAcross >= 0 && dAcross < d.w && sAcross >= 0 && sAcross < s.w)
                                 : (dAcross >= 0 && dAcross < d.h && sAcross >= 0 && sAcross < s.h);
    if (!inside)
      continue;
    // Each output averages 2 * radius + 1 taps. Taps beyond the span repeat its end pixel through
    // the clamp, and the division truncates. Only the three colour bytes change; alpha is left as
    // it was.
    for (int64_t p = p0; p < p1; ++p) {
      for (int k = 0; k < 3; ++k) {
        int64_t sum = 0;
        for (int64_t q = p - radius; q <= p + radius; ++q)
          sum += sPos(std::clamp(q, p0, p1 - 1))[k];
        dPos(p)[k] = uint8_t(sum / (2 * radius + 1));
      }
    }
  }
}

// Converts to 16.16 fixed point, truncating the whole part and the fraction toward zero
// separately. For example, 1.75 gives 65536 + 49152 = 114688, and -0.75 gives -49152.
int64_t Fix(float v) {
  const float whole = std::trunc(v);
  return int64_t(whole) * 65536 + int64_t(std::trunc((v - whole) * 65536.0f));
}

// The destination rectangle is whole pixels, while the source rectangle is in floats.
struct SStretch {
  int32_t dx, dy, w, h;
  float sx, sy, sw, sh;
};

// The whole-pixel form copies all four bytes; the colour form copies three and keeps the
// destination alpha.
void StretchReference(SImage& d, const SImage& s, const SStretch& c, bool wholePixels) {
  const int bytes = wholePixels ? 4 : 3;
  if (c.w < 1 || c.h < 1)
    return;
  // When the whole source is enlarged by exact integer factors, each source pixel becomes a bw by
  // bh block. For example, a 13 x 11 source into 26 x 22 gives 2 x 2 blocks.
  if (wholePixels && int(c.sx) == 0 && int(c.sy) == 0 && c.sw == float(s.w) && c.sh == float(s.h) && c.w > s.w &&
      c.h > s.h && c.w % s.w == 0 && c.h % s.h == 0) {
    const int bw = c.w / s.w, bh = c.h / s.h;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x)
        for (int i = 0; i < bh; ++i)
          for (int j = 0; j < bw; ++j)
            if (d.Inside(int64_t(c.dx) + x * bw + j, int64_t(c.dy) + y * bh + i))
              std::memcpy(d.At(c.dx + x * bw + j, c.dy + y * bh + i), s.At(x, y), 4);
    return;
  }
  // Source distance per destination pixel in 16.16. For example, sw = 7 over w = 10 gives Fix(0.7)
  // = 45875.
  const int64_t stepX = Fix(c.sw / float(c.w)), stepY = Fix(c.sh / float(c.h));
  int64_t y = Fix(c.sy);
  for (int i = 0; i < c.h; ++i, y += stepY) {
    // Clamping keeps rows before or past the source on its edge rows, so every destination pixel
    // inside the image receives some source pixel; only the destination is clipped.
    const int64_t row = std::clamp<int64_t>(y >> 16, 0, s.h - 1);
    int64_t x = Fix(c.sx);
    for (int j = 0; j < c.w; ++j, x += stepX) {
      const int64_t column = std::clamp<int64_t>(x >> 16, 0, s.w - 1);
      if (d.Inside(int64_t(c.dx) + j, int64_t(c.dy) + i))
        std::memcpy(d.At(c.dx + j, c.dy + i), s.At(column, row), size_t(bytes));
    }
  }
}

// All arguments are truncated to int. For example, dx = -3 with +0.9 gives -2.1, so DX = -2. Only
// the source corner keeps its fraction, as fx and fy.
void BilinearReference(SImage& d, const SImage& s, float fdx, float fdy, float fdw, float fdh, float fsx, float fsy,
                       float fsw, float fsh) {
  const int DX = int(fdx), DY = int(fdy), W = int(fdw), H = int(fdh);
  const int SX = int(fsx), SY = int(fsy), SW = int(fsw), SH = int(fsh);
  if (W < 1 || H < 1 || SW < 1 || SH < 1)
    return;
  // The fraction is in 1/256 of a pixel. For example, fsx = -0.6 gives int(-153.6) = -153, which
  // puts early positions before the source start.
  const int fx = int((fsx - std::trunc(fsx)) * 256.0f), fy = int((fsy - std::trunc(fsy)) * 256.0f);
  // Splits a position held in 1/256 of a pixel into a pixel and its right or lower neighbour.
  // Before the start, both become 0, and from length - 1 on, both become the last pixel, so
  // nothing is interpolated past the rectangle's edges.
  auto tap = [](int position, int length, int& first, int& second) {
    first = position >> 8;
    second = first + 1;
    if (first < 0)
      first = second = 0;
    else if (first >= length - 1)
      first = second = length - 1;
  };
  for (int i = 0; i < H; ++i) {
    // The product i * SH * 256 is formed in int64 before the division by H.
    const int yy = fy + int(int64_t(i) * SH * 256 / H);
    int r0, r1;
    tap(yy, SH, r0, r1);
    for (int j = 0; j < W; ++j) {
      if (!d.Inside(int64_t(DX) + j, int64_t(DY) + i))
        continue;
      const int xx = fx + int(int64_t(j) * SW * 256 / W);
      int c0, c1;
      tap(xx, SW, c0, c1);
      // Clamps into the whole source image, so rectangle parts hanging off the source repeat its
      // edge pixels.
      auto px = [&](int x, int y) { return s.At(std::clamp(SX + x, 0, s.w - 1), std::clamp(SY + y, 0, s.h - 1)); };
      const uint8_t *a = px(c0, r0), *b = px(c1, r0), *c = px(c0, r1), *e = px(c1, r1);
      // The low 8 bits are the weights. For example, a = 100, b = 200 and tx = 64 give top = 100 +
      // (100 * 64 >> 8) = 125. All four bytes, alpha included, are interpolated.
      const int tx = xx & 255, ty = yy & 255;
      for (int n = 0; n < 4; ++n) {
        const int top = a[n] + (((b[n] - a[n]) * tx) >> 8);
        const int bottom = c[n] + (((e[n] - c[n]) * tx) >> 8);
        d.At(DX + j, DY + i)[n] = uint8_t(top + (((bottom - top) * ty) >> 8));
      }
    }
  }
}

// Area averaging on a common scale of sw * dw units: destination pixel i spans [i * sw, (i + 1) *
// sw) and source pixel u spans [u * dw, (u + 1) * dw). The horizontal weights of one pixel sum to
// sw and the vertical ones to sh. For example, dw = 3 and sw = 2 make pixel 0 a copy of source 0,
// and pixel 1 half source 0 and half source 1.
void AreaReference(SImage& d, const SImage& s, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                   int bytes) {
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1)
    return;
  auto overlap = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
  };
  for (int j = 0; j < dh; ++j) {
    for (int i = 0; i < dw; ++i) {
      if (!d.Inside(int64_t(dx) + i, int64_t(dy) + j))
        continue;
      int64_t sum[4] = {};
      for (int t = 0; t < sh; ++t) {
        const int64_t wy = overlap(int64_t(j) * sh, int64_t(j + 1) * sh, int64_t(t) * dh, int64_t(t + 1) * dh);
        // The `&& wy` test skips source rows with no vertical overlap.
        for (int u = 0; u < sw && wy; ++u) {
          const int64_t wx = overlap(int64_t(i) * sw, int64_t(i + 1) * sw, int64_t(u) * dw, int64_t(u + 1) * dw);
          // Rectangle parts outside the source read its nearest edge pixel.
          const uint8_t* p = s.At(std::clamp(sx + u, 0, s.w - 1), std::clamp(sy + t, 0, s.h - 1));
          for (int n = 0; n < 4; ++n)
            sum[n] += wx * wy * p[n];
        }
      }
      // With bytes = 3, the destination alpha is left untouched.
      for (int n = 0; n < bytes; ++n)
        d.At(dx + i, dy + j)[n] = uint8_t(sum[n] / (int64_t(sw) * sh));
    }
  }
}

// ---- the table of operations -------------------------------------------------------

struct SOperation {
  // The test compares the name to choose the fast-form operations and prints it on a mismatch.
  const char* name;
  // Scaling operations: their references walk whole rectangles, so calls
  // with absurd sizes only run (under the sanitizer) and are not compared.
  bool scaled = false;
  // Runs the operation on the surfaces and the reference on the model.
  std::function<void(IGraph&, CTightSurface& dst, CTightSurface& src, const SGraphCall&)> run;
  // fastForm is true only for the fast path on a destination without alpha, and only for
  // CopyColour, AlphaBlend and FillColour.
  std::function<void(SImage& d, const SImage& s, const SGraphCall&, bool fastForm)> model;
};

std::vector<SOperation> Operations() {
  auto copyColour = [](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 3); };
  auto copyAlpha = [](uint8_t* d, const uint8_t* s) { d[3] = s[3]; };
  // Adds s_alpha * (s - d) >> 8 to each colour byte and leaves alpha alone. Full alpha does not
  // reach the source exactly: d = 0 and s = 255 give 254.
  auto blendGeneral = [](uint8_t* d, const uint8_t* s) {
    for (int k = 0; k < 3; ++k)
      d[k] = uint8_t(d[k] + ((s[3] * (s[k] - d[k])) >> 8));
  };
  std::vector<SOperation> ops = {
      {"CopyColour", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) { g.CopyColour(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h); },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool fast) {
         // The fast form copies all four bytes, the general form only colour.
         ForPairs(d, s, c, EMap::kSame, [=](uint8_t* dp, const uint8_t* sp) { std::memcpy(dp, sp, fast ? 4 : 3); });
       }},
      {"CopyAlpha", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) { g.CopyAlpha(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h); },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) { ForPairs(d, s, c, EMap::kSame, copyAlpha); }},
      {"CopyAlphaChannel", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) {
         // CopyAlphaChannel is checked against the same alpha-byte copy as CopyAlpha.
         g.CopyAlphaChannel(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h);
       },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) { ForPairs(d, s, c, EMap::kSame, copyAlpha); }},
      {"CopyPixels", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) { g.CopyPixels(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h); },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) {
         ForPairs(d, s, c, EMap::kSame, [](uint8_t* dp, const uint8_t* sp) { std::memcpy(dp, sp, 4); });
       }},
      {"BlendConstant", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) {
         // The constant weight pairs with 178 = 255 - 77: s = 255 over d = 0 gives T(77, 255) =
         // 77.
         g.BlendConstant(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h, 77);
       },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) {
         ForPairs(d, s, c, EMap::kSame, [](uint8_t* dp, const uint8_t* sp) {
           for (int k = 0; k < 3; ++k)
             dp[k] = uint8_t(T(77, sp[k]) + T(178, dp[k]));
         });
       }},
      {"AddColour", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) { g.AddColour(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h); },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) {
         // Each colour byte saturates at 255.
         ForPairs(d, s, c, EMap::kSame, [](uint8_t* dp, const uint8_t* sp) {
           for (int k = 0; k < 3; ++k)
             dp[k] = uint8_t(std::min(dp[k] + sp[k], 255));
         });
       }},
      {"AlphaBlend", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) { g.AlphaBlend(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h); },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool fast) {
         // The fast form halves the alpha and shifts by 7, then zeroes the alpha byte. For
         // example, alpha 255, d = 0 and s = 255 give 127 * 255 >> 7 = 253.
         if (!fast) {
           ForPairs(d, s, c, EMap::kSame, blendGeneral);
           return;
         }
         ForPairs(d, s, c, EMap::kSame, [](uint8_t* dp, const uint8_t* sp) {
           for (int k = 0; k < 3; ++k)
             dp[k] = uint8_t(dp[k] + (((sp[3] >> 1) * (sp[k] - dp[k])) >> 7));
           dp[3] = 0;
         });
       }},
      {"TintThroughAlpha", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) {
         g.TintThroughAlpha(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h, 10, 200, 255);
       },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) {
         ForPairs(d, s, c, EMap::kSame, [](uint8_t* dp, const uint8_t* sp) {
           const int colour[3] = {10, 200, 255}, a = sp[3];
           // Alpha 0 leaves the pixel, 255 writes the colour exactly, and anything else mixes
           // T(255 - a, d) + T(a, colour).
           for (int k = 0; k < 3 && a; ++k)
             dp[k] = uint8_t(a == 255 ? colour[k] : T(255 - a, dp[k]) + T(a, colour[k]));
         });
       }},
      {"AlphaBlendKeepMaxAlpha", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) {
         g.AlphaBlendKeepMaxAlpha(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h);
       },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) {
         ForPairs(d, s, c, EMap::kSame, [=](uint8_t* dp, const uint8_t* sp) {
           blendGeneral(dp, sp);
           // After the colour blend, alpha takes the larger of the two.
           dp[3] = std::max(dp[3], sp[3]);
         });
       }},
      {"MultiplyColour", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) { g.MultiplyColour(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h); },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) {
         ForPairs(d, s, c, EMap::kSame, [](uint8_t* dp, const uint8_t* sp) {
           for (int k = 0; k < 3; ++k)
             dp[k] = uint8_t(T(dp[k], sp[k]));
         });
       }},
      {"MirrorColour", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) { g.MirrorColour(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h); },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) { ForPairs(d, s, c, EMap::kMirror, copyColour); }},
      {"FlipColour", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) { g.FlipColour(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h); },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) { ForPairs(d, s, c, EMap::kFlip, copyColour); }},
      {"MirrorAlpha", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) { g.MirrorAlpha(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h); },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) { ForPairs(d, s, c, EMap::kMirror, copyAlpha); }},
      {"FlipAlpha", false,
       [](IGraph& g, auto& d, auto& s, const SGraphCall& c) { g.FlipAlpha(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h); },
       [=](SImage& d, const SImage& s, const SGraphCall& c, bool) { ForPairs(d, s, c, EMap::kFlip, copyAlpha); }},
      {"FillColour", false,
       [](IGraph& g, auto& d, auto&, const SGraphCall& c) { g.FillColour(&d, c.dx, c.dy, c.w, c.h, 1, 2, 3); },
       [=](SImage& d, const SImage&, const SGraphCall& c, bool fast) {
         // Writes colour only, except that the fast form also sets alpha to 255.
         ForPixels(d, c, [=](uint8_t* p) {
           p[0] = 1, p[1] = 2, p[2] = 3;
           if (fast)
             p[3] = 255;
         });
       }},
      {"FillAlpha", false, [](IGraph& g, auto& d, auto&, const SGraphCall& c) { g.FillAlpha(&d, c.dx, c.dy, c.w, c.h, 99); },
       [=](SImage& d, const SImage&, const SGraphCall& c, bool) { ForPixels(d, c, [](uint8_t* p) { p[3] = 99; }); }},
      {"BlendFillColour", false,
       [](IGraph& g, auto& d, auto&, const SGraphCall& c) { g.BlendFillColour(&d, c.dx, c.dy, c.w, c.h, 250, 0, 128, 60); },
       [=](SImage& d, const SImage&, const SGraphCall& c, bool) {
         // Weight 60 pairs with 195 = 255 - 60.
         ForPixels(d, c, [](uint8_t* p) {
           const int colour[3] = {250, 0, 128};
           for (int k = 0; k < 3; ++k)
             p[k] = uint8_t(T(60, colour[k]) + T(195, p[k]));
         });
       }},
      {"FillPixels", false,
       [](IGraph& g, auto& d, auto&, const SGraphCall& c) { g.FillPixels(&d, c.dx, c.dy, c.w, c.h, 9, 8, 7, 6); },
       [=](SImage& d, const SImage&, const SGraphCall& c, bool) {
         // Writes all four bytes, alpha included.
         ForPixels(d, c, [](uint8_t* p) { p[0] = 9, p[1] = 8, p[2] = 7, p[3] = 6; });
       }},
  };
  // The five radii and two directions give ten blur entries. Radius 50 is larger than any line of
  // the 23 x 17 destination, which exercises the radius clamp.
  for (int32_t radius : {0, 1, 2, 3, 50}) {
    for (bool vertical : {false, true}) {
      ops.push_back(SOperation{
          vertical ? "BlurColourVertical" : "BlurColourHorizontal", false,
          [=](IGraph& g, auto& d, auto& s, const SGraphCall& c) {
            if (vertical)
              g.BlurColourVertical(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h, radius);
            else
              g.BlurColourHorizontal(&d, c.dx, c.dy, &s, c.sx, c.sy, c.w, c.h, radius);
          },
          [=](SImage& d, const SImage& s, const SGraphCall& c, bool) { BlurReference(d, s, c, radius, vertical); }});
    }
  }
  // The scaling operations read the call's rectangle as source rectangle and
  // a destination rectangle of other sizes derived from it.
  for (bool pixels : {false, true}) {
    // The destination is c.h + 1 wide and c.w tall from a c.w x c.h source, so most calls shrink
    // one axis and enlarge the other. For example, 23 x 17 becomes 18 x 23.
    ops.push_back(SOperation{pixels ? "ResampleAreaPixels" : "ResampleAreaColour", true,
                             [=](IGraph& g, auto& d, auto& s, const SGraphCall& c) {
                               if (pixels)
                                 g.ResampleAreaPixels(&d, c.dx, c.dy, c.h + 1, c.w, &s, c.sx, c.sy, c.w, c.h);
                               else
                                 g.ResampleAreaColour(&d, c.dx, c.dy, c.h + 1, c.w, &s, c.sx, c.sy, c.w, c.h);
                             },
                             [=](SImage& d, const SImage& s, const SGraphCall& c, bool) {
                               AreaReference(d, s, c.dx, c.dy, c.h + 1, c.w, c.sx, c.sy, c.w, c.h, pixels ? 4 : 3);
                             }});
    // The source width is 0.7 * w and the height 1.6 * h, so each destination column steps 0.7 of
    // a source pixel and each row 1.6. The fractions shift the source corner by a half and by a
    // negative amount.
    for (float fraction : {0.0f, 0.5f, -0.75f}) {
      ops.push_back(
          SOperation{pixels ? "StretchPixels" : "StretchColour", true,
                     [=](IGraph& g, auto& d, auto& s, const SGraphCall& c) {
                       const float sx = float(c.sx) + fraction, sy = float(c.sy) + fraction, sw = float(c.w) * 0.7f;
                       if (pixels)
                         g.StretchPixels(&d, c.dx, c.dy, c.w, c.h, &s, sx, sy, sw, float(c.h) * 1.6f);
                       else
                         g.StretchColour(&d, c.dx, c.dy, c.w, c.h, &s, sx, sy, sw, float(c.h) * 1.6f);
                     },
                     [=](SImage& d, const SImage& s, const SGraphCall& c, bool) {
                       StretchReference(d, s,
                                        SStretch{c.dx, c.dy, c.w, c.h, float(c.sx) + fraction, float(c.sy) + fraction,
                                                 float(c.w) * 0.7f, float(c.h) * 1.6f},
                                        pixels);
                     }});
    }
  }
  // Gives a fractional destination x (+0.9) and height (+0.5), a width of 1.5 * w, source width
  // and height taken from c.h and c.w swapped, and three source-corner fractions.
  for (float fraction : {0.0f, 0.3f, -0.6f}) {
    ops.push_back(SOperation{
        "StretchPixelsBilinear", true,
        [=](IGraph& g, auto& d, auto& s, const SGraphCall& c) {
          g.StretchPixelsBilinear(&d, float(c.dx) + 0.9f, float(c.dy), float(c.w) * 1.5f, float(c.h) + 0.5f, &s,
                                  float(c.sx) + fraction, float(c.sy) + fraction, float(c.h), float(c.w));
        },
        [=](SImage& d, const SImage& s, const SGraphCall& c, bool) {
          BilinearReference(d, s, float(c.dx) + 0.9f, float(c.dy), float(c.w) * 1.5f, float(c.h) + 0.5f,
                            float(c.sx) + fraction, float(c.sy) + fraction, float(c.h), float(c.w));
        }});
  }
  return ops;
}

// Rectangles inside, across every edge, wholly outside, and absurd.
std::vector<SGraphCall> Calls(std::mt19937& random) {
  // The INT_MAX and INT_MIN entries probe overflow in the operations' clipping, and sizes 0 and -1
  // must change nothing.
  std::vector<SGraphCall> calls = {
      {0, 0, 0, 0, 23, 17},     {2, 3, 1, 1, 5, 4},       {-3, -2, 0, 0, 9, 9},         {0, 0, -4, -5, 9, 9},
      {18, 12, 0, 0, 10, 10},   {0, 0, 14, 8, 10, 10},    {-100, 0, 0, 0, 50, 5},       {30, 30, 0, 0, 5, 5},
      {0, 0, 40, 0, 5, 5},      {5, 5, 5, 5, 0, 7},       {5, 5, 5, 5, 7, -1},          {1, 1, 1, 1, 1, 1},
      {0, 0, 0, 0, INT_MAX, 3}, {INT_MIN, 0, 0, 0, 4, 4}, {0, 0, INT_MAX - 2, 0, 5, 5}, {-7, 0, 3, 0, 40, 2},
      {3, 0, -7, 0, 40, 2},     {0, -7, 0, 3, 2, 40},     {22, 16, 12, 10, 1, 1},       {1, 0, 0, 0, 3, 17},
  };
  // Positions from -12 to 30 and sizes from -2 to 30 straddle the edges of the 23 x 17 destination
  // and the 13 x 11 source.
  std::uniform_int_distribution<int32_t> pos(-12, 30), size(-2, 30);
  for (int i = 0; i < 40; ++i)
    calls.push_back(SGraphCall{pos(random), pos(random), pos(random), pos(random), size(random), size(random)});
  return calls;
}

struct SForm {
  bool fastPath;
  bool dstAlpha;
};

class GraphOperations : public testing::TestWithParam<SForm> {};

TEST_P(GraphOperations, EveryOperationMatchesItsFormulaAndStaysInsideBothSurfaces) {
  const SForm form = GetParam();
  graph::CGraphImplement graph;
  // The fast path is requested first; a processor without one skips the whole form.
  graph.SetFastPath(form.fastPath);
  if (form.fastPath && !graph::ProcessorHasFastPath())
    GTEST_SKIP() << "no fast path on this processor";
  // Only the fast-form operations differ, and only on destinations without alpha.
  const bool fastForm = form.fastPath && !form.dstAlpha;
  // A fixed seed makes the random calls and pixels the same on every run.
  std::mt19937 random(2024);
  const std::vector<SGraphCall> calls = Calls(random);
  for (const SOperation& op : Operations()) {
    bool isFastFormOp = std::string(op.name) == "CopyColour" || std::string(op.name) == "AlphaBlend" ||
                        std::string(op.name) == "FillColour";
    for (const SGraphCall& call : calls) {
      // Fresh surfaces for every call keep one operation's writes from reaching the next
      // comparison.
      CTightSurface dst(23, 17, form.dstAlpha);
      CTightSurface src(13, 11, true);
      Randomise(dst, random);
      Randomise(src, random);
      // The model starts as the destination before the run, so untouched bytes must stay equal.
      SImage model = Snapshot(dst);
      // Computed in int64 so that abs(INT_MIN) is representable; any coordinate or size beyond
      // 1000 counts as absurd.
      const bool absurd =
          std::max({std::abs(int64_t(call.dx)), std::abs(int64_t(call.dy)), std::abs(int64_t(call.sx)),
                    std::abs(int64_t(call.sy)), std::abs(int64_t(call.w)), std::abs(int64_t(call.h))}) > 1000;
      // Absurd calls still run on every operation so the sanitizer sees their memory accesses.
      op.run(graph, dst, src, call);
      if (op.scaled && absurd)
        continue;
      // The source is snapshotted after the run, so the reference reads whatever the source then
      // holds.
      op.model(model, Snapshot(src), call, fastForm && isFastFormOp);
      const SImage result = Snapshot(dst);
      // Stops at the first mismatch and names the operation and the call that produced it.
      ASSERT_EQ(result.px, model.px) << op.name << " dst (" << call.dx << ", " << call.dy << ") src (" << call.sx
                                     << ", " << call.sy << ") size " << call.w << " x " << call.h;
    }
  }
}

// The four forms cover the fast path on and off, each with and without destination alpha; the
// generator names each instance from both flags.
INSTANTIATE_TEST_SUITE_P(Forms, GraphOperations,
                         testing::Values(SForm{false, true}, SForm{false, false}, SForm{true, true},
                                         SForm{true, false}),
                         [](const testing::TestParamInfo<SForm>& info) {
                           return std::string(info.param.fastPath ? "FastPath" : "General") +
                                  (info.param.dstAlpha ? "DstWithAlpha" : "DstWithoutAlpha");
                         });

}  // namespace
