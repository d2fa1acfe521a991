#include "parts/flat/flatmask.h"

#include <string>
#include <utility>

#include "base/path.h"
#include "base/sjis.h"
#include "parts/flat/flatdata.h"
#include "parts/flat/flatformat.h"

namespace partsengine {

namespace {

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
    if (!common::IsSJISLeadByte(byte) || i + 1 >= size || !IsTrailByte(bytes[i + 1] ^ mask))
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
  std::string plain(size, '\0');
  for (size_t i = 0; i < size; ++i)
    plain[i] = static_cast<char>(bytes[i] ^ mask);
  std::string utf8;
  return common::SJISToUTF8(utf8, plain);
}

}  // namespace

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
  if (std::optional<uint8_t> known = FromRecords())
    return known;
  if (m_names.empty())
    return m_records.empty() ? std::optional<uint8_t>(0) : std::nullopt;
  return FromNames();
}

std::optional<uint8_t> CFlatMaskFinder::FromRecords() const {
  for (const SSpan& record : m_records) {
    if (record.size < 4)
      continue;
    const uint8_t* b = record.bytes;
    if (b[1] != b[2] || b[2] != b[3])
      continue;
    const uint8_t mask = b[1];
    const uint64_t nameLength = uint8_t(b[0] ^ mask);
    if (4 + FlatPadded(nameLength) <= record.size)
      return mask;
  }
  return std::nullopt;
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

int64_t CFlatMaskFinder::NameScore(uint8_t mask) const {
  int64_t score = 0;
  for (const SSpan& name : m_names)
    WalkText(name.bytes, name.size, mask, [&score](uint8_t first, bool twoByte) {
      if (twoByte || IsNameCharacter(first))
        ++score;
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

std::optional<uint8_t> CFlatMaskFinder::FromNames() const {
  std::optional<uint8_t> best;
  std::pair<int64_t, int64_t> bestScore{-1, -1};
  bool tie = false;
  for (int candidate = 0; candidate < 256; ++candidate) {
    const uint8_t mask = static_cast<uint8_t>(candidate);
    if (!AllNamesPrintable(mask))
      continue;
    const std::pair<int64_t, int64_t> score{ReferenceMatches(mask), NameScore(mask)};
    if (score > bestScore) {
      best = mask;
      bestScore = score;
      tie = false;
    } else if (score == bestScore) {
      tie = true;
    }
  }
  if (tie)
    return std::nullopt;
  return best;
}

}  // namespace partsengine
