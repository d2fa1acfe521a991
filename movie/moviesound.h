// What the movie player needs of the sound engine: one numbered channel
// loaded from a sound file image in memory, played once, positioned, asked
// for its position and whether it plays, and removed.
//
// A load hands back its serial, and every other call names the load it acts
// on: a channel number is shared by whoever uses it, and another player (or
// a script) may load the same number after this player did, or after this
// player's channel was removed.  A call whose load is no longer the
// channel's acts on nothing: it fails, or answers as for a channel that is
// gone (not playing, at 0), so a player that closes late never removes or
// stops the channel a newer player loaded under its number.
//
// The sound engine links itself here when it starts (SetMovieSoundChannels)
// and unlinks when it stops.  While nothing is linked (a player made
// without a running sound engine, as in some tests) the player treats a
// movie's sound as absent, so a movie with sound plays silently on the main
// system's timer like a movie without sound.  Once a sound engine is
// linked, a movie with sound follows its channel, and fails to open when
// the engine has no sound manager.
#pragma once

#include <cstdint>

namespace apeg {

class IMovieSoundChannels {
public:
  virtual ~IMovieSoundChannels() = default;

  // Whether the engine has its sound manager now (every call below fails
  // without it).
  virtual bool HasSoundManager() = 0;
  // Whether a load of the sound file image would take it (a sound the
  // engine reads, in a format it plays), without touching any channel.  The
  // player may hand only the image's head (its first bytes, where the
  // format is told): the answer is then as far as the head tells.
  virtual bool CanLoadSound(const uint8_t* data, uint32_t size) = 0;
  // The load's serial (never 0), or 0 when the channel did not load.
  virtual uint64_t LoadChannelFromMemory(int32_t channel, const uint8_t* data, uint32_t size, int32_t group) = 0;
  virtual bool SetChannelLoopCount(int32_t channel, uint64_t load, int32_t count) = 0;
  virtual bool PlayChannel(int32_t channel, uint64_t load) = 0;
  virtual bool StopChannel(int32_t channel, uint64_t load) = 0;
  virtual bool SetChannelPosition(int32_t channel, uint64_t load, int32_t milliseconds) = 0;
  // Milliseconds from the start of the sound.
  virtual int32_t GetChannelPosition(int32_t channel, uint64_t load) = 0;
  // The loaded sound's length in milliseconds, playing or not: a position
  // at or past it is refused.  0 when the load is gone.
  virtual int32_t GetChannelLength(int32_t channel, uint64_t load) = 0;
  virtual bool IsPlaying(int32_t channel, uint64_t load) = 0;
  virtual bool RemoveChannel(int32_t channel, uint64_t load) = 0;
};

// The linked channels; null while no sound engine is linked.  Any thread.
IMovieSoundChannels* GetMovieSoundChannels();
// Links (or, with null, unlinks) the sound engine's channels; returns the
// previous link.  The caller keeps ownership and unlinks before it goes.
IMovieSoundChannels* SetMovieSoundChannels(IMovieSoundChannels* channels);

}  // namespace apeg
