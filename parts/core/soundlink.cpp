/*
 * Passes channel-set setup and release on to the sound manager; both do nothing while
 * GetSoundManager returns null.
 */
#include "parts/core/soundlink.h"

#include "sound/soundengine.h"
#include "sound/soundmanager.h"

namespace kiwi {

void SetupMultiChannelSet(int32_t number, int32_t minPlayTime, bool overlap) {
  if (CSoundManager* manager = GetSoundManager())
    manager->SetSetOptions(number, minPlayTime, overlap);
}

void ReleaseMultiChannelSet(int32_t number) {
  if (CSoundManager* manager = GetSoundManager())
    manager->ReleaseSet(number);
}

}  // namespace kiwi
