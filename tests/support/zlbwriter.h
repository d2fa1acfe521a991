// Writes "ZLB" packed files for tests, fuzz seeds and benchmarks, with the
// reader's format constants.  Every header field can be set apart from the
// data, so a test can make a damaged file as easily as a sound one.
//
//   zlbwriter::Bytes packed = zlbwriter::Pack(bytes);
//   zlbwriter::SZlbFile file{bytes};
//   file.unpackedSize = 5;            // a header that lies
//   zlbwriter::Bytes bad = zlbwriter::Write(file);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zlbwriter {

using Bytes = std::vector<uint8_t>;

struct SZlbFile {
  SZlbFile() = default;
  explicit SZlbFile(Bytes data_) : data(std::move(data_)) {}

  Bytes data;                            // the data file, packed as one zlib stream
  std::string magic = "ZLB";             // written in 4 bytes, zero-padded (cut at 4)
  uint32_t version = 0;
  std::optional<uint32_t> unpackedSize;  // default: the data's size
  std::optional<int32_t> packedSize;     // default: the stream's length
  std::optional<Bytes> stream;           // default: the data packed by zlib
  Bytes trailing;                        // bytes after the stream
};

Bytes Write(const SZlbFile& file);
// A sound packed copy of the data.
Bytes Pack(const Bytes& data);
Bytes Pack(const std::string& data);
// A file whose header claims `unpackedSize` over the shortest stream the
// reader could believe it of (the size over the most a deflate stream
// expands, rounded up): about 2 MB claim 2 GiB.  The stream is zlib's
// header and noise that does not inflate.
Bytes WriteUnpackClaim(uint32_t unpackedSize);

}  // namespace zlbwriter
