// Plane inflation through libdeflate, which decodes a whole stream into a
// whole buffer in one call.
#include "media/codec/planeinflate.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

namespace decodecg {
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

bool InflatePlane(const uint8_t* stream, size_t streamSize, uint8_t* plane, size_t planeSize) {
  if (!stream || !plane || streamSize == 0)
    return false;
  libdeflate_decompressor* decompressor = ThreadDecompressor();
  if (!decompressor)
    return false;
  size_t produced = 0;
  if (libdeflate_zlib_decompress(decompressor, stream, streamSize, plane, planeSize, &produced) != LIBDEFLATE_SUCCESS ||
      produced > planeSize)
    return false;
  std::memset(plane + produced, 0, planeSize - produced);
  return true;
}

}  // namespace decodecg
