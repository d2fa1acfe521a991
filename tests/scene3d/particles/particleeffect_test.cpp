// Particle effects and emitter definitions read from EX trees, and the key
// sampling of emitters.
#include "scene3d/particles/particleeffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "base/fileimage.h"
#include "tests/scene3d/particles/particletest.h"

namespace {

using particletest::Definition;
using particletest::MakeEffect;
using particletest::PositionKey;
using sealengine::CParticleEffect;
using sealengine::CParticleEmitterDef;

std::vector<int32_t> Ids(const CParticleEffect& effect) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < effect.GetEmitterCount(); ++i)
    ids.push_back(effect.GetEmitter(i)->id);
  return ids;
}

TEST(ParticleEffect, EmitterIdsAreReadAndMadeUnique) {
  const struct {
    std::vector<std::string> names;
    bool loads;
    std::vector<int32_t> ids;
  } cases[] = {
      // A tree holds no two entries of one name: equal ids come from
      // different texts.
      {{"3", "3a", "1"}, true, {3, 4, 1}},
      {{"2", "02", "+2"}, true, {2, 3, 4}},
      {{"12ab", " -4"}, true, {12, -4}},
      {{"7", "ab", "8"}, false, {}},  // an entry without a number fails the whole load
  };
  for (const auto& c : cases) {
    std::string text = "ループ開始フレーム = 5\nエミッタリスト";
    for (size_t i = 0; i < c.names.size(); ++i)
      text += (i == 0 ? " * \"" : "* \"") + c.names[i] + "\"\n** 個数 = " + std::to_string(i) + "\n";
    CParticleEffect effect("fx");
    ASSERT_EQ(effect.Load(Definition(text).Get()), c.loads) << text;
    EXPECT_EQ(Ids(effect), c.ids) << text;
    EXPECT_EQ(effect.GetGeneration(), c.loads ? 1 : 0);
    EXPECT_EQ(effect.GetLoopStart(), c.loads ? 5 : -1);
    EXPECT_EQ(effect.GetLoopEnd(), -1);
  }
  CParticleEffect effect("fx");
  EXPECT_FALSE(effect.Load(nullptr));
  // A failed load over a loaded effect keeps every old definition where it
  // was, with its loop and generation, however long the new list grew.
  ASSERT_TRUE(effect.Load(Definition("ループ開始フレーム = 2\nエミッタリスト * \"1\"\n** 個数 = 3\n").Get()));
  const CParticleEmitterDef* old = effect.GetEmitter(0);
  std::string failing = "ループ開始フレーム = 9\nエミッタリスト";
  for (int i = 0; i < 40; ++i)
    failing += (i == 0 ? " * \"" : "* \"") + std::to_string(10 + i) + "\"\n** 個数 = 1\n";
  failing += "* \"ab\"\n** 個数 = 1\n";
  EXPECT_FALSE(effect.Load(Definition(failing).Get()));
  EXPECT_EQ(effect.GetGeneration(), 1);
  EXPECT_EQ(effect.GetEmitter(0), old);
  EXPECT_EQ(Ids(effect), std::vector<int32_t>{1});
  EXPECT_EQ(old->count, 3);
  EXPECT_EQ(effect.GetLoopStart(), 2);
  // No list: an effect without emitters and the range (0, 0).
  ASSERT_TRUE(effect.Load(Definition("ループ終了フレーム = 9\n").Get()));
  EXPECT_EQ(effect.GetEmitterCount(), 0);
  EXPECT_EQ(effect.GetFrameRange(), std::make_pair(0, 0));
  EXPECT_EQ(effect.GetNextEmitterId(), 1);
}

TEST(ParticleEffect, AnEmitterWithoutKeysTakesTheDefaults) {
  const CParticleEmitterDef def(4, nullptr);
  EXPECT_EQ(def.id, 4);
  EXPECT_EQ(def.kind, 0);
  EXPECT_EQ(def.count, 1);
  EXPECT_EQ(def.lifetime.base, 0);
  EXPECT_EQ(def.size.start, 1.0f);
  EXPECT_EQ(def.size.end, 1.0f);
  EXPECT_TRUE(def.size.animate);
  EXPECT_EQ(def.rotation[1].end, 0.0f);
  EXPECT_EQ(def.postureType, 1);
  EXPECT_EQ(def.blendType, 1);
  EXPECT_EQ(def.curveExponent.base, 1.0f);
  EXPECT_EQ(def.directionAngleZScale, 1.0f);
  EXPECT_EQ(def.goalInfluence, 1.0f);
  EXPECT_TRUE(def.softFogEdge);
  EXPECT_TRUE(def.display);
  EXPECT_EQ(def.parentFolder, -1);
  EXPECT_TRUE(def.positionKeys.empty());
  EXPECT_TRUE(def.useList[sealengine::kListParticleAdd]);
  EXPECT_FALSE(def.showEmitterGuides);
  // Without keys and with one particle of no life the range is empty.
  EXPECT_EQ(def.GetFrameRange(), std::make_pair(0, 0));
  // An empty definition has every flag clear but the animate flags.
  const CParticleEmitterDef empty;
  EXPECT_FALSE(empty.display);
  EXPECT_FALSE(empty.useList[sealengine::kListPosition]);
  EXPECT_TRUE(empty.rotation[2].animate);
}

TEST(ParticleEffect, KeysRangesCurvesAndTablesAreRead) {
  const auto tree = Definition(
      "エミッタリスト * \"1\"\n"
      "** 移動カーブ = [2.5]\n"
      "** サイズ = [3, 1]\n"
      "** Ｚ回転角度 = [10, 0, 20, 0, 0]\n"
      "** 寿命 = [30, 10]\n"
      "** 移動曲線 = [0.42, 0, 0.58, 1]\n"
      "** 生成範囲 = [1, 2]\n"
      "** 位置リスト(int f, int m, float x, float y = 0, float z = 0, float r = 0, float a = 0)\n"
      "{\n"
      "  0, 1, 1, 2, 3, 4, 5\n"
      "  10, 0, 6\n"
      "}\n"
      "** 乗算カラーリスト(int f, int m, float r, float g, float b)\n{\n  5, 1, 0.5, 0.25, 0.125\n}\n");
  CParticleEffect effect("fx");
  ASSERT_TRUE(effect.Load(tree.Get()));
  const CParticleEmitterDef& def = *effect.GetEmitter(0);
  EXPECT_EQ(def.curveExponent.base, 2.5f);
  EXPECT_EQ(def.curveExponent.spread, 0.0f);
  EXPECT_EQ(def.size.start, 3.0f);
  EXPECT_EQ(def.size.startSpread, 1.0f);
  EXPECT_EQ(def.size.end, 1.0f);  // the default
  EXPECT_TRUE(def.size.animate);
  EXPECT_EQ(def.rotation[2].end, 20.0f);
  EXPECT_FALSE(def.rotation[2].animate);
  EXPECT_EQ(def.lifetime.spread, 10);
  EXPECT_EQ(def.movementCurve.x2, 0.58f);
  EXPECT_EQ(def.spawnRange[1], 2.0f);
  EXPECT_EQ(def.spawnRange[2], 0.0f);
  ASSERT_EQ(def.positionKeys.size(), 2u);
  EXPECT_EQ(def.positionKeys[0].angle, 5.0f);
  EXPECT_EQ(def.positionKeys[1].frame, 10);
  EXPECT_EQ(def.positionKeys[1].x, 6.0f);
  EXPECT_EQ(def.positionKeys[1].y, 0.0f);
  ASSERT_EQ(def.multiplyKeys.size(), 1u);
  EXPECT_EQ(def.multiplyKeys[0].b, 0.125f);
  EXPECT_EQ(def.multiplyKeys[0].a, 1.0f);
}

TEST(ParticleEffect, EmittersAreShownWhenEveryFolderAboveIs) {
  auto effect = MakeEffect(6);
  const auto set = [&](int i, int32_t kind, int32_t parent, bool display) {
    auto* def = effect->GetEmitter(i);
    def->kind = kind;
    def->parentFolder = parent;
    def->display = display;
  };
  set(0, sealengine::kKindFolder, -1, false);  // hidden folder
  set(1, 0, 0, true);                          // inside it
  set(2, 0, 77, true);                         // parent id nobody has: top level
  set(3, sealengine::kKindFolder, 4, true);    // 3 and 4 name each other
  set(4, sealengine::kKindFolder, 3, true);
  set(5, 0, 3, false);
  EXPECT_FALSE(effect->IsEmitterShown(0));
  EXPECT_FALSE(effect->IsEmitterShown(1));
  EXPECT_TRUE(effect->IsEmitterShown(2));
  EXPECT_TRUE(effect->IsEmitterShown(3));  // the looping walk ends, shown
  EXPECT_FALSE(effect->IsEmitterShown(5));
  EXPECT_FALSE(effect->IsEmitterShown(6));
  EXPECT_EQ(effect->FindEmitterByName("e4"), 4);
  EXPECT_EQ(effect->FindEmitterByName("e"), -1);
  EXPECT_EQ(effect->FindEmitterById(5), 5);
  EXPECT_EQ(effect->GetNextEmitterId(), 6);
}

// ---------------------------------------------------------------------------
// Sampling

std::vector<sealengine::SParticleScalarKey> Scalars(std::initializer_list<sealengine::SParticleScalarKey> keys) {
  return keys;
}

TEST(ParticleSampling, ScalarAndColourLists) {
  const auto rising = Scalars({{0, 1, 2.0f}, {10, 0, 4.0f}});
  const auto held = Scalars({{0, 0, 2.0f}, {10, 0, 4.0f}});
  const auto same = Scalars({{0, 1, 1.0f}, {5, 1, 2.0f}, {5, 0, 8.0f}});
  const struct {
    const std::vector<sealengine::SParticleScalarKey>* keys;
    float t, want;
  } cases[] = {
      {&rising, 5, 3.0f}, {&rising, -3, 2.0f}, {&rising, 10, 4.0f}, {&rising, 20, 4.0f},
      {&held, 5, 2.0f},   {&same, 5, 8.0f},    {&same, 4.5f, 1.9f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(sealengine::SampleScalarKeys(*c.keys, c.t), c.want) << c.t;
  EXPECT_EQ(sealengine::SampleScalarKeys({}, 3), 1.0f);
  float out[4];
  sealengine::SampleAddColorKeys({}, 0, out);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0, 0, 0, 0}));
  sealengine::SampleMulColorKeys({}, 0, out);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 1, 1, 1}));
  sealengine::SampleMulColorKeys({{0, 2, 0, 0, 0, 1}, {4, 0, 1, 0.5f, 0, 1}}, 1, out);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0.25f, 0.125f, 0, 1}));
}

TEST(ParticleSampling, KeysAtTheFarEndsOfTheFrameRangeStillInterpolate) {
  // Two keys further apart than an int32 reaches: the middle frame lies
  // half way between their values, key by key and on the curve alike.
  const auto wide = Scalars({{INT32_MIN, 1, 0.0f}, {INT32_MAX, 0, 4.0f}});
  EXPECT_NEAR(sealengine::SampleScalarKeys(wide, 0.0f), 2.0f, 1e-3f);
  const std::vector<sealengine::SParticlePositionKey> keys = {PositionKey(INT32_MIN, 1, 0),
                                                              PositionKey(INT32_MAX, 1, 100)};
  for (const int32_t movement : {0, 1})
    EXPECT_NEAR(sealengine::SamplePositionKeys(keys, 0.0f, movement).x, 50.0f, 1e-2f) << movement;
}

TEST(ParticleSampling, CurvesThroughRunsOfKeys) {
  std::vector<sealengine::SParticlePositionKey> keys = {PositionKey(0, 1, 0), PositionKey(10, 1, 100),
                                                        PositionKey(20, 1, 0), PositionKey(30, 1, 100)};
  const auto x = [&](float t, int32_t movement) { return sealengine::SamplePositionKeys(keys, t, movement).x; };
  EXPECT_EQ(x(0, 1), 0.0f);
  // The four keys are one cubic: at the middle frame its middle value,
  // 3/8 x 100 + 1/8 x 100.
  EXPECT_NEAR(x(15, 1), 50.0f, 1e-3);
  EXPECT_EQ(x(30, 1), 100.0f);
  EXPECT_EQ(x(-5, 1), 0.0f);
  // Key by key the same list is a zigzag.
  EXPECT_FLOAT_EQ(x(15, 0), 50.0f);
  EXPECT_FLOAT_EQ(x(5, 0), 50.0f);
  // On the cubic (u = 1/6): 3u(1 - u)^2 x 100 + u^3 x 100.
  EXPECT_NEAR(x(5, 1), 35.185f, 0.05f);
  // A fifth key: after key 3 only two keys are left, a line.
  keys.push_back(PositionKey(40, 1, 60));
  EXPECT_FLOAT_EQ(x(35, 1), 80.0f);
  // Three keys after the first segment: a quadratic over keys 3 to 5.
  keys.push_back(PositionKey(50, 1, 60));
  EXPECT_GT(x(45, 1), 60.0f);
  EXPECT_LT(x(45, 1), 80.0f);
  // All of mode 0: a staircase.
  for (auto& key : keys)
    key.mode = 0;
  EXPECT_EQ(x(9.9f, 1), 0.0f);
  EXPECT_EQ(x(10, 1), 100.0f);
  EXPECT_EQ(x(29, 1), 0.0f);
  // Other movement types: nothing moves or turns.
  EXPECT_EQ(x(15, 2), 0.0f);
  const std::vector<sealengine::SParticleRotationKey> turn = {{0, 1, 0, 0, 0}, {10, 0, 0, 90, 0}};
  const math3d::SQuaternion still = sealengine::SampleRotationKeys(turn, 5, 7);
  EXPECT_EQ(still.w, 1.0f);
  EXPECT_EQ(sealengine::SampleRotationKeys({}, 5, 0).w, 1.0f);
}

float Dot(const math3d::SQuaternion& a, const math3d::SQuaternion& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

TEST(ParticleSampling, RotationsBySlerpAndByAngles) {
  const math3d::SQuaternion quarter =
      sealengine::RotationMatrixToQuaternion(sealengine::EulerToMatrix(90.0f, 0.0f, 0.0f));
  EXPECT_NEAR(std::fabs(quarter.y), std::sqrt(0.5f), 1e-5);
  // By angles: Y = 90 exactly, key by key and on the curve.
  const std::vector<sealengine::SParticleRotationKey> byAngles = {{0, 1, 0, 0, 0}, {10, 0, 0, 180, 0}};
  for (const int32_t movement : {0, 1})
    EXPECT_NEAR(std::fabs(Dot(sealengine::SampleRotationKeys(byAngles, 5, movement), quarter)), 1.0f, 1e-4);
  // By slerp: a quarter turn about Y (half a half turn, either way round).
  const std::vector<sealengine::SParticleRotationKey> bySlerp = {{0, 2, 0, 0, 0}, {10, 0, 0, 180, 0}};
  const math3d::SQuaternion q = sealengine::SampleRotationKeys(bySlerp, 5, 0);
  EXPECT_NEAR(std::fabs(q.y), std::sqrt(0.5f), 1e-4);
  EXPECT_NEAR(std::fabs(q.w), std::sqrt(0.5f), 1e-4);
  EXPECT_NEAR(q.x, 0.0f, 1e-6);
  EXPECT_NEAR(q.z, 0.0f, 1e-6);
  const std::vector<sealengine::SParticleRotationKey> smaller = {{0, 2, 0, 0, 0}, {10, 0, 0, 90, 0}};
  const math3d::SQuaternion eighth = sealengine::SampleRotationKeys(smaller, 5, 0);
  EXPECT_NEAR(std::fabs(Dot(eighth, sealengine::RotationMatrixToQuaternion(sealengine::EulerToMatrix(45, 0, 0)))),
              1.0f, 1e-4);
  // The engine's matrix of the quaternion is the Euler matrix again, for
  // every branch of the conversion.
  for (const auto& angles : {std::array<float, 3>{30, 20, 10}, {0, 180, 0}, {180, 0, 0}, {0, 0, 180}, {170, 100, -60}}) {
    const math3d::SMatrix euler = sealengine::EulerToMatrix(angles[0], angles[1], angles[2]);
    math3d::SMatrix back;
    math3d::QuaternionToMatrix(sealengine::RotationMatrixToQuaternion(euler), back);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(back.m[r][c], euler.m[r][c], 1e-5) << angles[0] << " " << angles[1] << " " << angles[2];
  }
  EXPECT_FLOAT_EQ(sealengine::BernsteinBasis(1, 3, 0.5f), 0.375f);
  EXPECT_FLOAT_EQ(sealengine::BernsteinBasis(2, 2, 0.5f), 0.25f);
}

TEST(ParticleSampling, EmitterQueries) {
  CParticleEmitterDef def(0, nullptr);
  EXPECT_EQ(def.SampleDirection(3).x, 0.0f);
  EXPECT_EQ(def.SampleDirection(3).y, 0.0f);
  def.positionKeys = {PositionKey(10, 1, 0, 0, 0), PositionKey(50, 0, 0, 8, 0)};
  EXPECT_FLOAT_EQ(def.SampleDirection(20).y, 1.0f);
  def.lifetime = {30, 11};
  const struct {
    int32_t count;
    std::pair<int32_t, int32_t> range;
  } cases[] = {{3, {10, 85}}, {1, {10, 50}}, {0, {10, 50}}};
  for (const auto& c : cases) {
    def.count = c.count;
    EXPECT_EQ(def.GetFrameRange(), c.range) << c.count;
  }
  // A clear use flag answers the neutral value.
  def.useList[sealengine::kListPosition] = false;
  EXPECT_EQ(def.SamplePosition(50).y, 0.0f);

  def.alphaKeys = {{0, 0, 0.5f}};
  def.addKeys = {{0, 0, 0.25f, 0, 0, 1}};
  sealengine::SParticleParentState state;
  state.alpha = 0.5f;
  def.ApplyColors(state, 3);
  EXPECT_EQ(state.alpha, 0.25f);
  EXPECT_EQ(state.add[0], 0.25f);
  EXPECT_EQ(state.add[3], 1.0f);
  EXPECT_EQ(state.multiply[0], 1.0f);
}

TEST(ParticleSampling, ColourKeyAndPlaybackRecords) {
  fileimage::CFileImageMaker maker;
  sealengine::WriteColorKey(maker, {7, 2, 0.5f, 0.25f, 1, 0.75f});
  ASSERT_EQ(maker.GetSize(), 24u);
  {
    fileimage::CFileImageAnalyser reader(maker.GetData(), maker.GetSize());
    sealengine::SParticleColorKey key;
    ASSERT_TRUE(sealengine::ReadColorKey(reader, key));
    EXPECT_EQ(key.frame, 7);
    EXPECT_EQ(key.a, 0.75f);
  }
  {
    fileimage::CFileImageAnalyser reader(maker.GetData(), 20);
    sealengine::SParticleColorKey key;
    EXPECT_FALSE(sealengine::ReadColorKey(reader, key));
    uint32_t values[6] = {};
    fileimage::CFileImageAnalyser shortRecord(maker.GetData(), 23);
    EXPECT_FALSE(sealengine::ReadPlaybackRecord(shortRecord, values));
    fileimage::CFileImageAnalyser whole(maker.GetData(), 24);
    ASSERT_TRUE(sealengine::ReadPlaybackRecord(whole, values));
    EXPECT_EQ(values[0], 7u);
    EXPECT_EQ(values[1], 2u);
  }
}

}  // namespace
