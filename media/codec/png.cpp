// The PNG decoder through libpng.
//
// Accepted: grey (8 or 16 bits) and palette (8 bits) images, which become
// masks (white, the sample or index as alpha; palettes and transparency
// chunks are not used), and RGB and RGBA images (16-bit RGB keeps the high
// bytes; 16-bit RGBA is refused).  The library writes the rows straight into
// the surface.  Library errors jump back into the step that called it; only
// plain values live in those steps.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "base/interfaceptr.h"
#include "media/codec/cgdecoder.h"
#include "media/codec/cgsurface.h"
#include "media/surface/surface.h"

namespace decodecg {
namespace {

// The most memory one chunk's data may take, and how many ancillary
// chunks are kept: far beyond what a game's pictures carry.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxAncillaryChunks = 1000;
constexpr size_t kSignatureBytes = 8;
// Length, type and checksum around a chunk's data.
constexpr size_t kChunkFrameBytes = 12;

// Every chunk up to the end chunk must lie inside the data, and no chunk
// but image data may be larger than kMaxChunkBytes.  The library reserves a
// chunk's claimed length before it reads the chunk, so a file cut inside a
// chunk that claims gigabytes would cost that memory; such a file cannot
// decode anyway, so it is refused first.
bool ChunksFitTheData(const uint8_t* data, size_t size) {
  size_t at = kSignatureBytes;
  while (at < size) {
    if (size - at < kChunkFrameBytes)
      return false;
    const uint32_t length = ReadU32BE(data + at);
    const bool imageData = std::memcmp(data + at + 4, "IDAT", 4) == 0;
    if (length > size - at - kChunkFrameBytes || (!imageData && length > kMaxChunkBytes))
      return false;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0)
      return true;
    at += kChunkFrameBytes + length;
  }
  return false;
}

struct SCursor {
  const uint8_t* next;
  size_t left;
};

// Hands the library exactly the bytes it asks for; a request beyond the
// data is an error, never stale bytes.
void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
  SCursor* cursor = static_cast<SCursor*>(png_get_io_ptr(png));
  if (cursor->left < length)
    png_error(png, "read past the data");
  std::memcpy(out, cursor->next, length);
  cursor->next += length;
  cursor->left -= length;
}

void Error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warning(png_structp, png_const_charp) {}

enum class ELayout { kMask, kRGB, kRGBA };

struct SImage {
  png_structp png;
  png_infop info;
  png_infop end;
  SCursor cursor;
  png_uint_32 width;
  png_uint_32 height;
  ELayout layout;
  bool interlaced;
};

// Reads the header and sets the transforms; false for a refused variant.
bool ReadInfo(SImage& image, int64_t dataSize) {
  if (setjmp(png_jmpbuf(image.png)))
    return false;
  png_set_read_fn(image.png, &image.cursor, ReadFromMemory);
  png_read_info(image.png, image.info);
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(image.png, image.info, &image.width, &image.height, &depth, &colourType, &interlace, nullptr, nullptr);
  image.interlaced = interlace != PNG_INTERLACE_NONE;
  int channels = 0;
  if ((colourType == PNG_COLOR_TYPE_GRAY && (depth == 8 || depth == 16)) ||
      (colourType == PNG_COLOR_TYPE_PALETTE && depth == 8)) {
    image.layout = ELayout::kMask;
    channels = 1;
  } else if (colourType == PNG_COLOR_TYPE_RGB && (depth == 8 || depth == 16)) {
    image.layout = ELayout::kRGB;
    channels = 3;
  } else if (colourType == PNG_COLOR_TYPE_RGB_ALPHA && depth == 8) {
    image.layout = ELayout::kRGBA;
    channels = 4;
  } else {
    return false;
  }
  if (!ImageSizeAllowed(image.width, image.height))
    return false;
  // The filtered rows must be able to come from the compressed data.
  const int64_t rawBytes = int64_t{image.height} * (int64_t{image.width} * channels * depth / 8 + 1);
  if (rawBytes > dataSize * kMaxInflateRatio + 4096)
    return false;
  if (depth == 16)
    png_set_strip_16(image.png);  // keeps the high byte
  if (image.layout == ELayout::kRGB)
    png_set_filler(image.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(image.png);
  png_read_update_info(image.png, image.info);
  return true;
}

bool ReadPngRows(SImage& image, png_bytepp rows) {
  if (setjmp(png_jmpbuf(image.png)))
    return false;
  png_read_image(image.png, rows);
  png_read_end(image.png, image.end);
  return true;
}

}  // namespace

bool CDecodePNG::GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) {
  if (!data || size < 24)
    return false;
  width = static_cast<int32_t>(ReadU32BE(data + 16));
  height = static_cast<int32_t>(ReadU32BE(data + 20));
  return true;
}

ICGSurface* CDecodePNG::Decode(const uint8_t* data, int32_t size, ISurfaceFactory* factory) {
  if (!factory || !data || size <= 0 || !ChunksFitTheData(data, static_cast<size_t>(size)))
    return nullptr;
  SImage image;
  std::memset(&image, 0, sizeof image);
  image.cursor = SCursor{data, static_cast<size_t>(size)};
  image.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
  if (image.png) {
    // No chunk may make the library reserve more than the image needs: an
    // ancillary chunk claiming gigabytes fails before memory is taken for
    // it, and the header's sizes are held to the image cap.
    png_set_chunk_malloc_max(image.png, kMaxChunkBytes);
    png_set_chunk_cache_max(image.png, kMaxAncillaryChunks);
    png_set_user_limits(image.png, static_cast<png_uint_32>(kMaxImagePixels), static_cast<png_uint_32>(kMaxImagePixels));
    image.info = png_create_info_struct(image.png);
    image.end = png_create_info_struct(image.png);
  }
  common::CInterfacePtr<ISurface> surface;
  bool decoded = false;
  if (image.info && image.end && ReadInfo(image, size)) {
    const int32_t width = static_cast<int32_t>(image.width);
    const int32_t height = static_cast<int32_t>(image.height);
    // Rows read in one pass cover every byte of every pixel (masks once
    // spread below), so their surface need not be cleared first.
    if (!image.interlaced)
      surface.Attach(surfacefactory::CreateSurfaceToFill(factory, width, height, image.layout != ELayout::kMask,
                                                         image.layout != ELayout::kRGB));
    else
      surface.Attach(image.layout == ELayout::kMask   ? factory->CreateAlphaSurface(width, height)
                     : image.layout == ELayout::kRGBA ? factory->CreateSurface(width, height, 32)
                                                      : factory->CreateColourSurface(width, height, 32));
    if (surface.IsNotNull()) {
      std::vector<png_bytep> rows(static_cast<size_t>(height));
      for (int32_t y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = surface->GetPixelAddress(0, y);
      decoded = ReadPngRows(image, rows.data());
    }
  }
  png_destroy_read_struct(image.png ? &image.png : nullptr, image.info ? &image.info : nullptr,
                          image.end ? &image.end : nullptr);
  if (!decoded)
    return nullptr;
  if (image.layout == ELayout::kMask) {
    // One sample a pixel at the start of each row: spread from the right
    // end, so no sample is overwritten before it is read.
    for (int32_t y = 0; y < surface->GetHeight(); ++y) {
      uint8_t* row = surface->GetPixelAddress(0, y);
      for (int32_t x = surface->GetWidth() - 1; x >= 0; --x) {
        const uint8_t sample = row[x];
        row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;
        row[4 * x + 3] = sample;
      }
    }
  }
  return WrapSurface(surface.Detach());
}

}  // namespace decodecg
