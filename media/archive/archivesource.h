// The bytes of one archive file, read by position.
//
// A source is opened once and shared by every entry record of its file;
// reads never move a shared position, so any number of threads may read one
// source at once.  Offsets and sizes are 64-bit: an archive may pass 4 GiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace afafactory {

class CArchiveSource {
public:
  virtual ~CArchiveSource() = default;

  virtual uint64_t GetSize() const = 0;
  // Exactly count bytes from offset; false when they are not all there.
  [[nodiscard]] virtual bool ReadAt(uint64_t offset, void* buffer, size_t count) const = 0;

  // Whether [offset, offset + count) lies inside the source.
  bool Holds(uint64_t offset, uint64_t count) const { return offset <= GetSize() && count <= GetSize() - offset; }
};

// The file at an engine path (relative paths lie in the game folder), found
// case-insensitively; null when it cannot be opened.
std::shared_ptr<const CArchiveSource> OpenFileSource(const std::string& path);
// Bytes held in memory.
std::shared_ptr<const CArchiveSource> MakeMemorySource(std::vector<uint8_t> bytes);

// The first `count` bytes a zlib stream inflates to (fewer when it yields
// fewer); false when the stream is damaged before them.
[[nodiscard]] bool InflateHead(const uint8_t* packed, size_t packedSize, size_t count, std::vector<uint8_t>& out);

// Inflates an entry table: a zlib stream that declares `declared` bytes, of
// which its entries can use at most `limit`.  The stream must end; one that
// runs past what may be kept (the lesser of the two) fails as soon as it
// does, so memory follows what the data really yields and never the declared
// size.  A stream that ends short of what may be kept leaves the rest zero:
// a table written short reads as one ending in zero bytes.
[[nodiscard]] bool InflateTable(const uint8_t* packed, size_t packedSize, uint32_t declared, uint64_t limit,
                                std::vector<uint8_t>& out);

}  // namespace afafactory
