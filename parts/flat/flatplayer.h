// Flat playback: the clock of a flat sprite and the players of its
// timelines.
//
// CFlatPlayback (one per flat sprite) holds the animation, the flat's own
// camera, the drawing state last received and the clock; each tick it turns
// the elapsed time into a number of steps of the root player.  Frames the
// display skipped are stepped without drawing (their keys fire); a forward
// seek steps without the root's own keys and fires the target's.
//
// Work per tick is bounded.  The clock's undrawn steps of one tick are at
// most kFlatMaxStepsPerTick, and fewer for a flat of many layers
// (kFlatMaxLayerUpdatesPerTick): a frame rate or playback rate far past any
// a display shows costs a tick no more than a few steps of the largest
// flat.  Steps the bound holds back are owed, not dropped: the next ticks
// make them, so after a long stall the animation catches up with its clock.
// A forward seek and a load's fast forward, each made once, may go further
// in one tick (kFlatMaxLoadSteps, kFlatMaxLoadLayerUpdates); a seek longer
// than that goes on over the next ticks until it lands (past the last frame
// it lands there), showing its target only then.
//
// CFlatPlayer plays one timeline: the root timeline, or a library timeline
// shown by a layer.  A step evaluates one frame: its script keys (jumps,
// stops), then its sound keys, then the graphic layers from the last to the
// first.  Stepping past the last frame stays on it.  A jump chain that comes
// back to a frame already evaluated in the step ends the step there.
//
// Nesting is bounded: timelines nest at most kFlatMaxNesting deep, and one
// playback makes at most kFlatMaxLayerObjects layer objects; what lies
// beyond shows nothing.  Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "parts/core/sprite.h"
#include "parts/core/transformchain.h"
#include "parts/flat/flatdata.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"

namespace partsengine {

class CFlatLayer;
class CFlatNamePairs;
class CFlatPlayback;
class CFlatScriptLayer;
class CFlatSoundLayer;

inline constexpr int64_t kFlatMaxStepsPerTick = int64_t{1} << 12;
// The undrawn steps of one tick or seek also stop once they have updated
// this many layer objects (four steps of a flat of the most layer objects).
inline constexpr int64_t kFlatMaxLayerUpdatesPerTick = int64_t{1} << 16;
inline constexpr int64_t kFlatMaxLoadSteps = int64_t{1} << 20;
inline constexpr int64_t kFlatMaxLoadLayerUpdates = int64_t{1} << 24;
inline constexpr int32_t kFlatMaxNesting = 32;
inline constexpr int32_t kFlatMaxLayerObjects = 1 << 14;

// What the players of one playback share: how many layer objects and how
// many particle emitters live.
struct SFlatTree {
  int32_t layerObjects = 0;
  int32_t emitters = 0;
};

// The frames one step has evaluated.
class CVisitedFrames {
public:
  // False when the frame was there already; else adds it.
  bool Add(int64_t frame);
  void Clear();

private:
  static constexpr size_t kListed = 32;
  std::vector<int64_t> m_list;
  std::unordered_set<int64_t> m_set;  // used past kListed frames
};

class CFlatPlayer {
public:
  // playback: the root player's; parentLayer: a nested player's.
  CFlatPlayer(CFlatPlayback* playback, CFlatLayer* parentLayer, const CFlatNamePairs* namePairs, SFlatTree* tree,
              int32_t depth);
  ~CFlatPlayer();
  CFlatPlayer(const CFlatPlayer&) = delete;
  CFlatPlayer& operator=(const CFlatPlayer&) = delete;

  void Reset();
  void Bind(std::shared_ptr<CFlatData> data, std::shared_ptr<CFlatTimeLineData> timeLine);

  void Step(bool sound, CVisitedFrames& visited, bool skipKeys, const SPartsDrawState& state, bool draw);
  void StepOnce(bool sound, const SPartsDrawState& state, bool draw);
  void Refresh(CVisitedFrames& visited, const SPartsDrawState& state);
  void Refresh(const SPartsDrawState& state);

  // Clamped to the root timeline's last frame, then to at least 0; hold on,
  // stop off.
  void SeekFrame(int32_t frame);
  void Restart();
  void ClearStop() { m_stopped = false; }
  void ClearHold() { m_hold = false; }

  void Draw();
  bool HitTest(int32_t x, int32_t y, bool pixelTest);
  bool HasSprite() const;
  void CollectSprites(EngineSpriteList& list) const;
  void SuspendTextures();
  void ResumeTextures();
  void SetLayerEnabled(const std::string& name, bool enabled);
  bool IsLayerEnabled(const std::string& name) const;
  void ReloadImage(const std::string& name);
  void ReloadSound(const std::string& name);

  int32_t GetCurrentFrame() const { return m_currentFrame; }
  bool IsStopped() const { return m_stopped; }
  bool IsHolding() const { return m_hold; }
  CFlatPlayback* GetPlayback() const { return m_playback; }
  CFlatLayer* GetParentLayer() const { return m_parentLayer; }
  const std::shared_ptr<CFlatTimeLineData>& GetTimeLine() const { return m_timeLine; }
  const std::vector<std::unique_ptr<CFlatLayer>>& GetLayers() const { return m_layers; }
  const std::vector<std::unique_ptr<CFlatSoundLayer>>& GetSoundLayers() const { return m_soundLayers; }
  int32_t GetDepth() const { return m_depth; }
  SFlatTree* GetTree() const { return m_tree; }
  const CFlatNamePairs* GetNamePairs() const { return m_namePairs; }
  bool AreTexturesSuspended() const { return m_texturesSuspended; }

private:
  void Build();
  void RunScriptKeys(int32_t frame);
  void RunSoundKeys(int32_t frame, bool play);
  void UpdateLayers(int32_t frame, bool sound, bool step, const SPartsDrawState& state, bool draw);

  std::shared_ptr<CFlatData> m_data;
  std::shared_ptr<CFlatTimeLineData> m_timeLine;
  const CFlatNamePairs* m_namePairs;
  CFlatPlayback* m_playback;
  CFlatLayer* m_parentLayer;
  SFlatTree* m_tree;
  int32_t m_depth;
  std::vector<std::unique_ptr<CFlatLayer>> m_layers;
  std::vector<std::unique_ptr<CFlatScriptLayer>> m_scriptLayers;
  std::vector<std::unique_ptr<CFlatSoundLayer>> m_soundLayers;
  bool m_hold = true;
  int32_t m_currentFrame = 0;
  bool m_stopped = false;
  bool m_jumpPending = false;
  int32_t m_pendingJump = -1;
  bool m_texturesSuspended = false;
  CVisitedFrames m_visited;  // the fresh list of StepOnce and Refresh
};

class CFlatPlayback {
public:
  explicit CFlatPlayback(const CFlatNamePairs* namePairs, const IFlatPartsLink* partsLink = nullptr);
  ~CFlatPlayback();
  CFlatPlayback(const CFlatPlayback&) = delete;
  CFlatPlayback& operator=(const CFlatPlayback&) = delete;

  void Reset();
  // Empty data and the data already set change nothing.
  void SetData(std::shared_ptr<CFlatData> data);
  void SetPartsLink(const IFlatPartsLink* link) { m_partsLink = link; }
  const IFlatPartsLink* GetPartsLink() const { return m_partsLink; }

  // Time given to the animation, times the name pairs' playback rate;
  // dropped while a step is pending.  The clock saturates at the int32 end.
  void Advance(int32_t milliseconds);
  void Tick();
  bool Seek(int32_t frame);
  bool SeekToEnd();
  void Restart();
  void SetPaused(bool paused) { m_paused = paused; }
  bool IsPaused() const { return m_paused; }
  bool IsAtEnd() const;
  int32_t GetDisplayedFrame() const;
  int32_t GetLastFrame() const;
  void LoadFastForward();

  // Keeps the state; when the parts' projection differs from the flat's,
  // the parts' placement is composed again through the flat's camera.
  void ApplyDrawState(const SPartsDrawState& state);
  void Draw();
  bool HitTest(int32_t x, int32_t y, bool pixelTest);
  bool HasSprite() const;
  void CollectSprites(EngineSpriteList& list) const;
  void SuspendTextures();
  void ResumeTextures();
  bool AreTexturesSuspended() const { return m_texturesSuspended; }

  const std::shared_ptr<CFlatData>& GetData() const { return m_data; }
  CFlatPlayer* GetRootPlayer() const { return m_rootPlayer.get(); }
  const CProjection& GetProjection() const { return m_projection; }
  const SPartsDrawState& GetDrawState() const { return m_drawState; }
  const CFlatNamePairs* GetNamePairs() const { return m_namePairs; }
  int32_t GetElapsed() const { return m_elapsed; }
  int32_t GetLayerObjectCount() const { return m_tree.layerObjects; }
  int32_t GetEmitterCount() const { return m_tree.emitters; }
  bool IsStepPending() const { return m_stepPending; }

private:
  // Undrawn steps allowed: a tick's, or a seek's or load's.
  int64_t SilentStepLimit(bool load = false) const;
  // The steps a forward seek of `frames` makes: as many as it asks, but no
  // further than the root timeline's last frame (one at least).
  int32_t SeekSteps(int32_t frames) const;
  // The seek's steps of this tick; the last one drawn once the seek lands.
  void ContinueSeek();

  std::shared_ptr<CFlatData> m_data;
  const CFlatNamePairs* m_namePairs;
  const IFlatPartsLink* m_partsLink;
  CProjection m_projection;
  SFlatTree m_tree;
  std::unique_ptr<CFlatPlayer> m_rootPlayer;
  SPartsDrawState m_drawState;
  int32_t m_elapsed = 0;
  int32_t m_lastTarget = 0;
  bool m_stepPending = true;
  bool m_paused = false;
  bool m_forwardSeekPending = false;
  int32_t m_forwardSeekFrames = 0;
  // Steps a seek begun in an earlier tick still has to make.
  int32_t m_seekStepsLeft = 0;
  bool m_texturesSuspended = false;
};

}  // namespace partsengine
