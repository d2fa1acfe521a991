/*
 * Builds the six frustum planes from a camera's rotation rows, position and projection, and tests
 * points against them. Every plane is made through a point, so points on its inner side give a
 * value of 0 or more. Before SetFromCamera runs, all planes are zero and every point counts as
 * inside.
 */
#include "scene3d/render/frustum.h"

#include <cmath>

#include "scene3d/common/camera.h"
#include "scene3d/common/projection.h"

namespace sealengine {

namespace {

math3d::S3D Row(const math3d::SMatrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
math3d::S3D Scaled(const math3d::S3D& v, float k) { return {v.x * k, v.y * k, v.z * k}; }

// A plane with the normal n through the point p.
CFrustum::SPlane Through(const math3d::S3D& n, const math3d::S3D& p) { return {n.x, n.y, n.z, -Dot(n, p)}; }

}  // namespace

void CFrustum::SetFromCamera(const math3d::SMatrix& rotation, const math3d::S3D& e, const SProjection& projection) {
  for (SPlane& plane : m_planes)
    plane = SPlane();
  const math3d::S3D right = Row(rotation, 0);
  const math3d::S3D up = Row(rotation, 1);
  const math3d::S3D forward = Row(rotation, 2);

  if (!projection.IsOrthographic()) {
    const float t = std::tan(projection.fieldOfView * 0.008726646f);
    const float a = 1.0f / t;
    const float b = static_cast<float>(projection.width) / static_cast<float>(projection.height) * a;
    // These are inward normals in camera space. With t = 1, a = 1 and the left normal normalises
    // to (0.707, 0, 0.707). A 640 x 480 view gives b = 1.333 a.
    const math3d::S3D local[4] = {{a, 0.0f, 1.0f}, {-a, 0.0f, 1.0f}, {0.0f, -b, 1.0f}, {0.0f, b, 1.0f}};
    for (int i = 0; i < 4; ++i) {
      math3d::S3D n;
      math3d::Normalize(local[i], n);
      // The rotation's rows carry the normal into world space, and the plane passes through the
      // camera.
      const math3d::S3D world = Add(Add(Scaled(right, n.x), Scaled(up, n.y)), Scaled(forward, n.z));
      m_planes[i] = Through(world, e);
    }
  } else {
    // The view box of an orthographic projection: |x| <= 1 / zoom and
    // |y| <= height / (width zoom) in camera space.  Zoom 0 shows every
    // point: the side planes stay (0, 0, 0, 0).
    const float zoom = -projection.fieldOfView;
    if (zoom > 0.0f && projection.width != 0) {
      const float halfWidth = 1.0f / zoom;
      // A field of view of -2 on a 640 x 480 view gives zoom 2, half-width 0.5 and half-height 480
      // / 1280 = 0.375.
      const float halfHeight = static_cast<float>(projection.height) / (static_cast<float>(projection.width) * zoom);
      m_planes[kLeft] = Through(right, Add(e, Scaled(right, -halfWidth)));
      m_planes[kRight] = Through(Scaled(right, -1.0f), Add(e, Scaled(right, halfWidth)));
      m_planes[kTop] = Through(Scaled(up, -1.0f), Add(e, Scaled(up, halfHeight)));
      m_planes[kBottom] = Through(up, Add(e, Scaled(up, -halfHeight)));
    }
  }
  m_planes[kNear] = Through(forward, Add(e, Scaled(forward, projection.nearZ)));
  m_planes[kFar] = Through(Scaled(forward, -1.0f), Add(e, Scaled(forward, projection.farZ)));
}

void CFrustum::SetFromCamera(const SCameraPose& pose, const SProjection& projection) {
  SetFromCamera(MakeCameraRotation(pose), pose.position, projection);
}

bool CFrustum::Contains(const math3d::S3D& p) const {
  for (const SPlane& plane : m_planes)
    if (!(plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d >= 0.0f))
      return false;
  return true;
}

}  // namespace sealengine
