/*
 * Implements the KiwiSoundEngine script functions and registers them as a table of typed rows. The
 * function listing is expanded three times: to declare each body in kiwi::script, to collect the
 * numbers for compile-time checks, and to build kRows, which TAZRE_HLL_LIBRARY registers. Set,
 * channel and sound functions fetch the manager on every call and answer false or 0 without one.
 * Group functions go through the engine's volume manager via GroupVolumes, which also checks that
 * the group is in range.
 */
#include "sound/kiwilibrary.h"

#include <cstdint>
#include <iterator>
#include <string>

#include "sound/kiwirows.h"
#include "sound/soundengine.h"
#include "vm/hll/hllrow.h"

namespace kiwi {

// The library's record for the shared row template: the shared kinds as
// they stand; every row is built.
struct SKiwiRowTraits {
  using Kind = qeb43vm::EHLLKind;
  // The longest row, FadeChannel, takes five arguments.
  static constexpr size_t kMaxArguments = 5;
  // Base returns the kind unchanged, because these rows use the shared kinds directly.
  static constexpr qeb43vm::EHLLKind Base(Kind kind) { return kind; }
  static constexpr int32_t ResultTypeCode(Kind kind) { return qeb43vm::HLLResultTypeCode(kind); }
};

}  // namespace kiwi

// clang-format off
#define TAZRE_KIWI_KIND(k) ::qeb43vm::EHLLKind::k
// Each listing entry becomes one row initializer with a trailing comma. __VA_OPT__ adds the comma
// before the argument kinds only when there are any, so GetGroupCount expands to its result kind
// alone.
#define TAZRE_KIWI_ROW(index, name, result, ...)                                                  \
  TAZRE_HLL_ROW(::kiwi::SKiwiRowTraits, ::kiwi::script, name,                            \
                TAZRE_KIWI_KIND(result) __VA_OPT__(, ) TAZRE_HLL_FOR_EACH(TAZRE_KIWI_KIND, __VA_ARGS__)),
// Keeps only the number, so kKiwiListedNumbers follows the listing's order.
#define TAZRE_KIWI_INDEX(index, name, result, ...) index,
#define TAZRE_KIWI_DECLARE_BODY(index, name, result, ...)                                         \
  TAZRE_HLL_DECLARE_BODY(::kiwi::SKiwiRowTraits, name, TAZRE_KIWI_KIND(result) __VA_OPT__(, ) \
                         TAZRE_HLL_FOR_EACH(TAZRE_KIWI_KIND, __VA_ARGS__))
// clang-format on

namespace kiwi::script {

// Declares every body from the listing; each qualified script:: definition below must match its
// declared kinds or it does not compile.
TAZRE_KIWI_FUNCTIONS(TAZRE_KIWI_DECLARE_BODY)

}  // namespace kiwi::script

namespace kiwi {
namespace {

// The started sound manager; null before the start and after the end.
CSoundManager* Manager() { return GetSoundManager(); }

// The engine's volume manager when the group is in range.
CSoundVolumeManager* GroupVolumes(int32_t group) {
  // With no engine, every group function fails.
  CKiwiSoundEngine* engine = GetSoundEngine();
  if (!engine)
    return nullptr;
  CSoundVolumeManager& volumes = engine->GetVolumeManager();
  // For example, with a group count of 4, both group 4 and group -1 give null, so the caller
  // returns false without touching the volumes.
  if (group < 0 || group >= volumes.GetGroupCount())
    return nullptr;
  return &volumes;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sets.

void script::SetPlayInBackground(bool play) {
  // With no engine, this does nothing.
  if (CKiwiSoundEngine* engine = GetSoundEngine())
    engine->SetPlayInBackground(play);
}

int32_t script::FindFreeSetNumber(int32_t from, int32_t to) {
  CSoundManager* m = Manager();
  // Answers 0 when there is no manager.
  return m ? m->FindFreeSetNumber(from, to) : 0;
}
bool script::ExistsSet(int32_t set) {
  CSoundManager* m = Manager();
  return m && m->ExistsSet(set);
}
bool script::SetSetOptions(int32_t set, int32_t minPlayTime, bool overlap) {
  CSoundManager* m = Manager();
  if (!m)
    return false;
  // The manager's own outcome is not consulted; true means only that a manager existed.
  m->SetSetOptions(set, minPlayTime, overlap);
  return true;
}
bool script::PlaySetSound(int32_t set, const std::string& name, const std::string& filter) {
  CSoundManager* m = Manager();
  return m && m->PlayNamedSound(set, name, filter);
}
bool script::ReleaseSet(int32_t set) {
  CSoundManager* m = Manager();
  return m && m->ReleaseSet(set);
}
bool script::IsSetPlaying(int32_t set) {
  CSoundManager* m = Manager();
  return m && m->IsSetPlaying(set);
}

// ---------------------------------------------------------------------------
// Numbered channels.

int32_t script::FindFreeChannelNumber(int32_t from, int32_t to) {
  CSoundManager* m = Manager();
  return m ? m->FindFreeChannelNumber(from, to) : 0;
}
bool script::ExistsChannel(int32_t channel) {
  CSoundManager* m = Manager();
  return m && m->HasChannel(channel);
}
bool script::LoadChannel(int32_t channel, const std::string& name, const std::string& filter, bool streaming) {
  CSoundManager* m = Manager();
  return m && m->LoadNamedToChannel(channel, name, filter, streaming);
}
bool script::RemoveChannel(int32_t channel) {
  CSoundManager* m = Manager();
  return m && m->RemoveChannel(channel);
}
bool script::PlayChannel(int32_t channel) {
  CSoundManager* m = Manager();
  return m && m->PlayChannel(channel);
}
bool script::StopChannel(int32_t channel) {
  CSoundManager* m = Manager();
  return m && m->StopChannel(channel);
}
bool script::IsChannelPlaying(int32_t channel) {
  CSoundManager* m = Manager();
  return m && m->IsPlaying(channel);
}
bool script::SetChannelLoopCount(int32_t channel, int32_t count) {
  CSoundManager* m = Manager();
  return m && m->SetChannelLoopCount(channel, count);
}
int32_t script::GetChannelLoopCount(int32_t channel) {
  CSoundManager* m = Manager();
  return m ? m->GetChannelLoopCount(channel) : 0;
}
bool script::PauseChannel(int32_t channel) {
  CSoundManager* m = Manager();
  return m && m->PauseChannel(channel);
}
bool script::ResumeChannel(int32_t channel) {
  CSoundManager* m = Manager();
  return m && m->ResumeChannel(channel);
}
bool script::IsChannelPaused(int32_t channel) {
  CSoundManager* m = Manager();
  return m && m->IsChannelPaused(channel);
}
bool script::FadeChannel(int32_t channel, int32_t duration, float volume, bool stopAtEnd, int32_t fadeType) {
  CSoundManager* m = Manager();
  return m && m->FadeChannel(channel, duration, volume, stopAtEnd, fadeType);
}
bool script::StopChannelFade(int32_t channel) {
  CSoundManager* m = Manager();
  return m && m->StopChannelFade(channel);
}
bool script::IsChannelFading(int32_t channel) {
  CSoundManager* m = Manager();
  return m && m->IsChannelFading(channel);
}
bool script::SetChannelPosition(int32_t channel, int32_t ms) {
  CSoundManager* m = Manager();
  return m && m->SetChannelPosition(channel, ms);
}
int32_t script::GetChannelPosition(int32_t channel) {
  CSoundManager* m = Manager();
  return m ? m->GetChannelPosition(channel) : 0;
}
int32_t script::GetChannelLength(int32_t channel) {
  CSoundManager* m = Manager();
  return m ? m->GetChannelLength(channel) : 0;
}
int32_t script::GetChannelGroup(int32_t channel) {
  CSoundManager* m = Manager();
  return m ? m->GetChannelGroup(channel) : 0;
}

// ---------------------------------------------------------------------------
// Sound information.

bool script::ExistsSound(const std::string& name) {
  CSoundManager* m = Manager();
  return m && m->SoundExists(name);
}
int32_t script::GetSoundLength(const std::string& name) {
  CSoundManager* m = Manager();
  return m ? m->GetSoundLength(name) : 0;
}
// A sound of no group plays in group 2.
int32_t script::GetSoundGroup(const std::string& name) {
  CSoundManager* m = Manager();
  if (!m)
    return 0;
  const int32_t group = m->GetSoundGroup(name);
  // Any negative group maps to 2; for example, -1 becomes 2, while 0 and up pass through. Without
  // a manager the answer is 0, not 2.
  return group < 0 ? 2 : group;
}

float script::GetGroupVolumeFactor(int32_t group) {
  CKiwiSoundEngine* engine = GetSoundEngine();
  CVolumeChanger* changer = engine ? engine->GetVolumeChanger() : nullptr;
  // With no engine or changer, the factor is 1. When the changer is not audible, every group gets
  // 0 before its own factor is looked at.
  if (!changer)
    return 1.0f;
  if (!changer->IsAudible())
    return 0.0f;
  return changer->GetFactor(group);
}

int32_t script::MulDiv1000(int32_t a, int32_t b) {
  // The multiply is done in 64 bits so a × b cannot overflow before the division. For example,
  // 70000 × 50000 = 3500000000, divided by 1000 gives 3500000. The division truncates toward zero,
  // so -1500 × 1 gives -1.
  const int64_t product = static_cast<int64_t>(a) * b;
  return static_cast<int32_t>(product / 1000);
}

// ---------------------------------------------------------------------------
// Group volumes.

int32_t script::GetGroupCount() {
  CKiwiSoundEngine* engine = GetSoundEngine();
  // The count needs only the engine, not a started manager.
  return engine ? engine->GetVolumeManager().GetGroupCount() : 0;
}

bool script::GetGroupName(int32_t group, qeb43vm::CHLLRefString name) {
  CSoundVolumeManager* volumes = GroupVolumes(group);
  // A reference that names no variable fails, just like an out-of-range group, and nothing is
  // written.
  if (!volumes || !name.Exists())
    return false;
  const char* text = volumes->GetGroupName(group);
  // A null name is written as an empty string, and the call still answers true.
  name.Set(text ? text : "");
  return true;
}
bool script::GetGroupVolume(int32_t group, qeb43vm::CHLLRefInt volume) {
  CSoundVolumeManager* volumes = GroupVolumes(group);
  if (!volumes || !volume.Exists())
    return false;
  volume.Set(volumes->GetGroupVolume(group));
  return true;
}
bool script::GetGroupDefaultVolume(int32_t group, qeb43vm::CHLLRefInt volume) {
  CSoundVolumeManager* volumes = GroupVolumes(group);
  if (!volumes || !volume.Exists())
    return false;
  volume.Set(volumes->GetGroupDefaultVolume(group));
  return true;
}
bool script::GetGroupMute(int32_t group, qeb43vm::CHLLRefBool mute) {
  CSoundVolumeManager* volumes = GroupVolumes(group);
  if (!volumes || !mute.Exists())
    return false;
  mute.Set(volumes->GetGroupMute(group));
  return true;
}

bool script::SetGroupName(int32_t group, const std::string& name) {
  CSoundVolumeManager* volumes = GroupVolumes(group);
  if (!volumes)
    return false;
  volumes->SetGroupName(group, name);
  return true;
}
bool script::SetGroupVolume(int32_t group, int32_t volume) {
  CSoundVolumeManager* volumes = GroupVolumes(group);
  if (!volumes)
    return false;
  volumes->SetGroupVolume(group, volume);
  return true;
}
bool script::SetGroupMute(int32_t group, bool mute) {
  CSoundVolumeManager* volumes = GroupVolumes(group);
  if (!volumes)
    return false;
  volumes->SetGroupMute(group, mute);
  return true;
}

// ---------------------------------------------------------------------------
namespace {

// Holds the listed numbers in listing order, for the checks below.
constexpr int32_t kKiwiListedNumbers[] = {TAZRE_KIWI_FUNCTIONS(TAZRE_KIWI_INDEX)};

// Runs at compile time and checks that entry i carries number i.
constexpr bool KiwiListedInNumberOrder() {
  for (size_t i = 0; i < std::size(kKiwiListedNumbers); ++i) {
    if (kKiwiListedNumbers[i] != int32_t(i))
      return false;
  }
  return true;
}
// A listing with a missing or extra row fails to compile. Swapping two rows, such as 3 and 4,
// fails the second check. This matters because programs bind functions by position.
static_assert(std::size(kKiwiListedNumbers) == size_t(kKiwiFunctionCount), "one row per function");
static_assert(KiwiListedInNumberOrder(), "row i of the listing is function i");

// Builds the table from the same listing, so row i is function i.
constexpr qeb43vm::SHLLRow kRows[] = {TAZRE_KIWI_FUNCTIONS(TAZRE_KIWI_ROW)};

}  // namespace

// Registers kRows as the KiwiSoundEngine library.
TAZRE_HLL_LIBRARY(KiwiSoundEngine, kRows)

}  // namespace kiwi
