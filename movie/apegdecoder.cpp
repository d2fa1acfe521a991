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

CApegDecoder::CApegDecoder() = default;

CApegDecoder::~CApegDecoder() { Close(); }

void CApegDecoder::Close() { m_file.Close(); }

bool CApegDecoder::Open(const std::string& path, ESound sound) {
  Close();
  m_header = CApegHeader{};
  m_sound.clear();
  m_soundOffset = m_soundSize = 0;
  m_pictures.Reset();
  SetPendingSeek(0);
  m_planWanted = m_planned = false;
  m_plan = SSeekPlan{};
  m_skipMode = 0;
  m_atEnd = m_reachedEnd = false;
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

void CApegDecoder::SetPendingSeek(uint32_t offset, EReach reach, int64_t time) {
  std::lock_guard<std::mutex> lock(m_seekLock);
  m_pendingReach = reach;
  m_pendingTime = time;
  m_pendingSeek.store(offset, std::memory_order_release);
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
  if (seek < m_file.GetSize() && m_file.Seek(seek))
    m_atEnd = false;
  m_pictures.DropReferences();
  m_skipMode = 2;
  m_head.ready = false;
  // The plan is made before the next chunk is read, from wherever the
  // decoding goes on (an offset past the file leaves the position as it was).
  m_planWanted = true;
  m_planned = false;
  m_plan = SSeekPlan{};
  m_seekOffset = m_file.GetPosition();
  m_reach = reach;
  m_reachTime = time;
}

bool CApegDecoder::ScanRun(uint32_t offset, EReach reach, int64_t time, std::vector<SRunPicture>& pictures,
                           bool& toTheEnd) const {
  pictures.clear();
  toTheEnd = false;
  const uint32_t size = m_file.GetSize();
  const uint32_t maxPayload = MaxPicturePayloadBytes(m_header.width, m_header.height);
  CRunSettler settler(reach, time);
  int skipMode = 2;
  for (uint32_t chunks = 0; chunks < kMaxPlannedChunks; ++chunks) {
    if (offset == size) {
      toTheEnd = true;
      return true;
    }
    uint8_t head[12];
    if (offset > size || size - offset < 8 || !m_file.ReadAt(offset, head, 8))
      return false;
    const char kind = PictureKindOf(reinterpret_cast<const char*>(head));
    if (kind == 0)
      return false;
    const uint32_t length = U32At(head + 4);
    const uint64_t next = uint64_t(offset) + 8 + length;
    if (next > size)
      return false;
    const bool skipped = (skipMode == 2 && kind != 'I') || (skipMode == 1 && kind == 'B');
    if (!skipped) {
      // The time opens the payload; a payload the decoder would refuse
      // leaves the run to a decode of everything.
      if (length < 4 || length > maxPayload || !m_file.ReadAt(offset + 8, head + 8, 4))
        return false;
      pictures.push_back({offset, kind, U32At(head + 8)});
      if (skipMode != 0)
        --skipMode;
      if (settler.Add(pictures.back()))
        return true;
    }
    offset = uint32_t(next);
  }
  return false;
}

void CApegDecoder::PlanSeek() {
  m_planWanted = false;
  m_planned = false;
  m_plan = SSeekPlan{};
  if (m_reach == EReach::kEverything || m_atEnd)
    return;
  std::vector<SRunPicture> pictures;
  bool toTheEnd = false;
  m_planned = ScanRun(m_seekOffset, m_reach, m_reachTime, pictures, toTheEnd) &&
              MakeSeekPlan(pictures, toTheEnd, m_reach, m_reachTime, m_plan);
  if (!m_planned)
    m_plan = SSeekPlan{};
}

bool CApegDecoder::PlannedDue(int64_t& due) const {
  if (!m_planned || m_reach != EReach::kDue)
    return false;
  due = m_plan.due;
  return true;
}

bool CApegDecoder::FindResetPicture(uint32_t seekOffset, int64_t time, uint32_t& offset) const {
  if (!m_file.IsOpen() || seekOffset >= m_file.GetSize())
    return false;
  std::vector<SRunPicture> pictures;
  bool toTheEnd = false;
  SSeekPlan plan;
  if (!ScanRun(seekOffset, EReach::kFirstAtOrAfter, time, pictures, toTheEnd) ||
      !MakeSeekPlan(pictures, toTheEnd, EReach::kFirstAtOrAfter, time, plan))
    return false;
  offset = plan.target;
  return true;
}

void CApegDecoder::PassChunk(uint32_t length) {
  const uint64_t end = uint64_t(m_file.GetPosition()) + length;
  if (end < m_file.GetSize())
    m_file.Seek(uint32_t(end));
  else if (end == m_file.GetSize())
    m_atEnd = true;  // the chunk passed over was the last one
}

bool CApegDecoder::AdvanceToNextPicture() {
  m_reachedEnd = false;
  for (;;) {
    TakePendingSeek();
    if (m_planWanted)
      PlanSeek();
    if (m_head.ready)
      return true;
    if (m_atEnd || m_file.GetPosition() >= m_file.GetSize()) {
      m_reachedEnd = m_file.IsOpen();
      return false;
    }
    const uint32_t at = m_file.GetPosition();
    char tag[4];
    if (!m_file.Read(tag, 4))
      return false;
    const char kind = PictureKindOf(tag);
    if (kind == 0)
      return false;
    uint32_t length = 0;
    if (!m_file.ReadU32(length))
      return false;
    const bool skipped = (m_skipMode == 2 && kind != 'I') || (m_skipMode == 1 && kind == 'B');
    // A picture the plan passes over is one the skip modes let through:
    // they count it as decoded.
    const bool passed = !skipped && m_planned && m_plan.Passes(at);
    if (!skipped && !passed) {
      m_head = SHead{true, at, kind, length};
      return true;
    }
    if (passed && m_skipMode != 0)
      --m_skipMode;
    PassChunk(length);
  }
}

bool CApegDecoder::DecodeNextPicture(CFrameBuffer& frame, uint32_t& time) {
  if (!AdvanceToNextPicture())
    return false;
  const SHead head = m_head;
  m_head.ready = false;
  if (head.length > Remaining(m_file) || head.length > MaxPicturePayloadBytes(m_header.width, m_header.height))
    return false;
  m_payload.resize(head.length);
  if (!m_file.Read(m_payload.data(), head.length))
    return false;
  // The picture's own result does not matter: a picture that fails
  // part-way keeps what its macroblocks wrote.
  if (head.kind == 'I')
    m_pictures.DecodeIntraPicture(frame, time, m_payload.data(), m_payload.size());
  else if (head.kind == 'P')
    m_pictures.DecodePredictedPicture(frame, time, m_payload.data(), m_payload.size());
  else
    m_pictures.DecodeBidirectionalPicture(frame, time, m_payload.data(), m_payload.size());
  if (m_skipMode != 0) {
    frame.SetSettled(true);
    --m_skipMode;
  }
  m_lastOffset = head.offset;
  m_lastOnTheWay = m_planned && m_plan.OnTheWay(head.offset);
  m_lastIsTarget = m_planned && head.offset == m_plan.target;
  return true;
}

}  // namespace apeg
