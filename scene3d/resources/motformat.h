// The ".mot" motion format: constants shared by the reader and the test
// writer.  Little-endian; cstring = Shift-JIS ended by NUL:
//
//   cstring "MOT", int32 version 0, int32 frame count F, int32 track count T
//   T tracks: cstring bone name, int32 bone ID, int32 parent ID (-1: root),
//             F keys of 44 bytes: position x, y, z; rotation w, x, y, z;
//             16 bytes not read
#pragma once

#include <cstdint>

namespace sealengine::mot {

inline constexpr const char* kTag = "MOT";
inline constexpr int32_t kVersion = 0;
inline constexpr int kKeySize = 44;
inline constexpr int kKeyUnreadSize = 16;
// Least bytes of a track: an empty name's NUL and the two IDs.
inline constexpr int kMinTrackSize = 1 + 4 + 4;
// Positions are stored in the files' own unit and read times this.
inline constexpr float kUnitScale = 0.0254f;

}  // namespace sealengine::mot
