/*
 * Exercises the nutria zlib wrappers: a compressor chosen by a type from 0 to 3, a decompressor
 * that fills a buffer whose size the caller gives, and InflateClaimedSize, which inflates to a
 * size told from outside. CompressWith and DecompressInto form the round trip most tests take:
 * compress into an IMemory held by CInterfacePtr, then decompress its bytes into a vector of the
 * expected length. The tests pin the stream format (a zlib header and Adler-32 trailer),
 * acceptance of streams from zlib's own compress2, the handling of wrong sizes, damaged input and
 * bad arguments, and sharing one compressor and one decompressor across threads.
 */
#include "base/nutria.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using common::CInterfacePtr;

// A block with repeats and noise, so every level has something to do.
std::vector<uint8_t> SampleBlock(size_t size) {
  // In each run of 97 bytes the first 60 repeat a 13-byte cycle and the rest are noise from a
  // fixed seed, so equal sizes always give equal blocks.
  std::vector<uint8_t> bytes(size);
  std::mt19937 random(7);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = (i % 97 < 60) ? static_cast<uint8_t>(i % 13) : static_cast<uint8_t>(random());
  return bytes;
}

CInterfacePtr<IMemory> CompressWith(int type, const std::vector<uint8_t>& input) {
  auto compressor = nutria::CreateZlibCompressor(type);
  EXPECT_TRUE(compressor.IsNotNull());
  // An unknown type yields a null compressor; the EXPECT records the failure and the early return
  // leaves the caller's ASSERT to stop the test.
  if (compressor.IsNull())
    return {};
  return CInterfacePtr<IMemory>(compressor->Compress(input.data(), static_cast<int32_t>(input.size())),
                                common::AdoptRef);
}

// The vector's size is the room given to Decompress: the tests below show one byte too few fails
// and extra room is zero-filled.
bool DecompressInto(std::vector<uint8_t>& output, const CInterfacePtr<IMemory>& stream) {
  auto decompressor = nutria::CreateZlibDecompressor();
  return decompressor->Decompress(output.data(), static_cast<int32_t>(output.size()), stream->GetData(),
                                  stream->GetSize());
}

TEST(Nutria, EveryTypeRoundTripsIntoAnExactBufferAndFailsOneByteShort) {
  const auto input = SampleBlock(20000);
  // Types 0 to 3 are accepted; UnknownTypesGiveNoCompressor shows -1, 4 and 100 are not.
  for (int type = 0; type <= 3; ++type) {
    SCOPED_TRACE(type);
    auto stream = CompressWith(type, input);
    ASSERT_TRUE(stream.IsNotNull());
    // A zlib stream: header with the deflate method and a valid check value.
    ASSERT_GE(stream->GetSize(), 6);
    EXPECT_EQ(stream->GetData()[0] & 0x0F, 8);
    // The two header bytes read as a big-endian number must be a multiple of 31, as 0x78 0x9C
    // gives 30876 = 31 × 996.
    EXPECT_EQ((stream->GetData()[0] * 256 + stream->GetData()[1]) % 31, 0);

    std::vector<uint8_t> exact(input.size());
    EXPECT_TRUE(DecompressInto(exact, stream));
    EXPECT_EQ(exact, input);

    std::vector<uint8_t> shorter(input.size() - 1);
    // A buffer one byte short must fail rather than return a truncated result.
    EXPECT_FALSE(DecompressInto(shorter, stream));
  }
}

TEST(Nutria, StreamsLongerThanTheOutputWindowRoundTrip) {
  // Noise packs to about its own size: several 64 KiB windows of output.
  std::vector<uint8_t> input(300000);
  std::mt19937 random(11);
  for (uint8_t& byte : input)
    byte = static_cast<uint8_t>(random());
  for (int type = 0; type <= 3; ++type) {
    SCOPED_TRACE(type);
    auto stream = CompressWith(type, input);
    ASSERT_TRUE(stream.IsNotNull());
    // 4 × 65536 = 262144 bytes, below the 300000 of noise, so the stream spans more than four
    // windows.
    EXPECT_GT(stream->GetSize(), 4 * 65536);
    std::vector<uint8_t> output(input.size());
    EXPECT_TRUE(DecompressInto(output, stream));
    EXPECT_EQ(output, input);
  }
}

TEST(Nutria, LevelsFollowTheType) {
  const auto input = SampleBlock(50000);
  // Type 2 packs tightest, type 1 less so, and type 3 stores the data without packing.
  const auto best = CompressWith(2, input);
  const auto stored = CompressWith(3, input);
  const auto fastest = CompressWith(1, input);
  ASSERT_TRUE(best.IsNotNull() && stored.IsNotNull() && fastest.IsNotNull());
  // Stored blocks: slightly larger than the input (header, block headers, trailer).
  EXPECT_GT(stored->GetSize(), static_cast<int32_t>(input.size()));
  EXPECT_LT(stored->GetSize(), static_cast<int32_t>(input.size()) + 64);
  EXPECT_LT(best->GetSize(), fastest->GetSize());
  EXPECT_LT(fastest->GetSize(), stored->GetSize());
}

TEST(Nutria, UnknownTypesGiveNoCompressor) {
  for (int type : {-1, 4, 100})
    EXPECT_TRUE(nutria::CreateZlibCompressor(type).IsNull()) << type;
}

TEST(Nutria, EmptyBlockRoundTrips) {
  auto stream = CompressWith(0, {});
  ASSERT_TRUE(stream.IsNotNull());
  // Even an empty input yields a non-empty stream, since header and trailer are always written.
  EXPECT_GT(stream->GetSize(), 0);
  auto decompressor = nutria::CreateZlibDecompressor();
  // A null output with size 0 is accepted here, while a null output with size 10 is refused below.
  EXPECT_TRUE(decompressor->Decompress(nullptr, 0, stream->GetData(), stream->GetSize()));
}

TEST(Nutria, CompressRejectsBadArguments) {
  auto compressor = nutria::CreateZlibCompressor(0);
  const uint8_t byte = 1;
  EXPECT_EQ(compressor->Compress(&byte, -1), nullptr);
  EXPECT_EQ(compressor->Compress(nullptr, 10), nullptr);
  // Twice the input plus 1024 would not fit in 32 bits: refused before any allocation.
  EXPECT_EQ(compressor->Compress(&byte, INT32_MAX / 2), nullptr);
}

TEST(Nutria, DamagedOrIncompleteStreamsFail) {
  const auto input = SampleBlock(4000);
  auto stream = CompressWith(0, input);
  ASSERT_TRUE(stream.IsNotNull());
  const std::vector<uint8_t> good(stream->GetData(), stream->GetData() + stream->GetSize());
  auto decompressor = nutria::CreateZlibDecompressor();
  std::vector<uint8_t> output(input.size());

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"header only", {good.begin(), good.begin() + 2}});
  cases.push_back({"trailer cut", {good.begin(), good.end() - 1}});
  cases.push_back({"half", {good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2)}});
  auto badCheck = good;
  // The final byte belongs to the Adler-32 trailer.
  badCheck.back() ^= 0x01;  // Adler-32 mismatch
  cases.push_back({"bad checksum", badCheck});
  auto badHeader = good;
  badHeader[0] = 0x00;
  cases.push_back({"bad header", badHeader});
  // A raw deflate stream without the zlib header is not accepted.
  cases.push_back({"raw deflate", {good.begin() + 2, good.end() - 4}});

  for (const auto& c : cases) {
    EXPECT_FALSE(decompressor->Decompress(output.data(), static_cast<int32_t>(output.size()), c.bytes.data(),
                                          static_cast<int32_t>(c.bytes.size())))
        << c.name;
  }
  // Negative sizes and a null output with nonzero size are all refused.
  EXPECT_FALSE(decompressor->Decompress(output.data(), -1, good.data(), static_cast<int32_t>(good.size())));
  EXPECT_FALSE(decompressor->Decompress(output.data(), 10, good.data(), -1));
  EXPECT_FALSE(decompressor->Decompress(nullptr, 10, good.data(), static_cast<int32_t>(good.size())));
}

TEST(Nutria, LargerBufferIsAcceptedAndItsTailCleared) {
  const auto input = SampleBlock(1000);
  auto stream = CompressWith(1, input);
  ASSERT_TRUE(stream.IsNotNull());
  // The 0xCD fill shows which bytes Decompress wrote: the 100 past the data must come back as 0.
  std::vector<uint8_t> output(input.size() + 100, 0xCD);
  EXPECT_TRUE(DecompressInto(output, stream));
  EXPECT_TRUE(std::equal(input.begin(), input.end(), output.begin()));
  for (size_t i = input.size(); i < output.size(); ++i)
    ASSERT_EQ(output[i], 0) << i;
}

TEST(Nutria, ReadsStreamsOfOtherZlibWriters) {
  // A stream made by zlib's own one-shot call, as files written elsewhere carry.
  const auto input = SampleBlock(3000);
  // compressBound gives the worst-case room for compress2, which then sets size to the bytes it
  // wrote; only those are passed on.
  uLongf size = compressBound(static_cast<uLong>(input.size()));
  std::vector<uint8_t> stream(size);
  ASSERT_EQ(compress2(stream.data(), &size, input.data(), static_cast<uLong>(input.size()), 6), Z_OK);
  std::vector<uint8_t> output(input.size());
  auto decompressor = nutria::CreateZlibDecompressor();
  EXPECT_TRUE(decompressor->Decompress(output.data(), static_cast<int32_t>(output.size()), stream.data(),
                                       static_cast<int32_t>(size)));
  EXPECT_EQ(output, input);
}

// A size that outside data claims: the stream must end having yielded it
// exactly, whatever follows the stream is left to the caller (told by how
// much the stream took), and the output grows only as the stream fills it,
// across several doublings for a stream that inflates far past its length.
TEST(Nutria, AClaimedSizeInflatesOnlyWhenTheStreamEndsExactlyThere) {
  const auto block = SampleBlock(5000);
  // 3 << 20 is 3 MiB of one byte value.
  const auto flat = std::vector<uint8_t>(3 << 20, 0x2A);  // about 1000 times its stream
  const auto blockStream = CompressWith(1, block);
  const auto flatStream = CompressWith(1, flat);
  ASSERT_TRUE(blockStream && flatStream);
  auto bytes = [](const CInterfacePtr<IMemory>& stream) {
    return std::vector<uint8_t>(stream->GetData(), stream->GetData() + stream->GetSize());
  };
  struct SCase {
    const char* what;
    std::vector<uint8_t> input;
    size_t size;
    bool inflates;
    size_t consumed;  // when it inflates
  };
  std::vector<uint8_t> followed = bytes(blockStream);
  // Five bytes appended after a complete stream must not stop it inflating, and consumed must
  // count only the stream itself.
  followed.insert(followed.end(), {0, 0, 0, 7, 7});
  std::vector<uint8_t> damaged = bytes(blockStream);
  // Flipping bits in the middle byte damages the deflate data.
  damaged[damaged.size() / 2] ^= 0x55;
  // Cutting three bytes removes part of the Adler-32 trailer.
  const std::vector<uint8_t> cut(blockStream->GetData(), blockStream->GetData() + blockStream->GetSize() - 3);
  const size_t blockBytes = size_t(blockStream->GetSize());
  const SCase cases[] = {
      {"exact", bytes(blockStream), block.size(), true, blockBytes},
      {"bytes after the stream", followed, block.size(), true, blockBytes},
      {"far past its length", bytes(flatStream), flat.size(), true, size_t(flatStream->GetSize())},
      {"a claim one byte short", bytes(blockStream), block.size() - 1, false, 0},
      {"a claim one byte long", bytes(blockStream), block.size() + 1, false, 0},
      {"a claim of 256 MiB", bytes(blockStream), size_t(256) << 20, false, 0},
      {"a cut stream", cut, block.size(), false, 0},
      {"a damaged stream", damaged, block.size(), false, 0},
      {"no stream", {}, block.size(), false, 0},
  };
  for (const SCase& c : cases) {
    // output starts non-empty and consumed at 99, so both must be overwritten: output holds
    // exactly the inflated bytes on success and is emptied on failure.
    std::vector<uint8_t> output = {1, 2, 3};
    size_t consumed = 99;
    EXPECT_EQ(nutria::InflateClaimedSize(c.input.data(), c.input.size(), c.size, output, consumed), c.inflates)
        << c.what;
    if (c.inflates) {
      // Only the flat case claims flat.size(), so it alone compares against flat.
      EXPECT_EQ(output, c.size == flat.size() ? flat : block) << c.what;
      EXPECT_EQ(consumed, c.consumed) << c.what;
    } else {
      EXPECT_TRUE(output.empty()) << c.what;
    }
  }
}

TEST(Nutria, OneObjectServesSeveralThreads) {
  auto compressor = nutria::CreateZlibCompressor(0);
  auto decompressor = nutria::CreateZlibDecompressor();
  std::vector<std::thread> threads;
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    // Each thread captures its index by value and reports only through its own slot of ok, so no
    // two threads write the same element.
    threads.emplace_back([&, t] {
      // Sizes differ by 311 bytes per thread, so no two threads work on equal inputs.
      auto input = SampleBlock(5000 + static_cast<size_t>(t) * 311);
      for (int round = 0; round < 20; ++round) {
        CInterfacePtr<IMemory> stream(compressor->Compress(input.data(), static_cast<int32_t>(input.size())),
                                      common::AdoptRef);
        std::vector<uint8_t> output(input.size());
        if (stream.IsNull() ||
            !decompressor->Decompress(output.data(), static_cast<int32_t>(output.size()), stream->GetData(),
                                      stream->GetSize()) ||
            output != input)
          return;
      }
      ok[static_cast<size_t>(t)] = 1;
    });
  }
  // Joining every thread before reading ok makes all their writes visible here.
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(ok, std::vector<int>(4, 1));
}

}  // namespace
