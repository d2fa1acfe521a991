// Writes activity documents (".pact" text) and activity save blocks for
// tests and fuzz seeds.  Keys, versions and block gates are the reader's own
// constants (parts/core/activitydata.h); the text is laid out here line by
// line in the EX text notation, independent of the activity dump.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pactwriter {

using Bytes = std::vector<uint8_t>;

struct SParts {
  std::string name;  // Shift-JIS; escaped when written
  // The parts type code (0-16), written by name from activity version 4 on
  // and as the old number before.
  int32_t type = 16;
  // For the low-level parts (16): the sprite type of the normal state.
  std::optional<int32_t> spriteType;
  // Further lines of the entry's own keys (Shift-JIS, without indent or line
  // end), written one unit inside the entry.
  std::vector<std::string> lines;
  // Lines of the type's own keys, written inside the type group after the
  // parts type (and the normal state's group); a line's own leading units
  // place it deeper, in a group of the lines before it.
  std::vector<std::string> typeLines;
  std::optional<int32_t> shown;  // "エディタ上表示"; left out when empty
  bool closed = false;
  bool locked = false;
  std::vector<SParts> children;
  // Names written into the child list instead of the children's names.
  std::optional<std::vector<std::string>> childList;
};

struct SDocument {
  std::optional<int32_t> partsVersion = 45;
  std::optional<int32_t> version = 6;
  std::vector<int32_t> endKeys;
  bool withTree = true;
  std::vector<SParts> parts;
  std::optional<std::string> extension;
  std::optional<std::string> background;
};

// The document's Shift-JIS text, CR LF line ends.
std::string WriteDocument(const SDocument& document);
Bytes WriteDocumentBytes(const SDocument& document);

// One activity record's save block at a block version: released names only
// above version 2, the legacy block (given records) only up to version 5.
struct SLegacyRecord {
  std::string text;
  std::vector<std::string> names;
  int32_t value = 0;
};
struct SBlock {
  int32_t version = 6;
  std::vector<std::pair<std::string, int32_t>> parts;
  std::vector<std::string> released;
  std::vector<SLegacyRecord> legacy;
  std::vector<int32_t> endKeys;
  std::optional<int32_t> partsCount;  // written instead of parts.size()
};
Bytes WriteBlock(const SBlock& block);

// A cache block: count, then per entry the name, the file name and a block.
struct SCacheEntry {
  std::string name;
  std::string fileName;
  SBlock block;
};
Bytes WriteCacheBlock(const std::vector<SCacheEntry>& entries);

}  // namespace pactwriter
