// Writes the CG description files DCF, PCF and CCR for tests, fuzz seeds
// and benchmarks, with the reader's own tags and constants.
//
//   cginfowriter::SDCF dcf;
//   dcf.width = 100, dcf.height = 50, dcf.base = "ev001";
//   dcf.flags = cginfowriter::BlockFlags(100, 50, [](int c, int r) { return c == r; });
//   dcf.image = imagewriters::WriteQNT(picture, true, true);
//   afawriter::CAFAWriter().Add("ev001a.dcf", cginfowriter::WriteDCF(dcf));
//
// Every field is written as given, so a test can write a damaged file by
// setting a wrong value; the chunk lengths follow from the data unless a
// length override is set.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cginfowriter {

using Bytes = std::vector<uint8_t>;

// tag, u32 length, data.
Bytes Chunk(std::string_view tag, const Bytes& data);
// i32 length, then the rotated bytes.
Bytes Name(const std::string& name);
// i32 values, little-endian, one after another.
Bytes Ints(std::initializer_list<int32_t> values);
Bytes Join(std::initializer_list<Bytes> parts);

// One flag a whole 16 x 16 block of a width x height picture, row by row;
// take(column, row) chooses the block from the base.
std::vector<uint8_t> BlockFlags(int32_t width, int32_t height, const std::function<bool(int32_t, int32_t)>& take);

struct SDCF {
  int32_t version = 1;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 32;
  std::string base;
  std::vector<uint8_t> flags;
  // The unpacked length U written before the stream; unset: the flag data's
  // own length.
  std::optional<int32_t> unpackedLength;
  // The n written before the flags; unset: the number of flags.
  std::optional<int32_t> flagCount;
  Bytes image;  // "dcgd"
};
Bytes WriteDCF(const SDCF& dcf);
// The "dfdl" chunk's data alone.
Bytes DCFFlagsData(const SDCF& dcf);

struct SPCF {
  int32_t version = 1;
  int32_t width = 0;  // the untrimmed canvas
  int32_t height = 0;
  int32_t depth = 32;
  std::string name;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  Bytes image;  // "pcgd"
};
Bytes WritePCF(const SPCF& pcf);

struct SCCR {
  int32_t version = 1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 32;
  int32_t scaleX = 100;
  int32_t scaleY = 100;
  std::string base;
};
Bytes WriteCCR(const SCCR& ccr);

}  // namespace cginfowriter
