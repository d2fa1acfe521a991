// Skeletal motions: the ".mot" reader (format in motformat.h), the cached
// motion data with its per-frame extra data from the model's EX definition,
// pose sampling, cross-fade matrices and the slot through which an instance
// holds the motion it plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/interfaceptr.h"
#include "base/math3d.h"
#include "scene3d/math/particlekeys.h"
#include "scene3d/resources/resourcecache.h"

class IEXTreeReader;

namespace sealengine {

class CResourceManager;

// One pose of one bone.  A key made without data is the identity rotation
// at the origin.
struct SMotionKey {
  math3d::SQuaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
  math3d::S3D position;
};

struct SMotionTrack {
  std::string boneName;
  int32_t boneId = -1;
  int32_t parentId = -1;
  int32_t parentIndex = -1;  // the first track with the parent's ID, or -1
  std::vector<SMotionKey> keys;  // key k is frame k
};

// A held value (texture frame) per frame.
struct SMotionIntKey {
  int32_t frame = 0;
  int32_t mode = 0;
  int32_t value = 0;
};

// The file's records before they become motion data.
class CMotFile {
public:
  // False for another magic or version, negative counts, or data that ends
  // early; every count is checked against the bytes left before anything
  // is sized from it.
  bool Read(const uint8_t* data, size_t size);

  int32_t frameCount = 0;
  std::vector<SMotionTrack> tracks;  // parent indices not linked
};

class CMotionData final : public CResourceCacheObject<CMotionData> {
public:
  // The key is model name + "/" + motion name.
  CMotionData(std::string key, CResourceCacheBase* cache) : CResourceCacheObject(std::move(key), cache) {}

  // Reads the MOT bytes and links the parents, then the extra data from the
  // model's EX tree (which never fails the load).  False leaves nothing.
  bool Load(const uint8_t* data, size_t size, IEXTreeReader* tree);
  // Empties the key lists (tracks stay) and reads the extra data again.
  bool ReloadExtraData(IEXTreeReader* tree);
  // Reads the node "モーション追加データ." + motion name of the tree: one
  // entry per frame, named by its number.  False without a tree or when a
  // frame name does not start with a number (reported; what was read stays,
  // unsorted).  Every list ends sorted by frame.
  bool ApplyExtraData(IEXTreeReader* tree);
  // The part of the key after its last "/".
  std::string GetMotionName() const;

  int32_t GetFrameCount() const { return m_frameCount; }
  const std::vector<SMotionTrack>& GetTracks() const { return m_tracks; }

  using ColorKeys = std::vector<SParticleColorKey>;
  using ScalarKeys = std::vector<SParticleScalarKey>;
  using IntKeys = std::vector<SMotionIntKey>;
  ColorKeys objectDiffuse;
  ColorKeys objectAmbient;
  ScalarKeys objectAlpha;
  std::unordered_map<std::string, ColorKeys> meshDiffuse;
  std::unordered_map<std::string, ColorKeys> meshAmbient;
  std::unordered_map<std::string, ScalarKeys> meshAlpha;
  std::unordered_map<std::string, IntKeys> meshTextureFrames;

private:
  void ClearExtraData();

  int32_t m_frameCount = 0;
  std::vector<SMotionTrack> m_tracks;
};

// The pose of every track at a frame, in track order.  At a frame of 0 or
// less (or NaN) each track's first key; above, the keys around the frame
// (clamped to the last) interpolated.  No motion, or a track without keys,
// gives default keys.
std::vector<SMotionKey> SampleMotionPose(const CMotionData* motion, float frame);
// The bone matrices of a cross-fade from motion A at frame A to motion B at
// frame B by the blend factor (0: A, 1: B), one per track of A, each times
// its parents' up the chain.  The out list is resized to A's track count.
// A track that B lacks takes A's key.  A parent loop ends the chain at the
// track before the loop closes; the whole costs time linear in the tracks.
void BlendMotionPoseMatrices(const CMotionData* motionA, float frameA, float frameB, const CMotionData* motionB,
                             float blend, std::vector<math3d::SMatrix>& out);
// The first track of the bone name, or -1 (also without a motion).
int FindMotionTrack(const CMotionData* motion, const std::string& boneName);

// An instance's motion: the shared motion data and its name.
class CMotionSlot {
public:
  // Clears the slot; an empty motion name succeeds with nothing held;
  // otherwise false when the manager has no such motion.
  bool Load(const std::string& model, const std::string& motion, CResourceManager& manager);
  void Clear();

  CMotionData* GetMotion() const { return m_motion.Get(); }
  const std::string& GetName() const { return m_name; }
  int GetTrackCount() const { return m_motion ? static_cast<int>(m_motion->GetTracks().size()) : 0; }

private:
  common::CInterfacePtr<CMotionData> m_motion;
  std::string m_name;
};

// One named motion of a model's definition (its "モーション" entries).
struct SPolyDataMotionEntry {
  std::string entryName;
  std::string motionName;  // the motion file's name in the model folder
  float frameStart = 0.0f;
  float frameEnd = 0.0f;
  float loopStart = 0.0f;
  float loopEnd = 0.0f;
};

// The first entry whose entry name (ByName) or motion name (ByFile) equals
// the text exactly; null when none.
const SPolyDataMotionEntry* FindMotionEntryByName(const std::vector<SPolyDataMotionEntry>& list,
                                                  const std::string& name);
const SPolyDataMotionEntry* FindMotionEntryByFile(const std::vector<SPolyDataMotionEntry>& list,
                                                  const std::string& name);

}  // namespace sealengine
