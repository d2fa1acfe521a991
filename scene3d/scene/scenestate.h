// The scene state record: a whole 3D scene (its settings, camera and every
// instance) as bytes inside a save, read back by CScene::Load.  The reading
// and writing live in scenestate.cpp as members of CScene, CInstanceList and
// CInstance; this header holds what the record's writers and readers share.
//
// Byte level: little-endian; a byte read as a bool is true only when it is
// 1; a cstring is the bytes and one zero byte; an int list is a u32 count
// and that many 32-bit values.  Every count read from a record is tested
// against the bytes left before anything is sized by it, and a count with
// its top bit set is refused.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sealengine {

namespace scenestate {

inline constexpr int32_t kVersion = 0;

// The fewest bytes each counted item takes, for the count checks.
inline constexpr size_t kSlotMinimumBytes = 1;          // the presence byte
inline constexpr size_t kCornerBytes = 3 * 4;           // x, y, z
inline constexpr size_t kTexCoordBytes = 2 * 4;         // u, v
inline constexpr size_t kIntListValueBytes = 4;
inline constexpr size_t kDebugLineBytes = 2 * (3 * 4 + 4);  // two points with their colours

// A saved camera angle brought into [0, 360) by the remainder of a division
// by 360 (an angle 360 below a whole turn gives 0).  NaN and the
// infinities have no place on the circle: the current angle stays.
float WrapSavedAngle(float saved, float current);

}  // namespace scenestate

}  // namespace sealengine
