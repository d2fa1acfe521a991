// Image files from pixel rows.
#include "platform/imagewriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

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
void RowToRGB(const SImageView& image, int y, uint8_t* out) {
  const uint8_t* row = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.pitch);
  const int step = image.bytesPerPixel;
  for (int x = 0; x < image.width; ++x, row += step, out += 3) {
    if (step == 4) {
      out[0] = row[0], out[1] = row[1], out[2] = row[2];
    } else {
      out[0] = row[2], out[1] = row[1], out[2] = row[0];
    }
  }
}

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

// ---------------------------------------------------------------------------
// JPEG.  libjpeg reports errors through a callback that must not return; it
// jumps back to the encoder below, which frees everything it took.

namespace {

struct SJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  SJpegError* error = reinterpret_cast<SJpegError*>(info->err);
  std::longjmp(error->jump, 1);
}

void SilenceJpegMessage(j_common_ptr) {}

// Holds only plain data, so a jump out of libjpeg skips no destructor.
// The row buffer and the output come from malloc and are freed here.
bool CompressRows(const SImageView& image, int quality, unsigned char*& memory, unsigned long& size,
                  uint8_t* rowBuffer) {
  jpeg_compress_struct info;
  SJpegError error;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = SilenceJpegMessage;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &memory, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    RowToRGB(image, static_cast<int>(info.next_scanline), rowBuffer);
    JSAMPROW row = rowBuffer;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool EncodeJPEG(const SImageView& image, int quality, std::vector<uint8_t>& out) {
  out.clear();
  // JPEG dimensions stop at 65500 pixels a side.
  if (!IsUsable(image) || image.width > 65500 || image.height > 65500)
    return false;
  if (quality < 1)
    quality = 1;
  if (quality > 100)
    quality = 100;
  uint8_t* rowBuffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(image.width) * 3));
  if (rowBuffer == nullptr)
    return false;
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  const bool ok = CompressRows(image, quality, memory, size, rowBuffer);
  std::free(rowBuffer);
  if (ok && memory != nullptr)
    out.assign(memory, memory + size);
  std::free(memory);
  return ok && !out.empty();
}

}  // namespace platform
