/*
 * Checks the reader of packed data files against files made by the test writer. Each test builds a
 * file, either a packed sample or a header with one field changed, and passes it through Unpack.
 * Unpack calls ReadZlbFile with a zlib decompressor and reports three things: the return value,
 * whether memory came back, and the bytes it holds. A table of header cases drives the rules for
 * sizes, magic and version. Separate tests cover a huge claimed size, the caller's byte cap and
 * every truncated prefix.
 */
#include "scene3d/resources/zlbfile.h"

#include <gtest/gtest.h>

#include <string>

#include "base/nutria.h"
#include "tests/support/heapcount.h"
#include "tests/support/zlbwriter.h"

namespace {

using zlbwriter::Bytes;
using zlbwriter::SZlbFile;

// Copies the characters as bytes with no terminating zero, so Sample() is exactly 3000 + 3 = 3003
// bytes.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A data file that packs well, so a lying header can ask for much more.
Bytes Sample() { return Text(std::string(3000, 'a') + "end"); }

// ok is the reader's return value; hasMemory and bytes show what it left in the out-parameter, so
// a failure can also be checked to hand back no memory.
struct SResult {
  bool ok = false;
  bool hasMemory = false;
  Bytes bytes;
};

// maxBytes defaults to UINT32_MAX, so only the header's own limits apply unless a test passes a
// cap.
SResult Unpack(const Bytes& file, uint32_t maxBytes = UINT32_MAX) {
  const common::CInterfacePtr<IDecompressor> decompressor = nutria::CreateZlibDecompressor();
  common::CInterfacePtr<IMemory> memory;
  SResult result;
  result.ok = sealengine::ReadZlbFile(file.data(), file.size(), decompressor.Get(), memory, maxBytes);
  result.hasMemory = memory.IsNotNull();
  // A zero-size memory is not read, so the empty-data rows succeed with ok and hasMemory true and
  // bytes left empty.
  if (memory && memory->GetSize() > 0)
    result.bytes.assign(memory->GetData(), memory->GetData() + memory->GetSize());
  return result;
}

TEST(ZlbFile, SoundFileUnpacksToItsData) {
  const SResult result = Unpack(zlbwriter::Pack(Sample()));
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.bytes, Sample());
}

TEST(ZlbFile, HeaderRules) {
  const Bytes stream = [] {
    Bytes packed = zlbwriter::Pack(Sample());
    // Drops the first 16 bytes of the packed file so that stream holds only what follows them; its
    // length sets the packed-size bounds in the rows below.
    return Bytes(packed.begin() + 16, packed.end());
  }();
  const int32_t packedSize = static_cast<int32_t>(stream.size());
  struct SCase {
    const char* name;
    SZlbFile file;
    bool ok;
    size_t size;  // of the memory on success
  };
  // Captures by reference so rows can use packedSize and stream; each call starts from the
  // writer's default header over Sample() and changes one field.
  auto with = [&](auto change) {
    SZlbFile file{Sample()};
    change(file);
    return file;
  };
  // size is the expected memory size when ok. A zero or negative packed size gives empty memory,
  // not a failure. An unpacked size above the stream's output, 3010 over 3003 bytes, succeeds with
  // the tail zero-filled; packedSize * 1032 is the largest accepted.
  const SCase cases[] = {
      {"trailing bytes are ignored", with([](SZlbFile& f) { f.trailing = Text("junk after the stream"); }), true, 3003},
      {"packed size 0: empty data file", with([](SZlbFile& f) { f.packedSize = 0; }), true, 0},
      {"negative packed size: empty data file", with([](SZlbFile& f) { f.packedSize = -5; }), true, 0},
      {"packed size past the end", with([&](SZlbFile& f) { f.packedSize = packedSize + 1; }), false, 0},
      {"packed size past the end, 64-bit", with([](SZlbFile& f) { f.packedSize = 0x7FFFFFFF; }), false, 0},
      {"other magic", with([](SZlbFile& f) { f.magic = "ZLC"; }), false, 0},
      {"magic without its zero byte", with([](SZlbFile& f) { f.magic = "ZLBX"; }), false, 0},
      {"version 1", with([](SZlbFile& f) { f.version = 1; }), false, 0},
      {"short stream: the rest stays zero", with([](SZlbFile& f) { f.unpackedSize = 3010; }), true, 3010},
      {"unpacked size too small for the stream", with([](SZlbFile& f) { f.unpackedSize = 100; }), false, 0},
      {"the most the stream could give",
       with([&](SZlbFile& f) { f.unpackedSize = static_cast<uint32_t>(packedSize) * 1032; }), true,
       static_cast<size_t>(packedSize) * 1032},
      {"more than the stream could give",
       with([&](SZlbFile& f) { f.unpackedSize = static_cast<uint32_t>(packedSize) * 1032 + 1; }), false, 0},
      {"damaged stream", with([&](SZlbFile& f) {
         // Flips one byte in the middle and the lowest bit of the last byte, so both the body and
         // the end of the stream are damaged.
         Bytes damaged = stream;
         damaged[damaged.size() / 2] ^= 0x5A;
         damaged.back() ^= 0x01;
         f.stream = damaged;
       }),
       false, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SResult result = Unpack(zlbwriter::Write(c.file));
    EXPECT_EQ(result.ok, c.ok);
    // A failing read must leave memory null rather than a partly filled buffer.
    EXPECT_EQ(result.hasMemory, c.ok);
    if (c.ok && result.hasMemory) {
      EXPECT_EQ(result.bytes.size(), c.size);
      const Bytes sample = Sample();
      // Only rows asking for more than 3003 bytes check that the sample leads and that the padding
      // ends in zero.
      if (c.size > sample.size()) {
        EXPECT_TRUE(std::equal(sample.begin(), sample.end(), result.bytes.begin()));
        EXPECT_EQ(result.bytes.back(), 0);
      }
    }
  }
}

TEST(ZlbFile, HugeUnpackedSizeOverASmallStreamFailsBeforeAllocating) {
  SZlbFile file{Text(std::string(100, 'x'))};
  file.unpackedSize = 0x80000000u;  // 2 GiB
  const Bytes bytes = zlbwriter::Write(file);
  // The file stays at most 16 + 100 bytes, so the refusal has to come from the size check and not
  // from decoding a long stream.
  ASSERT_LE(bytes.size(), 16u + 100u);
  {
    testsupport::CHeapCount heap;
    EXPECT_FALSE(Unpack(bytes).ok);
    // Nothing near the claimed size is reserved.
    EXPECT_LT(heap.PeakBytes(), 1 << 20);
  }
  // Just under 2 GiB is refused as well, being far beyond anything this short stream can give.
  file.unpackedSize = 0x7FFFFFFFu;
  EXPECT_FALSE(Unpack(zlbwriter::Write(file)).ok);
}

TEST(ZlbFile, AnUnpackedSizePastTheKindsCapIsRefused) {
  const Bytes packed = zlbwriter::Pack(Sample());
  // The cap is inclusive: 3003 lets the 3003-byte sample through, while 3002 refuses it and hands
  // back no memory.
  EXPECT_TRUE(Unpack(packed, 3003).ok);
  const SResult past = Unpack(packed, 3002);
  EXPECT_FALSE(past.ok);
  EXPECT_FALSE(past.hasMemory);
}

TEST(ZlbFile, EveryTruncationFailsCleanly) {
  const Bytes bytes = zlbwriter::Pack(Sample());
  // Every prefix shorter than the whole file must fail, from the empty one through a bare header
  // to a cut stream; the loop stops before the full length.
  for (size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(Unpack(Bytes(bytes.begin(), bytes.begin() + size)).ok) << size;
}

}  // namespace
