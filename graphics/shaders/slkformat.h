// The shader archive format "SLK": a table of programs found by a 32-bit key.
// The reader (shaderarchive.h) and the test writer share these constants.
//
// Layout (every integer unsigned 32-bit little-endian, offsets from the
// archive's first byte):
//   0   magic "SLK\0"
//   4   version, 2
//   8   table size: the bytes of the table that follows (4 + 20 x count in a
//       well-formed archive); zero or negative as a signed value means an
//       empty archive
//   12  entry count
//   16  count records of 20 bytes: method, offset, stored size, size, key
//   the stored bytes of each entry, anywhere, at the offset its record gives
//
// Methods: 0 the bytes as they are; 1 a zlib stream (header, deflate data,
// Adler-32) that unpacks to `size` bytes.
#pragma once

#include <cstdint>

namespace graphengine::slk {

inline constexpr char kMagic[] = "SLK";  // with its terminating zero: 4 bytes
inline constexpr uint32_t kVersion = 2;
inline constexpr int kHeaderBytes = 8;      // magic and version
inline constexpr int kTableSizeOffset = 8;  // the table size field
inline constexpr int kTableOffset = 12;     // the entry count, then the records
inline constexpr int kEntryBytes = 20;

inline constexpr uint32_t kMethodStored = 0;
inline constexpr uint32_t kMethodZlib = 1;

}  // namespace graphengine::slk
