// Load: an absent file is an empty store without a notice; an unreadable or
// empty file shows the read-failure notice; a damaged one fails quietly with
// every flag unread and the records read before the damage.  Save writes the
// whole store every time; a failure shows the save-failure notice and the old
// file stays whole (the save-data store replaces files atomically).
#include "scriptlibs/stores/msgskip.h"

#include <algorithm>
#include <cstring>

#include "base/fileimage.h"
#include "scriptlibs/stores/storefile.h"

namespace msgskip {
namespace {

std::unique_ptr<CMsgSkip>& Holder() {
  static std::unique_ptr<CMsgSkip> store;
  return store;
}

}  // namespace

// Rounds up to whole bytes: 1 to 8 messages take 1 byte, 9 take 2, and 0 or a negative count take
// none.
size_t FlagByteCount(int32_t messageCount) { return messageCount < 1 ? 0 : (size_t(messageCount) + 7) / 8; }

CMsgSkip::CMsgSkip() { savedata::CreateSaveData(m_saveData); }

bool CMsgSkip::Init(int32_t messageCount, const std::string& prefix) {
  if (m_initialised)
    return true;
  // A negative count is treated as 0, which leaves no flags; Load and Save then do nothing.
  m_messageCount = std::max<int32_t>(messageCount, 0);
  m_prefix = prefix;
  m_flags.assign(FlagByteCount(m_messageCount), 0);
  m_records.clear();
  Load();
  m_initialised = true;
  return true;
}

bool CMsgSkip::Load() {
  if (m_flags.empty())
    return true;
  const std::string name = FileName();
  if (!m_saveData->Exists(name))
    return true;
  std::vector<uint8_t> file;
  if (!m_saveData->Read(name, file) || file.empty())
    return storefile::ReportReadFailure(name);
  return LoadFromBytes(file.data(), file.size());
}

bool CMsgSkip::LoadFromBytes(const uint8_t* data, size_t size) {
  // The flags are cleared first, so a file rejected before the flag copy leaves every message
  // unread.
  std::fill(m_flags.begin(), m_flags.end(), uint8_t(0));
  fileimage::CFileImageAnalyser reader(data, size);
  std::string tag;
  int32_t version = 0;
  if (!reader.ReadCString(tag) || tag != kFileTag || !reader.ReadInt32(version) || version != kFileVersion)
    return false;
  std::string storedText;
  int32_t storedCount = 0;
  uint32_t byteCount = 0;
  if (!reader.ReadCString(storedText))
    return false;
  // The carried text is kept as soon as it is read, even if a later part of the file is rejected.
  m_storedText = std::move(storedText);
  // A zero flag count is rejected. Checking against the remaining bytes makes the Skip below stay
  // within the file.
  if (!reader.ReadInt32(storedCount) || !reader.ReadUInt32(byteCount) || byteCount == 0 ||
      byteCount > reader.GetRemaining())
    return false;
  const uint8_t* storedFlags = reader.GetCursor();
  if (!reader.Skip(int32_t(byteCount)))
    return false;
  // The flags fit when they cover no more messages than the program has.
  const int64_t covered = std::min<int64_t>(storedCount, m_messageCount);
  const int64_t fitting = (covered + 7) / 8;
  // Example with 20 program messages (3 flag bytes): a file count of 12 with L = 2 gives a fitting
  // of 2, which passes. A file count of 30 with L = 4 gives min 20, so a fitting of 3, less than
  // 4, and it fails. Since L ≤ fitting ≤ the flag size, the memcpy stays within m_flags.
  if (fitting > int64_t(m_flags.size()) || fitting < int64_t(byteCount))
    return false;
  std::memcpy(m_flags.data(), storedFlags, byteCount);

  m_records.clear();
  int32_t recordCount = 0;
  if (!reader.ReadInt32(recordCount))
    return false;
  // Every record takes bytes of the file: the loop ends at the first short
  // read whatever the count claims.
  for (int32_t i = 0; i < recordCount; ++i) {
    std::string key;
    Record record;
    // Records read before a short read stay in m_records.
    if (!reader.ReadCString(key) || !reader.ReadInt32(record.first) || !reader.ReadInt32(record.second))
      return false;
    // With a repeated key, emplace keeps the first record read for it.
    m_records.emplace(std::move(key), record);
  }
  return true;
}

std::vector<uint8_t> CMsgSkip::SaveToBytes() const {
  fileimage::CFileImageMaker maker;
  maker.WriteCString(kFileTag);
  maker.WriteInt32(kFileVersion);
  maker.WriteCString(m_storedText);
  maker.WriteInt32(m_messageCount);
  // L is written as the program's own flag byte count, so a reload into the same message count
  // always fits.
  maker.WriteInt32(int32_t(m_flags.size()));
  maker.WriteBytes(m_flags.data(), int(m_flags.size()));
  maker.WriteInt32(int32_t(m_records.size()));
  for (const auto& [key, record] : m_records) {
    maker.WriteCString(key);
    maker.WriteInt32(record.first);
    maker.WriteInt32(record.second);
  }
  return maker.GetBytes();
}

bool CMsgSkip::Save() {
  if (m_flags.empty())
    return true;
  const std::string name = FileName();
  if (!m_saveData->Write(name, SaveToBytes()))
    return storefile::ReportSaveFailure(name);
  return true;
}

void CMsgSkip::MarkRead(int32_t message) {
  if (IsMessage(message))
    m_flags[size_t(message) / 8] |= uint8_t(0x80u >> (message % 8));
}

bool CMsgSkip::IsRead(int32_t message) const {
  return IsMessage(message) && (m_flags[size_t(message) / 8] & (0x80u >> (message % 8))) != 0;
}

void CMsgSkip::SetReadPosition(const std::string& key, int32_t tag, int32_t position) {
  if (!m_initialised)
    return;
  // A new key stores its tag and position as given.
  const auto [entry, inserted] = m_records.try_emplace(key, tag, position);
  if (inserted)
    return;
  Record& record = entry->second;
  // For the same tag the position only moves forward: a record of (3, 50) stays at 50 after (3,
  // 40).
  if (record.first == tag) {
    record.second = std::max(record.second, position);
    return;
  }
  // A different tag replaces the record outright, even with a lower position: (3, 50) becomes (4,
  // 10).
  record = Record(tag, position);
}

bool CMsgSkip::IsReadPositionReached(const std::string& key, int32_t tag, int32_t position) const {
  if (!m_initialised)
    return false;
  const auto entry = m_records.find(key);
  // Reached only for the same tag and a stored position at least the one asked; (3, 50) answers
  // yes for (3, 50) and no for (3, 51) or (4, 1).
  return entry != m_records.end() && entry->second.first == tag && entry->second.second >= position;
}

// ---- the component --------------------------------------------------------------
CMsgSkip* GetMsgSkip() { return Holder().get(); }

bool CreateComponent() {
  // Any old store is dropped without being written.
  Holder() = std::make_unique<CMsgSkip>();
  return true;
}

void DestroyComponent() { Holder().reset(); }

bool Init(int messageCount, const std::string& prefix) {
  CMsgSkip* store = GetMsgSkip();
  return store != nullptr && store->Init(messageCount, prefix);
}

bool Save() {
  CMsgSkip* store = GetMsgSkip();
  // No store counts as a successful save, so the main window's save never fails just because the
  // component is missing.
  return store == nullptr || store->Save();
}

bool IsRead(int32_t message) {
  const CMsgSkip* store = GetMsgSkip();
  return store != nullptr && store->IsRead(message);
}

bool IsReadPositionReached(const std::string& key, int32_t tag, int32_t position) {
  const CMsgSkip* store = GetMsgSkip();
  return store != nullptr && store->IsReadPositionReached(key, tag, position);
}

// ---- the library -----------------------------------------------------------------
namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue SetRead(HLLArgs args) {
  // Without a store the mark is silently lost.
  if (CMsgSkip* store = GetMsgSkip())
    store->MarkRead(ArgAt(args, 0).GetInt());
  return CHLLValue::ConstructVoid();
}

// The script gets 1 or 0 rather than a bool.
CHLLValue IsReadMessage(HLLArgs args) { return CHLLValue::ConstructInt(IsRead(ArgAt(args, 0).GetInt()) ? 1 : 0); }

CHLLValue SetReadPosition(HLLArgs args) {
  if (CMsgSkip* store = GetMsgSkip())
    store->SetReadPosition(ArgAt(args, 0).GetString(), ArgAt(args, 1).GetInt(), ArgAt(args, 2).GetInt());
  return CHLLValue::ConstructVoid();
}

CHLLValue IsReadPosition(HLLArgs args) {
  const bool reached =
      IsReadPositionReached(ArgAt(args, 0).GetString(), ArgAt(args, 1).GetInt(), ArgAt(args, 2).GetInt());
  return CHLLValue::ConstructInt(reached ? 1 : 0);
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"SetRead", SetRead},
    {"IsRead", IsReadMessage},
    {"SetReadPosition", SetReadPosition},
    {"IsReadPosition", IsReadPosition},
};

}  // namespace

TAZRE_HLL_LIBRARY(MsgSkip, kRows)

}  // namespace msgskip
