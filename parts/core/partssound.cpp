/*
 * Plays parts sounds through one output chosen anew on each call: a test recorder when one is set,
 * otherwise an adapter over the sound engine's manager, or nothing when no manager exists. CSound
 * picks named or memory play by its kind and passes its channel set; the free functions make
 * handles on sets 2 and 3 and set up or release both sets.
 */
#include "parts/core/partssound.h"

#include <atomic>
#include <utility>

#include "sound/soundengine.h"
#include "sound/soundmanager.h"

namespace partsengine {

namespace {

// This is read on every call, so setting or clearing it takes effect at the next play; null means
// the sound engine's manager is used.
std::atomic<IPartsSoundOutput*> g_partsSoundTestOutput{nullptr};

class CPartsSoundManagerOutput final : public IPartsSoundOutput {
public:
  explicit CPartsSoundManagerOutput(kiwi::CSoundManager* manager) : m_manager(manager) {}
  bool PlayNamedSound(int32_t set, const std::string& name, const std::string& filter) override {
    return m_manager->PlayNamedSound(set, name, filter);
  }
  bool PlayFromMemory(int32_t set, const void* bytes, int32_t size, int32_t startMs) override {
    return m_manager->PlayFromMemory(set, bytes, size, startMs);
  }
  void SetupSet(int32_t set, int32_t repeatThreshold, bool overlap) override {
    m_manager->SetSetOptions(set, repeatThreshold, overlap);
  }
  bool ReleaseChannels(int32_t set) override { return m_manager->ReleaseSet(set); }

private:
  kiwi::CSoundManager* m_manager;
};

// Calls the function with the output in use; false without one.
template <class FCall>
bool WithPartsSoundOutput(FCall call) {
  if (IPartsSoundOutput* output = g_partsSoundTestOutput.load())
    return call(*output);
  kiwi::CSoundManager* manager = kiwi::GetSoundManager();
  if (manager == nullptr)
    return false;
  // The adapter lives only for this one call and keeps the manager pointer without owning it.
  CPartsSoundManagerOutput output(manager);
  return call(output);
}

constexpr int32_t kPartsSoundChannelSets[] = {kFlatSoundChannelSet, kPartsStateSoundChannelSet};

}  // namespace

CSound::CSound(int32_t channelSet, std::string name) : m_channelSet(channelSet), m_name(std::move(name)) {}

CSound::CSound(int32_t channelSet, IMemory* image) : m_channelSet(channelSet), m_isMemory(true), m_image(image) {}

bool CSound::Play() {
  if (m_isMemory) {
    IMemory* image = m_image.Get();
    // A missing image, null data or a size of 0 plays nothing and never reaches the output.
    if (image == nullptr || image->GetData() == nullptr || image->GetSize() <= 0)
      return false;
    return WithPartsSoundOutput([&](IPartsSoundOutput& output) {
      // A start of 0 plays from the beginning.
      return output.PlayFromMemory(m_channelSet, image->GetData(), static_cast<int32_t>(image->GetSize()), 0);
    });
  }
  return WithPartsSoundOutput(
      [&](IPartsSoundOutput& output) { return output.PlayNamedSound(m_channelSet, m_name, std::string()); });
}

common::CInterfacePtr<ISound> CreateFlatSound(const std::string& name) {
  return common::AdoptInterface<ISound>(new CSound(kFlatSoundChannelSet, name));
}

common::CInterfacePtr<ISound> CreateFlatMemorySound(IMemory* image) {
  return common::AdoptInterface<ISound>(new CSound(kFlatSoundChannelSet, image));
}

common::CInterfacePtr<ISound> CreatePartsStateSound(const std::string& name) {
  return common::AdoptInterface<ISound>(new CSound(kPartsStateSoundChannelSet, name));
}

void ReleasePartsSoundChannels() {
  for (int32_t set : kPartsSoundChannelSets)
    WithPartsSoundOutput([&](IPartsSoundOutput& output) { return output.ReleaseChannels(set); });
}

void SetupPartsSoundChannels() {
  for (int32_t set : kPartsSoundChannelSets) {
    WithPartsSoundOutput([&](IPartsSoundOutput& output) {
      // SetupSet answers nothing, so the lambda returns true only to fit the bool-returning
      // helper.
      output.SetupSet(set, kPartsSoundRepeatThreshold, true);
      return true;
    });
  }
}

void SetPartsSoundOutputForTest(IPartsSoundOutput* output) { g_partsSoundTestOutput.store(output); }

}  // namespace partsengine
