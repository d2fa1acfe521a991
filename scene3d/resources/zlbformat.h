// The "ZLB" packed copy of a 3D data file, stored in the 3D archive under the
// data file's name followed by ".zlb".  Little-endian:
//
//   offset  size  field
//        0     4  magic "ZLB" and a zero byte
//        4     4  version, unsigned, 0
//        8     4  unpacked size, unsigned
//       12     4  packed size, signed: bytes of the zlib stream that follows
//       16     n  one zlib stream of the data file
//
// A packed size of 0 or less stands for an empty data file.  Bytes after
// the stream are not read.
#pragma once

#include <cstdint>

namespace sealengine::zlb {

inline constexpr char kMagic[4] = {'Z', 'L', 'B', '\0'};
inline constexpr uint32_t kVersion = 0;
inline constexpr int kHeaderSize = 16;
inline constexpr const char* kExtension = ".zlb";
// Deflate turns at least two bits into a match of 258 bytes, so a stream
// never unpacks to more than 1032 times its own length.
inline constexpr uint64_t kMaxExpansion = 1032;

}  // namespace sealengine::zlb
