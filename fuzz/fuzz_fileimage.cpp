// Drives the record reader and the bit reader over arbitrary bytes.  The
// first byte of each step picks a primitive and, for sized reads, a count, so
// every primitive meets every position and length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/fileimage.h"

namespace {

// Takes each op byte from the same stream it drives, so ops and operands interleave. The loop
// stops after 256 steps, at the end of the input, or when an op byte cannot be read.
void DriveRecordReader(const uint8_t* data, size_t size) {
  fileimage::CFileImageAnalyser r(data, size);
  std::string text;
  uint8_t buffer[64];
  for (int step = 0; step < 256 && !r.IsAtEnd(); ++step) {
    uint8_t op = 0;
    if (!r.ReadU8(op))
      break;
    // For example, op 0x06 gives 0*3-4 = -4, and op 0xF6 gives 15*3-4 = 41.
    const int count = (op >> 4) * 3 - 4;  // -4 .. 41, including negatives
    uint8_t u8;
    bool flag;
    int32_t i32;
    uint32_t u32;
    float f;
    // Low nibbles 12 to 15 fall through to the default, which only clears the text.
    switch (op & 0x0F) {
      case 0:
        r.Skip(count);
        break;
      case 1:
        r.ReadU8(u8);
        break;
      case 2:
        r.ReadBool(flag);
        break;
      case 3:
        r.ReadInt32(i32);
        break;
      case 4:
        r.ReadUInt32(u32);
        break;
      case 5:
        r.ReadFloat(f);
        break;
      case 6:
        r.ReadFixedString(text, count);
        break;
      case 7:
        r.ReadCString(text);
        break;
      case 8:
        r.ReadRotatedString(text, count);
        break;
      case 9:
        // Negative counts pass through unchanged; non-negative counts stay below 64, the buffer's
        // size.
        r.ReadBytes(buffer, count < 0 ? count : count % 64);
        break;
      case 10: {
        // The array size comes from the high nibble, from 0 to 15.
        std::vector<int32_t> values(static_cast<size_t>(op >> 4));
        r.ReadIntArray(values);
        break;
      }
      case 11:
        (void)r.ReadInt32Unchecked();
        break;
      default:
        text.clear();
        break;
    }
    // After every op the cursor must not pass the end; a trap makes the input a crash.
    if (r.GetCursor() > r.GetEnd())
      __builtin_trap();
  }
}

// Uses the same op-from-stream scheme with eight ops chosen by the low three bits. It has no end
// check, so it relies on a failed op read to stop.
void DriveBitReader(const uint8_t* data, size_t size) {
  fileimage::CFileImageBitAnalyser r(data, size);
  std::string text;
  uint8_t buffer[64];
  for (int step = 0; step < 256; ++step) {
    uint8_t op = 0;
    if (!r.ReadU8(op))
      break;
    // For example, op 0x00 gives -2, and op 0xF0 gives 13.
    const int count = (op >> 4) - 2;  // -2 .. 13: includes the invalid bit counts
    uint8_t u8;
    bool flag;
    int32_t i32;
    uint32_t u32;
    switch (op & 0x07) {
      case 0:
        // Bit skips range from -10 to 65.
        r.SkipBits(count * 5);
        break;
      case 1:
        r.ReadBits(u8, count);
        break;
      case 2:
        r.ReadBool(flag);
        break;
      case 3:
        r.ReadInt32(i32);
        break;
      case 4:
        r.ReadUInt32(u32);
        break;
      case 5:
        r.ReadTag(text);
        break;
      case 6:
        // Byte reads range from -8 to 52, so every non-negative count fits the 64-byte buffer.
        r.ReadBytes(buffer, count * 4);
        break;
      default:
        r.ReadU8(u8);
        break;
    }
    // The bit offset must also stay within 0 to 7 after each op.
    if (r.GetCursor() > r.GetEnd() || r.GetBitOffset() < 0 || r.GetBitOffset() > 7)
      __builtin_trap();
  }
}

}  // namespace

// Each driver builds its own reader over the same bytes, starting from the beginning.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DriveRecordReader(data, size);
  DriveBitReader(data, size);
  return 0;
}
