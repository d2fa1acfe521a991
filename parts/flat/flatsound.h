// The sound a flat animation's sound layer plays.
//
// STAND-IN: partsengine::ISound and the parts sound objects belong to the
// parts sprites; until they land, this header gives the least the flat
// player needs: an interface that plays once, made from sound bytes in
// memory or from a sound name, both on the sound engine's multi-channel set
// 2.  Replace the two makers by the parts sprites' own when they come and
// delete this file.
#pragma once

#include <string>

#include "base/imemory.h"
#include "base/interface.h"
#include "base/interfaceptr.h"

namespace partsengine {

class ISound : public IInterface {
public:
  // Plays the sound once from its start; false when nothing could play
  // (no sound engine, no such sound).
  virtual bool Play() = 0;

protected:
  ~ISound() = default;
};

// The multi-channel set parts sounds play on.
inline constexpr int32_t kFlatSoundChannelSet = 2;

// A sound played from bytes (a WAV or Ogg image); the object keeps a
// reference to them.  Empty for no bytes.
common::CInterfacePtr<ISound> CreateMemorySound(IMemory* bytes);
// A sound of the sound engine by name.
common::CInterfacePtr<ISound> CreateNamedSound(const std::string& name);

// Tests replace how sounds are made (null restores the sound engine's).
class ISoundMaker {
public:
  virtual common::CInterfacePtr<ISound> FromMemory(IMemory* bytes) = 0;
  virtual common::CInterfacePtr<ISound> FromName(const std::string& name) = 0;

protected:
  ~ISoundMaker() = default;
};
void SetSoundMakerForTest(ISoundMaker* maker);

}  // namespace partsengine
