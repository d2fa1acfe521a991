#include "sound/kiwilibrary.h"

#include "base/istring.h"
#include "sound/soundengine.h"

namespace kiwi {
namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }
CHLLValue Int(int32_t value) { return CHLLValue::ConstructInt(value); }
int32_t IntArg(HLLArgs args, size_t i) { return ArgAt(args, i).GetInt(); }
bool BoolArg(HLLArgs args, size_t i) { return ArgAt(args, i).GetBool(); }
std::string TextArg(HLLArgs args, size_t i) { return ArgAt(args, i).GetString(); }

// The result of `f(manager)`, or `fallback` without a started manager.
template <class F, class R>
CHLLValue WithManager(F f, R fallback) {
  CSoundManager* manager = GetSoundManager();
  if constexpr (std::is_same_v<R, bool>)
    return Bool(manager ? f(*manager) : fallback);
  else
    return Int(manager ? f(*manager) : fallback);
}

// The engine's volume manager when the group is in range.
CSoundVolumeManager* GroupVolumes(int32_t group) {
  CKiwiSoundEngine* engine = GetSoundEngine();
  if (!engine)
    return nullptr;
  CSoundVolumeManager& volumes = engine->GetVolumeManager();
  if (group < 0 || group >= volumes.GetGroupCount())
    return nullptr;
  return &volumes;
}

CHLLValue SetPlayInBackground(HLLArgs args) {
  if (CKiwiSoundEngine* engine = GetSoundEngine())
    engine->SetPlayInBackground(BoolArg(args, 0));
  return CHLLValue::ConstructVoid();
}

CHLLValue FindFreeSetNumber(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.FindFreeSetNumber(IntArg(args, 0), IntArg(args, 1)); }, 0);
}
CHLLValue ExistsSet(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.ExistsSet(IntArg(args, 0)); }, false);
}
CHLLValue SetSetOptions(HLLArgs args) {
  return WithManager(
      [&](CSoundManager& m) {
        m.SetSetOptions(IntArg(args, 0), IntArg(args, 1), BoolArg(args, 2));
        return true;
      },
      false);
}
CHLLValue PlaySetSound(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.PlayNamedSound(IntArg(args, 0), TextArg(args, 1), TextArg(args, 2)); },
                     false);
}
CHLLValue ReleaseSet(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.ReleaseSet(IntArg(args, 0)); }, false);
}
CHLLValue IsSetPlaying(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.IsSetPlaying(IntArg(args, 0)); }, false);
}
CHLLValue FindFreeChannelNumber(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.FindFreeChannelNumber(IntArg(args, 0), IntArg(args, 1)); },
                     0);
}
CHLLValue ExistsChannel(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.HasChannel(IntArg(args, 0)); }, false);
}
CHLLValue LoadChannel(HLLArgs args) {
  return WithManager(
      [&](CSoundManager& m) {
        return m.LoadNamedToChannel(IntArg(args, 0), TextArg(args, 1), TextArg(args, 2), BoolArg(args, 3));
      },
      false);
}
CHLLValue RemoveChannel(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.RemoveChannel(IntArg(args, 0)); }, false);
}
CHLLValue PlayChannel(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.PlayChannel(IntArg(args, 0)); }, false);
}
CHLLValue StopChannel(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.StopChannel(IntArg(args, 0)); }, false);
}
CHLLValue IsChannelPlaying(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.IsPlaying(IntArg(args, 0)); }, false);
}
CHLLValue SetChannelLoopCount(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.SetChannelLoopCount(IntArg(args, 0), IntArg(args, 1)); },
                     false);
}
CHLLValue GetChannelLoopCount(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.GetChannelLoopCount(IntArg(args, 0)); }, 0);
}
CHLLValue PauseChannel(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.PauseChannel(IntArg(args, 0)); }, false);
}
CHLLValue ResumeChannel(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.ResumeChannel(IntArg(args, 0)); }, false);
}
CHLLValue IsChannelPaused(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.IsChannelPaused(IntArg(args, 0)); }, false);
}
CHLLValue FadeChannel(HLLArgs args) {
  return WithManager(
      [&](CSoundManager& m) {
        return m.FadeChannel(IntArg(args, 0), IntArg(args, 1), ArgAt(args, 2).GetFloat(), BoolArg(args, 3),
                             IntArg(args, 4));
      },
      false);
}
CHLLValue StopChannelFade(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.StopChannelFade(IntArg(args, 0)); }, false);
}
CHLLValue IsChannelFading(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.IsChannelFading(IntArg(args, 0)); }, false);
}
CHLLValue SetChannelPosition(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.SetChannelPosition(IntArg(args, 0), IntArg(args, 1)); },
                     false);
}
CHLLValue GetChannelPosition(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.GetChannelPosition(IntArg(args, 0)); }, 0);
}
CHLLValue GetChannelLength(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.GetChannelLength(IntArg(args, 0)); }, 0);
}
CHLLValue GetChannelGroup(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.GetChannelGroup(IntArg(args, 0)); }, 0);
}
CHLLValue ExistsSound(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.SoundExists(TextArg(args, 0)); }, false);
}
CHLLValue GetSoundLength(HLLArgs args) {
  return WithManager([&](CSoundManager& m) { return m.GetSoundLength(TextArg(args, 0)); }, 0);
}
CHLLValue GetSoundGroup(HLLArgs args) {
  return WithManager(
      [&](CSoundManager& m) {
        const int32_t group = m.GetSoundGroup(TextArg(args, 0));
        return group < 0 ? 2 : group;
      },
      0);
}

CHLLValue GetGroupVolumeFactor(HLLArgs args) {
  CKiwiSoundEngine* engine = GetSoundEngine();
  CVolumeChanger* changer = engine ? engine->GetVolumeChanger() : nullptr;
  if (!changer)
    return CHLLValue::ConstructFloat(1.0f);
  if (!changer->IsAudible())
    return CHLLValue::ConstructFloat(0.0f);
  return CHLLValue::ConstructFloat(changer->GetFactor(IntArg(args, 0)));
}

CHLLValue MulDiv1000(HLLArgs args) {
  const int64_t product = static_cast<int64_t>(IntArg(args, 0)) * IntArg(args, 1);
  return Int(static_cast<int32_t>(product / 1000));
}

CHLLValue GetGroupCount(HLLArgs) {
  CKiwiSoundEngine* engine = GetSoundEngine();
  return Int(engine ? engine->GetVolumeManager().GetGroupCount() : 0);
}

CHLLValue GetGroupName(HLLArgs args) {
  CSoundVolumeManager* volumes = GroupVolumes(IntArg(args, 0));
  IString* out = ArgAt(args, 1).GetStringPage();
  if (!volumes || !out)
    return Bool(false);
  out->Set(volumes->GetGroupName(IntArg(args, 0)));
  return Bool(true);
}

// Writes an int value of a group through a reference argument.
template <class Get>
CHLLValue WriteGroupValue(HLLArgs args, Get get) {
  CSoundVolumeManager* volumes = GroupVolumes(IntArg(args, 0));
  int32_t* out = ArgAt(args, 1).GetRefIntPtr();
  if (!volumes || !out)
    return Bool(false);
  *out = get(*volumes, IntArg(args, 0));
  return Bool(true);
}

CHLLValue GetGroupVolume(HLLArgs args) {
  return WriteGroupValue(args, [](CSoundVolumeManager& v, int32_t g) { return v.GetGroupVolume(g); });
}
CHLLValue GetGroupDefaultVolume(HLLArgs args) {
  return WriteGroupValue(args, [](CSoundVolumeManager& v, int32_t g) { return v.GetGroupDefaultVolume(g); });
}
CHLLValue GetGroupMute(HLLArgs args) {
  CSoundVolumeManager* volumes = GroupVolumes(IntArg(args, 0));
  int32_t* out = ArgAt(args, 1).GetRefBoolPtr();
  if (!volumes || !out)
    return Bool(false);
  *out = volumes->GetGroupMute(IntArg(args, 0)) ? 1 : 0;
  return Bool(true);
}

CHLLValue SetGroupName(HLLArgs args) {
  CSoundVolumeManager* volumes = GroupVolumes(IntArg(args, 0));
  if (!volumes)
    return Bool(false);
  volumes->SetGroupName(IntArg(args, 0), TextArg(args, 1));
  return Bool(true);
}
CHLLValue SetGroupVolume(HLLArgs args) {
  CSoundVolumeManager* volumes = GroupVolumes(IntArg(args, 0));
  if (!volumes)
    return Bool(false);
  volumes->SetGroupVolume(IntArg(args, 0), IntArg(args, 1));
  return Bool(true);
}
CHLLValue SetGroupMute(HLLArgs args) {
  CSoundVolumeManager* volumes = GroupVolumes(IntArg(args, 0));
  if (!volumes)
    return Bool(false);
  volumes->SetGroupMute(IntArg(args, 0), BoolArg(args, 1));
  return Bool(true);
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"SetPlayInBackground", SetPlayInBackground},
    {"FindFreeSetNumber", FindFreeSetNumber},
    {"ExistsSet", ExistsSet},
    {"SetSetOptions", SetSetOptions},
    {"PlaySetSound", PlaySetSound},
    {"ReleaseSet", ReleaseSet},
    {"IsSetPlaying", IsSetPlaying},
    {"FindFreeChannelNumber", FindFreeChannelNumber},
    {"ExistsChannel", ExistsChannel},
    {"LoadChannel", LoadChannel},
    {"RemoveChannel", RemoveChannel},
    {"PlayChannel", PlayChannel},
    {"StopChannel", StopChannel},
    {"IsChannelPlaying", IsChannelPlaying},
    {"SetChannelLoopCount", SetChannelLoopCount},
    {"GetChannelLoopCount", GetChannelLoopCount},
    {"PauseChannel", PauseChannel},
    {"ResumeChannel", ResumeChannel},
    {"IsChannelPaused", IsChannelPaused},
    {"FadeChannel", FadeChannel},
    {"StopChannelFade", StopChannelFade},
    {"IsChannelFading", IsChannelFading},
    {"SetChannelPosition", SetChannelPosition},
    {"GetChannelPosition", GetChannelPosition},
    {"GetChannelLength", GetChannelLength},
    {"GetChannelGroup", GetChannelGroup},
    {"ExistsSound", ExistsSound},
    {"GetSoundLength", GetSoundLength},
    {"GetSoundGroup", GetSoundGroup},
    {"GetGroupVolumeFactor", GetGroupVolumeFactor},
    {"MulDiv1000", MulDiv1000},
    {"GetGroupCount", GetGroupCount},
    {"GetGroupName", GetGroupName},
    {"GetGroupVolume", GetGroupVolume},
    {"GetGroupDefaultVolume", GetGroupDefaultVolume},
    {"GetGroupMute", GetGroupMute},
    {"SetGroupName", SetGroupName},
    {"SetGroupVolume", SetGroupVolume},
    {"SetGroupMute", SetGroupMute},
};

}  // namespace

TAZRE_HLL_LIBRARY(KiwiSoundEngine, kRows)

}  // namespace kiwi
