// The view frustum: six planes (a, b, c, d) in the order left, right, top,
// bottom, near, far.  A point p is inside a plane when
// a p.x + b p.y + c p.z + d >= 0, and inside the frustum when inside all six.
#pragma once

#include "base/math3d.h"

namespace sealengine {

struct SCameraPose;
struct SProjection;

class CFrustum {
public:
  struct SPlane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
  };
  enum { kLeft, kRight, kTop, kBottom, kNear, kFar, kPlaneCount };

  // `rotation` has the camera's right, up and forward axes in world space as
  // its rows; `position` is the camera's.  A perspective projection gives
  // the side planes through the camera at half the horizontal field of view
  // (the vertical one from the view's aspect); an orthographic one (field of
  // view 0 or less) the box its zoom shows: half-width 1 / zoom, half-height
  // height / (width zoom), every point when the zoom is 0.
  void SetFromCamera(const math3d::SMatrix& rotation, const math3d::S3D& position, const SProjection& projection);
  // The same from a pose (rotation from MakeCameraRotation).
  void SetFromCamera(const SCameraPose& pose, const SProjection& projection);
  // NaN counts as outside.
  bool Contains(const math3d::S3D& point) const;

  const SPlane& GetPlane(int index) const { return m_planes[index]; }

private:
  SPlane m_planes[kPlaneCount];
};

}  // namespace sealengine
