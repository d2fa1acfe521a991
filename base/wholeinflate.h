// Whole zlib streams inflated in one call straight into a buffer of known
// size (libdeflate), for readers that know the size their data unpacks to.
//
// The stream must end (its Adler-32 trailer checked) inside the buffer: one
// that needs more room, is cut short or is damaged fails.  Bytes after the
// stream's end are ignored; the buffer past what the stream produced is left
// as it was.  Any thread may call at any time; each thread keeps one
// decompressor for its later calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nutria {

// The bytes produced go to `produced` (when given).
[[nodiscard]] bool InflateWhole(const uint8_t* stream, size_t streamSize, uint8_t* out, size_t outSize,
                                size_t* produced = nullptr);

}  // namespace nutria
