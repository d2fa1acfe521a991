// Writes ".mot" motions for tests and fuzz seeds, with the reader's format
// constants (scene3d/resources/motformat.h).  Tag, version and both counts
// can be set apart from the tracks to make damaged files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace motwriter {

using Bytes = std::vector<uint8_t>;

struct SKey {
  float x = 0.0f, y = 0.0f, z = 0.0f;                // in the file's unit
  float qw = 1.0f, qx = 0.0f, qy = 0.0f, qz = 0.0f;  // w first, as stored
  float unread[4] = {};                              // the 16 bytes the reader skips
};

struct STrack {
  std::string name;
  int32_t id = 0;
  int32_t parentId = -1;
  std::vector<SKey> keys;
};

struct SMotFile {
  std::string tag = "MOT";
  int32_t version = 0;
  std::vector<STrack> tracks;
  std::optional<int32_t> frameCount;  // default: the first track's key count
  std::optional<int32_t> trackCount;
};

Bytes Write(const SMotFile& file);

// A 103-byte motion whose frame and track counts, both below INT32_MAX,
// make tracks x (least track + frames x key size) wrap 64 bits to 20, less
// than the bytes after the header.
Bytes WriteWrappingCounts();

}  // namespace motwriter
