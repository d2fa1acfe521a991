// Writers of image files for the decoder tests.
#include "tests/support/imagewriters.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "media/codec/ajp.h"
#include "media/codec/jpeg.h"
#include "media/codec/qnt.h"

namespace imagewriters {
namespace {

// Little-endian, low byte first: Put32 of 0x12345678 appends 78 56 34 12.
void Put16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Overwrites four bytes at `at` in the same little-endian order; at + 4 must not pass the end.
void Set32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Picture pixels are red, green, blue, alpha in memory; this writes blue, green, red, then alpha
// only for four bytes per pixel.
void AppendStoredPixel(Bytes& out, const uint8_t* p, int bytesPerPixel) {
  out.push_back(p[2]);
  out.push_back(p[1]);
  out.push_back(p[0]);
  if (bytesPerPixel == 4)
    out.push_back(p[3]);
}

// The libpng write callback appends to the Bytes that WritePNG registers as the io pointer;
// flushing has nothing to do for a buffer in memory.
void PngWrite(png_structp png, png_bytep data, size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}

// Sized by compressBound, then shrunk to the length compress2 reports, at level 9.
Bytes Zlib(const Bytes& plane) {
  uLongf size = compressBound(uLong(plane.size()));
  Bytes out(size);
  compress2(out.data(), &size, plane.data(), uLong(plane.size()), 9);
  out.resize(size);
  return out;
}

}  // namespace

// The same size and seed always give the same picture. Red and blue come from the coordinates,
// green adds three random bits, and alpha is 255 where (x + y) % 3 == 0, else a random byte: at
// (0, 0) the pixel is 0, random 0–7, 255, 255.
SPicture Pattern(int32_t width, int32_t height, uint32_t seed) {
  SPicture picture{width, height, Bytes(size_t(width) * size_t(height) * 4)};
  std::mt19937 random(seed);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = uint8_t(x * 7 + y * 3);
      p[1] = uint8_t(x * y + (random() & 7));
      p[2] = uint8_t(255 - x * 5);
      p[3] = uint8_t((x + y) % 3 == 0 ? 255 : random());
    }
  }
  return picture;
}

// An uncompressed, bottom-up BMP with a 40-byte info header; 24 and 32 bits store blue, green, red
// (and alpha), while 8 bits stores each pixel's alpha byte as its palette index.
Bytes WriteBMP(const SPicture& picture, int bits, uint32_t coloursUsed, uint32_t pixelOffset) {
  const int bytesPerPixel = bits / 8;
  // Rows are padded to four bytes: width 5 at 24 bits is 15 bytes, so the stride is 16.
  const uint32_t stride = (uint32_t(picture.width) * uint32_t(bytesPerPixel) + 3) & ~3u;
  // Four bytes per palette entry, 256 entries when coloursUsed is 0; the 14-byte file header and
  // the 40-byte info header come before it.
  const uint32_t palette = bits == 8 ? (coloursUsed == 0 ? 256 : coloursUsed) * 4 : 0;
  const uint32_t start = 54 + palette;
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, start + stride * uint32_t(picture.height));
  Put32(out, 0);
  // A nonzero pixelOffset is only what the header claims; the pixels are still written right after
  // the palette.
  Put32(out, pixelOffset ? pixelOffset : start);
  Put32(out, 40);
  Put32(out, uint32_t(picture.width));
  Put32(out, uint32_t(picture.height));
  Put16(out, 1);
  Put16(out, uint32_t(bits));
  Put32(out, 0);  // no compression
  Put32(out, stride * uint32_t(picture.height));
  // 2835 pixels per metre is about 72 dots per inch.
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, bits == 8 ? coloursUsed : 0);
  Put32(out, 0);
  for (uint32_t i = 0; i < palette / 4; ++i) {
    // A palette the decoder must not show: grey ramp with a colour tint.
    out.push_back(uint8_t(i));
    out.push_back(uint8_t(i / 2));
    out.push_back(uint8_t(255 - i));
    out.push_back(0);
  }
  // Bottom row first, as a positive height means in BMP.
  for (int32_t y = picture.height - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      if (bits == 8)
        out.push_back(p[3]);
      else
        AppendStoredPixel(out, p, bytesPerPixel);
    }
    // Pads each row with zeros up to the stride.
    out.resize(rowStart + stride, 0);
  }
  return out;
}

// Image type 10 is run-length truecolour and 2 is uncompressed; 32 bits declares 8 alpha bits, and
// origin bottom-left, so rows are written bottom first.
Bytes WriteTGA(const SPicture& picture, int bits, bool runLength, bool footer, uint8_t idLength) {
  const int bytesPerPixel = bits / 8;
  Bytes out(18, 0);
  out[0] = idLength;
  out[2] = runLength ? 10 : 2;
  out[12] = uint8_t(picture.width);
  out[13] = uint8_t(picture.width >> 8);
  out[14] = uint8_t(picture.height);
  out[15] = uint8_t(picture.height >> 8);
  out[16] = uint8_t(bits);
  out[17] = uint8_t(bits == 32 ? 8 : 0);
  // The image ID field holds idLength letters cycling from 'a'.
  for (uint8_t i = 0; i < idLength; ++i)
    out.push_back(uint8_t('a' + i % 26));
  for (int32_t y = picture.height - 1; y >= 0; --y) {
    int32_t x = 0;
    while (x < picture.width) {
      if (!runLength) {
        AppendStoredPixel(out, picture.At(x++, y), bytesPerPixel);
        continue;
      }
      // Compares red, green and blue only at 24 bits, so pixels that differ only in alpha still
      // join a run.
      auto same = [&](int32_t a, int32_t b) {
        return std::memcmp(picture.At(a, y), picture.At(b, y), size_t(bytesPerPixel == 4 ? 4 : 3)) == 0;
      };
      // Run packets hold up to 128 equal pixels under header 0x80 | (run - 1): five equal pixels
      // give 0x84 and one pixel.
      int32_t run = 1;
      while (x + run < picture.width && run < 128 && same(x, x + run))
        ++run;
      if (run > 1) {
        out.push_back(uint8_t(0x80 | (run - 1)));
        AppendStoredPixel(out, picture.At(x, y), bytesPerPixel);
        x += run;
        continue;
      }
      // A raw packet stops before two equal neighbours so they can start a run: for A B C C it
      // holds A and B (header 1), then C C becomes a run.
      int32_t count = 1;
      while (x + count < picture.width && count < 128 &&
             !(x + count + 1 < picture.width && same(x + count, x + count + 1)))
        ++count;
      out.push_back(uint8_t(count - 1));
      for (int32_t i = 0; i < count; ++i)
        AppendStoredPixel(out, picture.At(x + i, y), bytesPerPixel);
      x += count;
    }
  }
  // Zero offsets for the extension and developer areas, then the signature with its terminating
  // NUL, since sizeof counts it: 26 bytes.
  if (footer) {
    Put32(out, 0);  // extension area
    Put32(out, 0);  // developer directory
    const char signature[] = "TRUEVISION-XFILE.";
    out.insert(out.end(), signature, signature + sizeof signature);
  }
  return out;
}

// Grey and palette types take the alpha byte as their single sample, grey with alpha takes alpha
// then red, and the RGB types take the channels in order; at 16 bits each sample is followed by
// low16, or by itself when low16 is 0, so 0xAB becomes 0xABAB.
Bytes WritePNG(const SPicture& picture, int colourType, int bitDepth, bool interlaced, uint8_t low16) {
  // Every object with a destructor is made before the library's error jump
  // point, so a jump back skips none.
  const int channels = colourType == PNG_COLOR_TYPE_RGB          ? 3
                       : colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
  std::vector<Bytes> rows(size_t(picture.height));
  std::vector<png_bytep> pointers;
  for (int32_t y = 0; y < picture.height; ++y) {
    Bytes& row = rows[size_t(y)];
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      const uint8_t samples[4] = {channels <= 2 ? p[3] : p[0], channels == 2 ? p[0] : p[1], p[2], p[3]};
      for (int c = 0; c < channels; ++c) {
        row.push_back(samples[c]);
        if (bitDepth == 16)
          row.push_back(low16 ? low16 : samples[c]);
      }
    }
    pointers.push_back(row.data());
  }
  png_color palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = png_color{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error jumps back here; the writer is destroyed and empty Bytes returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), bitDepth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Keeps the signature and header chunk of a full RGBA PNG, then adds a chunk with the big-endian
// length claimedLength (0x100 gives 00 00 01 00), the type and dataBytes zeros, with no CRC; the
// claim need not match dataBytes.
Bytes WritePNGClaimingChunk(const SPicture& picture, const char (&type)[5], uint32_t claimedLength,
                            size_t dataBytes) {
  // Signature (8 bytes) and the header chunk (4 + 4 + 13 + 4 bytes).
  constexpr size_t kHeadBytes = 33;
  const Bytes whole = WritePNG(picture, PNG_COLOR_TYPE_RGB_ALPHA, 8);
  Bytes out(whole.begin(), whole.begin() + kHeadBytes);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(claimedLength >> shift));
  out.insert(out.end(), type, type + 4);
  out.resize(out.size() + dataBytes, 0);
  return out;
}

Bytes WriteJPEG(const SPicture& picture) {
  Bytes out;
  // The RGBA buffer goes in with a row pitch of width * 4.
  jpegcodec::Encode(picture.rgba.data(), picture.width * 4, picture.width, picture.height, jpegcodec::kQuality, out);
  return out;
}

// A single-component greyscale JPEG of each pixel's green byte, with libjpeg's defaults;
// jpeg_mem_dest allocates the output, which is copied out and then freed.
Bytes WriteGreyJPEG(const SPicture& picture) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(picture.width);
  info.image_height = JDIMENSION(picture.height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  Bytes row(size_t(picture.width));
  // One scanline per call; next_scanline advances after each written row.
  while (info.next_scanline < info.image_height) {
    for (int32_t x = 0; x < picture.width; ++x)
      row[size_t(x)] = picture.At(x, int32_t(info.next_scanline))[1];
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  free(buffer);
  return out;
}

Bytes WriteQNT(const SPicture& picture, bool colour, bool alpha) {
  // The encoder reads blue, green, red, alpha.
  Bytes swapped = picture.rgba;
  // Swaps red and blue in each whole pixel of the copy.
  for (size_t i = 0; i + 3 < swapped.size(); i += 4)
    std::swap(swapped[i], swapped[i + 2]);
  qnt::SSource source;
  source.pixels = swapped.data();
  source.width = picture.width;
  source.height = picture.height;
  source.pitch = picture.width * 4;
  source.hasColour = colour;
  source.hasAlpha = alpha;
  Bytes out;
  qnt::Write(source, out);
  return out;
}

// Expects a file from WriteQNT, with at least kHeaderLength bytes. It copies header bytes 12–43
// and puts them after the magic, the version and, except for version 0, the header length, so
// under version 0 they start at byte 8 instead of 12.
Bytes RewriteQNT(const Bytes& file, int version, int32_t offsetX, int32_t offsetY) {
  // Fields of the written (version 2) header from byte 12 on.
  const Bytes fields(file.begin() + 12, file.begin() + 44);
  const Bytes streams(file.begin() + qnt::kHeaderLength, file.end());
  Bytes out = {'Q', 'N', 'T', 0};
  Put32(out, uint32_t(version));
  if (version != 0)
    Put32(out, qnt::kHeaderLength);
  const size_t at = out.size();
  out.insert(out.end(), fields.begin(), fields.end());
  // The first two copied fields are replaced by the offsets.
  Set32(out, at, uint32_t(offsetX));
  Set32(out, at + 4, uint32_t(offsetY));
  // Version 0: bytes 40 to 47 are not read; fill them with noise.
  out.resize(version == 0 ? qnt::kHeaderLengthV0 : qnt::kHeaderLength, 0xEE);
  out.insert(out.end(), streams.begin(), streams.end());
  return out;
}

Bytes WriteAJP(int32_t width, int32_t height, const Bytes& jpeg, const Bytes& alphaPlane) {
  Bytes colour = jpeg;
  // An empty plane gives no alpha stream at all, rather than a compressed empty one.
  Bytes alpha = alphaPlane.empty() ? Bytes{} : Zlib(alphaPlane);
  // Both streams are masked in place before they are stored.
  decodecg::MaskAJPStream(colour.data(), int32_t(colour.size()));
  decodecg::MaskAJPStream(alpha.data(), int32_t(alpha.size()));
  Bytes out = {'A', 'J', 'P', 0};
  Put32(out, ajp::kVersion);
  Put32(out, 0x12345678);
  Put32(out, uint32_t(width));
  Put32(out, uint32_t(height));
  // An empty stream gets offset 0; otherwise colour starts right after the header and alpha right
  // after colour.
  Put32(out, colour.empty() ? 0 : uint32_t(ajp::kHeaderSize));
  Put32(out, uint32_t(colour.size()));
  Put32(out, alpha.empty() ? 0 : uint32_t(ajp::kHeaderSize + colour.size()));
  Put32(out, uint32_t(alpha.size()));
  // The plane's length before compression.
  Put32(out, uint32_t(alphaPlane.size()));
  out.insert(out.end(), colour.begin(), colour.end());
  out.insert(out.end(), alpha.begin(), alpha.end());
  return out;
}

}  // namespace imagewriters
