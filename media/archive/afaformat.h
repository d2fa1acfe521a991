// The ".afa" archive format: constants shared by the reader and the test
// writers.  All integers are little-endian.
//
// Preamble (both versions; a file shorter than this is no archive):
//   0  "AFAH"
//   4  version 3: length L of the information block; version 2: unused
//   8  version 3: u32 3            version 2: the tag "TazrArch" (8 bytes)
//  16                              version 2: u32 2
// Bytes 8-11 reading 3 mean version 3 and are tested first.
//
// Version 2: a 28-byte header ("AFAH", unused u32, tag, u32 2, u32 flag,
// u32 data start), a 16-byte block head (tag, u32 block size = 16 + packed
// length, u32 unpacked length, u32 entry count), then the zlib-packed entry
// table.  Each table entry: u32 name length n, u32 padded length p, p bytes
// of name (the first n are the name), u32 a, u32 b, u32 offset (from the data
// start), u32 size.
//
// Version 3: "AFAH", i32 L > 0, then L bytes of information block read as a
// bit stream: u32 3, one flag bit, the character pool (a byte stream), u32
// packed length m, u32 unpacked length u, m bytes of zlib stream.  The
// unpacked table is a bit stream too: one filler bit, u32 entry count, and
// per entry two filler bits, the name as an index stream into the pool, u32
// a, u32 b, u32 offset (from 8 + L), u32 size.  (Streams: see
// base/charmap.h.)
#pragma once

#include <cstddef>
#include <cstdint>

namespace afafactory {

inline constexpr char kArchiveMagic[4] = {'A', 'F', 'A', 'H'};
inline constexpr size_t kPreambleSize = 20;
inline constexpr size_t kVersionFieldOffset = 8;

inline constexpr uint32_t kVersion2 = 2;
inline constexpr size_t kV2TagOffset = 8;  // globals::ArchiveTag(), 8 bytes
inline constexpr size_t kV2TagSize = 8;
inline constexpr size_t kV2VersionOffset = 16;
inline constexpr size_t kV2FlagOffset = 20;
inline constexpr size_t kV2DataStartOffset = 24;
inline constexpr size_t kV2HeaderSize = 28;
inline constexpr size_t kV2BlockHeadSize = 16;  // tag, block size, unpacked length, entry count
inline constexpr size_t kV2TableOffset = kV2HeaderSize + kV2BlockHeadSize;
inline constexpr size_t kV2EntryTrailerSize = 16;  // a, b, offset, size

inline constexpr uint32_t kVersion3 = 3;
inline constexpr size_t kV3HeaderSize = 8;  // "AFAH", information block length
inline constexpr int kV3TableLeadBits = 1;
inline constexpr int kV3EntryLeadBits = 2;

// What the reader keeps of an entry table: a name of at most this many
// bytes (paths of a game's data are far shorter), and a table of at most
// this many bytes in all (more than a million entries).  A table is held to
// what its entry count can use with names of that length, so a small stream
// that inflates to gigabytes is refused as soon as it passes that.
inline constexpr uint32_t kMaxEntryNameBytes = 1024;
inline constexpr uint64_t kMaxTableBytes = uint64_t{64} << 20;
// The largest version-2 entry: two lengths, the padded name, a, b, offset, size.
inline constexpr uint64_t kV2MaxEntryBytes = 8 + kMaxEntryNameBytes + kV2EntryTrailerSize;
// The largest version-3 entry in bits: the lead bits, the name's count and
// per byte up to 4 filler bits and a 16-bit index, then a, b, offset, size.
inline constexpr uint64_t kV3MaxEntryBits = kV3EntryLeadBits + 32 + kMaxEntryNameBytes * 20 + 4 * 32;
// The table's lead bit and count, in whole bytes.
inline constexpr size_t kV3TableHeadBytes = 5;
// A zlib stream is at most this much longer than what it holds (stored
// blocks of 64 KiB with 5 bytes each, and its own head and trailer).
constexpr uint64_t MaxPackedBytes(uint64_t unpacked) { return unpacked + unpacked / 16000 + 64; }

// The flag value that means "set".
inline constexpr uint32_t kFlagSet = 1;

inline constexpr char kArchiveExtension[] = ".afa";

}  // namespace afafactory
