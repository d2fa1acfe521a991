// JPEG through libjpeg.
#include "media/codec/jpeg.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "base/debugoutput.h"
#include "base/interfaceptr.h"
#include "media/codec/cgdecoder.h"
#include "media/codec/cgsurface.h"
#include "media/surface/surface.h"

namespace jpegcodec {
namespace {

// Memory the library may take for one image beyond the surface (progressive
// files keep every coefficient): it fails cleanly above this.
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

struct SErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

void ErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<SErrorManager*>(info->err)->jump, 1); }

// The library's own handling of warnings stays: data that ends early is
// padded as the library pads it (the rest of the picture takes the last
// values decoded) and its first warning is written, here as a line of the
// debug output.
void OutputMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  DebugPrintLine(std::string("JPEG: ") + text);
}

void InstallErrorManager(SErrorManager& error) {
  jpeg_std_error(&error.base);
  error.base.error_exit = ErrorExit;
  error.base.output_message = OutputMessage;
}

// ---- decoding ------------------------------------------------------------------

struct SDecoder {
  jpeg_decompress_struct info;
  SErrorManager error;
  bool created;
};

// Reads the header; true for a three-component image that can come out as
// red, green, blue and a filler byte.
bool ReadHeader(SDecoder& d, const uint8_t* data, size_t size) {
  InstallErrorManager(d.error);
  d.info.err = &d.error.base;
  if (setjmp(d.error.jump))
    return false;
  jpeg_create_decompress(&d.info);
  d.created = true;
  d.info.mem->max_memory_to_use = kMaxLibraryMemory;
  jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK || d.info.num_components != 3 ||
      d.info.out_color_space != JCS_RGB)
    return false;
  d.info.out_color_space = JCS_EXT_RGBX;
  return true;
}

// Decodes every row into rows pitch bytes apart from first, or where the
// sink says.
bool ReadJpegRows(SDecoder& d, uint8_t* first, ptrdiff_t pitch, const SRowSink* sink) {
  if (setjmp(d.error.jump))
    return false;
  jpeg_start_decompress(&d.info);
  if (d.info.output_components != 4)
    return false;
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION start = d.info.output_scanline;
    const JDIMENSION left = d.info.output_height - start;
    const JDIMENSION count = left < 16 ? left : 16;
    for (JDIMENSION i = 0; i < count; ++i)
      rows[i] = sink ? sink->rowAt(static_cast<int32_t>(start + i)) : first + static_cast<ptrdiff_t>(start + i) * pitch;
    if (jpeg_read_scanlines(&d.info, rows, count) == 0)
      return false;
    if (sink)
      sink->rowsDone(static_cast<int32_t>(d.info.output_scanline));
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

void DestroyDecoder(SDecoder& d) {
  if (d.created)
    jpeg_destroy_decompress(&d.info);
  d.created = false;
}

// ---- encoding ------------------------------------------------------------------

struct SEncoder {
  jpeg_compress_struct info;
  SErrorManager error;
  bool created;
  unsigned char* buffer;  // the library's output, freed by the caller
  unsigned long size;
};

bool Compress(SEncoder& e, const uint8_t* first, ptrdiff_t pitch, int32_t width, int32_t height, int quality) {
  InstallErrorManager(e.error);
  e.info.err = &e.error.base;
  if (setjmp(e.error.jump))
    return false;
  jpeg_create_compress(&e.info);
  e.created = true;
  jpeg_mem_dest(&e.info, &e.buffer, &e.size);
  e.info.image_width = static_cast<JDIMENSION>(width);
  e.info.image_height = static_cast<JDIMENSION>(height);
  e.info.input_components = 4;
  e.info.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&e.info);
  jpeg_set_quality(&e.info, quality, TRUE);
  jpeg_start_compress(&e.info, TRUE);
  while (e.info.next_scanline < e.info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(first + static_cast<ptrdiff_t>(e.info.next_scanline) * pitch);
    jpeg_write_scanlines(&e.info, &row, 1);
  }
  jpeg_finish_compress(&e.info);
  return true;
}

}  // namespace

ISurface* Decode(const uint8_t* data, size_t size, ISurfaceFactory* factory) {
  if (!factory)
    return nullptr;
  // Every byte of every pixel is decoded, so the surface need not be cleared.
  return Decode(data, size, [factory](int32_t width, int32_t height) {
    return surfacefactory::CreateSurfaceToFill(factory, width, height, true, false);
  });
}

ISurface* Decode(const uint8_t* data, size_t size, const std::function<ISurface*(int32_t, int32_t)>& make,
                 const SRowSink* sink) {
  if (!data || size == 0)
    return nullptr;
  SDecoder decoder;
  std::memset(&decoder, 0, sizeof decoder);
  if (!ReadHeader(decoder, data, size) ||
      !decodecg::ImageSizeAllowed(decoder.info.image_width, decoder.info.image_height)) {
    DestroyDecoder(decoder);
    return nullptr;
  }
  const int32_t width = static_cast<int32_t>(decoder.info.image_width);
  const int32_t height = static_cast<int32_t>(decoder.info.image_height);
  auto surface = common::AdoptInterface(make(width, height));
  const bool decoded = surface.IsNotNull() && surface->GetBitsPerPixel() == 32 && surface->GetWidth() == width &&
                       surface->GetHeight() == height &&
                       ReadJpegRows(decoder, surface->GetPixelAddress(0, 0), surface->GetPitch(), sink);
  DestroyDecoder(decoder);
  return decoded ? surface.Detach() : nullptr;
}

bool Encode(const uint8_t* first, ptrdiff_t pitch, int32_t width, int32_t height, int quality,
            std::vector<uint8_t>& out) {
  out.clear();
  if (!first || width < 1 || height < 1 || pitch < int64_t{width} * 4)
    return false;
  SEncoder encoder;
  std::memset(&encoder, 0, sizeof encoder);
  const bool compressed = Compress(encoder, first, pitch, width, height, quality);
  if (encoder.created)
    jpeg_destroy_compress(&encoder.info);
  if (compressed && encoder.buffer && encoder.size > 0)
    out.assign(encoder.buffer, encoder.buffer + encoder.size);
  std::free(encoder.buffer);
  return !out.empty();
}

}  // namespace jpegcodec

namespace decodecg {

ICGSurface* CDecodeJPEG::Decode(const uint8_t* data, int32_t size, ISurfaceFactory* factory) {
  if (size <= 0)
    return nullptr;
  return WrapSurface(jpegcodec::Decode(data, static_cast<size_t>(size), factory));
}

// JPEG files answer no size without decoding.
bool CDecodeJPEG::GetSize(const uint8_t*, int32_t, int32_t&, int32_t&) { return false; }

}  // namespace decodecg
