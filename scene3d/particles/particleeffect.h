// Particle effects: a named set of emitter definitions read from the 3D EX
// definitions, with the effect's loop frames and sound (the key sampling
// every emitter query is built on is scene3d/math/keysampling.h).  Nothing
// here simulates or draws: the definitions are read once and then only read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "scene3d/math/bezier.h"
#include "scene3d/math/keysampling.h"
#include "scene3d/math/linesegment.h"
#include "scene3d/math/particlekeys.h"

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace sealengine {

class CParticleEffect;

// A value drawn per particle: base + (u - 0.5) x spread.
template <class T>
struct SParticleSpread {
  T base = T();
  T spread = T();
};

struct SParticleRange {
  float start = 0.0f;
  float startSpread = 0.0f;
  float end = 0.0f;
  float endSpread = 0.0f;
  bool animate = true;
};

// The inner control points of an easing curve; all zero: no easing.
using SParticleCurve = SCubicBezier;

// What the instance tree hands down: world matrix, colours, alpha.
struct SParticleParentState {
  SParticleParentState();
  math3d::SMatrix matrix;
  float multiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float alpha = 1.0f;
};

// Indices of the use flags and key lists.
enum EParticleList {
  kListPosition,
  kListSize,
  kListSizeX,
  kListSizeY,
  kListSizeZ,
  kListRotation,
  kListAlpha,
  kListMultiply,
  kListAdd,
  kListParticleMultiply,
  kListParticleAdd,
  kParticleListCount
};

// The emitter kinds that mean something.
enum EParticleKind : int32_t {
  kKindBillboard = 0,
  kKindModel = 1,
  kKindCarrier = 2,
  kKindBoneDriver = 3,
  kKindCamera = 4,
  kKindNothing = 5,
  kKindFolder = 6,
};

class CParticleEmitterDef {
public:
  // Empty: numbers 0, strings and lists empty, the range animate flags set,
  // the use flags and every other flag clear.
  CParticleEmitterDef() = default;
  // Every key from the tree, absent ones at their defaults; every use flag
  // set.  The tree may be null (all defaults).
  CParticleEmitterDef(int32_t id, IEXTreeReader* tree);

  // ---- key sampling ------------------------------------------------------------
  SParticlePositionSample SamplePosition(float t) const;
  // The unit tangent of the path over [t - 0.1, t + 0.1]; zero when still.
  math3d::S3D SampleDirection(float t) const;
  math3d::SQuaternion SampleRotation(float t) const;
  float SampleSize(float t) const;
  float SampleSizeX(float t) const;
  float SampleSizeY(float t) const;
  float SampleSizeZ(float t) const;
  void ApplyColors(SParticleParentState& state, float t) const;
  int32_t GetLastKeyFrame() const;
  int32_t GetFirstKeyFrame() const;
  std::pair<int32_t, int32_t> GetFrameRange() const;
  // The orientation the emitter's guides are drawn with.
  math3d::SQuaternion SampleGuideOrientation(float t, const CParticleEffect& effect) const;

  int32_t id = 0;
  int32_t kind = 0;
  std::string name;
  int32_t movementType = 0;
  int32_t spawnPositionType = 0;
  float spawnRange[3] = {};
  int32_t count = 0;
  int32_t spawnRandomType = 0;
  SParticleSpread<int32_t> lifetime;
  SParticleRange size, sizeX, sizeY, sizeZ;
  SParticleSpread<float> offset[3];
  int32_t directionType = 0;
  float direction[3] = {};
  float directionAngle = 0.0f;
  float directionAngleZScale = 0.0f;
  int32_t goalType = 0;
  std::string goalEmitterName;
  float goalInfluence = 0.0f;
  int32_t postureType = 0;
  std::string targetName;
  int32_t linkType = 0;
  SParticleSpread<float> speed, acceleration, distance, curveExponent;
  SParticleCurve movementCurve;
  bool freeFall = false;
  float mass = 0.0f;
  float airResistance = 0.0f;
  SParticleRange rotation[3];
  SParticleCurve rotationCurve[3];
  SParticleSpread<float> fadeIn, fadeOut;
  int32_t blendType = 0;
  bool drawShadow = false;
  bool castShadow = false;
  std::string texture, polygon, motion, referenceBone, referenceEmitter;
  bool useList[kParticleListCount] = {};
  std::vector<SParticlePositionKey> positionKeys;
  std::vector<SParticleScalarKey> sizeKeys, sizeXKeys, sizeYKeys, sizeZKeys;
  std::vector<SParticleRotationKey> rotationKeys;
  std::vector<SParticleScalarKey> alphaKeys;
  std::vector<SParticleColorKey> multiplyKeys, addKeys, particleMultiplyKeys, particleAddKeys;
  bool softFogEdge = false;
  int32_t loopCopyCount = 0;
  bool independent = false;
  int32_t randomSeed = 0;
  bool display = false;
  int32_t parentFolder = 0;
  bool showEmitterGuides = false;
  bool showParticleGuides = false;

  // Set by scripts, never read from the definition: every Load starts them
  // at 0.  Switch numbers run from 0 to kSwitchCount - 1.
  static constexpr int32_t kSwitchCount = 11;
  std::array<uint8_t, kSwitchCount> switches{};
  uint8_t optionA = 0;
  uint8_t optionB = 0;
};

class CParticleEffect {
public:
  explicit CParticleEffect(std::string name) : m_name(std::move(name)) {}
  CParticleEffect(const CParticleEffect&) = delete;
  CParticleEffect& operator=(const CParticleEffect&) = delete;

  // Reads the whole definition and raises the generation; false for a null
  // tree or an emitter entry whose name holds no number, and then nothing
  // changes (the old definitions, loop, sound and generation stay).
  bool Load(IEXTreeReader* tree);
  bool ReadEmitterList(IEXTreeReader* list);
  bool AddEmitter(IEXTreeReader* entry, const std::string& entryName);
  void MakeEmitterIdsUnique();

  const CParticleEmitterDef* GetEmitter(int32_t index) const;
  CParticleEmitterDef* GetEmitter(int32_t index);
  int32_t GetEmitterCount() const { return static_cast<int32_t>(m_emitters.size()); }
  // The smallest emitter start and the largest end; (0, 0) without emitters.
  std::pair<int32_t, int32_t> GetFrameRange() const;
  int32_t FindEmitterByName(const std::string& name) const;
  int32_t FindEmitterById(int32_t id) const;
  // Its own display flag and those of every folder above it.  A folder
  // chain that loops ends after as many steps as there are emitters, shown.
  bool IsEmitterShown(int32_t index) const;
  int32_t GetNextEmitterId() const;

  int32_t GetGeneration() const { return m_generation; }
  int32_t GetLoopStart() const { return m_loopStart; }
  int32_t GetLoopEnd() const { return m_loopEnd; }
  const std::string& GetName() const { return m_name; }
  // The effect's sound, set by its loader; released by every load that succeeds.
  common::CInterfacePtr<IInterface> GetSound() const { return m_sound; }
  void SetSound(IInterface* sound) { m_sound.Reset(sound); }

private:
  int32_t m_generation = 0;
  std::vector<CParticleEmitterDef> m_emitters;
  int32_t m_loopStart = -1;
  int32_t m_loopEnd = -1;
  common::CInterfacePtr<IInterface> m_sound;
  const std::string m_name;
};

// The emitter's guides at frame t, appended to the line list: a box at each
// position key (edge 0.1; white, under movement type 1 every third key
// cyan) joined by white segments; a yellow box of edge 0.2 where the
// emitter is when t lies within its keys; for direction type 1 at the first
// key's frame an arrow along "方向" and, for an angle between 0 and 90, its
// cone; and the spawn shape at the current position.  Camera emitters (kind
// 4) draw camera markers in place of the boxes.  Everything turns with the
// guide orientation.
void DrawEmitterGuides(const CParticleEmitterDef& def, float t, const CParticleEffect& effect,
                       CLineSegmentList& lines);

// A colour key as six 32-bit values: frame, mode, R, G, B, A.
void WriteColorKey(fileimage::CFileImageMaker& writer, const SParticleColorKey& key);
bool ReadColorKey(fileimage::CFileImageAnalyser& reader, SParticleColorKey& key);
// A 24-byte playback record of a scene instance: six 32-bit values.
bool ReadPlaybackRecord(fileimage::CFileImageAnalyser& reader, uint32_t values[6]);

}  // namespace sealengine
