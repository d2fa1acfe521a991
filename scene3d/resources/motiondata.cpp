/*
 * Reads a motion file into tracks, links each track's parent ID to a track index, and adds
 * per-frame colour, alpha and texture keys from an EX tree node named after the motion. The
 * sampling functions turn a motion and a fractional frame into one interpolated key per track. The
 * blend function mixes two motions and multiplies each track's local matrix by its parent's result
 * to give world matrices. Motion slots fetch motion data from the resource manager by model and
 * motion name. The lookup helpers search a polygon-data motion list by entry name or by file name.
 */
#include "scene3d/resources/motiondata.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/fileimage.h"
#include "base/istring.h"
#include "base/sjis.h"
#include "base/utility.h"
#include "exdata/exreader.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/math/rendermath.h"
#include "scene3d/resources/motformat.h"
#include "scene3d/resources/resourcemanager.h"

namespace sealengine {

// ===========================================================================
// The file
// ===========================================================================

bool CMotFile::Read(const uint8_t* data, size_t size) {
  // Reset up front so that a header failure leaves zero frames and no tracks.
  frameCount = 0;
  tracks.clear();
  if (data == nullptr)
    return false;
  fileimage::CFileImageAnalyser in(data, size);
  std::string tag;
  int32_t version = 0;
  int32_t frames = 0;
  int32_t trackCount = 0;
  // The tag, the version, and non-negative frame and track counts must all be read before anything
  // is sized.
  if (!in.ReadCString(tag) || tag != mot::kTag || !in.ReadInt32(version) || version != mot::kVersion ||
      !in.ReadInt32(frames) || !in.ReadInt32(trackCount) || frames < 0 || trackCount < 0)
    return false;
  // Each track's keys must fit in what is left before the track count may
  // multiply them: frames and tracks both near INT32_MAX wrap 64 bits.
  const uint64_t keyBytes = static_cast<uint64_t>(frames) * mot::kKeySize;
  const uint64_t remaining = in.GetRemaining();
  // Dividing avoids multiplying the track count. Example: 10 frames give 440 key bytes, and 1000
  // bytes left allow at most 1000 / (9 + 440) = 2 tracks.
  if (trackCount > 0 &&
      (keyBytes > remaining || static_cast<uint64_t>(trackCount) > remaining / (mot::kMinTrackSize + keyBytes)))
    return false;
  frameCount = frames;
  tracks.resize(static_cast<size_t>(trackCount));
  for (SMotionTrack& track : tracks) {
    // Each track checks again that its keys fit, so the key reads below, whose results are not
    // checked, have the bytes they need.
    if (!in.ReadCString(track.boneName) || !in.ReadInt32(track.boneId) || !in.ReadInt32(track.parentId) ||
        keyBytes > in.GetRemaining())
      return false;
    track.keys.resize(static_cast<size_t>(frames));
    for (SMotionKey& key : track.keys) {
      float values[7];
      for (float& value : values)
        in.ReadFloat(value);
      // Positions are scaled into engine units, e.g. 100 in the file becomes 2.54.
      key.position = {values[0] * mot::kUnitScale, values[1] * mot::kUnitScale, values[2] * mot::kUnitScale};
      // The file stores w first; the rotation is built from x, y, z and then w.
      key.rotation = {values[4], values[5], values[6], values[3]};
      in.Skip(mot::kKeyUnreadSize);
    }
  }
  return true;
}

// ===========================================================================
// Motion data
// ===========================================================================

namespace {

const std::string& ExtraDataNode() {
  // Built once on first use and shared by every motion.
  static const std::string node = SJIS("モーション追加データ.");
  return node;
}

// A name as one part of an EX path: quoted when it holds a dot.
std::string MotionPathPart(const std::string& name) {
  // For example, a.b becomes "a.b", so the dot does not split the path.
  return name.find('.') == std::string::npos ? name : "\"" + name + "\"";
}

// Keys of one frame entry, in the order they are read.
struct SExtraKeys {
  std::string objectDiffuse = SJIS("オブジェクトディフューズ乗算カラー");
  std::string objectAmbient = SJIS("オブジェクトアンビエント加算カラー");
  std::string objectAlpha = SJIS("オブジェクトアルファ乗算カラー");
  std::string meshDiffuse = SJIS("メッシュディフューズ乗算カラー");
  std::string meshAmbient = SJIS("メッシュアンビエント加算カラー");
  std::string meshAlpha = SJIS("メッシュアルファ乗算カラー");
  std::string meshTexture = SJIS("メッシュテクスチャアニメーション");
};

const SExtraKeys& ExtraKeys() {
  static const SExtraKeys keys;
  return keys;
}

// (frame, mode 1, R, G, B, 0) from an array of three numbers; missing
// elements read as 0.
bool ReadColorKey(IEXTreeReader& tree, const std::string& path, int32_t frame, SParticleColorKey& key) {
  IEXArrayReader* array = tree.GetArray(path.c_str());
  if (array == nullptr)
    return false;
  // Mode is 1 and the fourth value is 0. An element missing from the array reads as 0.
  key = {frame, 1, array->GetFloat(0, 0.0f), array->GetFloat(1, 0.0f), array->GetFloat(2, 0.0f), 0.0f};
  return true;
}

template <class Read>
void ForEachMesh(IEXTreeReader& entry, const std::string& key, Read read) {
  // Mesh names are the value names under the key's node. Each value is read from that node through
  // the name's quoted path part.
  IEXTreeReader* node = entry.GetNode(key.c_str());
  if (node == nullptr)
    return;
  const int count = node->GetValueCount();
  for (int i = 0; i < count; ++i) {
    common::CStringWrapper mesh;
    if (node->GetValueName(&mesh, i))
      read(*node, mesh.str(), MotionPathPart(mesh.str()));
  }
}

template <class Key>
void SortByFrame(std::vector<Key>& keys) {
  // Stable, so keys with the same frame (e.g. names "1" and "01") keep the order they were read
  // in.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
}

}  // namespace

void CMotionData::ClearExtraData() {
  objectDiffuse.clear();
  objectAmbient.clear();
  objectAlpha.clear();
  meshDiffuse.clear();
  meshAmbient.clear();
  meshAlpha.clear();
  meshTextureFrames.clear();
}

std::string CMotionData::GetMotionName() const {
  // The text after the last slash, e.g. "chara/walk" gives "walk"; a key without a slash is
  // returned whole.
  const std::string& key = GetKey();
  const size_t slash = key.rfind('/');
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

bool CMotionData::Load(const uint8_t* data, size_t size, IEXTreeReader* tree) {
  m_tracks.clear();
  m_frameCount = 0;
  // Everything is cleared before reading, so a file that fails to read leaves no tracks and no
  // extra keys.
  ClearExtraData();
  CMotFile file;
  if (!file.Read(data, size))
    return false;
  m_frameCount = file.frameCount;
  m_tracks = std::move(file.tracks);
  std::unordered_map<int32_t, int32_t> byId;
  for (size_t i = 0; i < m_tracks.size(); ++i)
    byId.try_emplace(m_tracks[i].boneId, static_cast<int32_t>(i));
  for (SMotionTrack& track : m_tracks) {
    track.parentIndex = -1;
    // Parent ID -1 marks a root. An ID that matches no track also leaves parentIndex at -1, so
    // that track is treated as a root.
    if (track.parentId == -1)
      continue;
    const auto it = byId.find(track.parentId);
    if (it != byId.end())
      track.parentIndex = it->second;
  }
  // The result is ignored: Load succeeds even with no tree or with a frame name that fails to
  // parse.
  ApplyExtraData(tree);
  return true;
}

bool CMotionData::ReloadExtraData(IEXTreeReader* tree) {
  ClearExtraData();
  return ApplyExtraData(tree);
}

bool CMotionData::ApplyExtraData(IEXTreeReader* tree) {
  // A null tree gives false. A tree without this motion's node gives true with every key list
  // empty.
  if (tree == nullptr)
    return false;
  const SExtraKeys& keys = ExtraKeys();
  if (IEXTreeReader* node = tree->GetNode((ExtraDataNode() + GetMotionName()).c_str())) {
    const int count = node->GetNodeCount();
    for (int i = 0; i < count; ++i) {
      common::CStringWrapper name;
      int frame = 0;
      if (!node->GetNodeName(&name, i))
        continue;
      // A name that is not an integer ends the read with the error report's result. Keys already
      // pushed stay in their lists and are not sorted.
      if (!common::ParseInt(name.str(), frame))
        return ReportError(SJIS("フレーム番号の解析に失敗しました"));
      IEXTreeReader* entry = node->GetNode(MotionPathPart(name.str()).c_str());
      if (entry == nullptr)
        continue;
      // One key is reused across the reads; ReadColorKey writes it and the caller pushes it only
      // when the array exists.
      SParticleColorKey color;
      if (ReadColorKey(*entry, keys.objectDiffuse, frame, color))
        objectDiffuse.push_back(color);
      if (ReadColorKey(*entry, keys.objectAmbient, frame, color))
        objectAmbient.push_back(color);
      // The object alpha key is added only when present; its value falls back to 0.
      if (entry->Exists(keys.objectAlpha.c_str()))
        objectAlpha.push_back({frame, 1, entry->GetFloat(keys.objectAlpha.c_str(), 0.0f)});
      ForEachMesh(*entry, keys.meshDiffuse, [&](IEXTreeReader& meshes, const std::string& mesh, const std::string& path) {
        if (ReadColorKey(meshes, path, frame, color))
          meshDiffuse[mesh].push_back(color);
      });
      ForEachMesh(*entry, keys.meshAmbient, [&](IEXTreeReader& meshes, const std::string& mesh, const std::string& path) {
        if (ReadColorKey(meshes, path, frame, color))
          meshAmbient[mesh].push_back(color);
      });
      ForEachMesh(*entry, keys.meshAlpha, [&](IEXTreeReader& meshes, const std::string& mesh, const std::string& path) {
        // Every listed mesh gets an alpha key, with 0 when GetFloat falls back to its default.
        meshAlpha[mesh].push_back({frame, 1, meshes.GetFloat(path.c_str(), 0.0f)});
      });
      ForEachMesh(*entry, keys.meshTexture, [&](IEXTreeReader& meshes, const std::string& mesh, const std::string& path) {
        // Texture keys use mode 0 and carry the frame number read as an integer.
        meshTextureFrames[mesh].push_back({frame, 0, meshes.GetInt(path.c_str(), 0)});
      });
    }
  }
  // Keys arrive in node order and are sorted by frame only after every entry is read.
  SortByFrame(objectDiffuse);
  SortByFrame(objectAmbient);
  SortByFrame(objectAlpha);
  for (auto* map : {&meshDiffuse, &meshAmbient})
    for (auto& entry : *map)
      SortByFrame(entry.second);
  for (auto& entry : meshAlpha)
    SortByFrame(entry.second);
  for (auto& entry : meshTextureFrames)
    SortByFrame(entry.second);
  return true;
}

// ===========================================================================
// Sampling
// ===========================================================================

namespace {

// The key pair around a frame: k the frame truncated toward zero and held
// inside 0 .. count - 1 (NaN and huge frames too), k2 the next one held the
// same way, t = frame - k.
struct SKeyPair {
  int k = 0;
  int k2 = 0;
  float t = 0.0f;
};

// Example: frame 2.5 with 4 frames gives k 2, k2 3 and t 0.5. Frame 7.2 gives k 3 and k2 3, so any
// t lands on key 3. A negative or NaN frame gives k 0.
SKeyPair KeysAround(float frame, int32_t count) {
  SKeyPair pair;
  const int last = std::max(count - 1, 0);
  const float truncated = std::trunc(frame);
  if (truncated >= static_cast<float>(last))
    pair.k = last;
  else if (truncated > 0.0f)
    pair.k = static_cast<int>(truncated);
  pair.k2 = std::min(pair.k + 1, last);
  pair.t = frame - static_cast<float>(pair.k);
  return pair;
}

SMotionKey Interpolate(const SMotionTrack& track, const SKeyPair& pair) {
  const size_t size = track.keys.size();
  if (size == 0)
    return SMotionKey();
  // Both indices are also clamped to this track's own key count.
  const SMotionKey& a = track.keys[std::min(static_cast<size_t>(pair.k), size - 1)];
  const SMotionKey& b = track.keys[std::min(static_cast<size_t>(pair.k2), size - 1)];
  SMotionKey out;
  out.position = {a.position.x + (b.position.x - a.position.x) * pair.t,
                  a.position.y + (b.position.y - a.position.y) * pair.t,
                  a.position.z + (b.position.z - a.position.z) * pair.t};
  // Argument order is start rotation, fraction, result, end rotation.
  math3d::SlerpQuaternion(a.rotation, pair.t, out.rotation, b.rotation);
  return out;
}

}  // namespace

std::vector<SMotionKey> SampleMotionPose(const CMotionData* motion, float frame) {
  std::vector<SMotionKey> pose;
  if (motion == nullptr)
    return pose;
  const std::vector<SMotionTrack>& tracks = motion->GetTracks();
  pose.reserve(tracks.size());
  // Frames at or below 0, and NaN, take each track's first key as it is, without interpolating.
  if (!(frame > 0.0f)) {
    for (const SMotionTrack& track : tracks)
      pose.push_back(track.keys.empty() ? SMotionKey() : track.keys[0]);
    return pose;
  }
  const SKeyPair pair = KeysAround(frame, motion->GetFrameCount());
  for (const SMotionTrack& track : tracks)
    pose.push_back(Interpolate(track, pair));
  return pose;
}

void BlendMotionPoseMatrices(const CMotionData* motionA, float frameA, float frameB, const CMotionData* motionB,
                             float blend, std::vector<math3d::SMatrix>& out) {
  if (motionA == nullptr) {
    out.clear();
    return;
  }
  const std::vector<SMotionTrack>& tracksA = motionA->GetTracks();
  // Resized only when the count differs, so a reused vector keeps its storage.
  if (out.size() != tracksA.size())
    out.resize(tracksA.size());
  const SKeyPair pairA = KeysAround(frameA, motionA->GetFrameCount());
  // Without a second motion, b equals a below, so the blend leaves motion A's key unchanged.
  const SKeyPair pairB = motionB ? KeysAround(frameB, motionB->GetFrameCount()) : SKeyPair();
  std::vector<math3d::SMatrix> local(tracksA.size());
  for (size_t i = 0; i < tracksA.size(); ++i) {
    const SMotionKey a = Interpolate(tracksA[i], pairA);
    // Tracks past the end of motion B's list use A's key alone; tracks are matched by index, not
    // by bone.
    const bool inB = motionB != nullptr && i < motionB->GetTracks().size();
    const SMotionKey b = inB ? Interpolate(motionB->GetTracks()[i], pairB) : a;
    SMotionKey blended;
    blended.position = {a.position.x + (b.position.x - a.position.x) * blend,
                        a.position.y + (b.position.y - a.position.y) * blend,
                        a.position.z + (b.position.z - a.position.z) * blend};
    math3d::SlerpQuaternion(a.rotation, blend, blended.rotation, b.rotation);
    local[i] = MakeRotationTranslationMatrix(blended.rotation, blended.position);
  }
  // world = local x parent's world, up the chain.  Each track is finished
  // once, so a long chain costs no more than its length; a chain that comes
  // back to a track it passed (a parent loop) ends at the track before.
  const size_t count = tracksA.size();
  // kOnPath marks tracks on the current walk, which is how a parent loop is detected.
  enum : uint8_t { kOpen, kOnPath, kDone };
  std::vector<uint8_t> state(count, kOpen);
  std::vector<size_t> path;
  for (size_t i = 0; i < count; ++i) {
    path.clear();
    int32_t j = static_cast<int32_t>(i);
    // Climbs parents until reaching a root (-1), an index out of range, or a track that is already
    // on the path or done.
    while (j >= 0 && static_cast<size_t>(j) < count && state[static_cast<size_t>(j)] == kOpen) {
      state[static_cast<size_t>(j)] = kOnPath;
      path.push_back(static_cast<size_t>(j));
      j = tracksA[static_cast<size_t>(j)].parentIndex;
    }
    // A parent exists only when the walk stopped at a finished track. Example: for the loop 0 to 1
    // to 0, the walk from 0 stops at 0 (on path), so track 1 takes its local matrix and track 0
    // gets local 0 x world 1.
    const math3d::SMatrix* parent =
        (j >= 0 && static_cast<size_t>(j) < count && state[static_cast<size_t>(j)] == kDone) ? &out[static_cast<size_t>(j)]
                                                                                             : nullptr;
    // Walks from the topmost track down to the starting one, so each parent is finished before its
    // child uses it.
    for (auto k = path.rbegin(); k != path.rend(); ++k) {
      if (parent)
        math3d::MultiplyMatrix(out[*k], local[*k], *parent);
      else
        out[*k] = local[*k];
      state[*k] = kDone;
      parent = &out[*k];
    }
  }
}

// Linear search that returns the first track with the name, or -1.
int FindMotionTrack(const CMotionData* motion, const std::string& boneName) {
  if (motion == nullptr)
    return -1;
  const std::vector<SMotionTrack>& tracks = motion->GetTracks();
  for (size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].boneName == boneName)
      return static_cast<int>(i);
  return -1;
}

// ===========================================================================
// Slots and motion lists
// ===========================================================================

bool CMotionSlot::Load(const std::string& model, const std::string& motion, CResourceManager& manager) {
  // Cleared first, so a failed load leaves the slot empty. An empty motion name counts as success
  // with an empty slot.
  Clear();
  if (motion.empty())
    return true;
  common::CInterfacePtr<CMotionData> data = manager.GetMotionData(model, motion);
  if (data.IsNull())
    return false;
  m_motion = std::move(data);
  m_name = motion;
  return true;
}

void CMotionSlot::Clear() {
  m_name.clear();
  m_motion.Release();
}

// First entry whose entry name matches; null when none does.
const SPolyDataMotionEntry* FindMotionEntryByName(const std::vector<SPolyDataMotionEntry>& list,
                                                  const std::string& name) {
  for (const SPolyDataMotionEntry& entry : list)
    if (entry.entryName == name)
      return &entry;
  return nullptr;
}

// The same search, matched on the motion file name instead.
const SPolyDataMotionEntry* FindMotionEntryByFile(const std::vector<SPolyDataMotionEntry>& list,
                                                  const std::string& name) {
  for (const SPolyDataMotionEntry& entry : list)
    if (entry.motionName == name)
      return &entry;
  return nullptr;
}

}  // namespace sealengine
