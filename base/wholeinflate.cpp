#include "base/wholeinflate.h"

#include <libdeflate.h>

#include <memory>

namespace nutria {
namespace {

struct SFreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The calling thread's decompressor (it holds only tables that each call
// rebuilds), made on first use; null when it cannot be made.
libdeflate_decompressor* ThreadDecompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, SFreeDecompressor> decompressor(
      libdeflate_alloc_decompressor());
  return decompressor.get();
}

}  // namespace

bool InflateWhole(const uint8_t* stream, size_t streamSize, uint8_t* out, size_t outSize, size_t* produced) {
  if (!stream || streamSize == 0 || (!out && outSize > 0))
    return false;
  libdeflate_decompressor* decompressor = ThreadDecompressor();
  if (!decompressor)
    return false;
  // libdeflate writes through a non-null pointer even for an empty buffer.
  uint8_t none = 0;
  size_t written = 0;
  if (libdeflate_zlib_decompress(decompressor, stream, streamSize, outSize > 0 ? out : &none, outSize, &written) !=
          LIBDEFLATE_SUCCESS ||
      written > outSize)
    return false;
  if (produced)
    *produced = written;
  return true;
}

}  // namespace nutria
