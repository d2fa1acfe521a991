/*
 * Rebuilds and draws a layer's particles on every frame without storing them. Update records the
 * drawing state the layer received into a history. For each spawn frame still alive, it takes a
 * generator from the cache, seeded by the emitter seed times the spawn serial, and
 * CFlatParticleMotion draws numbers from it in a fixed order to derive scale, offset, rotation,
 * direction, travel and alpha. Each particle starts from the history entry of its spawn frame,
 * moved down by its fall, and is handed to an image drawer from a pool grown on demand. Bind must
 * come before Update, and Reset drops all per-binding state.
 */
#include "parts/flat/flatemitter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "parts/core/curves.h"
#include "parts/flat/flatimagedrawer.h"
#include "parts/flat/flatlayer.h"
#include "parts/flat/flatnamepairs.h"
#include "parts/flat/flatplayer.h"
#include "parts/surface/projection.h"
#include "scriptlibs/system/rand521.h"

namespace partsengine {

namespace {

// Spread is given in degrees across the whole cone, so multiplying by half a degree in radians
// gives the cone's half-angle in radians for SpreadByRejection.
constexpr float kHalfDegreeInRadians = 0.008726646f;
constexpr float kGravity = 9.80665f;
// Half of kGravity, for the g·t²/2 free fall in FallDistance.
constexpr float kHalfGravity = 4.903325f;
// Bounds the random searches: after this many failed tries, the unspread direction (or the fixed
// target) is used instead.
constexpr int32_t kRejectionTries = 1000;
constexpr int32_t kTargetPixelTries = 100;
// Path progress u in [0, 1] becomes a step index up to 1024 for PointOnBezierByLength.
constexpr float kCurveSteps = 1024.0f;

using math3d::S3D;

S3D Normalized(const S3D& v) {
  S3D out;
  math3d::Normalize(v, out);
  return out;
}
// Exact comparison; used only to skip AlignToDirection when there is no direction to face.
bool IsZero(const S3D& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// v turned about the axis by degrees; an axis of length 0 leaves v as it is.
S3D RotateAbout(const S3D& v, const S3D& axis, float degrees) {
  math3d::SQuaternion q;
  const float length = std::sqrt(Dot(axis, axis));
  if (length != 0.0f) {
    const float half = degrees * math3d::kDegreesToRadians * 0.5f;
    // Dividing the sine by the axis length folds the axis normalization into the quaternion, so an
    // axis of any nonzero length turns v by the same angle.
    const float s = std::sin(half) / length;
    q = {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
  }
  math3d::SMatrix m;
  math3d::QuaternionToMatrix(q, m);
  S3D out;
  math3d::TransformCoord(v, m, out);
  return out;
}

// Saturates instead of wrapping: 3,000,000,000 becomes 2147483647.
int32_t ClampEmitterInt(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ===========================================================================
// Spawn counts
// ===========================================================================

int32_t FlatSpawnCountAt(int32_t total, int32_t frames, int32_t index) {
  // Frames or indices out of range give 0, and one frame takes the whole total. With more
  // particles than frames, each index gets the difference of converted multiples of total/frames;
  // for example, 10 over 5 gives 2 to every frame.
  if (frames <= 0 || index < 0 || index >= frames)
    return 0;
  if (frames == 1)
    return total;
  if (total == 1)
    return index == 0 ? 1 : 0;
  // Fewer particles than frames: index 0 gets one. The later frames get differences of converted
  // multiples of (total−1)/(frames−1), and these differences telescope across the indices.
  if (total < frames) {
    if (index == 0)
      return 1;
    const float s = static_cast<float>(int64_t{total} - 1) / static_cast<float>(int64_t{frames} - 1);
    return ClampEmitterInt(int64_t{FloatToIntSaturated(static_cast<float>(index) * s)} -
                      FloatToIntSaturated(static_cast<float>(index - 1) * s));
  }
  if (total > frames) {
    const float x = static_cast<float>(total) / static_cast<float>(frames);
    return ClampEmitterInt(int64_t{FloatToIntSaturated(static_cast<float>(int64_t{index} + 1) * x)} -
                      FloatToIntSaturated(static_cast<float>(index) * x));
  }
  return 1;
}

// frames of 0 or less leaves counts empty.
void DistributeFlatSpawns(int32_t total, int32_t frames, std::vector<int32_t>& counts) {
  counts.clear();
  for (int32_t i = 0; i < frames; ++i)
    counts.push_back(FlatSpawnCountAt(total, frames, i));
}

// ===========================================================================
// CFlatGeneratorCache
// ===========================================================================

CFlatGeneratorCache::CFlatGeneratorCache() = default;
CFlatGeneratorCache::~CFlatGeneratorCache() = default;

// Bind passes Lifetime here, so a Lifetime of 0 gives capacity 1, and 1000 gives 256. A lowered
// capacity is trimmed on the next miss in Select.
void CFlatGeneratorCache::SetCapacity(int32_t capacity) {
  m_capacity = std::clamp(capacity, 1, kFlatMaxCachedGenerators);
}

// A hit is rewound so its draws repeat from the start. Hits do not reorder m_order, so eviction
// follows insertion order. The returned pointer stays valid until that seed is evicted or Clear
// runs.
math::CRand521* CFlatGeneratorCache::Select(uint32_t seed) {
  if (auto found = m_generators.find(seed); found != m_generators.end()) {
    found->second->Rewind();
    return found->second.get();
  }
  // A loop rather than a single erase, because SetCapacity may have shrunk the capacity below the
  // current count.
  while (static_cast<int32_t>(m_order.size()) >= m_capacity) {
    m_generators.erase(m_order.front());
    m_order.pop_front();
  }
  auto generator = std::make_unique<math::CRand521>();
  generator->Seed(static_cast<int32_t>(seed));
  math::CRand521* selected = generator.get();
  m_generators.emplace(seed, std::move(generator));
  m_order.push_back(seed);
  return selected;
}

void CFlatGeneratorCache::Clear() {
  m_generators.clear();
  m_order.clear();
}

// ===========================================================================
// CFlatParticleMotion
// ===========================================================================

CFlatParticleMotion::CFlatParticleMotion(const CFlatEmitterData& emitter, const CFlatData& data, int32_t version)
    : m_emitter(emitter), m_data(data), m_version(version) {}

// Without a generator every draw is 0, so range terms become (0 − 0.5) times their range.
float CFlatParticleMotion::Draw() { return m_rand != nullptr ? m_rand->NextFloat() : 0.0f; }

float CFlatParticleMotion::DrawAngle() {
  // Whole degrees 0..359 taken from one word modulo 360.
  return m_rand != nullptr ? static_cast<float>(m_rand->NextWord() % 360u) : 0.0f;
}

namespace {

// The three-curve rule of scale and rotation: start and end with their
// ranges, the same draw for both ends when asked.
float CurveValue(float t, float start, float startRange, float end, float endRange, float r1, float r2, bool same) {
  // Worked example: start 1, range 0.4, r1 0.75 gives from = 1.1. With end 2 and same set, the end
  // is also moved by 0.1, so at t 0.5 the result is (2.1 − 1.1)·0.5 + 1.1 = 1.6.
  const float from = start + (r1 - 0.5f) * startRange;
  const float endOffset = same ? (r1 - 0.5f) * startRange : (r2 - 0.5f) * endRange;
  return (end + endOffset - from) * t + from;
}

}  // namespace

// All six draws are taken even when ScaleSameRandom makes three of them unused, so the number of
// draws per particle, and everything drawn after, does not depend on the flag. t runs from 0 at
// spawn to 1 at Lifetime.
void CFlatParticleMotion::ParticleScale(float age, float& sx, float& sy) {
  const CFlatEmitterData& e = m_emitter;
  const float a1 = Draw(), a2 = Draw(), b1 = Draw(), b2 = Draw(), c1 = Draw(), c2 = Draw();
  const float t = age * e.InverseLifetime;
  const bool same = e.ScaleSameRandom;
  const float overall = CurveValue(t, e.ScaleStart, e.ScaleStartVar, e.ScaleEnd, e.ScaleEndVar, a1, a2, same);
  const float x = CurveValue(t, e.ScaleXStart, e.ScaleXStartVar, e.ScaleXEnd, e.ScaleXEndVar, b1, b2, same);
  const float y = CurveValue(t, e.ScaleYStart, e.ScaleYStartVar, e.ScaleYEnd, e.ScaleYEndVar, c1, c2, same);
  // The overall curve multiplies both per-axis curves.
  sx = x * overall;
  sy = y * overall;
}

// Same six-draw pattern as ParticleScale, for the same reason of fixed draw counts.
void CFlatParticleMotion::ParticleRotation(float age, float& rx, float& ry, float& rz) {
  const CFlatEmitterData& e = m_emitter;
  const float x1 = Draw(), x2 = Draw(), y1 = Draw(), y2 = Draw(), z1 = Draw(), z2 = Draw();
  const float t = age * e.InverseLifetime;
  const bool same = e.RotationSameRandom;
  rx = CurveValue(t, e.RotXStart, e.RotXStartVar, e.RotXEnd, e.RotXEndVar, x1, x2, same);
  ry = CurveValue(t, e.RotYStart, e.RotYStartVar, e.RotYEnd, e.RotYEndVar, y1, y2, same);
  rz = CurveValue(t, e.RotZStart, e.RotZStartVar, e.RotZEnd, e.RotZEndVar, z1, z2, same);
}

// Draw counts differ by shape: shape 3 takes 2, shape 1 takes 4, shape 2 takes 3, and any other
// shape takes 1 (the radius).
S3D CFlatParticleMotion::SpawnOffset() {
  const CFlatEmitterData& e = m_emitter;
  S3D v;
  switch (e.EmitShape) {
    // Shape 3 is a rectangle ShapeSizeA by ShapeSizeB centred on the emitter, returned directly
    // without normalizing or a radius draw.
    case 3: {
      const float x = (Draw() - 0.5f) * e.ShapeSizeA;
      const float y = (Draw() - 0.5f) * e.ShapeSizeB;
      return {x, y, 0.0f};
    }
    case 1: {
      const float x = Draw() - 0.5f, y = Draw() - 0.5f, z = Draw() - 0.5f;
      v = {x, y, z};
      break;
    }
    case 2: {
      const float x = Draw() - 0.5f, y = Draw() - 0.5f;
      v = {x, y, 0.0f};
      break;
    }
    default:
      break;
  }
  v = Normalized(v);
  // The radius lies between ShapeSizeB and ShapeSizeA: with A 2, B 1 and a draw of 0.5 it is 1.5.
  const float radius = e.ShapeSizeB + (e.ShapeSizeA - e.ShapeSizeB) * Draw();
  return Scale(v, radius);
}

// Each axis is the difference of two draws, in (−1, 1), so this always takes six draws.
S3D CFlatParticleMotion::RandomUnitVector() {
  const float r1 = Draw(), r2 = Draw(), r3 = Draw(), r4 = Draw(), r5 = Draw(), r6 = Draw();
  return Normalized({r1 - r2, r3 - r4, r5 - r6});
}

S3D CFlatParticleMotion::SpreadByAxis(const S3D& d) {
  // Cross(d, d + (10,10,10)) equals Cross(d, (10,10,10)), which is perpendicular to d. It is zero
  // when d is zero or parallel to (1,1,1), and then the rotations leave d as it is.
  S3D p = Cross(d, Add(d, {10.0f, 10.0f, 10.0f}));
  p = RotateAbout(p, d, DrawAngle());
  const float spread = m_emitter.Spread;
  // theta lies in [−Spread/2, Spread/2] degrees: Spread 30 with a draw of 0.25 gives −7.5.
  const float theta = spread * Draw() - spread * 0.5f;
  return RotateAbout(d, p, theta);
}

S3D CFlatParticleMotion::SpreadByRejection(const S3D& direction) {
  const S3D d = Normalized(direction);
  // The half-angle is a random fraction of Spread/2 in radians. A zero or NaN half-angle returns d
  // after a single draw.
  const float h = Draw() * m_emitter.Spread * kHalfDegreeInRadians;
  if (!(h > 0.0f))
    return d;
  const float c = std::cos(h);
  // Each try consumes six draws, so the draws used here vary from particle to particle. Accepted
  // vectors lie within angle h of d.
  for (int32_t i = 0; i < kRejectionTries; ++i) {
    const S3D u = RandomUnitVector();
    if (Dot(d, u) >= c)
      return u;
  }
  return d;
}

S3D CFlatParticleMotion::InitialDirection(const S3D& motion, const S3D& offset) {
  const CFlatEmitterData& e = m_emitter;
  S3D d;
  // Modes 0 (random) and 5 (outward from the spawn offset) return before any spread. Modes 1 to 4
  // are spread: fixed direction, along motion, against motion, or perpendicular to the axis at a
  // random angle.
  switch (e.DirectionMode) {
    case 0: {
      const float x = Draw() - 0.5f, y = Draw() - 0.5f, z = Draw() - 0.5f;
      return Normalized({x, y, z});
    }
    case 5:
      return Normalized(offset);
    case 1:
      d = {e.DirectionX, e.DirectionY, e.DirectionZ};
      break;
    case 2:
      d = motion;
      break;
    case 3:
      d = Scale(motion, -1.0f);
      break;
    case 4: {
      const S3D axis{e.DirectionX, e.DirectionY, e.DirectionZ};
      const S3D p = Cross(axis, Add(axis, {10.0f, 10.0f, 10.0f}));
      d = RotateAbout(p, axis, DrawAngle());
      break;
    }
    default:
      break;
  }
  // The data version picks the spread rule: version 14 and later rotate about a random
  // perpendicular axis, earlier versions sample a cone by rejection.
  d = m_version >= 14 ? SpreadByAxis(d) : SpreadByRejection(d);
  return Normalized(d);
}

// SpeedVariance is a percentage: 20 gives factors from 1.1 (draw 0) down to 0.9 (draw 1).
float CFlatParticleMotion::SpeedFactor() { return 1.0f - (Draw() - 0.5f) * m_emitter.SpeedVariance * 0.01f; }

float CFlatParticleMotion::TravelDistance(float s, float age) const {
  const CFlatEmitterData& e = m_emitter;
  float time = m_data.FrameTime * age;
  const float v = e.Speed * s;
  const float a = e.Acceleration * s;
  const float extra = e.ExtraDistance * s;
  const float p = e.ExtraCurve * s;
  const float t = age * e.InverseLifetime;
  // A deceleration stops the particle at time −v/a instead of letting it turn back. For example, v
  // 2 and a −1 at 3 s clamps to 2 s, giving a base of −1·4/2 + 2·2 = 2.
  if (a < 0.0f && time > -v / a)
    time = -v / a;
  const float base = a * time * time * 0.5f + v * time;
  // ExtraDistance is eased by ExtraCurve: above 1 it eases in as t^p, below −1 it eases out, and
  // otherwise it grows linearly.
  if (extra == 0.0f)
    return base;
  if (p > 1.0f)
    return base + extra * std::pow(t, p);
  if (p < -1.0f)
    return base + extra * (1.0f - std::pow(1.0f - t, -p));
  return base + extra * t;
}

S3D CFlatParticleMotion::ParticleOffset(float s, const S3D& offset, const S3D& origin, const S3D& d, float age,
                                        ISurface* targetImage) {
  const CFlatEmitterData& e = m_emitter;
  // PathMode 0 moves straight along d. Other modes bend the path through the straight path's end
  // and a target, working in pixels.
  if (e.PathMode == 0)
    return Scale(d, TravelDistance(s, age));
  const S3D end = Scale(d, TravelDistance(s, static_cast<float>(e.Lifetime)));
  S3D target{e.TargetX, e.TargetY, e.TargetZ};
  // PathMode 2 aims at a random pixel of the target image. With alpha it retries up to 100 times
  // for a pixel whose byte 3 is nonzero. The draws used here vary, two per try, and if every try
  // fails the target stays at TargetX/Y.
  if (e.PathMode == 2 && targetImage != nullptr) {
    const int32_t w = targetImage->GetWidth();
    const int32_t h = targetImage->GetHeight();
    const bool alpha = targetImage->HasAlpha();
    if (w > 0 && h > 0) {
      for (int32_t i = 0; i < kTargetPixelTries; ++i) {
        // A draw of exactly 1 would name the column (row) past the image.
        const int32_t x = std::min(FloatToIntSaturated(static_cast<float>(w) * Draw()), w - 1);
        const int32_t y = std::min(FloatToIntSaturated(static_cast<float>(h) * Draw()), h - 1);
        if (!alpha || targetImage->GetPixelAddress(x, y)[3] != 0) {
          target.x = static_cast<float>(x) * m_data.MetresPerPixel + e.TargetX;
          target.y = static_cast<float>(y) * m_data.MetresPerPixel + e.TargetY;
          break;
        }
      }
    }
  }
  // Curve progress u: linear when a is 0. With a > 0 it is (time/life)², and with a < 0 it is 1 −
  // ((life − time)/life)². The a·0.5 factors cancel. For life 2 s and time 1 s this gives 0.25 and
  // 0.75.
  const float lifeSeconds = static_cast<float>(e.Lifetime) * m_data.FrameTime;
  const float time = age * m_data.FrameTime;
  const float a = e.Acceleration * s;
  float u = age * e.InverseLifetime;
  if (a > 0.0f)
    u = (time * time * a * 0.5f) / (lifeSeconds * lifeSeconds * a * 0.5f);
  else if (a < 0.0f)
    u = 1.0f - ((lifeSeconds - time) * (lifeSeconds - time) * a * 0.5f) / (lifeSeconds * lifeSeconds * a * 0.5f);
  const float ppm = m_data.PixelsPerMetre;
  const S3D o = Scale(offset, ppm);
  const S3D endPixels = Scale(end, ppm);
  // In PositionMode 1 the target is relative to the origin.
  if (e.PositionMode == 1)
    target = Add(target, origin);
  const S3D p0 = Add(origin, o);
  const S3D p1 = Add(p0, endPixels);
  const S3D b = PointOnBezierByLength(p0, p1, target, FloatToIntSaturated(u * kCurveSteps));
  // Removing the offset and origin leaves only the displacement, which is converted back to
  // metres.
  return Scale(Sub(Sub(b, o), origin), m_data.MetresPerPixel);
}

// Fading in: FadeInFrames 10 at age 5 gives 127.5 before conversion. Fading out scales the frames
// left the same way. Between the two the alpha is 255.
int32_t CFlatParticleMotion::ParticleAlpha(float age) const {
  const CFlatEmitterData& e = m_emitter;
  if (static_cast<float>(e.FadeInFrames) > age)
    return FloatToIntSaturated(age * 255.0f * e.InverseFadeInFrames);
  const float lifetime = static_cast<float>(e.Lifetime);
  if (age > lifetime - static_cast<float>(e.FadeOutFrames))
    return FloatToIntSaturated((lifetime - age) * 255.0f * e.InverseFadeOutFrames);
  return 255;
}

float CFlatParticleMotion::FallDistance(float age) const {
  const CFlatEmitterData& e = m_emitter;
  if (!e.Gravity)
    return 0.0f;
  const float t = m_data.FrameTime * age;
  // Fall under linear drag: (m·g/k)·(t − (m/k)(1 − e^(−k·t/m))) with k = Drag. With no mass or
  // drag it is g·t²/2, for example 19.6133 m at 2 s.
  if (e.Mass != 0.0f && e.Drag != 0.0f)
    return (t - e.InverseDrag * e.Mass * (1.0f - std::exp(-t * e.InverseMass * e.Drag))) *
           (e.Mass * kGravity * e.InverseDrag);
  return t * t * kHalfGravity;
}

// The order of the calls is the order of the draws. Reordering them, or changing any draw count,
// changes every particle. Successive particles of one spawn frame share a generator, so each
// depends on the draws of the ones before it.
SFlatParticle CFlatParticleMotion::Compute(float age, const S3D& motion, const S3D& origin, ISurface* targetImage) {
  SFlatParticle particle;
  ParticleScale(age, particle.ScaleX, particle.ScaleY);
  const S3D offset = SpawnOffset();
  ParticleRotation(age, particle.RotateX, particle.RotateY, particle.RotateZ);
  const S3D d = InitialDirection(motion, offset);
  const float s = SpeedFactor();
  const S3D displacement = ParticleOffset(s, offset, origin, d, age, targetImage);
  if (m_emitter.AlignToDirection && !IsZero(d))
    particle.RotateZ = std::atan2(d.y, d.x) * math3d::kRadiansToDegrees + 90.0f + particle.RotateZ;
  // Offset and displacement are in metres; z is dropped.
  particle.X = (offset.x + displacement.x) * m_data.PixelsPerMetre;
  particle.Y = (offset.y + displacement.y) * m_data.PixelsPerMetre;
  particle.Alpha = ParticleAlpha(age);
  return particle;
}

// ===========================================================================
// CFlatEmitter
// ===========================================================================

CFlatEmitter::CFlatEmitter(CFlatLayer* layer, const CFlatNamePairs* namePairs)
    : m_namePairs(namePairs), m_layer(layer) {
  // The playback tree is looked up only here. Its emitters count sizes every emitter's history
  // share in RecordDrawState.
  if (CFlatPlayer* player = m_layer != nullptr ? m_layer->GetPlayer() : nullptr)
    m_tree = player->GetTree();
  if (m_tree != nullptr)
    ++m_tree->emitters;
}

CFlatEmitter::~CFlatEmitter() {
  // Reset releases the drawers and the history before this emitter stops being counted.
  Reset();
  if (m_tree != nullptr)
    --m_tree->emitters;
}

void CFlatEmitter::Bind(std::shared_ptr<CFlatData> data, std::shared_ptr<CFlatEmitterData> emitter) {
  // Null data or emitter keeps the previous binding untouched.
  if (!data || !emitter)
    return;
  // Drawers, history and generators belong to the old data, so they are dropped before the new
  // data is bound.
  Reset();
  m_data = std::move(data);
  m_emitterData = std::move(emitter);
  // One generator per spawn frame that can still be alive.
  m_generators.SetCapacity(m_emitterData->Lifetime);
  m_version = m_data->Version;
}

void CFlatEmitter::Reset() {
  m_current = CFlatLayerDrawState();
  // −1 keeps the first Update from being taken as a repeat of the same frame.
  m_lastFrame = -1;
  m_version = 0;
  m_drawers.clear();
  m_sequence.reset();
  m_sequenceName.clear();
  m_history.clear();
  m_generators.Clear();
  m_emitterData.reset();
  m_data.reset();
  m_drawnCount = 0;
}

SPartsTransform CFlatEmitter::ComposeChain(const FlatTransformChain& chain, const SPartsDrawState& state) const {
  SPartsTransform transform;
  const CProjection& projection = state.GetProjection();
  // Entries are composed in chain order, root level first.
  for (const SFlatTransformEntry& e : chain)
    transform.Compose(e.X, e.Y, projection, e.ScaleX, e.ScaleY, e.RotateX, e.RotateY, e.RotateZ, e.OriginX,
                      e.OriginY, e.ReverseX != 0, e.ReverseY != 0);
  return transform;
}

void CFlatEmitter::BuildFromChain(CFlatLayerDrawState& target, const SPartsDrawState& state) const {
  const CFlatEmitterData& e = *m_emitterData;
  target.Chain.clear();
  if (m_layer != nullptr)
    m_layer->CollectTransformChain(target.Chain);
  // Reversed so the chain runs root level first, as the header describes.
  std::reverse(target.Chain.begin(), target.Chain.end());
  // Properties that are not inherited are neutralized: positions become 0 in PositionMode 0, scale
  // becomes 1, and reverse, origin and rotation are cleared.
  for (SFlatTransformEntry& entry : target.Chain) {
    if (e.InheritReverseX == 0)
      entry.ReverseX = 0;
    if (e.InheritReverseY == 0)
      entry.ReverseY = 0;
    if (e.PositionMode == 0)
      entry.X = entry.Y = 0.0f;
    if (e.InheritOrigin == 0)
      entry.OriginX = entry.OriginY = 0;
    if (e.InheritRotation == 0)
      entry.RotateX = entry.RotateY = entry.RotateZ = 0.0f;
    if (e.InheritScale == 0)
      entry.ScaleX = entry.ScaleY = 1.0f;
  }
  target.State = state;
  target.State.ResetUnlessInherited(ComposeChain(target.Chain, target.State), e.InheritAlpha != 0,
                                    e.InheritAddColour != 0, e.InheritMulColour != 0, e.InheritDrawMode != 0);
}

void CFlatEmitter::MergeChain(CFlatLayerDrawState& entry, const CFlatLayerDrawState& current) const {
  const CFlatEmitterData& e = *m_emitterData;
  // The chains are aligned at their leaf ends. A shorter entry is padded at the front with default
  // entries, which stay default because only the last original-size entries are paired. For
  // example, 2 entries against 3 inserts one default entry and pairs the last two.
  const size_t original = entry.Chain.size();
  if (entry.Chain.size() < current.Chain.size())
    entry.Chain.insert(entry.Chain.begin(), current.Chain.size() - entry.Chain.size(), SFlatTransformEntry());
  const size_t pairs = std::min(current.Chain.size(), original);
  for (size_t k = 0; k < pairs; ++k) {
    SFlatTransformEntry& to = entry.Chain[entry.Chain.size() - 1 - k];
    const SFlatTransformEntry& from = current.Chain[current.Chain.size() - 1 - k];
    // Only a setting of 1 (PositionMode 1 for position) refreshes a recorded field from the
    // current chain; other values keep what was recorded at spawn.
    if (e.InheritReverseX == 1)
      to.ReverseX = from.ReverseX;
    if (e.InheritReverseY == 1)
      to.ReverseY = from.ReverseY;
    if (e.PositionMode == 1) {
      to.X = from.X;
      to.Y = from.Y;
    }
    if (e.InheritOrigin == 1) {
      to.OriginX = from.OriginX;
      to.OriginY = from.OriginY;
    }
    if (e.InheritRotation == 1) {
      to.RotateX = from.RotateX;
      to.RotateY = from.RotateY;
      to.RotateZ = from.RotateZ;
    }
    if (e.InheritScale == 1) {
      to.ScaleX = from.ScaleX;
      to.ScaleY = from.ScaleY;
    }
  }
  entry.State.CopyInherited(current.State, ComposeChain(entry.Chain, entry.State), e.InheritAlpha == 1,
                            e.InheritAddColour == 1, e.InheritMulColour == 1, e.InheritDrawMode == 1);
}

void CFlatEmitter::RecordDrawState(const SPartsDrawState& state, bool sameFrame) {
  const CFlatEmitterData& e = *m_emitterData;
  // CoordinateMode 1 keeps only the latest state, without a chain, so every particle follows the
  // layer as it is now.
  if (e.CoordinateMode == 1) {
    m_history.clear();
    m_history.push_back(CFlatLayerDrawState{state, {}});
    return;
  }
  // A second call for the same frame replaces that frame's entry rather than adding one.
  if (sameFrame && !m_history.empty())
    m_history.pop_back();
  // The limit is Lifetime capped at 65536, and at most 65536 divided by the live emitters, never
  // below 2: four emitters gives 16384. Popping until the size is below the limit leaves room for
  // the push.
  int64_t limit = std::min<int64_t>(e.Lifetime, kFlatMaxHistory);
  if (m_tree != nullptr && m_tree->emitters > 0)
    limit = std::min<int64_t>(limit, std::max<int64_t>(kFlatMaxTreeHistory / m_tree->emitters, 2));
  while (!m_history.empty() && static_cast<int64_t>(m_history.size()) >= limit)
    m_history.pop_front();
  if (e.CoordinateMode == 2) {
    m_history.push_back(CFlatLayerDrawState{state, {}});
    return;
  }
  // Only this mode keeps a chain, in m_current, which Update later merges into older entries.
  BuildFromChain(m_current, state);
  m_history.push_back(m_current);
}

void CFlatEmitter::GetAnchorOffset(int32_t& x, int32_t& y) const {
  x = y = 0;
  if (!m_data || !m_emitterData)
    return;
  const std::string& name = m_emitterData->ImageName;
  // An unknown image has no size: its origin is 0.
  int32_t w = 0;
  int32_t h = 0;
  if (m_namePairs != nullptr && m_namePairs->HasCGPair(name))
    m_namePairs->GetCGPairSize(name, w, h);
  else
    m_data->GetImageSize(name, w, h);
  const int32_t anchor = m_emitterData->Anchor;
  // Anchors 1–9 form a 3×3 grid: columns left, centre, right; rows top, middle, bottom. A 100×60
  // image with anchor 5 gives (50, 30).
  if (anchor == 2 || anchor == 5 || anchor == 8)
    x = w / 2;
  else if (anchor == 3 || anchor == 6 || anchor == 9)
    x = w;
  if (anchor == 4 || anchor == 5 || anchor == 6)
    y = h / 2;
  else if (anchor == 7 || anchor == 8 || anchor == 9)
    y = h;
}

CFlatImageDrawer& CFlatEmitter::DrawerAt(int32_t index, const std::string& image, int32_t framesPerImage,
                                         int32_t playMode) {
  // Grows the pool up to index + 1. New drawers start suspended if textures are suspended, and
  // share one sequence resolved once per image name. An existing drawer is returned without being
  // rebound.
  while (static_cast<int32_t>(m_drawers.size()) <= index) {
    auto drawer = std::make_unique<CFlatImageDrawer>(m_namePairs);
    if (m_texturesSuspended)
      drawer->SuspendTextures();
    if (!m_sequence || m_sequenceName != image) {
      m_sequence = std::make_shared<const std::vector<std::string>>(
          CFlatImageDrawer::SequenceNames(framesPerImage, playMode, *m_data, m_namePairs, image));
      m_sequenceName = image;
    }
    drawer->BindShared(framesPerImage, playMode, m_data, image, m_sequence);
    m_drawers.push_back(std::move(drawer));
  }
  return *m_drawers[size_t(index)];
}

void CFlatEmitter::Update(int32_t frame, const SPartsDrawState& state, bool draw) {
  if (!m_data || !m_emitterData)
    return;
  // A hidden state hides the particles and records nothing.
  if (state.shown == 0) {
    HideParticles();
    return;
  }
  const CFlatLayerData* layerData = m_layer != nullptr ? m_layer->GetLayerData().get() : nullptr;
  const int64_t start = layerData != nullptr ? layerData->StartFrame : 0;
  if (frame < start)
    return;
  // The state is recorded even when not drawing, so history entries keep matching frames.
  RecordDrawState(state, frame == m_lastFrame);
  m_lastFrame = frame;
  if (!draw)
    return;
  const CFlatEmitterData& e = *m_emitterData;
  const int64_t lifetime = e.Lifetime;
  const int64_t frameCount = layerData != nullptr ? layerData->FrameCount : 0;
  // Spawning ends Lifetime frames before the layer ends, so the last particle dies with the layer:
  // 100 frames with Lifetime 30 gives 71 emission frames, the last one at start + 70.
  const int64_t emissionFrames = frameCount >= lifetime ? frameCount - lifetime + 1 : 0;
  if (emissionFrames <= 0)
    return;
  const int32_t emission = ClampEmitterInt(emissionFrames);
  const int64_t lastSpawn = start + frameCount - lifetime;

  std::string image = e.ImageName;
  int32_t framesPerImage = 0;
  int32_t playMode = kFlatPlaySingle;
  if (m_data->HasStopMotion(e.ImageName)) {
    if (std::shared_ptr<CFlatStopMotionData> motion = m_data->GetStopMotion(e.ImageName)) {
      image = motion->ImageName;
      framesPerImage = motion->FramesPerImage;
      playMode = motion->PlayMode;
    }
  }
  int32_t originX = 0;
  int32_t originY = 0;
  GetAnchorOffset(originX, originY);

  // Without keys at this frame, Update returns before hiding, so the drawers keep their previous
  // visibility.
  if (m_layer == nullptr || !m_layer->HasKeysAt(frame))
    return;
  const S3D current{m_layer->KeyXAt(frame), m_layer->KeyYAt(frame), 0.0f};

  // PathMode 2 aims at the pixels of an image.
  common::CInterfacePtr<ISurface> target;
  if (e.PathMode == 2) {
    if (m_namePairs != nullptr && m_namePairs->HasCGPair(e.TargetImageName))
      target = m_namePairs->GetCGPairSurface(e.TargetImageName);
    else
      target.Reset(m_data->GetImage(e.TargetImageName).Get());
  }

  // Everything is hidden first; only the drawers used this frame are shown again.
  HideParticles();
  CFlatParticleMotion motion(e, *m_data, m_version);
  int32_t k = 0;
  // Only spawn frames whose particles are still alive are visited: frame 50 with Lifetime 30 and
  // start 0 visits 21..50.
  const int64_t first = std::max<int64_t>(int64_t{frame} - lifetime + 1, start);
  const int64_t last = std::min<int64_t>(frame, lastSpawn);
  SPartsDrawState base;
  SPartsDrawState particleState;
  for (int64_t i = first; i <= last && k < kFlatMaxParticlesPerFrame; ++i) {
    const int32_t spawnFrame = static_cast<int32_t>(i);
    const int32_t n = FlatSpawnCountAt(e.ParticleCount, emission, ClampEmitterInt(i - start));
    if (n <= 0 || !m_layer->HasKeysAt(spawnFrame))
      continue;
    const float age = static_cast<float>(int64_t{frame} - i);
    // The serial is 1 at the layer's start frame. The seed RandomSeed·serial wraps as uint32, so a
    // spawn frame gets the same seed on every frame.
    const uint32_t serial = static_cast<uint32_t>(i - start + 1);
    const S3D spawn{m_layer->KeyXAt(spawnFrame), m_layer->KeyYAt(spawnFrame), 0.0f};
    S3D direction;
    // Motion is the backward difference of the key positions, or the forward one at the first key.
    if (spawnFrame > INT32_MIN && m_layer->HasKeysAt(spawnFrame - 1))
      direction = Sub(spawn, S3D{m_layer->KeyXAt(spawnFrame - 1), m_layer->KeyYAt(spawnFrame - 1), 0.0f});
    else if (spawnFrame < INT32_MAX && m_layer->HasKeysAt(spawnFrame + 1))
      direction = Sub(S3D{m_layer->KeyXAt(spawnFrame + 1), m_layer->KeyYAt(spawnFrame + 1), 0.0f}, spawn);
    direction.z = 0.0f;
    direction = Normalized(direction);

    const float fall = motion.FallDistance(age);
    // The last history entry is this frame, so age a looks a entries back. For example, size 10
    // with age 3 gives index 6. Older ages clamp to the oldest entry kept.
    const int64_t j = std::max<int64_t>(static_cast<int64_t>(m_history.size()) - static_cast<int64_t>(age) - 1, 0);
    CFlatLayerDrawState& recorded = m_history[size_t(j)];
    // MergeChain writes into the history entry itself, refreshing the fields inherited live from
    // the current chain.
    if (!m_current.Chain.empty() && j != static_cast<int64_t>(m_history.size()) - 1)
      MergeChain(recorded, m_current);
    // The recorded state, with the fall moved in first.
    base = recorded.State;
    // The fall is applied to the recorded state before the particle's own placement.
    base.Translate(0.0f, fall * m_data->PixelsPerMetre);

    S3D origin;
    if (e.PositionMode == 1)
      origin = current;
    else if (e.PositionMode == 2)
      origin = spawn;

    // Selecting rewinds the generator, so each spawn frame's particles repeat their draws on every
    // frame.
    motion.SetGenerator(m_generators.Select(static_cast<uint32_t>(e.RandomSeed) * serial));
    for (int32_t p = 0; p < n && k < kFlatMaxParticlesPerFrame; ++p) {
      const SFlatParticle particle = motion.Compute(age, direction, origin, target.Get());
      // k counts across all spawn frames, so the pool grows to the largest number of particles
      // drawn at once.
      CFlatImageDrawer& drawer = DrawerAt(k, image, framesPerImage, playMode);
      ++k;
      drawer.SetVisible(true);
      particleState = base;
      SPartsDrawParams params;
      params.scaleY = particle.ScaleY;
      params.rotationX = particle.RotateX;
      params.rotationY = particle.RotateY;
      params.rotationZ = particle.RotateZ;
      params.originX = originX;
      params.originY = originY;
      params.originMode = 1;
      params.drawFilter = e.DrawMode;
      params.textureFiltering = 1;
      params.alpha = particle.Alpha;
      params.shown = 1;
      particleState.Apply(particle.X, particle.Y, particle.ScaleX, params);
      // The age is passed as the drawer's frame, so an animated image plays from the particle's
      // spawn.
      drawer.Update(static_cast<int32_t>(age), particleState);
    }
  }
  m_drawnCount = k;
}

void CFlatEmitter::Draw() {
  for (auto& drawer : m_drawers)
    drawer->Draw();
}

void CFlatEmitter::SuspendTextures() {
  // The flag is kept so drawers created later by DrawerAt also start suspended.
  m_texturesSuspended = true;
  for (auto& drawer : m_drawers)
    drawer->SuspendTextures();
}

void CFlatEmitter::ResumeTextures() {
  m_texturesSuspended = false;
  for (auto& drawer : m_drawers)
    drawer->ResumeTextures();
}

void CFlatEmitter::HideParticles() {
  for (auto& drawer : m_drawers)
    drawer->SetVisible(false);
}

void CFlatEmitter::CollectSprites(EngineSpriteList& list) const {
  for (const auto& drawer : m_drawers)
    drawer->CollectSprites(list);
}

bool CFlatEmitter::HitTest(int32_t x, int32_t y, bool pixelTest) {
  // Drawers are tested in pool order, and the first hit stops the search.
  for (auto& drawer : m_drawers)
    if (drawer->HitTest(x, y, pixelTest))
      return true;
  return false;
}

bool CFlatEmitter::HasSprite() const {
  // Visibility is not checked here: a hidden drawer with images also counts.
  for (const auto& drawer : m_drawers)
    if (drawer->HasImages())
      return true;
  return false;
}

void CFlatEmitter::ReloadImage(const std::string& name) {
  for (auto& drawer : m_drawers)
    drawer->ReloadImage(name);
}

}  // namespace partsengine
