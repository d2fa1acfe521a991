// The ".bone" file: the bone-physics settings of one model, beside the
// model's ".pol" under the same name.
//
//   header    "BON" + zero byte, int32 version (0), int32 bone count N
//   N bones   40 bytes each: int32 physics (0 off, else on), float angle
//             minimum x y z, float angle maximum x y z (degrees), float
//             damping, float mass, float collision velocity scale
//   colliders int32 count C, then C records of 40 + 4 K bytes: int32 type
//             (0 sphere, 1 capsule), float point1 x y z, float point2 x y z,
//             float radius, int32 bone, int32 K, K int32 ids
//
// Little-endian throughout; bytes after the last collider are ignored.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sealengine::bonefile {

inline constexpr char kTag[] = "BON";  // stored with its zero byte
inline constexpr int32_t kVersion = 0;
inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kBoneRecordSize = 40;
inline constexpr size_t kColliderFixedSize = 40;  // before the ids
inline constexpr const char* kExtension = ".bone";
// Where edited files are saved and, in debug mode, read first: the loose 3D
// data folder below the game folder.
inline constexpr const char* kDataFolder = "3D";

}  // namespace sealengine::bonefile
