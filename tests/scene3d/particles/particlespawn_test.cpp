// Spawn draws of emitter instances (the order the shapes, radial remaps and
// directions take from the seeded generator), emitters without particles,
// and the emitter guides.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene3d/particles/particleinstance.h"
#include "tests/scene3d/particles/particletest.h"

namespace particlespawntest {

using particletest::MakeEffect;
using particletest::PositionKey;
using sealengine::CParticleEmitterDef;
using sealengine::CParticleEmitterInstance;

float SpawnLength(const math3d::S3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

math3d::SMatrix SpawnIdentity() {
  math3d::SMatrix m;
  math3d::SetIdentity(m);
  return m;
}

std::unique_ptr<CParticleEmitterInstance> SpawnBuild(const sealengine::CParticleEffect& effect) {
  auto instance = std::make_unique<CParticleEmitterInstance>();
  EXPECT_TRUE(instance->Build(0, effect));
  return instance;
}

// A shape draws its samples whatever its radius: with a radius of 0 the
// points collapse, and every draw after them (the random direction) is the
// one a radius of 2 gets.
TEST(ParticleSpawnDraws, ShapesDrawTheirSamplesWhateverTheirSize) {
  for (const int32_t shape : {1, 2, 3, 4}) {
    SCOPED_TRACE(shape);
    auto effect = MakeEffect(1);
    CParticleEmitterDef& def = *effect->GetEmitter(0);
    def.count = 30;
    def.randomSeed = 99;
    def.spawnPositionType = shape;
    def.spawnRandomType = 2;
    def.directionType = 0;
    const auto sized = [&](float size) {
      for (float& range : def.spawnRange)
        range = size;
      return SpawnBuild(*effect);
    };
    const auto big = sized(2.0f);
    const auto none = sized(0.0f);
    bool moved = false;
    for (size_t i = 0; i < big->particles.size(); ++i) {
      EXPECT_EQ(SpawnLength(none->particles[i]->spawnOffset), 0.0f) << i;
      moved = moved || SpawnLength(big->particles[i]->spawnOffset) > 0.0f;
      EXPECT_EQ(none->particles[i]->direction.x, big->particles[i]->direction.x) << i;
      EXPECT_EQ(none->particles[i]->direction.z, big->particles[i]->direction.z) << i;
    }
    EXPECT_TRUE(moved);
  }
}

// The radial remaps give lengths whose mean tells the types apart: u1 u2
// (1/4), u1 u2 u3 (1/8), 1 - u1 u2 (3/4), 1 - u1 u2 u3 (7/8); any other
// type keeps the uniform disc point (mean 2/3).  Disc points stay in the
// plane and within the radius.
TEST(ParticleSpawnDraws, RadialRemapsByTheSpawnRandomType) {
  const struct {
    int32_t type;
    float mean;
  } cases[] = {{1, 0.25f}, {2, 0.125f}, {3, 0.75f}, {4, 0.875f}, {0, 2.0f / 3.0f}, {9, 2.0f / 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto effect = MakeEffect(1);
    CParticleEmitterDef& def = *effect->GetEmitter(0);
    def.count = 2000;
    def.spawnPositionType = 2;
    def.spawnRange[0] = 3.0f;
    def.spawnRandomType = c.type;
    const auto instance = SpawnBuild(*effect);
    double sum = 0;
    for (const auto& p : instance->particles) {
      EXPECT_EQ(p->spawnOffset.y, 0.0f);
      EXPECT_LE(SpawnLength(p->spawnOffset), 3.0f + 1e-4f);
      sum += SpawnLength(p->spawnOffset) / 3.0f;
    }
    EXPECT_NEAR(sum / static_cast<double>(instance->particles.size()), c.mean, 0.03);
  }
}

// Directions by type, each with a cone of angle 0 (the axis itself): the
// given direction, the path tangent, its opposite, the direction turned by
// the emitter's rotation, at right angles to the direction, and outward from
// the spawn point.
TEST(ParticleSpawnDraws, DirectionsByType) {
  auto effect = MakeEffect(1);
  CParticleEmitterDef& def = *effect->GetEmitter(0);
  def.count = 5;
  def.positionKeys = {PositionKey(0, 1, 0), PositionKey(100, 0, 10)};  // moving along +x
  def.rotationKeys = {{0, 0, 0, 0, 90}};                              // a quarter turn about z
  def.direction[2] = 4.0f;                                             // +z
  def.spawnPositionType = 2;
  def.spawnRange[0] = 1.0f;
  const struct {
    int32_t type;
    math3d::S3D want;  // zero: checked apart
  } cases[] = {{1, {0, 0, 1}}, {2, {1, 0, 0}}, {3, {-1, 0, 0}}, {4, {0, 0, 1}}, {5, {}}, {6, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    def.directionType = c.type;
    const auto instance = SpawnBuild(*effect);
    for (const auto& p : instance->particles) {
      EXPECT_NEAR(SpawnLength(p->direction), 1.0f, 1e-5f);
      if (c.type == 5) {
        EXPECT_NEAR(p->direction.z, 0.0f, 1e-5f);
      } else if (c.type == 6) {
        const float length = SpawnLength(p->spawnOffset);
        ASSERT_GT(length, 0.0f);
        EXPECT_NEAR(p->direction.x, p->spawnOffset.x / length, 1e-5f);
        EXPECT_NEAR(p->direction.z, p->spawnOffset.z / length, 1e-5f);
      } else {
        EXPECT_NEAR(p->direction.x, c.want.x, 1e-5f);
        EXPECT_NEAR(p->direction.y, c.want.y, 1e-5f);
        EXPECT_NEAR(p->direction.z, c.want.z, 1e-5f);
      }
    }
  }
  // Type 4 turns a direction off the rotation's axis: +x about z is +y or
  // -y, depending on the turn's sense, never +x.
  def.directionType = 4;
  def.direction[0] = 1.0f;
  def.direction[2] = 0.0f;
  const auto turned = SpawnBuild(*effect);
  EXPECT_NEAR(std::fabs(turned->particles[0]->direction.y), 1.0f, 1e-5f);
}

TEST(ParticleSpawnDraws, AnEmitterWithoutParticlesStillFollowsItsPath) {
  auto effect = MakeEffect(1);
  CParticleEmitterDef& def = *effect->GetEmitter(0);
  def.count = 0;
  def.positionKeys = {PositionKey(0, 1, 0), PositionKey(10, 0, 20)};
  CParticleEmitterInstance instance;
  ASSERT_TRUE(instance.Build(0, *effect));
  EXPECT_TRUE(instance.particles.empty());
  instance.Update(5, nullptr, *effect, 1, SpawnIdentity());
  EXPECT_FLOAT_EQ(instance.worldPosition.x, 10.0f);
  instance.ApplyGoals({});
}

// A bone driver without a reference bone, or naming a bone the host does
// not have, moves nothing.
class CSpawnHost final : public sealengine::IParticleHost {
public:
  math3d::SMatrix GetWorldMatrix() override { return SpawnIdentity(); }
  IParticleHost* GetLinkedHost() override { return linked; }
  math3d::SMatrix GetBoneWorldMatrix(const std::string&) override { return SpawnIdentity(); }
  bool DriveBone(const std::string& bone, const math3d::S3D&, const math3d::S3D&) override {
    asked.push_back(bone);
    return bone == "hand";
  }
  IParticleHost* linked = nullptr;
  std::vector<std::string> asked;
};

TEST(ParticleSpawnDraws, ABoneDriverWithoutItsBoneMovesNothing) {
  auto effect = MakeEffect(1);
  CParticleEmitterDef& driver = *effect->GetEmitter(0);
  driver.kind = sealengine::kKindBoneDriver;
  driver.count = 0;
  CSpawnHost self, host;
  self.linked = &host;
  const struct {
    const char* bone;
    bool linked;
    std::vector<std::string> asked;
  } cases[] = {{"", true, {}}, {"hand", false, {}}, {"hand", true, {"hand"}}};
  for (const auto& c : cases) {
    driver.referenceBone = c.bone;
    self.linked = c.linked ? &host : nullptr;
    host.asked.clear();
    CParticleEmitterInstance instance;
    ASSERT_TRUE(instance.Build(0, *effect));
    instance.Update(0, &self, *effect, 1, SpawnIdentity());
    EXPECT_EQ(host.asked, c.asked) << c.bone << c.linked;
    EXPECT_TRUE(self.asked.empty());
  }
}

// ---------------------------------------------------------------------------
// Emitter guides

std::map<uint32_t, int> GuideColours(const sealengine::CLineSegmentList& lines) {
  std::map<uint32_t, int> colours;
  for (const auto& line : lines) {
    EXPECT_EQ(line.start.color, line.end.color);
    ++colours[line.start.color];
  }
  return colours;
}

uint32_t GuideColour(float r, float g, float b) { return math3d::PackColorARGB({r, g, b, 1.0f}); }

float GuideDistance(const math3d::S3D& a, const math3d::S3D& b) {
  return SpawnLength({a.x - b.x, a.y - b.y, a.z - b.z});
}

TEST(EmitterGuides, PathKeysCurrentPositionDirectionAndShape) {
  auto effect = MakeEffect(1);
  CParticleEmitterDef& def = *effect->GetEmitter(0);
  def.movementType = 1;
  for (int k = 0; k < 4; ++k)
    def.positionKeys.push_back(PositionKey(10 * k, 1, static_cast<float>(k)));
  const uint32_t white = GuideColour(1, 1, 1);
  const uint32_t cyan = GuideColour(0, 0.8f, 0.8f);
  const uint32_t yellow = GuideColour(1, 1, 0);

  // Keys 0 and 3 cyan, 1 and 2 white, three joins; the current box.
  sealengine::CLineSegmentList lines;
  sealengine::DrawEmitterGuides(def, 15, *effect, lines);
  EXPECT_EQ(GuideColours(lines), (std::map<uint32_t, int>{{cyan, 24}, {white, 27}, {yellow, 12}}));
  // Boxes of edge 0.1 around the keys, 0.2 around the emitter.
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_NEAR(GuideDistance(lines[i].start.position, lines[i].end.position), 0.1f, 1e-5f) << i;
    EXPECT_NEAR(std::fabs(lines[i].start.position.x), 0.05f, 1e-5f) << i;
  }
  const auto& join = lines[24];  // after boxes 0 and 1
  EXPECT_EQ(join.start.color, white);
  EXPECT_FLOAT_EQ(join.start.position.x, 0.0f);
  EXPECT_FLOAT_EQ(join.end.position.x, 1.0f);
  const float emitterX = def.SamplePosition(15).x;
  EXPECT_NEAR(emitterX, 1.5f, 0.02f);
  for (size_t i = lines.size() - 12; i < lines.size(); ++i) {
    EXPECT_NEAR(GuideDistance(lines[i].start.position, lines[i].end.position), 0.2f, 1e-5f) << i;
    EXPECT_NEAR(std::fabs(lines[i].start.position.x - emitterX), 0.1f, 1e-5f) << i;
  }

  // Outside the keys no current box; key by key every key is white.
  def.movementType = 0;
  lines.clear();
  sealengine::DrawEmitterGuides(def, 31, *effect, lines);
  EXPECT_EQ(GuideColours(lines), (std::map<uint32_t, int>{{white, 51}}));

  // Direction type 1 at the first key's frame: the magenta arrow (shaft and
  // a 40-segment head) and, for an angle under 90, the cone.
  def.positionKeys.resize(1);
  def.directionType = 1;
  def.direction[0] = 3.0f;
  def.directionAngle = 30.0f;
  def.directionAngleZScale = 1.0f;
  const uint32_t magenta = GuideColour(1, 0, 1);
  const uint32_t cone = GuideColour(1, 0.5f, 1);
  struct SCase {
    float t, angle;
    std::map<uint32_t, int> colours;
  };
  for (const SCase& c : {SCase{0.9f, 30, {{white, 12}, {magenta, 41}, {cone, 40}}},
                         SCase{0.5f, 90, {{white, 12}, {magenta, 41}}},
                         SCase{1.0f, 30, {{white, 12}}}}) {
    def.directionAngle = c.angle;
    lines.clear();
    sealengine::DrawEmitterGuides(def, c.t, *effect, lines);
    EXPECT_EQ(GuideColours(lines), c.colours) << c.t << " " << c.angle;
  }
  // The arrow runs along +x from the emitter; the cone opens from it along
  // +x at 30 degrees.
  def.directionAngle = 30.0f;
  lines.clear();
  sealengine::DrawEmitterGuides(def, 0, *effect, lines);
  bool shaft = false;
  for (const auto& line : lines) {
    if (line.start.color == magenta && GuideDistance(line.start.position, {0, 0, 0}) < 1e-5f) {
      EXPECT_NEAR(line.end.position.x, 0.75f, 1e-5f);
      EXPECT_NEAR(line.end.position.y, 0.0f, 1e-5f);
      shaft = true;
    }
    if (line.start.color == cone && GuideDistance(line.start.position, {0, 0, 0}) < 1e-5f) {
      const math3d::S3D rim = line.end.position;
      EXPECT_NEAR(std::atan2(std::sqrt(rim.y * rim.y + rim.z * rim.z), rim.x), 30.0f * 0.017453292f, 1e-4f);
    }
  }
  EXPECT_TRUE(shaft);
}

TEST(EmitterGuides, SpawnShapesAndCameraMarkers) {
  auto effect = MakeEffect(1);
  CParticleEmitterDef& def = *effect->GetEmitter(0);
  def.positionKeys = {PositionKey(0, 0, 5, 0, 0)};
  def.spawnRange[0] = 2.0f;
  def.spawnRange[1] = 3.0f;
  def.spawnRange[2] = 4.0f;
  const uint32_t white = GuideColour(1, 1, 1);
  const uint32_t shape = GuideColour(0.3f, 0.75f, 0.85f);
  const struct {
    int32_t type;
    std::map<uint32_t, int> colours;
  } cases[] = {
      {0, {{white, 12}}},
      {1, {{white, 12}, {GuideColour(0, 0.8f, 0), 20}, {GuideColour(1, 0.25f, 0.25f), 20},
           {GuideColour(0.4f, 0.4f, 1), 20}}},
      {2, {{white, 12}, {shape, 20}}},
      {3, {{white, 12}, {shape, 12}}},
      {4, {{white, 12}, {shape, 44}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    def.spawnPositionType = c.type;
    sealengine::CLineSegmentList lines;
    sealengine::DrawEmitterGuides(def, 0, *effect, lines);
    EXPECT_EQ(GuideColours(lines), c.colours);
    for (const auto& line : lines) {
      if (line.start.color == white)
        continue;
      const math3d::S3D a = line.start.position;
      if (c.type == 1 || c.type == 2) {  // circles of radius 2 around (5, 0, 0)
        EXPECT_NEAR(GuideDistance(a, {5, 0, 0}), 2.0f, 1e-4f);
      } else if (c.type == 3) {  // the box of the spawn range
        EXPECT_NEAR(std::fabs(a.x - 5.0f), 1.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(a.y), 1.5f, 1e-5f);
        EXPECT_NEAR(std::fabs(a.z), 2.0f, 1e-5f);
      } else {  // circles at heights 0 and 3
        EXPECT_NEAR(std::hypot(a.x - 5.0f, a.z), 2.0f, 1e-4f);
        EXPECT_TRUE(std::fabs(a.y) < 1e-5f || std::fabs(a.y - 3.0f) < 1e-5f) << a.y;
      }
    }
  }

  // Camera emitters draw markers (a cube and its lens) in place of boxes;
  // an emitter without keys draws only its shape.
  def.kind = sealengine::kKindCamera;
  def.spawnPositionType = 0;
  sealengine::CLineSegmentList lines;
  sealengine::DrawEmitterGuides(def, 0, *effect, lines);
  EXPECT_EQ(lines.size(), 24u);
  def.positionKeys.clear();
  def.spawnPositionType = 2;
  lines.clear();
  sealengine::DrawEmitterGuides(def, 0, *effect, lines);
  EXPECT_EQ(GuideColours(lines), (std::map<uint32_t, int>{{shape, 20}}));
}

// An emitter instance whose emitter shows its guides draws exactly those
// guides in its walk; without the flag it draws none.
TEST(EmitterGuides, TheInstanceWalkDrawsTheEmittersGuides) {
  auto effect = MakeEffect(1);
  CParticleEmitterDef& def = *effect->GetEmitter(0);
  for (int k = 0; k < 3; ++k)
    def.positionKeys.push_back(PositionKey(10 * k, 1, static_cast<float>(k)));
  const auto instance = SpawnBuild(*effect);
  sealengine::CLineSegmentList walked;
  ASSERT_TRUE(instance->DrawGuides(12.0f, walked, *effect, {0.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(walked.empty());

  def.showEmitterGuides = true;
  ASSERT_TRUE(instance->DrawGuides(12.0f, walked, *effect, {0.0f, 0.0f, 1.0f}));
  sealengine::CLineSegmentList direct;
  sealengine::DrawEmitterGuides(def, 12.0f, *effect, direct);
  ASSERT_FALSE(direct.empty());
  ASSERT_EQ(walked.size(), direct.size());
  for (size_t i = 0; i < direct.size(); ++i) {
    EXPECT_EQ(walked[i].start.position.x, direct[i].start.position.x) << i;
    EXPECT_EQ(walked[i].end.position.y, direct[i].end.position.y) << i;
  }
}

}  // namespace particlespawntest
