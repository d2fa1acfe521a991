// Small value types shared across the engine: integer points, sizes and
// rectangles, an integer colour, and power-of-two rounding.  (Interface
// identifiers and their equality live in base/interfaceid.h.)
//
// Integer arithmetic on points and sizes wraps on 32-bit overflow, as the
// stored values are plain 32-bit integers.
#pragma once

#include <cstdint>

namespace common {

class CSize;

class CPoint {
public:
  CPoint() = default;
  CPoint(int32_t x, int32_t y) : x(x), y(y) {}
  CPoint(const CPoint&) = default;
  CPoint& operator=(const CPoint&) = default;
  virtual ~CPoint() = default;

  CPoint operator+(const CPoint& other) const;
  CPoint operator-(const CPoint& other) const;
  CPoint operator*(const CPoint& other) const;
  // Divides each component, truncating toward zero; a divisor below 1 counts as 1.
  CPoint operator/(const CSize& size) const;
  bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const CPoint& other) const { return x != other.x || y != other.y; }

  // Each negative component replaced by 0.
  CPoint ClampToZero() const;
  // The size (x - other.x, y - other.y).
  CSize Difference(const CPoint& other) const;
  CPoint Copy() const { return CPoint(x, y); }

  int32_t x = 0;
  int32_t y = 0;
};

class CSize {
public:
  CSize() = default;
  CSize(int32_t width, int32_t height) : width(width), height(height) {}
  CSize(const CSize&) = default;
  CSize& operator=(const CSize&) = default;
  virtual ~CSize() = default;

  CSize operator+(const CSize& other) const;
  bool operator==(const CSize& other) const { return width == other.width && height == other.height; }
  bool operator!=(const CSize& other) const { return width != other.width || height != other.height; }
  // Width and height halved, truncating toward zero.
  CSize Half() const { return CSize(width / 2, height / 2); }

  int32_t width = 0;
  int32_t height = 0;
};

class CRect {
public:
  CRect() = default;
  CRect(int32_t x, int32_t y, int32_t width, int32_t height) : position(x, y), size(width, height) {}
  CRect(const CPoint& position, const CSize& size) : position(position), size(size) {}
  CRect(const CRect&) = default;
  CRect& operator=(const CRect&) = default;
  virtual ~CRect() = default;

  bool operator==(const CRect& other) const { return position == other.position && size == other.size; }
  bool operator!=(const CRect& other) const { return !(*this == other); }

  CPoint position;
  CSize size;
};

// A colour of four integer channels.  Invariant: every setter keeps each
// channel within 0..255 whatever it is passed.
struct SColor {
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;

  void Set(int32_t red, int32_t green, int32_t blue, int32_t alpha);
  // Alpha becomes 255.
  void SetRGB(int32_t red, int32_t green, int32_t blue);

  bool operator==(const SColor& other) const { return !NotEqual(other); }
  bool NotEqual(const SColor& other) const;
  // Lexicographic by R, G, B, A.
  bool Less(const SColor& other) const;
  bool Greater(const SColor& other) const { return other.Less(*this); }
};

// 0 for values below 1; a power of two itself; otherwise the next power of
// two.  Values above 2^30 give 2^31, which as int32_t is INT32_MIN.
int32_t RoundUpToPowerOfTwo(int32_t value);

}  // namespace common
