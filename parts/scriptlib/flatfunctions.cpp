// "PartsEngine" flat sprite functions: a state of a parts plays a flat
// animation.  Like every sprite function they give the state's slot a flat
// sprite first (a slot of another kind gets a new one with its defaults); a
// state outside 0..3 names no slot: setters answer false, getters their
// empty value.  The clock runs at the parts frames: a seek or a restart
// shows at the next frame.
#include <vector>

#include "parts/core/engine.h"
#include "parts/core/partsview.h"
#include "parts/flat/flatfilemanager.h"
#include "parts/flat/flatsprite.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"

namespace partsengine::script {
namespace {

CFlatSprite* FlatSpriteOf(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetFlatSprite(state) : nullptr;
}

// The root player of the slot's playback; null without data.
CFlatPlayer* FlatRootPlayerOf(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->Playback().GetRootPlayer() : nullptr;
}

// Entry `index` of the names; empty outside the list.
std::string FlatNameAt(const std::vector<std::string>& names, int32_t index) {
  return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : std::string();
}

}  // namespace

// ---- naming ---------------------------------------------------------------------------

// Loads at once; the shown name answers true and keeps playing, the empty
// name drops the animation, a flat that cannot be loaded answers false.
bool SetPartsFlat(int32_t parts, const std::string& name, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite && sprite->SetFlatName(name);
}

// As SetPartsFlat, then the clock holds still until resumed.
bool SetPartsFlatPaused(int32_t parts, const std::string& name, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite && sprite->SetFlatNameAndPause(name);
}

// The load runs on the flat loader's thread and shows at a later frame;
// false when the loader cannot start.
bool SetPartsFlatAsync(int32_t parts, const std::string& name, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite && sprite->SetFlatNameAsync(name);
}

std::string GetPartsFlatName(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetFlatName() : std::string();
}

// ---- the clock ------------------------------------------------------------------------

bool PausePartsFlat(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->Playback().SetPaused(true);
  return true;
}

bool ResumePartsFlat(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->Playback().SetPaused(false);
  return true;
}

// True without an animation (a script waiting for the end never waits for
// ever); else whether the root timeline's last frame shows.
bool IsPartsFlatAtEnd(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return !sprite || sprite->Playback().IsAtEnd();
}

bool IsPartsFlatPaused(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite && sprite->Playback().IsPaused();
}

// The current frame with a pending forward seek already counted, so a seek
// reads back at once.
int32_t GetPartsFlatFrame(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->Playback().GetDisplayedFrame() : 0;
}

bool RestartPartsFlat(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->Playback().Restart();
  return true;
}

bool SeekPartsFlatToEnd(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite && sprite->Playback().SeekToEnd();
}

// Backward: the frame is set and shows at the next frame.  Forward: the
// next frame steps forward to it, running the script keys on the way.
// Either way a stopped animation plays again.  False without an animation.
bool SeekPartsFlat(int32_t parts, int32_t frame, int32_t state) {
  CFlatPlayer* root = FlatRootPlayerOf(parts, state);
  if (!root)
    return false;
  root->ClearStop();
  return root->GetPlayback()->Seek(frame);
}

// -1 without an animation or root timeline.
int32_t GetPartsFlatLastFrame(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->Playback().GetLastFrame() : -1;
}

// The frames a load skips; only stored (the next load uses it).
void SetPartsFlatStartSeek(int32_t parts, int32_t frames, int32_t state) {
  if (CFlatSprite* sprite = FlatSpriteOf(parts, state))
    sprite->SetStartSeek(frames);
}

int32_t GetPartsFlatStartSeek(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetStartSeek() : 0;
}

// The frame of the script key that carries the label; -1 for a label no key
// carries, 0 without an animation.
int32_t GetPartsFlatLabelFrame(int32_t parts, const std::string& label, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->FindLabelFrame(label) : 0;
}

// A seek to the label's frame; nothing for a missing label.
void SeekPartsFlatToLabel(int32_t parts, const std::string& label, int32_t state) {
  if (CFlatSprite* sprite = FlatSpriteOf(parts, state))
    sprite->SeekToLabel(label);
}

// Stored only when all four are 0 or above; true either way.
bool SetPartsFlatSurfaceArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetSurfaceArea(x, y, width, height);
  return true;
}

void GetPartsFlatSurfaceArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  if (!sprite)
    return;
  const common::CRect& area = sprite->GetSurfaceArea();
  x.Set(area.position.x);
  y.Set(area.position.y);
  width.Set(area.size.width);
  height.Set(area.size.height);
}

// ---- what the animation holds -----------------------------------------------------------

// The atlas parts and the library images; 0 without an animation.
int32_t GetPartsFlatImageCount(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetImageCount() : 0;
}

std::string GetPartsFlatImageName(int32_t parts, int32_t index, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  if (!sprite)
    return std::string();
  std::vector<std::string> names;
  sprite->GetImageNames(names);
  return FlatNameAt(names, index);
}

// The companion sound under the empty name counts.
int32_t GetPartsFlatSoundCount(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetSoundCount() : 0;
}

std::string GetPartsFlatSoundName(int32_t parts, int32_t index, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  if (!sprite)
    return std::string();
  std::vector<std::string> names;
  sprite->GetSoundNames(names);
  return FlatNameAt(names, index);
}

int32_t GetPartsFlatFrameRate(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetFrameRate() : 0;
}

int32_t GetPartsFlatViewWidth(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetViewWidth() : 0;
}

int32_t GetPartsFlatViewHeight(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetViewHeight() : 0;
}

// The animation's statistics; empty without one.
std::string GetPartsFlatInfo(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetInfoText() : std::string();
}

// ---- name pairs -------------------------------------------------------------------------
// A pair shows another CG or plays another sound in place of one the
// animation names; the playing animation takes the change at once.

void SetPartsFlatCGPair(int32_t parts, const std::string& source, const std::string& replacement, int32_t state) {
  if (CFlatSprite* sprite = FlatSpriteOf(parts, state))
    sprite->AddCGPair(source, replacement);
}

std::string GetPartsFlatCGPair(int32_t parts, const std::string& source, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetCGPair(source) : std::string();
}

void RemovePartsFlatCGPair(int32_t parts, const std::string& source, int32_t state) {
  if (CFlatSprite* sprite = FlatSpriteOf(parts, state))
    sprite->RemoveCGPair(source);
}

void ClearPartsFlatCGPairs(int32_t parts, int32_t state) {
  if (CFlatSprite* sprite = FlatSpriteOf(parts, state))
    sprite->ClearCGPairs();
}

void SetPartsFlatSoundPair(int32_t parts, const std::string& source, const std::string& replacement,
                           int32_t state) {
  if (CFlatSprite* sprite = FlatSpriteOf(parts, state))
    sprite->AddSoundPair(source, replacement);
}

std::string GetPartsFlatSoundPair(int32_t parts, const std::string& source, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetSoundPair(source) : std::string();
}

void RemovePartsFlatSoundPair(int32_t parts, const std::string& source, int32_t state) {
  if (CFlatSprite* sprite = FlatSpriteOf(parts, state))
    sprite->RemoveSoundPair(source);
}

void ClearPartsFlatSoundPairs(int32_t parts, int32_t state) {
  if (CFlatSprite* sprite = FlatSpriteOf(parts, state))
    sprite->ClearSoundPairs();
}

// The factor on the time the clock is given.
void SetPartsFlatRate(int32_t parts, float rate, int32_t state) {
  if (CFlatSprite* sprite = FlatSpriteOf(parts, state))
    sprite->SetPlaybackRate(rate);
}

float GetPartsFlatRate(int32_t parts, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite ? sprite->GetPlaybackRate() : 1.0f;
}

// A layer of the root timeline by name; nothing without an animation.
void SetPartsFlatLayerEnabled(int32_t parts, const std::string& layer, bool enabled, int32_t state) {
  if (CFlatSprite* sprite = FlatSpriteOf(parts, state))
    sprite->SetLayerEnabled(layer, enabled);
}

bool IsPartsFlatLayerEnabled(int32_t parts, const std::string& layer, int32_t state) {
  CFlatSprite* sprite = FlatSpriteOf(parts, state);
  return sprite && sprite->IsLayerEnabled(layer);
}

// ---- the flat files ---------------------------------------------------------------------

bool ExistsFlat(const std::string& name) {
  CGUIEngine* engine = Engine();
  return engine && engine->FlatFileManager().Exists(name);
}

}  // namespace partsengine::script
