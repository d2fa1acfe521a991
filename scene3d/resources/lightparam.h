// The light parameters of a 3D scene: one flat record of 41 floats (tone
// curve, light direction and colours, scattering fog, spare values), with
// its binary form, the LITP record:
//
//   offset  size  field
//        0     4  "LITP" (no zero byte)
//        4     4  int32 version, 0
//        8   164  the 41 values in index order, each as its 32 bits
//
// And the guide drawings (arrows and cones) that particle guides add to a
// debug line list.
#pragma once

#include <cstdint>

#include "base/math3d.h"
#include "scene3d/math/linesegment.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace sealengine {

namespace litp {
inline constexpr char kTag[4] = {'L', 'I', 'T', 'P'};
inline constexpr int32_t kVersion = 0;
inline constexpr int kValueCount = 41;
inline constexpr int kRecordSize = 8 + kValueCount * 4;
}  // namespace litp

struct SLightParam {
  // Indices of the values.
  static constexpr int kToneValue0 = 0;
  static constexpr int kToneValue1 = 1;
  static constexpr int kToneCurveA = 2;  // A to F: indices 2 to 7
  static constexpr int kLightDirection = 8;  // x, y, z: the way the light travels
  static constexpr int kLightColor = 11;
  static constexpr int kAmbientColor = 14;
  static constexpr int kThirdLightColor = 17;
  static constexpr int kRayleigh = 20;
  static constexpr int kMie = 21;
  static constexpr int kMieAsymmetry = 22;
  static constexpr int kScatterDistanceScale = 23;
  static constexpr int kSunDirection = 24;
  static constexpr int kSunColor = 27;
  static constexpr int kSecondScatterColor = 30;
  static constexpr int kFirstSpare = 33;  // 33 to 40

  SLightParam() { SetDefault(); }

  void SetDefault();
  // Appends the 172-byte LITP record.
  void Write(fileimage::CFileImageMaker& writer) const;
  // Sets the defaults, then reads one LITP record; false (the defaults kept,
  // the reader's cursor past what was read) on another tag, another version
  // or fewer than 164 value bytes.
  bool Read(fileimage::CFileImageAnalyser& reader);

  float values[litp::kValueCount];
};

// A wire cone: a ring of 20 points of the radius around the local y axis and
// an apex at the height, each transformed by the matrix (as a point) and
// moved by the centre; 20 ring segments, then 20 from the apex (40 in all).
void DrawGuideCone(CLineSegmentList& lines, float radius, float height, const math3d::S3D& centre,
                   const math3d::SColorF& color, const math3d::SMatrix& matrix);
// A magenta arrow 0.75 long along the rotated y axis from the origin, with
// a cone head of radius 0.125 and height 0.25.
void DrawGuideArrow(CLineSegmentList& lines, const math3d::S3D& origin, const math3d::SQuaternion& rotation);
// A red arrow 0.4 long along the direction, its head opening sideways to
// the view direction.
void DrawGuideFlatArrow(CLineSegmentList& lines, const math3d::S3D& origin, const math3d::S3D& direction,
                        const math3d::S3D& viewDirection);

}  // namespace sealengine
