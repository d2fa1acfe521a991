// Finding the byte that masks the names of a ".flat" file.
//
// Files mask library names (from the point where names are marked masked),
// the stop-motion and emitter records of such entries, and every atlas part
// name, by XOR with one byte that the file does not state.  The reader
// recovers that byte from each file before it reads anything masked:
//
//   1. Known plain bytes: a masked stop-motion or emitter record begins with
//      the u32 length of a name, whose three high bytes are zero, so they
//      show the mask itself.  Each record whose three high bytes agree (and
//      whose name would fit in the record) votes for its byte; the byte of
//      the most votes wins, the names deciding between bytes of equal votes.
//   2. Otherwise the names: the mask is a byte under which every non-empty
//      masked name reads as printable code page 932 text (no control bytes,
//      every lead byte of the code page, only characters it defines).  When
//      several bytes qualify, the one under which the most masked names
//      equal a name that the file's layers show (plain text, compared in
//      lookup form) wins; then the one under which the names hold the most
//      name characters (letters, digits, "_-./\" and space, two-byte
//      characters); then the byte that a record of an earlier file gave
//      (the authoring tool masks every file with the same byte, so a file
//      that shows it settles letters that read as letters under several
//      bytes); then the one under which they hold the most lowercase
//      letters; then the lowest byte.
//
// A file with nothing masked needs no mask (0 is answered).  A file with
// masked names but no byte under which they read as text, and no record,
// gets no answer, and its load fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace partsengine {

// The byte that records last gave, process-wide; tests forget it.
std::optional<uint8_t> RecordedFlatMask();
void ForgetRecordedFlatMask();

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

  // How well the names read under a byte, best first when compared.
  struct SScore {
    int64_t references = 0;
    int64_t nameCharacters = 0;
    bool recorded = false;
    int64_t lowercase = 0;
    auto operator<=>(const SScore&) const = default;
  };

  // Votes of the records for each byte.
  std::vector<int64_t> RecordVotes() const;
  // The best byte of those marked in `allowed`; a byte must read every name
  // as text unless `needText` is false.
  std::optional<uint8_t> BestByNames(const std::vector<bool>& allowed, bool needText) const;
  bool AllNamesPrintable(uint8_t mask) const;
  SScore Score(uint8_t mask) const;
  int64_t ReferenceMatches(uint8_t mask) const;

  std::vector<SSpan> m_names;  // non-empty only
  std::vector<SSpan> m_records;
  std::unordered_set<std::string> m_references;  // lookup form
};

}  // namespace partsengine
