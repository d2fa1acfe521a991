// The scene's render options: a map from int key to int value and eight ints.
//
// Keys as the renderer reads them: 0 turns the edge pass on when above 0;
// 1 is the lighting value (a missing key reads as 0, lighting off); 2 turns
// depth of field on when above 0.  Ints: 0 the bump mode asked for; 1 and 2
// are kept for the scripts; 3 fog on when not 0; 4 specular; 5 light map;
// 6 soft fog edge (and asks for the Z map); 7 ambient occlusion when above 0.
//
// Binary form (little-endian record stream): u32 count of map entries; count
// pairs (i32 key, i32 value) in ascending key order; the eight ints as i32.
// A count with its top bit set stands for no pairs.  A repeated key keeps
// the later value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace sealengine {

inline constexpr int32_t kRenderOptionEdge = 0;
inline constexpr int32_t kRenderOptionLighting = 1;
inline constexpr int32_t kRenderOptionDepthOfField = 2;

inline constexpr size_t kRenderOptionIntBumpMode = 0;
inline constexpr size_t kRenderOptionIntFog = 3;
inline constexpr size_t kRenderOptionIntSpecular = 4;
inline constexpr size_t kRenderOptionIntLightMap = 5;
inline constexpr size_t kRenderOptionIntSoftFogEdge = 6;
inline constexpr size_t kRenderOptionIntOcclusion = 7;

inline constexpr size_t kRenderOptionIntCount = 8;
// The top bit of the saved count marks a record without pairs.
inline constexpr uint32_t kRenderOptionNoPairsBit = 0x80000000u;

class CRenderOptions {
public:
  // Keys 0 = 0, 1 = 1, 2 = 0 and eight zeros.
  CRenderOptions();

  void Write(fileimage::CFileImageMaker& out) const;
  // All or nothing: on failure the options are left as they were.  On
  // success the keys present are exactly those of the data.
  bool Read(fileimage::CFileImageAnalyser& in);

  // The key's value, 0 when it is missing.
  int32_t Get(int32_t key) const;
  void Set(int32_t key, int32_t value) { values[key] = value; }
  bool Has(int32_t key) const { return values.count(key) != 0; }

  bool EdgeOn() const { return Get(kRenderOptionEdge) > 0; }
  int32_t Lighting() const { return Get(kRenderOptionLighting); }
  bool DepthOfFieldOn() const { return Get(kRenderOptionDepthOfField) > 0; }

  bool operator==(const CRenderOptions& other) const = default;

  std::map<int32_t, int32_t> values;
  std::array<int32_t, kRenderOptionIntCount> ints{};
};

}  // namespace sealengine
