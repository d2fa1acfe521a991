/*
 * Turns emitter definitions into particles and moves them frame by frame. An emitter instance
 * seeds one random generator from its definition, and each particle draws its spawn frame,
 * lifetime, sizes, offsets, spawn point, direction, motion and rotation values from it once, in a
 * fixed order. Loop copies are child instances whose frames are shifted around the emitter's key
 * range. Each update maps the frame, samples the emitter's keys and host matrices, and places
 * every particle from its own clock, link type and displacement, descending into loop copies and
 * into instances carried by particles. Goals are applied after the update, and the colour, size
 * and rotation queries read the values Initialise drew.
 */
#include "scene3d/particles/particleinstance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "scene3d/math/bezier.h"
#include "scriptlibs/system/rand521.h"

namespace sealengine {

namespace {

using math3d::kDegreesToRadians;
// Converts frames to motion time: 10 frames after spawn give 0.3 in the speed, acceleration and
// gravity terms.
constexpr float kMotionTimePerFrame = 30.0f * 0.001f;
// Standard gravity; the drag-free fall below uses half of it, 4.903325.
constexpr float kParticleGravity = 9.80665f;

float LengthSquared(const math3d::S3D& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
math3d::S3D ParticleNormalised(const math3d::S3D& v) {
  const float length = std::sqrt(LengthSquared(v));
  // A zero vector comes back unchanged instead of being divided by zero.
  return length == 0.0f ? v : Scale(v, 1.0f / length);
}
// The point as a row vector times the matrix, divided by w unless w is 0 or 1.
math3d::S3D Transform(const math3d::S3D& p, const math3d::SMatrix& matrix) {
  const auto& m = matrix.m;
  math3d::S3D out{p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                  p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                  p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
  const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
  if (w != 0.0f && w != 1.0f)
    out = Scale(out, 1.0f / w);
  return out;
}

// Turns the vector by the quaternion (q v q*).
math3d::S3D Rotate(const math3d::SQuaternion& q, const math3d::S3D& v) {
  const math3d::S3D u{q.x, q.y, q.z};
  // The two-cross-product form of q v q*, which equals the full product for a unit quaternion.
  const math3d::S3D t = Scale(Cross(u, v), 2.0f);
  return Add(Add(v, Scale(t, q.w)), Cross(u, t));
}

math3d::SMatrix RotationMatrix(const math3d::SQuaternion& q) {
  math3d::SMatrix m;
  math3d::QuaternionToMatrix(q, m);
  return m;
}

float Draw(math::CRand521& random, const SParticleSpread<float>& value) {
  // A zero spread consumes no random number, so it does not shift the draws that follow. Example:
  // base 10, spread 4 and u 0.75 give 11.
  if (value.spread == 0.0f)
    return value.base;
  return value.base + (random.NextFloat() - 0.5f) * value.spread;
}

math3d::S3D RandomUnit(math::CRand521& random) {
  // Each component is centred on zero before normalising; an all-zero draw stays zero.
  const float x = random.NextFloat() - 0.5f;
  const float y = random.NextFloat() - 0.5f;
  const float z = random.NextFloat() - 0.5f;
  return ParticleNormalised({x, y, z});
}

// The radial remap of the spawn random type: the vector keeps its direction
// and gets a length drawn by the type.
math3d::S3D Remap(math::CRand521& random, int32_t type, const math3d::S3D& v, float squaredLength) {
  float k = 0.0f;
  // Types 1 and 2 make the new length a product of two or three uniforms, leaning toward the
  // centre; types 3 and 4 take one minus that product, leaning toward the edge.
  switch (type) {
    case 1: {
      const float u1 = random.NextFloat();
      k = u1 * random.NextFloat();
      break;
    }
    case 2: {
      const float u1 = random.NextFloat();
      const float u2 = random.NextFloat();
      k = u1 * u2 * random.NextFloat();
      break;
    }
    case 3: {
      const float u1 = random.NextFloat();
      k = 1.0f - u1 * random.NextFloat();
      break;
    }
    case 4: {
      const float u1 = random.NextFloat();
      const float u2 = random.NextFloat();
      k = 1.0f - u1 * u2 * random.NextFloat();
      break;
    }
    default:
      // Any other type keeps the vector and draws nothing.
      return v;
  }
  const float length = std::sqrt(squaredLength);
  // The result has length k whatever the input length: (0.6, 0, 0.8) with k 0.25 gives (0.15, 0,
  // 0.2). A zero vector stays zero, though its draws were still made.
  return length > 0.0f ? Scale(v, k / length) : v;
}

float RemapAxis(math::CRand521& random, int32_t type, float value) {
  // On one axis only the sign survives, so -0.4 under type 1 becomes -k.
  return Remap(random, type, {value, 0.0f, 0.0f}, value * value).x;
}

math3d::S3D DiscPoint(math::CRand521& random, int32_t type, float radius) {
  // Rejection sampling of the unit disc in the xz plane; after 100 misses the point falls back to
  // (radius, 0, 0).
  for (int attempt = 0; attempt < 100; ++attempt) {
    const float x = 2.0f * random.NextFloat() - 1.0f;
    const float z = 2.0f * random.NextFloat() - 1.0f;
    const math3d::S3D p{x, 0.0f, z};
    const float l = LengthSquared(p);
    if (l > 1.0f)
      continue;
    return Scale(Remap(random, type, p, l), radius);
  }
  return {radius, 0.0f, 0.0f};
}

math3d::S3D ShapePoint(math::CRand521& random, const CParticleEmitterDef& def) {
  const float radius = def.spawnRange[0];
  const int32_t type = def.spawnRandomType;
  // Type 1 is a ball of radius spawnRange[0], 2 a disc of that radius, 3 a box whose full edges
  // are spawnRange with each axis remapped on its own, and 4 an upright cylinder; any other type
  // spawns at the origin.
  switch (def.spawnPositionType) {
    case 1:
      // A ball by rejection in the unit cube; 100 misses fall back to (radius, 0, 0).
      for (int attempt = 0; attempt < 100; ++attempt) {
        const float x = 2.0f * random.NextFloat() - 1.0f;
        const float y = 2.0f * random.NextFloat() - 1.0f;
        const float z = 2.0f * random.NextFloat() - 1.0f;
        const math3d::S3D p{x, y, z};
        const float l = LengthSquared(p);
        if (l > 1.0f)
          continue;
        return Scale(Remap(random, type, p, l), radius);
      }
      return {radius, 0.0f, 0.0f};
    case 2:
      return DiscPoint(random, type, radius);
    case 3: {
      const float x = 2.0f * random.NextFloat() - 1.0f;
      const float y = 2.0f * random.NextFloat() - 1.0f;
      const float z = 2.0f * random.NextFloat() - 1.0f;
      const float rx = RemapAxis(random, type, x);
      const float ry = RemapAxis(random, type, y);
      const float rz = RemapAxis(random, type, z);
      return {def.spawnRange[0] * rx / 2.0f, def.spawnRange[1] * ry / 2.0f, def.spawnRange[2] * rz / 2.0f};
    }
    case 4: {
      // The height is drawn before the disc point, and this order is part of the seeded sequence.
      const float y = RemapAxis(random, type, 2.0f * random.NextFloat() - 1.0f);
      const math3d::S3D d = DiscPoint(random, type, radius);
      const float height = def.spawnRange[1];
      // Maps y from [-1, 1] onto [0, height]: a height of 2 spans 0 to 2, so the cylinder stands
      // on the spawn point.
      return {d.x, height / 2.0f + y * height / 2.0f, d.z};
    }
    default:
      return {};
  }
}

// A random direction within the cone of the half-angle around the axis,
// its z scaled.
math3d::S3D Cone(math::CRand521& random, const math3d::S3D& axis, float angleDegrees, float zScale) {
  // A zero or negative angle returns the axis and draws nothing.
  if (angleDegrees <= 0.0f)
    return axis;
  // Directions within the angle of +y are kept; an angle of 180 or more accepts every draw.
  const float limit = std::cos(angleDegrees * kDegreesToRadians);
  for (int attempt = 0; attempt < 100; ++attempt) {
    math3d::S3D v = RandomUnit(random);
    if (v.y < limit)
      continue;
    // The z scale applies in the cone's own frame, before the cone is turned onto the axis.
    v.z *= zScale;
    // A half-way quaternion that turns +y onto a unit axis. Axis +y gives s of 2 and the identity;
    // axis (1, 0, 0) gives a quarter turn about -z. Axis -y makes s zero, and the cone stays
    // around +y.
    const float s = std::sqrt(2.0f * axis.y + 2.0f);
    if (s == 0.0f || std::isnan(s))
      return v;
    return Rotate({axis.z / s, 0.0f, -axis.x / s, s / 2.0f}, v);
  }
  // After 100 rejected draws, the axis itself is used.
  return axis;
}

math3d::S3D SpawnDirection(math::CRand521& random, const CParticleEmitterDef& def, const CParticle& particle) {
  const math3d::S3D given = ParticleNormalised({def.direction[0], def.direction[1], def.direction[2]});
  const float angle = def.directionAngle;
  const float zScale = def.directionAngleZScale;
  // Type 1 uses a cone around the given direction, 2 one around the path tangent and 3 one against
  // it. Type 4 turns the given cone by the emitter's rotation at the spawn frame, 5 uses a cone
  // around a direction across the given one and a random vector, and 6 points straight out from
  // the spawn offset; anything else is a random direction.
  switch (def.directionType) {
    case 1:
      return Cone(random, given, angle, zScale);
    case 2:
      return Cone(random, particle.pathTangent, angle, zScale);
    case 3:
      return Cone(random, Scale(particle.pathTangent, -1.0f), angle, zScale);
    case 4: {
      const math3d::S3D turned = Cone(random, given, angle, zScale);
      return Transform(turned, RotationMatrix(def.SampleRotation(particle.spawnFrame)));
    }
    case 5: {
      const math3d::S3D across = ParticleNormalised(Cross({def.direction[0], def.direction[1], def.direction[2]},
                                                  RandomUnit(random)));
      return Cone(random, across, angle, zScale);
    }
    case 6:
      return ParticleNormalised(particle.spawnOffset);
    default:
      return RandomUnit(random);
  }
}

}  // namespace

// ---- particles ----------------------------------------------------------------------------

bool CParticle::Initialise(int32_t emitterIndex, int32_t i, int32_t n, math::CRand521& random,
                           const CParticleEffect& effect) {
  def = effect.GetEmitter(emitterIndex);
  // Folders (kind 6) pass here; IsVisible keeps them from drawing.
  if (def == nullptr || def->kind < 0 || def->kind > kKindFolder)
    return false;
  const CParticleEmitterDef& d = *def;
  // Stays the identity until an independent clock captures the world matrix at spawn.
  math3d::SetIdentity(capturedMatrix);
  // Only goal type 1 looks up its goal by name.
  goalEmitter = d.goalType == 1 ? effect.FindEmitterByName(d.goalEmitterName) : -1;

  // 1. Spawn frame and lifetime.
  const float first = static_cast<float>(d.GetFirstKeyFrame());
  const float last = static_cast<float>(d.GetLastKeyFrame());
  // Spawns are spread evenly over the key range: with first 0, last 40 and five particles,
  // particle 2 spawns at 20; a single particle spawns at the first key.
  const float f = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
  int64_t life = d.lifetime.base;
  // The lifetime is worked out in 64 bits, then clamped. Base 30 with spread 10 gives 25 to 34,
  // and an odd spread of 5 gives 28 to 32; a zero or negative spread draws nothing.
  if (d.lifetime.spread > 0)
    life = static_cast<int64_t>(random.NextWord() % static_cast<uint32_t>(d.lifetime.spread)) + d.lifetime.base -
           d.lifetime.spread / 2;
  lifetime = static_cast<int32_t>(std::clamp<int64_t>(life, INT32_MIN, INT32_MAX));
  spawnFrame = (last - first) * f + first;
  deathFrame = spawnFrame + static_cast<float>(lifetime);
  // 2. The emitter's position at the spawn frame.
  const SParticlePositionSample at = d.SamplePosition(spawnFrame);
  // 3. Sizes.
  const SParticleRange* ranges[4] = {&d.size, &d.sizeX, &d.sizeY, &d.sizeZ};
  // Every draw comes from the one seeded generator in this fixed order, so moving a step changes
  // every particle of the emitter.
  for (int k = 0; k < 4; ++k) {
    sizeStart[k] = Draw(random, {ranges[k]->start, ranges[k]->startSpread});
    sizeEnd[k] = Draw(random, {ranges[k]->end, ranges[k]->endSpread});
    sizeAnimate[k] = ranges[k]->animate;
  }
  // 4. Offsets.
  for (int k = 0; k < 3; ++k)
    offset[k] = Draw(random, d.offset[k]);
  // 5. Spawn offset on the key's circle plus a point of the shape.
  const float a = at.angle * kDegreesToRadians;
  // The key's circle lies in the xz plane: angle 0 points along +x and 90 along -z, so radius 2 at
  // 90 adds about (0, 0, -2).
  spawnOffset = Add({at.radius * std::cos(a), 0.0f, -at.radius * std::sin(a)}, ShapePoint(random, d));
  // The emitter's position at spawn plus the offset; link type 2 gets the emitter part back by
  // subtracting the offset.
  spawnPosition = Add({at.x, at.y, at.z}, spawnOffset);
  // 6, 7. Path tangent and direction.
  pathTangent = d.SampleDirection(spawnFrame);
  direction = SpawnDirection(random, d, *this);
  // 8. Motion values.
  speed = Draw(random, d.speed);
  acceleration = Draw(random, d.acceleration);
  distance = Draw(random, d.distance);
  curveExponent = Draw(random, d.curveExponent);
  // 9. Rotation.
  for (int k = 0; k < 3; ++k) {
    rotationStart[k] = Draw(random, {d.rotation[k].start, d.rotation[k].startSpread});
    rotationEnd[k] = Draw(random, {d.rotation[k].end, d.rotation[k].endSpread});
    rotationAnimate[k] = d.rotation[k].animate;
  }
  // 10. Fades.
  fadeIn = std::max(Draw(random, d.fadeIn), 0.0f);
  fadeOut = std::max(Draw(random, d.fadeOut), 0.0f);
  ownClock = clock = spawnFrame;
  return true;
}

float CParticle::AdvanceOwnClock(float t, float delta, const CParticleEffect& effect, const math3d::SMatrix& world) {
  const float s = spawnFrame;
  const float e = deathFrame;
  float c;
  // On a forward step, crossing the spawn frame (spawn in (t - delta, t]) captures the world
  // matrix and snaps the clock to t: spawn 10, previous frame 8 and now 11 gives 11. Otherwise the
  // clock runs on by delta.
  if (delta >= 0.0f) {
    if (s <= t && s > t - delta) {
      capturedMatrix = world;
      c = t;
    } else {
      c = ownClock + delta;
    }
  } else {
    // On a backward step, as after a loop jump, the jump is normally undone by one effect loop
    // length: with a loop of 0 to 60, a jump from 60 to 0 (delta -60) leaves the clock where it
    // was.
    const auto outside = [s, e](float v) { return v < s || v >= e; };
    // A particle with a finite life that is already outside it restarts from t if t is outside
    // too. Otherwise it is parked at FLT_MAX, where it stays until a forward step crosses its
    // spawn again.
    if (def->lifetime.base != 0 && outside(ownClock))
      c = outside(t) ? t : FLT_MAX;
    else
      c = ownClock + delta + static_cast<float>(int64_t{effect.GetLoopEnd()} - int64_t{effect.GetLoopStart()});
  }
  ownClock = c;
  return c;
}

float CParticle::GetLifeProgress(float c) const {
  // A zero or negative life counts as no progress; otherwise progress is clamped to [0, 1]: spawn
  // 20, death 50 and clock 35 give 0.5.
  if (deathFrame <= spawnFrame)
    return 0.0f;
  return std::clamp((c - spawnFrame) / (deathFrame - spawnFrame), 0.0f, 1.0f);
}

math3d::S3D CParticle::GetDisplacement(float c, float progress) const {
  const float time = (c - spawnFrame) * kMotionTimePerFrame;
  const float v = speed;
  const float a = acceleration;
  // Under braking acceleration, travel stops where the speed reaches 0 instead of reversing: speed
  // 2 and acceleration -1 stop at time 2, so at time 3 the travel is 2.
  const float moving = a < 0.0f && time > -v / a ? -v / a : time;
  float s = v * moving + a * moving * moving * 0.5f;
  // The distance term is shaped by life progress. It uses the movement curve if any control point
  // is non-zero, else an ease-in power above 1 (exponent 2 at progress 0.5 gives a quarter), else
  // an ease-out power below -1, else a straight line.
  if (distance != 0.0f) {
    const SParticleCurve& curve = def->movementCurve;
    if (curve.x1 != 0.0f || curve.y1 != 0.0f || curve.x2 != 0.0f || curve.y2 != 0.0f)
      s += EvaluateCubicBezier(curve, progress) * distance;
    else if (curveExponent > 1.0f)
      s += std::pow(progress, curveExponent) * distance;
    else if (curveExponent < -1.0f)
      s += (1.0f - std::pow(1.0f - progress, -curveExponent)) * distance;
    else
      s += progress * distance;
  }
  math3d::S3D d = Scale(direction, s);
  // Free fall adds a drop along -y; with mass and air resistance it follows linear drag, otherwise
  // g t² / 2.
  if (def->freeFall) {
    const float m = def->mass;
    const float k = def->airResistance;
    if (m != 0.0f && k != 0.0f)
      d.y -= (m * kParticleGravity / k) * (time - (m / k) * (1.0f - std::exp(-(k / m) * time)));
    else
      d.y -= time * time * 4.903325f;
  }
  return d;
}

math3d::S3D CParticle::GetLocalPosition(float c, const math3d::SMatrix& parent) const {
  const math3d::S3D d = GetDisplacement(c, GetLifeProgress(c));
  const auto emitterAt = [this, c] {
    const SParticlePositionSample p = def->SamplePosition(c);
    return math3d::S3D{p.x, p.y, p.z};
  };
  // Link type 0 stays at the spawn point and is the only one placed through the parent matrix.
  // Type 1 follows the emitter's current position, 2 turns offset and travel by the emitter's
  // current rotation around where the emitter was at spawn, and 3 turns them and follows the
  // emitter; other types sit at the origin.
  switch (def->linkType) {
    case 0:
      return Transform(Add(spawnPosition, d), parent);
    case 1:
      return Add(Add(emitterAt(), spawnOffset), d);
    case 2:
      return Add(Transform(Add(spawnOffset, d), RotationMatrix(def->SampleRotation(c))),
                 Sub(spawnPosition, spawnOffset));
    case 3:
      return Add(Transform(Add(spawnOffset, d), RotationMatrix(def->SampleRotation(c))), emitterAt());
    default:
      return {};
  }
}

void CParticle::Update(float t, const CParticleEffect& effect, float delta, const math3d::SMatrix& parent,
                       const math3d::SMatrix& world, bool showGuides, IParticleHost* host,
                       const math3d::S3D& sceneScale) {
  const math3d::SMatrix* placement = &world;
  float c = t;
  // Independent particles run their own clock and keep the matrix captured at spawn, so host
  // movement after spawn does not carry them.
  if (def->independent) {
    c = AdvanceOwnClock(t, delta, effect, world);
    placement = &capturedMatrix;
  }
  clock = c;
  lifeProgress = GetLifeProgress(c);
  worldPosition = Transform(GetLocalPosition(c, parent), *placement);
  // The motion direction is the step to one frame ahead, worked out only for posture 7 or when
  // guides are shown.
  if (def->postureType == 7 || showGuides) {
    const math3d::S3D next = Transform(GetLocalPosition(c + 1.0f, parent), *placement);
    motionDirection = ParticleNormalised(Sub(next, worldPosition));
  }
  if (!carried.empty()) {
    // Carried instances play at the particle's age, placed by its matrix.
    math3d::SMatrix own = GetTransform(c, sceneScale);
    math3d::SMatrix at;
    math3d::SetTranslation(at, worldPosition);
    math3d::MultiplyMatrix(own, own, at);
    // A particle spawned at 20 with clock 25 plays its carried instances at frame 5; they share
    // the particle's delta.
    for (const auto& instance : carried)
      instance->Update(c - spawnFrame, host, effect, delta, own, sceneScale);
  }
}

void CParticle::ApplyGoal(const std::vector<std::unique_ptr<CParticleEmitterInstance>>& topLevel) {
  for (const auto& instance : topLevel) {
    // With no goal, the search ends at once. Otherwise only top-level instances are matched by
    // emitter index, and the first match pulls the particle toward its world position by life
    // progress times influence: influence 1 at half life moves it halfway.
    if (def->goalType == 0 || goalEmitter < 0)
      break;
    if (instance->emitterIndex != goalEmitter)
      continue;
    const float f = lifeProgress * def->goalInfluence;
    worldPosition = Add(worldPosition, Scale(Sub(instance->worldPosition, worldPosition), f));
    break;
  }
  // Carried instances take their goals even when this particle has none.
  for (const auto& instance : carried)
    instance->ApplyGoals(topLevel);
}

bool CParticle::IsVisible(float c) const {
  // Only kinds 0 to 5 draw, so folders never do; a lifetime base of 0 means always visible, and
  // the window uses the drawn life.
  if (def->kind < 0 || def->kind > kKindNothing)
    return false;
  return def->lifetime.base == 0 || (spawnFrame <= c && c < deathFrame);
}

float CParticle::GetFadeAlpha(float age) const {
  float alpha;
  const float life = static_cast<float>(lifetime);
  // Fade-in takes precedence over fade-out: life 30, fade-out 10 and age 25 give 0.5. The clamp
  // turns ages before spawn or past death into 0.
  if (fadeIn != 0.0f && age < fadeIn)
    alpha = age / fadeIn;
  else if (fadeOut == 0.0f)
    alpha = 1.0f;
  else if (age >= life - fadeOut)
    alpha = (life - age) / fadeOut;
  else
    alpha = 1.0f;
  return std::clamp(alpha, 0.0f, 1.0f);
}

void CParticle::GetColors(float c, const SParticleParentState& parent, float multiply[4], float add[4],
                          float& alpha) const {
  const float age = c - spawnFrame;
  // Particle colour keys are timed from spawn as if it happened at the first key: first key 10 and
  // age 5 sample frame 15.
  const float f = static_cast<float>(def->GetFirstKeyFrame()) + age;
  float m[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // An unused list leaves the neutral colours, so only the parent's values pass through.
  if (def->useList[kListParticleMultiply])
    SampleMulColorKeys(def->particleMultiplyKeys, f, m);
  if (def->useList[kListParticleAdd])
    SampleAddColorKeys(def->particleAddKeys, f, a);
  for (int i = 0; i < 4; ++i) {
    multiply[i] = parent.multiply[i] * m[i];
    add[i] = parent.add[i] + a[i];
  }
  alpha = GetFadeAlpha(age) * parent.alpha;
}

void CParticle::GetSizes(float c, float out[4]) const {
  const float p = GetLifeProgress(c);
  const auto value = [&](int k) { return sizeAnimate[k] ? sizeStart[k] + (sizeEnd[k] - sizeStart[k]) * p : sizeStart[k]; };
  // Axis sizes scale the overall size: drawn size 2 with size key 1.5 gives 3, and an x of 1 with
  // key 2 then gives 6.
  out[0] = value(0) * def->SampleSize(c);
  out[1] = value(1) * def->SampleSizeX(c) * out[0];
  out[2] = value(2) * def->SampleSizeY(c) * out[0];
  out[3] = value(3) * def->SampleSizeZ(c) * out[0];
}

math3d::S3D CParticle::GetRotationAngles(float c) const {
  const float p = GetLifeProgress(c);
  float angles[3];
  // Each axis goes from start to end by its own rotation curve at life progress; an axis that is
  // not animated keeps its start.
  for (int k = 0; k < 3; ++k)
    angles[k] = rotationAnimate[k]
                    ? rotationStart[k] + (rotationEnd[k] - rotationStart[k]) * EvaluateCubicBezier(def->rotationCurve[k], p)
                    : rotationStart[k];
  return {angles[0], angles[1], angles[2]};
}

// ---- emitter instances ----------------------------------------------------------------------

bool CParticleEmitterInstance::BuildParticles(int32_t index, const CParticleEffect& effect, SParticleBuild* build) {
  // Marked unbuilt and emptied first, so any failure below leaves an empty instance with index -1.
  emitterIndex = -1;
  particles.clear();
  const CParticleEmitterDef* def = effect.GetEmitter(index);
  if (def == nullptr || def->count > CParticle::kMaxCount)
    return false;
  // A negative count builds no particles.
  const int32_t count = std::max(def->count, 0);
  if (build != nullptr) {
    // Counted before anything is made, so carriers of carriers cannot
    // multiply past the cap.
    if (build->particleCount + count > SParticleBuild::kMaxViewParticles)
      return false;
    build->particleCount += count;
  }
  auto random = std::make_unique<math::CRand521>();
  // Seeded from the definition, so every build of it, including each loop copy, draws the same
  // particles.
  random->Seed(def->randomSeed);
  particles.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto particle = std::make_unique<CParticle>();
    if (!particle->Initialise(index, i, count, *random, effect))
      return false;
    // Kind-specific setup runs only when build data is given; the plain Build overload skips it.
    if (build != nullptr && !particle->InitialiseKind(index, effect, *build))
      return false;
    particles.push_back(std::move(particle));
  }
  emitterIndex = index;
  return true;
}

bool CParticleEmitterInstance::Build(int32_t index, const CParticleEffect& effect) {
  // No particle cap, no cycle check and no kind setup.
  return BuildAll(index, effect, nullptr);
}

bool CParticleEmitterInstance::Build(int32_t index, const CParticleEffect& effect, SParticleBuild& build) {
  // The chain holds the emitters being built further up the carrier nesting; meeting one again is
  // a cycle, which fails with an empty instance.
  if (std::find(build.chain.begin(), build.chain.end(), index) != build.chain.end()) {
    emitterIndex = -1;
    particles.clear();
    children.clear();
    return false;
  }
  // Pushed only for the nesting below, so sibling carriers may build the same emitter.
  build.chain.push_back(index);
  const bool built = BuildAll(index, effect, &build);
  build.chain.pop_back();
  return built;
}

bool CParticleEmitterInstance::BuildAll(int32_t index, const CParticleEffect& effect, SParticleBuild* build) {
  children.clear();
  const CParticleEmitterDef* def = effect.GetEmitter(index);
  const auto [start, end] = def ? def->GetFrameRange() : std::make_pair(0, 0);
  const int32_t copies = def ? def->loopCopyCount : 0;
  // Loop copies need a positive copy count and a non-negative, non-empty key range.
  const bool copied = copies > 0 && start >= 0 && end >= 0 && start < end;
  // Every copy holds all the particles again: the cap counts them together,
  // before anything is made.
  if (copied &&
      (copies > CParticle::kMaxCount || (int64_t{copies} + 1) * std::max(def->count, 0) > CParticle::kMaxCount)) {
    emitterIndex = -1;
    particles.clear();
    return false;
  }
  if (!BuildParticles(index, effect, build))
    return false;
  frameOffset = 0.0f;
  // The main instance has no loop range, so MapFrame passes its frames through; only copies get
  // one.
  loopStart = loopEnd = -1;
  if (!copied)
    return true;
  for (int32_t i = 1; i <= copies; ++i) {
    auto copy = std::make_unique<CParticleEmitterInstance>();
    if (!copy->BuildParticles(index, effect, build))
      return false;
    // Copies spread evenly over the loop: a range of 0 to 60 with two copies gives offsets 20 and
    // 40.
    copy->frameOffset =
        static_cast<float>(static_cast<double>(int64_t{i} * (int64_t{end} - start)) / (double{1} + copies));
    copy->loopStart = start;
    copy->loopEnd = end;
    children.push_back(std::move(copy));
  }
  return true;
}

float CParticleEmitterInstance::MapFrame(float t) const {
  // Outside a copy's loop range, and always for the main instance, the frame passes unchanged.
  if (loopStart < 0 || loopEnd < 0 || !(static_cast<float>(loopStart) <= t && t < static_cast<float>(loopEnd)))
    return t;
  t += frameOffset;
  // Wraps back into the range: loop 0 to 60, offset 40 and frame 30 give 70, then 10.
  if (t >= static_cast<float>(loopEnd))
    t = t - static_cast<float>(loopEnd) + static_cast<float>(loopStart);
  return t;
}

void CParticleEmitterInstance::Update(float frame, IParticleHost* host, const CParticleEffect& effect, float delta,
                                      const math3d::SMatrix& parent, const math3d::S3D& sceneScale) {
  const CParticleEmitterDef* def = effect.GetEmitter(emitterIndex);
  if (def == nullptr)
    return;
  const float t = MapFrame(frame);
  const SParticlePositionSample p = def->SamplePosition(t);
  math3d::SMatrix world;
  math3d::SetIdentity(world);
  if (host != nullptr)
    world = host->GetWorldMatrix();
  IParticleHost* linked = host != nullptr ? host->GetLinkedHost() : nullptr;
  // A reference bone on the linked host replaces the world matrix, except for bone drivers, which
  // instead write their sampled position and size (overall size times each axis) into that bone.
  if (def->kind != kKindBoneDriver && !def->referenceBone.empty() && linked != nullptr)
    world = linked->GetBoneWorldMatrix(def->referenceBone);
  if (def->kind == kKindBoneDriver && !def->referenceBone.empty() && linked != nullptr) {
    const float s = def->SampleSize(t);
    linked->DriveBone(def->referenceBone, {p.x, p.y, p.z},
                      {s * def->SampleSizeX(t), s * def->SampleSizeY(t), s * def->SampleSizeZ(t)});
  }
  // Stored for ApplyGoal, which pulls particles toward this position.
  worldMatrix = world;
  worldPosition = Transform({p.x, p.y, p.z}, world);
  // Particles see the mapped frame; loop copies get it too and map it again by their own range.
  for (const auto& particle : particles)
    particle->Update(t, effect, delta, parent, world, def->showParticleGuides, host, sceneScale);
  for (const auto& child : children)
    child->Update(t, host, effect, delta, parent, sceneScale);
}

void CParticleEmitterInstance::ApplyGoals(const std::vector<std::unique_ptr<CParticleEmitterInstance>>& topLevel) {
  // Every particle and loop copy below is matched against the same top-level list.
  for (const auto& particle : particles)
    particle->ApplyGoal(topLevel);
  for (const auto& child : children)
    child->ApplyGoals(topLevel);
}

}  // namespace sealengine
