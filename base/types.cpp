/*
 * Implements the point, size and colour operations declared in the header. Point and size
 * arithmetic goes through the three wrapping helpers, which work on each component in uint32_t and
 * cast the result back. Colour setters pass every channel through ClampChannel. The comparisons
 * only read fields, and no state is shared between calls.
 */
#include "base/types.h"

#include <algorithm>

namespace common {

namespace {

// 32-bit arithmetic that wraps instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) {
  // The sum is formed in uint32_t, where overflow is defined. For example, 0x7FFFFFFF + 1 gives
  // 0x80000000, which reads back as INT32_MIN.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int32_t ClampChannel(int32_t value) { return std::clamp(value, 0, 255); }

}  // namespace

CPoint CPoint::operator+(const CPoint& other) const { return CPoint(WrapAdd(x, other.x), WrapAdd(y, other.y)); }

CPoint CPoint::operator-(const CPoint& other) const { return CPoint(WrapSub(x, other.x), WrapSub(y, other.y)); }

CPoint CPoint::operator*(const CPoint& other) const { return CPoint(WrapMul(x, other.x), WrapMul(y, other.y)); }

CPoint CPoint::operator/(const CSize& size) const {
  // A width or height of 0 or below is replaced by 1, so the division never divides by zero. For
  // example, point (9, 9) divided by size (0, 4) gives (9, 2).
  const int32_t dx = size.width < 1 ? 1 : size.width;
  const int32_t dy = size.height < 1 ? 1 : size.height;
  return CPoint(x / dx, y / dy);
}

CPoint CPoint::ClampToZero() const { return CPoint(std::max(x, 0), std::max(y, 0)); }

CSize CPoint::Difference(const CPoint& other) const { return CSize(WrapSub(x, other.x), WrapSub(y, other.y)); }

CSize CSize::operator+(const CSize& other) const {
  return CSize(WrapAdd(width, other.width), WrapAdd(height, other.height));
}

void SColor::Set(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  r = ClampChannel(red);
  g = ClampChannel(green);
  b = ClampChannel(blue);
  a = ClampChannel(alpha);
}

void SColor::SetRGB(int32_t red, int32_t green, int32_t blue) { Set(red, green, blue, 255); }

bool SColor::NotEqual(const SColor& other) const {
  return r != other.r || g != other.g || b != other.b || a != other.a;
}

// Alpha decides only when R, G and B are all equal.
bool SColor::Less(const SColor& other) const {
  if (r != other.r)
    return r < other.r;
  if (g != other.g)
    return g < other.g;
  if (b != other.b)
    return b < other.b;
  return a < other.a;
}

int32_t RoundUpToPowerOfTwo(int32_t value) {
  if (value < 1)
    return 0;
  uint32_t power = 1;
  // Doubles from 1 until it reaches the value: for 5 it goes 1, 2, 4, 8 and returns 8. Because
  // 2^31 exceeds every positive int32_t, power stops there at most and the shift never wraps to 0.
  while (power < static_cast<uint32_t>(value))
    power <<= 1;
  return static_cast<int32_t>(power);
}

}  // namespace common
