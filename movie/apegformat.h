// The APEG file layout: the constants the reader and the test writer share.
//
//   "APEG", header length L (u32), the header block (L bytes):
//     version (i32: 3 or 5), width (u16), height (u16), intra matrix (64),
//     non-intra matrix (64), length in ms (u32), N (u32), N index entries
//     (time in ms u32, file offset of a picture chunk u32); L >= 144 + 8 N.
//   An optional "TMNL" chunk (passed over), the "SOND" chunk (a whole sound
//   file; an empty payload means no sound), then one chunk per picture,
//   "IPIC", "PPIC" or "BPIC", in decoding order to the end of the file.
//   A chunk is a tag, a payload length P (u32) and P bytes.  Everything is
//   little-endian.
#pragma once

#include <cstdint>

namespace apeg::format {

inline constexpr char kMagic[4] = {'A', 'P', 'E', 'G'};
inline constexpr char kThumbnailTag[4] = {'T', 'M', 'N', 'L'};
inline constexpr char kSoundTag[4] = {'S', 'O', 'N', 'D'};
inline constexpr char kIntraTag[4] = {'I', 'P', 'I', 'C'};
inline constexpr char kPredictedTag[4] = {'P', 'P', 'I', 'C'};
inline constexpr char kBidirectionalTag[4] = {'B', 'P', 'I', 'C'};

// Offsets inside the header block.
inline constexpr uint32_t kVersionOffset = 0;
inline constexpr uint32_t kWidthOffset = 4;
inline constexpr uint32_t kHeightOffset = 6;
inline constexpr uint32_t kIntraMatrixOffset = 8;
inline constexpr uint32_t kNonIntraMatrixOffset = 72;
inline constexpr uint32_t kLengthOffset = 136;
inline constexpr uint32_t kIndexCountOffset = 140;
inline constexpr uint32_t kIndexOffset = 144;
inline constexpr uint32_t kIndexEntrySize = 8;

inline constexpr int32_t kVersion3 = 3;
inline constexpr int32_t kVersion5 = 5;

}  // namespace apeg::format
