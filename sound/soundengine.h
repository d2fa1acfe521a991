// The sound engine component: one global engine, created at every component
// start-up and started once by the engine-side start (after the main EX data
// is loaded).  While started it owns the sound manager, the buffer factory
// and the volume changer; the volume manager and the group tree live as long
// as the engine.  A finalizer registered with the main system stops the
// engine (and writes "Volume.sav") when the components are torn down.
#pragma once

#include <memory>

#include "base/interfaceptr.h"
#include "sound/soundbuffer.h"
#include "sound/soundmanager.h"
#include "sound/soundvolume.h"

namespace kiwi {

class IFinalizable {
public:
  virtual void Finalize() = 0;
  virtual ~IFinalizable() = default;
};

class CFinalizer;

class CKiwiSoundEngine final : public IFinalizable {
public:
  CKiwiSoundEngine();
  ~CKiwiSoundEngine() override;
  CKiwiSoundEngine(const CKiwiSoundEngine&) = delete;
  CKiwiSoundEngine& operator=(const CKiwiSoundEngine&) = delete;

  // Starts once; a second call answers the first one's result.  A failed
  // start leaves the engine stopped for the rest of the run.
  bool Start();
  // Drops the manager (every channel stops), the changer and the factory,
  // then writes "Volume.sav" when the volumes were loaded; its result.
  bool Stop();
  void Finalize() override;

  bool IsStarted() const { return m_started; }
  CSoundManager* GetSoundManager() const { return m_soundManager.get(); }
  CVolumeChanger* GetVolumeChanger() const { return m_volumeChanger.get(); }
  CSoundVolumeManager& GetVolumeManager() { return m_volumeManager; }

  bool GetPlayInBackground() const { return m_playInBackground; }
  // Each stores the flag and, on a change, applies every channel's volume.
  void SetPlayInBackground(bool value);
  void SetWindowActive(bool value);

private:
  bool m_started = false;
  bool m_finalized = false;
  bool m_starting = false;
  bool m_volumesLoaded = false;
  bool m_playInBackground = true;
  bool m_windowActive = true;
  CGroupTree m_groupTree;
  CSoundVolumeManager m_volumeManager{&m_groupTree};
  common::CInterfacePtr<ISoundBufferFactory> m_bufferFactory;
  std::unique_ptr<CVolumeChanger> m_volumeChanger;
  std::unique_ptr<CSoundManager> m_soundManager;
  CFinalizer* m_finalizer = nullptr;
};

// The component.
bool CreateComponent();
void DestroyComponent();
bool ComponentExists();
// The engine-side start of the global engine.
bool StartSoundEngine();

// The global engine and its manager; null when absent (the manager exists
// only while the engine is started).
CKiwiSoundEngine* GetSoundEngine();
CSoundManager* GetSoundManager();

// The main window's activation: the window is (in)active.
void SetWindowActive(bool active);

}  // namespace kiwi
