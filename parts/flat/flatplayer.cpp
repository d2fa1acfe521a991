/*
 * Plays a flat animation. CFlatPlayback turns elapsed milliseconds into a target frame of the root
 * timeline and decides on each Tick how many frames its root CFlatPlayer steps, silently or drawn.
 * CFlatPlayer advances one timeline by running its script keys, then its sound keys, then updating
 * its graphic layers; a script key may request a jump, followed within the same step, or a stop.
 * CVisitedFrames ends a step when a frame comes round again, so jump loops terminate. Graphic
 * layers are counted in a shared SFlatTree, which caps how many are built and scales how many
 * silent steps a tick may run.
 */
#include "parts/flat/flatplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "parts/flat/flatformat.h"
#include "parts/flat/flatlayer.h"
#include "parts/flat/flatnamepairs.h"

namespace partsengine {

namespace {

// 180/π, for turning the atan2 result into degrees.
constexpr float kFlatRadiansToDegrees = 57.295776f;
// Single-precision epsilon: projections whose float fields differ by no more than this count as
// equal.
constexpr float kFlatProjectionTolerance = 1.1920929e-7f;
// Projection used until SetData sets one from the data.
constexpr int32_t kDefaultViewWidth = 1024;
constexpr int32_t kDefaultViewHeight = 768;
constexpr float kDefaultViewAngle = 30.0f;

int32_t SaturateInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Width and height must match exactly; near, far and angle only within the tolerance.
bool SameProjection(const CProjection& a, const CProjection& b) {
  return a.width == b.width && a.height == b.height && std::fabs(a.nearZ - b.nearZ) <= kFlatProjectionTolerance &&
         std::fabs(a.farZ - b.farZ) <= kFlatProjectionTolerance && std::fabs(a.angle - b.angle) <= kFlatProjectionTolerance;
}

}  // namespace

// ===========================================================================
// CVisitedFrames
// ===========================================================================

bool CVisitedFrames::Add(int64_t frame) {
  // While the set is empty, frames sit in a short list searched linearly; the first frame past
  // kListed copies the list into the set, and from then on only the set is consulted. Returns
  // false for a frame already visited.
  if (m_set.empty()) {
    if (std::find(m_list.begin(), m_list.end(), frame) != m_list.end())
      return false;
    if (m_list.size() < kListed) {
      m_list.push_back(frame);
      return true;
    }
    // A long jump chain: look frames up by hash from here on.
    m_set.insert(m_list.begin(), m_list.end());
  }
  return m_set.insert(frame).second;
}

// Both forms are emptied, so the next Add starts in list mode again.
void CVisitedFrames::Clear() {
  m_list.clear();
  if (!m_set.empty())
    m_set.clear();
}

// ===========================================================================
// CFlatPlayer
// ===========================================================================

CFlatPlayer::CFlatPlayer(CFlatPlayback* playback, CFlatLayer* parentLayer, const CFlatNamePairs* namePairs,
                         SFlatTree* tree, int32_t depth)
    : m_namePairs(namePairs), m_playback(playback), m_parentLayer(parentLayer), m_tree(tree), m_depth(depth) {}

CFlatPlayer::~CFlatPlayer() { Reset(); }

// Leaves the player holding frame 0, so the next Step shows frame 0 instead of advancing to 1.
void CFlatPlayer::Reset() {
  m_currentFrame = 0;
  m_hold = true;
  m_stopped = false;
  m_jumpPending = false;
  m_pendingJump = -1;
  m_scriptLayers.clear();
  m_soundLayers.clear();
  // Gives this player's graphic layers back to the tree count before dropping them, so the cap in
  // Build counts only live layers.
  if (m_tree != nullptr)
    m_tree->layerObjects -= static_cast<int32_t>(m_layers.size());
  m_layers.clear();
  m_timeLine.reset();
  m_data.reset();
}

void CFlatPlayer::Bind(std::shared_ptr<CFlatData> data, std::shared_ptr<CFlatTimeLineData> timeLine) {
  // Null data or timeline leaves the current binding untouched.
  if (!data || !timeLine)
    return;
  Reset();
  m_data = std::move(data);
  m_timeLine = std::move(timeLine);
  Build();
}

void CFlatPlayer::Build() {
  for (const std::shared_ptr<CFlatLayerData>& layerData : m_timeLine->Layers) {
    switch (layerData->Type) {
      case kFlatLayerGraphic: {
        if (m_tree != nullptr) {
          // Graphic layers past kFlatMaxLayerObjects in the tree are skipped, not built; script
          // and sound layers are never counted.
          if (m_tree->layerObjects >= kFlatMaxLayerObjects)
            break;
          ++m_tree->layerObjects;
        }
        auto layer = std::make_unique<CFlatLayer>(this, m_namePairs);
        // Set before Bind, so binding already sees whether textures are suspended.
        layer->SetTexturesSuspended(m_texturesSuspended);
        m_layers.push_back(std::move(layer));
        m_layers.back()->Bind(m_data, layerData);
        break;
      }
      case kFlatLayerScript: {
        auto layer = std::make_unique<CFlatScriptLayer>();
        layer->Bind(m_data, layerData);
        m_scriptLayers.push_back(std::move(layer));
        break;
      }
      case kFlatLayerSound: {
        auto layer = std::make_unique<CFlatSoundLayer>(m_namePairs);
        layer->Bind(m_data, layerData);
        m_soundLayers.push_back(std::move(layer));
        break;
      }
      // Layers of any other type are ignored.
      default:
        break;
    }
  }
}

// Moves one frame: the current frame again when holding or stopped, otherwise the next; a pending
// jump overrides both. The loop repeats only when the new frame's script keys request a jump, and
// then that frame's sounds and layers are skipped. Example: at frame 4, not holding, a key on 5
// jumps to 2: visited gets 5, then 2, and frame 2's layers update. A frame already in visited ends
// the step with nothing updated.
void CFlatPlayer::Step(bool sound, CVisitedFrames& visited, bool skipKeys, const SPartsDrawState& state, bool draw) {
  if (!m_data || !m_timeLine)
    return;
  for (;;) {
    int64_t next = int64_t{m_currentFrame} + (m_stopped || m_hold ? 0 : 1);
    if (m_jumpPending) {
      next = m_pendingJump;
      m_jumpPending = false;
      m_pendingJump = -1;
    }
    if (!visited.Add(next))
      return;
    m_hold = false;
    // Clamped to 0..LastFrame after the visited check, which uses the unclamped value: with
    // LastFrame 99, a jump to 120 adds 120 and lands on 99.
    m_currentFrame = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(next, m_timeLine->LastFrame), 0));
    // skipKeys suppresses both script and sound keys, so no jump or stop can arise from this step.
    if (!skipKeys)
      RunScriptKeys(m_currentFrame);
    if (m_jumpPending)
      continue;
    // Sound keys play only while the parts are shown.
    if (sound && !skipKeys)
      RunSoundKeys(m_currentFrame, state.shown != 0);
    UpdateLayers(m_currentFrame, sound, true, state, draw);
    return;
  }
}

void CFlatPlayer::StepOnce(bool sound, const SPartsDrawState& state, bool draw) {
  // A fresh chain each call, so only frames revisited within this one step end it.
  m_visited.Clear();
  Step(sound, m_visited, false, state, draw);
}

// Reruns the current frame without advancing, following jumps as Step does; layers get step false
// and are always drawn.
void CFlatPlayer::Refresh(CVisitedFrames& visited, const SPartsDrawState& state) {
  if (!m_data || !m_timeLine)
    return;
  for (;;) {
    int32_t frame = m_currentFrame;
    if (m_jumpPending) {
      frame = m_pendingJump;
      m_jumpPending = false;
      m_pendingJump = -1;
    }
    if (!visited.Add(frame))
      return;
    RunScriptKeys(frame);
    if (m_jumpPending)
      continue;
    RunSoundKeys(frame, state.shown != 0);
    UpdateLayers(frame, true, false, state, true);
    return;
  }
}

void CFlatPlayer::Refresh(const SPartsDrawState& state) {
  m_visited.Clear();
  Refresh(m_visited, state);
}

// A stop set by an earlier key makes this do nothing until SeekFrame or Reset clears it.
void CFlatPlayer::RunScriptKeys(int32_t frame) {
  if (m_stopped)
    return;
  for (const std::unique_ptr<CFlatScriptLayer>& layer : m_scriptLayers) {
    int32_t target = frame;
    bool jump = false;
    bool stop = false;
    // target starts at the frame and the layer may change it. With several jumping layers the last
    // one's target wins; a layer that jumps does not also stop, and later layers are still checked
    // after a stop.
    layer->Check(target, jump, stop);
    if (jump) {
      m_jumpPending = true;
      m_pendingJump = target;
    } else if (stop) {
      m_stopped = true;
    }
  }
}

void CFlatPlayer::RunSoundKeys(int32_t frame, bool play) {
  if (m_stopped)
    return;
  for (const std::unique_ptr<CFlatSoundLayer>& layer : m_soundLayers)
    layer->Update(frame, play);
}

// Layers update and draw from the back of the list to the front, while HitTest asks them front to
// back.
void CFlatPlayer::UpdateLayers(int32_t frame, bool sound, bool step, const SPartsDrawState& state, bool draw) {
  for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer)
    (*layer)->Update(frame, sound, step, state, draw);
}

// Moves without running keys: it holds so the next Step shows this frame, clears a stop, and
// clamps to the root timeline's last frame; with no root timeline the clamp gives 0.
void CFlatPlayer::SeekFrame(int32_t frame) {
  if (!m_data)
    return;
  m_hold = true;
  m_stopped = false;
  const int32_t last = m_data->RootTimeLine ? m_data->RootTimeLine->LastFrame : -1;
  m_currentFrame = std::max(std::min(frame, last), 0);
}

void CFlatPlayer::Restart() {
  // Copies are taken because Bind calls Reset, which drops m_data and m_timeLine, before
  // rebuilding every layer from frame 0.
  std::shared_ptr<CFlatData> data = m_data;
  std::shared_ptr<CFlatTimeLineData> timeLine = m_timeLine;
  Bind(std::move(data), std::move(timeLine));
}

void CFlatPlayer::Draw() {
  for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer)
    (*layer)->Draw();
}

bool CFlatPlayer::HitTest(int32_t x, int32_t y, bool pixelTest) {
  for (const std::unique_ptr<CFlatLayer>& layer : m_layers)
    if (layer->HitTest(x, y, pixelTest))
      return true;
  return false;
}

bool CFlatPlayer::HasSprite() const {
  for (const std::unique_ptr<CFlatLayer>& layer : m_layers)
    if (layer->HasSprite())
      return true;
  return false;
}

void CFlatPlayer::CollectSprites(EngineSpriteList& list) const {
  for (const std::unique_ptr<CFlatLayer>& layer : m_layers)
    layer->CollectSprites(list);
}

void CFlatPlayer::SuspendTextures() {
  m_texturesSuspended = true;
  for (const std::unique_ptr<CFlatLayer>& layer : m_layers)
    layer->SuspendTextures();
}

void CFlatPlayer::ResumeTextures() {
  m_texturesSuspended = false;
  for (const std::unique_ptr<CFlatLayer>& layer : m_layers)
    layer->ResumeTextures();
}

// Applies to every layer of that name in all three lists.
void CFlatPlayer::SetLayerEnabled(const std::string& name, bool enabled) {
  for (const auto& layer : m_soundLayers)
    if (layer->GetLayerData() && layer->GetLayerData()->Name == name)
      layer->SetEnabled(enabled);
  for (const auto& layer : m_scriptLayers)
    if (layer->GetLayerData() && layer->GetLayerData()->Name == name)
      layer->SetEnabled(enabled);
  for (const auto& layer : m_layers)
    if (layer->GetLayerData() && layer->GetLayerData()->Name == name)
      layer->SetEnabled(enabled);
}

// True if any layer of that name, in any list, is enabled.
bool CFlatPlayer::IsLayerEnabled(const std::string& name) const {
  for (const auto& layer : m_soundLayers)
    if (layer->GetLayerData() && layer->GetLayerData()->Name == name && layer->IsEnabled())
      return true;
  for (const auto& layer : m_scriptLayers)
    if (layer->GetLayerData() && layer->GetLayerData()->Name == name && layer->IsEnabled())
      return true;
  for (const auto& layer : m_layers)
    if (layer->GetLayerData() && layer->GetLayerData()->Name == name && layer->IsEnabled())
      return true;
  return false;
}

void CFlatPlayer::ReloadImage(const std::string& name) {
  for (const std::unique_ptr<CFlatLayer>& layer : m_layers)
    layer->ReloadImage(name);
}

void CFlatPlayer::ReloadSound(const std::string& name) {
  for (const std::unique_ptr<CFlatSoundLayer>& layer : m_soundLayers)
    layer->ReloadSound(name);
  for (const std::unique_ptr<CFlatLayer>& layer : m_layers)
    layer->ReloadSound(name);
}

// ===========================================================================
// CFlatPlayback
// ===========================================================================

CFlatPlayback::CFlatPlayback(const CFlatNamePairs* namePairs, const IFlatPartsLink* partsLink)
    : m_namePairs(namePairs), m_partsLink(partsLink) {
  m_projection.Setup(kDefaultViewWidth, kDefaultViewHeight, kDefaultViewAngle);
}

// Runs before any member is destroyed, so the root player's Reset still finds m_tree alive.
CFlatPlayback::~CFlatPlayback() { m_rootPlayer.reset(); }

// m_stepPending starts true: the first Tick steps once regardless of the clock, and Advance
// ignores time until then.
void CFlatPlayback::Reset() {
  m_forwardSeekFrames = 0;
  m_seekStepsLeft = 0;
  m_paused = false;
  m_forwardSeekPending = false;
  m_stepPending = true;
  m_elapsed = 0;
  m_lastTarget = 0;
  m_rootPlayer.reset();
  m_data.reset();
}

void CFlatPlayback::SetData(std::shared_ptr<CFlatData> data) {
  // Null data, or the data already playing, changes nothing.
  if (!data || data == m_data)
    return;
  Reset();
  m_data = std::move(data);
  // Full horizontal view angle in degrees from half the view width over the camera distance: a
  // width of 2 m at 1 m gives 2·atan2(1, 1) = 90 degrees.
  const float angle = 2.0f * std::atan2(m_data->ViewWidthInMetres * 0.5f, m_data->CameraDistance) * kFlatRadiansToDegrees;
  m_projection.Setup(m_data->ViewWidth, m_data->ViewHeight, angle);
  m_rootPlayer = std::make_unique<CFlatPlayer>(this, nullptr, m_namePairs, &m_tree, 0);
  // Suspending before Bind lets Build pass the state to each layer as it is made.
  if (m_texturesSuspended)
    m_rootPlayer->SuspendTextures();
  m_rootPlayer->Bind(m_data, m_data->RootTimeLine);
}

void CFlatPlayback::Advance(int32_t milliseconds) {
  if (m_stepPending)
    return;
  // Without name pairs time runs at rate 1.
  const float rate = m_namePairs != nullptr ? m_namePairs->PlaybackRate : 1.0f;
  // Truncated toward zero; a product past the int32 ends (an infinity
  // included) saturates, a NaN gives nothing.
  const float product = static_cast<float>(milliseconds) * rate;
  int32_t scaled = 0;
  if (product >= 2147483648.0f)
    scaled = std::numeric_limits<int32_t>::max();
  else if (product <= -2147483648.0f)
    scaled = std::numeric_limits<int32_t>::min();
  else if (!std::isnan(product))
    scaled = static_cast<int32_t>(product);
  // Elapsed saturates at the int32 ends instead of wrapping; a negative rate or time lowers it.
  m_elapsed = SaturateInt32(int64_t{m_elapsed} + scaled);
}

// Frames that may be stepped undrawn in one call: the step cap less one for the drawn step, or the
// update budget divided over the tree's layer objects, whichever is smaller; with no layers the
// divisor is 1.
int64_t CFlatPlayback::SilentStepLimit(bool load) const {
  const int64_t objects = std::max<int64_t>(m_tree.layerObjects, 1);
  if (load)
    return std::min<int64_t>(kFlatMaxLoadSteps - 1, kFlatMaxLoadLayerUpdates / objects);
  return std::min<int64_t>(kFlatMaxStepsPerTick - 1, kFlatMaxLayerUpdatesPerTick / objects);
}

// The request capped at the frames left to the last frame, but at least 1: current 10, last 30, a
// request of 50 gives 20.
int32_t CFlatPlayback::SeekSteps(int32_t frames) const {
  const int32_t last = m_data && m_data->RootTimeLine ? m_data->RootTimeLine->LastFrame : -1;
  const int64_t room = int64_t{last} - m_rootPlayer->GetCurrentFrame();
  return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(frames, room)));
}

// Runs all but one of the remaining steps silently (keys skipped, nothing drawn), capped per call;
// once at most one remains, the last step runs with keys, sound and drawing. If SilentStepLimit
// gives 7 and 20 remain, this call runs 7 and leaves 13.
void CFlatPlayback::ContinueSeek() {
  // A seek lands on its frame: a frame held for showing is passed by too.
  CFlatPlayer& player = *m_rootPlayer;
  player.ClearHold();
  CVisitedFrames visited;
  const int64_t silent = std::min<int64_t>(int64_t{m_seekStepsLeft} - 1, SilentStepLimit(true));
  for (int64_t i = 0; i < silent; ++i) {
    // Each silent step is its own chain, so frames reached by earlier steps do not stop it.
    visited.Clear();
    player.Step(true, visited, true, m_drawState, false);
  }
  m_seekStepsLeft -= static_cast<int32_t>(silent);
  if (m_seekStepsLeft > 1)
    return;
  m_seekStepsLeft = 0;
  player.StepOnce(true, m_drawState, true);
}

void CFlatPlayback::Tick() {
  if (!m_rootPlayer || !m_data)
    return;
  // Target frame of the clock: at FrameRate 30 a frame lasts 33.3 ms, so 1000 ms elapsed gives 30.
  const float frameMilliseconds = 1000.0f / static_cast<float>(m_data->FrameRate);
  const int32_t target = FloatToIntSaturated(static_cast<float>(m_elapsed) / frameMilliseconds);
  // The clock frame this tick's steps reach: the target, unless the step
  // bound leaves some owed to the next ticks.
  int32_t reached = target;
  CFlatPlayer& player = *m_rootPlayer;
  // A new forward seek of at least one frame starts stepping now and clears any step owed.
  if (m_forwardSeekPending && m_forwardSeekFrames >= 1) {
    m_seekStepsLeft = SeekSteps(m_forwardSeekFrames);
    ContinueSeek();
    m_stepPending = false;
  } else if (m_forwardSeekPending) {
    player.Refresh(m_drawState);
    m_stepPending = false;
  } else if (m_seekStepsLeft > 0) {
    ContinueSeek();
  } else if (m_stepPending) {
    m_stepPending = false;
    player.StepOnce(true, m_drawState, true);
  } else if (m_paused || target == m_lastTarget) {
    player.Refresh(m_drawState);
  } else {
    // Frames behind are stepped silently before the drawn one: last target 10 and target 15 give 4
    // silent steps then 1 drawn. If only 2 silent steps are allowed, reached is 13, so the next
    // tick steps the rest.
    if (int64_t{m_lastTarget} < int64_t{target} - 1) {
      const int64_t behind = int64_t{target} - 1 - m_lastTarget;
      const int64_t silent = std::min<int64_t>(behind, SilentStepLimit());
      for (int64_t i = 0; i < silent; ++i)
        player.StepOnce(true, m_drawState, false);
      if (silent < behind)
        reached = static_cast<int32_t>(int64_t{m_lastTarget} + silent + 1);
    }
    player.StepOnce(true, m_drawState, true);
  }
  // Any seek request is consumed by this tick whichever branch ran.
  m_forwardSeekPending = false;
  m_forwardSeekFrames = 0;
  m_lastTarget = reached;
}

bool CFlatPlayback::Seek(int32_t frame) {
  if (!m_rootPlayer)
    return false;
  CFlatPlayer& player = *m_rootPlayer;
  const int32_t current = player.GetCurrentFrame();
  // A new seek replaces one still under way.
  m_seekStepsLeft = 0;
  // Backward seeks jump directly and owe one step, which also pauses Advance; forward seeks are
  // stepped frame by frame on later ticks.
  if (frame < current) {
    player.SeekFrame(frame);
    m_stepPending = true;
  } else {
    player.ClearStop();
    m_forwardSeekPending = true;
    // Saturates so a huge distance cannot overflow int32.
    m_forwardSeekFrames = SaturateInt32(int64_t{frame} - current);
  }
  return true;
}

bool CFlatPlayback::SeekToEnd() {
  if (!m_rootPlayer || !m_data)
    return false;
  m_seekStepsLeft = 0;
  // Jumps directly without stepping the frames between and without owing a step.
  m_rootPlayer->SeekFrame(m_data->RootTimeLine ? m_data->RootTimeLine->LastFrame : -1);
  return true;
}

void CFlatPlayback::Restart() {
  // The owed step makes the next Tick show frame 0 of the rebuilt player.
  m_stepPending = true;
  m_seekStepsLeft = 0;
  if (m_rootPlayer)
    m_rootPlayer->Restart();
}

bool CFlatPlayback::IsAtEnd() const {
  // Without a player or data playback counts as ended.
  if (!m_rootPlayer || !m_data)
    return true;
  const int32_t last = m_data->RootTimeLine ? m_data->RootTimeLine->LastFrame : -1;
  return m_rootPlayer->GetCurrentFrame() == last;
}

int32_t CFlatPlayback::GetDisplayedFrame() const {
  if (!m_rootPlayer)
    return 0;
  // Includes frames still owed by a seek: frame 10 with 5 seek steps left reports 15.
  return SaturateInt32(int64_t{m_rootPlayer->GetCurrentFrame()} + m_forwardSeekFrames + m_seekStepsLeft);
}

int32_t CFlatPlayback::GetLastFrame() const {
  if (!m_rootPlayer || !m_data || !m_data->RootTimeLine)
    return -1;
  return m_data->RootTimeLine->LastFrame;
}

// Steps silently from the clock frame toward the frame before the last, running script keys with
// sound off, within the load limit, then takes one drawn step.
void CFlatPlayback::LoadFastForward() {
  if (!m_rootPlayer)
    return;
  const int32_t end = m_data && m_data->RootTimeLine ? m_data->RootTimeLine->LastFrame : -1;
  CFlatPlayer& player = *m_rootPlayer;
  CVisitedFrames visited;
  int64_t steps = 0;
  const int64_t limit = SilentStepLimit(true);
  for (int64_t i = m_lastTarget; i < int64_t{end} - 1 && steps < limit; ++i, ++steps) {
    const int32_t before = player.GetCurrentFrame();
    const bool held = player.IsHolding();
    visited.Clear();
    player.Step(false, visited, false, m_drawState, false);
    // A step from a held frame repeats it, so only a non-held step that stops or does not move
    // exactly one frame forward (a jump) ends the run.
    if (!held && (player.IsStopped() || int64_t{player.GetCurrentFrame()} != int64_t{before} + 1))
      break;
  }
  visited.Clear();
  player.Step(false, visited, false, m_drawState, true);
}

void CFlatPlayback::ApplyDrawState(const SPartsDrawState& state) {
  m_drawState = state;
  // Without a projection in the state the global one is compared.
  const CProjection& parts = state.projection ? *state.projection : GetGlobalProjection();
  if (SameProjection(parts, m_projection))
    return;
  // Otherwise the linked parts' transforms are composed from the chain's last entry to its first
  // under this playback's own projection, and the state is redrawn with that; an empty chain
  // leaves a default transform.
  FlatTransformChain chain;
  if (m_partsLink != nullptr)
    m_partsLink->CollectTransformChain(chain);
  SPartsTransform transform;
  for (auto entry = chain.rbegin(); entry != chain.rend(); ++entry)
    transform.Compose(entry->X, entry->Y, m_projection, entry->ScaleX, entry->ScaleY, entry->RotateX, entry->RotateY,
                      entry->RotateZ, entry->OriginX, entry->OriginY, entry->ReverseX != 0, entry->ReverseY != 0);
  m_drawState.SetProjection(m_projection);
  m_drawState.transform = transform;
}

void CFlatPlayback::Draw() {
  if (m_rootPlayer)
    m_rootPlayer->Draw();
}

bool CFlatPlayback::HitTest(int32_t x, int32_t y, bool pixelTest) {
  if (!m_rootPlayer)
    return false;
  // Refreshes first so the layers answer for the current frame and the latest draw state.
  m_rootPlayer->Refresh(m_drawState);
  return m_rootPlayer->HitTest(x, y, pixelTest);
}

bool CFlatPlayback::HasSprite() const { return m_rootPlayer && m_rootPlayer->HasSprite(); }

void CFlatPlayback::CollectSprites(EngineSpriteList& list) const {
  if (m_rootPlayer)
    m_rootPlayer->CollectSprites(list);
}

void CFlatPlayback::SuspendTextures() {
  // The flag is kept so a root player built later by SetData starts suspended.
  m_texturesSuspended = true;
  if (m_rootPlayer)
    m_rootPlayer->SuspendTextures();
}

void CFlatPlayback::ResumeTextures() {
  m_texturesSuspended = false;
  if (m_rootPlayer)
    m_rootPlayer->ResumeTextures();
}

}  // namespace partsengine
