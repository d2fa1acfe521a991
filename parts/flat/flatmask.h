// Finding the byte that masks the names of a ".flat" file.
//
// Files mask library names (from the point where names are marked masked),
// the stop-motion and emitter records of such entries, and every atlas part
// name, by XOR with one byte that the file does not state.  The reader
// recovers that byte from each file before it reads anything masked:
//
//   1. Known plain bytes: a masked stop-motion or emitter record begins with
//      the u32 length of a name, whose three high bytes are zero, so they
//      show the mask itself.  The first record whose three high bytes agree
//      (and whose name would fit in the record) gives the mask.
//   2. Otherwise the names: the mask is a byte under which every non-empty
//      masked name reads as printable Shift-JIS text (no control bytes, only
//      characters the code page defines).  When several bytes qualify, the
//      one under which the most masked names equal a name that the file's
//      layers show (plain text, compared in lookup form) wins; then the one
//      under which the names hold the most name characters (letters,
//      digits, "_-./\" and space, two-byte characters).  A tie is no
//      answer.
//
// A file with nothing masked needs no mask (0 is answered).  A file with
// masked content but no byte that fits gets no answer, and its load fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace partsengine {

class CFlatMaskFinder {
public:
  // A masked name, and masked stop-motion or emitter record data (the
  // bytes must stay alive until Find).
  void AddName(const uint8_t* bytes, size_t size);
  void AddRecord(const uint8_t* bytes, size_t size);
  // A plain name that the file refers to (a layer's source).
  void AddReference(std::string_view name);

  std::optional<uint8_t> Find() const;

private:
  struct SSpan {
    const uint8_t* bytes;
    size_t size;
  };

  std::optional<uint8_t> FromRecords() const;
  std::optional<uint8_t> FromNames() const;
  bool AllNamesPrintable(uint8_t mask) const;
  int64_t NameScore(uint8_t mask) const;
  int64_t ReferenceMatches(uint8_t mask) const;

  std::vector<SSpan> m_names;  // non-empty only
  std::vector<SSpan> m_records;
  std::unordered_set<std::string> m_references;  // lookup form
};

}  // namespace partsengine
