// "SealEngine" functions 217 to 224 and 237: what lies under a screen pixel
// (an instance's height objects, or the scene's collision polygons), the
// collision floor's height, movement with collision, route search with its
// raw and smoothed points, and the conversions between world points and
// viewport pixels.
//
// The collision queries go to the scene's map manager, whose operations
// each hold its grid lock for the whole query: a grid rebuilt meanwhile on
// the worker is seen whole or not at all.  A scene whose instances keep no
// collision maps answers as one without a grid.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/math3d.h"
#include "scene3d/common/camera.h"
#include "scene3d/scene/detectmap.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sceneinstance.h"
#include "scene3d/scene/sealenginelibrarybodies.h"
#include "scene3d/scene/sealenginelibraryscenes.h"

namespace sealengine::script {
// Helpers of this family, in a namespace of their own so that their names
// stay apart from other families' when sources are compiled together.
namespace collisionrows {

// The scene's collision-map manager; null without scene, or when its
// instances keep none.
static CDetectMapManager* FindSceneDetectMaps(int32_t scene) {
  CScene* found = FindSealScene(scene);
  ISealEngineScenes* scenes = GetSealEngineScenes();
  return found && scenes ? scenes->GetDetectMaps(*found) : nullptr;
}

// Copies route points into three arrays: with no points all three are
// emptied (true); else each is resized to the count, then point i's x, y
// and z go to element i of xs, ys and zs, point by point.  False at the
// first resize or element write that fails.
static bool CopyRoutePoints(const std::vector<math3d::S3D>& points, const CSealFloatArray& xs,
                            const CSealFloatArray& ys, const CSealFloatArray& zs) {
  if (points.empty()) {
    xs.Resize(0);
    ys.Resize(0);
    zs.Resize(0);
    return true;
  }
  if (points.size() > static_cast<size_t>(INT32_MAX))
    return false;
  const int32_t count = static_cast<int32_t>(points.size());
  if (!xs.Resize(count) || !ys.Resize(count) || !zs.Resize(count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    const math3d::S3D& point = points[static_cast<size_t>(i)];
    if (!xs.SetAt(i, point.x) || !ys.SetAt(i, point.y) || !zs.SetAt(i, point.z))
      return false;
  }
  return true;
}

}  // namespace collisionrows

// ---- picking -----------------------------------------------------------------------

// The pixel's ray against the instance's height objects.  Outside the
// viewport nothing is cast.
bool PickInstance(int32_t scene, int32_t instance, int32_t px, int32_t py, CSealRefFloat x, CSealRefFloat y,
                  CSealRefFloat z) {
  const CScene* foundScene = FindSealScene(scene);
  const CInstance* found = FindSealInstance(scene, instance);
  math3d::S3D nearPoint, farPoint;
  if (!foundScene || !found || !foundScene->ScreenToRay(px, py, nearPoint, farPoint))
    return false;
  math3d::S3D hit;
  if (!found->PickSegment(nearPoint, farPoint, MakeViewMatrix(foundScene->camera), hit))
    return false;
  SSealFloatRefs3{x, y, z}.Write(hit);
  return true;
}

// The nearest collision polygon on the pixel's ray from the near to the far
// plane.
bool PickCollision(int32_t scene, int32_t px, int32_t py, CSealRefFloat x, CSealRefFloat y, CSealRefFloat z) {
  CScene* foundScene = FindSealScene(scene);
  CDetectMapManager* maps = collisionrows::FindSceneDetectMaps(scene);
  math3d::S3D nearPoint, farPoint;
  if (!foundScene || !maps || !foundScene->ScreenToRay(px, py, nearPoint, farPoint))
    return false;
  math3d::S3D hit;
  if (!maps->PickSegment(nearPoint, farPoint, MakeViewMatrix(foundScene->camera), hit))
    return false;
  SSealFloatRefs3{x, y, z}.Write(hit);
  return true;
}

// ---- height and movement ------------------------------------------------------

bool GetCollisionHeight(int32_t scene, float x, float z, CSealRefFloat y) {
  CDetectMapManager* maps = collisionrows::FindSceneDetectMaps(scene);
  float height = 0.0f;
  if (!maps || !maps->GetHeight(x, z, height))
    return false;
  y.Set(height);
  return true;
}

// The references take the reached point only on success: without a grid the
// manager answers the start, which the script did not ask for.
bool MoveWithCollision(int32_t scene, float x1, float y1, float z1, float x2, float y2, float z2, float radius,
                       CSealRefFloat x, CSealRefFloat y, CSealRefFloat z) {
  CDetectMapManager* maps = collisionrows::FindSceneDetectMaps(scene);
  math3d::S3D reached;
  if (!maps || !maps->MoveWithCollision({x1, y1, z1}, {x2, y2, z2}, radius, reached))
    return false;
  SSealFloatRefs3{x, y, z}.Write(reached);
  return true;
}

// ---- routes ----------------------------------------------------------------------

// Searches over the polygons the scene's camera sees; the manager keeps the
// route for the two point copies below.
bool FindRoute(int32_t scene, float x1, float y1, float z1, float x2, float y2, float z2) {
  CScene* foundScene = FindSealScene(scene);
  CDetectMapManager* maps = collisionrows::FindSceneDetectMaps(scene);
  return foundScene && maps && maps->FindRoute({x1, y1, z1}, {x2, y2, z2}, foundScene->camera, foundScene->projection);
}

bool GetRoutePoints(int32_t scene, CSealFloatArray xs, CSealFloatArray ys, CSealFloatArray zs) {
  if (!FindSealScene(scene))
    return false;
  CDetectMapManager* maps = collisionrows::FindSceneDetectMaps(scene);
  return collisionrows::CopyRoutePoints(maps ? maps->GetRoutePoints() : std::vector<math3d::S3D>{}, xs, ys, zs);
}

bool GetSmoothedRoutePoints(int32_t scene, CSealFloatArray xs, CSealFloatArray ys, CSealFloatArray zs) {
  if (!FindSealScene(scene))
    return false;
  CDetectMapManager* maps = collisionrows::FindSceneDetectMaps(scene);
  return collisionrows::CopyRoutePoints(maps ? maps->GetSmoothedRoute() : std::vector<math3d::S3D>{}, xs, ys, zs);
}

// ---- world and screen -----------------------------------------------------------

bool WorldToScreen(int32_t scene, float x, float y, float z, CSealRefInt px, CSealRefInt py) {
  const CScene* foundScene = FindSealScene(scene);
  int32_t column = 0;
  int32_t row = 0;
  if (!foundScene || !foundScene->WorldToScreen({x, y, z}, column, row))
    return false;
  px.Set(column);
  py.Set(row);
  return true;
}

// The pixel's point on the near plane, then on the far plane.
bool GetScreenRay(int32_t scene, int32_t px, int32_t py, CSealRefFloat x1, CSealRefFloat y1, CSealRefFloat z1,
                  CSealRefFloat x2, CSealRefFloat y2, CSealRefFloat z2) {
  const CScene* foundScene = FindSealScene(scene);
  math3d::S3D nearPoint, farPoint;
  if (!foundScene || !foundScene->ScreenToRay(px, py, nearPoint, farPoint))
    return false;
  SSealFloatRefs3{x1, y1, z1}.Write(nearPoint);
  SSealFloatRefs3{x2, y2, z2}.Write(farPoint);
  return true;
}

}  // namespace sealengine::script
