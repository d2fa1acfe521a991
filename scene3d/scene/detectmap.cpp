/*
 * Keeps one polygon list per source under the map lock and a single grid under the grid lock, and
 * forwards each query to the grid while holding the grid lock. BuildInstanceMap stores a new list
 * and then calls RebuildGrid. RebuildGrid copies the list pointers under the map lock, builds the
 * grid while holding only the rebuild lock, and swaps it in under the grid lock. RemoveInstanceMap
 * does not rebuild, and Clear drops the grid before the lists.
 */
#include "scene3d/scene/detectmap.h"

#include <utility>

namespace sealengine {

bool CDetectMapManager::BuildInstanceMap(const IDetectMapSource& instance) {
  std::vector<SCollisionTriangle> triangles;
  switch (instance.GetCollisionTriangles(triangles)) {
    case IDetectMapSource::ETriangles::kNoModel:
      return true;
    case IDetectMapSource::ETriangles::kFailed:
      return false;
    case IDetectMapSource::ETriangles::kCollected:
      break;
  }
  // Only the position is applied: the instance's rotation and scale are not.
  auto list = std::make_shared<const CDetectPolygonList>(triangles, instance.GetPosition());
  {
    thread::CCriticalLock lock(m_mapLock);
    m_lists[&instance] = std::move(list);
  }
  RebuildGrid();
  return true;
}

void CDetectMapManager::RemoveInstanceMap(const IDetectMapSource& instance) {
  thread::CCriticalLock lock(m_mapLock);
  m_lists.erase(&instance);
}

void CDetectMapManager::RebuildGrid() {
  thread::CCriticalLock rebuild(m_rebuildLock);
  std::vector<DetectPolygonListPtr> snapshot;
  {
    thread::CCriticalLock lock(m_mapLock);
    snapshot.reserve(m_lists.size());
    for (const auto& [instance, list] : m_lists)
      snapshot.push_back(list);
  }
  auto grid = std::make_unique<CDetectPolygonGrid>(snapshot);
  // Releases the snapshot's references before taking the grid lock, so any list dropped meanwhile
  // is freed while queries can still run.
  snapshot.clear();
  thread::CCriticalLock lock(m_gridLock);
  m_grid = std::move(grid);  // the old grid is deleted under the lock
}

void CDetectMapManager::Clear() {
  thread::CCriticalLock rebuild(m_rebuildLock);
  {
    thread::CCriticalLock lock(m_gridLock);
    m_grid.reset();
  }
  // The lists are swapped into this local map and destroyed when it leaves scope, after the map
  // lock is released.
  std::map<const IDetectMapSource*, DetectPolygonListPtr> dropped;
  {
    thread::CCriticalLock lock(m_mapLock);
    dropped.swap(m_lists);
  }
}

bool CDetectMapManager::GetHeight(float x, float z, float& y) {
  thread::CCriticalLock lock(m_gridLock);
  return m_grid && m_grid->GetHeight(x, z, y);
}

bool CDetectMapManager::MoveWithCollision(const math3d::S3D& start, const math3d::S3D& target, float r,
                                          math3d::S3D& out) {
  thread::CCriticalLock lock(m_gridLock);
  if (!m_grid) {
    // Without a grid the body stays at start and no floor is reported.
    out = start;
    return false;
  }
  return m_grid->MoveWithCollision(start, target, r, out);
}

bool CDetectMapManager::PickSegment(const math3d::S3D& a, const math3d::S3D& b, const math3d::SMatrix& m,
                                    math3d::S3D& out) {
  thread::CCriticalLock lock(m_gridLock);
  return m_grid && m_grid->PickSegment(a, b, m, out);
}

bool CDetectMapManager::GetDebugLines(std::vector<SDetectLine>& lines) {
  thread::CCriticalLock lock(m_gridLock);
  return !m_grid || m_grid->GetDebugLines(lines);
}

bool CDetectMapManager::FindRoute(const math3d::S3D& start, const math3d::S3D& goal, const SCameraPose& camera,
                                  const SProjection& projection) {
  thread::CCriticalLock lock(m_gridLock);
  return m_grid && m_grid->FindRoute(start, goal, camera, projection);
}

std::vector<math3d::S3D> CDetectMapManager::GetRoutePoints() {
  thread::CCriticalLock lock(m_gridLock);
  // Returns a copy, because a later rebuild may replace the grid and its routes once the lock is
  // released.
  return m_grid ? m_grid->routePoints : std::vector<math3d::S3D>{};
}

std::vector<math3d::S3D> CDetectMapManager::GetSmoothedRoute() {
  thread::CCriticalLock lock(m_gridLock);
  return m_grid ? m_grid->smoothedRoute : std::vector<math3d::S3D>{};
}

bool CDetectMapManager::HasMap(const IDetectMapSource& instance) {
  thread::CCriticalLock lock(m_mapLock);
  return m_lists.count(&instance) != 0;
}

size_t CDetectMapManager::GetMapCount() {
  thread::CCriticalLock lock(m_mapLock);
  return m_lists.size();
}

}  // namespace sealengine
