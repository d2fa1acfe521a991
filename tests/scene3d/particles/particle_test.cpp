// Particles by kind: the set-up of models and carriers (with carrier cycles
// and the view's particle cap), posture orientations, transforms by kind and
// the shaped matrix products, and what each kind adds to the draw lists.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "scene3d/particles/particle.h"
#include "scene3d/particles/particleinstance.h"
#include "scriptlibs/system/rand521.h"
#include "tests/scene3d/particles/particletest.h"

namespace {

using sealengine::CParticle;
using sealengine::CParticleEmitterInstance;
using sealengine::SParticleBuild;
using sealengine::SParticleScene;

// Compares only the first three entries of one row, so the fourth column of the row is never
// checked; each entry must lie within 1e-5 of the vector's component.
void ExpectParticleRow(const math3d::SMatrix& m, int row, const math3d::S3D& v, const char* what) {
  EXPECT_NEAR(m.m[row][0], v.x, 1e-5f) << what << " row " << row;
  EXPECT_NEAR(m.m[row][1], v.y, 1e-5f) << what << " row " << row;
  EXPECT_NEAR(m.m[row][2], v.z, 1e-5f) << what << " row " << row;
}

// Checks all sixteen entries against one tolerance; a tolerance of 0.0f demands exact equality,
// which the orientation tests use where a matrix must be returned unchanged.
void ExpectParticleMatrixNear(const math3d::SMatrix& a, const math3d::SMatrix& b, const std::string& what, float tolerance) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << what << " [" << i << "][" << j << "]";
}

// Wraps the out-parameter form of MultiplyMatrix so products can be nested in one expression; the
// result is a times b in the order passed to MultiplyMatrix.
math3d::SMatrix ParticleProductOf(const math3d::SMatrix& a, const math3d::SMatrix& b) {
  math3d::SMatrix out;
  math3d::MultiplyMatrix(out, a, b);
  return out;
}

// One particle of emitter `index`, spawned and with its kind set up.
std::unique_ptr<CParticle> MakeKindParticle(const sealengine::CParticleEffect& effect, int32_t index) {
  // EXPECT rather than ASSERT is used below because gtest's ASSERT macros can only appear in
  // functions returning void.
  auto particle = std::make_unique<CParticle>();
  // A generator seeded with 1 makes every spawned particle the same from run to run, so the
  // numbers the tests expect stay fixed.
  math::CRand521 random;
  random.Seed(1);
  EXPECT_TRUE(particle->Initialise(index, 0, 1, random, effect));
  SParticleBuild build;
  // A fresh SParticleBuild per particle means its counts start from zero and no earlier set-up in
  // the test can push it towards the view cap.
  EXPECT_TRUE(particle->InitialiseKind(index, effect, build));
  return particle;
}

TEST(ParticleKinds, CarriersTakeTheirEmitterOrTheFollowingFolderMembersAndCyclesFail) {
  // e0 carrier of "e1"; e1 a folder holding e2 and e3; e4 outside it; e5 a
  // carrier of itself; e6 and e7 carry each other.
  auto effect = particletest::MakeEffect(8);
  // Overwrites the kind, count and referenced emitter name of emitter i, so each emitter's role
  // below is set in one line.
  const auto set = [&](int i, int32_t kind, int32_t count, const std::string& reference = "") {
    auto* def = effect->GetEmitter(i);
    def->kind = kind;
    def->count = count;
    def->referenceEmitter = reference;
  };
  set(0, sealengine::kKindCarrier, 2, "e1");
  set(1, sealengine::kKindFolder, 0);
  set(2, sealengine::kKindNothing, 3);
  set(3, sealengine::kKindCamera, 1);
  set(4, sealengine::kKindNothing, 5);
  set(5, sealengine::kKindCarrier, 1, "e5");
  set(6, sealengine::kKindCarrier, 1, "e7");
  set(7, sealengine::kKindCarrier, 1, "e6");
  // Membership is by the folder emitter's id, so e2 and e3 become members of e1 by taking that id
  // as their parent.
  const int32_t folder = effect->GetEmitter(1)->id;
  effect->GetEmitter(2)->parentFolder = folder;
  effect->GetEmitter(3)->parentFolder = folder;
  // A different parent id keeps e4 out of e1, so the carrier must skip it even though it follows
  // the folder's members in index order.
  effect->GetEmitter(4)->parentFolder = folder + 100;

  SParticleBuild build;
  CParticleEmitterInstance carrier;
  ASSERT_TRUE(carrier.Build(0, *effect, build));
  ASSERT_EQ(carrier.particles.size(), 2u);
  for (const auto& particle : carrier.particles) {
    // Each of the two carrier particles holds one carried instance per folder member, in emitter
    // index order: e2, then e3, with e4 left out.
    ASSERT_EQ(particle->carried.size(), 2u);
    EXPECT_EQ(particle->carried[0]->emitterIndex, 2);
    EXPECT_EQ(particle->carried[0]->particles.size(), 3u);
    EXPECT_EQ(particle->carried[1]->emitterIndex, 3);
  }
  // The build counts every particle it creates: 2 carriers plus, for each carrier, 3 from e2 and 1
  // from e3, giving 2 + 2 × 4 = 10.
  EXPECT_EQ(build.particleCount, 2 + 2 * (3 + 1));
  // The chain of emitters being set up must be empty again once the build returns, so a later
  // build on the same SParticleBuild starts clean.
  EXPECT_TRUE(build.chain.empty());

  CParticleEmitterInstance self;
  // The same build is reused, so its particle count keeps accumulating; a carrier naming itself
  // still builds but carries nothing.
  ASSERT_TRUE(self.Build(5, *effect, build));
  EXPECT_TRUE(self.particles[0]->carried.empty());

  // A carrying B carrying A: the set-up fails instead of recursing.
  CParticleEmitterInstance cycle;
  // e6 names e7 and e7 names e6; the build must detect the loop through the chain and return false
  // rather than recurse without end.
  EXPECT_FALSE(cycle.Build(6, *effect, build));

  // A carrier naming no emitter carries nothing.
  set(0, sealengine::kKindCarrier, 1, "nobody");
  CParticleEmitterInstance nothing;
  // Emitter 0 is redefined to name an emitter that does not exist; the build still succeeds and
  // its one particle carries nothing.
  ASSERT_TRUE(nothing.Build(0, *effect, build));
  EXPECT_TRUE(nothing.particles[0]->carried.empty());
}

TEST(ParticleKinds, AViewStopsAtItsParticleCapCarriedParticlesIncluded) {
  // Carriers of 2 particles, each carrying 1024: 2 + 2048 particles.
  auto effect = particletest::MakeEffect(2);
  // Emitter 0 carries emitter 1; two carriers each carrying 1024 particles give 2 + 2 × 1024 =
  // 2050 particles per build.
  effect->GetEmitter(0)->kind = sealengine::kKindCarrier;
  effect->GetEmitter(0)->count = 2;
  effect->GetEmitter(0)->referenceEmitter = "e1";
  effect->GetEmitter(1)->kind = sealengine::kKindNothing;
  effect->GetEmitter(1)->count = 1024;
  const struct {
    int64_t before;  // particles the view already has
    bool built;
  } cases[] = {
      {0, true},
      {SParticleBuild::kMaxViewParticles - 2050, true},      // exactly the cap
      {SParticleBuild::kMaxViewParticles - 2049, false},     // the last carried one passes it
      {SParticleBuild::kMaxViewParticles - 1, false},        // the carriers themselves pass it
  };
  // Each case starts a fresh build whose count is preset to what the view already holds, so only
  // this instance's 2050 particles decide whether the cap is passed.
  for (const auto& c : cases) {
    SParticleBuild build;
    build.particleCount = c.before;
    CParticleEmitterInstance instance;
    // With kMaxViewParticles − 2050 already present the total lands exactly on the cap and the
    // build succeeds; one fewer free slot makes the last carried particle exceed it and the build
    // fails.
    EXPECT_EQ(instance.Build(0, *effect, build), c.built) << c.before;
    // Even a failed build must leave the count at or below the cap, so particles beyond it are
    // never counted.
    EXPECT_LE(build.particleCount, SParticleBuild::kMaxViewParticles);
    // On success the count grows by exactly 2050, the carriers plus all carried particles.
    if (c.built)
      EXPECT_EQ(build.particleCount, c.before + 2050);
  }
}

TEST(ParticleKinds, KindsOutsideTheTableFailAndDrawlessKindsAddNothing) {
  auto effect = particletest::MakeEffect(1);
  auto* def = effect->GetEmitter(0);
  def->count = 1;
  // The batch and model list are shared by every loop iteration, so the emptiness checks prove
  // that no kind in the loop added anything.
  sealengine::CParticleBillboardBatch batch;
  std::vector<sealengine::IDrawInstance*> models;
  SParticleScene scene;
  scene.effect = effect.get();
  const sealengine::SParticleCamera camera;
  const sealengine::SParticleParentState root;
  // 1 with an empty "ポリゴン", 3, 4, 5: set up and visible, nothing drawn.
  for (const int32_t kind : {sealengine::kKindModel, sealengine::kKindBoneDriver, sealengine::kKindCamera,
                             sealengine::kKindNothing}) {
    def->kind = kind;
    // A new particle per kind is needed because the kind's set-up runs inside MakeKindParticle,
    // not when def->kind changes.
    auto particle = MakeKindParticle(*effect, 0);
    // The first argument passes the emitter as visible; the call must succeed and mark the
    // particle visible while adding no billboard and no model.
    EXPECT_TRUE(particle->CollectDraws(true, 0.0f, scene, root, camera, batch, models)) << kind;
    EXPECT_TRUE(particle->visible) << kind;
    EXPECT_TRUE(batch.GetBillboards().empty());
    EXPECT_TRUE(models.empty());
    EXPECT_FALSE(particle->CastsShadow());
  }
  // A hidden emitter's particle is not visible.
  auto particle = MakeKindParticle(*effect, 0);
  // With the emitter passed as hidden the call still returns true, but the particle is left not
  // visible.
  EXPECT_TRUE(particle->CollectDraws(false, 0.0f, scene, root, camera, batch, models));
  EXPECT_FALSE(particle->visible);
  // A model that cannot be had fails; so do kinds 7 and -1.
  def->kind = sealengine::kKindModel;
  // A named model that the scene cannot provide makes the kind's set-up fail.
  def->polygon = "ball";
  SParticleBuild build;
  EXPECT_FALSE(particle->InitialiseKind(0, *effect, build));
  // Kind values outside the known kinds, here 7 and −1, make InitialiseKind return false.
  for (const int32_t kind : {7, -1}) {
    def->kind = kind;
    EXPECT_FALSE(particle->InitialiseKind(0, *effect, build)) << kind;
  }
}

TEST(ParticleOrientation, PostureTypesGiveTheirBases) {
  auto effect = particletest::MakeEffect(2);
  auto* def = effect->GetEmitter(0);
  def->count = 1;
  def->targetName = "e1";
  // e1 gets a single position key so it can serve as a fixed target for posture 4.
  effect->GetEmitter(1)->positionKeys = {particletest::PositionKey(0, 0, 0, 0, 10)};
  SParticleScene scene;
  scene.effect = effect.get();
  // A 90° turn about Y as the second matrix makes postures 0 and 2 give results that differ
  // visibly from the identity.
  math3d::SetRotationYDegrees(scene.secondMatrix, 90.0f);
  const math3d::S3D up{0, 1, 0}, right{1, 0, 0};
  const math3d::S3D back{0, 0, 1};  // -(up x right)

  // The target is resolved during set-up, so each posture and target change needs a freshly made
  // particle.
  const auto oriented = [&](int32_t posture, const std::string& target = "e1") {
    def->postureType = posture;
    def->targetName = target;
    return MakeKindParticle(*effect, 0);
  };
  {
    // Posture 1 faces the camera: rows are the camera's right, up and the back vector.
    auto p = oriented(1);
    const math3d::SMatrix m = p->GetOrientation(0.0f, scene, up, right);
    ExpectParticleRow(m, 0, right, "posture 1");
    ExpectParticleRow(m, 1, up, "posture 1");
    ExpectParticleRow(m, 2, back, "posture 1");
  }
  {
    // No emitter of that name: as posture 1.
    auto p = oriented(4, "nobody");
    // A target name that matches no emitter is stored as −1, and the orientation falls back to the
    // camera-facing basis of posture 1.
    EXPECT_EQ(p->targetEmitter, -1);
    const math3d::SMatrix m = p->GetOrientation(0.0f, scene, up, right);
    ExpectParticleRow(m, 0, right, "posture 4 without a target");
    ExpectParticleRow(m, 2, back, "posture 4 without a target");
  }
  {
    // Towards the target at z = 10 from the origin: D = (0, 0, -1).
    auto p = oriented(4);
    EXPECT_EQ(p->targetEmitter, 1);
    // The position is set after set-up so the direction to the target at z = 10 is exactly along
    // z.
    p->worldPosition = {0, 0, 0};
    const math3d::SMatrix m = p->GetOrientation(0.0f, scene, up, right);
    ExpectParticleRow(m, 2, {0, 0, -1}, "posture 4");
    ExpectParticleRow(m, 0, {-1, 0, 0}, "posture 4");  // up x D
    ExpectParticleRow(m, 1, {0, 1, 0}, "posture 4");
  }
  {
    // No direction: the particle's Y axis is the camera's up.
    auto p = oriented(2);
    // A zero direction cannot give an axis, so the particle's Y row falls back to the camera's up.
    p->direction = {0, 0, 0};
    const math3d::SMatrix m = p->GetOrientation(0.0f, scene, up, right);
    ExpectParticleRow(m, 1, up, "posture 2 without a direction");
    // A direction along x, turned by the second matrix onto -z.
    p->direction = {1, 0, 0};
    ExpectParticleRow(p->GetOrientation(0.0f, scene, up, right), 1, {0, 0, -1}, "posture 2");
  }
  {
    auto p = oriented(0);
    // Posture 0 returns the second matrix unchanged, checked with zero tolerance.
    ExpectParticleMatrixNear(p->GetOrientation(0.0f, scene, up, right), scene.secondMatrix, "posture 0", 0.0f);
    // Posture 9 yields the identity, compared exactly.
    p = oriented(9);
    math3d::SMatrix identity;
    math3d::SetIdentity(identity);
    ExpectParticleMatrixNear(p->GetOrientation(0.0f, scene, up, right), identity, "posture 9", 0.0f);
  }
}

TEST(ParticleOrientation, TransformsByKindAndThePostureOneFlattening) {
  auto effect = particletest::MakeEffect(1);
  auto* def = effect->GetEmitter(0);
  def->count = 1;
  def->size = {2.0f, 0.0f, 2.0f, 0.0f, true};
  def->sizeX = {1.5f, 0.0f, 1.5f, 0.0f, true};
  def->sizeY = {3.0f, 0.0f, 3.0f, 0.0f, true};
  def->sizeZ = {0.5f, 0.0f, 0.5f, 0.0f, true};
  def->rotation[0] = {30.0f, 0.0f, 30.0f, 0.0f, false};
  def->rotation[1] = {50.0f, 0.0f, 50.0f, 0.0f, false};
  def->rotation[2] = {70.0f, 0.0f, 70.0f, 0.0f, false};
  def->offset[0].base = 0.25f;
  def->offset[1].base = -0.5f;
  def->offset[2].base = 0.75f;
  // The scene scale multiplies each size component: sx = 1.5 × 2 × 2 = 6, sy = 3 × 2 × 1 = 6, sz =
  // 0.5 × 2 × 0.5 = 0.5.
  const math3d::S3D scale{2.0f, 1.0f, 0.5f};
  // Sizes: X = 1.5 x 2, Y = 3 x 2, Z = 0.5 x 2, times the scene's scale.
  const float sx = 3.0f * 2.0f, sy = 6.0f * 1.0f, sz = 1.0f * 0.5f;

  math3d::SMatrix t, s, rx, ry, rz;
  // Builds a Z rotation from degrees through its cosine and sine, matching how the expected
  // products are formed.
  const auto rotZ = [](float degrees) {
    math3d::SMatrix m;
    const float r = degrees * math3d::kDegreesToRadians;
    math3d::SetRotationZCosSin(m, std::cos(r), std::sin(r));
    return m;
  };
  math3d::SetRotationXDegrees(rx, 30.0f);
  math3d::SetRotationYDegrees(ry, 50.0f);
  rz = rotZ(70.0f);

  def->kind = sealengine::kKindBillboard;
  def->postureType = 0;
  auto billboard = MakeKindParticle(*effect, 0);
  // For a billboard the offset's x and y are negated and its z dropped, and the z scale is 1,
  // because a billboard is a flat quad.
  math3d::SetTranslationByValue(t, -0.25f, 0.5f, 0.0f);
  math3d::SetScalingByValue(s, sx, sy, 1.0f);
  // A billboard's transform is T × S × RZ × RX × RY in row-vector order, from the 30°, 50° and 70°
  // rotations set above.
  ExpectParticleMatrixNear(billboard->GetTransform(0.0f, scale), ParticleProductOf(ParticleProductOf(ParticleProductOf(ParticleProductOf(t, s), rz), rx), ry),
                   "billboard", 1e-5f);

  def->kind = sealengine::kKindCarrier;
  auto carrier = MakeKindParticle(*effect, 0);
  // A carrier keeps the offset as given and scales all three axes, including sz.
  math3d::SetTranslationByValue(t, 0.25f, -0.5f, 0.75f);
  math3d::SetScalingByValue(s, sx, sy, sz);
  // A carrier's rotation comes from EulerToMatrix(50, 30, 70), that is the Y, X and Z rotations
  // set above, after T × S.
  ExpectParticleMatrixNear(carrier->GetTransform(0.0f, scale), ParticleProductOf(ParticleProductOf(t, s), sealengine::EulerToMatrix(50, 30, 70)),
                   "carrier", 1e-5f);

  // Posture 1: the plain scaling in the upper 3 x 3, the translation kept.
  for (const int32_t kind : {sealengine::kKindBillboard, sealengine::kKindCarrier}) {
    def->kind = kind;
    def->postureType = 1;
    auto facing = MakeKindParticle(*effect, 0);
    const math3d::SMatrix m = facing->GetTransform(0.0f, scale);
    // Under posture 1 the upper 3 × 3 is diag(sx, sy, 1) for both kinds; even the carrier's z
    // scale is replaced by 1.
    ExpectParticleRow(m, 0, {sx, 0, 0}, "posture 1");
    ExpectParticleRow(m, 1, {0, sy, 0}, "posture 1");
    ExpectParticleRow(m, 2, {0, 0, 1}, "posture 1");
    // The translation row must equal the one from the posture-0 transform of the same kind, built
    // earlier.
    const math3d::SMatrix full = (kind == sealengine::kKindBillboard ? billboard : carrier)->GetTransform(0.0f, scale);
    ExpectParticleRow(m, 3, {full.m[3][0], full.m[3][1], full.m[3][2]}, "posture 1 translation");
  }
  // Kinds without a transform, and a model particle without a model.
  for (const int32_t kind : {sealengine::kKindModel, sealengine::kKindCamera}) {
    def->kind = kind;
    def->postureType = 0;
    math3d::SMatrix identity;
    math3d::SetIdentity(identity);
    // Model and camera particles, here with no model loaded, return the exact identity as their
    // transform.
    ExpectParticleMatrixNear(MakeKindParticle(*effect, 0)->GetTransform(0.0f, scale), identity, "identity", 0.0f);
  }
}

TEST(ParticleOrientation, ShapedProductsEqualTheFullProduct) {
  namespace pm = sealengine::particlematrix;
  math3d::SMatrix general;
  // Entries of (i·7 + j·3) mod 11 − 4.5 hold no zeros or ones, so every term of each shaped
  // product is exercised; for example [0][0] = −4.5 and [1][2] = 2 − 4.5 = −2.5.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      general.m[i][j] = static_cast<float>((i * 7 + j * 3) % 11) - 4.5f;
  // A rotation with a translation row: the shape that AffineTimesGeneral expects.
  math3d::SMatrix affine = sealengine::EulerToMatrix(20, -35, 80);
  affine.m[3][0] = 1.5f;
  affine.m[3][1] = -2.0f;
  affine.m[3][2] = 0.25f;
  math3d::SMatrix scaleMove;
  // A diagonal scaling with a negative factor plus a translation row: the left factor shape for
  // the ScaleTranslateTimes products.
  math3d::SetScalingByValue(scaleMove, 2.0f, -0.5f, 3.0f);
  scaleMove.m[3][0] = 4.0f;
  scaleMove.m[3][1] = 5.0f;
  scaleMove.m[3][2] = -6.0f;
  math3d::SMatrix rx, rz, s, t;
  math3d::SetRotationXDegrees(rx, 33.0f);
  // The Z rotation is built from −1.1 radians; the shaped call below is given the same angle in
  // degrees, so that function takes degrees.
  math3d::SetRotationZCosSin(rz, std::cos(-1.1f), std::sin(-1.1f));
  math3d::SetScalingByValue(s, 1.5f, 2.5f, -0.5f);
  math3d::SetTranslationByValue(t, 1.0f, -2.0f, 3.0f);
  // The affine matrix without its translation, the left factor for the rotation-and-scale
  // products.
  math3d::SMatrix upper = affine;
  upper.m[3][0] = upper.m[3][1] = upper.m[3][2] = 0.0f;
  math3d::SMatrix rows;
  // The same three row vectors passed to Rotation3TimesRows are laid into a matrix so the full
  // product can serve as the reference.
  math3d::SetAxes(rows, {1, 2, 3}, {-4, 5, 6}, {7, -8, 9});

  // Products of entries up to about 9 sum several terms, so 1e-4 allows for float rounding that
  // 1e-5 might not.
  const float tolerance = 1e-4f;
  ExpectParticleMatrixNear(pm::AffineTimesGeneral(affine, general), ParticleProductOf(affine, general), "affine", tolerance);
  ExpectParticleMatrixNear(pm::RotationScaleTimesGeneral(upper, general), ParticleProductOf(upper, general), "rotation-scale",
                   tolerance);
  ExpectParticleMatrixNear(pm::Rotation3TimesRows(upper, {1, 2, 3}, {-4, 5, 6}, {7, -8, 9}), ParticleProductOf(upper, rows), "rows",
                   tolerance);
  ExpectParticleMatrixNear(pm::TranslationTimesScaling({1, -2, 3}, {1.5f, 2.5f, -0.5f}), ParticleProductOf(t, s), "T x S", tolerance);
  ExpectParticleMatrixNear(pm::ScaleTranslateTimesRotationZ(scaleMove, -1.1f / math3d::kDegreesToRadians),
                   ParticleProductOf(scaleMove, rz), "x RZ", tolerance);
  ExpectParticleMatrixNear(pm::ScaleTranslateTimesRotationX(scaleMove, 33.0f), ParticleProductOf(scaleMove, rx), "x RX", tolerance);
  ExpectParticleMatrixNear(pm::ScaleTranslateTimesScaling(scaleMove, {1.5f, 2.5f, -0.5f}), ParticleProductOf(scaleMove, s), "x S",
                   tolerance);
  ExpectParticleMatrixNear(pm::ScaleTranslateTimesGeneral(scaleMove, general), ParticleProductOf(scaleMove, general), "x general",
                   tolerance);
}

TEST(ParticleCamera, ACameraParticleIsPlacedByTheInstanceAndItsTarget) {
  auto effect = particletest::MakeEffect(2);
  auto* def = effect->GetEmitter(0);
  def->kind = sealengine::kKindCamera;
  def->count = 1;
  effect->GetEmitter(1)->positionKeys = {particletest::PositionKey(0, 0, 0, 0, 10)};
  SParticleScene scene;
  scene.effect = effect.get();
  // The scene's position and scale place the camera: with scale 2 an input x of 1 lands at 1 + 1 ×
  // 2 = 3, and y stays at the scene's 2.
  scene.position = {1, 2, 3};
  scene.scale = {2, 2, 2};
  const math3d::SQuaternion turn = math3d::EulerDegreesToQuaternion(0, 90, 0);

  auto camera = MakeKindParticle(*effect, 0);
  sealengine::SParticleCameraPlacement placement;
  // The second argument is the position that is scaled and added to the scene's position; the call
  // succeeds for a camera kind.
  ASSERT_TRUE(camera->GetCameraPlacement(scene, {1, 0, 0}, turn, placement));
  EXPECT_NEAR(placement.position.x, 3.0f, 1e-5f);  // 1 + 1 x scale 2
  EXPECT_NEAR(placement.position.y, 2.0f, 1e-5f);
  // Absolute values are compared because q and −q give the same rotation.
  EXPECT_NEAR(std::fabs(placement.rotation.y), std::fabs(turn.y), 1e-5f);

  // Looking at the target from the origin: the forward axis is +z.
  def->postureType = 4;
  def->targetName = "e1";
  camera = MakeKindParticle(*effect, 0);
  // From the origin the target at z = 10 lies straight ahead.
  ASSERT_TRUE(camera->GetCameraPlacement(scene, {0, 0, 0}, turn, placement));
  math3d::SMatrix m;
  math3d::QuaternionToMatrix(placement.rotation, m);
  // Row 2 of the rotation matrix is the forward axis, so [2][2] = 1 means it points along +z.
  EXPECT_NEAR(m.m[2][2], 1.0f, 1e-5f);
  // Without the effect the placement fails.
  scene.effect = nullptr;
  // Without the effect the target emitter cannot be looked up, and the placement fails.
  EXPECT_FALSE(camera->GetCameraPlacement(scene, {0, 0, 0}, turn, placement));
  // Other kinds leave it alone.
  def->kind = sealengine::kKindNothing;
  auto other = MakeKindParticle(*effect, 0);
  // A sentinel position shows that other kinds return true and leave the placement unchanged.
  placement.position = {9, 9, 9};
  EXPECT_TRUE(other->GetCameraPlacement(scene, {0, 0, 0}, turn, placement));
  EXPECT_EQ(placement.position.x, 9.0f);
}

}  // namespace
