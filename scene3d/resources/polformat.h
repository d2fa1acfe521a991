// The ".pol" polygon-model format: constants shared by the reader and the
// test writer.  Layout (little-endian; cstring = Shift-JIS ended by NUL):
//
//   header     cstring "POL", int32 version 0-5 (5 reads as 4)
//   materials  int32 count, records (two layouts: old up to version 3,
//              recursive from version 4)
//   objects    int32 slot count, per slot int32 marker: -1 empty, 0 record
//   bones      int32 count, records: cstring name + 36 bytes
//
// An object record: name, material index, vertices (x, y, z, weights),
// UV sets 1 (always), 2 (version 1) and 3 (version 3), colours (three
// floats before version 2, one 0xAARRGGBB word after), alpha bytes
// (version 2), layer bytes (version 3), faces, and before version 2 a legacy
// trailer of discarded object records.
#pragma once

#include <cstdint>

namespace sealengine::pol {

inline constexpr const char* kTag = "POL";
inline constexpr int32_t kMaxVersion = 5;
// Versions from which a part is present or changes its form.
inline constexpr int32_t kSecondUVVersion = 1;
inline constexpr int32_t kShortWeightVersion = 2;  // int16 count and IDs; packed colours; alpha list
inline constexpr int32_t kPackedColorVersion = 2;
inline constexpr int32_t kAlphaListVersion = 2;
inline constexpr int32_t kTextureFactorVersion = 3;
inline constexpr int32_t kThirdUVVersion = 3;  // third UV set and layer list
inline constexpr int32_t kRecursiveMaterialVersion = 4;
inline constexpr int32_t kLegacyTrailerLastVersion = 1;

inline constexpr int32_t kEmptySlot = -1;
inline constexpr int32_t kObjectSlot = 0;
inline constexpr int32_t kLegacyTrailerMarker = 1;
inline constexpr int32_t kLegacyRecordMarker = 0;

// Bytes: a weight pair, a face record without and with each optional group,
// a bone's fixed part.
inline constexpr int kLongWeightSize = 8;
inline constexpr int kShortWeightSize = 6;
inline constexpr int kFaceBaseSize = 76;
inline constexpr int kFaceGroupSize = 12;
inline constexpr int kBoneFixedSize = 36;

// Texture kinds the engine gives a meaning.
inline constexpr int32_t kTextureColor = 1;
inline constexpr int32_t kTextureAlphaMap = 6;
inline constexpr int32_t kTextureLightMap = 7;
inline constexpr int32_t kTextureNormalMap = 8;
inline constexpr int32_t kTextureNormalSecond = 11;

}  // namespace sealengine::pol
