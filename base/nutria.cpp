#include "base/nutria.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

namespace nutria {

namespace {

// zlib compression level for each compressor type.
constexpr int32_t kLevels[] = {Z_DEFAULT_COMPRESSION, Z_BEST_SPEED, Z_BEST_COMPRESSION, Z_NO_COMPRESSION};

constexpr int kWindowBits = 15;  // zlib header and trailer
constexpr int kMemLevel = 8;

}  // namespace

common::CInterfacePtr<ICompressor> CreateZlibCompressor(int type) {
  if (type < 0 || type >= static_cast<int>(sizeof(kLevels) / sizeof(kLevels[0])))
    return {};
  return common::CInterfacePtr<ICompressor>(new CZlibCompressor(kLevels[type]), common::AdoptRef);
}

common::CInterfacePtr<IDecompressor> CreateZlibDecompressor() {
  return common::CInterfacePtr<IDecompressor>(new CZlibDecompressor(), common::AdoptRef);
}

IMemory* CZlibCompressor::Compress(const void* input, int32_t inputSize) {
  if (inputSize < 0 || (!input && inputSize > 0))
    return nullptr;
  // The output of the worst input (stored blocks) must still be addressable
  // by a 32-bit size: twice the input plus 1024 bytes is well above it.
  if (int64_t{inputSize} * 2 + 1024 > INT32_MAX)
    return nullptr;

  z_stream stream{};
  if (deflateInit2(&stream, m_level, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    return nullptr;

  // zlib's input pointer is not const but deflate never writes through it.
  static const Bytef kEmpty = 0;
  stream.next_in = inputSize > 0 ? static_cast<Bytef*>(const_cast<void*>(input)) : const_cast<Bytef*>(&kEmpty);
  stream.avail_in = static_cast<uInt>(inputSize);

  // The stream goes out through a fixed window and is gathered as it comes:
  // most data packs far below its size, so nothing is set aside (and
  // cleared) for the worst case.  A stream that did not finish is never
  // handed out as if it were complete.
  constexpr size_t kWindowBytes = 64 * 1024;
  const auto window = std::make_unique_for_overwrite<uint8_t[]>(kWindowBytes);
  std::vector<uint8_t> packed;
  int result = Z_OK;
  do {
    stream.next_out = window.get();
    stream.avail_out = static_cast<uInt>(kWindowBytes);
    result = deflate(&stream, Z_FINISH);
    const size_t produced = kWindowBytes - stream.avail_out;
    if ((result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) || (result == Z_BUF_ERROR && produced == 0))
      break;
    packed.insert(packed.end(), window.get(), window.get() + produced);
  } while (result != Z_STREAM_END);
  const bool finished = result == Z_STREAM_END;
  if (deflateEnd(&stream) != Z_OK || !finished)
    return nullptr;

  common::CInterfacePtr<IMemory> buffer(common::CreateMemory(), common::AdoptRef);
  if (!buffer->Allocate(static_cast<int32_t>(packed.size())))
    return nullptr;
  if (!packed.empty())
    std::memcpy(buffer->GetData(), packed.data(), packed.size());
  return buffer.Detach();
}

bool CZlibDecompressor::Decompress(void* output, int32_t outputSize, const void* input, int32_t inputSize) {
  if (outputSize < 0 || inputSize < 0 || (!output && outputSize > 0) || (!input && inputSize > 0))
    return false;

  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    return false;

  static const Bytef kEmptyIn = 0;
  Bytef emptyOut = 0;
  stream.next_in = inputSize > 0 ? static_cast<Bytef*>(const_cast<void*>(input)) : const_cast<Bytef*>(&kEmptyIn);
  stream.avail_in = static_cast<uInt>(inputSize);
  stream.next_out = outputSize > 0 ? static_cast<Bytef*>(output) : &emptyOut;
  stream.avail_out = static_cast<uInt>(outputSize);

  const int result = inflate(&stream, Z_FINISH);
  const uLong produced = stream.total_out;
  const bool ended = inflateEnd(&stream) == Z_OK;
  // Only the stream's end proves that every byte was decoded and checked; a
  // plain Z_OK means output or input ran out before it.
  if (result != Z_STREAM_END || !ended)
    return false;
  if (produced < static_cast<uLong>(outputSize))
    std::memset(static_cast<Bytef*>(output) + produced, 0, static_cast<size_t>(outputSize) - produced);
  return true;
}

bool InflateClaimedSize(const void* input, size_t inputSize, size_t size, std::vector<uint8_t>& output,
                        size_t& consumed) {
  output.clear();
  consumed = 0;
  if (!input && inputSize > 0)
    return false;

  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    return false;

  // zlib counts in 32 bits: input and output go to it in steps of at most
  // this many bytes.
  constexpr size_t kStepBytes = size_t(1) << 30;
  // The first output holds what a stream of this length usually yields
  // (four times its bytes, at least 64 KiB); after that it doubles each time
  // the stream fills it.  So it never passes the size, nor twice what the
  // stream has made beyond that first step.
  constexpr size_t kFirstBytes = 64 * 1024;
  const size_t usual = inputSize < size / 4 ? std::max(kFirstBytes, inputSize * 4) : size;
  std::vector<uint8_t> out(std::min(size, usual));
  static const Bytef kEmptyIn = 0;
  Bytef emptyOut = 0;
  const auto* in = static_cast<const Bytef*>(input);
  size_t fed = 0;
  size_t produced = 0;
  stream.next_in = const_cast<Bytef*>(&kEmptyIn);
  int result = Z_OK;
  for (;;) {
    if (stream.avail_in == 0 && fed < inputSize) {
      const size_t step = std::min(inputSize - fed, kStepBytes);
      stream.next_in = const_cast<Bytef*>(in + fed);
      stream.avail_in = static_cast<uInt>(step);
      fed += step;
    }
    if (produced == out.size() && out.size() < size)
      out.resize(std::min(size, std::max(out.size() * 2, kFirstBytes)));
    const size_t room = std::min(out.size() - produced, kStepBytes);
    stream.next_out = room > 0 ? out.data() + produced : &emptyOut;
    stream.avail_out = static_cast<uInt>(room);
    result = inflate(&stream, Z_NO_FLUSH);
    produced += room - stream.avail_out;
    // Z_OK is progress; anything else ends the stream: its end, or no
    // progress left (the input ran out, or the output is full at the size
    // while the stream goes on), or damage.
    if (result != Z_OK)
      break;
  }
  const size_t left = stream.avail_in;
  const bool ended = inflateEnd(&stream) == Z_OK;
  if (result != Z_STREAM_END || !ended || produced != size)
    return false;
  consumed = fed - left;
  output = std::move(out);
  return true;
}

}  // namespace nutria
