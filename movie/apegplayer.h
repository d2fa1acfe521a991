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
// decodes into free buffers as long as there is one, entering each picture
// into the map by its time (a time already there is not entered), however
// many references a run decodes on the way first: a wait for a picture
// ends once it is decoded.  When every buffer is taken it waits for a
// wake-up (every Synchronise sets the event; it polls every millisecond).
//
// Runs: the decoder decodes a run of pictures from the place it was last
// sent to (the file's start at first); the map holds the pictures of the
// run and, before them, at most the picture kept from an earlier run until
// one of this run is due.  A run is sent for the picture due at a time (a
// play, a seek, a clock that ran past the decoding) or for a reset's
// picture, and decodes only what that picture needs, from the latest I
// picture before it or from where the decoder stands when it is on the way
// (apegdecoder.h, seekplan.h): the references on the way to it never enter
// the map, nor any picture older than the one due, so the queue never
// fills with pictures that will not be shown, wherever the time falls from
// its seek point.  The places a run can start from are the seek points and
// every I picture whose chunk head has been read (the decoder reads each
// head once and keeps what it says, chunktable.h); the caller's thread
// reads no chunk head, it asks what is known.  Synchronise, run by Seek and
// GetFrame, drops the pictures whose time has passed, keeping the latest
// one not after now, and the one before it as well when the next picture
// is the newest unsettled one (it may still be followed by B pictures
// shown before it).  It sends the decoder to the place at or before now
// when that place lies ahead of the decoder (the clock ran past what was
// decoded: decoding from there reaches now's picture, where the next place
// would leave the screen on an older one until its time), and when now
// lies before the run (the clock went back: the queue is dropped, as
// below).
//
// A Play or Seek to a time the queue does not reach (nothing queued, a
// time before the queued pictures or before the run, or a time past them
// in a group the decoder has not reached) drops the queue, and a run is
// sent to the time: a queue of other
// pictures would hold every free buffer, and nothing of the new time could
// be decoded until their time came round.  A picture the decoding thread
// was decoding at that moment is not entered (the drop starts a new
// generation), and a seek asked for while a picture decodes is taken
// before the next one.  GetFrame shows nothing new (the caller keeps what
// it shows) until the picture due is known: once the run's own picture due
// is queued (or, for a run without a plan, a later one has been decoded),
// or the decoding has ended.  A Play or Seek the queue reaches keeps it;
// its picture latest before the time may be one on the way to the picture
// due.  One past the queue in the group the decoder has reached keeps it
// too (its pictures are past) and sends a run to the time, which goes on
// from where the decoder stands.  A picture at or after the time played from is not on the way: it
// shows as soon as it is decoded (a play from 0 shows the movie's first
// picture without waiting for the second).  GetFrame shows the latest
// picture not after now (not the first of the map, which may be the one
// kept before it).  The thread ends at the end of the file, but not while
// a seek waits, and a seek asked for after it ended starts it again.
//
// The end: with sound, a Play or Seek at or past the end of the sound track
// stops the sound and leaves the movie finished at its length, its last
// picture decoded and shown; the sound never starts again from 0.  A reset
// to a time past every picture shows the movie's last picture.
//
// A reset whose picture the queue already holds (a pause at the time on
// screen: the decoder runs ahead of the clock) takes that picture as it is
// and keeps the queue, decoding nothing and reading nothing.  The picture a
// decode from the seek point gives, the first one at or after the time in
// file order, is found from the chunk heads already read; the queue serves
// it only with the picture decoded from that very chunk (any run decodes a
// chunk from the same references, so to the same pixels), whatever the
// state before (a play, a reset and a resume, a play elsewhere).  A play that resumes it goes on
// with the queue.  A reset to the time the player stands paused at, with
// its picture, keeps it.
//
// A play that resumes from the time a reset stopped at shows the reset's
// picture (the first at or after that time) until a later one is due, never
// the earlier one due at the time itself: pictures go forward on screen.
// A play from any other time after a reset shows the picture of its time,
// never the reset's one again.  Once a decoded picture has shown, the
// reset's picture is let go: a later Play or Seek that waits for its
// picture leaves the screen on the picture it shows, never an older one.
//
// Threads: the caller's thread (open, play, seek, frames) and the decoding
// thread.  The lock guards the frame map, the search for a free buffer, the
// generation, the run and what the run's plan found; the decoding thread
// holds it only to look for a buffer, to take a waiting seek before a
// picture, to note the plan and to insert.  The plan's reading of chunk
// heads runs outside it, and gives up at a stop or a newer seek.
// ResetToTime ends the decoding thread before it decodes, on the caller's
// thread or on a decoding thread of its own: that one decodes into free
// buffers outside the map and hands the frame it kept over under the lock
// as it ends; the caller's thread turns it into the cached picture at the
// next frame (or Play), having joined the thread, so the frames are again
// touched by one thread at a time.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "interfaces/isurface.h"
#include "movie/apegdecoder.h"
#include "movie/framebuffer.h"
#include "movie/seekplan.h"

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
  // Open in two steps, for a caller that checks a movie before it may touch
  // the sound channels: OpenFile closes what was open and reads the file up
  // to its first picture, of its sound only the head that tells its format;
  // CanOpenClock tells whether OpenClock would succeed as far as can be
  // known without a channel (a main system for a movie without sound, a
  // sound engine that takes the sound's format, asked with the head, and
  // with the whole sound when the head does not do); OpenClock then reads
  // the sound whole and prepares the clock as Open does.  With
  // `silentIfRefused`, a sound the channel refuses leaves the movie silent
  // on the timer instead of failing (SilencedSound() tells).
  bool OpenFile(const std::string& path);
  bool CanOpenClock();
  bool OpenClock(int32_t channel, int32_t soundGroup, bool silentIfRefused = false);
  bool IsFileOpen() const { return m_decoder.IsOpen(); }
  // The movie has sound that OpenClock left out.
  bool SilencedSound() const { return m_silenced; }
  // Ends the decoding thread, then releases the file, the channel and the
  // cached picture.
  void Close();

  // Leaves the paused state, starts the clock at `time` and starts decoding.
  // With sound, a time at or past the track's end ends the movie instead.
  bool Play(int32_t time);
  // Moves the clock to `time`; a time the queue does not reach starts the
  // queue again from there.  With sound, a time at or past the track's end
  // ends the movie.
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
  // Where ResetToTime decodes the picture it leaves on screen.
  enum class EResetDecode {
    kNow,       // on the caller's thread, before it returns
    kOnThread,  // on the decoding thread; meanwhile GetFrame shows nothing
                // new (the caller keeps what it shows)
  };
  // Stops playing and decodes, from the seek point at or before `time`, up
  // to the first picture at or after it (in file order), which becomes the
  // cached picture shown while paused; past every picture, the latest one.
  // That picture taken from the queue when the queue holds it (a pause at
  // the time on screen), on no thread; kept when the player stands paused
  // at `time` with it already.  The player is paused at `time` (and its
  // sound stopped) at once, whichever thread decodes; a Play or another
  // reset ends a reset's decoding on the thread first.
  void ResetToTime(int32_t time, EResetDecode decode = EResetDecode::kNow);
  // Waits until GetFrame has a picture of the movie's time to show, for a
  // caller that would rather hold its frame than show its background colour
  // (the first frame after a load): after a reset decoded on the thread,
  // until its picture is decoded; after a Play or Seek, until the picture
  // due is known.  Ends as soon as no more pictures can come (the decoding
  // ended, no thread decodes) and at `deadline`: a broken or huge movie
  // never holds the caller longer.  True when a picture is ready.
  bool WaitForPicture(std::chrono::steady_clock::time_point deadline);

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
  // Every frame buffer holds a queued picture or a reference the decoder
  // keeps (a reference decoded on the way to a seek's picture stays out of
  // the map until the next one is decoded): the decoding thread waits for
  // a picture to be dropped.
  bool IsQueueFull();
  // Chunk heads read from the movie file since it was opened (what the
  // file's chunks say is read once and kept: see chunktable.h).
  uint64_t GetChunkHeadReads() const { return m_decoder.GetHeadReads(); }
  // The sound track's length in milliseconds; 0 without sound.
  int32_t GetTrackLength() const { return m_trackLength; }
  // The bytes of the movie's sound the player holds itself: the head read
  // at open until its clock opens, none once a channel holds the track.
  size_t HeldSoundBytes() const { return m_decoder.GetSound().size(); }

  // For tests: called before each picture the player decodes, on the thread
  // that decodes it (the decoding thread, or the caller's in a reset decoded
  // at once), with the file position it decodes from, outside the lock.  Set
  // while no thread runs.
  void SetBeforePictureHookForTest(std::function<void(uint32_t position)> hook) { m_beforePicture = std::move(hook); }
  // For tests: the hook every player made from now on starts with (empty:
  // none), for players a caller makes out of the test's reach.
  static void SetNewPlayersHookForTest(std::function<void(uint32_t position)> hook);
  // For tests: called on the caller's thread when WaitForPicture starts to
  // wait for a picture that is not there yet (empty: none).
  static void SetWaitHookForTest(std::function<void()> hook);

private:
  static constexpr int32_t kNoPicture = INT32_MIN;

  // Starts (with `start`) or moves the clock to `time`.  With sound, a time
  // at or past the track's end stops the channel instead: the movie stands
  // at its end.
  bool SetClock(int32_t time, bool start);
  // The time whose pictures the clock now needs after SetClock to `time`:
  // the movie's length once the sound has stopped.
  int32_t PictureTimeAfterClock(int32_t time);
  void Synchronise();
  // Drops past pictures and sends the decoder where the clock needs it;
  // whether a seek waits for the decoding thread.
  bool AskForPictures(int32_t now);
  // A Play or Seek to `time`: the queue is dropped when it does not reach
  // the time; either way GetFrame shows nothing new until the picture due
  // is known.
  void DropQueueUnlessItReaches(int32_t time);
  // GetFrame shows nothing new until the picture due after a Play or Seek
  // to `time` is known.
  void AwaitPictureDue(int32_t time);
  // Under the lock: the queue, as it stands, holds or will soon hold the
  // picture of `time`.
  bool QueueReaches(int32_t time) const;
  // Under the lock: `time` lies past the queue, in the group of pictures
  // the decoder of the current run has reached.
  bool DecoderIsOnTheWayTo(int32_t time) const;
  // Under the lock: drops every queued picture and the cached one, and
  // sends the decoder to `time`; GetFrame waits for the picture due.
  void DropQueue(int32_t time);
  // Under the lock: a new run from the seek point at or before `time`, for
  // the picture due at the time (a play) or the first one at or after it (a
  // reset): the decoder decodes only what that picture needs on its way.
  void SendDecoderTo(int32_t time, EReach reach);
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
  // On the decoding thread: takes a seek asked for and plans it; the
  // generation and run the next picture belongs to.  False when the plan
  // was given up for a stop or a newer seek.
  bool TakeSeek(uint32_t& generation, uint32_t& run);
  // Notes where the run planned starts and the picture due it found,
  // unless a newer run has been sent meanwhile.
  void NotePlan(uint32_t generation, uint32_t run);
  void DecodingLoop();
  void StopDecodingThread();
  // "サーフェスのサイズが足りません", once per player.
  void ShowSizeError();
  // Decodes from where the decoder was sent up to the first picture at or
  // after `time` (in file order); when there is none, the latest one.  The
  // frame kept and its time; null when nothing was decoded, or, on the
  // decoding thread (`onThread`), when a stop ended it first.
  CFrameBuffer* DecodeResetPicture(int32_t time, bool onThread, int32_t& keptTime);
  // The decoding thread's body for a reset: the kept frame is handed over.
  void DecodeResetOnThread(int32_t time);
  // The cached picture made from the frame.
  void CachePicture(const CFrameBuffer& frame, int32_t time);
  // Under the lock, the decoding thread stopped: the queued picture a reset
  // to `time` would decode, and its time; null when the queue is not known
  // to hold it.
  CFrameBuffer* QueuedResetPicture(int32_t time, int32_t& pictureTime) const;
  // Under the lock, playing: GetFrame would show a decoded picture at `now`
  // (the picture due is known).
  bool PictureDueIsKnown(int32_t now) const;
  // Under the lock, awaiting the picture due after a Play or Seek: whether
  // the latest picture before `next` (the first one after now) is known to
  // be it.
  bool AwaitedPictureIsKnown(std::map<int32_t, CFrameBuffer*>::const_iterator next) const;
  // On the thread that decodes: moves the decoder up to the chunk of its
  // next picture; that chunk's offset (the file position at its end).
  uint32_t NextPicturePosition();
  // Caller's thread: once a reset's decoding on the thread has ended (with
  // `cancel`: now, ending it), its picture becomes the cached one.
  void FinishResetOnThread(bool cancel);

  thread::CThread m_thread;
  thread::CEvent m_event;
  // Set by the decoding thread when it enters a picture and as it ends:
  // wakes WaitForPicture.
  thread::CEvent m_decoded;
  thread::CCriticalSection m_lock;
  CApegDecoder m_decoder;
  int32_t m_channel = -1;
  // The serial of the channel's load by this player (moviesound.h).
  uint64_t m_channelLoad = 0;
  bool m_hasSound = false;
  bool m_silenced = false;
  // The loaded sound's length: a time at or past it ends the movie.
  int32_t m_trackLength = 0;
  ITimer* m_timer = nullptr;  // borrowed from the main system
  std::atomic<int32_t> m_pausedTime{0};
  std::atomic<bool> m_paused{false};
  std::atomic<bool> m_stopping{false};
  std::atomic<int32_t> m_decodingResult{0};
  // The decoding thread has decided to end: a Play after that starts another.
  std::atomic<bool> m_decodingEnds{false};
  // The file position after the picture of the current run decoded last
  // (the place the run starts at, until its first picture): the places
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
  // A reset's picture decodes on the decoding thread and has not yet been
  // taken as the cached one.  Caller's thread only.
  bool m_resetOnThread = false;
  // The frame that decoding kept, and its time, once it has ended; null
  // until then or when it kept none.  Under the lock.
  CFrameBuffer* m_resetPicture = nullptr;
  int32_t m_resetPictureTime = 0;
  // A Play or Seek waits for a picture after now, or one at or after the
  // time it started from (m_awaitedTime), before it shows one (GetFrame).
  // Caller's thread only.
  bool m_awaitsLater = false;
  int32_t m_awaitedTime = 0;
  // The Play or Seek dropped the queue: its run's due picture, once queued,
  // ends the wait (the run of the drop).  Caller's thread only.
  bool m_awaitsPlannedDue = false;
  uint32_t m_awaitedRun = 0;
  uint32_t m_awaitedGeneration = 0;
  // The latest run whose plan the decoding thread made, its generation, and
  // the time of the picture due that the plan found (when it has one).
  // Under the lock.
  uint32_t m_plannedRun = 0;
  uint32_t m_plannedGeneration = UINT32_MAX;
  bool m_plannedHasDue = false;
  int64_t m_plannedDue = 0;
  // Counts the drops of the queue: a picture whose decoding began in an
  // earlier generation is not entered.  Under the lock.
  uint32_t m_generation = 0;
  // Counts the runs (every seek sent to the decoder): only a picture of the
  // current run moves m_decodedUpTo.  Under the lock.
  uint32_t m_run = 0;
  // The time of the I picture (or seek point) the current run started
  // from; kNoRun for a run from the file's start.  Under the lock.
  static constexpr int64_t kNoRun = INT64_MIN;
  int64_t m_runStart = kNoRun;
  std::function<void(uint32_t)> m_beforePicture;
  std::array<CFrameBuffer, kFrameCount> m_frames;
  std::map<int32_t, CFrameBuffer*> m_frameMap;
  // For each frame buffer the map holds: the offset of the chunk it was
  // decoded from.  Under the lock.
  std::array<uint32_t, kFrameCount> m_decodedFrom{};
};

}  // namespace apeg
