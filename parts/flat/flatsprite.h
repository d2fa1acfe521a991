// partsengine::CFlatSprite: the parts sprite of type 26, which shows a flat
// animation in one state of a parts.
//
// The sprite holds the animation's name, its surface area, its CG and sound
// name pairs with the playback rate, and its playback.  It loads animations
// through the flat file manager, at once or on the manager's loader thread.
// Each parts frame: AdvanceTime hands over an animation the loader finished,
// then gives the clock its time; ApplyDrawState writes the surface area into
// the state and hands it to the playback; ClearDirty ticks the clock.
//
// Asynchronous loads.  Each naming (synchronous or not) starts a new
// generation.  A queued load copies its name and generation when queued and
// passes its data back under the sprite's lock; at the hand-over the data
// of a superseded generation is dropped, so the animation the script named
// last is the one shown.  A queued job holds a reference to the sprite.
//
// Save record: flat name (zero-ended), surface area x, y, width, height, the
// name pairs block.  EX text: "フラット名", "サーフェイスエリア",
// "開始時シーク量", then the pairs and "FPS".
//
// Registering the kind: its row in the kind table (flatkinds.cpp) makes it
// for type code 26 with the engine's flat file manager and the parts
// component's transform chain (see MakeFlatSprite).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/types.h"
#include "parts/core/sprite.h"
#include "parts/core/transformchain.h"
#include "parts/flat/flatdata.h"
#include "parts/flat/flatkinds.h"
#include "parts/flat/flatnamepairs.h"
#include "parts/flat/flatplayer.h"

namespace partsengine {

class CFlatFileManager;

class CFlatSprite final : public CSprite {
public:
  // owner: the parts that shows the sprite (may be null).
  CFlatSprite(CFlatFileManager* manager, const IFlatPartsLink* owner);
  ~CFlatSprite() override;

  // ---- naming -----------------------------------------------------------------------
  // The shown name answers true and changes nothing; the empty name shows
  // nothing.  A flat that cannot be loaded writes a debug line and answers
  // false, the shown animation kept.
  bool SetFlatName(const std::string& name);
  // Queues the load; the old animation plays until the update after it
  // finished.  False when the loader cannot start.
  bool SetFlatNameAsync(const std::string& name);
  bool SetFlatNameAndPause(const std::string& name);
  // The loader thread's job: loads the oldest queued name.
  bool LoadPending();
  // A queued load has not been handed over yet.
  bool IsLoadPending() const;
  bool IsLoading() override { return IsLoadPending(); }
  const std::string& GetFlatName() const { return m_flatName; }

  void SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height);
  const common::CRect& GetSurfaceArea() const { return m_area; }
  void SetStartSeek(int32_t frame) { m_startSeek = frame; }
  int32_t GetStartSeek() const { return m_startSeek; }

  // ---- playback ---------------------------------------------------------------------
  // 0 without data; -1 for a label no script key carries.
  int32_t FindLabelFrame(const std::string& label) const;
  // -1 for an unknown label (nothing happens); else the seek's answer.
  int32_t SeekToLabel(const std::string& label);
  void SetLayerEnabled(const std::string& layer, bool enabled);
  bool IsLayerEnabled(const std::string& layer) const;
  int32_t GetFrameRate() const;
  int32_t GetViewWidth() const;
  int32_t GetViewHeight() const;
  int32_t GetImageCount() const;
  int32_t GetSoundCount() const;
  void GetImageNames(std::vector<std::string>& names) const;
  void GetSoundNames(std::vector<std::string>& names) const;
  std::string GetInfoText() const;

  // ---- name pairs -------------------------------------------------------------------
  void AddCGPair(const std::string& name, const std::string& replacement);
  std::string GetCGPair(const std::string& name) const { return m_pairs.GetCGPairName(name); }
  void RemoveCGPair(const std::string& name);
  void ClearCGPairs();
  void AddSoundPair(const std::string& name, const std::string& replacement);
  std::string GetSoundPair(const std::string& name) const { return m_pairs.GetSoundPairName(name); }
  void RemoveSoundPair(const std::string& name);
  void ClearSoundPairs();
  void SetPlaybackRate(float rate) { m_pairs.PlaybackRate = rate; }
  float GetPlaybackRate() const { return m_pairs.PlaybackRate; }

  CFlatPlayback& Playback() { return *m_playback; }
  const CFlatPlayback& Playback() const { return *m_playback; }
  const CFlatNamePairs& NamePairs() const { return m_pairs; }

  // ---- the sprite kind ----------------------------------------------------------------
  int32_t GetType() const override { return kSpriteTypeFlat; }
  bool IsDirty() const override { return m_dirty; }
  // The per-frame tick of the clock, then the dirty mark cleared.
  void ClearDirty() override;
  void Draw() override { m_playback->Draw(); }
  void ApplyDrawState(SPartsDrawState& state) override;
  // The images take their mipmap flags from the flat.
  void SetMipmap(bool) override {}
  bool HasSprite() const override { return m_playback->HasSprite(); }
  bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) override;
  // The flat's size as a parts; 0 without data.
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SuspendTextures() override { m_playback->SuspendTextures(); }
  void ResumeTextures() override { m_playback->ResumeTextures(); }
  void AdvanceTime(int32_t elapsedMilliseconds) override;
  void RestartTime() override { m_playback->Restart(); }
  bool Save(fileimage::CFileImageMaker& writer) const override;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string& indent, std::string& out) const override;
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) override;
  void CollectEngineSprites(EngineSpriteList& list) const override { m_playback->CollectSprites(list); }

private:
  struct SRequest {
    std::string name;
    uint64_t generation = 0;
  };

  void TakePendingData();
  void SetTextureMode(bool suspended);

  CFlatFileManager* m_manager;
  std::string m_flatName;
  bool m_dirty = true;
  common::CRect m_area;
  CFlatNamePairs m_pairs;
  std::unique_ptr<CFlatPlayback> m_playback;
  int32_t m_startSeek = 0;

  // The loader's hand-over, under m_lock.
  mutable std::mutex m_lock;
  uint64_t m_generation = 0;  // the latest naming's
  std::deque<SRequest> m_requests;  // queued loads, oldest first
  std::shared_ptr<CFlatData> m_pendingData;
  std::string m_pendingName;
  uint64_t m_pendingGeneration = 0;
};

// A new flat sprite (one reference, the caller's) for the kind table's
// type code 26.
CSprite* MakeFlatSprite(CFlatFileManager* manager, const IFlatPartsLink* owner);

}  // namespace partsengine
