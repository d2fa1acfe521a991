/*
 * Implements the fade curves, the channel's load and fade logic, and the three containers that
 * share one channel list. A fade runs on the channel's own thread, which polls the timer and sets
 * the buffer volume until the duration passes or the abort event is set. The list creates and
 * deletes every channel; the map and the set table hold raw pointers into it and call the list's
 * DestroyChannel to remove one. The map and set table take their own lock before the list's.
 */
#include "sound/soundchannel.h"

#include <atomic>
#include <cmath>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "sound/filtereddata.h"
#include "interfaces/imainsystem.h"

namespace kiwi {

// Example: type 2 at x = 0.5 gives 1 - 0.25 = 0.75; type 6 at 0.75 gives 1 - sqrt(0.25) = 0.5.
// Type 0 and any unknown type are linear.
float FadeCurve(int type, float x) {
  if (x <= 0.0f)
    return 0.0f;
  if (x >= 1.0f)
    return 1.0f;
  switch (type) {
    case 1:
      return std::log(1.0f - x) * -0.14285715f;
    case 2:
      return 1.0f - (1.0f - x) * (1.0f - x);
    case 3:
      return 1.0f - (std::pow(100.0f, 1.0f - x) - 1.0f) * 0.01010101f;
    case 4:
      return 1.0f - std::sin((1.0f - x) * 1.5707964f);
    case 5:
      return 0.5f - std::sin(x * 3.1415927f + 1.5707964f) * 0.5f;
    case 6:
      return 1.0f - std::sqrt(1.0f - x);
    case 7:
      if (x < 0.05f)
        return 7000.0f * x * x * x * x;
      if (x <= 0.12f)
        return (x - 0.05f) * 4.6f + 0.045f;
      return 1.0f - std::exp((x - 0.065f) * -5.614973f) * (1.0f - x);
    default:
      return x;
  }
}

// ---- channel --------------------------------------------------------------------

CSoundChannel::CSoundChannel(ISoundBuffer* buffer, ITimer* timer, bool streaming)
    : group(streaming ? 1 : 2), m_buffer(buffer, common::AdoptRef), m_timer(timer), m_streaming(streaming) {
  // A failed event is only logged; Fade then never waits between steps and runs until the duration
  // is reached.
  if (!m_fadeEvent.Create())
    DebugPrint(SJIS("CSoundChannel::\nフェードイベントの生成に失敗しました\n"));
}

CSoundChannel::~CSoundChannel() {
  // The fade thread is stopped first so it cannot set the volume of a buffer being stopped and
  // unloaded.
  StopFade();
  m_buffer->Stop();
  m_buffer->Unload();
  m_fadeEvent.Close();
  m_fadeThread.Join();
}

bool CSoundChannel::Load(const void* bytes, uint32_t size, const std::string& filter) {
  return LoadAs(SJIS("（メモリ）"), bytes, size, filter);
}

bool CSoundChannel::LoadAs(const std::string& what, const void* bytes, uint32_t size, const std::string& filter) {
  // Every load, of any channel, is one of its own: whoever loaded the sound
  // before no longer finds it under this serial, whatever this load gives.
  static std::atomic<uint64_t> lastSerial{0};
  // Taken before any check, so a failed load still replaces the old serial.
  m_loadSerial = ++lastSerial;
  // The old sound is stopped and unloaded before the new one is decoded, so it is gone whether or
  // not this load succeeds.
  StopFade();
  m_buffer->Stop();
  m_buffer->Unload();
  // A sound that does not load says which and why, once, in the debug output.
  auto refuse = [&what](const std::string& reason) {
    DebugPrint(SJIS("サウンド【 ") + what + SJIS(" 】の読み込みに失敗しました：") + reason + "\n");
    return false;
  };
  auto format = NewWaveFormat();
  common::CInterfacePtr<ISoundData> data = CreateSoundDataFromMemory(bytes, size, format.Get());
  if (data.IsNull())
    return refuse(SJIS("壊れているか、WAVでもOggでもありません"));
  std::string reason;
  if (!IsPlayableFormat(format.Get(), &reason))
    return refuse(reason);
  // A filter name wraps the data in its filter chain (which may make the
  // format stereo).
  if (!filter.empty()) {
    data = CreateFilteredSoundData(data.Get(), format.Get(), filter);
    if (data.IsNull())
      return refuse(SJIS("フィルタ【 ") + filter + SJIS(" 】を掛けられません"));
  }
  if (!m_buffer->Load(data.Get(), format.Get()))
    return refuse(SJIS("サウンドバッファに読み込めません"));
  // Streaming channels loop for ever (0), whole-sound channels play one pass.
  group = m_streaming ? 1 : 2;
  m_buffer->SetLoopCount(m_streaming ? 0 : 1);
  name.clear();
  return true;
}

bool CSoundChannel::LoadNamed(const std::string& soundName, IMemory* memory, const std::string& filter) {
  // An empty or negative-sized memory is refused before anything is unloaded.
  if (!memory || memory->GetSize() <= 0)
    return false;
  if (!LoadAs(soundName, memory->GetData(), static_cast<uint32_t>(memory->GetSize()), filter))
    return false;
  // Set only after success, since LoadAs clears the name.
  name = soundName;
  return true;
}

bool CSoundChannel::SetVolume(float target, int32_t duration, bool stopAtEnd, int32_t fadeType) {
  if (m_fadeThread.IsRunning())
    StopFade();
  // The negated test also turns NaN into 0.
  if (target >= 1.0f)
    target = 1.0f;
  else if (!(target > 0.0f))
    target = 0.0f;
  m_fadeDuration = duration;
  m_fadeTarget = target;
  m_stopAtEnd = stopAtEnd;
  // A negative type falls back to linear silently; one at or past kFadeTypeCount is logged first.
  if (fadeType < 0) {
    fadeType = 0;
  } else if (fadeType >= kFadeTypeCount) {
    DebugPrint(SJIS("不正なフェードタイプ(") + std::to_string(fadeType) + SJIS(")です"));
    fadeType = 0;
  }
  m_fadeType = fadeType;
  if (duration <= 0) {
    m_buffer->SetVolume(target);
    if (stopAtEnd)
      m_buffer->Stop();
    return true;
  }
  // Cleared so an earlier abort does not end the new fade on its first wait.
  m_fadeEvent.Reset();
  // The fade starts now, from where the volume stands now.
  m_fadeStartVolume = m_buffer->GetVolume();
  m_fadeStartTime = m_timer ? m_timer->GetTime() : 0;
  return StartFadeThread();
}

bool CSoundChannel::StartFadeThread() {
  // Joins any finished earlier fade thread before a new one starts.
  m_fadeThread.Join();
  return m_fadeThread.Start([this] { Fade(); });
}

void CSoundChannel::Fade() {
  const float start = m_fadeStartVolume;
  const float delta = m_fadeTarget - start;
  const int32_t t0 = m_fadeStartTime;
  // Each step waits up to 1 ms for the abort, so a fade never spins a core.
  while (!(m_fadeEvent.IsCreated() ? m_fadeEvent.Wait(1) : false)) {
    // Without a timer t stays 0, so the fade never reaches its end and lasts until aborted.
    // Example: duration 1000, t = 250, type 2, start 0, target 1 gives x = 0.25 and volume 1 -
    // 0.75² = 0.4375.
    const int32_t t = (m_timer ? m_timer->GetTime() : t0) - t0;
    if (t >= m_fadeDuration) {
      m_buffer->SetVolume(m_fadeTarget);
      break;
    }
    const float x = static_cast<float>(t) / static_cast<float>(m_fadeDuration);
    m_buffer->SetVolume(start + delta * FadeCurve(m_fadeType, x));
  }
  // Also runs after an abort by StopFade, so stopAtEnd stops the buffer either way.
  if (m_stopAtEnd)
    m_buffer->Stop();
}

bool CSoundChannel::StopFade() {
  if (m_fadeThread.IsRunning()) {
    // Setting the event ends the thread's next 1 ms wait; the reset afterwards keeps it from
    // ending the next fade.
    m_fadeEvent.Set();
    m_fadeThread.Join();
    m_fadeEvent.Reset();
  }
  // Also joins a thread that has already finished by itself. The result is always true.
  m_fadeThread.Join();
  return true;
}

// ---- list -----------------------------------------------------------------------

CSoundChannelList::~CSoundChannelList() {
  // Each channel is stopped under the lock; clearing the list then deletes them, and their
  // destructors repeat the stop.
  thread::CCriticalLock lock(m_lock);
  for (auto& channel : m_channels) {
    channel->StopFade();
    channel->Buffer()->Stop();
    channel->Buffer()->Unload();
  }
  m_channels.clear();
  // The factory is released after the lock is given up.
  lock.Unlock();
  m_factory.Release();
}

void CSoundChannelList::SetFactory(ISoundBufferFactory* factory, ITimer* timer) {
  m_factory.Reset(factory);
  m_timer = timer;
}

CSoundChannel* CSoundChannelList::CreateChannel(bool streaming) {
  ISoundBufferFactory* factory = m_factory.Get();
  if (!factory)
    return nullptr;
  // The buffer is made outside the lock; the channel adopts its one reference.
  ISoundBuffer* buffer = factory->CreateBuffer(streaming);
  if (!buffer)
    return nullptr;
  auto channel = std::make_unique<CSoundChannel>(buffer, m_timer, streaming);
  thread::CCriticalLock lock(m_lock);
  m_channels.push_back(std::move(channel));
  return m_channels.back().get();
}

bool CSoundChannelList::DestroyChannel(CSoundChannel* channel) {
  if (!channel)
    return false;
  thread::CCriticalLock lock(m_lock);
  channel->StopFade();
  channel->Buffer()->Stop();
  const bool unloaded = channel->Buffer()->Unload();
  // A channel not in the list is still stopped and unloaded, but not deleted.
  for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
    if (it->get() == channel) {
      m_channels.erase(it);
      break;
    }
  }
  return unloaded;
}

void CSoundChannelList::ForEach(const std::function<void(CSoundChannel&)>& visit) {
  thread::CCriticalLock lock(m_lock);
  for (auto& channel : m_channels)
    visit(*channel);
}

// ---- map ------------------------------------------------------------------------

CSoundChannel* CSoundChannelMap::GetOrCreate(int32_t number, bool streaming) {
  thread::CCriticalLock lock(m_lock);
  // A registered channel is returned even when its kind differs from `streaming`.
  auto it = m_channels.find(number);
  if (it != m_channels.end())
    return it->second;
  // Creating under the map's lock takes the list's lock inside it, the documented order.
  CSoundChannel* channel = m_list.CreateChannel(streaming);
  if (channel)
    m_channels[number] = channel;
  return channel;
}

CSoundChannel* CSoundChannelMap::Find(int32_t number) {
  thread::CCriticalLock lock(m_lock);
  auto it = m_channels.find(number);
  return it == m_channels.end() ? nullptr : it->second;
}

bool CSoundChannelMap::Remove(int32_t number) {
  thread::CCriticalLock lock(m_lock);
  auto it = m_channels.find(number);
  if (it == m_channels.end())
    return false;
  CSoundChannel* channel = it->second;
  // The entry is erased before the channel is deleted, so the map never holds a dangling pointer.
  m_channels.erase(it);
  m_list.DestroyChannel(channel);
  return true;
}

int32_t CSoundChannelMap::FindFreeNumber(int32_t from, int32_t to) {
  thread::CCriticalLock lock(m_lock);
  for (int64_t n = from; n < to; ++n) {
    if (!m_channels.contains(static_cast<int32_t>(n)))
      return static_cast<int32_t>(n);
  }
  // An empty range (from ≥ to) also gives 0.
  return 0;
}

void CSoundChannelMap::ForEach(const std::function<void(int32_t, CSoundChannel&)>& visit) {
  thread::CCriticalLock lock(m_lock);
  for (auto& [number, channel] : m_channels)
    visit(number, *channel);
}

void CSoundChannelMap::Clear() {
  thread::CCriticalLock lock(m_lock);
  // Channels stay alive in the list; only the numbers are forgotten.
  m_channels.clear();
}

// ---- sets -----------------------------------------------------------------------

CMultiChannelSetTable::~CMultiChannelSetTable() { Clear(); }

void CMultiChannelSetTable::Clear() {
  thread::CCriticalLock lock(m_lock);
  // Every channel of every set is deleted through the list before the sets go.
  for (auto& entry : m_sets) {
    for (auto& [name, channel] : entry.second->byName)
      m_list.DestroyChannel(channel);
    for (auto& [key, channel] : entry.second->byKey)
      m_list.DestroyChannel(channel);
  }
  m_sets.clear();
}

CMultiChannelSet& CMultiChannelSetTable::GetOrCreate(int32_t number) {
  thread::CCriticalLock lock(m_lock);
  auto& set = m_sets[number];
  if (!set) {
    // A new set takes the table's defaults: no minimum play time and overlap allowed.
    set = std::make_unique<CMultiChannelSet>();
    set->minPlayTime = m_defaultMinPlayTime;
    set->overlap = m_defaultOverlap;
  }
  return *set;
}

bool CMultiChannelSetTable::Exists(int32_t number) {
  thread::CCriticalLock lock(m_lock);
  return m_sets.contains(number);
}

// Deletes each channel of both maps that is not playing, except `spared`, so finished copies do
// not pile up.
void CMultiChannelSetTable::CleanUp(CMultiChannelSet& set, CSoundChannel* spared) {
  auto sweep = [&](auto& map) {
    for (auto it = map.begin(); it != map.end();) {
      CSoundChannel* channel = it->second;
      if (channel != spared && !channel->Buffer()->IsPlaying()) {
        m_list.DestroyChannel(channel);
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  };
  sweep(set.byName);
  sweep(set.byKey);
}

template <class Map, class Key>
CSoundChannel* CMultiChannelSetTable::GetChannelFor(CMultiChannelSet& set, Map& map, const Key& key) {
  // Copies of the same key. Example with minPlayTime 100: a copy playing at 40 ms gives null; one
  // at 150 ms lets the choice go on.
  auto [first, last] = map.equal_range(key);
  if (first != last) {
    if (set.minPlayTime > 0) {
      for (auto it = first; it != last; ++it) {
        ISoundBuffer* buffer = it->second->Buffer();
        if (buffer->IsPlaying() &&
            static_cast<uint32_t>(buffer->GetPosition()) < static_cast<uint32_t>(set.minPlayTime)) {
          CleanUp(set, nullptr);
          return nullptr;
        }
      }
    }
    if (!set.overlap) {
      // Without overlap the first copy is reused: stopped, kept out of the sweep, and handed back
      // for a new load.
      CSoundChannel* spared = first->second;
      CleanUp(set, spared);
      spared->Buffer()->Stop();
      return spared;
    }
  }
  // No copy matched, or overlap is on: finished channels are swept and a new whole-sound channel
  // is added under the key.
  CleanUp(set, nullptr);
  CSoundChannel* channel = m_list.CreateChannel(false);
  if (!channel)
    return nullptr;
  map.emplace(key, channel);
  return channel;
}

CSoundChannel* CMultiChannelSetTable::GetChannelForName(int32_t number, const std::string& name) {
  thread::CCriticalLock lock(m_lock);
  CMultiChannelSet& set = GetOrCreate(number);
  return GetChannelFor(set, set.byName, name);
}

CSoundChannel* CMultiChannelSetTable::GetChannelForKey(int32_t number, intptr_t key) {
  thread::CCriticalLock lock(m_lock);
  CMultiChannelSet& set = GetOrCreate(number);
  return GetChannelFor(set, set.byKey, key);
}

bool CMultiChannelSetTable::ReleaseChannels(int32_t number) {
  thread::CCriticalLock lock(m_lock);
  auto it = m_sets.find(number);
  if (it == m_sets.end())
    return false;
  CMultiChannelSet& set = *it->second;
  // The set itself stays, keeping its options.
  for (auto& [name, channel] : set.byName)
    m_list.DestroyChannel(channel);
  for (auto& [key, channel] : set.byKey)
    m_list.DestroyChannel(channel);
  set.byName.clear();
  set.byKey.clear();
  return true;
}

bool CMultiChannelSetTable::IsPlaying(int32_t number) {
  thread::CCriticalLock lock(m_lock);
  auto it = m_sets.find(number);
  if (it == m_sets.end())
    return false;
  for (auto& [name, channel] : it->second->byName) {
    if (channel->Buffer()->IsPlaying())
      return true;
  }
  for (auto& [key, channel] : it->second->byKey) {
    if (channel->Buffer()->IsPlaying())
      return true;
  }
  return false;
}

void CMultiChannelSetTable::SetOptions(int32_t number, int32_t minPlayTime, bool overlap) {
  thread::CCriticalLock lock(m_lock);
  // Makes the set when absent, so options can be set before any play.
  CMultiChannelSet& set = GetOrCreate(number);
  set.minPlayTime = minPlayTime;
  set.overlap = overlap;
}

int32_t CMultiChannelSetTable::FindFreeNumber(int32_t from, int32_t to) {
  thread::CCriticalLock lock(m_lock);
  for (int64_t n = from; n < to; ++n) {
    if (!m_sets.contains(static_cast<int32_t>(n)))
      return static_cast<int32_t>(n);
  }
  return 0;
}

void CMultiChannelSetTable::ForEach(const std::function<void(int32_t, CSoundChannel&)>& visit) {
  thread::CCriticalLock lock(m_lock);
  // Sets come in the unordered map's order; within a set, name entries precede key entries.
  for (auto& [number, set] : m_sets) {
    for (auto& [name, channel] : set->byName)
      visit(number, *channel);
    for (auto& [key, channel] : set->byKey)
      visit(number, *channel);
  }
}

std::vector<SSoundRecord>& GetSoundRecordList() {
  // One list for the whole process, refilled in place by RebuildSoundRecordList.
  static std::vector<SSoundRecord> records;
  return records;
}

}  // namespace kiwi
