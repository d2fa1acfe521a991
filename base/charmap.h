// Character maps and the counted random-width bit streams, shared by the
// scenario reader and the archive reader.
//
// A character map holds each distinct byte of a set of texts once, XORed with
// kCharMapMask; a text is held as the list of its bytes' positions in the
// table ("codes", one per byte, so a Shift-JIS double-byte character takes
// two).  On disk the table and every code list are counted streams:
//
//   count      32 bits, little-endian bytes, at the current bit position
//   per element:
//     filler   1 to 4 bits: (w mod 4) + 1 for the generator word w drawn for
//              the element; the writer fills them with the low bits of the
//              next word, most significant first; readers skip them
//     element  16 bits (code: low byte, then high byte) in an index stream,
//              8 bits (masked table byte) in a byte stream
//
// The generator is a fresh 521-word generator seeded with the count, so two
// streams of equal count carry the same filler pattern and a reader needs
// nothing but the stream itself.  A count below 1 means no elements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/rand521.h"

namespace fileimage {
class CFileImageBitAnalyser;
class CFileImageBitMaker;
}  // namespace fileimage

namespace advengine {

// The one mask of every character table the engine reads or writes.
inline constexpr uint8_t kCharMapMask = 0xB7;

class CCharMap {
public:
  CCharMap() = default;
  virtual ~CCharMap() = default;

  // The codes of the text's bytes.  A byte whose masked value is not in the
  // table is appended when mayAdd is set; otherwise it is left out of the
  // result (lookups never grow the table).
  std::vector<int32_t> Encode(std::string_view text, bool mayAdd);

  // The masked bytes; a code is a position in it.
  std::vector<uint8_t>& Table() { return m_table; }
  const std::vector<uint8_t>& Table() const { return m_table; }

private:
  std::vector<uint8_t> m_table;
};

// The text of the codes; codes outside the table are skipped.
std::string AssembleMaskedString(const CCharMap& map, const std::vector<int32_t>& codes);

// The filler sequence of one stream of `count` elements.
class CRandomWidthFiller {
public:
  explicit CRandomWidthFiller(int32_t count) { m_rand.Seed(count); }

  // Skips the next element's filler; false when it runs past the data.
  [[nodiscard]] bool Skip(fileimage::CFileImageBitAnalyser& reader);
  void Write(fileimage::CFileImageBitMaker& writer);

private:
  math::CRand521 m_rand;
};

// An index stream into `codes` (cleared first).  False when the count, a
// filler or an element runs past the data; the codes read so far stay.
[[nodiscard]] bool ReadRandomWidthInts(fileimage::CFileImageBitAnalyser& reader, std::vector<int32_t>& codes);
// A byte stream into a character table (cleared first), likewise.
[[nodiscard]] bool ReadRandomWidthIntVector(fileimage::CFileImageBitAnalyser& reader, std::vector<uint8_t>& table);
// An index stream of the codes' low 16 bits.
void WriteRandomWidthInts(fileimage::CFileImageBitMaker& writer, const std::vector<int32_t>& codes);

}  // namespace advengine
