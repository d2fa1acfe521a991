// The AJP image format: a JPEG colour stream and a zlib alpha plane in one
// file, the first 16 bytes of each stream masked with a fixed key.
//
// Layout (32-bit little-endian): "AJP\0", version (1), a word not used,
// width, height, colour stream offset and size, alpha stream offset and
// size, alpha plane size (width * height bytes in raster order once
// inflated); the streams lie wherever their offsets point.  A stream is
// present when its size is at least 1 and its offset lies inside the file.
#pragma once

#include <cstdint>

namespace ajp {

inline constexpr int32_t kVersion = 1;
inline constexpr int32_t kHeaderSize = 40;
inline constexpr int32_t kMaskedBytes = 16;

// The mask key: the same in every tool that writes AJP files for the engine.
inline constexpr uint8_t kMaskKey[kMaskedBytes] = {0x5D, 0x91, 0xAE, 0x87, 0x4A, 0x56, 0x41, 0xCD,
                                                   0x83, 0xEC, 0x4C, 0x92, 0xB5, 0xCB, 0x16, 0x34};

}  // namespace ajp

namespace decodecg {

// Masks (or unmasks: the same operation) the first min(16, count) bytes in
// place; nothing for a count below 1.
void MaskAJPStream(uint8_t* bytes, int32_t count);

}  // namespace decodecg
