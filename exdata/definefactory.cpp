/*
 * Keeps the top-level definition records of one EX source and resolves plain names and dotted key
 * paths to records or tree nodes. Records live in m_records in the order they were made and are
 * owned there. m_index maps each masked name to that record's position in the vector, so every
 * change to m_records has to be mirrored in the index; Remove rebuilds it whole. A name without
 * "." is unquoted, masked and looked up in the index. A dotted path resolves its first part to a
 * tree record, then walks the remaining parts through that tree's nodes.
 */
#include "exdata/definefactory.h"

#include <functional>
#include <utility>

#include "base/path.h"
#include "exdata/definetree.h"
#include "exdata/exanalyser.h"
#include "exdata/exmask.h"

namespace exfile {

namespace {

// A first part that still holds a "." is resolved as a path of its own,
// each time with its quotes gone; a name from a script can nest quotes
// deeply enough to make that recursion deep, so it stops here.
constexpr int kMaxPathNesting = 16;

bool HasDot(const std::string& text) { return text.find('.') != std::string::npos; }

}  // namespace

// ===========================================================================
// Key paths
// ===========================================================================

void SplitKeyPath(const std::string& path, std::vector<std::string>& out) {
  // The list always gains at least one part: an empty path gives one empty part, and "a." gives
  // "a" and an empty part. Parts are appended after whatever out already holds.
  out.emplace_back();
  std::string* part = &out.back();
  const size_t size = path.size();
  size_t i = 0;
  while (i < size) {
    const char c = path[i];
    // A Shift JIS lead byte is copied together with its trail byte, so a trail byte equal to '.'
    // or '"' never splits or quotes. A lone lead byte at the end is copied alone, and i passes
    // size, which ends the loop.
    if (common::IsSJISLeadByte(static_cast<uint8_t>(c))) {
      part->append(path, i, i + 1 < size ? 2 : 1);
      i += 2;
    } else if (c == '"') {
      ++i;
      while (i < size && path[i] != '"') {
        // Inside quotes a backslash is kept with the byte after it, so an escaped quote does not
        // close the part. The quotes themselves are dropped, but the backslash stays.
        const bool pair = path[i] == '\\' && i + 1 < size;
        part->append(path, i, pair ? 2 : 1);
        i += pair ? 2 : 1;
      }
      ++i;  // the closing quote (or past the end)
    } else if (c == '.') {
      out.emplace_back();
      part = &out.back();
      ++i;
    } else {
      part->push_back(c);
      ++i;
    }
  }
}

std::string UnquoteName(const std::string& name) {
  if (name.find('"') == std::string::npos)
    return name;
  std::string plain;
  plain.reserve(name.size());
  // A quote is dropped wherever it stands unless a backslash precedes it. For example, "x.y" in
  // quotes becomes x.y, and a\"b stays a\"b.
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '"')
      continue;
    plain.push_back(c);
    if (c == '\\' && i + 1 < name.size())
      plain.push_back(name[++i]);
  }
  return plain;
}

// ===========================================================================
// CDefineDataFactory
// ===========================================================================

// ===========================================================================
// CRecordIndex
// ===========================================================================

size_t CRecordIndex::SlotFor(const std::string& masked, size_t hash) const {
  // The slot count is a power of two, so masking wraps the probe. The loop always ends because
  // Insert keeps at least a quarter of the slots free. No caller reaches here with an empty table:
  // Find checks m_used, and Insert grows first.
  const size_t mask = m_slots.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const SSlot& entry = m_slots[slot];
    // The stored hash is compared first, so most mismatching slots skip the string compare.
    if (entry.position == kAbsent || (entry.hash == hash && entry.name == masked))
      return slot;
  }
}

size_t CRecordIndex::Find(const std::string& masked) const {
  if (m_used == 0)
    return kAbsent;
  return m_slots[SlotFor(masked, std::hash<std::string>{}(masked))].position;
}

bool CRecordIndex::Insert(std::string&& masked, size_t position) {
  // Growing happens before the slot is sought, so the slot found stays valid. With 16 slots the
  // 12th name still fits ((11+1)*4 = 48, not over 48), and the 13th doubles the table to 32. An
  // empty table gives 1*4 > 0 and becomes 16 slots.
  if ((m_used + 1) * 4 > m_slots.size() * 3)
    Grow();
  const size_t hash = std::hash<std::string>{}(masked);
  const size_t slot = SlotFor(masked, hash);
  SSlot& entry = m_slots[slot];
  // An occupied slot can only hold this same name, so the name is taken.
  if (entry.position != kAbsent)
    return false;
  entry.hash = hash;
  entry.position = position;
  entry.name = std::move(masked);
  ++m_used;
  m_lastInserted = slot;
  return true;
}

void CRecordIndex::Grow() {
  // Entries are re-placed using their stored hash, so no name is hashed again. The new table holds
  // no duplicates, so SlotFor always lands on a free slot.
  std::vector<SSlot> old = std::exchange(m_slots, std::vector<SSlot>(m_slots.empty() ? 16 : m_slots.size() * 2));
  for (SSlot& entry : old) {
    if (entry.position != kAbsent)
      m_slots[SlotFor(entry.name, entry.hash)] = std::move(entry);
  }
}

void CRecordIndex::Clear() {
  // The slot block itself is released; the next Insert allocates 16 slots again.
  m_slots.clear();
  m_used = 0;
}

// ===========================================================================
// CDefineDataFactory
// ===========================================================================

CDefineDataFactory::CDefineDataFactory() : m_analyser(std::make_unique<CEXAnalyser>()) {}

CDefineDataFactory::~CDefineDataFactory() = default;

void CDefineDataFactory::Clear() {
  m_index.Clear();
  m_records.clear();
}

CDefineData* CDefineDataFactory::GetOrCreate(const std::string& name, int line) {
  // The Find just before makes Insert's failure case impossible here, so its result is not
  // checked. The record is built from the name as stored in the index.
  std::string masked = MaskString(name);
  const size_t found = m_index.Find(masked);
  if (found != CRecordIndex::kAbsent)
    return m_records[found].get();
  m_index.Insert(std::move(masked), m_records.size());
  m_records.push_back(
      std::unique_ptr<CDefineData>(new CDefineData(CDefineData::SMaskedName{m_index.LastInserted()}, line)));
  return m_records.back().get();
}

CDefineData* CDefineDataFactory::CreatePlain(const std::string& name, int line) {
  // There is no unquoting: the name is masked as given. Insert returning false (name taken) serves
  // as the only look-up.
  std::string masked = name;
  MaskStringInPlace(masked);
  if (!m_index.Insert(std::move(masked), m_records.size()))
    return nullptr;
  m_records.push_back(
      std::unique_ptr<CDefineData>(new CDefineData(CDefineData::SMaskedName{m_index.LastInserted()}, line)));
  return m_records.back().get();
}

bool CDefineDataFactory::Remove(const std::string& name) {
  const size_t position = m_index.Find(MaskString(name));
  if (position == CRecordIndex::kAbsent)
    return false;
  // Erasing shifts every later record down by one, which makes their stored positions stale. The
  // index is therefore rebuilt from the remaining records' masked names, one insert per record.
  // For records a, b, c, removing b leaves c at position 1.
  m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(position));
  // The records after it moved up: the index is made again.
  m_index.Clear();
  for (size_t i = 0; i < m_records.size(); ++i)
    m_index.Insert(std::string(m_records[i]->GetMaskedName()), i);
  return true;
}

CDefineData* CDefineDataFactory::Find(const std::string& path) const { return FindAt(path, 0); }

CDefineDataTree* CDefineDataFactory::FindNode(const std::string& path) const { return FindNodeAt(path, 0); }

CDefineData* CDefineDataFactory::FindAt(const std::string& path, int depth) const {
  // A text without "." is one name: unquoted, masked and looked up directly. Anything holding a
  // ".", even inside quotes, goes through FindNodeAt and yields the found node's definition, so a
  // branch node gives null.
  if (!HasDot(path)) {
    const size_t position = m_index.Find(MaskString(UnquoteName(path)));
    return position == CRecordIndex::kAbsent ? nullptr : m_records[position].get();
  }
  const CDefineDataTree* node = FindNodeAt(path, depth);
  return node ? node->GetDefinition() : nullptr;
}

CDefineDataTree* CDefineDataFactory::FindNodeAt(const std::string& path, int depth) const {
  // depth grows by one each time a first part is itself resolved as a path. For example,
  // "\"a.b\".c" splits into a.b and c, and a.b is then resolved again as the path a, b.
  if (depth > kMaxPathNesting)
    return nullptr;
  std::vector<std::string> parts;
  SplitKeyPath(path, parts);
  CDefineData* record = FindAt(parts.front(), depth + 1);
  if (!record || record->GetType() != kTypeTree)
    return nullptr;
  CDefineDataTree* root = record->GetTreeObject();
  // A one-part path gives the tree's root. Otherwise the first part is dropped and the rest is
  // walked down from the root.
  if (!root || parts.size() == 1)
    return root;
  parts.erase(parts.begin());
  return root->FindNode(parts);
}

bool CDefineDataFactory::Exists(const std::string& path) const {
  // A dotted path goes through FindNode, so a node without a definition counts as existing even
  // though Find would give null for it.
  return HasDot(path) ? FindNode(path) != nullptr : Find(path) != nullptr;
}

void CDefineDataFactory::ListAllNames(std::vector<std::string>& out) const {
  // Each list function replaces out's contents and keeps the creation order of m_records.
  out.clear();
  for (const auto& record : m_records)
    out.push_back(record->GetName());
}

void CDefineDataFactory::ListNodeNames(std::vector<std::string>& out) const {
  out.clear();
  for (const auto& record : m_records)
    if (record->GetType() == kTypeTree)
      out.push_back(record->GetName());
}

void CDefineDataFactory::ListValueNames(std::vector<std::string>& out) const {
  out.clear();
  for (const auto& record : m_records)
    if (record->GetType() != kTypeTree)
      out.push_back(record->GetName());
}

// index counts only records of the wanted kind, in creation order. For records tree A, value B,
// tree C, NthRecord(1, true) is C and NthRecord(1, false) is null.
CDefineData* CDefineDataFactory::NthRecord(int index, bool trees) const {
  if (index < 0)
    return nullptr;
  for (const auto& record : m_records) {
    if ((record->GetType() == kTypeTree) != trees)
      continue;
    if (index-- == 0)
      return record.get();
  }
  return nullptr;
}

bool CDefineDataFactory::GetNodeName(int index, std::string& out) const {
  const CDefineData* record = NthRecord(index, true);
  if (!record)
    return false;
  out = record->GetName();
  return true;
}

bool CDefineDataFactory::GetValueName(int index, std::string& out) const {
  const CDefineData* record = NthRecord(index, false);
  if (!record)
    return false;
  out = record->GetName();
  return true;
}

int CDefineDataFactory::CountNodes() const {
  int count = 0;
  for (const auto& record : m_records)
    count += record->GetType() == kTypeTree ? 1 : 0;
  return count;
}

}  // namespace exfile
