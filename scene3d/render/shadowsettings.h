// The scene's shadow settings: whether shadow maps are made, how the light's
// matrices are fitted, the light direction, the bias and density handed to
// the shaders, the map size level, and the per-map depth margins and split
// fractions.
//
// Binary form (little-endian record stream): i32 on; i32 fit mode; the light
// direction as three floats; float bias; i32 size level; the margins and the
// splits, each a u32 count followed by that many floats; float density;
// float minimum radius.  Reading fails when an item runs past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/math3d.h"

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace sealengine {

// Fit modes: the light box around the casters, or a slice of the camera
// frustum.  Every other value fails the shadow build.
inline constexpr int32_t kShadowFitCasters = 0;
inline constexpr int32_t kShadowFitFrustumSlice = 1;

inline constexpr float kDefaultShadowBias = 0.007f;
inline constexpr int32_t kDefaultShadowSizeLevel = 2;
inline constexpr float kDefaultShadowDensity = 0.5f;
inline constexpr float kDefaultShadowMinimumRadius = 0.1f;
inline constexpr float kDefaultShadowMargins[] = {0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr float kDefaultShadowSplits[] = {0.0f, 0.965f, 0.975f, 1.0f};

class CShadowSettings {
public:
  CShadowSettings();

  void Write(fileimage::CFileImageMaker& out) const;
  // All or nothing: on failure the settings are left as they were.
  bool Read(fileimage::CFileImageAnalyser& in);

  // Map i's depth margin and split range, falling back to the defaults when
  // the saved vectors are too short for it.
  float MarginOf(size_t map) const;
  float SplitNearOf(size_t map) const;
  float SplitFarOf(size_t map) const;

  // Field by field (floats compared as values).
  bool operator==(const CShadowSettings& other) const;

  int32_t on = 0;
  int32_t fitMode = kShadowFitCasters;
  math3d::S3D lightDirection{0.0f, -1.0f, 0.0f};
  float bias = kDefaultShadowBias;
  int32_t sizeLevel = kDefaultShadowSizeLevel;
  std::vector<float> margins;
  std::vector<float> splits;
  float density = kDefaultShadowDensity;
  float minimumRadius = kDefaultShadowMinimumRadius;
};

}  // namespace sealengine
