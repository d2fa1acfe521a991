// What the per-game stores of the save folder share: the user notices of a
// failed read or write, and the compressed container of the "PSR" and "CSD"
// files.
//
// Compressed container (integers little-endian):
//   tag (three letters and a zero byte), version (int32), body size before
//   compression (uint32), compressed size (uint32), then the body as one zlib
//   stream at best compression.
//
// A container comes from the save folder, which the player (or a crash of
// another program) may have left in any state: the reader checks the sizes
// against the bytes there and against what zlib can produce from them before
// it reserves anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace storefile {

inline constexpr size_t kContainerHeaderSize = 16;
// No zlib stream inflates more than this many bytes per byte read.
inline constexpr uint64_t kMaxInflateRatio = 1032;

// "セーブファイル【 name 】\nの読み込みに失敗しました" and "...の保存に失敗しました";
// both answer false.
bool ReportReadFailure(const std::string& fileName);
bool ReportSaveFailure(const std::string& fileName);

enum class EUnpack {
  kBody,     // the body was inflated
  kNoBody,   // the header says the body or its compressed form is empty
  kDamaged,  // wrong tag or version, a size that does not fit, a bad stream
};

// Checks the header and inflates the body into `body` (replaced).
EUnpack UnpackContainer(std::string_view tag, int32_t version, const uint8_t* data, size_t size,
                        std::vector<uint8_t>& body);
// The container of a body; false when it cannot be compressed.
bool PackContainer(std::string_view tag, int32_t version, const std::vector<uint8_t>& body, std::vector<uint8_t>& file);

}  // namespace storefile
