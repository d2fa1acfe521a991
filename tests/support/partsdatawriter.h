// Writes parts data records, at any version from 34 to 45, for tests and
// fuzz seeds: the stack, the registry's parts (model blocks from the model
// writer, parts-view blocks from the low-level parts writer), the layers,
// both message lists (message-list writer), the activity cache and the
// script numbers; also the record of one parts alone.  The version gates
// are the reader's own constants; counts can be written wrong on purpose.
// Also packs records into words as the engine's loads take them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "parts/core/model.h"
#include "tests/support/messagelistwriter.h"

namespace partsdatawriter {

using Bytes = std::vector<uint8_t>;

struct SParts {
  int32_t number = 0;
  partsengine::CGUIModel model;
  int32_t viewType = 16;
  // The view's block; empty: the default parts-view block of the version.
  Bytes viewBlock;
  bool included = true;
};

struct SLayer {
  int32_t auxiliary = 0;
  int32_t root = 0;
  uint8_t enabled = 1;
  uint8_t pointerOnScreen = 0;
  int32_t lastX = 0;
  int32_t lastY = 0;
};

struct SRecord {
  int32_t version = 45;
  int32_t enableDepth = 0;
  uint8_t inputEnabled = 1;  // written from version 38 on
  std::string clickSound;
  std::vector<std::pair<int32_t, int32_t>> clippers;
  std::vector<SParts> parts;
  std::optional<int32_t> partsCount;  // written instead of parts.size()
  int32_t activeRoot = 0;
  SLayer base;
  std::vector<SLayer> pushed;
  std::optional<int32_t> pushedCount;
  std::vector<messagelistwriter::SMessage> queue;
  std::vector<messagelistwriter::SMessage> pending;
  // The activity cache block; empty: a cache without entries.
  Bytes activities;
  // The script numbers (written from version 40 on when set).
  bool withNumbers = true;
  std::vector<int32_t> usedNumbers;
};

// A record with a base layer (1000010000, 1000010001) and one pushed layer
// (1000010002, 1000010003) whose parts exist, at the version.
SRecord MakeMinimalRecord(int32_t version);

Bytes WriteRecord(const SRecord& record);
// The offsets at which the record's items begin, in order: stack, pushed
// layers count, queue, pending, activities, numbers (the last when written).
std::vector<size_t> ItemOffsets(const SRecord& record);

// One parts alone, as a one-parts load takes it: the version, then the
// parts' component record (its number is not written).
Bytes WritePartsRecord(const SParts& parts, int32_t version);

// Words as the loads take them: compressed (word 0 = size, zlib stream) or
// not (word 0 = 0).
std::vector<int32_t> Pack(const Bytes& record, bool compress);

}  // namespace partsdatawriter
