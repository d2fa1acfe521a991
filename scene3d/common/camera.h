// The scene camera as a position and two angles, the matrices made from it,
// and the three-angle rotation of scene instances.
//
// Angles are degrees (times math3d::kDegreesToRadians, sines and cosines in
// single precision).  Yaw turns about the y axis, pitch about the x axis.
#pragma once

#include "base/math3d.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace sealengine {

struct SCameraPose {
  math3d::S3D position;
  float yaw = 0.0f;
  float pitch = 0.0f;
};

struct SCameraOrientation {
  math3d::SQuaternion rotation;
  math3d::S3D position;
};

// Translation by minus the position, times RotY(yaw), times RotX(pitch).
math3d::SMatrix MakeViewMatrix(const SCameraPose& pose);
// RotX(-pitch) x RotY(-yaw): the transpose of the view matrix's rotation,
// which turns camera-space directions into scene directions.
math3d::SMatrix MakeCameraRotation(const SCameraPose& pose);
// The quaternion of RotY(yaw) x RotX(pitch) (math3d::MatrixToQuaternion2)
// and the position.
SCameraOrientation MakeCameraOrientation(const SCameraPose& pose);

// Angles about Y, X and Z in degrees and the rotation made from them.
// Whoever changes an angle calls UpdateMatrix; saved states hold the angles
// only.
class CEulerRotation {
public:
  CEulerRotation();

  // matrix = RotY(angle0) x RotX(angle1) x RotZ(angle2).
  void UpdateMatrix();
  // Three little-endian floats into the angles, then UpdateMatrix.  With
  // fewer than 12 bytes left: false, nothing read and nothing changed.
  bool Read(fileimage::CFileImageAnalyser& reader);

  float angle0 = 0.0f;
  float angle1 = 0.0f;
  float angle2 = 0.0f;
  math3d::SMatrix matrix;
};

}  // namespace sealengine
