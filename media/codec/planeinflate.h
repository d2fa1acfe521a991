// Whole zlib streams inflated straight into a buffer of known size, for the
// image planes of the decoders.
//
// A stream must end (its Adler-32 trailer checked) inside the buffer: one
// that needs more room, is cut short or is damaged fails.  A stream that ends
// early leaves the rest of the buffer zero, so no caller reads stale memory.
// Bytes after the stream's end are ignored.  Any thread may call at any
// time; each thread keeps one decompressor for its later calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace decodecg {

[[nodiscard]] bool InflatePlane(const uint8_t* stream, size_t streamSize, uint8_t* plane, size_t planeSize);

}  // namespace decodecg
