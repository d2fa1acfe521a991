// Bone gizmos: one small line figure per bone of a motion object, a double
// pyramid from the bone's origin along its +X axis with a green bar across
// its Y width and a blue bar across its Z width, drawn over everything in
// the overlay pass (6) at the bones of the last pose handed over.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/math3d.h"
#include "scene3d/model/linelist.h"

class IGraphEngine;

namespace sealengine {

class CPolyData;
class CRenderContext;

// The 15 segments of one gizmo in bone units (1 long along +X).
std::vector<SLineSegment> MakeBoneGizmoSegments();

class CBoneGizmoSet {
public:
  // Bones beyond the model's are drawn at scale 0.
  static constexpr float kGizmoScale = 0.1f;
  static constexpr uint32_t kGizmoGrey = 0xFF808080u;
  static constexpr uint32_t kGizmoGreen = 0xFF00FF00u;
  static constexpr uint32_t kGizmoBlue = 0xFF0000FFu;

  CBoneGizmoSet() = default;
  CBoneGizmoSet(const CBoneGizmoSet&) = delete;
  CBoneGizmoSet& operator=(const CBoneGizmoSet&) = delete;

  // Drops every gizmo and the stored pose, then makes one gizmo per bone
  // (depth test and write off); false at the first that cannot be filled.
  bool Build(int32_t boneCount, IGraphEngine* engine);
  // Only a pose of exactly one matrix per gizmo is taken: it is stored and
  // gizmo i gets the world S(0.1) x pose[i] x world (S(0) past the model's
  // bones).  Any other pose changes nothing.
  void Update(const std::vector<math3d::SMatrix>& pose, const CPolyData* polyData, const math3d::SMatrix& world);
  // Every gizmo with lines in the overlay pass, once a pose is stored; false
  // at the first failing draw.
  bool Draw(CRenderContext* context, IGraphEngine* engine);
  void Clear();

  size_t GetCount() const { return m_gizmos.size(); }
  const CLineListView& GetGizmo(size_t i) const { return m_gizmos[i]; }
  const std::vector<math3d::SMatrix>& GetPose() const { return m_pose; }

private:
  std::deque<CLineListView> m_gizmos;
  std::vector<math3d::SMatrix> m_pose;
};

}  // namespace sealengine
