// APEG files: header, index, sound and the picture chunks.
#include "movie/apegdecoder.h"

#include <algorithm>
#include <cstring>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "movie/apegformat.h"
#include "movie/framebuffer.h"

namespace apeg {

namespace {

uint32_t U32At(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t U16At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

bool SameTag(const char* a, const char (&b)[4]) { return std::memcmp(a, b, 4) == 0; }

// 'I', 'P' or 'B' for a picture chunk's tag; 0 for any other.
char PictureKindOf(const char* tag) {
  if (SameTag(tag, format::kIntraTag))
    return 'I';
  if (SameTag(tag, format::kPredictedTag))
    return 'P';
  if (SameTag(tag, format::kBidirectionalTag))
    return 'B';
  return 0;
}

// Bytes left after the position.
uint32_t Remaining(const filesystem::CFile& file) {
  return file.GetPosition() < file.GetSize() ? file.GetSize() - file.GetPosition() : 0;
}

}  // namespace

uint32_t MaxPicturePayloadBytes(uint32_t width, uint32_t height) {
  const uint64_t macroblocks = uint64_t((width + 15) / 16) * ((height + 15) / 16);
  return uint32_t(std::min<uint64_t>(64 + macroblocks * kMaxMacroblockBytes, UINT32_MAX));
}

// ---- chunk heads ----------------------------------------------------------------------

// What a walk through the chunks finds.
enum class CApegDecoder::EWalk : uint8_t {
  kSettled,   // the run settles the reach and time
  kEnd,       // the file ends
  kBroken,    // a chunk does not read, or a picture that would decode has no time
  kUnknown,   // a head the table does not know (a walk that reads nothing)
  kNotIntra,  // the chunk started from is no I picture
  kStopped,   // asked to stop
};

// Reads chunk heads: from the chunk table when it knows them, otherwise
// (unless it reads nothing) from a window of the file read ahead, and keeps
// what it read in the table.
class CApegDecoder::CHeadReader {
public:
  enum class EResult { kChunk, kEnd, kBroken, kUnknown };
  // Heads read from the file between two looks at the stop question.
  static constexpr uint32_t kReadsBetweenStops = 256;

  CHeadReader(const filesystem::CFile& file, CChunkTable& chunks, std::atomic<uint64_t>& counted, bool readFile)
      : m_file(file), m_chunks(chunks), m_counted(counted), m_readFile(readFile) {}

  EResult Read(uint32_t offset, SChunk& chunk) {
    const uint32_t size = m_file.GetSize();
    if (offset == size)
      return EResult::kEnd;
    if (offset > size)
      return EResult::kBroken;
    if (m_chunks.Find(offset, chunk))
      return EResult::kChunk;
    if (m_chunks.IsBroken(offset))
      return EResult::kBroken;
    if (!m_readFile)
      return EResult::kUnknown;
    ++m_reads;
    m_counted.fetch_add(1, std::memory_order_relaxed);
    uint8_t head[12];
    const uint32_t count = std::min<uint32_t>(12, size - offset);
    if (count < 8 || !ReadWindow(offset, head, count))
      return Broken(offset);
    const char kind = PictureKindOf(reinterpret_cast<const char*>(head));
    const uint64_t end = uint64_t(offset) + 8 + U32At(head + 4);
    if (kind == 0 || end > size)
      return Broken(offset);
    chunk.offset = offset;
    chunk.end = uint32_t(end);
    chunk.kind = kind;
    chunk.timed = end - offset >= 12;
    chunk.time = chunk.timed ? U32At(head + 8) : 0;
    return m_chunks.Add(chunk) ? EResult::kChunk : EResult::kBroken;
  }
  // Heads read from the file so far.
  uint32_t Reads() const { return m_reads; }

private:
  static constexpr uint32_t kWindow = 16u << 10;

  EResult Broken(uint32_t offset) {
    m_chunks.MarkBroken(offset);
    return EResult::kBroken;
  }
  bool ReadWindow(uint32_t offset, uint8_t* out, uint32_t count) {
    if (offset < m_windowAt || uint64_t(offset) + count > uint64_t(m_windowAt) + m_window.size()) {
      const uint32_t length = std::min<uint32_t>(kWindow, m_file.GetSize() - offset);
      m_window.resize(length);
      m_windowAt = offset;
      if (!m_file.ReadAt(offset, m_window.data(), length)) {
        m_window.clear();
        return false;
      }
    }
    std::memcpy(out, m_window.data() + (offset - m_windowAt), count);
    return true;
  }

  const filesystem::CFile& m_file;
  CChunkTable& m_chunks;
  std::atomic<uint64_t>& m_counted;
  bool m_readFile;
  std::vector<uint8_t> m_window;
  uint32_t m_windowAt = 0;
  uint32_t m_reads = 0;
};

namespace {

std::function<void(const std::function<bool()>&)>& ScanHook() {
  static std::function<void(const std::function<bool()>&)> hook;
  return hook;
}

}  // namespace

void CApegDecoder::SetScanHookForTest(std::function<void(const std::function<bool()>& stop)> hook) {
  ScanHook() = std::move(hook);
}

CApegDecoder::CApegDecoder() = default;

CApegDecoder::~CApegDecoder() { Close(); }

void CApegDecoder::Close() { m_file.Close(); }

bool CApegDecoder::Open(const std::string& path, ESound sound) {
  Close();
  m_header = CApegHeader{};
  m_sound.clear();
  m_soundOffset = m_soundSize = 0;
  m_pictures.Reset();
  m_chunks.Clear();
  m_heads.reset();
  m_headReads.store(0);
  SetPendingSeek(0);
  m_planWanted = m_planned = false;
  m_plan = SSeekPlan{};
  m_skipMode = 0;
  m_position = m_firstChunk = m_runStart = m_runStartTime = 0;
  m_continuousFrom = kNowhere;
  m_reachedEnd = false;
  m_head = SHead{};
  m_lastOffset = 0;
  m_lastOnTheWay = m_lastIsTarget = false;
  if (!m_file.OpenRead(path))
    return false;
  if (!ReadHeader() || !ReadThumbnailAndSound(sound)) {
    m_file.Close();
    return false;
  }
  m_pictures.Reset();
  // Decoding from the first picture chunk with no skip mode is the decode
  // of everything: every reference is decoded from there.
  m_position = m_firstChunk = m_runStart = m_file.GetPosition();
  m_continuousFrom = m_firstChunk;
  m_heads = std::make_unique<CHeadReader>(m_file, m_chunks, m_headReads, true);
  return true;
}

bool CApegDecoder::ReadHeader() {
  char magic[4];
  if (!m_file.Read(magic, 4) || !SameTag(magic, format::kMagic))
    return false;
  uint32_t length = 0;
  if (!m_file.ReadU32(length) || length < format::kIndexOffset || length > kMaxHeaderBytes ||
      length > Remaining(m_file))
    return false;
  std::vector<uint8_t> block(length);
  if (!m_file.Read(block.data(), length))
    return false;
  const int32_t version = int32_t(U32At(block.data() + format::kVersionOffset));
  if (version != format::kVersion3 && version != format::kVersion5) {
    DebugPrint(common::FormatString(SJIS("APEG バージョン3, 5 以外のファイルはサポートしていません【version=%d】\n"),
                                    version));
    return false;
  }
  m_header.version = version;
  m_header.width = U16At(block.data() + format::kWidthOffset);
  m_header.height = U16At(block.data() + format::kHeightOffset);
  if (m_header.width > kMaxPictureSide || m_header.height > kMaxPictureSide)
    return false;
  std::memcpy(m_header.intraMatrix.data(), block.data() + format::kIntraMatrixOffset, 64);
  std::memcpy(m_header.nonIntraMatrix.data(), block.data() + format::kNonIntraMatrixOffset, 64);
  m_header.length = U32At(block.data() + format::kLengthOffset);
  const uint32_t count = U32At(block.data() + format::kIndexCountOffset);
  if (uint64_t(format::kIndexOffset) + uint64_t(count) * format::kIndexEntrySize > length)
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = block.data() + format::kIndexOffset + size_t(i) * format::kIndexEntrySize;
    m_header.index.emplace(U32At(entry), U32At(entry + 4));  // the first entry of a time wins
  }
  return true;
}

bool CApegDecoder::ReadThumbnailAndSound(ESound sound) {
  char tag[4];
  if (Remaining(m_file) < 4 || !m_file.Read(tag, 4))
    return false;
  if (SameTag(tag, format::kThumbnailTag)) {
    uint32_t length = 0;
    // The sound chunk must still follow.
    if (!m_file.ReadU32(length) || length >= Remaining(m_file) || !m_file.Seek(m_file.GetPosition() + length))
      return false;
  } else if (!m_file.Seek(m_file.GetPosition() - 4)) {
    return false;
  }
  if (!m_file.Read(tag, 4) || !SameTag(tag, format::kSoundTag))
    return false;
  uint32_t length = 0;
  if (!m_file.ReadU32(length) || length > kMaxSoundBytes || length > Remaining(m_file))
    return false;
  if (length == 0)
    return true;
  m_soundOffset = m_file.GetPosition();
  m_soundSize = length;
  // A sound that ends the file is read whole: the file has no position
  // after it to pass on to.
  const bool whole = sound == ESound::kRead || length <= kSoundHeadBytes || length == Remaining(m_file);
  const uint32_t kept = whole ? length : kSoundHeadBytes;
  m_sound.resize(kept);
  return m_file.Read(m_sound.data(), kept) && (whole || m_file.Seek(m_soundOffset + length));
}

bool CApegDecoder::ReadWholeSound() {
  if (IsSoundWhole())
    return true;
  if (!m_file.IsOpen())
    return false;
  // The size was checked against the file at Open.
  const uint32_t position = m_file.GetPosition();
  const size_t head = m_sound.size();
  m_sound.resize(m_soundSize);
  const bool read =
      m_file.Seek(m_soundOffset + uint32_t(head)) && m_file.Read(m_sound.data() + head, m_soundSize - uint32_t(head));
  if (!read)
    m_sound.resize(head);
  return m_file.Seek(position) && read;
}

// ---- seeks ------------------------------------------------------------------------------

void CApegDecoder::SetPendingSeek(uint32_t offset, EReach reach, int64_t time) {
  std::lock_guard<std::mutex> lock(m_seekLock);
  m_pendingReach = reach;
  m_pendingTime = time;
  m_pendingSeek.store(offset, std::memory_order_release);
}

void CApegDecoder::JumpTo(uint32_t offset) {
  if (offset < m_file.GetSize())
    m_position = offset;
  m_head.ready = false;
  m_pictures.DropReferences();
  m_skipMode = 2;
  m_continuousFrom = kNowhere;
}

void CApegDecoder::TakePendingSeek() {
  uint32_t seek = 0;
  EReach reach = EReach::kEverything;
  int64_t time = 0;
  {
    std::lock_guard<std::mutex> lock(m_seekLock);
    seek = m_pendingSeek.exchange(0, std::memory_order_acq_rel);
    reach = m_pendingReach;
    time = m_pendingTime;
  }
  if (seek == 0)
    return;
  // Whatever the last seek planned no longer holds.
  m_planned = false;
  m_plan = SSeekPlan{};
  m_planWanted = reach != EReach::kEverything;
  m_reach = reach;
  m_reachTime = time;
  if (m_planWanted)
    return;
  JumpTo(seek);
  m_runStart = m_position;
  m_runStartTime = 0;
}

bool CApegDecoder::IsBadStart(uint32_t offset, uint32_t time) const {
  if (offset < m_firstChunk || offset >= m_file.GetSize() || m_chunks.IsBroken(offset))
    return true;
  SChunk chunk;
  return m_chunks.Find(offset, chunk) && (chunk.kind != 'I' || (chunk.timed && chunk.time > time));
}

CApegDecoder::SStart CApegDecoder::StartAtOrBefore(uint32_t time) const {
  SStart start{m_firstChunk, 0};
  SChunk chunk;
  if (m_chunks.Find(m_firstChunk, chunk))
    start.time = chunk.time;
  bool found = false;
  if (m_chunks.LatestIntraAtOrBefore(time, chunk)) {
    start = {chunk.offset, chunk.time};
    found = true;
  }
  // The latest seek point at or before the time that may be one; a few
  // found to be none are passed by.
  constexpr int kPassedBy = 64;
  auto entry = m_header.index.upper_bound(time);
  for (int passed = 0; entry != m_header.index.begin() && passed < kPassedBy; ++passed) {
    --entry;
    if (IsBadStart(entry->second, time))
      continue;
    if (!found || entry->second > start.offset)
      start = {entry->second, m_chunks.Find(entry->second, chunk) ? chunk.time : entry->first};
    break;
  }
  return start;
}

CApegDecoder::EWalk CApegDecoder::WalkRun(CHeadReader& heads, uint32_t start, EReach reach, int64_t time,
                                          const std::function<bool()>& stop, std::vector<SRunPicture>& run) const {
  run.clear();
  const uint32_t maxPayload = MaxPicturePayloadBytes(m_header.width, m_header.height);
  CRunSettler settler(reach, time);
  int skipMode = 2;
  uint32_t offset = start;
  uint32_t askedAt = heads.Reads();
  for (;;) {
    if (stop && heads.Reads() - askedAt >= CHeadReader::kReadsBetweenStops) {
      askedAt = heads.Reads();
      if (ScanHook())
        ScanHook()(stop);
      if (stop())
        return EWalk::kStopped;
    }
    SChunk chunk;
    switch (heads.Read(offset, chunk)) {
      case CHeadReader::EResult::kChunk:
        break;
      case CHeadReader::EResult::kEnd:
        return EWalk::kEnd;
      case CHeadReader::EResult::kBroken:
        return EWalk::kBroken;
      case CHeadReader::EResult::kUnknown:
        return EWalk::kUnknown;
    }
    if (offset == start && chunk.kind != 'I')
      return EWalk::kNotIntra;
    offset = chunk.end;
    if ((skipMode == 2 && chunk.kind != 'I') || (skipMode == 1 && chunk.kind == 'B'))
      continue;
    // A picture the decoder would refuse leaves the run to a decode of
    // everything.
    if (!chunk.timed || chunk.PayloadLength() > maxPayload)
      return EWalk::kBroken;
    // A later I picture not after the time is as good a start, and closer:
    // nothing before it in file order is shown after it, nor needed by
    // what follows it.
    if (chunk.kind == 'I' && !run.empty() && int64_t(chunk.time) <= time) {
      run.clear();
      settler = CRunSettler(reach, time);
      skipMode = 2;
    }
    run.push_back({chunk.offset, chunk.kind, chunk.time});
    if (skipMode != 0)
      --skipMode;
    if (settler.Add(run.back()))
      return EWalk::kSettled;
  }
}

bool CApegDecoder::PlanSeek(const std::function<bool()>& stop) {
  if (!m_planWanted)
    return true;
  const uint32_t at = m_reachTime < 0 ? 0 : uint32_t(std::min<int64_t>(m_reachTime, UINT32_MAX));
  std::vector<SRunPicture> run;
  SStart start;
  EWalk walk = EWalk::kBroken;
  // A start that turns out to be no I picture, or one later than its time,
  // is known as such from then on: the next try starts before it.
  for (size_t tries = 0; tries <= m_header.index.size() + 1; ++tries) {
    start = StartAtOrBefore(at);
    walk = WalkRun(*m_heads, start.offset, m_reach, m_reachTime, stop, run);
    if (walk == EWalk::kStopped)
      return false;
    const bool badStart = walk == EWalk::kNotIntra || (walk == EWalk::kBroken && run.empty()) ||
                          (!run.empty() && run.front().offset == start.offset && run.front().time > at);
    if (!badStart || start.offset == m_firstChunk)
      break;
  }
  m_planWanted = false;
  SSeekPlan plan;
  const bool settled = walk == EWalk::kSettled || walk == EWalk::kEnd;
  if (!settled || !MakeSeekPlan(run, walk == EWalk::kEnd, m_reach, m_reachTime, plan)) {
    // Everything from the run's I picture.
    JumpTo(run.empty() ? start.offset : run.front().offset);
    m_runStart = m_position;
    m_runStartTime = run.empty() ? start.time : run.front().time;
    return true;
  }
  m_plan = std::move(plan);
  m_planned = true;
  // Where the decoding stands on the plan's way, with every reference
  // since the plan's I picture decoded, it goes on from there.
  const bool goesOn = m_continuousFrom != kNowhere && m_continuousFrom <= m_plan.start &&
                      m_plan.start <= m_position && m_position <= m_plan.target;
  if (!goesOn)
    JumpTo(m_plan.start);
  m_head.ready = false;
  m_runStart = m_position;
  m_runStartTime = m_plan.startTime;
  return true;
}

bool CApegDecoder::PlannedDue(int64_t& due) const {
  if (!m_planned || m_reach != EReach::kDue)
    return false;
  due = m_plan.due;
  return true;
}

bool CApegDecoder::ResetPictureWith(CHeadReader& heads, int64_t time, uint32_t& offset) const {
  if (!m_file.IsOpen())
    return false;
  const uint32_t at = time < 0 ? 0 : uint32_t(std::min<int64_t>(time, UINT32_MAX));
  // The latest known I picture at or before the time, or the first chunk:
  // what a decode from any earlier seek point shows is the same picture,
  // since nothing before an I picture in file order is shown after it.
  SChunk intra;
  const uint32_t start = m_chunks.LatestIntraAtOrBefore(at, intra) ? intra.offset : m_firstChunk;
  std::vector<SRunPicture> run;
  const EWalk walk = WalkRun(heads, start, EReach::kFirstAtOrAfter, time, {}, run);
  SSeekPlan plan;
  if ((walk != EWalk::kSettled && walk != EWalk::kEnd) ||
      !MakeSeekPlan(run, walk == EWalk::kEnd, EReach::kFirstAtOrAfter, time, plan))
    return false;
  offset = plan.target;
  return true;
}

bool CApegDecoder::KnownResetPicture(int64_t time, uint32_t& offset) const {
  CHeadReader heads(m_file, m_chunks, m_headReads, false);
  return ResetPictureWith(heads, time, offset);
}

bool CApegDecoder::FindResetPicture(int64_t time, uint32_t& offset) const {
  CHeadReader heads(m_file, m_chunks, m_headReads, true);
  return ResetPictureWith(heads, time, offset);
}

// ---- pictures ---------------------------------------------------------------------------

bool CApegDecoder::AdvanceToNextPicture(bool takeSeek) {
  m_reachedEnd = false;
  if (!m_heads)
    return false;
  if (takeSeek)
    TakePendingSeek();
  PlanSeek();
  while (!m_head.ready) {
    SChunk chunk;
    switch (m_heads->Read(m_position, chunk)) {
      case CHeadReader::EResult::kChunk:
        break;
      case CHeadReader::EResult::kEnd:
        m_reachedEnd = true;
        return false;
      default:
        return false;
    }
    const bool skipped = (m_skipMode == 2 && chunk.kind != 'I') || (m_skipMode == 1 && chunk.kind == 'B');
    // A picture the plan passes over is one the skip modes let through:
    // they count it as decoded.
    const bool passed = !skipped && m_planned && m_plan.Passes(chunk.offset);
    if (!skipped && !passed) {
      m_head = SHead{true, chunk};
      return true;
    }
    if (passed && m_skipMode != 0)
      --m_skipMode;
    m_position = chunk.end;
  }
  return true;
}

bool CApegDecoder::DecodeNextPicture(CFrameBuffer& frame, uint32_t& time, bool takeSeek) {
  if (!AdvanceToNextPicture(takeSeek))
    return false;
  const SChunk chunk = m_head.chunk;
  m_head.ready = false;
  const uint32_t length = chunk.PayloadLength();
  if (length > MaxPicturePayloadBytes(m_header.width, m_header.height))
    return false;
  m_payload.resize(length);
  if (!m_file.ReadAt(chunk.offset + 8, m_payload.data(), length))
    return false;
  m_position = chunk.end;
  // The picture's own result does not matter: a picture that fails
  // part-way keeps what its macroblocks wrote.
  if (chunk.kind == 'I')
    m_pictures.DecodeIntraPicture(frame, time, m_payload.data(), m_payload.size());
  else if (chunk.kind == 'P')
    m_pictures.DecodePredictedPicture(frame, time, m_payload.data(), m_payload.size());
  else
    m_pictures.DecodeBidirectionalPicture(frame, time, m_payload.data(), m_payload.size());
  if (chunk.kind == 'I' && m_continuousFrom == kNowhere)
    m_continuousFrom = chunk.offset;
  if (m_skipMode != 0) {
    frame.SetSettled(true);
    --m_skipMode;
  }
  m_lastOffset = chunk.offset;
  m_lastOnTheWay = m_planned && m_plan.OnTheWay(chunk.offset);
  m_lastIsTarget = m_planned && chunk.offset == m_plan.target;
  return true;
}

}  // namespace apeg
