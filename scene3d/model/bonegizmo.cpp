// Bone gizmos.
#include "scene3d/model/bonegizmo.h"

#include "scene3d/resources/polydata.h"

namespace sealengine {

std::vector<SLineSegment> MakeBoneGizmoSegments() {
  const math3d::S3D origin{0.0f, 0.0f, 0.0f};
  const math3d::S3D tip{1.0f, 0.0f, 0.0f};
  // Up, down, front and back form a ring of four points at x = 0.1, offset by 0.1 in y or z. The
  // 15 lines are the axis, the two coloured bars through the ring, 8 edges from the origin and the
  // tip to the ring, and the 4 ring edges.
  const math3d::S3D up{0.1f, 0.1f, 0.0f};
  const math3d::S3D down{0.1f, -0.1f, 0.0f};
  const math3d::S3D front{0.1f, 0.0f, 0.1f};
  const math3d::S3D back{0.1f, 0.0f, -0.1f};
  const uint32_t grey = CBoneGizmoSet::kGizmoGrey;
  auto line = [](const math3d::S3D& from, const math3d::S3D& to, uint32_t colour) {
    return SLineSegment{{from, colour}, {to, colour}};
  };
  return {line(origin, tip, grey),
          line(up, down, CBoneGizmoSet::kGizmoGreen),
          line(front, back, CBoneGizmoSet::kGizmoBlue),
          line(origin, up, grey),
          line(up, tip, grey),
          line(origin, down, grey),
          line(down, tip, grey),
          line(origin, front, grey),
          line(front, tip, grey),
          line(origin, back, grey),
          line(back, tip, grey),
          line(up, front, grey),
          line(front, down, grey),
          line(down, back, grey),
          line(back, up, grey)};
}

void CBoneGizmoSet::Clear() {
  m_gizmos.clear();
  m_pose.clear();
}

bool CBoneGizmoSet::Build(int32_t boneCount, IGraphEngine* engine) {
  // Clearing first means a failed build keeps only the gizmos made before the failure.
  Clear();
  const std::vector<SLineSegment> segments = MakeBoneGizmoSegments();
  for (int32_t i = 0; i < boneCount; ++i) {
    // A deque keeps existing gizmos in place on emplace_back, so views that own buffers are never
    // moved.
    m_gizmos.emplace_back();
    if (!m_gizmos.back().SetLines(segments, math3d::SColorF{1.0f, 1.0f, 1.0f, 1.0f}, false, false, engine))
      return false;
  }
  return true;
}

void CBoneGizmoSet::Update(const std::vector<math3d::SMatrix>& pose, const CPolyData* polyData,
                           const math3d::SMatrix& world) {
  // A pose whose size differs also leaves the stored pose untouched, so Draw keeps using the
  // previous one.
  if (pose.size() != m_gizmos.size())
    return;
  m_pose = pose;
  const size_t modelBones = polyData != nullptr ? polyData->bones.size() : 0;
  for (size_t i = 0; i < m_gizmos.size(); ++i) {
    // With no model data every gizmo gets scale 0 and collapses to a point.
    const float s = i < modelBones ? kGizmoScale : 0.0f;
    math3d::SMatrix scaled, placed;
    math3d::SetScalingByValue(scaled, s, s, s);
    // With row vectors the figure is scaled in bone space, then posed, then placed by world.
    math3d::MultiplyMatrix(placed, scaled, m_pose[i]);
    math3d::MultiplyMatrix(placed, placed, world);
    m_gizmos[i].SetWorld(placed);
  }
}

bool CBoneGizmoSet::Draw(CRenderContext* context, IGraphEngine* engine) {
  // After Build or Clear no pose is stored, so nothing is drawn and this counts as success.
  if (m_pose.empty())
    return true;
  for (CLineListView& gizmo : m_gizmos)
    if (gizmo.GetLineCount() > 0 && !gizmo.Draw(kPassOverlay, context, engine))
      return false;
  return true;
}

}  // namespace sealengine
