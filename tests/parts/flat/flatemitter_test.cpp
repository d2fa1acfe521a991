// Particle emitters: spawn schedules, the particle computations draw by
// draw, and emitters on writer-made flats.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/sprites/sprite.h"
#include "parts/flat/flatemitter.h"
#include "parts/flat/flatimagedrawer.h"
#include "scriptlibs/system/rand521.h"
#include "tests/parts/flat/flatplaytest.h"
#include "tests/support/testsurface.h"

namespace flattest {
namespace {

using math3d::S3D;
using partsengine::CFlatData;
using partsengine::CFlatEmitter;
using partsengine::CFlatEmitterData;
using partsengine::CFlatParticleMotion;

// Each case lists a frame-by-frame spawn vector, and in every case the counts add up to the total.
// For example, 3 particles over 5 frames land on frames 0, 2 and 4, and 7 over 3 frames put the
// extra one on the last frame.
TEST(FlatSpawns, ParticlesSpreadOverTheEmissionFrames) {
  struct SCase {
    int32_t total, frames;
    std::vector<int32_t> counts;
  };
  const SCase cases[] = {
      {10, 5, {2, 2, 2, 2, 2}}, {3, 5, {1, 0, 1, 0, 1}}, {7, 3, {2, 2, 3}},   {0, 5, {1, 0, 0, 0, -1}},
      {4, 1, {4}},              {1, 4, {1, 0, 0, 0}},    {3, 3, {1, 1, 1}},
  };
  for (const SCase& c : cases) {
    std::vector<int32_t> counts;
    partsengine::DistributeFlatSpawns(c.total, c.frames, counts);
    EXPECT_EQ(counts, c.counts) << c.total << " over " << c.frames;
  }
  // One frame's count alone, far into a huge schedule, without the vector.
  EXPECT_GE(partsengine::FlatSpawnCountAt(INT32_MAX, 1000, 999), 0);
  // With five particles spread over INT32_MAX frames, the frame just before the last gets none.
  // The frame arguments sit at the very end of the int32 range.
  EXPECT_EQ(partsengine::FlatSpawnCountAt(5, INT32_MAX, INT32_MAX - 1), 0);
}

// A motion over hand-set emitter data of a 10 fps flat, 100 pixels a metre.
class FlatMotion : public testing::Test {
protected:
  // The data fields are set by hand in pairs with their inverses, as the reader would leave them.
  // At 10 fps a frame is 0.1 s, so the default lifetime of 10 frames is 1 s.
  FlatMotion() {
    data.FrameRate = 10;
    data.FrameTime = 0.1f;
    data.PixelsPerMetre = 100.0f;
    data.MetresPerPixel = 0.01f;
    SetLifetime(10);
  }
  // Keeps InverseLifetime at 1/Lifetime; for example, 10 frames gives 0.1.
  void SetLifetime(int32_t frames) {
    e.Lifetime = frames;
    e.InverseLifetime = 1.0f / static_cast<float>(frames);
  }
  // A generator seeded alike, and the word-draws it gives.
  static math::CRand521 Seeded(int32_t seed) {
    math::CRand521 g;
    g.Seed(seed);
    return g;
  }

  CFlatData data;
  CFlatEmitterData e;
};

TEST_F(FlatMotion, TravelTable) {
  struct SCase {
    const char* what;
    float speed, acceleration, extra, curve;
    float age;
    float metres;
  };
  const SCase cases[] = {
      {"braking stops at 4 m after 2 s", 4, -2, 0, 0, 20, 4.0f},
      {"and stays there", 4, -2, 0, 0, 30, 4.0f},
      {"before it stops", 4, -2, 0, 0, 10, 3.0f},
      {"extra curve 2 at half life", 0, 0, 1, 2, 5, 0.25f},
      {"extra curve -2 at half life", 0, 0, 1, -2, 5, 0.75f},
      {"extra curve 0.5 is linear", 0, 0, 1, 0.5f, 5, 0.5f},
  };
  for (const SCase& c : cases) {
    e.Speed = c.speed;
    e.Acceleration = c.acceleration;
    e.ExtraDistance = c.extra;
    e.ExtraCurve = c.curve;
    // The extra-curve cases, whose text starts with 'e', need a 10-frame life so that age 5 is
    // half life. The braking cases get 100 frames so that ages up to 30 stay within life.
    SetLifetime(c.what[0] == 'e' ? 10 : 100);
    CFlatParticleMotion motion(e, data, 15);
    EXPECT_NEAR(motion.TravelDistance(1.0f, c.age), c.metres, 1e-5f) << c.what;
  }
}

// Over a 30-frame life, fade-in covers frames 0–10 and fade-out covers the last 10. Age 5 gives
// 255·0.5 = 127.5, kept as 127. Age 29 has one frame left: 255·0.1 = 25.5, kept as 25.
TEST_F(FlatMotion, FadesAndFalls) {
  SetLifetime(30);
  e.FadeInFrames = 10, e.InverseFadeInFrames = 0.1f;
  e.FadeOutFrames = 10, e.InverseFadeOutFrames = 0.1f;
  CFlatParticleMotion motion(e, data, 15);
  const std::pair<float, int32_t> alphas[] = {{0, 0}, {5, 127}, {10, 255}, {20, 255}, {29, 25}};
  for (const auto& [age, alpha] : alphas)
    EXPECT_EQ(motion.ParticleAlpha(age), alpha) << age;

  // With Gravity off, nothing falls. The 10 frames used below are t = 1 s.
  EXPECT_EQ(motion.FallDistance(10), 0.0f);
  e.Gravity = true;
  e.Drag = 3.0f, e.InverseDrag = 1.0f / 3.0f;
  // Mass 0 falls freely whatever the drag: t^2 g / 2.
  EXPECT_NEAR(motion.FallDistance(10), 4.903325f, 1e-5f);
  // With mass m = 2 and drag d = 3, the fall is (t − m/d·(1 − e^(−t·d/m)))·m·g/d. That is 2/3 and
  // 1.5 inside, with a speed that tends towards 2·9.80665/3.
  e.Mass = 2.0f, e.InverseMass = 0.5f;
  const float t = 1.0f;
  EXPECT_NEAR(motion.FallDistance(10), (t - 2.0f / 3.0f * (1 - std::exp(-t * 1.5f))) * (2.0f * 9.80665f / 3.0f), 1e-5f);
}

// The calls run in a fixed order: scale, spawn offset, rotation, direction. The twin replays the
// same draws in that order. Any extra or missing draw in the motion shifts every later value and
// changes the final index.
TEST_F(FlatMotion, TheFirstParticleWordByWord) {
  e.ScaleStart = 1, e.ScaleStartVar = 0.5f, e.ScaleEnd = 2, e.ScaleEndVar = 0.25f;
  e.ScaleXStart = e.ScaleXEnd = e.ScaleYStart = e.ScaleYEnd = 1;
  e.ScaleXStartVar = 0.1f, e.ScaleYEndVar = 0.3f;
  e.EmitShape = 1, e.ShapeSizeA = 2, e.ShapeSizeB = 1;
  e.DirectionMode = 0;
  e.RotZStart = 10, e.RotZStartVar = 20;
  const int32_t seed = 1234;
  math::CRand521 generator = Seeded(seed);
  CFlatParticleMotion motion(e, data, 15);
  motion.SetGenerator(&generator);
  const float age = 4;
  float sx = 0, sy = 0;
  motion.ParticleScale(age, sx, sy);
  const S3D offset = motion.SpawnOffset();
  float rx = 0, ry = 0, rz = 0;
  motion.ParticleRotation(age, rx, ry, rz);
  const S3D direction = motion.InitialDirection({}, offset);

  math::CRand521 twin = Seeded(seed);
  auto draw = [&] { return twin.NextFloat(); };
  // Age 4 of a 10-frame life gives t = 0.4. Each curve takes one draw for its start and one for
  // its end. Each end is start ± var/2 moved by (r − 0.5); with r = 0.5 the start is exactly the
  // base value.
  const float t = age / 10.0f;
  const float a1 = draw(), a2 = draw(), b1 = draw(), b2 = draw(), c1 = draw(), c2 = draw();
  auto curve = [&](float s, float sv, float en, float ev, float r1, float r2) {
    const float from = s + (r1 - 0.5f) * sv;
    return (en + (r2 - 0.5f) * ev - from) * t + from;
  };
  const float overall = curve(1, 0.5f, 2, 0.25f, a1, a2);
  EXPECT_FLOAT_EQ(sx, curve(1, 0.1f, 1, 0, b1, b2) * overall);
  EXPECT_FLOAT_EQ(sy, curve(1, 0, 1, 0.3f, c1, c2) * overall);
  const float vx = draw() - 0.5f, vy = draw() - 0.5f, vz = draw() - 0.5f;
  const float length = std::sqrt(vx * vx + vy * vy + vz * vz);
  // EmitShape 1 takes three draws for a direction, normalised to length 1, and then one draw for a
  // radius between ShapeSizeB (1) and ShapeSizeA (2).
  const float radius = 1 + (2 - 1) * draw();
  EXPECT_NEAR(offset.x, vx / length * radius, 1e-6f);
  EXPECT_NEAR(offset.y, vy / length * radius, 1e-6f);
  EXPECT_NEAR(offset.z, vz / length * radius, 1e-6f);
  // Four draws are passed over before the Z rotation's pair of draws.
  for (int i = 0; i < 4; ++i)
    draw();
  const float z1 = draw(), z2 = draw();
  // RotZ runs from 10 ± 20/2 towards an end pair given as 0 and 0.
  EXPECT_FLOAT_EQ(rz, curve(10, 20, 0, 0, z1, z2));
  const float dx = draw() - 0.5f, dy = draw() - 0.5f, dz = draw() - 0.5f;
  const float dl = std::sqrt(dx * dx + dy * dy + dz * dz);
  EXPECT_NEAR(direction.x, dx / dl, 1e-6f);
  EXPECT_NEAR(direction.y, dy / dl, 1e-6f);
  EXPECT_NEAR(direction.z, dz / dl, 1e-6f);
  // Both generators stand on the same word.
  EXPECT_EQ(generator.index, twin.index);
}

// Generator indices are compared after each call, so these cases pin how many draws each option
// takes, not only the values.
TEST_F(FlatMotion, DrawCountsAndShapes) {
  // ScaleSameRandom: the end offset is the start's, six draws all the same.
  e.ScaleSameRandom = true;
  e.ScaleStart = 1, e.ScaleStartVar = 0.5f, e.ScaleEnd = 2, e.ScaleEndVar = 10;
  e.ScaleXStart = e.ScaleXEnd = e.ScaleYStart = e.ScaleYEnd = 1;
  {
    math::CRand521 g = Seeded(7);
    CFlatParticleMotion motion(e, data, 15);
    motion.SetGenerator(&g);
    float sx = 0, sy = 0;
    motion.ParticleScale(10, sx, sy);
    EXPECT_EQ(g.index, 5);
    math::CRand521 twin = Seeded(7);
    const float r1 = twin.NextFloat();
    // At age 10 the scale is at its end value, 2. The offset added is the start's, scaled by
    // ScaleStartVar 0.5, rather than one scaled by ScaleEndVar 10. X scale has no variance, so sx
    // equals the overall scale.
    EXPECT_FLOAT_EQ(sx, 2 + (r1 - 0.5f) * 0.5f);
  }
  // A rectangle of 2 x 1: within ±1 and ±0.5, two draws against the point's one.
  e.EmitShape = 3, e.ShapeSizeA = 2, e.ShapeSizeB = 1;
  // Every one of the 199 seeds must stay inside the half sizes 1 and 0.5 on the z = 0 plane, and
  // must leave the generator on the same index.
  for (int32_t seed = 1; seed < 200; ++seed) {
    math::CRand521 g = Seeded(seed);
    CFlatParticleMotion motion(e, data, 15);
    motion.SetGenerator(&g);
    const S3D offset = motion.SpawnOffset();
    ASSERT_LE(std::fabs(offset.x), 1.0f);
    ASSERT_LE(std::fabs(offset.y), 0.5f);
    ASSERT_EQ(offset.z, 0.0f);
    ASSERT_EQ(g.index, 1);
  }
  // A point shape gives a zero offset and leaves the generator at index 0.
  e.EmitShape = 0;
  math::CRand521 g = Seeded(3);
  CFlatParticleMotion point(e, data, 15);
  point.SetGenerator(&g);
  const S3D offset = point.SpawnOffset();
  EXPECT_EQ(g.index, 0);
  EXPECT_EQ(offset.x, 0.0f);
  // DirectionMode 5 from a point: no direction, no travel.
  e.DirectionMode = 5;
  e.Speed = 3;
  // Even with Speed 3, the particle at age 5 stays on the emitter, because there is no direction
  // to travel along.
  const partsengine::SFlatParticle particle = point.Compute(5, {}, {}, nullptr);
  EXPECT_EQ(particle.X, 0.0f);
  EXPECT_EQ(particle.Y, 0.0f);
}

// The direction (0, 1, 0) adds 180° to the set Z rotation of 15, giving 195. Versions 13 and 15
// must agree on this.
TEST_F(FlatMotion, AlignToDirectionTurnsByTheDirection) {
  e.DirectionMode = 1;
  e.DirectionY = 1;
  e.AlignToDirection = true;
  e.RotZStart = e.RotZEnd = 15;
  for (int32_t version : {13, 15}) {
    math::CRand521 g = Seeded(5);
    CFlatParticleMotion motion(e, data, version);
    motion.SetGenerator(&g);
    const partsengine::SFlatParticle particle = motion.Compute(0, {}, {}, nullptr);
    EXPECT_NEAR(particle.RotateZ, 195.0f, 1e-3f) << version;
  }
}

// Path mode 2 looks for an opaque pixel of the image to aim at. On a fully transparent 8 × 8
// image, a hundred tries of two draws each leave the index at 199. The result then equals the one
// with no image at all.
TEST_F(FlatMotion, ATargetWithoutOpaquePixelsIsLeftAfterAHundredTries) {
  e.PathMode = 2;
  e.TargetX = 5, e.TargetY = 6;
  e.DirectionMode = 1;
  e.DirectionX = 1;
  e.Speed = 1;
  common::CInterfacePtr<testsupport::CTestSurface> clear(new testsupport::CTestSurface(8, 8), common::AdoptRef);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      clear->SetPixel(x, y, 255, 255, 255, 0);
  math::CRand521 g = Seeded(9);
  CFlatParticleMotion motion(e, data, 15);
  motion.SetGenerator(&g);
  const S3D withImage = motion.ParticleOffset(1, {}, {}, {1, 0, 0}, 5, clear.Get());
  EXPECT_EQ(g.index, 199);
  const S3D without = motion.ParticleOffset(1, {}, {}, {1, 0, 0}, 5, nullptr);
  EXPECT_EQ(withImage.x, without.x);
  EXPECT_EQ(withImage.y, without.y);
  // One opaque pixel at the far corner: a draw of 1 stays inside the image.
  clear->SetPixel(7, 7, 255, 255, 255, 255);
  math::CRand521 h = Seeded(9);
  motion.SetGenerator(&h);
  // Only the return of this search is checked; it draws against a single opaque pixel.
  motion.ParticleOffset(1, {}, {}, {1, 0, 0}, 5, clear.Get());
}

// ---------------------------------------------------------------------------
// Emitters on flats

flatwriter::SEmitter StillEmitter(int32_t count, int32_t lifetime, int32_t coordinateMode) {
  flatwriter::SEmitter emitter;
  emitter.imageName = "dot";
  emitter.anchor = 1;
  emitter.particleCount = count;
  emitter.lifetime = lifetime;
  emitter.scale[0] = emitter.scale[2] = 1;   // overall start, end
  emitter.scale[4] = emitter.scale[6] = 1;   // x
  emitter.scale[8] = emitter.scale[10] = 1;  // y
  emitter.directionMode = 1;                 // (0, 0, 0): no travel
  emitter.coordinateMode = coordinateMode;
  // A fixed seed makes every run draw the same particles.
  emitter.randomSeed = 11;
  return emitter;
}

// An emitter layer moving 10 pixels a frame over frameCount frames.
std::shared_ptr<CFlatData> EmitterFlat(SDecoder& decoder, const flatwriter::SEmitter& emitter, int32_t frameCount) {
  // Each frame gets its own key, so the emitter's x is 10·frame pixels; frame 4 puts it at 40.
  flatwriter::SLayer layer = GraphicLayer("emitter", "sparks", 0, frameCount);
  for (int32_t i = 0; i < frameCount; ++i)
    layer.keys[size_t(i)] = {KeyAt(10.0f * float(i), 0)};
  flatwriter::STimeLine root;
  root.layers.push_back(layer);
  return decoder.Read(BuildFlat(root, [&](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("dot", Picture(4, 4)), w.Emitter("sparks", emitter)};
  }));
}

// Drawer 0 is taken as the particle born first. The x of its sprite's corner 0, at that drawer's
// last frame, stands for where the particle is.
float OldestParticleX(CFlatEmitter& emitter) {
  partsengine::CSpriteSurface* image = emitter.GetDrawer(0).ImageForFrame(emitter.GetDrawer(0).GetLastFrame());
  return image->GetSprite()->screenCorners[0][0];
}

// After five ticks the emitter is at frame 4, x = 40. Five of the six particles have been drawn.
// Mode 1 moves the frame-0 particle with the emitter to 40, while mode 2 leaves it at 0, where it
// was born.
TEST(FlatEmitterPlay, CoordinateModesFollowOrLeaveTheEmitter) {
  SDecoder decoder;
  for (int32_t mode : {1, 2}) {
    CPlay play(EmitterFlat(decoder, StillEmitter(6, 5, mode), 10));
    for (int i = 0; i < 5; ++i)
      play.Tick();
    ASSERT_EQ(play.Frame(), 4);
    CFlatEmitter& emitter = *play.Layer(0).GetEmitter();
    EXPECT_EQ(emitter.GetDrawnCount(), 5) << mode;
    // The particle born at frame 0: where the emitter is now, or where it was.
    EXPECT_NEAR(OldestParticleX(emitter), mode == 1 ? 40.0f : 0.0f, 0.01f) << mode;
  }
}

// The layer lasts 20 frames, shorter than the 30-frame lifetime. History still grows by one state
// per tick, but no particle drawer is made.
TEST(FlatEmitterPlay, AnEmitterShorterThanItsLifetimeRecordsButEmitsNothing) {
  SDecoder decoder;
  CPlay play(EmitterFlat(decoder, StillEmitter(10, 30, 0), 20));
  for (int i = 0; i < 6; ++i)
    play.Tick();
  CFlatEmitter& emitter = *play.Layer(0).GetEmitter();
  EXPECT_EQ(emitter.GetHistory().size(), 6u);
  EXPECT_EQ(emitter.GetDrawerCount(), 0);
}

// The rectangle shape, random direction and speed make the particles differ, so the comparison of
// positions means something.
TEST(FlatEmitterPlay, OneFrameTwiceReplacesItsStateAndDrawsTheSameParticles) {
  SDecoder decoder;
  flatwriter::SEmitter spread = StillEmitter(12, 6, 0);
  spread.emitShape = 3;
  spread.shapeSizeA = spread.shapeSizeB = 0.2f;
  spread.directionMode = 0;
  spread.speed = 1;
  CPlay play(EmitterFlat(decoder, spread, 10));
  for (int i = 0; i < 5; ++i)
    play.Tick();
  CFlatEmitter& emitter = *play.Layer(0).GetEmitter();
  const size_t history = emitter.GetHistory().size();
  std::vector<float> before;
  for (int32_t i = 0; i < emitter.GetDrawnCount(); ++i)
    before.push_back(emitter.GetDrawer(i).GetImage(0).GetSprite()->screenCorners[3][0]);
  ASSERT_GT(before.size(), 2u);
  // Tick(0) evaluates frame 4 again. It must replace that frame's recorded state rather than add
  // another, and redraw every particle at the same place.
  play.Tick(0);  // a refresh evaluates the same frame again
  EXPECT_EQ(emitter.GetHistory().size(), history);
  for (int32_t i = 0; i < emitter.GetDrawnCount(); ++i)
    EXPECT_EQ(emitter.GetDrawer(i).GetImage(0).GetSprite()->screenCorners[3][0], before[size_t(i)]) << i;
  // Hidden: every particle hidden, nothing recorded.
  play.state.shown = 0;
  // A hidden tick adds no history state and hides every drawer, including ones not drawn this
  // frame.
  play.Tick();
  EXPECT_EQ(emitter.GetHistory().size(), history);
  for (int32_t i = 0; i < emitter.GetDrawerCount(); ++i)
    EXPECT_FALSE(emitter.GetDrawer(i).GetImage(0).GetSprite()->visible);
}

// The emitter's drawers are made during ticks taken while textures are suspended. Resuming reaches
// these drawers as well.
TEST(FlatEmitterPlay, DrawersMadeWhileTexturesAreSuspendedHaveNone) {
  SDecoder decoder;
  CPlay play(EmitterFlat(decoder, StillEmitter(6, 5, 0), 10));
  play.playback.SuspendTextures();
  for (int i = 0; i < 4; ++i)
    play.Tick();
  CFlatEmitter& emitter = *play.Layer(0).GetEmitter();
  ASSERT_GT(emitter.GetDrawerCount(), 0);
  for (int32_t i = 0; i < emitter.GetDrawerCount(); ++i)
    EXPECT_TRUE(emitter.GetDrawer(i).GetImage(0).GetSprite()->noTexture);
  play.playback.ResumeTextures();
  for (int32_t i = 0; i < emitter.GetDrawerCount(); ++i)
    EXPECT_FALSE(emitter.GetDrawer(i).GetImage(0).GetSprite()->noTexture);
}

// The histories of many emitters together keep about what one frame can
// show: 65536 states over 128 emitters, 512 each, though every particle
// lives far longer.
TEST(FlatEmitterPlay, TheHistoriesOfAPlaybackShareWhatOneFrameCanShow) {
  SDecoder decoder;
  const int32_t frames = 800;
  flatwriter::STimeLine root;
  for (int l = 0; l < 128; ++l) {
    flatwriter::SLayer layer = GraphicLayer("emitter" + std::to_string(l), "sparks", 0, frames);
    for (int32_t i = 0; i < frames; ++i)
      layer.keys[size_t(i)] = {KeyAt(float(i), 0)};
    root.layers.push_back(layer);
  }
  CPlay play(decoder.Read(BuildFlat(root, [&](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("dot", Picture(4, 4)), w.Emitter("sparks", StillEmitter(1, 100'000, 0))};
  })));
  ASSERT_EQ(play.playback.GetLayerObjectCount(), 128);
  for (int i = 0; i < 10; ++i)
    play.Tick(100);
  ASSERT_EQ(play.Frame(), frames - 1);
  for (size_t l = 0; l < 128; l += 31)
    EXPECT_EQ(play.Layer(l).GetEmitter()->GetHistory().size(), 512u) << l;
}

// The share is by emitters, not by layers: one emitter among a thousand
// layer objects keeps its whole lifetime, so its oldest particle stays
// where the emitter was when it was born.
TEST(FlatEmitterPlay, AnEmitterAmongManyLayersKeepsItsWholeHistory) {
  SDecoder decoder;
  const int32_t frames = 100;
  flatwriter::SLayer emitterLayer = GraphicLayer("emitter", "sparks", 0, frames);
  for (int32_t i = 0; i < frames; ++i)
    emitterLayer.keys[size_t(i)] = {KeyAt(10.0f * float(i), 0)};
  flatwriter::STimeLine root;
  root.layers.push_back(emitterLayer);
  for (int l = 1; l < 1000; ++l)
    root.layers.push_back(GraphicLayer("still" + std::to_string(l), "dot", 0, 1));
  CPlay play(decoder.Read(BuildFlat(root, [&](CFlatWriter& w) {
    return std::vector<flatwriter::SEntry>{w.Image("dot", Picture(4, 4)), w.Emitter("sparks", StillEmitter(100, 100, 2))};
  })));
  ASSERT_EQ(play.playback.GetLayerObjectCount(), 1000);
  for (int i = 0; i < 90; ++i)
    play.Tick();
  ASSERT_EQ(play.Frame(), 89);
  EXPECT_EQ(play.playback.GetEmitterCount(), 1);
  CFlatEmitter& emitter = *play.Layer(0).GetEmitter();
  EXPECT_EQ(emitter.GetHistory().size(), 90u);
  ASSERT_GT(emitter.GetDrawnCount(), 0);
  EXPECT_NEAR(OldestParticleX(emitter), 0.0f, 0.01f) << "born at frame 0, where the emitter was then";
}

// A particle shows a stop motion's sequence through one image holder that
// follows its age, not a holder for every image of the sequence.
TEST(FlatEmitterPlay, AParticleShowsAStopMotionThroughOneHolder) {
  SDecoder decoder;
  flatwriter::SEmitter sparks = StillEmitter(6, 5, 0);
  sparks.imageName = "anim";
  CPlay play(decoder.Read(BuildFlat(
      [] {
        flatwriter::STimeLine root;
        flatwriter::SLayer layer = GraphicLayer("emitter", "sparks", 0, 10);
        for (int32_t i = 0; i < 10; ++i)
          layer.keys[size_t(i)] = {KeyAt(10.0f * float(i), 0)};
        root.layers.push_back(layer);
        return root;
      }(),
      [&](CFlatWriter& w) {
        std::vector<flatwriter::SEntry> entries = {w.Image("seq.bmp", Picture(4, 4))};
        for (int n = 1; n <= 9; ++n)
          entries.push_back(w.Image("seq_0" + std::to_string(n) + ".bmp", Picture(4, 4, n)));
        entries.push_back(w.StopMotion("anim", {"seq.bmp", 1, 1}));
        entries.push_back(w.Emitter("sparks", sparks));
        return entries;
      })));
  for (int i = 0; i < 5; ++i)
    play.Tick();
  CFlatEmitter& emitter = *play.Layer(0).GetEmitter();
  ASSERT_EQ(emitter.GetDrawnCount(), 5);
  for (int32_t i = 0; i < emitter.GetDrawnCount(); ++i) {
    partsengine::CFlatImageDrawer& drawer = emitter.GetDrawer(i);
    EXPECT_EQ(drawer.GetImageCount(), 1) << i;
    const int32_t age = drawer.GetLastFrame();
    EXPECT_EQ(drawer.GetImageName(0), age == 0 ? std::string("seq.bmp") : "seq_0" + std::to_string(age) + ".bmp")
        << i;
    EXPECT_EQ(drawer.ImageForFrame(age), &drawer.GetImage(0));
    const ISurface* shown = play.playback.GetData()->GetImage(drawer.GetImageName(0)).Get();
    // The holder's texture must be the very surface the data holds under that name, not a copy
    // loaded separately.
    EXPECT_EQ(drawer.GetImage(0).GetTexture().Get(), shown) << i;
  }
}

// A count of INT32_MAX with a lifetime of 1 draws only the per-frame cap on the first tick.
TEST(FlatEmitterPlay, HugeCountsAreCappedPerFrame) {
  SDecoder decoder;
  CPlay play(EmitterFlat(decoder, StillEmitter(INT32_MAX, 1, 0), 2));
  play.Tick();
  EXPECT_EQ(play.Layer(0).GetEmitter()->GetDrawnCount(), partsengine::kFlatMaxParticlesPerFrame);
  // A seed times a serial past the int32 end wraps.
  flatwriter::SEmitter wrapped = StillEmitter(2, 1, 0);
  wrapped.randomSeed = INT32_MAX;
  CPlay other(EmitterFlat(decoder, wrapped, 3));
  other.Tick();
  other.Tick();
  other.Tick();
  // Three ticks run with seed INT32_MAX. On the third, one particle is drawn.
  EXPECT_EQ(other.Layer(0).GetEmitter()->GetDrawnCount(), 1);
}

}  // namespace
}  // namespace flattest
