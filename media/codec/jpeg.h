// JPEG through libjpeg: decoding three-component images into surfaces and
// encoding surfaces.  Library errors end the call with failure: the library's
// error exit jumps back into the function that made the call, and only plain
// values live in those functions (no destructors are skipped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"

namespace jpegcodec {

// A new colour-only surface (alpha 255) of the image's size, or null for a
// file that is not a three-component JPEG (greyscale and four-component
// files, damaged data, images above the decoder cap).  Data that ends early
// decodes as the library pads it, with its warning in the debug output.
ISurface* Decode(const uint8_t* data, size_t size, ISurfaceFactory* factory);

// The same into a surface that make(width, height) provides (null fails the
// decode); every byte of every pixel is written: colour and byte 3 (255).
//
// With a sink the rows go where it says instead of into the surface, and the
// sink's owner puts every byte of every pixel into the surface itself:
// rowAt(y) is the address of row y's width * 4 bytes (asked again for a row
// that one call of the library left unfilled); rowsDone(n) tells that rows 0
// to n - 1 are complete.
struct SRowSink {
  std::function<uint8_t*(int32_t row)> rowAt;
  std::function<void(int32_t rows)> rowsDone;
};
ISurface* Decode(const uint8_t* data, size_t size, const std::function<ISurface*(int32_t, int32_t)>& make,
                 const SRowSink* sink = nullptr);

// The quality of every JPEG the engine writes.
inline constexpr int kQuality = 80;

// A baseline JPEG of width x height pixels whose rows start pitch bytes
// apart at first, 4 bytes a pixel (red, green, blue, a fourth byte that is
// dropped).  False, out empty, when the size is below 1 or the library fails.
bool Encode(const uint8_t* first, ptrdiff_t pitch, int32_t width, int32_t height, int quality,
            std::vector<uint8_t>& out);

}  // namespace jpegcodec
