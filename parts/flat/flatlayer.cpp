/*
 * Runs a timeline's layers frame by frame. At Bind, a graphic layer works out what its source name
 * refers to and makes an image drawer, a nested player or an emitter for it. Update folds the
 * frame's keys onto the parent's drawing state and forwards the result, recreating a nested player
 * or emitter that an earlier keyless frame destroyed. The layer keeps its own suspend flag so that
 * objects made later start in the same texture state. Script and sound layers look up the key of
 * an exact frame and act only when it differs from the key reached last.
 */
#include "parts/flat/flatlayer.h"

#include "parts/flat/flatemitter.h"
#include "parts/flat/flatformat.h"
#include "parts/flat/flatimagedrawer.h"
#include "parts/flat/flatnamepairs.h"
#include "parts/flat/flatplayer.h"

namespace partsengine {

// Fills every draw parameter from the key and applies them together with the key's position and
// horizontal scale. Texture addressing is always 0 and shown is always set to 1.
void ApplyFlatKey(SPartsDrawState& state, const CFlatKeyDataGraphic& key) {
  SPartsDrawParams params;
  params.scaleY = key.ScaleY;
  params.surfaceArea = common::CRect(key.AreaX, key.AreaY, key.AreaWidth, key.AreaHeight);
  params.rotationX = key.RotateX;
  params.rotationY = key.RotateY;
  params.rotationZ = key.RotateZ;
  params.originX = key.OriginX;
  params.originY = key.OriginY;
  params.originMode = key.Anchor;
  params.flipHorizontal = key.ReverseX ? 1 : 0;
  params.flipVertical = key.ReverseY ? 1 : 0;
  params.addColor[0] = key.AddR;
  params.addColor[1] = key.AddG;
  params.addColor[2] = key.AddB;
  params.multiplyColor[0] = key.MulR;
  params.multiplyColor[1] = key.MulG;
  params.multiplyColor[2] = key.MulB;
  params.drawFilter = key.DrawMode;
  params.textureFiltering = key.Filter;
  params.textureAddressing = 0;
  params.alpha = key.Alpha;
  params.shown = 1;
  state.Apply(key.X, key.Y, key.ScaleX, params);
}

// ===========================================================================
// CFlatLayer
// ===========================================================================

CFlatLayer::CFlatLayer(CFlatPlayer* player, const CFlatNamePairs* namePairs)
    : m_namePairs(namePairs), m_player(player) {}

CFlatLayer::~CFlatLayer() = default;

void CFlatLayer::Reset() {
  m_frame = -1;
  m_isImage = m_isTimeLine = m_isEmitter = false;
  m_drawer.reset();
  m_childPlayer.reset();
  m_emitter.reset();
  m_layerData.reset();
  m_data.reset();
}

void CFlatLayer::Bind(std::shared_ptr<CFlatData> data, std::shared_ptr<CFlatLayerData> layerData) {
  // Null data or null layer data leaves the current binding untouched instead of clearing it.
  if (!data || !layerData)
    return;
  Reset();
  m_data = std::move(data);
  m_layerData = std::move(layerData);
  const std::string& name = m_layerData->SourceName;
  // The checks run in this order, so a name that is both an image and a timeline binds as an
  // image.
  if (m_data->HasImage(name)) {
    m_isImage = true;
    m_drawer = std::make_unique<CFlatImageDrawer>(m_namePairs);
    // Suspended before Bind, so the drawer is already in the layer's texture state when it makes
    // its images.
    if (m_texturesSuspended)
      m_drawer->SuspendTextures();
    m_drawer->Bind(0, kFlatPlaySingle, m_data, name);
  } else if (m_data->HasStopMotion(name)) {
    // The layer is flagged as an image even when the stop motion cannot be fetched; with no
    // drawer, Update then returns on keyed frames and nothing is drawn.
    m_isImage = true;
    if (std::shared_ptr<CFlatStopMotionData> motion = m_data->GetStopMotion(name)) {
      m_drawer = std::make_unique<CFlatImageDrawer>(m_namePairs);
      if (m_texturesSuspended)
        m_drawer->SuspendTextures();
      m_drawer->Bind(motion->FramesPerImage, motion->PlayMode, m_data, motion->ImageName);
    }
  } else if (m_data->HasTimeLine(name)) {
    m_isTimeLine = true;
    MakeChildPlayer();
  } else if (m_data->HasEmitter(name)) {
    m_isEmitter = true;
    MakeEmitter();
  }
}

void CFlatLayer::MakeChildPlayer() {
  // Nested too deep (a timeline that shows itself): this layer shows nothing.
  if (m_player->GetDepth() + 1 > kFlatMaxNesting)
    return;
  // The child gets no playback of its own and this layer as its parent, which is the link
  // CollectTransformChain climbs back up; depth grows by one per level.
  m_childPlayer = std::make_unique<CFlatPlayer>(nullptr, this, m_namePairs, m_player->GetTree(),
                                                m_player->GetDepth() + 1);
  if (m_texturesSuspended)
    m_childPlayer->SuspendTextures();
  m_childPlayer->Bind(m_data, m_data->GetTimeLine(m_layerData->SourceName));
}

void CFlatLayer::MakeEmitter() {
  m_emitter = std::make_unique<CFlatEmitter>(this, m_namePairs);
  if (m_texturesSuspended)
    m_emitter->SuspendTextures();
  m_emitter->Bind(m_data, m_data->GetEmitter(m_layerData->SourceName));
}

bool CFlatLayer::KeysAt(int32_t frame, std::span<const CFlatKeyDataGraphic>& keys) const {
  if (!m_layerData || m_layerData->Type != kFlatLayerGraphic)
    return false;
  // Computed in 64 bits so frame minus start cannot overflow. With StartFrame 10, frame 12 reads
  // list 2 and frame 9 answers false.
  const int64_t index = int64_t{frame} - m_layerData->StartFrame;
  if (index < 0 || index >= static_cast<int64_t>(m_layerData->GraphicKeys.size()))
    return false;
  keys = m_layerData->GraphicKeys[static_cast<size_t>(index)];
  return true;
}

bool CFlatLayer::HasKeysAt(int32_t frame) const {
  std::span<const CFlatKeyDataGraphic> keys;
  return KeysAt(frame, keys) && !keys.empty();
}

float CFlatLayer::KeyXAt(int32_t frame) const {
  std::span<const CFlatKeyDataGraphic> keys;
  return KeysAt(frame, keys) && !keys.empty() ? keys.back().X : 0.0f;
}

float CFlatLayer::KeyYAt(int32_t frame) const {
  std::span<const CFlatKeyDataGraphic> keys;
  return KeysAt(frame, keys) && !keys.empty() ? keys.back().Y : 0.0f;
}

void CFlatLayer::Update(int32_t frame, bool sound, bool step, const SPartsDrawState& state, bool draw) {
  if (!m_data || !m_layerData)
    return;
  // Stored before any check, so CollectTransformChain reads the frame last handed in even when
  // that frame had no keys.
  m_frame = frame;
  std::span<const CFlatKeyDataGraphic> keys;
  if (m_enabled && KeysAt(frame, keys) && !keys.empty()) {
    // An image shows only on drawn steps: a step the display skipped
    // composes nothing for it.
    if (m_isImage && (!m_drawer || !draw))
      return;
    // Each key applies on top of the previous one, in a copy of the parent's state.
    SPartsDrawState keyed = state;
    for (const CFlatKeyDataGraphic& key : keys)
      ApplyFlatKey(keyed, key);
    if (m_isImage) {
      // The drawer counts frames from the layer's start: with StartFrame 10, timeline frame 13 is
      // drawer frame 3.
      m_drawer->Update(static_cast<int32_t>(int64_t{frame} - m_layerData->StartFrame), keyed);
      return;
    }
    if (m_isTimeLine) {
      // Recreated here because a keyless frame destroyed it, so the new player begins its timeline
      // again.
      if (!m_childPlayer)
        MakeChildPlayer();
      if (m_childPlayer) {
        // Only a step advances the nested timeline and passes the sound flag on; other calls
        // refresh it with the keyed state.
        if (step)
          m_childPlayer->StepOnce(sound, keyed, draw);
        else
          m_childPlayer->Refresh(keyed);
      }
      return;
    }
    if (m_isEmitter) {
      // MakeEmitter always creates the emitter, so the call below needs no null check.
      if (!m_emitter)
        MakeEmitter();
      m_emitter->Update(frame, keyed, draw);
    }
    return;
  }
  // Reached on a keyless frame or with the layer disabled. Images only hide and keep their drawer,
  // while a nested player or emitter is destroyed so it restarts on the next keyed frame.
  if (m_drawer)
    m_drawer->SetVisible(false);
  m_childPlayer.reset();
  m_emitter.reset();
}

void CFlatLayer::Draw() {
  // Dispatch follows the kind chosen at Bind, not which objects happen to exist.
  if (m_isImage) {
    if (m_drawer)
      m_drawer->Draw();
  } else if (m_isTimeLine) {
    if (m_childPlayer)
      m_childPlayer->Draw();
  } else if (m_isEmitter && m_emitter) {
    m_emitter->Draw();
  }
}

bool CFlatLayer::HitTest(int32_t x, int32_t y, bool pixelTest) {
  // Drawer first, then nested player, then emitter; the first hit ends the search.
  if (m_drawer && m_drawer->HitTest(x, y, pixelTest))
    return true;
  if (m_childPlayer && m_childPlayer->HitTest(x, y, pixelTest))
    return true;
  return m_emitter && m_emitter->HitTest(x, y, pixelTest);
}

bool CFlatLayer::HasSprite() const {
  // A drawer answers from its image count alone, whether or not any image is visible.
  if (m_drawer)
    return m_drawer->HasImages();
  if (m_childPlayer)
    return m_childPlayer->HasSprite();
  return m_emitter && m_emitter->HasSprite();
}

void CFlatLayer::CollectSprites(EngineSpriteList& list) const {
  if (m_drawer)
    m_drawer->CollectSprites(list);
  if (m_childPlayer)
    m_childPlayer->CollectSprites(list);
  if (m_emitter)
    m_emitter->CollectSprites(list);
}

void CFlatLayer::ReloadImage(const std::string& name) {
  if (m_isImage) {
    if (m_drawer)
      m_drawer->ReloadImage(name);
  } else if (m_isTimeLine) {
    if (m_childPlayer)
      m_childPlayer->ReloadImage(name);
  } else if (m_isEmitter && m_emitter) {
    m_emitter->ReloadImage(name);
  }
}

void CFlatLayer::ReloadSound(const std::string& name) {
  if (m_childPlayer)
    m_childPlayer->ReloadSound(name);
}

void CFlatLayer::SuspendTextures() {
  // The flag outlives the objects, so ones made later by Bind or Update start suspended too.
  m_texturesSuspended = true;
  if (m_drawer)
    m_drawer->SuspendTextures();
  if (m_childPlayer)
    m_childPlayer->SuspendTextures();
  if (m_emitter)
    m_emitter->SuspendTextures();
}

void CFlatLayer::ResumeTextures() {
  m_texturesSuspended = false;
  if (m_drawer)
    m_drawer->ResumeTextures();
  if (m_childPlayer)
    m_childPlayer->ResumeTextures();
  if (m_emitter)
    m_emitter->ResumeTextures();
}

void CFlatLayer::CollectTransformChain(FlatTransformChain& chain) const {
  const CFlatLayer* layer = this;
  // Bounded by the nesting limit: every level is a nested player's parent.
  while (layer != nullptr) {
    std::span<const CFlatKeyDataGraphic> keys;
    // Each layer's stored frame is used, so a layer on a keyless frame adds no entries but the
    // walk still climbs past it.
    if (layer->KeysAt(layer->m_frame, keys)) {
      for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        SFlatTransformEntry entry;
        entry.ReverseX = key->ReverseX ? 1 : 0;
        entry.ReverseY = key->ReverseY ? 1 : 0;
        entry.OriginX = key->OriginX;
        entry.OriginY = key->OriginY;
        entry.X = key->X;
        entry.Y = key->Y;
        entry.ScaleX = key->ScaleX;
        entry.ScaleY = key->ScaleY;
        entry.RotateX = key->RotateX;
        entry.RotateY = key->RotateY;
        entry.RotateZ = key->RotateZ;
        chain.push_back(entry);
      }
    }
    const CFlatPlayer* player = layer->m_player;
    if (player == nullptr)
      return;
    // A player with a playback is the top of the flat tree: the parts link adds its own levels and
    // the walk ends. Otherwise the walk climbs to the layer that owns this nested player.
    if (CFlatPlayback* playback = player->GetPlayback()) {
      if (const IFlatPartsLink* link = playback->GetPartsLink())
        link->CollectTransformChain(chain);
      return;
    }
    layer = player->GetParentLayer();
  }
}

// ===========================================================================
// CFlatScriptLayer
// ===========================================================================

void CFlatScriptLayer::Reset() {
  m_currentKey = nullptr;
  m_layerData.reset();
  m_data.reset();
}

void CFlatScriptLayer::Bind(std::shared_ptr<CFlatData> data, std::shared_ptr<CFlatLayerData> layerData) {
  if (!data || !layerData)
    return;
  Reset();
  m_data = std::move(data);
  m_layerData = std::move(layerData);
}

// A frame without a key clears the current key, so returning to that key later fires it again.
// With a stop key at frame 5, evaluating frames 5, 5, 6, 5 fires at the first and the last only.
void CFlatScriptLayer::Check(int32_t& frame, bool& jump, bool& stop) {
  jump = false;
  stop = false;
  if (!m_data || !m_layerData || !m_enabled)
    return;
  auto found = m_layerData->ScriptKeys.find(frame);
  const CFlatKeyDataScript* key = found == m_layerData->ScriptKeys.end() ? nullptr : found->second.get();
  if (key == nullptr) {
    m_currentKey = nullptr;
    return;
  }
  if (key == m_currentKey)
    return;
  m_currentKey = key;
  // A JumpFrame of -1 means no jump; otherwise the jump frame is written back for the caller to
  // move to.
  if (key->JumpFrame != -1) {
    jump = true;
    frame = key->JumpFrame;
  } else {
    stop = key->Stop;
  }
}

// ===========================================================================
// CFlatSoundLayer
// ===========================================================================

void CFlatSoundLayer::Reset() {
  m_currentKey = nullptr;
  m_sound.Release();
  m_layerData.reset();
  m_data.reset();
}

void CFlatSoundLayer::Bind(std::shared_ptr<CFlatData> data, std::shared_ptr<CFlatLayerData> layerData) {
  if (!data || !layerData)
    return;
  Reset();
  m_data = std::move(data);
  m_layerData = std::move(layerData);
  ChooseSound();
}

void CFlatSoundLayer::ChooseSound() {
  m_sound.Release();
  const std::string& name = m_layerData->SourceName;
  // Without sound bytes for the name, the layer stays silent even when a name pair has a sound for
  // it.
  common::CInterfacePtr<IMemory> bytes = m_data->GetSound(name);
  if (bytes.IsNull())
    return;
  if (m_namePairs != nullptr) {
    // A name pair's sound object takes precedence over a sound made from the bytes.
    common::CInterfacePtr<ISound> pair = m_namePairs->GetSoundObject(name);
    if (pair.IsNotNull()) {
      m_sound = pair;
      return;
    }
  }
  m_sound = CreateFlatMemorySound(bytes.Get());
}

void CFlatSoundLayer::Update(int32_t frame, bool play) {
  if (!m_data || !m_layerData || !m_enabled)
    return;
  auto found = m_layerData->SoundKeys.find(frame);
  const CFlatKeyDataSound* key = found == m_layerData->SoundKeys.end() ? nullptr : found->second.get();
  // Nulls compare equal too. Leaving a key sets the current key to null, and a key reached while
  // play is off becomes current, so it stays silent when that frame is evaluated again.
  if (key == m_currentKey)
    return;
  m_currentKey = key;
  if (key != nullptr && play && m_sound.IsNotNull())
    m_sound->Play();
}

void CFlatSoundLayer::ReloadSound(const std::string& name) {
  // Only a layer whose source is the reloaded name picks its sound again.
  if (m_data && m_layerData && m_layerData->SourceName == name)
    ChooseSound();
}

}  // namespace partsengine
