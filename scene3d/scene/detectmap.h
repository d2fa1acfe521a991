// The collision maps of one scene and the grid built from them.
//
// Each instance whose model has collision objects has one map (a
// CDetectPolygonList) at its position; every change of a map rebuilds the
// whole grid, and the scene's height, movement, picking and route queries
// run on the grid.
//
// Threads: maps are built on the main thread (position changes) and on the
// scene's worker thread (loads, queued rebuilds); queries run on the main
// thread.  mapLock guards the maps, gridLock the grid and everything in it;
// the two are never held together.  A new grid is built with neither held,
// so queries wait only while the grid pointer is exchanged.  Rebuilds are
// serialised from their snapshot of the maps to their exchange, so the grid
// in place always shows the newest maps.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/math3d.h"
#include "base/thread.h"
#include "scene3d/math/collisiontriangle.h"
#include "scene3d/scene/detectgrid.h"

namespace sealengine {

// What a map is made from: the instance's collision triangles and its
// position.  The manager keys maps by the address of this view, so an
// instance passes the same object every time (itself, or a member of it).
class IDetectMapSource {
public:
  enum class ETriangles { kNoModel, kFailed, kCollected };

  virtual ~IDetectMapSource() = default;
  // Appends the triangles (model coordinates) of the collision objects of
  // the instance's model; kFailed when the model's triangles cannot be
  // collected, kNoModel when the instance has no model.
  virtual ETriangles GetCollisionTriangles(std::vector<SCollisionTriangle>& triangles) const = 0;
  // The instance's position, read under the instance's own lock.
  virtual math3d::S3D GetPosition() const = 0;
};

class CDetectMapManager {
public:
  CDetectMapManager() = default;
  CDetectMapManager(const CDetectMapManager&) = delete;
  CDetectMapManager& operator=(const CDetectMapManager&) = delete;

  // Makes (or replaces) the instance's map at its position and rebuilds the
  // grid.  true without a model (nothing changes); false when the model's
  // triangles cannot be collected (nothing changes).
  bool BuildInstanceMap(const IDetectMapSource& instance);
  // Drops the instance's map; the grid keeps it until the next rebuild.
  void RemoveInstanceMap(const IDetectMapSource& instance);
  // Builds a grid from every map and puts it in place of the old one.
  void RebuildGrid();
  // Drops the grid, then every map.
  void Clear();

  // Without a grid these answer false (out untouched; MoveWithCollision sets
  // out to the start) and GetDebugLines appends nothing.
  bool GetHeight(float x, float z, float& y);
  bool MoveWithCollision(const math3d::S3D& start, const math3d::S3D& target, float r, math3d::S3D& out);
  bool PickSegment(const math3d::S3D& a, const math3d::S3D& b, const math3d::SMatrix& m, math3d::S3D& out);
  bool GetDebugLines(std::vector<SDetectLine>& lines);
  // The route search (false without a grid) and copies of its two routes
  // (empty without a grid).
  bool FindRoute(const math3d::S3D& start, const math3d::S3D& goal, const SCameraPose& camera,
                 const SProjection& projection);
  std::vector<math3d::S3D> GetRoutePoints();
  std::vector<math3d::S3D> GetSmoothedRoute();

  // Runs f(grid) under gridLock; f gets null without a grid.
  template <class F>
  decltype(auto) WithGrid(F&& f) {
    thread::CCriticalLock lock(m_gridLock);
    return std::forward<F>(f)(static_cast<CDetectPolygonGrid*>(m_grid.get()));
  }

  bool HasMap(const IDetectMapSource& instance);
  size_t GetMapCount();

private:
  thread::CCriticalSection m_mapLock;
  thread::CCriticalSection m_gridLock;
  // Held from a rebuild's snapshot to its exchange, and by Clear.
  thread::CCriticalSection m_rebuildLock;
  std::map<const IDetectMapSource*, DetectPolygonListPtr> m_lists;
  std::unique_ptr<CDetectPolygonGrid> m_grid;
};

}  // namespace sealengine
