// CLLParts, the low-level parts: the drawable core of every parts whose type
// code is above 15.  It holds one sprite per display state (slot 0 exists,
// is saved, and is never shown), replaces a state's sprite by another kind
// when asked for another type code, decides which state is shown, hands the
// parts' drawing state to its sprites each update, keeps the parts' sound
// names, and reads and writes the sprite set in the parts data, the text
// dump and EX definitions.  One parts view owns it.
//
// States: 1 normal ("通常状態"), 2 on-cursor ("オンカーソル状態"), 3 key-down
// ("キーダウン状態").  A state outside 0..3 names no slot: the operations
// that take one do nothing and answer their empty value.
//
// Save block: fallback flag (byte), slot count (byte; an int32 in data
// before version 39), then for slots 0..3 the sprite's type code (int32)
// and the sprite's own block.  A block that names more than four slots, or
// a negative count, is refused.
//
// Slots are replaced under their own locks; the sprites themselves are used
// on the main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "parts/core/partssound.h"
#include "parts/core/sprite.h"
#include "parts/core/transformchain.h"

namespace partsengine {

class CConstructionWorker;
class CFlatFileManager;
class CGUIComponent;
struct SPartsDrawState;

// The first data version whose slot count is one byte.
inline constexpr int32_t kLLPartsByteCountVersion = 39;
inline constexpr int32_t kLLPartsSlotCount = 4;

class CLLParts final : public common::SuicideRefCounter<IInterface>, public IFlatPartsLink {
public:
  CLLParts(int32_t number, CGUIComponent* component, void* flatContext, CFlatFileManager* flatFileManager,
           CConstructionWorker* constructionWorker);
  CLLParts(const CLLParts&) = delete;
  CLLParts& operator=(const CLLParts&) = delete;

  static bool IsSlot(int32_t state) { return state >= 0 && state < kLLPartsSlotCount; }
  // The placement of this parts and its parents, innermost first, for the
  // flat animations its sprites show.
  void CollectTransformChain(FlatTransformChain& chain) const override;

  // Nothing when the slot's sprite already has the type (it keeps every
  // setting); otherwise a new default sprite of the type from the kind
  // table (parts/core/kindtable.h; a CG sprite for a code without a row).
  void SetSpriteType(int32_t type, int32_t state);
  // SetSpriteType, then the slot's sprite; empty for no slot.
  SpritePtr GetSprite(int32_t type, int32_t state);
  // The slot's sprite as it is; empty for no slot.
  SpritePtr GetSlot(int32_t state) const;
  // -1 for no slot.
  int32_t GetSpriteType(int32_t state) const;

  // The state shown for a requested one: with the fallback flag set, an
  // empty on-cursor or key-down sprite falls back to on-cursor, then normal.
  int32_t ResolveState(int32_t state) const;
  // The sprite's size when it holds a sprite-engine sprite, else 0; the
  // state is not resolved.
  int32_t GetSpriteWidth(int32_t state) const;
  int32_t GetSpriteHeight(int32_t state) const;

  // Names 0-3; 2 is the on-cursor sound, 3 the click sound (each a parts
  // state sound, replaced when its name changes, none for an empty name).
  void SetName(const std::string& text, int32_t index);
  const std::string& GetName(int32_t index) const;
  // False when the sound is not set or does not play.
  bool PlayOnCursorSound();
  bool PlayClickSound();

  // Corners of rectangle detection, mipmap, the drawing state with only the
  // shown state visible, dirty flags cleared; states 1-3.  Under a placement
  // stamp offered to the component, an update that finds the same stamp,
  // shown state, shown flag, mipmap and camera as the last one, and each
  // slot a CG or construction sprite that vouches it kept its placement,
  // has nothing to do.
  void Update(CGUIComponent& component, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight);
  void AdvanceTime(int32_t elapsed);
  void DrawSprites();
  void SuspendTextures();
  void ResumeTextures();

  bool Save(fileimage::CFileImageMaker& writer) const;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  bool ReadEX(int32_t spriteVersion, int32_t partsVersion, const common::CEXTreeReader& tree);

  int32_t GetCurrentState() const { return m_currentState; }
  void SetCurrentState(int32_t state) { m_currentState = state; }
  bool GetFallback() const { return m_fallback; }
  void SetFallback(bool fallback) { m_fallback = fallback; }
  int32_t GetNumber() const { return m_number; }
  CGUIComponent* GetComponent() const { return m_component; }
  void* GetFlatContext() const { return m_flatContext; }
  CFlatFileManager* GetFlatFileManager() const { return m_flatFileManager; }
  CConstructionWorker* GetConstructionWorker() const { return m_constructionWorker; }

private:
  // The projection values a sprite's placement reads beside the state's.
  struct SKeptCamera {
    float matrix[16];
    float kx, ky;
    int32_t width, height;
  };
  // What the last update placed the slots with; stamp 0 when it had none.
  struct SKept {
    uint64_t stamp = 0;
    int32_t shown = 0;
    uint8_t stateShown = 0;
    bool mipmap = false;
    SKeptCamera camera{};
  };

  ~CLLParts() override = default;
  static void ReadKeptCamera(const SPartsDrawState& state, SKeptCamera& camera);
  bool KeepsSlots(uint64_t offered, int32_t shown, const SPartsDrawState& state, bool mipmap) const;
  bool TexturesSuspended() const;
  int32_t ReadPartsType(const common::CEXTreeReader& tree, const std::string& key, int32_t partsVersion) const;

  int32_t m_number;
  std::string m_names[kLLPartsSlotCount];
  common::CInterfacePtr<ISound> m_sounds[kLLPartsSlotCount];
  int32_t m_currentState = 1;
  bool m_fallback = true;
  SpritePtr m_slots[kLLPartsSlotCount];
  void* m_flatContext;
  CFlatFileManager* m_flatFileManager;
  CConstructionWorker* m_constructionWorker;
  CGUIComponent* m_component;
  SKept m_kept;
};

}  // namespace partsengine
