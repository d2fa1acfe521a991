/*
 * Makes one-shot sounds for flat animations, either from bytes in memory or from a sound-engine
 * name, played on channel set kFlatSoundChannelSet. Both creators first check a test hook, an
 * atomically held ISoundMaker, and hand the work to it when one is set. Otherwise they wrap their
 * input in a reference-counted object whose Play fetches the sound manager on each call and
 * answers false when there is none.
 */
#include "parts/flat/flatsound.h"

#include <atomic>

#include "sound/soundengine.h"

namespace partsengine {

namespace {

// Null selects the built-in sound objects; it is loaded afresh on each creation, so a store
// affects the next sound made.
std::atomic<ISoundMaker*> g_maker{nullptr};

class CMemorySound final : public common::SuicideRefCounter<ISound> {
public:
  explicit CMemorySound(IMemory* bytes) : m_bytes(bytes) {}
  bool Play() override {
    kiwi::CSoundManager* manager = kiwi::GetSoundManager();
    IMemory* bytes = m_bytes.Get();
    if (manager == nullptr || bytes == nullptr)
      return false;
    return manager->PlayFromMemory(kFlatSoundChannelSet, bytes->GetData(), static_cast<int32_t>(bytes->GetSize()),
                                   0);
  }

private:
  common::CInterfacePtr<IMemory> m_bytes;
};

class CNamedSound final : public common::SuicideRefCounter<ISound> {
public:
  explicit CNamedSound(std::string name) : m_name(std::move(name)) {}
  bool Play() override {
    kiwi::CSoundManager* manager = kiwi::GetSoundManager();
    return manager != nullptr && manager->PlayNamedSound(kFlatSoundChannelSet, m_name, std::string());
  }

private:
  std::string m_name;
};

}  // namespace

common::CInterfacePtr<ISound> CreateMemorySound(IMemory* bytes) {
  // Null or zero-size bytes give an empty pointer before the test maker is consulted, even when
  // one is set.
  if (bytes == nullptr || bytes->GetSize() <= 0)
    return {};
  if (ISoundMaker* maker = g_maker.load())
    return maker->FromMemory(bytes);
  return common::AdoptInterface<ISound>(new CMemorySound(bytes));
}

common::CInterfacePtr<ISound> CreateNamedSound(const std::string& name) {
  if (ISoundMaker* maker = g_maker.load())
    return maker->FromName(name);
  return common::AdoptInterface<ISound>(new CNamedSound(name));
}

void SetSoundMakerForTest(ISoundMaker* maker) { g_maker.store(maker); }

}  // namespace partsengine
