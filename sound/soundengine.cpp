/*
 * Owns the one global sound engine and runs its start-up and shutdown. Start queries the main
 * system for its timer, EX reader list and callback service, loads the saved volumes, and builds
 * the buffer factory, the volume changer and the manager. It then registers a CFinalizer so that
 * the main system's teardown calls Finalize. Stop undoes these steps and writes the volumes back.
 * The free functions wrap the global engine, doing nothing or answering null while it is absent.
 */
#include "sound/soundengine.h"

#include <atomic>
#include <mutex>

#include "interfaces/imainsystem.h"
#include "sound/movielink.h"

namespace kiwi {

// Hands Finalize to the main system's set-callback service.  The main system
// and the engine each hold it; the main system's release finalizes the
// engine once, and the engine detaches itself when it goes first.
class CFinalizer final : public IInterface {
public:
  explicit CFinalizer(IFinalizable* engine) : m_engine(engine) {}

  int32_t AddRef() override { return ++m_count; }
  int32_t Release() override {
    // The pointer is taken and cleared under the lock, so only the first Release finalizes the
    // engine, and a Release that follows Detach never does.
    IFinalizable* engine = nullptr;
    {
      std::lock_guard lock(m_lock);
      engine = m_engine;
      m_engine = nullptr;
    }
    if (engine)
      engine->Finalize();
    return Drop();
  }
  // The engine's own release: forgets it without finalizing.
  void Detach() {
    {
      std::lock_guard lock(m_lock);
      m_engine = nullptr;
    }
    Drop();
  }

private:
  int32_t Drop() {
    const int32_t count = --m_count;
    if (count == 0)
      delete this;
    return count;
  }

  // The count starts at 1 for the engine's own reference, and Start adds the main system's, so
  // whichever of Release and Detach drops it to 0 deletes the object.
  std::atomic<int32_t> m_count{1};
  std::mutex m_lock;
  IFinalizable* m_engine;
};

namespace {
std::unique_ptr<CKiwiSoundEngine> g_engine;
}  // namespace

CKiwiSoundEngine::CKiwiSoundEngine() = default;

CKiwiSoundEngine::~CKiwiSoundEngine() {
  Stop();
  if (m_finalizer)
    m_finalizer->Detach();
}

bool CKiwiSoundEngine::Start() {
  if (m_finalized)
    return false;
  if (m_started)
    return true;
  // A start that failed earlier left this set, because no failure path clears it, so every later
  // call answers false.
  if (m_starting)
    return false;
  m_starting = true;

  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  if (!mainSystem) {
    Stop();
    return false;
  }
  ITimer* timer = common::Query<ITimer>(mainSystem);
  if (!timer)
    return false;
  auto* reader = common::Query<IEXReaderList>(mainSystem);
  if (!reader) {
    Stop();
    return false;
  }
  m_groupTree.SetReader(reader);
  m_volumeManager.InitDefaults();
  m_volumeManager.Load();
  m_volumesLoaded = true;
  m_volumeManager.SetGroupCount(m_groupTree.GetGroupCount());

  m_bufferFactory = CreateSoundBufferFactory(mainSystem);
  if (m_bufferFactory.IsNull()) {
    Stop();
    return false;
  }
  m_volumeChanger = std::make_unique<CVolumeChanger>(m_playInBackground, m_windowActive, &m_groupTree);
  m_soundManager = std::make_unique<CSoundManager>(m_volumeChanger.get());
  if (!m_soundManager->Initialize(m_bufferFactory.Get(), timer)) {
    Stop();
    return false;
  }
  // Every stored group volume and mute is pushed into the changer before it starts listening, so
  // it begins from the loaded state.
  for (int32_t group = 0; group < m_volumeManager.GetGroupCount(); ++group) {
    m_volumeChanger->OnGroupVolume(group, m_volumeManager.GetGroupVolume(group));
    m_volumeChanger->OnGroupMute(group, m_volumeManager.GetGroupMute(group));
  }
  m_volumeManager.AddListener(m_volumeChanger.get());

  auto* callbacks = common::Query<ISetCallback>(mainSystem);
  if (!callbacks) {
    Stop();
    return false;
  }
  // The finalizer is created and registered once per engine, and a Start after a successful Stop
  // reuses that registration.
  if (!m_finalizer) {
    m_finalizer = new CFinalizer(this);
    m_finalizer->AddRef();  // the main system's reference
    callbacks->SetCallback(m_finalizer);
  }
  m_started = true;
  m_starting = false;
  LinkMovieSound(true);
  return true;
}

bool CKiwiSoundEngine::Stop() {
  if (m_started)
    LinkMovieSound(false);
  // The manager is reset before the changer because the manager's destructor calls the changer to
  // drop its channel list.
  m_soundManager.reset();
  m_volumeChanger.reset();
  m_bufferFactory.Release();
  m_groupTree.ReleaseReader();
  m_volumeManager.ClearListeners();
  m_started = false;
  // Only volumes that were read are written back: an engine that never got
  // that far leaves the player's file alone.
  if (!m_volumesLoaded)
    return true;
  m_volumesLoaded = false;
  return m_volumeManager.Save();
}

void CKiwiSoundEngine::Finalize() {
  Stop();
  m_finalized = true;
}

void CKiwiSoundEngine::SetPlayInBackground(bool value) {
  if (value == m_playInBackground)
    return;
  m_playInBackground = value;
  if (m_volumeChanger) {
    m_volumeChanger->SetPlayInBackground(value);
    m_volumeChanger->ReapplyAll();
  }
}

void CKiwiSoundEngine::SetWindowActive(bool value) {
  if (value == m_windowActive)
    return;
  m_windowActive = value;
  if (m_volumeChanger) {
    m_volumeChanger->SetWindowActive(value);
    m_volumeChanger->ReapplyAll();
  }
}

bool CreateComponent() {
  // Any engine left from an earlier start-up is destroyed, which stops it, before the record list
  // is cleared.
  g_engine.reset();
  GetSoundRecordList().clear();
  g_engine = std::make_unique<CKiwiSoundEngine>();
  return true;
}

void DestroyComponent() { g_engine.reset(); }

bool ComponentExists() { return g_engine != nullptr; }

bool StartSoundEngine() { return g_engine && g_engine->Start(); }

CKiwiSoundEngine* GetSoundEngine() { return g_engine.get(); }

CSoundManager* GetSoundManager() { return g_engine ? g_engine->GetSoundManager() : nullptr; }

void SetWindowActive(bool active) {
  if (g_engine)
    g_engine->SetWindowActive(active);
}

void RebuildSoundRecordList() {
  CSoundManager* manager = GetSoundManager();
  if (!manager)
    return;
  std::vector<SSoundRecord>& records = GetSoundRecordList();
  records.clear();
  // Kind 1 marks a numbered channel and kind 0 a set's channel, and numbered channels are listed
  // first. Each record is a snapshot of the buffer taken at this call.
  auto add = [&records](uint8_t kind, int32_t number, CSoundChannel& channel) {
    SSoundRecord record;
    record.kind = kind;
    record.number = number;
    record.name = channel.name;
    record.group = channel.group;
    ISoundBuffer* buffer = channel.Buffer();
    record.playing = buffer->IsPlaying();
    record.volume = buffer->GetVolume();
    record.position = buffer->GetPosition();
    record.length = buffer->GetLength();
    records.push_back(std::move(record));
  };
  manager->ChannelMap().ForEach([&](int32_t number, CSoundChannel& channel) { add(1, number, channel); });
  manager->SetTable().ForEach([&](int32_t number, CSoundChannel& channel) { add(0, number, channel); });
}

}  // namespace kiwi
