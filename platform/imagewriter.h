// Image files from pixel rows: 24-bit BMP.
//
// The source is a surface as the engine keeps it: row 0 is the top row,
// `pitch` bytes apart; a 4-byte pixel holds red, green, blue, alpha and a
// 3-byte pixel holds blue, green, red (the BMP order, copied unchanged).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

struct SImageView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;          // bytes from one row to the next
  int bytesPerPixel = 4;  // 3 or 4
};

// Bytes of one 24-bit BMP row: width × 3 rounded up to a multiple of 4.
uint32_t BmpStride(int width);

// The most WriteBMP24 hands over at once, where a row is not longer.  A
// file written and flushed in pieces of this size takes no longer than one
// written whole; in pieces of 64 KiB it took a third longer.
inline constexpr uint32_t kBmpPieceLimit = 256u << 10;

// A complete 24-bit BMP file (54-byte headers, rows bottom-up), handed to
// `write` in order: the headers, then whole rows at most kBmpPieceLimit
// bytes at a time (one row a time where a row is longer), made in one small
// buffer, so a picture of the screen's size goes to a file without a copy
// of its size.  False, with nothing handed over, for a view without pixels,
// a size below 1, a pitch too small for the width, another pixel size, or a
// file of 4 GiB or more; false as soon as `write` answers false.
bool WriteBMP24(const SImageView& image, const std::function<bool(const uint8_t* bytes, size_t count)>& write);
// The same for a picture of width x height whose rows are asked for as the
// file needs them, the bottom ones first and no more than a piece at a
// time: rowsOf(top, rows, band) points `band` at rows [top, top + rows), a
// view `width` wide and `rows` high, valid until the next request.  Nothing
// is handed over before the first rows arrive; a request answered false or
// with another view ends the file with false.
bool WriteBMP24(int width, int height, const std::function<bool(int top, int rows, SImageView& band)>& rowsOf,
                const std::function<bool(const uint8_t* bytes, size_t count)>& write);

}  // namespace platform
