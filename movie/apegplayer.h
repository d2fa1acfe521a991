// The APEG movie player: one movie file, decoded ahead on a thread of its
// own into a pool of 30 frame buffers ordered by presentation time, and the
// picture of the current movie time packed into a caller's 32-bit surface.
//
// Clock: the play position of the movie's sound channel when the movie has
// sound (movie/moviesound.h), otherwise the main system's millisecond timer.
// A play of the sound (from Play or Seek to the channel's end) never reads
// below an earlier read of it: a position that falls back for a moment
// would send the decoder back to the start and show an earlier picture.
// The player acts only on the channel load it made: once another player
// (or a script) loads the channel's number, this player's channel reads as
// gone (the movie is finished) and its Close leaves the channel alone.
//
// Frames: a frame buffer is free when the picture decoder holds no
// reference to it and the frame map does not hold it.  The decoding thread
// waits for a wake-up (every Synchronise sets the event; it polls every
// millisecond) and then decodes up to 30 pictures ahead into free buffers,
// entering each into the map by its time (a time already there is not
// entered).  Synchronise, run by Seek and GetFrame, drops the pictures whose
// time has passed, keeping the latest one not after now, and the one before
// it as well when the next picture is the newest unsettled one (it may still
// be followed by B pictures shown before it); it asks the decoder to jump to
// the seek point at or before now when the map is empty or starts later
// than now (the clock went back), and to the one at or after now when the
// map ends before now (then only to a seek point the decoder has not yet
// passed).  A Play or Seek to a time before every queued picture drops the
// queue, as a reset does, and decoding starts again at the seek point at or
// before the time: the queue would otherwise hold every free buffer with
// pictures of the time before, and nothing of the new time could be
// decoded until their time came round.  A picture the decoding thread was
// decoding at that moment is not entered (the drop starts a new
// generation), and the pictures decoded on the way from the seek point are
// not shown: the first picture shown is the one due, once a later one has
// been decoded (or the decoding has ended).  GetFrame shows the latest picture not after now (not the
// first of the map, which may be the one kept before it).  The thread ends
// at the end of the file, but not while a seek waits, and a seek asked for
// after it ended starts it again: a movie played again, or sought back,
// after its last picture was decoded decodes from where it is sent.
//
// A play that resumes from the time a reset stopped at shows the reset's
// picture (the first at or after that time) until a later one is due, never
// the earlier one due at the time itself: pictures go forward on screen.
//
// Threads: the caller's thread (open, play, seek, frames) and the decoding
// thread.  The lock guards the frame map, the search for a free buffer and
// the generation; the decoding thread holds it only to count, to take a
// waiting seek before a picture (a file seek) and to insert.  ResetToTime
// ends the decoding thread before it decodes on the caller's thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "interfaces/isurface.h"
#include "movie/apegdecoder.h"
#include "movie/framebuffer.h"

class ITimer;

namespace apeg {

class CApegPlayer {
public:
  static constexpr int32_t kFrameCount = 30;

  CApegPlayer();
  virtual ~CApegPlayer();
  CApegPlayer(const CApegPlayer&) = delete;
  CApegPlayer& operator=(const CApegPlayer&) = delete;

  // Closes what was open, opens the movie and prepares its clock: the sound
  // loaded into the channel (played once) or the main system's timer.
  // Fails when the file fails to open, without a main system for a movie
  // without sound, or when the sound channel cannot be loaded.
  bool Open(const std::string& path, int32_t channel, int32_t soundGroup);
  // Ends the decoding thread, then releases the file, the channel and the
  // cached picture.
  void Close();

  // Leaves the paused state, starts the clock at `time` and starts decoding.
  bool Play(int32_t time);
  // Moves the clock to `time`; a time before every queued picture starts
  // the queue again from there.
  bool Seek(int32_t time);
  // The movie time in milliseconds: the paused time while paused; with
  // sound, the channel's position while it plays (never below an earlier
  // read since the latest Play or Seek) and the movie's length once it
  // stopped.
  int32_t GetTime();
  bool IsFinished();
  // Writes the picture of the current time into the surface, or the cached
  // picture when none is due yet.  False when the surface is too small (the
  // error is shown once per player) or there is nothing to show.
  bool GetFrame(ISurface* surface);
  // Stops playing and decodes, from the seek point at or before `time`, up
  // to the first picture at or after it (in file order), which becomes the
  // cached picture shown while paused.
  void ResetToTime(int32_t time);

  // Packs the frame at (0, 0) of a surface at least the movie's size.
  bool RenderFrame(ISurface* surface, const CFrameBuffer& frame);
  // Copies the whole cached surface to (0, 0) of a surface at least its size.
  bool CopyCachedFrame(ISurface* surface, ISurface* cached);

  const CApegHeader& GetHeader() const { return m_decoder.GetHeader(); }
  bool HasSound() const { return m_hasSound; }
  bool IsPaused() const { return m_paused.load(); }
  // The decoding thread has been started and has not ended.
  bool IsDecoding() const { return m_thread.IsRunning(); }
  // The decoding thread's result: 0 after a normal end, -1 after a failed decode.
  int32_t GetDecodingResult() const { return m_decodingResult.load(); }
  // Pictures waiting in the frame map.
  size_t GetQueuedPictureCount();

private:
  static constexpr int32_t kNoPicture = INT32_MIN;

  // Seek; `forgetShown` lets pictures older than the resumed one show again.
  bool SeekTo(int32_t time, bool forgetShown);
  void Synchronise();
  // Drops past pictures and asks for a seek as the clock needs; whether a
  // seek waits for the decoding thread.
  bool AskForPictures(int32_t now);
  // A clock sent to `time`: when that is before every queued picture, the
  // queue is dropped and decoding starts again at the seek point at or
  // before it.
  void DropPicturesAfter(int32_t time);
  // Starts the decoding thread again when it ended normally while a seek
  // waits, unless paused.
  void ResumeDecoding();
  // Under the lock.
  void DropPastPictures(int32_t now);
  // On the decoding thread: the file has chunks left, or a seek waits.
  bool HasPicturesAhead() const;
  // On the decoding thread: whether to end now (marked before it does).
  bool DecodingEnds();
  // A free frame buffer other than `keep`, sized and cleared; null when none.
  CFrameBuffer* TakeFreeBuffer(const CFrameBuffer* keep = nullptr);
  void DecodingLoop();
  void StopDecodingThread();
  // "サーフェスのサイズが足りません", once per player.
  void ShowSizeError();

  thread::CThread m_thread;
  thread::CEvent m_event;
  thread::CCriticalSection m_lock;
  CApegDecoder m_decoder;
  int32_t m_channel = -1;
  // The serial of the channel's load by this player (moviesound.h).
  uint64_t m_channelLoad = 0;
  bool m_hasSound = false;
  ITimer* m_timer = nullptr;  // borrowed from the main system
  std::atomic<int32_t> m_pausedTime{0};
  std::atomic<bool> m_paused{false};
  std::atomic<bool> m_stopping{false};
  std::atomic<int32_t> m_decodingResult{0};
  // The decoding thread has decided to end: a Play after that starts another.
  std::atomic<bool> m_decodingEnds{false};
  // The file position after the picture decoded last: the seek points
  // before it are passed.
  std::atomic<uint32_t> m_decodedUpTo{0};
  int32_t m_startTime = 0;
  bool m_sizeErrorShown = false;
  common::CInterfacePtr<ISurface> m_cached;
  // The time of the picture in the cached surface; kNoPicture for none.
  int32_t m_cachedTime = kNoPicture;
  // Pictures before this time are not shown (the cached one shows instead)
  // until one at or after it is due; set by a play that resumes a reset.
  // Caller's thread only.
  int32_t m_shownFloor = kNoPicture;
  // The time the latest Play or Seek started the clock from, and the latest
  // time the sound's clock gave in that play (kNoPicture until a read at or
  // before the start): later reads never give less.  Caller's thread only.
  int32_t m_playStart = 0;
  int32_t m_playRead = kNoPicture;
  // A drop of the queue waits for a picture after now before it shows
  // one (GetFrame).  Caller's thread only.
  bool m_awaitsLater = false;
  // Counts the drops of the queue by DropPicturesAfter: a picture whose
  // decoding began in an earlier generation is not entered.  Under the lock.
  uint32_t m_generation = 0;
  std::array<CFrameBuffer, kFrameCount> m_frames;
  std::map<int32_t, CFrameBuffer*> m_frameMap;
};

}  // namespace apeg
