// The bit reader's longer code readers.
#include "movie/bitreader.h"

namespace apeg {

namespace {
// A skip count this large already runs past every picture.
constexpr uint32_t kSkipCountCap = 1u << 30;
}  // namespace

uint32_t CBitReader::ReadAlignedU32() {
  // Rounds the position up to the next byte boundary, for example bit 13 to bit 16; bytes past the
  // payload's end are not read, leaving those high bytes 0.
  m_position = (m_position + 7) & ~uint64_t{7};
  uint32_t value = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint64_t byte = m_position >> 3;
    if (byte >= m_size)
      break;
    value |= uint32_t(m_data[byte]) << (8 * i);
    m_position += 8;
  }
  return value;
}

uint32_t CBitReader::ReadSkipCount() {
  uint32_t total = 0;
  for (;;) {
    const uint32_t value = ReadCode<10>(detail::kSkipLookup);
    if (value != codes::kSkipEscape)
      return total + value;
    // Each escape adds a step until the cap is reached, then the escape is still consumed but the
    // total stops growing, so it cannot overflow.
    if (total < kSkipCountCap)
      total += codes::kSkipEscapeStep;
  }
}

int32_t CBitReader::ReadMotionComponent(int32_t predictor, uint32_t r) {
  const uint32_t magnitude = ReadCode<9>(detail::kMotionLookup);
  if (magnitude == 0)
    return predictor;
  const bool negative = ReadBits(1) != 0;
  const uint32_t residual = r > 0 ? ReadBits(r) : 0;
  const int32_t difference = int32_t(((magnitude - 1) << r) + residual + 1);
  const int32_t range = 16 << r;
  int32_t value = predictor + (negative ? -difference : difference);
  // Wraps into the range: with r = 1 the range is 32, so predictor 30 plus a difference of 6 gives
  // 36, which becomes -28.
  if (value < -range)
    value += 2 * range;
  else if (value >= range)
    value -= 2 * range;
  return value;
}

int32_t CBitReader::ReadDCDifferential(uint32_t size) {
  if (size == 0)
    return 0;
  const int32_t value = int32_t(ReadBits(size));
  if (value & (1 << (size - 1)))
    return value;
  // A clear top bit marks a negative value: size 3 with bits 011 gives 3 + 1 - 8 = -4.
  return value + 1 - (1 << size);
}

SCoefficient CBitReader::ReadEscape() {
  const uint32_t run = ReadBits(codes::kEscapeRunBits);
  const uint32_t b = ReadBits(8);
  int32_t level;
  // A zero byte means the level is the next byte, 0 to 255; 128 means the next byte minus 256; any
  // other byte is the level as a signed byte.
  if (b == 0)
    level = int32_t(ReadBits(8));
  else if (b == 128)
    level = int32_t(ReadBits(8)) - 256;
  else if (b > 128)
    level = int32_t(b) - 256;
  else
    level = int32_t(b);
  return {SCoefficient::kPair, run, level};
}

}  // namespace apeg
