// A writer of shader archives ("SLK") for the shader tests and the fuzz
// seeds, sharing the reader's constants (graphics/shaders/slkformat.h).
//
// The table lists the entries in the order given; their stored bytes follow
// it in the same order.  Method 1 entries are packed with zlib by the
// writer; any other method stores the program as it is.  The optional fields
// bend one value of the archive, for tests of the reader's checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/shaders/slkformat.h"

namespace slkwriter {

using Bytes = std::vector<uint8_t>;

struct SEntry {
  uint32_t key = 0;
  Bytes program;
  uint32_t method = graphengine::slk::kMethodZlib;
  std::optional<uint32_t> offset;      // in place of the real offset
  std::optional<uint32_t> storedSize;  // in place of the real stored size
  std::optional<uint32_t> size;        // in place of the program's size
  std::optional<Bytes> stored;         // in place of the stored bytes
};

struct SArchive {
  std::vector<SEntry> entries;
  std::string magic = graphengine::slk::kMagic;
  uint32_t version = graphengine::slk::kVersion;
  std::optional<uint32_t> tableSize;   // in place of 4 + 20 x count
  std::optional<uint32_t> entryCount;  // in place of the number of entries
};

Bytes Text(const std::string& text);
// One entry with the program text under a key.
SEntry Entry(uint32_t key, const std::string& program, uint32_t method = graphengine::slk::kMethodZlib);

// An archive of these entries, the other fields as they are by default.
SArchive Archive(std::vector<SEntry> entries);

Bytes WriteArchive(const SArchive& archive);
Bytes WriteEntries(std::vector<SEntry> entries);

}  // namespace slkwriter
