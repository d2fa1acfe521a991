// The particle effect view: set-up (carrier cycles fail), advance and build
// guards, the draw-instance answers, the model order, the camera particle
// choice, and the sound restart heard through the null device pulled by
// hand.
#include "scene3d/particles/particleeffectview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/globals/globals.h"
#include "interfaces/irendertexture.h"
#include "media/codec/decodecg.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/resources/surfacetexture.h"
#include "sound/soundmanager.h"
#include "tests/scene3d/particles/particletest.h"
#include "tests/sound/soundfixture.h"
#include "tests/support/gamefolder.h"
#include "tests/support/notices.h"
#include "tests/support/polwriter.h"
#include "tests/support/scenedrawtest.h"

namespace {

using sealengine::CParticleEffectView;
using sealengine::SParticleCamera;
using sealengine::SParticleScene;

// Only the effect and the frame are set; every other scene field keeps its default, so the tests
// that need playback or a second matrix set those fields themselves.
SParticleScene ViewSceneOf(const sealengine::CParticleEffect* effect, float frame) {
  SParticleScene scene;
  scene.effect = effect;
  scene.frame = frame;
  return scene;
}

// A freshly constructed effect has no emitters. Once set up, the view holds no instances and has
// nothing to draw, but every call still succeeds.
TEST(ParticleEffectView, AnEffectWithoutEmittersSetsUpBuildsAndDrawsNothing) {
  auto effect = std::make_unique<sealengine::CParticleEffect>("fx");
  CParticleEffectView view;
  // -1 before any set-up, so the equality after Setup shows that the view copied the effect's
  // generation.
  EXPECT_EQ(view.GetEffectGeneration(), -1);
  ASSERT_TRUE(view.Setup(*effect, nullptr, nullptr, nullptr));
  EXPECT_FALSE(view.IsEnabled());
  EXPECT_EQ(view.GetEffectName(), "fx");
  EXPECT_EQ(view.GetEffectGeneration(), effect->GetGeneration());
  // Disabled: nothing happens, even without an effect.
  EXPECT_TRUE(view.Advance(3.0f, ViewSceneOf(nullptr, 3.0f)));
  EXPECT_TRUE(view.Build(ViewSceneOf(nullptr, 3.0f), SParticleCamera()));
  EXPECT_EQ(view.GetLastFrame(), 0.0f);

  view.SetEnabled(true);
  // Once enabled, a scene without an effect makes both Advance and Build fail.
  EXPECT_FALSE(view.Advance(3.0f, ViewSceneOf(nullptr, 3.0f)));
  EXPECT_FALSE(view.Build(ViewSceneOf(nullptr, 3.0f), SParticleCamera()));
  ASSERT_TRUE(view.Advance(3.0f, ViewSceneOf(effect.get(), 3.0f)));
  EXPECT_EQ(view.GetLastFrame(), 3.0f);
  ASSERT_TRUE(view.Build(ViewSceneOf(effect.get(), 3.0f), SParticleCamera()));
  EXPECT_TRUE(view.GetBatch().GetBillboards().empty());
  EXPECT_TRUE(view.GetModelDraws().empty());
  EXPECT_EQ(view.GetGuideLines(), nullptr);
  EXPECT_EQ(view.GetBoundingSphere().radius, 0.0f);
  EXPECT_FALSE(view.HasShadowBounds());
  // Walks every pass from opaque to overlay by integer value. With nothing built, Draw succeeds
  // even with a null context and engine.
  for (int pass = sealengine::kPassOpaque; pass <= sealengine::kPassOverlay; ++pass)
    EXPECT_TRUE(view.Draw(pass, nullptr, nullptr)) << pass;
  EXPECT_TRUE(view.DrawShadowCaster(nullptr, nullptr));
  EXPECT_TRUE(view.IsTranslucent());
  // The sort depth is the lowest finite float, so a view with nothing to draw sorts as farther
  // than any real depth.
  EXPECT_EQ(view.GetSortDepth(), -3.4028235e38f);
  EXPECT_EQ(view.GetSortKey(0), 0u);
  EXPECT_EQ(view.GetSortKey(1), 0u);
  // Without a camera emitter the placement stays as it was.
  sealengine::SParticleCameraPlacement placement;
  placement.position = {4, 5, 6};
  EXPECT_TRUE(view.BuildCamera(ViewSceneOf(effect.get(), 3.0f), placement));
  EXPECT_EQ(placement.position.y, 5.0f);
  // Reset returns the view to its unset state: disabled and without an effect name.
  view.Reset();
  EXPECT_FALSE(view.IsEnabled());
  EXPECT_TRUE(view.GetEffectName().empty());
}

TEST(ParticleEffectView, CarriersThatCarryEachOtherFailTheSetUp) {
  // MakeEffect names emitters "e0", "e1", …, so each carrier names the other and neither reference
  // resolves without a cycle.
  auto effect = particletest::MakeEffect(2);
  for (int i = 0; i < 2; ++i) {
    effect->GetEmitter(i)->kind = sealengine::kKindCarrier;
    effect->GetEmitter(i)->count = 1;
    effect->GetEmitter(i)->referenceEmitter = i == 0 ? "e1" : "e0";
  }
  CParticleEffectView view;
  EXPECT_FALSE(view.Setup(*effect, nullptr, nullptr, nullptr));
  // Carrying itself is no cycle: it carries nothing.
  effect->GetEmitter(1)->referenceEmitter = "e1";
  ASSERT_TRUE(view.Setup(*effect, nullptr, nullptr, nullptr));
  ASSERT_EQ(view.GetEmitterInstances().size(), 2u);
  EXPECT_EQ(view.GetEmitterInstances()[0]->particles[0]->carried.size(), 1u);
  EXPECT_TRUE(view.GetEmitterInstances()[1]->particles[0]->carried.empty());
}

// The only answer that differs between these fakes is the sort depth, which isolates the ordering
// done by SortModelDraws.
class FakeDepthDraw final : public sealengine::IDrawInstance {
public:
  explicit FakeDepthDraw(float depth) : m_depth(depth) {}
  bool Draw(int, sealengine::CRenderContext*, IGraphEngine*) override { return true; }
  bool IsTranslucent() override { return false; }
  float GetSortDepth() override { return m_depth; }
  uint32_t GetSortKey(int) override { return 0; }
  bool HasShadowBounds() override { return false; }
  const sealengine::CSphereVolume& GetBoundingSphere() override { return sealengine::EmptySphereVolume(); }

private:
  float m_depth;
};

TEST(ParticleEffectView, ModelDrawsSortFarthestFirstKeepingTheOrderOfEqualDepths) {
  FakeDepthDraw d5(5), d9a(9), d9b(9), d1(1);
  std::vector<sealengine::IDrawInstance*> draws = {&d5, &d9a, &d9b, &d1};
  // The expected order is by descending depth, and the sort is stable: d9a and d9b keep their
  // input order. An unstable sort could swap them and fail the equality.
  CParticleEffectView::SortModelDraws(draws);
  const std::vector<sealengine::IDrawInstance*> expected = {&d9a, &d9b, &d5, &d1};
  EXPECT_EQ(draws, expected);
}

TEST(ParticleEffectView, TheCameraParticleIsTheOneInsideItsKeysElseTheLatestToEnd) {
  // Camera emitters e0 over frames 0..10 and e1 over 5..20; e2 over 0..30
  // when it is a camera too.
  auto effect = particletest::MakeEffect(3);
  // Both keys hold the same x, so the emitter's single particle sits at that x for every frame
  // from first to last. This lets the chosen emitter be read from the camera's x.
  const auto camera = [&](int i, int32_t first, int32_t last, float x) {
    auto* def = effect->GetEmitter(i);
    def->kind = sealengine::kKindCamera;
    def->count = 1;
    def->positionKeys = {particletest::PositionKey(first, 1, x), particletest::PositionKey(last, 1, x)};
  };
  camera(0, 0, 10, 1.0f);
  camera(1, 5, 20, 2.0f);
  // Emitter 2 is not a camera yet, so only e0 and e1 take part until it is redefined below.
  effect->GetEmitter(2)->count = 1;
  effect->GetEmitter(2)->kind = sealengine::kKindNothing;
  CParticleEffectView view;
  ASSERT_TRUE(view.Setup(*effect, nullptr, nullptr, nullptr));
  EXPECT_TRUE(view.HasCamera());
  const struct {
    float frame;
    int32_t emitter;  // -1: none
  } frames[] = {{-1.0f, -1}, {3.0f, 0}, {7.0f, 0}, {12.0f, 1}, {25.0f, 1}};
  for (const auto& f : frames) {
    const sealengine::CParticle* particle = view.FindCameraParticle(f.frame, *effect);
    EXPECT_EQ(particle != nullptr ? particle->emitterIndex : -1, f.emitter) << f.frame;
  }
  // Disabled: the placement stays; enabled: the camera at the emitter's
  // position (scale 1, no second matrix).
  sealengine::SParticleCameraPlacement placement;
  placement.position = {9, 9, 9};
  // Setup leaves the view disabled, so BuildCamera succeeds but keeps the placement at 9.
  ASSERT_TRUE(view.BuildCamera(ViewSceneOf(effect.get(), 12.0f), placement));
  EXPECT_EQ(placement.position.x, 9.0f);
  view.SetEnabled(true);
  ASSERT_TRUE(view.BuildCamera(ViewSceneOf(effect.get(), 12.0f), placement));
  // At frame 12 only e1's particle is inside its keys, and its x is 2.
  EXPECT_NEAR(placement.position.x, 2.0f, 1e-5f);

  // A third camera that ends later wins after all have ended; on equal
  // ends the later start.
  camera(2, 2, 30, 3.0f);
  // Emitter 2 became a camera after the last set-up, so the view is set up again before it is
  // queried.
  ASSERT_TRUE(view.Setup(*effect, nullptr, nullptr, nullptr));
  EXPECT_EQ(view.FindCameraParticle(40.0f, *effect)->emitterIndex, 2);
  // FindCameraParticle reads the keys from the effect it is given, so this edit needs no new
  // set-up. Now e1 and e2 both end at 20, and e1's later start (5 against 2) wins.
  effect->GetEmitter(2)->positionKeys.back().frame = 20;
  EXPECT_EQ(view.FindCameraParticle(40.0f, *effect)->emitterIndex, 1);
}

// ---- the sound restart, heard -----------------------------------------------------------

// One second of stereo samples that step by 1000 every 100 ms, from 1000.
wavwriter::Bytes SteppedWave() {
  std::vector<int16_t> samples;
  // 4410 frames are 100 ms at 44100 frames a second. The integer division i / 4410 gives the step
  // index 0..9, so the values run 1000, 2000, … 10000. Each frame is pushed twice, once for each
  // of the two channels.
  for (int i = 0; i < 44100; ++i) {
    const auto value = static_cast<int16_t>(1000 * (i / 4410 + 1));
    samples.push_back(value);
    samples.push_back(value);
  }
  wavwriter::SWave wave;
  wave.pcm = wavwriter::Pcm16(samples);
  return wavwriter::Write(wave);
}

class ParticleEffectSound : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_sound.Start());
    const wavwriter::Bytes wave = SteppedWave();
    // The wave bytes are wrapped in a memory interface and handed to the effect as its sound
    // before the view is set up from that effect.
    auto memory = common::AdoptInterface(
        static_cast<IMemory*>(new common::CIMemory(wave.data(), static_cast<int32_t>(wave.size()))));
    m_effect->SetSound(memory.Get());
    ASSERT_TRUE(m_view.Setup(*m_effect, nullptr, nullptr, nullptr));
    // A disabled view builds nothing, so without this no build would start a sound.
    m_view.SetEnabled(true);
  }
  int Channels() {
    int count = 0;
    // Counts every channel in the manager's list, whether it is still playing or not.
    m_sound.Manager().ChannelList().ForEach([&](kiwi::CSoundChannel&) { ++count; });
    return count;
  }
  // Builds at the frame; true when that started one more play (a new
  // channel beside the earlier ones).
  bool BuildStarts(float frame, bool playing = true) {
    // A restart is detected only as exactly one more channel than before this build.
    const int before = Channels();
    SParticleScene scene = ViewSceneOf(m_effect.get(), frame);
    scene.playing = playing;
    EXPECT_TRUE(m_view.Build(scene, SParticleCamera()));
    return Channels() == before + 1;
  }
  // Waits until the mixer plays that many buffers.
  bool Heard(int playing) {
    return soundtest::WaitUntil([&] { return m_sound.Playing() == playing; });
  }

  soundtest::CSoundEngineFixture m_sound;
  testsupport::CNoticeCapture m_notices;
  std::unique_ptr<sealengine::CParticleEffect> m_effect = std::make_unique<sealengine::CParticleEffect>("fx");
  CParticleEffectView m_view;
};

TEST_F(ParticleEffectSound, TheFirstBuildPlaysFromTheFramesTruncatedPosition) {
  // Frame 9 is 299.99998 ms: truncated to 299, inside the third step
  // (3000, heard at half level on its set; 300 ms would give 4000).
  ASSERT_TRUE(BuildStarts(9.0f));
  ASSERT_TRUE(Heard(1));
  // The first sample pulled is the third step, 3000, at half level.
  EXPECT_EQ(m_sound.Pull(10)[0], 1500);
  EXPECT_EQ(m_view.GetLastSoundFrame(), 9.0f);
}

TEST_F(ParticleEffectSound, OnlyTheSameFrameALoopBackOrAResetPlayItAgain) {
  ASSERT_TRUE(BuildStarts(0.0f));
  ASSERT_TRUE(Heard(1));
  // Frame 0 starts at the first step, 1000, heard as 500.
  EXPECT_EQ(m_sound.Pull(10)[0], 500);
  // Pulling 250 ms moves the mixer on so that later plays are heard from their own start.
  m_sound.Pull(250);
  // Frames moving forward from the last sound frame never restart the sound.
  EXPECT_FALSE(BuildStarts(4.0f));  // forward
  EXPECT_FALSE(BuildStarts(8.0f));
  EXPECT_TRUE(BuildStarts(8.0f));  // the same frame again
  ASSERT_TRUE(Heard(2));
  m_sound.Pull(250);
  // With playing false nothing starts, and the last sound frame is left at 8, so the next build
  // still sees 2 as a step back.
  EXPECT_FALSE(BuildStarts(2.0f, false));  // not playing: nothing, not even the frame
  EXPECT_EQ(m_view.GetLastSoundFrame(), 8.0f);
  EXPECT_TRUE(BuildStarts(2.0f));  // the loop back
  ASSERT_TRUE(Heard(3));
  m_sound.Pull(250);
  // After a reset (a new set-up) the first build plays again.
  ASSERT_TRUE(m_view.Setup(*m_effect, nullptr, nullptr, nullptr));
  m_view.SetEnabled(true);
  // A new set-up puts the last sound frame at the largest finite float, so the first build at any
  // frame counts as a step back and plays.
  EXPECT_EQ(m_view.GetLastSoundFrame(), 3.4028235e38f);
  EXPECT_TRUE(BuildStarts(20.0f));
}

// ---- a model particle on llvmpipe --------------------------------------------------------

constexpr int kViewDrawSide = 32;

// A white unlit cube of side 2 about the origin on one bone.
polwriter::SPolFile ViewCubeFile() {
  polwriter::SPolFile file;
  file.version = 4;
  polwriter::SBone root;
  root.name = "root";
  file.bones.push_back(root);
  file.materials.push_back({"paint", 0, {}, {}, {}, {}});
  polwriter::SSlot slot;
  polwriter::SObject& cube = slot.object;
  cube.name = "cube(nolighting)";
  // Bits 0, 1 and 2 of k pick the sign of x, y and z, so the eight vertices are the corners of the
  // cube from -1 to 1. Each vertex is weighted fully to bone 0.
  for (int k = 0; k < 8; ++k)
    cube.vertices.push_back(
        {k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f, {polwriter::SWeight{0, 1.0f}}, {}});
  cube.uv1 = {0.0f, 0.0f};
  cube.colors = {0xFFFFFFFFu};
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : faces) {
    // Each quad is split along its f[0]–f[2] diagonal into two triangles, giving twelve faces for
    // the six sides.
    const int triangles[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
    for (const auto& t : triangles) {
      polwriter::SFace face;
      for (int k = 0; k < 3; ++k) {
        face.vertices[k] = t[k];
        face.uv1[k] = 0;
        face.colors[k] = 0;
      }
      cube.faces.push_back(face);
    }
  }
  file.slots.push_back(std::move(slot));
  return file;
}

class ParticleEffectViewPixels : public testsupport::CSceneDrawTest {
protected:
  void SetUp() override {
    CSceneDrawTest::SetUp();
    // When the base fixture skipped or failed, no resources are made, and the test body's setup
    // asserts are left to report it.
    if (IsSkipped() || HasFatalFailure())
      return;
    const polwriter::Bytes pol = polwriter::Write(ViewCubeFile());
    // The cube is written at the path where the emitter's polygon name "ball" is found. The model
    // assertions in the tests depend on this.
    m_game.WriteFile("DebugData/01_First/3D/fx/ball/ball.pol", std::string(pol.begin(), pol.end()));
    m_manager = std::make_unique<sealengine::CResourceManager>(nullptr, m_factory.Get(), m_graph.Get(),
                                                               m_decoder.Get(), true);
    ASSERT_TRUE(m_manager->Init(m_game.EngineAt("DebugData/01_First/3D")));
    m_textures = std::make_unique<sealengine::CGameTextureCache>(*m_manager);
  }
  void TearDown() override {
    // Released in the reverse of construction order: the view was set up with the caches and the
    // manager, so it goes first, and the manager goes last before the base fixture.
    m_view.reset();
    m_surfaces.Clear();
    m_textures.reset();
    m_manager.reset();
    CSceneDrawTest::TearDown();
  }

  common::CInterfacePtr<testsupport::CTestSurface> DrawView() {
    // The target is cleared to this colour, which the corner checks later expect: channel 0 at 0
    // and channel 2 at 255.
    return DrawToTarget(kViewDrawSide, 0xFF0000FF, [&] {
      for (const int pass : {sealengine::kPassOpaque, sealengine::kPassTranslucentDepth, sealengine::kPassAlphaBlend,
                             sealengine::kPassAdditive})
        EXPECT_TRUE(m_view->Draw(pass, &m_context, &Engine())) << pass;
    });
  }

  testsupport::CGameFolder m_game;
  common::CInterfacePtr<ISurfaceFactory> m_factory{
      common::AdoptInterface(static_cast<ISurfaceFactory*>(new surfacefactory::CSurfaceFactory))};
  common::CInterfacePtr<IGraph> m_graph{common::AdoptInterface(static_cast<IGraph*>(new graph::CGraphImplement))};
  common::CInterfacePtr<IDecodeCG> m_decoder{
      common::AdoptInterface(static_cast<IDecodeCG*>(new decodecg::CDecodeCG(m_factory)))};
  std::unique_ptr<sealengine::CResourceManager> m_manager;
  std::unique_ptr<sealengine::CGameTextureCache> m_textures;
  sealengine::CSurfaceTextureCache m_surfaces;
  std::unique_ptr<CParticleEffectView> m_view = std::make_unique<CParticleEffectView>();
};

TEST_F(ParticleEffectViewPixels, AModelParticleDrawsItsModel) {
  auto effect = particletest::MakeEffect(1);
  auto* def = effect->GetEmitter(0);
  def->kind = sealengine::kKindModel;
  def->count = 1;
  def->polygon = "ball";
  def->postureType = 0;
  for (sealengine::SParticleRange* range : {&def->size, &def->sizeX, &def->sizeY, &def->sizeZ})
    *range = {1.0f, 0.0f, 1.0f, 0.0f, true};
  ASSERT_TRUE(m_view->Setup(*effect, m_textures.get(), m_manager.get(), &m_surfaces));
  ASSERT_TRUE(m_view->PrepareDraw(&Engine()));
  m_view->SetEnabled(true);

  // Posture 0 places the model by the instance's second matrix: a small
  // cube in the middle of the target, in front of the far plane.
  SParticleScene scene = ViewSceneOf(effect.get(), 0.0f);
  math3d::SMatrix move;
  math3d::SetTranslationByValue(move, 0.0f, 0.0f, 0.5f);
  // The model's own units: scaled so that half a side is 0.2.
  const auto& model = m_view->GetEmitterInstances()[0]->particles[0]->model;
  ASSERT_TRUE(model && model->polyData.IsNotNull());
  math3d::S3D low, high;
  ASSERT_TRUE(model->polyData->GetBoundingBox(low, high));
  // Whatever units the model has, its half side is brought to 0.2. For example, with high.x at 1
  // the scale is 0.2.
  const float size = 0.2f / high.x;
  math3d::SetScalingByValue(scene.secondMatrix, size, size, size);
  // The scale is combined with the translation to z 0.5, which keeps the cube inside the depth
  // range and in front of the far plane.
  math3d::MultiplyMatrix(scene.secondMatrix, scene.secondMatrix, move);
  SParticleCamera camera;
  camera.engine = &Engine();
  ASSERT_TRUE(m_view->Advance(0.0f, scene));
  ASSERT_TRUE(m_view->Build(scene, camera));
  ASSERT_EQ(m_view->GetModelDraws().size(), 1u);
  auto surface = DrawView();
  Screenshot(surface.Get(), "particle_model");
  // Half a side of 0.2 in clip units: 3 pixels around the middle.
  const std::vector<uint8_t> middle = surface->Pixel(kViewDrawSide / 2, kViewDrawSide / 2);
  EXPECT_GT(middle[0], 128) << "the cube is drawn";
  EXPECT_GT(surface->Pixel(kViewDrawSide / 2 + 2, kViewDrawSide / 2 - 2)[0], 128);
  EXPECT_EQ(surface->Pixel(kViewDrawSide / 2 + 5, kViewDrawSide / 2)[0], 0);
  const std::vector<uint8_t> corner = surface->Pixel(1, 1);
  EXPECT_EQ(corner[0], 0);
  EXPECT_EQ(corner[2], 255);
}

TEST_F(ParticleEffectViewPixels, AModelParticleFacingTheCameraKeepsItsRotationAndScale) {
  auto effect = particletest::MakeEffect(1);
  auto* def = effect->GetEmitter(0);
  def->kind = sealengine::kKindModel;
  def->count = 1;
  def->polygon = "ball";
  def->postureType = 1;
  for (sealengine::SParticleRange* range : {&def->size, &def->sizeY, &def->sizeZ})
    *range = {1.0f, 0.0f, 1.0f, 0.0f, true};
  // Three times as wide as high, turned a quarter about Z: a tall box.
  def->sizeX = {3.0f, 0.0f, 3.0f, 0.0f, true};
  // A quarter turn about Z swaps the drawn width and height, so the box three times as wide
  // becomes three times as tall.
  def->rotation[2] = {90.0f, 0.0f, 90.0f, 0.0f, false};
  ASSERT_TRUE(m_view->Setup(*effect, m_textures.get(), m_manager.get(), &m_surfaces));
  ASSERT_TRUE(m_view->PrepareDraw(&Engine()));
  m_view->SetEnabled(true);

  // The model's own scale brings half a side to 0.2; the identity camera
  // makes the facing rotation the identity.
  const auto& model = m_view->GetEmitterInstances()[0]->particles[0]->model;
  ASSERT_TRUE(model && model->polyData.IsNotNull());
  math3d::S3D low, high;
  ASSERT_TRUE(model->polyData->GetBoundingBox(low, high));
  // Here the model's own scale is set instead of a second matrix, so posture 1 must keep both this
  // scale and the emitter's size and rotation.
  model->polyData->scale = 0.2f / high.x;
  SParticleScene scene = ViewSceneOf(effect.get(), 0.0f);
  SParticleCamera camera;
  camera.engine = &Engine();
  ASSERT_TRUE(m_view->Advance(0.0f, scene));
  ASSERT_TRUE(m_view->Build(scene, camera));
  ASSERT_EQ(m_view->GetModelDraws().size(), 1u);
  auto surface = DrawView();
  Screenshot(surface.Get(), "particle_model_facing");
  // Half a width of 0.2 and half a height of 0.6 in clip units.
  const int middle = kViewDrawSide / 2;
  // A half height of 0.6 is 9.6 pixels and a half width of 0.2 is 3.2 pixels, so offsets of 7 are
  // inside vertically and outside horizontally.
  EXPECT_GT(surface->Pixel(middle, middle)[0], 128) << "the box is drawn";
  EXPECT_GT(surface->Pixel(middle, middle + 7)[0], 128) << "tall";
  EXPECT_GT(surface->Pixel(middle, middle - 7)[0], 128) << "tall";
  EXPECT_EQ(surface->Pixel(middle + 7, middle)[0], 0) << "narrow";
  EXPECT_EQ(surface->Pixel(middle - 7, middle)[0], 0) << "narrow";
  EXPECT_EQ(surface->Pixel(1, 1)[2], 255);
}

}  // namespace
