// Image files from pixel rows.
#include "platform/imagewriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr uint32_t kBmpHeaderSize = 54;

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
  for (int x = 0; x < image.width; ++x, row += 4, out += 3) {
    out[0] = row[2];
    out[1] = row[1];
    out[2] = row[0];
  }
}

// One row as red, green, blue bytes.
}  // namespace

uint32_t BmpStride(int width) {
  if (width < 1)
    return 0;
  return (static_cast<uint32_t>(width) * 3u + 3u) & ~3u;
}

bool EncodeBMP24(const SImageView& image, std::vector<uint8_t>& out) {
  out.clear();
  if (!IsUsable(image))
    return false;
  const uint64_t stride = BmpStride(image.width);
  const uint64_t imageSize = stride * static_cast<uint64_t>(image.height);
  if (imageSize + kBmpHeaderSize > 0xFFFFFFFFull)
    return false;
  out.assign(kBmpHeaderSize + imageSize, 0);
  uint8_t* h = out.data();
  h[0] = 'B';
  h[1] = 'M';
  PutU32(h + 2, static_cast<uint32_t>(kBmpHeaderSize + imageSize));
  PutU32(h + 10, kBmpHeaderSize);
  PutU32(h + 14, 40);
  PutU32(h + 18, static_cast<uint32_t>(image.width));
  PutU32(h + 22, static_cast<uint32_t>(image.height));  // positive: bottom-up
  PutU16(h + 26, 1);
  PutU16(h + 28, 24);
  PutU32(h + 34, static_cast<uint32_t>(imageSize));
  uint8_t* rows = h + kBmpHeaderSize;
  for (int y = image.height - 1; y >= 0; --y, rows += stride)
    RowToBGR(image, y, rows);  // the padding bytes stay zero
  return true;
}

}  // namespace platform
