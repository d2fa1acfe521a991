// The compiled scenario format "SF  ": one archive entry per scenario
// function, holding the function already analysed.  Readers (functionsyntax
// and the line classes) and the test writer share these constants.
//
// Entry (byte-aligned, little-endian):
//   0   4   tag "SF  "
//   4   4   version, 1
//   8   4   packed size: bytes of the zlib stream that follows
//   12  4   unpacked size: bytes the stream inflates to (exactly)
//   16      the zlib stream
//
// Unpacked body, a bit stream read most significant bit first, no alignment:
//   6 bits reserved, 5 bits define count N
//   N times: 1 bit reserved, key (index stream), value (index stream)
//   the character table (byte stream)
//   line count M (32 bits, little-endian bytes at the current bit position)
//   M times: 1 bit reserved, line kind (5 bits, 1 to 5), the line's fields:
//     1 call     display, name, argument count (32 bits),
//                per argument: minus (1 bit), text, value kind (5 bits)
//     2 message  display, message
//     3 IF       display, function name, argument, compared value (32 bits),
//                lower-case keyword (1 bit)
//     4, 5 block display, open (1 bit); the open bit alone decides the kind
// Index and byte streams are those of charmap.h; every text is an index
// stream over this entry's character table.
#pragma once

#include <cstdint>
#include <string_view>

namespace advengine::sf {

inline constexpr std::string_view kTag = "SF  ";
inline constexpr int32_t kVersion = 1;
inline constexpr int kHeaderSize = 16;

inline constexpr int kReservedHeadBits = 6;
inline constexpr int kDefineCountBits = 5;
inline constexpr int kReservedDefineBits = 1;
inline constexpr int kReservedLineBits = 1;
inline constexpr int kLineKindBits = 5;
inline constexpr int kValueKindBits = 5;

// The most a zlib stream can inflate to per packed byte (deflate's limit),
// with room for the stream's own framing: an unpacked size beyond this
// cannot be true and is refused before anything is reserved.
inline constexpr int64_t kMaxInflateRatio = 1032;
inline constexpr int64_t kInflateSlack = 64;

}  // namespace advengine::sf
