// Writes LITP light-parameter records for tests and fuzz seeds, with the
// reader's constants.  Tag, version and the number of value bytes can be
// set apart from the values to make damaged records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene3d/resources/lightparam.h"

namespace litpwriter {

using Bytes = std::vector<uint8_t>;

struct SLitpRecord {
  std::array<float, sealengine::litp::kValueCount> values{};
  std::string tag = std::string(sealengine::litp::kTag, 4);  // written in 4 bytes, zero-padded
  int32_t version = sealengine::litp::kVersion;
  int valueBytes = sealengine::litp::kValueCount * 4;  // fewer cuts the record short
};

Bytes Write(const SLitpRecord& record);

}  // namespace litpwriter
