/*
 * Builds the low-level parts around four sprite slots, each created as a CG sprite and swapped
 * through the kind table when another type code is asked for. Update resolves the shown state and
 * hands a refilled copy of the drawing state to slots 1 to 3. It records what it placed in m_kept,
 * so a later update with the same stamp, shown state, mipmap and camera is skipped. Save and Load
 * cover all four slots; Dump and ReadEX cover states 1 to 3.
 */
#include "parts/core/llparts.h"

#include <cstring>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/kindtable.h"
#include "parts/core/partsnumber.h"
#include "parts/surface/drawstatecopy.h"
#include "parts/surface/projection.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {
namespace {

// Indexes by state - 1, so only states 1 to 3 are valid; Dump and ReadEX loop over exactly those.
const std::string& StateName(int32_t state) {
  static const std::string* const names[] = {&SJIS("通常状態"), &SJIS("オンカーソル状態"), &SJIS("キーダウン状態")};
  return *names[state - 1];
}

const std::string& FallbackKey() { return SJIS("クリップ許可"); }
const std::string& TypeKey() { return SJIS("パーツタイプ"); }

}  // namespace

void CLLParts::CollectTransformChain(FlatTransformChain& chain) const {
  if (m_component)
    m_component->CollectTransformChain(chain);
}

CLLParts::CLLParts(int32_t number, CGUIComponent* component, void* flatContext, CFlatFileManager* flatFileManager,
                   CConstructionWorker* constructionWorker)
    : m_number(number),
      m_flatContext(flatContext),
      m_flatFileManager(flatFileManager),
      m_constructionWorker(constructionWorker),
      m_component(component) {
  // Slot 0 is included, so every slot starts filled; Attach takes over the one reference the maker
  // returns.
  for (SpritePtr& slot : m_slots)
    slot.Attach(PartsKinds().MakeSprite(SSpriteKindArgs{kPartsTypeCG, number, this}));
}

// ===========================================================================
// Slots
// ===========================================================================

void CLLParts::SetSpriteType(int32_t type, int32_t state) {
  if (!IsSlot(state))
    return;
  SpritePtr& slot = m_slots[state];
  // Comparing by type keeps a matching sprite with all its settings; otherwise the old sprite is
  // released before its replacement is attached.
  if (CSprite* sprite = slot.Get(); sprite && sprite->GetType() == type)
    return;
  slot.Release();
  slot.Attach(PartsKinds().MakeSprite(SSpriteKindArgs{type, m_number, this}));
}

SpritePtr CLLParts::GetSprite(int32_t type, int32_t state) {
  SetSpriteType(type, state);
  return GetSlot(state);
}

SpritePtr CLLParts::GetSlot(int32_t state) const { return IsSlot(state) ? m_slots[state] : SpritePtr(); }

int32_t CLLParts::GetSpriteType(int32_t state) const {
  CSprite* sprite = IsSlot(state) ? m_slots[state].Get() : nullptr;
  return sprite ? sprite->GetType() : -1;
}

// With the fallback flag set, state 3 with an empty slot 3 and a filled slot 2 gives 2, and with
// slots 2 and 3 both empty it gives 1. Without the flag the requested state stands, and a state
// outside 0..3 gives 1.
int32_t CLLParts::ResolveState(int32_t state) const {
  if (!IsSlot(state))
    return 1;
  if (!m_fallback)
    return state;
  if (m_slots[state]->HasSprite())
    return state;
  if (state == 3 && m_slots[2]->HasSprite())
    return 2;
  return 1;
}

int32_t CLLParts::GetSpriteWidth(int32_t state) const {
  CSprite* sprite = IsSlot(state) ? m_slots[state].Get() : nullptr;
  return sprite && sprite->HasSprite() ? sprite->GetWidth() : 0;
}

int32_t CLLParts::GetSpriteHeight(int32_t state) const {
  CSprite* sprite = IsSlot(state) ? m_slots[state].Get() : nullptr;
  return sprite && sprite->HasSprite() ? sprite->GetHeight() : 0;
}

// ===========================================================================
// Names and sounds
// ===========================================================================

void CLLParts::SetName(const std::string& text, int32_t index) {
  // An unchanged name returns early, so its sound is not made again; names 0 and 1 carry no sound,
  // while 2 and 3 each carry one.
  if (index < 0 || index >= kLLPartsSlotCount || m_names[index] == text)
    return;
  m_names[index] = text;
  if (index >= 2)
    m_sounds[index] = text.empty() ? common::CInterfacePtr<ISound>() : CreatePartsStateSound(text);
}

const std::string& CLLParts::GetName(int32_t index) const {
  static const std::string empty;
  return index >= 0 && index < kLLPartsSlotCount ? m_names[index] : empty;
}

bool CLLParts::PlayOnCursorSound() { return m_sounds[2] && m_sounds[2]->Play(); }

bool CLLParts::PlayClickSound() { return m_sounds[3] && m_sounds[3]->Play(); }

// ===========================================================================
// Each frame
// ===========================================================================

void CLLParts::Update(CGUIComponent& component, const SPartsDrawState& state, int32_t extraWidth,
                      int32_t extraHeight) {
  const int32_t shown = ResolveState(m_currentState);
  // This is 0 when no stamp is offered to the component, which makes KeepsSlots refuse and every
  // slot place itself.
  const uint64_t offered = CPlacementStampScope::OfferedTo(&component);
  const bool mipmap = component.Model().mipmap;
  if (KeepsSlots(offered, shown, state, mipmap))
    return;
  // One copy refilled for each sprite (a sprite may change the copy it is
  // given).
  SPartsDrawState copy = state;
  // Starts at 1 because slot 0 is never drawn, so it gets no state.
  for (int32_t i = 1; i < kLLPartsSlotCount; ++i) {
    // Slots are replaced on this thread only: no reference is needed here.
    CSprite* sprite = m_slots[i].Get();
    sprite->ApplyExtraSize(extraWidth, extraHeight);
    sprite->SetMipmap(mipmap);
    // CG and construction sprites change only the surface area of the state
    // they pass to their holder, which compares it with the shown flag.
    const bool areaOnly = sprite->IsPlacedUnderStamp();
    // Slot 1 uses the copy as first made; later slots get it refilled, because the previous sprite
    // may have changed it.
    if (i > 1)
      AssignDrawState(copy, state);
    // Only the resolved slot shows, and only while the parts is shown: with shown 2, slot 2 gets 1
    // and slots 1 and 3 get 0.
    copy.shown = state.shown && i == shown ? 1 : 0;
    // The scope lasts through ApplyDrawState; sprites not placed under the stamp are offered 0.
    const CPlacementStampScope placing(areaOnly ? offered : 0, nullptr);
    sprite->ApplyDrawState(copy);
    sprite->ClearDirty();
  }
  // The stamp is stored even when it is 0, but the kept values only with a stamp, so a later stamp
  // never matches values kept without one.
  m_kept.stamp = offered;
  if (offered != 0) {
    m_kept.shown = shown;
    m_kept.stateShown = state.shown;
    m_kept.mipmap = mipmap;
    ReadKeptCamera(state, m_kept.camera);
  }
}

void CLLParts::ReadKeptCamera(const SPartsDrawState& state, SKeptCamera& camera) {
  const CProjection& projection = state.GetProjection();
  static_assert(sizeof(camera.matrix) == sizeof(projection.matrix.m));
  std::memcpy(camera.matrix, projection.matrix.m, sizeof(camera.matrix));
  camera.kx = projection.kx;
  camera.ky = projection.ky;
  camera.width = projection.width;
  camera.height = projection.height;
}

bool CLLParts::KeepsSlots(uint64_t offered, int32_t shown, const SPartsDrawState& state, bool mipmap) const {
  // The cheap field comparisons run first; the camera copy and the per-slot checks run only when
  // they all match.
  if (offered == 0 || offered != m_kept.stamp || shown != m_kept.shown || state.shown != m_kept.stateShown ||
      mipmap != m_kept.mipmap)
    return false;
  // The stamp vouches for every value of the state but the camera: its own
  // projection, or the global one, may have been set up anew since.
  SKeptCamera camera;
  ReadKeptCamera(state, camera);
  if (std::memcmp(&camera, &m_kept.camera, sizeof(camera)) != 0)
    return false;
  // Only CG and construction sprites are placed under the stamp; a
  // rectangle detection sprite grows on every update and any other kind
  // places itself anew.
  for (int32_t i = 1; i < kLLPartsSlotCount; ++i) {
    if (!m_slots[i]->KeepsPlacementUnder(offered))
      return false;
  }
  return true;
}

void CLLParts::AdvanceTime(int32_t elapsed) {
  // Slot 0 is skipped here, in DrawSprites and in both texture calls, as it is in Update.
  for (int32_t i = 1; i < kLLPartsSlotCount; ++i)
    m_slots[i]->AdvanceTime(elapsed);
}

void CLLParts::DrawSprites() {
  for (int32_t i = 1; i < kLLPartsSlotCount; ++i)
    m_slots[i]->Draw();
}

void CLLParts::SuspendTextures() {
  for (int32_t i = 1; i < kLLPartsSlotCount; ++i)
    m_slots[i]->SuspendTextures();
}

void CLLParts::ResumeTextures() {
  for (int32_t i = 1; i < kLLPartsSlotCount; ++i)
    m_slots[i]->ResumeTextures();
}

// ===========================================================================
// Data
// ===========================================================================

bool CLLParts::TexturesSuspended() const { return m_component && m_component->IsTextureSuspended(); }

bool CLLParts::Save(fileimage::CFileImageMaker& writer) const {
  // Always writes the byte form of the count (the layout of version 39 on) and all four slots,
  // slot 0 included.
  writer.WriteU8(m_fallback ? 1 : 0);
  writer.WriteU8(kLLPartsSlotCount);
  for (const SpritePtr& slot : m_slots) {
    writer.WriteInt32(slot->GetType());
    // A failing sprite block ends the save at once, leaving what was already written in the
    // writer.
    if (!slot->Save(writer))
      return false;
  }
  return true;
}

bool CLLParts::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  uint8_t fallback = 0;
  if (!reader.ReadU8(fallback))
    return false;
  // Only the byte 1 sets the flag; any other value clears it.
  m_fallback = fallback == 1;
  int32_t count = 0;
  if (version < kLLPartsByteCountVersion) {
    if (!reader.ReadInt32(count))
      return false;
  } else {
    uint8_t byte = 0;
    if (!reader.ReadU8(byte))
      return false;
    count = byte;
  }
  // The count comes from the file and indexes the four slots.
  if (count < 0 || count > kLLPartsSlotCount)
    return false;
  const bool suspended = TexturesSuspended();
  // Slots from count onward keep their current sprites: a count of 2 loads slots 0 and 1 and
  // leaves 2 and 3 unchanged.
  for (int32_t i = 0; i < count; ++i) {
    int32_t type = 0;
    if (!reader.ReadInt32(type))
      return false;
    // The type is set first, so the block is read by a sprite of the saved kind.
    SetSpriteType(type, i);
    if (!m_slots[i]->Load(version, reader, suspended))
      return false;
  }
  return true;
}

bool CLLParts::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteInt(FallbackKey(), m_fallback ? 1 : 0);
  // The fallback line and the state headings go at the caller's indent; each state's type and
  // sprite body go one nest unit deeper.
  const std::string nested = indent + kDumpNestUnit;
  CDumpWriter inner(nested, out);
  bool result = true;
  for (int32_t state = 1; state < kLLPartsSlotCount; ++state) {
    const CSprite& sprite = *m_slots[state].Get();
    writer.WriteLine(StateName(state));
    inner.WriteLine(TypeKey() + " = " + DumpQuotedText(GetPartsTypeName(sprite.GetType())));
    result = sprite.Dump(nested, out);
    if (!result)
      return false;
  }
  return result;
}

int32_t CLLParts::ReadPartsType(const common::CEXTreeReader& tree, const std::string& key,
                                int32_t partsVersion) const {
  if (partsVersion > 3)
    return FindPartsTypeCode(tree.GetString(key, std::string()));
  const int32_t old = tree.GetInt(key, 0);
  // At parts version 3 or lower the key holds a number: a value below 10 is kept, and from 10 on
  // it moves up by 6, so 10 gives 16 and 12 gives 18.
  return old < 10 ? old : old + 6;
}

bool CLLParts::ReadEX(int32_t spriteVersion, int32_t partsVersion, const common::CEXTreeReader& tree) {
  // A missing key reads as 0, so the flag is cleared, as for any value but 1.
  m_fallback = tree.GetInt(FallbackKey(), 0) == 1;
  const bool suspended = TexturesSuspended();
  bool result = true;
  for (int32_t state = 1; state < kLLPartsSlotCount; ++state) {
    const std::string& name = StateName(state);
    // Each state's type comes from the key path of the state name, a dot and the type key, and its
    // sprite's values from the state's own node; the first failure stops the loop.
    SetSpriteType(ReadPartsType(tree, name + "." + TypeKey(), partsVersion), state);
    result = m_slots[state]->ReadEX(spriteVersion, common::CEXTreeReader(tree.GetNode(name)), suspended);
    if (!result)
      return false;
  }
  return result;
}

}  // namespace partsengine
