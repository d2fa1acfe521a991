// The runtime objects of a timeline's layers.
//
// CFlatLayer (graphic layers, type 3) evaluates the layer's keys of a frame
// into a drawing state and hands it to what the layer's source names: an
// image or a stop motion (an image drawer), another timeline (a nested
// player) or a particle emitter.  The keys of one frame are applied in list
// order, each on top of the previous one.  A frame without keys, or a
// disabled layer, hides the images and destroys a nested player or an
// emitter, so they start from their beginning when the layer shows again.
//
// CFlatScriptLayer (type 5) and CFlatSoundLayer (type 4) answer, for each
// evaluated frame, whether a key fires: a key fires only when it differs
// from the one reached at the last evaluated frame, so evaluating a frame
// again fires nothing.  Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/interfaceptr.h"
#include "parts/core/partssound.h"
#include "parts/core/sprite.h"
#include "parts/core/transformchain.h"
#include "parts/flat/flatdata.h"
#include "parts/surface/drawstate.h"

namespace partsengine {

class CFlatEmitter;
class CFlatImageDrawer;
class CFlatNamePairs;
class CFlatPlayer;
struct SFlatTree;

// Applies one graphic key to a drawing state.
void ApplyFlatKey(SPartsDrawState& state, const CFlatKeyDataGraphic& key);

class CFlatLayer {
public:
  CFlatLayer(CFlatPlayer* player, const CFlatNamePairs* namePairs);
  ~CFlatLayer();
  CFlatLayer(const CFlatLayer&) = delete;
  CFlatLayer& operator=(const CFlatLayer&) = delete;

  void Reset();
  void Bind(std::shared_ptr<CFlatData> data, std::shared_ptr<CFlatLayerData> layerData);
  // frame: the owning timeline's frame.
  void Update(int32_t frame, bool sound, bool step, const SPartsDrawState& state, bool draw);
  void Draw();
  bool HitTest(int32_t x, int32_t y, bool pixelTest);
  bool HasSprite() const;
  void CollectSprites(EngineSpriteList& list) const;
  void ReloadImage(const std::string& name);
  void ReloadSound(const std::string& name);
  void SuspendTextures();
  void ResumeTextures();

  // The keys of a timeline frame; false outside the layer or for a layer of
  // another type (an empty list answers true with no keys).
  bool KeysAt(int32_t frame, std::span<const CFlatKeyDataGraphic>& keys) const;
  bool HasKeysAt(int32_t frame) const;
  // The position of the last key of the frame; 0 without keys.
  float KeyXAt(int32_t frame) const;
  float KeyYAt(int32_t frame) const;
  // This layer's keys of its current frame (last first), then the layers
  // above it, then the parts' levels.
  void CollectTransformChain(FlatTransformChain& chain) const;

  const std::shared_ptr<CFlatLayerData>& GetLayerData() const { return m_layerData; }
  const std::shared_ptr<CFlatData>& GetData() const { return m_data; }
  CFlatImageDrawer* GetDrawer() const { return m_drawer.get(); }
  CFlatPlayer* GetChildPlayer() const { return m_childPlayer.get(); }
  CFlatEmitter* GetEmitter() const { return m_emitter.get(); }
  CFlatPlayer* GetPlayer() const { return m_player; }
  bool IsImage() const { return m_isImage; }
  bool IsTimeLine() const { return m_isTimeLine; }
  bool IsEmitter() const { return m_isEmitter; }
  int32_t GetFrame() const { return m_frame; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool AreTexturesSuspended() const { return m_texturesSuspended; }
  void SetTexturesSuspended(bool suspended) { m_texturesSuspended = suspended; }

private:
  void MakeChildPlayer();
  void MakeEmitter();

  std::shared_ptr<CFlatData> m_data;
  std::shared_ptr<CFlatLayerData> m_layerData;
  const CFlatNamePairs* m_namePairs;
  CFlatPlayer* m_player;
  std::unique_ptr<CFlatImageDrawer> m_drawer;
  std::unique_ptr<CFlatPlayer> m_childPlayer;
  std::unique_ptr<CFlatEmitter> m_emitter;
  bool m_isImage = false;
  bool m_isTimeLine = false;
  bool m_isEmitter = false;
  int32_t m_frame = -1;
  bool m_enabled = true;
  bool m_texturesSuspended = false;
};

class CFlatScriptLayer {
public:
  void Reset();
  void Bind(std::shared_ptr<CFlatData> data, std::shared_ptr<CFlatLayerData> layerData);
  // jump and stop start false.  A new key with a jump frame sets jump and
  // replaces frame by the jump frame (its stop flag is not read); a new key
  // without one sets stop from its flag.
  void Check(int32_t& frame, bool& jump, bool& stop);

  const std::shared_ptr<CFlatLayerData>& GetLayerData() const { return m_layerData; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
  std::shared_ptr<CFlatData> m_data;
  std::shared_ptr<CFlatLayerData> m_layerData;
  const CFlatKeyDataScript* m_currentKey = nullptr;  // owned by m_layerData
  bool m_enabled = true;
};

class CFlatSoundLayer {
public:
  explicit CFlatSoundLayer(const CFlatNamePairs* namePairs) : m_namePairs(namePairs) {}

  void Reset();
  void Bind(std::shared_ptr<CFlatData> data, std::shared_ptr<CFlatLayerData> layerData);
  // A key other than the one reached last becomes current and, when play is
  // on and the layer has a sound, plays it.
  void Update(int32_t frame, bool play);
  void ReloadSound(const std::string& name);

  const std::shared_ptr<CFlatLayerData>& GetLayerData() const { return m_layerData; }
  ISound* GetSound() const { return m_sound.Get(); }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
  void ChooseSound();

  std::shared_ptr<CFlatData> m_data;
  std::shared_ptr<CFlatLayerData> m_layerData;
  const CFlatNamePairs* m_namePairs;
  common::CInterfacePtr<ISound> m_sound;
  const CFlatKeyDataSound* m_currentKey = nullptr;  // owned by m_layerData
  bool m_enabled = true;
};

}  // namespace partsengine
