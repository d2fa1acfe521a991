// Sound channels and channel sets.
//
// A channel is one playable sound: a buffer with the channel's own volume,
// its group, the name of the sound it holds and a fade thread that moves the
// buffer's volume along one of eight curves.  The channel list owns every
// channel; the channel map reaches channels by number, and a multi-channel
// set picks or makes a channel each time a sound is played in it, so that a
// sound may overlap itself.
//
// Locks: the list, the map and the set table each have their own section.
// Nested, the set table or the map comes before the list.  Buffer calls of a
// numbered channel are made outside the map's lock.  A fade thread touches
// only its channel's buffer, the timer and its abort event.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/imemory.h"
#include "base/interfaceptr.h"
#include "base/thread.h"
#include "sound/soundbuffer.h"

class ITimer;

namespace kiwi {

constexpr int kFadeTypeCount = 8;
// The fade curve `type` at x in 0..1 (0 at or below 0, 1 at or above 1).
float FadeCurve(int type, float x);

class CSoundChannel {
public:
  // Takes over the buffer's reference.
  CSoundChannel(ISoundBuffer* buffer, ITimer* timer, bool streaming);
  virtual ~CSoundChannel();
  CSoundChannel(const CSoundChannel&) = delete;
  CSoundChannel& operator=(const CSoundChannel&) = delete;

  // Loads a sound file image (WAV or Ogg), through the filter chain of that
  // name when `filter` is not empty (filtereddata.h); the name is cleared.
  bool Load(const void* bytes, uint32_t size, const std::string& filter);
  // Load of the memory's bytes; the channel then takes the name.
  bool LoadNamed(const std::string& name, IMemory* memory, const std::string& filter);
  // Moves the buffer's volume to `target` (clamped to 0..1) over `duration`
  // ms along curve `fadeType` (0 to 7), or at once for duration ≤ 0; with
  // stopAtEnd the buffer stops when the fade ends or is aborted.
  bool SetVolume(float target, int32_t duration, bool stopAtEnd, int32_t fadeType);
  bool StopFade();
  virtual bool StartFadeThread();
  bool IsFading() { return m_fadeThread.IsRunning(); }
  bool SetPosition(int32_t ms) { return m_buffer->SetPosition(ms); }
  bool Play() { return m_buffer->Play(); }

  ISoundBuffer* Buffer() const { return m_buffer.Get(); }
  bool IsStreaming() const { return m_streaming; }
  // The serial of the channel's latest load: unique among the loads of every
  // channel (never 0), so it tells the sound one caller loaded from one
  // loaded into the same channel, or a channel of the same number, since.
  // 0 before the first load.
  uint64_t GetLoadSerial() const { return m_loadSerial; }

  int32_t group;
  float volume = 1.0f;
  std::string name;

private:
  // Load, naming the sound `what` in the debug line of a failure.
  bool LoadAs(const std::string& what, const void* bytes, uint32_t size, const std::string& filter);
  void Fade();

  common::CInterfacePtr<ISoundBuffer> m_buffer;
  uint64_t m_loadSerial = 0;
  ITimer* m_timer;
  bool m_streaming;
  bool m_stopAtEnd = false;
  int32_t m_fadeDuration = 0;
  float m_fadeTarget = 0.0f;
  int32_t m_fadeType = 0;
  float m_fadeStartVolume = 0.0f;
  int32_t m_fadeStartTime = 0;
  thread::CThread m_fadeThread;
  thread::CEvent m_fadeEvent;
};

class CSoundChannelList {
public:
  CSoundChannelList() = default;
  ~CSoundChannelList();
  CSoundChannelList(const CSoundChannelList&) = delete;
  CSoundChannelList& operator=(const CSoundChannelList&) = delete;

  bool HasFactory() const { return m_factory.IsNotNull(); }
  void SetFactory(ISoundBufferFactory* factory, ITimer* timer);
  CSoundChannel* CreateChannel(bool streaming);
  // Stops and unloads the channel, then deletes it; the unload's result.
  bool DestroyChannel(CSoundChannel* channel);
  // Calls `visit` for each channel in list order under the list's lock.
  void ForEach(const std::function<void(CSoundChannel&)>& visit);

private:
  thread::CCriticalSection m_lock;
  std::list<std::unique_ptr<CSoundChannel>> m_channels;
  common::CInterfacePtr<ISoundBufferFactory> m_factory;
  ITimer* m_timer = nullptr;
};

class CSoundChannelMap {
public:
  explicit CSoundChannelMap(CSoundChannelList& list) : m_list(list) {}
  // The registered channel (whatever its kind), else a new one.
  CSoundChannel* GetOrCreate(int32_t number, bool streaming);
  CSoundChannel* Find(int32_t number);
  bool Remove(int32_t number);
  // The first unregistered number n, from ≤ n < to; 0 when none.
  int32_t FindFreeNumber(int32_t from, int32_t to);
  // Calls `visit` with each number and channel under the map's lock.
  void ForEach(const std::function<void(int32_t, CSoundChannel&)>& visit);
  // Forgets every entry (the list owns the channels).
  void Clear();

private:
  CSoundChannelList& m_list;
  thread::CCriticalSection m_lock;
  std::unordered_map<int32_t, CSoundChannel*> m_channels;
};

struct CMultiChannelSet {
  int32_t minPlayTime = 0;
  bool overlap = true;
  std::multimap<std::string, CSoundChannel*> byName;
  std::multimap<intptr_t, CSoundChannel*> byKey;
};

class CMultiChannelSetTable {
public:
  explicit CMultiChannelSetTable(CSoundChannelList& list) : m_list(list) {}
  ~CMultiChannelSetTable();

  // The table's lock, which PlayNamedSound holds while a set picks a channel.
  thread::CCriticalSection& Lock() { return m_lock; }
  CMultiChannelSet& GetOrCreate(int32_t number);
  bool Exists(int32_t number);
  // A channel for the name (or key) in the set, made when needed; null when
  // the set refuses (a copy plays for less than its minimum play time).
  CSoundChannel* GetChannelForName(int32_t number, const std::string& name);
  CSoundChannel* GetChannelForKey(int32_t number, intptr_t key);
  bool ReleaseChannels(int32_t number);
  bool IsPlaying(int32_t number);
  void SetOptions(int32_t number, int32_t minPlayTime, bool overlap);
  int32_t FindFreeNumber(int32_t from, int32_t to);
  // Calls `visit` with each set number, kind 0, and channel: name entries,
  // then key entries, under the table's lock.
  void ForEach(const std::function<void(int32_t, CSoundChannel&)>& visit);
  void Clear();

private:
  template <class Map, class Key>
  CSoundChannel* GetChannelFor(CMultiChannelSet& set, Map& map, const Key& key);
  void CleanUp(CMultiChannelSet& set, CSoundChannel* spared);

  CSoundChannelList& m_list;
  thread::CCriticalSection m_lock;
  std::unordered_map<int32_t, std::unique_ptr<CMultiChannelSet>> m_sets;
  int32_t m_defaultMinPlayTime = 0;
  bool m_defaultOverlap = true;
};

// What the development sound tool reads of every channel.
struct SSoundRecord {
  uint8_t kind = 0;  // 0 a channel of a set, 1 a numbered channel
  int32_t number = 0;
  std::string name;
  int32_t group = 0;
  bool playing = false;
  float volume = 0.0f;
  int32_t position = 0;
  int32_t length = 0;
};
std::vector<SSoundRecord>& GetSoundRecordList();
// Refills the list from the sound manager; nothing without one.
void RebuildSoundRecordList();

}  // namespace kiwi
