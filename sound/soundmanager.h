// The sound manager: finds sound data by name and keeps every live channel.
//
// Sources of a named sound, in order: the first-priority debug folder
// ("DebugData\01_First\Sound"), the sound archive (archive number 5: the
// "CodeName" without its extension followed by "Sound.afa" and by
// "Voice.afa"), the last-priority debug folder ("DebugData\02_Last\Sound").
// The "SoundInfo" tables of the archive's "timemap_" entries (binary EX)
// give each name its group and loop points; a debug folder gives them from
// its folder names and the files themselves.  The debug folders are indexed
// only in debug mode.
//
// Every operation runs on the main thread; channel operations on numbered
// channels look the channel up under the map's lock and call its buffer
// outside it.  A missing set or channel makes the result false or 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "interfaces/iafafile.h"
#include "sound/soundchannel.h"

class IEXReader;
class ITimer;

namespace kiwi {

class CVolumeChanger;

// What the engine knows of a sound name; loop points in sample frames.
struct SSoundInfo {
  int32_t loopStart = 0;
  int32_t loopEnd = 0;
  int32_t group = 0;
};

// The index of one debug sound folder: sound name (file name without folder
// and extension, in its own case) to path and information.
class CDebugSoundFolder {
public:
  // Indexes a folder tree: a folder whose name reads as a number gives its
  // files that group; others keep the group passed in.
  void Scan(const std::string& folder, int32_t group);
  // Indexes one file; a name met before keeps its first file.
  void AddFile(const std::string& path, int32_t group);
  common::CInterfacePtr<IMemory> OpenSound(const std::string& name) const;
  const SSoundInfo* FindInfo(const std::string& name) const;
  bool Has(const std::string& name) const { return m_files.contains(name); }

private:
  std::unordered_map<std::string, std::string> m_files;
  std::unordered_map<std::string, SSoundInfo> m_infos;
};

// Reads one "SoundInfo" table (name, group, loop start, loop end) into the
// table keyed by lower-cased names; false without the table.
bool ReadSoundInfoTable(IEXReader* reader, std::unordered_map<std::string, SSoundInfo>& infos);

class CSoundManager {
public:
  explicit CSoundManager(CVolumeChanger* volumeChanger);
  ~CSoundManager();
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  bool Initialize(ISoundBufferFactory* factory, ITimer* timer);
  bool OpenSoundSources();
  bool OpenSoundArchives(const std::string& prefix);
  // The "SoundInfo" tables of the archive's "timemap_" entries.  An entry
  // that cannot be analysed fails the start with the analysis log, which
  // names the archive and the entry; no table in any (an entry that cannot
  // be read among them) with a notice naming them.
  bool LoadTimeMaps();

  common::CInterfacePtr<IMemory> FindSoundData(const std::string& name);
  common::CInterfacePtr<IMemory> ReadArchiveSound(const std::string& name);
  const SSoundInfo* FindSoundInfo(const std::string& name);
  int32_t GetSoundGroup(const std::string& name);
  int32_t GetSoundLoopStart(const std::string& name);
  int32_t GetSoundLoopEnd(const std::string& name);
  bool SoundExists(const std::string& name);
  int32_t GetSoundLength(const std::string& name);

  // Sets.
  bool PlayNamedSound(int32_t set, const std::string& name, const std::string& filter);
  bool PlayFromMemory(int32_t set, const void* bytes, int32_t size, int32_t startMs);
  bool ExistsSet(int32_t set) { return m_setTable.Exists(set); }
  int32_t FindFreeSetNumber(int32_t from, int32_t to) { return m_setTable.FindFreeNumber(from, to); }
  void SetSetOptions(int32_t set, int32_t minPlayTime, bool overlap) {
    m_setTable.SetOptions(set, minPlayTime, overlap);
  }
  bool ReleaseSet(int32_t set) { return m_setTable.ReleaseChannels(set); }
  bool IsSetPlaying(int32_t set) { return m_setTable.IsPlaying(set); }

  // Numbered channels.
  bool LoadNamedSound(CSoundChannel* channel, const std::string& name, const std::string& filter);
  bool LoadNamedToChannel(int32_t number, const std::string& name, const std::string& filter, bool streaming);
  bool LoadChannelFromMemory(int32_t number, const void* bytes, int32_t size, int32_t group);
  bool HasChannel(int32_t number) { return m_channelMap.Find(number) != nullptr; }
  int32_t FindFreeChannelNumber(int32_t from, int32_t to) { return m_channelMap.FindFreeNumber(from, to); }
  bool RemoveChannel(int32_t number) { return m_channelMap.Remove(number); }
  // The serial of the numbered channel's latest load (CSoundChannel::
  // GetLoadSerial); 0 without the channel.
  uint64_t GetChannelLoadSerial(int32_t number);
  bool PlayChannel(int32_t number);
  bool StopChannel(int32_t number);
  bool PauseChannel(int32_t number);
  bool ResumeChannel(int32_t number);
  bool IsChannelPaused(int32_t number);
  bool IsPlaying(int32_t number);
  bool SetChannelLoopCount(int32_t number, int32_t count);
  int32_t GetChannelLoopCount(int32_t number);
  int32_t GetChannelLength(int32_t number);
  // The loaded sound's length, playing or not.
  int32_t GetChannelDataLength(int32_t number);
  int32_t GetChannelPosition(int32_t number);
  bool SetChannelPosition(int32_t number, int32_t ms);
  int32_t GetChannelGroup(int32_t number);
  bool FadeChannel(int32_t number, int32_t duration, float volume, bool stopAtEnd, int32_t fadeType);
  bool StopChannelFade(int32_t number);
  bool IsChannelFading(int32_t number);

  CSoundChannelList& ChannelList() { return *m_channelList; }
  CSoundChannelMap& ChannelMap() { return m_channelMap; }
  CMultiChannelSetTable& SetTable() { return m_setTable; }

private:
  // The effective volume of the channel, at once.
  void ApplyVolume(CSoundChannel& channel);

  // False, after the notice naming the archive and the entry.
  bool FailTimeMap(const std::string& entry) const;

  common::CInterfacePtr<IAFAFile> m_soundArchive;
  std::string m_soundArchiveNames;  // the files opened into it, for notices
  std::unordered_map<std::string, SSoundInfo> m_soundInfo;
  std::unique_ptr<CDebugSoundFolder> m_lastFolder;
  std::unique_ptr<CDebugSoundFolder> m_firstFolder;
  std::unique_ptr<CSoundChannelList> m_channelList;
  CSoundChannelMap m_channelMap;
  CMultiChannelSetTable m_setTable;
  CVolumeChanger* m_volumeChanger;
  bool m_initialized = false;
};

}  // namespace kiwi
