// The image decoders against the libraries alone on the same 1280 x 720
// files in the same run: JPEG and AJP against libjpeg decoding the JPEG
// stream, PNG against libpng reading the rows, QNT against zlib inflating
// its two planes.  Each benchmark times its reference first and reports
// "vs_library": the library's time divided by the decoder's (1.0 means as
// fast as the library alone; the goal is 0.9 or more).  AJP also reports
// "vs_jpeg_zlib", against decoding its JPEG and inflating its alpha plane.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "base/interfaceptr.h"
#include "media/codec/ajp.h"
#include "media/codec/decodecg.h"
#include "media/codec/qnt.h"
#include "media/surface/surface.h"
#include "tests/support/imagewriters.h"

namespace {

using imagewriters::Bytes;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

// A picture with smooth areas, edges and some noise, like a CG.
const imagewriters::SPicture& Picture() {
  // The picture is built once, on the first call, and kept through a pointer that is never freed,
  // so every benchmark and reference reads the same pixels. Inside a circle of radius 250 around
  // the centre (640, 360), red ripples with x & 15, blue is 40 and alpha is opaque. Outside it,
  // every channel follows a gradient.
  static const imagewriters::SPicture* picture = [] {
    auto* p = new imagewriters::SPicture{kWidth, kHeight, Bytes(size_t(kWidth) * kHeight * 4)};
    uint32_t noise = 12345;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        // This linear congruential step wraps in unsigned 32-bit arithmetic. Bits 24 and 25 of the
        // result add 0 to 3 to green as noise.
        noise = noise * 1103515245 + 12345;
        uint8_t* px = p->At(x, y);
        const bool inside = (x - 640) * (x - 640) + (y - 360) * (y - 360) < 250 * 250;
        px[0] = uint8_t(inside ? 200 + (x & 15) : x / 5);
        px[1] = uint8_t(y / 3 + ((noise >> 24) & 3));
        px[2] = uint8_t(inside ? 40 : (x + y) / 8);
        // Alpha falls by one step every 7 of x + y and is clamped at 0 from x + y = 1785 on. At
        // (1279, 719) the sum is 1998, so 255 - 285 gives 0.
        px[3] = uint8_t(inside ? 255 : std::max(0, 255 - (x + y) / 7));
      }
    }
    return p;
  }();
  return *picture;
}

// This takes every fourth byte starting at index 3, which is one alpha byte per pixel. That makes
// 1280 × 720 = 921,600 bytes, the size that BM_DecodeAJP packs and inflates.
Bytes AlphaPlane() {
  Bytes plane;
  for (size_t i = 3; i < Picture().rgba.size(); i += 4)
    plane.push_back(Picture().rgba[i]);
  return plane;
}

// Seconds per call of f: the median of 15 calls after one warm-up.
double Seconds(const std::function<void()>& f) {
  // The warm-up call is untimed, so first-use costs such as cold caches or lazy set-up stay out of
  // the figure.
  f();
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // nth_element moves the 8th smallest of the 15 times to index 7, which is the median, without a
  // full sort.
  std::nth_element(times.begin(), times.begin() + 7, times.end());
  return times[7];
}

// ---- the libraries alone ----------------------------------------------------------

void LibJpeg(const uint8_t* data, size_t size, Bytes& rgb) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  // The JPEGs here decode to RGB at three bytes per pixel. Rows are handed over in batches of up
  // to 16, each row pointing into rgb at its scanline. The loop recomputes from output_scanline,
  // so a call that returns fewer rows is simply continued.
  rgb.resize(size_t(info.output_width) * info.output_height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
    for (JDIMENSION i = 0; i < count; ++i)
      rows[i] = &rgb[size_t(info.output_scanline + i) * info.output_width * 3];
    jpeg_read_scanlines(&info, rows, count);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

struct SPngCursor {
  const uint8_t* next;
};
// libpng calls this whenever it needs bytes. The cursor walks the in-memory file, so no stream or
// FILE is involved.
void PngRead(png_structp png, png_bytep out, size_t length) {
  auto* cursor = static_cast<SPngCursor*>(png_get_io_ptr(png));
  std::memcpy(out, cursor->next, length);
  cursor->next += length;
}

void LibPng(const Bytes& file, Bytes& pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  SPngCursor cursor{file.data()};
  png_set_read_fn(png, &cursor, PngRead);
  png_read_info(png, info);
  // The row size follows the file's colour type: 5120 bytes for RGBA and 3840 for RGB at 8 bits.
  const size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  pixels.resize(rowBytes * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = &pixels[rowBytes * y];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

void Inflate(const uint8_t* stream, size_t size, Bytes& plane) {
  // On the way in, length is the plane's capacity. uncompress overwrites it with the bytes it
  // wrote.
  uLongf length = uLongf(plane.size());
  uncompress(plane.data(), &length, stream, uLong(size));
}

// ---- the benchmarks ------------------------------------------------------------------

surfacefactory::CSurfaceFactory& Factory() {
  static auto* factory = new surfacefactory::CSurfaceFactory;  // lives for the run
  return *factory;
}

void Measure(benchmark::State& state, const Bytes& file, double reference) {
  // The decoder holds the factory through an interface pointer, which is why Factory() keeps a
  // single instance alive for the run.
  decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&Factory())};
  // The clock spans the whole loop. For example, a 4 ms reference with 100 iterations in 0.5 s
  // gives vs_library = 0.004 × 100 / 0.5 = 0.8.
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // AdoptInterface takes over the reference that Decode returns, so each iteration's surface is
    // released when it goes out of scope.
    auto surface = common::AdoptInterface(decoder.Decode(file.data(), int32_t(file.size())));
    if (surface.IsNull())
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(surface.Get());
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["vs_library"] = reference * double(state.iterations()) / elapsed;
  state.counters["file_kb"] = double(file.size()) / 1024.0;
}

void BM_DecodeJPEG(benchmark::State& state) {
  const Bytes file = imagewriters::WriteJPEG(Picture());
  Bytes rgb;
  // The library reference is timed first, inside this call, before Measure starts the decoder's
  // loop.
  Measure(state, file, Seconds([&] { LibJpeg(file.data(), file.size(), rgb); }));
}
BENCHMARK(BM_DecodeJPEG)->Unit(benchmark::kMillisecond);

void BM_DecodeAJP(benchmark::State& state) {
  const Bytes jpeg = imagewriters::WriteJPEG(Picture());
  const Bytes plane = AlphaPlane();
  const Bytes file = imagewriters::WriteAJP(kWidth, kHeight, jpeg, plane);
  Bytes rgb, inflated(plane.size());
  // The buffer is sized by compressBound. compress2 at level 9 then shrinks packedSize to the
  // stream's real length, and Inflate reads only that many bytes.
  uLongf packedSize = compressBound(uLong(plane.size()));
  Bytes packed(packedSize);
  compress2(packed.data(), &packedSize, plane.data(), uLong(plane.size()), 9);
  const double jpegOnly = Seconds([&] { LibJpeg(jpeg.data(), jpeg.size(), rgb); });
  const double jpegAndZlib = Seconds([&] {
    LibJpeg(jpeg.data(), jpeg.size(), rgb);
    Inflate(packed.data(), packedSize, inflated);
  });
  Measure(state, file, jpegOnly);
  // The jpegOnly terms cancel, leaving jpegAndZlib × iterations / elapsed. This is the same ratio
  // as vs_library, but against decoding the JPEG plus inflating the alpha plane.
  state.counters["vs_jpeg_zlib"] = state.counters["vs_library"] * jpegAndZlib / jpegOnly;
}
BENCHMARK(BM_DecodeAJP)->Unit(benchmark::kMillisecond);

// Arg: 0 RGBA, 1 RGB.
void BM_DecodePNG(benchmark::State& state) {
  // range(0) selects the colour type. Any non-zero argument writes RGB without alpha, always at 8
  // bits per channel.
  const Bytes file =
      imagewriters::WritePNG(Picture(), state.range(0) ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, 8);
  Bytes pixels;
  Measure(state, file, Seconds([&] { LibPng(file, pixels); }));
}
BENCHMARK(BM_DecodePNG)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeQNT(benchmark::State& state) {
  const Bytes file = imagewriters::WriteQNT(Picture(), true, true);
  qnt::SHeader header;
  // The header gives where each of the two deflate streams starts in the file and how long it is.
  // The buffers below hold three colour bytes and one alpha byte per pixel for them to inflate
  // into.
  qnt::ParseHeader(file.data(), int32_t(file.size()), header);
  Bytes colour(size_t(kWidth) * kHeight * 3), alpha(size_t(kWidth) * kHeight);
  Measure(state, file, Seconds([&] {
            Inflate(file.data() + header.colourStart, size_t(header.colourSize), colour);
            Inflate(file.data() + header.alphaStart, size_t(header.alphaSize), alpha);
          }));
}
BENCHMARK(BM_DecodeQNT)->Unit(benchmark::kMillisecond);

}  // namespace
