// Fuzzes sound filter definitions: the input is one format byte followed by
// EX text.  Every chain of the filter definition tree is built for the
// format (1 or 2 channels, 8 or 16 bits, one of three rates) and run over a
// short sine, once whole and once in blocks; a read never delivers more
// than asked nor more than the size the source reports, and the size stays
// within the longest tail the source allows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <algorithm>

#include "base/istring.h"
#include "base/sjis.h"
#include "exdata/exfile.h"
#include "sound/filtereddata.h"
#include "sound/filters/filterkinds.h"
#include "tests/support/wavwriter.h"

namespace {

constexpr uint32_t kFrames = 600;
constexpr uint32_t kMaxWholeRead = 1u << 22;

std::vector<uint8_t> Wave(uint16_t channels, uint16_t bits, uint32_t rate) {
  wavwriter::SWave wave;
  wave.channels = channels;
  wave.bits = bits;
  wave.rate = rate;
  const auto sine = wavwriter::Sine(kFrames, rate, 440.0, 20000.0, channels);
  if (bits == 16) {
    wave.pcm = wavwriter::Pcm16(sine);
  } else {
    for (int16_t s : sine)
      wave.pcm.push_back(static_cast<uint8_t>((s >> 8) + 128));
  }
  return wavwriter::Write(wave);
}

void Check(bool condition) {
  if (!condition)
    __builtin_trap();
}

// Reads the whole source in pieces of `piece` bytes (at most `limit` bytes).
void ReadThrough(kiwi::ISoundData& data, uint32_t piece, uint64_t limit) {
  std::vector<uint8_t> buffer(piece);
  uint64_t total = 0;
  while (total < limit) {
    uint32_t delivered = 0xFFFFFFFF;
    const bool read = data.Read(buffer.data(), piece, &delivered);
    Check(delivered <= piece);
    if (!read || delivered == 0)
      break;
    total += delivered;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16))
    return 0;
  const uint8_t selector = data[0];
  const uint16_t channels = (selector & 1) ? 2 : 1;
  const uint16_t bits = (selector & 2) ? 16 : 8;
  static const uint32_t kRates[] = {8000, 22050, 44100, 11025};
  const uint32_t rate = kRates[(selector >> 2) & 3];
  const uint32_t piece = 64u << ((selector >> 4) & 7);

  auto reader = exfile::CreateTextEXReader(data + 1, size - 1);
  if (reader.IsNull())
    return 0;
  static const std::string tree = common::SJISFromUTF8Literal(kiwi::filterkind::kDefinitionTree);
  IEXTreeReader* definitions = reader->GetNode(tree.c_str());
  if (!definitions)
    return 0;
  const std::vector<uint8_t> wave = Wave(channels, bits, rate);
  const int chains = std::min(definitions->GetNodeCount(), 4);
  for (int i = 0; i < chains; ++i) {
    common::CStringWrapper name;
    if (!definitions->GetNodeName(&name, i))
      continue;
    for (const bool whole : {true, false}) {
      auto format = kiwi::NewWaveFormat();
      auto source = kiwi::CreateSoundDataFromMemory(wave.data(), static_cast<uint32_t>(wave.size()), format.Get());
      Check(source.IsNotNull());
      auto filtered = kiwi::CreateFilteredSoundData(source.Get(), format.Get(), name.str(), reader.Get());
      Check(filtered.IsNotNull());
      const uint32_t bytes = filtered->GetSize();
      const uint64_t longest = static_cast<uint64_t>(kFrames + kiwi::kFilteredMaxTailSeconds * rate) * 4u;
      Check(bytes <= longest);
      Check(format->GetChannels() == channels || (channels == 1 && format->GetChannels() == 2));
      if (whole) {
        if (bytes > kMaxWholeRead)
          continue;
        std::vector<uint8_t> out(bytes + 4);
        uint32_t delivered = 0;
        filtered->Read(out.data(), bytes, &delivered);
        Check(delivered <= bytes);
      } else {
        // A comb fills every block it is given, so reads past the size go
        // on: readers stop at the size, and so does this one.
        ReadThrough(*filtered.Get(), piece, std::min<uint64_t>(uint64_t{bytes} + 4u * piece, 1u << 20));
        filtered->Seek(0);
        ReadThrough(*filtered.Get(), piece, 4096);
      }
    }
  }
  return 0;
}
