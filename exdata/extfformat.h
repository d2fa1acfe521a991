// The compiled EX format "EXTF": constants shared by the reader and the
// writers.  All integers are 32-bit little-endian; a counted string is a
// 32-bit length and that many bytes (cut at the first NUL when read).
//
//   "HEAD", u32 S, S bytes of header body: "EXTF", version 1, record count N
//   "DATA", u32 P (packed size), u32 U (unpacked size), P packed bytes
//
// The packed bytes are the record stream, zlib-compressed and then
// scrambled byte by byte (ScrambleByte).  A record is: u32 type (1 to 6),
// u32 size (not 0, not beyond the data that follows; otherwise unused),
// counted name, value body.  Value bodies by type:
//   1 int32; 2 float32; 3 counted string;
//   4 table: u32 C, C columns (u32 type, counted name, u32 has-default,
//     u32 key flag, the default's body when has-default is 1), then the rows
//     header u32 R, u32 K (always both), then R rows of K cells (u32 type,
//     body);
//   5 array: u32 E, E elements (u32 type, u32 ignored, body);
//   6 tree: counted name (ignored), root node: u32 has-definition; when 1:
//     u32 type, u32 size, counted name (ignored), body; then u32 child count
//     M and M children (counted name, node).
// A count that is 0 or has its top bit set means an empty list; each count
// governs only its own list.
#pragma once

#include <bit>
#include <cstdint>

namespace exfile::extf {

inline constexpr char kHeadTag[] = "HEAD";
inline constexpr char kDataTag[] = "DATA";
inline constexpr char kMagic[] = "EXTF";
inline constexpr int32_t kVersion = 1;
// The header body the writer emits: magic, version, record count.
inline constexpr int32_t kHeaderBodySize = 12;
// Column flags: only 1 means yes.
inline constexpr int32_t kYes = 1;

// Byte scrambling of the packed data.  A byte with c set bits is rotated by
// c: scrambling rotates left for even c and right for odd c, unscrambling
// the other way.  Rotation keeps the bit count, so each undoes the other.
constexpr uint8_t ScrambleByte(uint8_t b) {
  const int c = std::popcount(b);
  return c % 2 == 0 ? std::rotl(b, c) : std::rotr(b, c);
}
constexpr uint8_t DescrambleByte(uint8_t b) {
  const int c = std::popcount(b);
  return c % 2 == 0 ? std::rotr(b, c) : std::rotl(b, c);
}

// Whether a count means a list of `count` entries (not 0, top bit clear).
constexpr bool IsListCount(uint32_t count) { return count != 0 && (count & 0x80000000u) == 0; }

}  // namespace exfile::extf
