#include "parts/flat/flatmask.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "base/sjis.h"
#include "parts/flat/flatdata.h"
#include "parts/flat/flatformat.h"

namespace partsengine {

namespace {

// Every lead byte of code page 932, its extensions and its user-defined area
// included.
bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
// Lead bytes of the code page's extensions and user-defined area (NEC
// selected IBM extensions, user-defined characters, IBM extensions): every
// trail byte counts as defined there.
bool IsExtensionLead(uint8_t byte) { return byte == 0xED || byte == 0xEE || byte >= 0xF0; }
bool IsTrailByte(uint8_t byte) { return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC); }
bool IsPrintableSingle(uint8_t byte) { return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF); }

bool IsNameCharacter(uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_' ||
         byte == '-' || byte == '.' || byte == '/' || byte == '\\' || byte == ' ';
}

// The shape of Shift-JIS text: printable one-byte characters and lead bytes
// followed by a trail byte.  Calls back with each character's first byte and
// whether it is a two-byte character; false at the first byte that breaks
// the shape.
template <class F>
bool WalkText(const uint8_t* bytes, size_t size, uint8_t mask, F&& each) {
  size_t i = 0;
  while (i < size) {
    const uint8_t byte = bytes[i] ^ mask;
    if (IsPrintableSingle(byte)) {
      each(byte, false);
      ++i;
      continue;
    }
    if (!IsLeadByte(byte) || i + 1 >= size || !IsTrailByte(bytes[i + 1] ^ mask))
      return false;
    each(byte, true);
    i += 2;
  }
  return true;
}

// The text under the mask has the shape and every two-byte character is one
// the code page defines.
bool IsPrintableName(const uint8_t* bytes, size_t size, uint8_t mask) {
  if (!WalkText(bytes, size, mask, [](uint8_t, bool) {}))
    return false;
  std::string character, utf8;
  for (size_t i = 0; i < size;) {
    const uint8_t byte = bytes[i] ^ mask;
    if (IsPrintableSingle(byte)) {
      ++i;
      continue;
    }
    character.assign({static_cast<char>(byte), static_cast<char>(bytes[i + 1] ^ mask)});
    if (!IsExtensionLead(byte) && !common::SJISToUTF8(utf8, character))
      return false;
    i += 2;
  }
  return true;
}

// The byte of the last record, plus one; 0 for none.
std::atomic<int> g_recordedMask{0};

}  // namespace

std::optional<uint8_t> RecordedFlatMask() {
  const int recorded = g_recordedMask.load(std::memory_order_relaxed);
  return recorded > 0 ? std::optional<uint8_t>(static_cast<uint8_t>(recorded - 1)) : std::nullopt;
}

void ForgetRecordedFlatMask() { g_recordedMask.store(0, std::memory_order_relaxed); }

void CFlatMaskFinder::AddName(const uint8_t* bytes, size_t size) {
  if (bytes && size > 0)
    m_names.push_back({bytes, size});
}

void CFlatMaskFinder::AddRecord(const uint8_t* bytes, size_t size) {
  if (bytes)
    m_records.push_back({bytes, size});
}

void CFlatMaskFinder::AddReference(std::string_view name) {
  if (!name.empty())
    m_references.insert(NormalizeFlatName(name));
}

std::optional<uint8_t> CFlatMaskFinder::Find() const {
  const std::vector<int64_t> votes = RecordVotes();
  const int64_t most = *std::max_element(votes.begin(), votes.end());
  if (most > 0) {
    std::vector<bool> allowed(256);
    for (size_t b = 0; b < 256; ++b)
      allowed[b] = votes[b] == most;
    const std::optional<uint8_t> mask = BestByNames(allowed, false);
    if (mask)
      g_recordedMask.store(int(*mask) + 1, std::memory_order_relaxed);
    return mask;
  }
  if (m_names.empty())
    return m_records.empty() ? std::optional<uint8_t>(0) : std::nullopt;
  return BestByNames(std::vector<bool>(256, true), true);
}

std::vector<int64_t> CFlatMaskFinder::RecordVotes() const {
  std::vector<int64_t> votes(256);
  for (const SSpan& record : m_records) {
    if (record.size < 4)
      continue;
    const uint8_t* b = record.bytes;
    if (b[1] != b[2] || b[2] != b[3])
      continue;
    const uint8_t mask = b[1];
    const uint64_t nameLength = uint8_t(b[0] ^ mask);
    if (4 + FlatPadded(nameLength) <= record.size)
      ++votes[mask];
  }
  return votes;
}

bool CFlatMaskFinder::AllNamesPrintable(uint8_t mask) const {
  for (const SSpan& name : m_names)
    if (!WalkText(name.bytes, name.size, mask, [](uint8_t, bool) {}))
      return false;
  for (const SSpan& name : m_names)
    if (!IsPrintableName(name.bytes, name.size, mask))
      return false;
  return true;
}

CFlatMaskFinder::SScore CFlatMaskFinder::Score(uint8_t mask) const {
  SScore score;
  score.references = ReferenceMatches(mask);
  score.recorded = RecordedFlatMask() == mask;
  for (const SSpan& name : m_names)
    WalkText(name.bytes, name.size, mask, [&score](uint8_t first, bool twoByte) {
      if (twoByte || IsNameCharacter(first))
        ++score.nameCharacters;
      if (!twoByte && first >= 'a' && first <= 'z')
        ++score.lowercase;
    });
  return score;
}

int64_t CFlatMaskFinder::ReferenceMatches(uint8_t mask) const {
  if (m_references.empty())
    return 0;
  int64_t matches = 0;
  std::string plain;
  for (const SSpan& name : m_names) {
    plain.assign(reinterpret_cast<const char*>(name.bytes), name.size);
    for (char& c : plain)
      c = static_cast<char>(c ^ mask);
    matches += m_references.count(NormalizeFlatName(plain)) > 0 ? 1 : 0;
  }
  return matches;
}

std::optional<uint8_t> CFlatMaskFinder::BestByNames(const std::vector<bool>& allowed, bool needText) const {
  std::optional<uint8_t> best;
  SScore bestScore;
  bool bestReads = false;
  for (int candidate = 0; candidate < 256; ++candidate) {
    if (!allowed[size_t(candidate)])
      continue;
    const uint8_t mask = static_cast<uint8_t>(candidate);
    const bool reads = AllNamesPrintable(mask);
    if (needText && !reads)
      continue;
    const SScore score = Score(mask);
    // Strictly better only: of equal bytes the lowest stays.
    if (!best || std::pair(reads, score) > std::pair(bestReads, bestScore)) {
      best = mask;
      bestScore = score;
      bestReads = reads;
    }
  }
  return best;
}

}  // namespace partsengine
