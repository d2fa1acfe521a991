// Image files from pixel rows.
#include "platform/imagewriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr uint32_t kBmpHeaderSize = 54;
constexpr uint64_t kMaxBmpFileSize = 0xFFFFFFFFull;

bool IsUsable(const SImageView& image) {
  if (image.pixels == nullptr || image.width < 1 || image.height < 1)
    return false;
  if (image.bytesPerPixel != 3 && image.bytesPerPixel != 4)
    return false;
  return static_cast<int64_t>(image.pitch) >= static_cast<int64_t>(image.width) * image.bytesPerPixel;
}

void PutU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// One row as blue, green, red bytes.
void RowToBGR(const SImageView& image, int y, uint8_t* out) {
  const uint8_t* row = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.pitch);
  if (image.bytesPerPixel == 3) {
    std::memcpy(out, row, static_cast<size_t>(image.width) * 3);
    return;
  }
  // A pixel a word (little-endian words): each store writes a byte past its
  // pixel, which the next pixel's store then replaces; the last pixel goes
  // byte by byte, so nothing past the row is touched.
  static_assert(std::endian::native == std::endian::little);
  const int last = image.width - 1;
  for (int x = 0; x < last; ++x, row += 4, out += 3) {
    uint32_t pixel;
    std::memcpy(&pixel, row, 4);
    const uint32_t bgr = ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
    std::memcpy(out, &bgr, 4);
  }
  out[0] = row[2];
  out[1] = row[1];
  out[2] = row[0];
}

// Headers and rows of a picture of that size (at least 1 x 1).
uint64_t FileSize(int width, int height) {
  return kBmpHeaderSize + uint64_t{BmpStride(width)} * static_cast<uint64_t>(height);
}

}  // namespace

uint32_t BmpStride(int width) {
  if (width < 1)
    return 0;
  return (static_cast<uint32_t>(width) * 3u + 3u) & ~3u;
}

bool WriteBMP24(const SImageView& image, const std::function<bool(const uint8_t* bytes, size_t count)>& write) {
  if (!IsUsable(image))
    return false;
  return WriteBMP24(
      image.width, image.height,
      [&image](int top, int rows, SImageView& band) {
        band = image;
        band.pixels = image.pixels + static_cast<size_t>(top) * static_cast<size_t>(image.pitch);
        band.height = rows;
        return true;
      },
      write);
}

bool WriteBMP24(int width, int height, const std::function<bool(int top, int rows, SImageView& band)>& rowsOf,
                const std::function<bool(const uint8_t* bytes, size_t count)>& write) {
  if (width < 1 || height < 1 || FileSize(width, height) > kMaxBmpFileSize)
    return false;
  const uint32_t stride = BmpStride(width);
  const uint32_t imageSize = static_cast<uint32_t>(FileSize(width, height)) - kBmpHeaderSize;
  // Whole rows a piece, the bottom ones first; the padding bytes are never
  // written, so they stay zero from piece to piece.
  const int rowsAPiece =
      static_cast<int>(std::clamp<uint32_t>(kBmpPieceLimit / stride, 1, static_cast<uint32_t>(height)));
  std::vector<uint8_t> piece(static_cast<size_t>(rowsAPiece) * stride, 0);
  for (int bottom = height; bottom > 0;) {
    const int rows = std::min(rowsAPiece, bottom);
    const int top = bottom - rows;
    SImageView band;
    if (!rowsOf(top, rows, band) || !IsUsable(band) || band.width != width || band.height != rows)
      return false;
    if (bottom == height) {
      uint8_t h[kBmpHeaderSize] = {};
      h[0] = 'B';
      h[1] = 'M';
      PutU32(h + 2, kBmpHeaderSize + imageSize);
      PutU32(h + 10, kBmpHeaderSize);
      PutU32(h + 14, 40);
      PutU32(h + 18, static_cast<uint32_t>(width));
      PutU32(h + 22, static_cast<uint32_t>(height));  // positive: bottom-up
      PutU16(h + 26, 1);
      PutU16(h + 28, 24);
      PutU32(h + 34, imageSize);
      if (!write(h, kBmpHeaderSize))
        return false;
    }
    for (int row = 0; row < rows; ++row)
      RowToBGR(band, rows - 1 - row, piece.data() + static_cast<size_t>(row) * stride);
    if (!write(piece.data(), static_cast<size_t>(rows) * stride))
      return false;
    bottom = top;
  }
  return true;
}

}  // namespace platform
