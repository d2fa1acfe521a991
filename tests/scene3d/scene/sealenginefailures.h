// Failure values of the "SealEngine" functions: what a function answers
// when its scene or instance does not exist.  bool false, string "", array
// of strings empty, void no value, and the int and float values below.  The
// sweep tests hold every row to this table.
#pragma once

#include <cstdint>

namespace sealengine {

// The function whose failure value depends on its arguments: the easing
// curve answers its input t (argument 4) unchanged.
inline constexpr int32_t kSealEvaluateCurveFunction = 244;

// int: -1 for the allocator and the getters whose "none" is -1 (link,
// motion track, collider type and bone, object materials, draw, shadow and
// light option 1 modes, render option C); 0 otherwise.
constexpr int32_t SealFailureInt(int32_t function) {
  switch (function) {
    case 7:    // CreateInstance
    case 73:   // GetLink
    case 79:   // FindMotionTrack
    case 96:   // GetColliderType
    case 100:  // GetColliderBone
    case 113:  // GetObjectMaterial1
    case 114:  // GetObjectMaterial2
    case 186:  // GetDrawMode
    case 197:  // GetShadowMode
    case 198:  // GetLightOption1
    case 208:  // GetRenderOptionC
      return -1;
    default:
      return 0;
  }
}

// float: 1.0 for the scale getters (a missing instance has unit scale);
// 0.0 otherwise.
constexpr float SealFailureFloat(int32_t function) { return function >= 25 && function <= 27 ? 1.0f : 0.0f; }

}  // namespace sealengine
