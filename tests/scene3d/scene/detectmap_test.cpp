// The collision-map manager: maps per instance, rebuilds, the answers
// without a grid, two threads rebuilding at once, and a map made from a
// polygon model's collision objects.
#include "scene3d/scene/detectmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "scene3d/resources/polydata.h"
#include "tests/support/collisionfloors.h"

namespace {

using collisionfloors::CTriangleSource;
using collisionfloors::FlatSquare;
using collisionfloors::P;
using collisionfloors::Triangles;
using sealengine::CDetectMapManager;
using ETriangles = sealengine::IDetectMapSource::ETriangles;

float HeightAt(CDetectMapManager& manager, float x, float z) {
  float y = -99.0f;
  return manager.GetHeight(x, z, y) ? y : -99.0f;
}

TEST(DetectMapManager, AnswersWithoutAGrid) {
  CDetectMapManager manager;
  CTriangleSource floor(FlatSquare(0, 0, 4, 1), P(0, 0, 0));
  for (const bool cleared : {false, true}) {
    SCOPED_TRACE(cleared ? "after Clear" : "before the first build");
    if (cleared) {
      ASSERT_TRUE(manager.BuildInstanceMap(floor));
      manager.Clear();
      EXPECT_EQ(manager.GetMapCount(), 0u);
    }
    float y = 5.0f;
    EXPECT_FALSE(manager.GetHeight(1, 1, y));
    EXPECT_EQ(y, 5.0f);
    math3d::S3D out;
    EXPECT_FALSE(manager.MoveWithCollision(P(1, 2, 3), P(2, 0, 2), 0.5f, out));
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 3.0f);
    out = P(7, 7, 7);
    EXPECT_FALSE(manager.PickSegment(P(1, 5, 1), P(1, -5, 1), math3d::SMatrix{}, out));
    EXPECT_EQ(out.x, 7.0f);
    std::vector<sealengine::SDetectLine> lines;
    EXPECT_TRUE(manager.GetDebugLines(lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(manager.WithGrid([](sealengine::CDetectPolygonGrid* grid) { return grid; }), nullptr);
  }
}

TEST(DetectMapManager, MapsFollowTheirInstances) {
  CDetectMapManager manager;
  CTriangleSource noModel;
  CTriangleSource failing;
  failing.kind = ETriangles::kFailed;
  CTriangleSource walls({{{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}}}, P(0, 0, 0));
  CTriangleSource a(FlatSquare(0, 0, 2, 0), P(10, 1, 0));
  CTriangleSource b(FlatSquare(0, 0, 2, 0), P(0, 5, 0));

  // No model: true, no map.  Failing triangles: false, nothing changes.
  EXPECT_TRUE(manager.BuildInstanceMap(noModel));
  EXPECT_FALSE(manager.HasMap(noModel));
  EXPECT_FALSE(manager.BuildInstanceMap(failing));
  EXPECT_EQ(manager.GetMapCount(), 0u);
  EXPECT_EQ(manager.WithGrid([](auto* grid) { return grid; }), nullptr);

  // Walls only: an empty map; its area has no floor.
  EXPECT_TRUE(manager.BuildInstanceMap(walls));
  EXPECT_TRUE(manager.HasMap(walls));
  EXPECT_EQ(HeightAt(manager, 0.2f, 0.0f), -99.0f);

  // Two floors, each at its instance's position.
  ASSERT_TRUE(manager.BuildInstanceMap(a));
  ASSERT_TRUE(manager.BuildInstanceMap(b));
  EXPECT_EQ(HeightAt(manager, 11, 1), 1.0f);
  EXPECT_EQ(HeightAt(manager, 1, 1), 5.0f);
  EXPECT_FALSE(manager.BuildInstanceMap(failing));
  EXPECT_EQ(HeightAt(manager, 11, 1), 1.0f);

  // A new position replaces the old map: the grid shows only the new place.
  a.position = P(20, 2, 0);
  ASSERT_TRUE(manager.BuildInstanceMap(a));
  EXPECT_EQ(HeightAt(manager, 11, 1), -99.0f);
  EXPECT_EQ(HeightAt(manager, 21, 1), 2.0f);
  EXPECT_EQ(manager.GetMapCount(), 3u);

  // Removing keeps the polygons in the grid until the rebuild; removing an
  // instance without a map does nothing.
  manager.RemoveInstanceMap(a);
  manager.RemoveInstanceMap(noModel);
  EXPECT_EQ(manager.GetMapCount(), 2u);
  EXPECT_EQ(HeightAt(manager, 21, 1), 2.0f);
  manager.RebuildGrid();
  EXPECT_EQ(HeightAt(manager, 21, 1), -99.0f);
  EXPECT_EQ(HeightAt(manager, 1, 1), 5.0f);

  // After Clear the next build shows only the maps there are then.
  manager.Clear();
  ASSERT_TRUE(manager.BuildInstanceMap(a));
  EXPECT_EQ(manager.GetMapCount(), 1u);
  EXPECT_EQ(HeightAt(manager, 1, 1), -99.0f);
  EXPECT_EQ(HeightAt(manager, 21, 1), 2.0f);

  // The last map removed and rebuilt: an empty grid rather than none.
  manager.RemoveInstanceMap(a);
  manager.RebuildGrid();
  EXPECT_NE(manager.WithGrid([](auto* grid) { return grid; }), nullptr);
  math3d::S3D out;
  EXPECT_FALSE(manager.MoveWithCollision(P(1, 2, 3), P(4, 5, 6), 0.5f, out));
  EXPECT_EQ(out.x, 4.0f);
  EXPECT_EQ(out.z, 6.0f);
  std::vector<sealengine::SDetectLine> lines;
  EXPECT_TRUE(manager.GetDebugLines(lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(HeightAt(manager, 21, 1), -99.0f);
}

TEST(DetectMapManager, ConcurrentRebuildsLeaveTheNewestMaps) {
  // Two threads move one instance each, step after step; a third queues
  // plain rebuilds.  Whatever the interleaving, the grid in place at the
  // end shows both instances at their last positions.
  CDetectMapManager manager;
  const Triangles floor = collisionfloors::GridFloor(10, 10, 0.2f, [](float, float) { return 0.0f; },
                                                     [](int, int) { return false; });
  CTriangleSource a(floor, P(0, 0, 0));
  CTriangleSource b(floor, P(0, 0, 10));
  constexpr int kSteps = 16;
  std::atomic<bool> go{false};
  auto mover = [&](CTriangleSource& source, float x0) {
    while (!go.load())
      std::this_thread::yield();
    for (int i = 1; i <= kSteps; ++i) {
      // The position changes only on this thread, between builds.
      source.position.x = x0 + static_cast<float>(i) * 3.0f;
      source.position.y = static_cast<float>(i);
      EXPECT_TRUE(manager.BuildInstanceMap(source));
    }
  };
  std::thread first(mover, std::ref(a), 0.0f);
  std::thread second(mover, std::ref(b), 1.0f);
  std::thread third([&] {
    while (!go.load())
      std::this_thread::yield();
    for (int i = 0; i < kSteps; ++i)
      manager.RebuildGrid();
  });
  go = true;
  first.join();
  second.join();
  third.join();
  EXPECT_EQ(HeightAt(manager, kSteps * 3.0f + 1.0f, 1.0f), static_cast<float>(kSteps));
  EXPECT_EQ(HeightAt(manager, kSteps * 3.0f + 2.0f, 11.0f), static_cast<float>(kSteps));
  EXPECT_EQ(HeightAt(manager, (kSteps - 1) * 3.0f + 0.5f, 1.0f), -99.0f);
}

// An instance over a polygon model, as scene instances give their maps.
class CModelSource : public sealengine::IDetectMapSource {
public:
  CModelSource(const sealengine::CPolyData* model, math3d::S3D position) : m_model(model), m_position(position) {}
  ETriangles GetCollisionTriangles(Triangles& triangles) const override {
    if (!m_model)
      return ETriangles::kNoModel;
    return m_model->CollectCollisionTriangles(triangles) ? ETriangles::kCollected : ETriangles::kFailed;
  }
  math3d::S3D GetPosition() const override { return m_position; }

private:
  const sealengine::CPolyData* m_model;
  math3d::S3D m_position;
};

TEST(DetectMapManager, TakesTheCollisionObjectsOfAModel) {
  // Objects "collision" (a floor at y 0 over [0, 1]^2) and "body" (a floor
  // at y 5 over the same square); only the first makes the map.
  sealengine::CPolyData model("m", nullptr);
  for (const auto& [name, y] : {std::pair<const char*, float>{"collision", 0.0f}, {"body", 5.0f}}) {
    auto object = std::make_unique<sealengine::CPolyDataObject>();
    object->name = name;
    object->collision = std::string(name) == "collision";
    for (const Triangles square = FlatSquare(0, 0, 1, y); const auto& triangle : square) {
      sealengine::SPolyDataTriangle t;
      for (int c = 0; c < 3; ++c) {
        t.corners[c].position = static_cast<int32_t>(model.positions.size());
        model.positions.push_back({triangle.points[c], {}, {}});
      }
      object->triangles.push_back(t);
    }
    model.objects.push_back(std::move(object));
  }
  ASSERT_TRUE(model.HasCollisionObject());
  CDetectMapManager manager;
  CModelSource instance(&model, P(3, 1, 0));
  ASSERT_TRUE(manager.BuildInstanceMap(instance));
  EXPECT_EQ(HeightAt(manager, 3.5f, 0.5f), 1.0f);

  // A corner outside the positions fails the map and changes nothing.
  model.objects[0]->triangles[1].corners[2].position = 99;
  CModelSource broken(&model, P(0, 0, 0));
  EXPECT_FALSE(manager.BuildInstanceMap(broken));
  EXPECT_FALSE(manager.HasMap(broken));
  EXPECT_EQ(HeightAt(manager, 3.5f, 0.5f), 1.0f);
  EXPECT_TRUE(manager.BuildInstanceMap(CModelSource(nullptr, P(0, 0, 0))));
}

}  // namespace
