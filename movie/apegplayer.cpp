// The movie player: clock, decoding thread, frame map and frame output.
#include "movie/apegplayer.h"

#include <algorithm>
#include <iterator>

#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/igraph.h"
#include "interfaces/imainsystem.h"
#include "interfaces/isurfacefactory.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "movie/moviesound.h"

namespace apeg {

namespace {

// The sound engine's channels while it has its sound manager; null otherwise.
IMovieSoundChannels* SoundManager() {
  IMovieSoundChannels* channels = GetMovieSoundChannels();
  return channels && channels->HasSoundManager() ? channels : nullptr;
}

uint32_t NotBefore0(int32_t time) { return time < 0 ? 0 : uint32_t(time); }

std::function<void(uint32_t)>& NewPlayersHook() {
  static std::function<void(uint32_t)> hook;
  return hook;
}

std::function<void()>& WaitHook() {
  static std::function<void()> hook;
  return hook;
}

// WaitForPicture looks again at least this often (milliseconds), whatever
// wakes it.
constexpr uint32_t kWaitStep = 5;

}  // namespace

CApegPlayer::CApegPlayer() : m_beforePicture(NewPlayersHook()) {
  m_event.Create();
  m_decoded.Create();
}

void CApegPlayer::SetNewPlayersHookForTest(std::function<void(uint32_t)> hook) { NewPlayersHook() = std::move(hook); }

void CApegPlayer::SetWaitHookForTest(std::function<void()> hook) { WaitHook() = std::move(hook); }

CApegPlayer::~CApegPlayer() {
  Close();
  m_decoded.Close();
  m_event.Close();
}

// ---- opening and closing -------------------------------------------------------------

bool CApegPlayer::Open(const std::string& path, int32_t channel, int32_t soundGroup) {
  return OpenFile(path) && OpenClock(channel, soundGroup);
}

bool CApegPlayer::OpenFile(const std::string& path) {
  Close();
  m_timer = nullptr;
  m_sizeErrorShown = false;
  return m_decoder.Open(path, CApegDecoder::ESound::kHead);
}

bool CApegPlayer::CanOpenClock() {
  if (!m_decoder.IsOpen())
    return false;
  IMovieSoundChannels* channels = GetMovieSoundChannels();
  if (m_decoder.GetSound().empty() || !channels)
    return mainsystem::GetMainSystem() != nullptr;
  // The sound's head tells its format.  A head the engine refuses is asked
  // again whole: what tells the format may lie further in.
  auto canLoad = [&] {
    const std::vector<uint8_t>& sound = m_decoder.GetSound();
    return channels->CanLoadSound(sound.data(), uint32_t(sound.size()));
  };
  return canLoad() || (!m_decoder.IsSoundWhole() && m_decoder.ReadWholeSound() && canLoad());
}

bool CApegPlayer::OpenClock(int32_t channel, int32_t soundGroup, bool silentIfRefused) {
  if (!m_decoder.IsOpen() || m_hasSound || m_timer)
    return false;
  // The file is read here: a reset decoding on the thread ends first.
  FinishResetOnThread(true);
  const std::vector<uint8_t>& sound = m_decoder.GetSound();
  IMovieSoundChannels* channels = GetMovieSoundChannels();
  if (!sound.empty() && channels) {
    // The sound whole, now that it goes into the channel (a file that no
    // longer gives it is a sound the channel cannot take).
    const uint64_t load =
        channels->HasSoundManager() && m_decoder.ReadWholeSound()
            ? channels->LoadChannelFromMemory(channel, sound.data(), uint32_t(sound.size()), soundGroup)
            : 0;
    if (load != 0 && channels->SetChannelLoopCount(channel, load, 1)) {
      // The channel made its own samples from the file.
      m_decoder.ReleaseSound();
      m_channel = channel;
      m_channelLoad = load;
      m_hasSound = true;
      m_trackLength = channels->GetChannelLength(channel, load);
      return true;
    }
    if (load != 0)
      channels->RemoveChannel(channel, load);
    if (!silentIfRefused) {
      m_decoder.Close();
      return false;
    }
    m_silenced = true;
  }
  // No sound, no sound engine linked yet, or a sound left out: the main
  // system's timer.
  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  if (!mainSystem) {
    m_decoder.Close();
    return false;
  }
  m_timer = common::Query<ITimer>(mainSystem);
  return true;
}

void CApegPlayer::Close() {
  if (m_hasSound) {
    // Only the channel this player loaded: one loaded under the same number
    // since (another movie's) stays.
    if (IMovieSoundChannels* channels = SoundManager())
      channels->RemoveChannel(m_channel, m_channelLoad);
    m_hasSound = false;
    m_channelLoad = 0;
  }
  m_silenced = false;
  m_trackLength = 0;
  m_cached.Release();
  // The thread ends before the file it reads is closed.
  StopDecodingThread();
  m_resetOnThread = false;
  m_decoder.Close();
  m_event.Reset();
  m_decodingEnds.store(false);
  m_cachedTime = kNoPicture;
  m_shownFloor = kNoPicture;
  m_playRead = kNoPicture;
  m_awaitsLater = false;
  m_awaitsPlannedDue = false;
  thread::CCriticalLock lock(m_lock);
  m_frameMap.clear();
  m_resetPicture = nullptr;
  m_decodedUpTo.store(0);
  m_runStart = kNoRun;
}

void CApegPlayer::StopDecodingThread() {
  m_stopping.store(true);
  m_event.Set();
  m_thread.Join();
  m_stopping.store(false);
}

// ---- the clock ------------------------------------------------------------------------

bool CApegPlayer::Play(int32_t time) {
  // A reset still decoding on the thread ends; a picture it has kept is
  // the reset's picture, as after a reset decoded at once.
  FinishResetOnThread(true);
  // A play from the time a reset stopped at, or from any time before the
  // picture it left on screen is due, goes on from that picture: the
  // pictures decoded before it (the ones due at the time played from) are
  // older than what the screen shows, so none of them is shown.  A play
  // from elsewhere after a reset shows the picture of its own time: the
  // reset's picture is not shown again.
  const bool paused = m_paused.load();
  const bool resumes = paused && m_cached.IsNotNull() && m_cachedTime != kNoPicture && m_pausedTime.load() <= time &&
                       time <= m_cachedTime;
  m_shownFloor = resumes ? m_cachedTime : kNoPicture;
  m_paused.store(false);
  if (!SetClock(time, true))
    return false;
  const int32_t pictureTime = PictureTimeAfterClock(time);
  if (paused && !resumes) {
    thread::CCriticalLock lock(m_lock);
    DropQueue(pictureTime);
  } else if (!resumes) {
    DropQueueUnlessItReaches(pictureTime);
  }
  Synchronise();
  // A thread that still runs keeps decoding, and takes the seek just asked
  // for; starting another would first wait for it, which never ends while
  // the movie plays.  One that has already decided to end (at the end of the
  // file, before that seek) is replaced.
  if (m_thread.IsRunning() && !m_decodingEnds.load())
    return true;
  m_decodingEnds.store(false);
  return m_thread.Start([this] { DecodingLoop(); });
}

bool CApegPlayer::Seek(int32_t time) {
  m_shownFloor = kNoPicture;
  if (!SetClock(time, false))
    return false;
  // A paused player keeps its picture and its paused time.
  if (m_paused.load())
    return true;
  DropQueueUnlessItReaches(PictureTimeAfterClock(time));
  Synchronise();
  return true;
}

bool CApegPlayer::SetClock(int32_t time, bool start) {
  m_playStart = time;
  m_playRead = kNoPicture;
  if (!m_hasSound) {
    if (!m_timer)
      return false;
    m_startTime = m_timer->GetTime() - time;
    return true;
  }
  IMovieSoundChannels* channels = SoundManager();
  if (!channels)
    return false;
  // The track has nothing left to play from there: the sound stops (it is
  // never started again from 0) and the movie stands at its end.
  if (m_trackLength > 0 && time >= m_trackLength)
    return channels->StopChannel(m_channel, m_channelLoad);
  if (start && !channels->PlayChannel(m_channel, m_channelLoad))
    return false;
  // A channel just started stands at its start: a seek there would only
  // refill what the stream has queued, and start the sound again from
  // where the mixer may already have taken some of it.
  if (start && time == 0)
    return true;
  if (channels->SetChannelPosition(m_channel, m_channelLoad, time))
    return true;
  // Refused by a channel that is still this player's: a time at the very
  // end of its data.  The movie ends there as well.
  return channels->StopChannel(m_channel, m_channelLoad);
}

int32_t CApegPlayer::PictureTimeAfterClock(int32_t time) {
  if (!m_hasSound)
    return time;
  IMovieSoundChannels* channels = SoundManager();
  if (!channels || !channels->IsPlaying(m_channel, m_channelLoad))
    return int32_t(GetHeader().length);
  return time;
}

int32_t CApegPlayer::GetTime() {
  if (m_paused.load())
    return m_pausedTime.load();
  if (!m_hasSound)
    return m_timer ? m_timer->GetTime() - m_startTime : 0;
  IMovieSoundChannels* channels = SoundManager();
  // The position before the question whether the channel plays: a stream
  // that ends between the two is taken as ended, not read as one at 0.
  const int32_t position = channels ? channels->GetChannelPosition(m_channel, m_channelLoad) : 0;
  if (!channels || !channels->IsPlaying(m_channel, m_channelLoad)) {
    // The play is over; a play of the channel started from elsewhere is another.
    m_playRead = kNoPicture;
    return int32_t(GetHeader().length);
  }
  // A play's clock only goes forward: a read below an earlier one (a
  // stream's position that falls back for a moment) gives the earlier one.
  // The play's reads count from the first one at or before the time it
  // started from (a stream answers that at once); a channel that first
  // answers a later time still answers for a play before this one.
  if (m_playRead == kNoPicture) {
    if (position <= m_playStart)
      m_playRead = position;
    return position;
  }
  m_playRead = std::max(m_playRead, position);
  return m_playRead;
}

bool CApegPlayer::IsFinished() {
  if (m_hasSound) {
    IMovieSoundChannels* channels = SoundManager();
    return !channels || !channels->IsPlaying(m_channel, m_channelLoad);
  }
  const int32_t time = GetTime();
  return time >= 0 && uint32_t(time) >= GetHeader().length;
}

// ---- the frame map ----------------------------------------------------------------------

void CApegPlayer::Synchronise() {
  const int32_t now = GetTime();
  if (AskForPictures(now))
    ResumeDecoding();
}

bool CApegPlayer::AskForPictures(int32_t now) {
  thread::CCriticalLock lock(m_lock);
  const CApegHeader& header = GetHeader();
  if (!header.index.empty()) {
    const uint32_t at = NotBefore0(now);
    const CApegDecoder::SStart start = m_decoder.StartAtOrBefore(at);
    // Before the run: the pictures due now are not among those queued and
    // will not be decoded.
    const bool beforeRun = m_runStart != kNoRun && int64_t(start.time) < m_runStart;
    // Before every queued picture, though not before the movie's first
    // one: the pictures due now were dropped as past.  (A resumed play
    // shows the reset's picture until the queue's first is due.)
    const bool beforeQueue = m_shownFloor == kNoPicture && !m_frameMap.empty() && now < m_frameMap.begin()->first &&
                             at >= start.time;
    if (!m_frameMap.empty() && (beforeRun || beforeQueue)) {
      // The clock went back (a clock whose first read after a play came
      // late, then right): as a Seek there.
      DropQueue(now);
    } else if (beforeRun || start.offset > m_decodedUpTo.load()) {
      // The clock has run past what the decoder reached (it fell behind,
      // or a play starts): decoding starts from the place at or before now
      // and reaches now's picture from there.  The next one would leave the
      // screen on an older picture until its time.
      SendDecoderTo(now, EReach::kDue);
    }
  }
  if (!m_frameMap.empty())
    DropPastPictures(now);
  m_event.Set();
  return m_decoder.GetPendingSeek() != 0;
}

void CApegPlayer::DropQueueUnlessItReaches(int32_t time) {
  thread::CCriticalLock lock(m_lock);
  if (QueueReaches(time)) {
    // The queued picture latest before the time may be one on the way to
    // the picture due: nothing new shows until a picture after the time
    // tells which is due.
    AwaitPictureDue(time);
    m_awaitsPlannedDue = false;
    return;
  }
  if (!DecoderIsOnTheWayTo(time)) {
    DropQueue(time);
    return;
  }
  // Past the queue, in the group the decoder has reached: a run from where
  // it stands decodes only what the picture due needs.  The queue stays
  // (its pictures are past and go as such), and so does the picture being
  // decoded now: it may be the one due.
  SendDecoderTo(time, EReach::kDue);
  AwaitPictureDue(time);
  m_awaitsPlannedDue = true;
  m_awaitedRun = m_run;
  m_awaitedGeneration = m_generation;
}

bool CApegPlayer::DecoderIsOnTheWayTo(int32_t time) const {
  if (GetHeader().index.empty() || m_frameMap.empty() || time <= m_frameMap.rbegin()->first)
    return false;
  const CApegDecoder::SStart start = m_decoder.StartAtOrBefore(NotBefore0(time));
  return (m_runStart == kNoRun || int64_t(start.time) >= m_runStart) && start.offset <= m_decodedUpTo.load();
}

void CApegPlayer::AwaitPictureDue(int32_t time) {
  m_awaitsLater = true;
  m_awaitedTime = time;
}

bool CApegPlayer::QueueReaches(int32_t time) const {
  const CApegHeader& header = GetHeader();
  // Without seek points the decoder can only go on.
  if (header.index.empty())
    return true;
  if (m_frameMap.empty() || time < m_frameMap.begin()->first)
    return false;
  if (m_runStart != kNoRun && int64_t(m_decoder.StartAtOrBefore(NotBefore0(time)).time) < m_runStart)
    return false;
  // Past the queue the decoder has yet to come to the time: a run sent
  // there decodes only what its picture needs, going on from where the
  // decoder stands when it stands on the way.
  return time <= m_frameMap.rbegin()->first;
}

void CApegPlayer::DropQueue(int32_t time) {
  // A picture being decoded now belongs to the place before: the new
  // generation keeps it out of the map.
  m_frameMap.clear();
  ++m_generation;
  SendDecoderTo(time, EReach::kDue);
  // A picture a reset left is of another time: the screen keeps what it
  // shows until the picture of this time is decoded.
  m_cached.Release();
  m_cachedTime = kNoPicture;
  AwaitPictureDue(time);
  // The new run enters no picture older than the one due at the time: once
  // that one is queued, it is known to be due.
  m_awaitsPlannedDue = true;
  m_awaitedRun = m_run;
  m_awaitedGeneration = m_generation;
  m_event.Set();
}

void CApegPlayer::SendDecoderTo(int32_t time, EReach reach) {
  if (GetHeader().index.empty())
    return;
  // Where the run will start as far as is known now; the decoding thread
  // tells where it does once it has planned the run.
  const CApegDecoder::SStart start = m_decoder.StartAtOrBefore(NotBefore0(time));
  m_decoder.SetPendingSeek(start.offset, reach, time);
  m_decodedUpTo.store(start.offset);
  m_runStart = start.time;
  ++m_run;
  m_event.Set();
}

void CApegPlayer::ResumeDecoding() {
  // A thread that decoded to the end of the file and ended before a seek
  // was asked for leaves that seek to nobody: the clock went back (a play or
  // a seek to an earlier time) or was late, and the pictures due now would
  // never come.  One that ended after a failed decode stays ended, and a paused
  // player decodes only in ResetToTime.
  if (m_paused.load() || !m_decodingEnds.load() || m_decodingResult.load() != 0 || !m_decoder.IsOpen())
    return;
  m_decodingEnds.store(false);
  if (!m_thread.Start([this] { DecodingLoop(); }))
    m_decodingEnds.store(true);
}

void CApegPlayer::DropPastPictures(int32_t now) {
  auto next = m_frameMap.upper_bound(now);
  if (next == m_frameMap.begin())
    return;
  if (next != m_frameMap.end() && !next->second->IsSettled())
    --next;
  if (next == m_frameMap.begin())
    return;
  m_frameMap.erase(m_frameMap.begin(), std::prev(next));
}

size_t CApegPlayer::GetQueuedPictureCount() {
  thread::CCriticalLock lock(m_lock);
  return m_frameMap.size();
}

bool CApegPlayer::IsQueueFull() {
  thread::CCriticalLock lock(m_lock);
  return std::all_of(m_frames.begin(), m_frames.end(), [&](const CFrameBuffer& frame) {
    return frame.IsReference() ||
           std::any_of(m_frameMap.begin(), m_frameMap.end(), [&](const auto& entry) { return entry.second == &frame; });
  });
}

CFrameBuffer* CApegPlayer::TakeFreeBuffer(const CFrameBuffer* keep) {
  CFrameBuffer* found = nullptr;
  {
    thread::CCriticalLock lock(m_lock);
    for (CFrameBuffer& frame : m_frames) {
      if (&frame == keep || frame.IsReference())
        continue;
      const bool queued =
          std::any_of(m_frameMap.begin(), m_frameMap.end(), [&](const auto& entry) { return entry.second == &frame; });
      if (!queued) {
        found = &frame;
        break;
      }
    }
  }
  if (found)
    found->Reset(GetHeader().width, GetHeader().height);
  return found;
}

uint32_t CApegPlayer::NextPicturePosition() {
  return m_decoder.AdvanceToNextPicture(false) ? m_decoder.NextPictureOffset() : m_decoder.GetPosition();
}

bool CApegPlayer::HasPicturesAhead() const {
  return m_decoder.GetPosition() < m_decoder.GetSize() || m_decoder.GetPendingSeek() != 0 || m_decoder.PlanWanted();
}

bool CApegPlayer::DecodingEnds() {
  if (m_stopping.load() || !m_decoder.IsOpen() || m_paused.load()) {
    m_decodingEnds.store(true);
    return true;
  }
  // Under the lock that seeks are asked for under: a seek asked for before
  // this test is taken, one asked for after it finds the thread ending.
  thread::CCriticalLock lock(m_lock);
  if (HasPicturesAhead())
    return false;
  m_decodingEnds.store(true);
  return true;
}

bool CApegPlayer::TakeSeek(uint32_t& generation, uint32_t& run) {
  {
    // The place the next picture is decoded from: a seek asked for before
    // this point is taken now; after it, a drop makes a new generation,
    // which the picture does not belong to, and any seek a new run, whose
    // progress it does not tell.  A seek asked for while the picture
    // decodes waits for the next one.
    thread::CCriticalLock lock(m_lock);
    generation = m_generation;
    run = m_run;
    m_decoder.TakePendingSeek();
  }
  if (!m_decoder.PlanWanted())
    return true;
  // The plan reads chunk heads the decoder has not read yet: outside the
  // lock, and given up for a stop or a newer seek.
  if (!m_decoder.PlanSeek([this] { return m_stopping.load() || m_decoder.GetPendingSeek() != 0; }))
    return false;
  NotePlan(generation, run);
  return true;
}

void CApegPlayer::NotePlan(uint32_t generation, uint32_t run) {
  thread::CCriticalLock lock(m_lock);
  if (run != m_run)
    return;
  m_decodedUpTo.store(std::max(m_decodedUpTo.load(), m_decoder.GetRunStart()));
  m_runStart = m_decoder.GetRunStartTime();
  m_plannedRun = run;
  m_plannedGeneration = generation;
  m_plannedHasDue = m_decoder.PlannedDue(m_plannedDue);
}

void CApegPlayer::DecodingLoop() {
  for (;;) {
    if (DecodingEnds()) {
      m_decodingResult.store(0);
      m_decoded.Set();
      return;
    }
    // Every buffer holds a queued picture or a reference: the queue is full
    // until a picture is dropped (Synchronise sets the event).  Otherwise
    // the decoding goes on, whatever the pictures on the way to the one
    // due: a wait for that picture ends once it is decoded.
    CFrameBuffer* frame = TakeFreeBuffer();
    if (!frame) {
      m_event.Wait(1);
      continue;
    }
    uint32_t generation = 0;
    uint32_t run = 0;
    if (!TakeSeek(generation, run))
      continue;
    if (m_beforePicture)
      m_beforePicture(NextPicturePosition());
    uint32_t time = 0;
    if (!m_decoder.DecodeNextPicture(*frame, time, false)) {
      // The pictures ran out (the last chunks passed over): the test at the
      // top ends the thread normally, unless a seek came meanwhile.
      if (m_decoder.ReachedEnd())
        continue;
      m_decodingEnds.store(true);
      m_decodingResult.store(-1);
      m_decoded.Set();
      return;
    }
    thread::CCriticalLock lock(m_lock);
    if (generation != m_generation)
      continue;  // the frame stays free
    if (run == m_run)
      m_decodedUpTo.store(std::max(m_decodedUpTo.load(), m_decoder.GetPosition()));
    // A reference decoded on the way to the picture the seek was sent for
    // is never shown: it stays out of the map (it is free again once the
    // decoder lets it go).
    if (m_decoder.LastPictureOnTheWay())
      continue;
    if (m_frameMap.emplace(int32_t(time), frame).second)
      m_decodedFrom[size_t(frame - m_frames.data())] = m_decoder.LastPictureOffset();
    m_decoded.Set();
  }
}

// ---- pictures out -----------------------------------------------------------------------

bool CApegPlayer::GetFrame(ISurface* surface) {
  if (m_paused.load()) {
    FinishResetOnThread(false);
    // The reset's picture is still being decoded: the screen keeps what it
    // shows.
    if (m_resetOnThread)
      return false;
    if (m_cached.IsNull())
      ResetToTime(m_pausedTime.load());
    if (m_cached.IsNotNull())
      return CopyCachedFrame(surface, m_cached.Get());
  }
  Synchronise();
  const int32_t now = GetTime();
  CFrameBuffer* due = nullptr;
  int32_t dueTime = 0;
  {
    thread::CCriticalLock lock(m_lock);
    // The latest picture not after now.  The map may still hold the one
    // before it (kept while the next picture is unsettled), and the newest
    // I or P picture of a movie is never settled at all: showing the first
    // of the map would hold that earlier picture on screen.
    auto next = m_frameMap.upper_bound(now);
    if (m_awaitsLater && AwaitedPictureIsKnown(next))
      m_awaitsLater = false;
    if (next != m_frameMap.begin() && !m_awaitsLater) {
      due = std::prev(next)->second;
      dueTime = std::prev(next)->first;
    }
  }
  // A picture older than the one a resumed play started from stays behind
  // it: the cached picture shows until one at or after it is due.  Until
  // the picture due is known, the screen keeps what it shows: the cached
  // picture only while it is the one on screen.
  if (!due || (dueTime < m_shownFloor && m_cached.IsNotNull()))
    return CopyCachedFrame(surface, m_cached.Get());
  m_shownFloor = kNoPicture;
  // Only this thread drops pictures from the map: the one found stays.
  if (!RenderFrame(surface, *due))
    return false;
  // The screen has moved on from the reset's picture: it never shows again
  // (a Play or Seek waiting for its picture keeps this one on screen).
  m_cached.Release();
  m_cachedTime = kNoPicture;
  return true;
}

bool CApegPlayer::AwaitedPictureIsKnown(std::map<int32_t, CFrameBuffer*>::const_iterator next) const {
  // After a Play or Seek the decoder works its way from a seek point up to
  // the time played from: the latest picture not after now is the one due
  // only once a later one has come (or no more will), and the earlier ones
  // on the way are not shown.  A picture at or after the time played from
  // is none of those: it shows once decoded (the first picture of a play
  // from 0 at once, not one picture late).  A run whose plan found the
  // picture due enters no picture before it: the one due is known once
  // the latest picture not after now is at least that one.
  if (m_decodingEnds.load())
    return true;
  if (m_awaitsPlannedDue) {
    // Still planning.  A run sent later without a drop (the clock ran past
    // the decoder) enters pictures of its own due time and later only.
    if (m_plannedGeneration != m_awaitedGeneration || m_plannedRun < m_awaitedRun)
      return false;
    if (m_plannedHasDue)
      return next != m_frameMap.begin() && std::prev(next)->first >= m_plannedDue;
  }
  if (next != m_frameMap.end())
    return true;
  if (next == m_frameMap.begin())
    return false;
  return std::prev(next)->first >= m_awaitedTime;
}

bool CApegPlayer::PictureDueIsKnown(int32_t now) const {
  // As GetFrame chooses: the latest picture not after now, once it is known
  // to be the one due.
  auto next = m_frameMap.upper_bound(now);
  if (next == m_frameMap.begin())
    return false;
  return !m_awaitsLater || AwaitedPictureIsKnown(next);
}

bool CApegPlayer::WaitForPicture(std::chrono::steady_clock::time_point deadline) {
  bool waited = false;
  for (;;) {
    // Read before the look at the queue: a decoding that ends meanwhile has
    // entered its last picture before that look.
    const bool running = m_thread.IsRunning();
    const bool ended = m_decodingEnds.load();
    if (m_paused.load()) {
      // A reset's picture decoding on the thread is there once the thread
      // has handed it over; any other reset has made its picture already.
      if (!m_resetOnThread || ended)
        return true;
    } else {
      if (m_cached.IsNotNull())
        return true;
      const int32_t now = GetTime();
      thread::CCriticalLock lock(m_lock);
      if (PictureDueIsKnown(now))
        return true;
      // The decoding has ended: no picture of now will come.
      if (ended)
        return false;
    }
    if (!running)
      return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    if (!waited && WaitHook())
      WaitHook()();
    waited = true;
    m_decoded.Wait(uint32_t(std::min<int64_t>(left.count(), kWaitStep)));
  }
}

CFrameBuffer* CApegPlayer::QueuedResetPicture(int32_t time, int32_t& pictureTime) const {
  // Without seek points a reset decodes on from wherever the decoder stands.
  if (GetHeader().index.empty() || m_frameMap.empty())
    return nullptr;
  // The chunk a decode from the seek point stops at, as far as the chunk
  // heads read so far tell (nothing is read here); the queue serves the
  // reset only with the picture decoded from that very chunk (any run
  // decodes a chunk from the same references, so to the same pixels).
  uint32_t target = 0;
  if (!m_decoder.KnownResetPicture(time, target))
    return nullptr;
  for (const auto& [queuedTime, frame] : m_frameMap) {
    if (m_decodedFrom[size_t(frame - m_frames.data())] == target) {
      pictureTime = queuedTime;
      return frame;
    }
  }
  return nullptr;
}

void CApegPlayer::ResetToTime(int32_t time, EResetDecode decode) {
  // Paused at this time with its picture, or with its picture decoding on
  // the thread: a second pause there has nothing to change.
  if (m_paused.load() && m_pausedTime.load() == time &&
      (m_resetOnThread || (m_cached.IsNotNull() && m_cachedTime != kNoPicture)))
    return;
  m_paused.store(true);
  m_pausedTime.store(time);
  // A playing thread ends when it sees the paused flag; one decoding an
  // earlier reset ends at its next picture, and what it kept is dropped.
  StopDecodingThread();
  m_resetOnThread = false;
  if (m_hasSound) {
    if (IMovieSoundChannels* channels = SoundManager())
      channels->StopChannel(m_channel, m_channelLoad);
  }
  m_cached.Release();
  m_cachedTime = kNoPicture;
  m_shownFloor = kNoPicture;
  m_playRead = kNoPicture;
  m_awaitsLater = false;
  // The queue holds the picture (the decoder runs ahead of the time on
  // screen): it becomes the cached picture as it is, and the queue stays
  // for a play that resumes from here.
  int32_t queuedTime = 0;
  CFrameBuffer* queued = nullptr;
  {
    thread::CCriticalLock lock(m_lock);
    queued = QueuedResetPicture(time, queuedTime);
    if (!queued) {
      m_frameMap.clear();
      m_resetPicture = nullptr;
      SendDecoderTo(time, EReach::kFirstAtOrAfter);
    }
  }
  if (queued) {
    CachePicture(*queued, queuedTime);
    return;
  }
  if (decode == EResetDecode::kOnThread) {
    m_resetOnThread = true;
    m_decodingEnds.store(false);
    if (m_thread.Start([this, time] { DecodeResetOnThread(time); }))
      return;
    // No thread: decoded here.
    m_resetOnThread = false;
    m_decodingEnds.store(true);
  }
  int32_t keptTime = 0;
  if (CFrameBuffer* kept = DecodeResetPicture(time, false, keptTime))
    CachePicture(*kept, keptTime);
}

CFrameBuffer* CApegPlayer::DecodeResetPicture(int32_t time, bool onThread, int32_t& keptTime) {
  // When there is no picture at or after the time (a time past the last
  // picture), the picture kept is the latest one decoded, the movie's last,
  // not the last one in the file (a B picture there is shown before the
  // picture that precedes it in the file).  These pictures do not enter
  // the map; the one kept is left out of the search for free buffers, so a
  // failing attempt cannot overwrite it.
  CFrameBuffer* kept = nullptr;
  int64_t keptAt = 0;
  uint32_t generation = 0;
  uint32_t run = 0;
  {
    thread::CCriticalLock lock(m_lock);
    generation = m_generation;
    run = m_run;
    m_decoder.TakePendingSeek();
  }
  std::function<bool()> stop;
  if (onThread)
    stop = [this] { return m_stopping.load(); };
  if (!m_decoder.PlanSeek(stop))
    return nullptr;
  NotePlan(generation, run);
  for (;;) {
    if (onThread && m_stopping.load())
      return nullptr;
    CFrameBuffer* frame = TakeFreeBuffer(kept);
    if (!frame)
      break;
    if (m_beforePicture)
      m_beforePicture(NextPicturePosition());
    uint32_t pictureTime = 0;
    if (!m_decoder.DecodeNextPicture(*frame, pictureTime, false))
      break;
    m_decodedUpTo.store(m_decoder.GetPosition());
    const bool reached = int64_t(pictureTime) >= int64_t(time);
    if (reached || !kept || int64_t(pictureTime) > keptAt) {
      kept = frame;
      keptAt = pictureTime;
    }
    if (reached)
      break;
  }
  keptTime = int32_t(keptAt);
  return kept;
}

void CApegPlayer::DecodeResetOnThread(int32_t time) {
  int32_t keptTime = 0;
  CFrameBuffer* kept = DecodeResetPicture(time, true, keptTime);
  {
    thread::CCriticalLock lock(m_lock);
    m_resetPicture = kept;
    m_resetPictureTime = keptTime;
  }
  m_decodingResult.store(0);
  m_decodingEnds.store(true);
  m_decoded.Set();
}

void CApegPlayer::FinishResetOnThread(bool cancel) {
  if (!m_resetOnThread || (!cancel && !m_decodingEnds.load()))
    return;
  // A thread that has handed its picture over is joined at once.
  StopDecodingThread();
  m_resetOnThread = false;
  CFrameBuffer* kept = nullptr;
  int32_t keptTime = 0;
  {
    thread::CCriticalLock lock(m_lock);
    std::swap(kept, m_resetPicture);
    keptTime = m_resetPictureTime;
  }
  if (kept)
    CachePicture(*kept, keptTime);
}

void CApegPlayer::CachePicture(const CFrameBuffer& frame, int32_t time) {
  common::CInterfacePtr<ISurfaceFactory> factory = surfacefactory::GetSurfaceFactory();
  if (factory.IsNull())
    return;
  ISurface* surface = factory->CreateSurface(int32_t(GetHeader().width), int32_t(GetHeader().height), 32);
  if (!surface)
    return;
  m_cached.Attach(surface);
  if (RenderFrame(surface, frame))
    m_cachedTime = time;
}

bool CApegPlayer::RenderFrame(ISurface* surface, const CFrameBuffer& frame) {
  if (!surface)
    return false;
  if (surface->GetWidth() < int64_t(GetHeader().width) || surface->GetHeight() < int64_t(GetHeader().height)) {
    ShowSizeError();
    return false;
  }
  if (surface->GetBitsPerPixel() != 32)
    return false;
  frame.PackToSurface(surface->GetPixelAddress(0, 0), surface->GetPitch(), surface->GetWidth(), surface->GetHeight());
  return true;
}

bool CApegPlayer::CopyCachedFrame(ISurface* surface, ISurface* cached) {
  if (!surface || !cached)
    return false;
  if (surface->GetWidth() < cached->GetWidth() || surface->GetHeight() < cached->GetHeight()) {
    ShowSizeError();
    return false;
  }
  common::CInterfacePtr<IGraph> graph;
  if (!graph::AssignGlobalGraph(graph))
    return false;
  // Colour always; the alpha byte when the target carries alpha.
  if (surface->HasAlpha())
    graph->CopyPixels(surface, 0, 0, cached, 0, 0, cached->GetWidth(), cached->GetHeight());
  else
    graph->CopyColour(surface, 0, 0, cached, 0, 0, cached->GetWidth(), cached->GetHeight());
  return true;
}

void CApegPlayer::ShowSizeError() {
  if (m_sizeErrorShown)
    return;
  m_sizeErrorShown = true;
  usernotice::Error(SJIS("サーフェスのサイズが足りません"));
}

}  // namespace apeg
