// Parts sounds: the handles through which the parts engine plays a sound,
// either one named in the sound archives or a sound image (WAV or Ogg) held
// in memory.  Flat animations play theirs on channel set 2, the on-cursor and
// click sounds of parts states on set 3.  A handle only remembers what to
// play and where; each Play starts a new play through the sound engine, which
// owns the channels (a handle cannot stop what it started).
//
// A memory handle holds a reference to the bytes it plays, so they live as
// long as the handle whatever their producer does with its own.
//
// Handles are immutable after they are made and are used on the main thread;
// the sound engine guards its set table with its own lock.
#pragma once

#include <cstdint>
#include <string>

#include "base/imemory.h"
#include "base/interface.h"
#include "base/interfaceptr.h"

namespace partsengine {

// The channel sets of the parts engine.
inline constexpr int32_t kFlatSoundChannelSet = 2;
inline constexpr int32_t kPartsStateSoundChannelSet = 3;
// A sound already playing on one of them is not started again before it has
// played this many milliseconds.
inline constexpr int32_t kPartsSoundRepeatThreshold = 50;

class ISound : public IInterface {
public:
  // Starts one play from the beginning; false when nothing could play (no
  // sound engine, no such sound, an empty image).
  virtual bool Play() = 0;

protected:
  ~ISound() = default;
};

class CSound final : public common::SuicideRefCounter<ISound> {
public:
  // A named sound on the set.
  CSound(int32_t channelSet, std::string name);
  // A memory image on the set; the handle keeps a reference to the bytes.
  CSound(int32_t channelSet, IMemory* image);

  bool Play() override;

  int32_t GetChannelSet() const { return m_channelSet; }
  const std::string& GetName() const { return m_name; }
  bool IsMemorySound() const { return m_isMemory; }

private:
  ~CSound() override = default;

  int32_t m_channelSet;
  std::string m_name;
  bool m_isMemory = false;
  common::CInterfacePtr<IMemory> m_image;
};

// Each answers a new handle holding its only reference.
common::CInterfacePtr<ISound> CreateFlatSound(const std::string& name);
common::CInterfacePtr<ISound> CreateFlatMemorySound(IMemory* image);
common::CInterfacePtr<ISound> CreatePartsStateSound(const std::string& name);

// Stops and drops every channel of the sets 2 and 3 (the parts engine does so
// when it is made, so no sound of a former run plays on).
void ReleasePartsSoundChannels();
// Makes the sets 2 and 3 when missing and gives them the repeat threshold
// and overlapping plays.
void SetupPartsSoundChannels();

// What the parts sounds ask of the sound engine.  The default output is the
// sound engine's manager; there is none while the sound engine is not
// started, and then nothing plays.
class IPartsSoundOutput {
public:
  virtual bool PlayNamedSound(int32_t set, const std::string& name, const std::string& filter) = 0;
  virtual bool PlayFromMemory(int32_t set, const void* bytes, int32_t size, int32_t startMs) = 0;
  virtual void SetupSet(int32_t set, int32_t repeatThreshold, bool overlap) = 0;
  virtual bool ReleaseChannels(int32_t set) = 0;

protected:
  ~IPartsSoundOutput() = default;
};

// Tests put a recorder in the sound engine's place (null restores it).
void SetPartsSoundOutputForTest(IPartsSoundOutput* output);

}  // namespace partsengine
