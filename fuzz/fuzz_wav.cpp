// Fuzzes the WAV reader: the input is a whole file image.  It is opened from
// memory and from a file; whatever opens hands out no more than the data it
// holds, both ways read the same bytes, seeks stay inside the data, and the
// loop points of the file come out of the same input without a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/wavdata.h"
#include "tests/support/tempfolder.h"

namespace {

struct SFixture {
  testsupport::CTempSaveFolder folder;
};

// Every byte the data hands out, read in pieces of `piece`.
std::vector<uint8_t> ReadAll(kiwi::ISoundData& data, uint32_t piece) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> buffer(piece);
  for (;;) {
    uint32_t delivered = 0xFFFFFFFF;
    const bool read = data.Read(buffer.data(), piece, &delivered);
    if (delivered > piece || (!read && delivered != 0))
      __builtin_trap();
    if (!read || delivered == 0)
      break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + delivered);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SFixture fixture;
  if (size > (1u << 20))
    return 0;
  fixture.folder.Put("fuzz.wav", std::vector<uint8_t>(data, data + size));
  const std::string path = fixture.folder.EnginePath() + "\\fuzz.wav";

  auto memory = common::AdoptInterface(new kiwi::CSoundDataWav());
  auto file = common::AdoptInterface(new kiwi::CSoundDataWav());
  const bool memoryOpen = memory->OpenMemory(data, static_cast<uint32_t>(size));
  const bool fileOpen = file->Open(path.c_str(), 0, kiwi::ISoundData::kToEnd);
  if (memoryOpen != fileOpen)
    __builtin_trap();
  if (memoryOpen) {
    if (memory->GetSize() > size || memory->GetSize() != file->GetSize())
      __builtin_trap();
    auto format = kiwi::NewWaveFormat();
    if (!memory->GetFormat(format.Get()))
      __builtin_trap();
    const std::vector<uint8_t> a = ReadAll(*memory.Get(), 4096);
    const std::vector<uint8_t> b = ReadAll(*file.Get(), 1000);
    if (a != b || a.size() != memory->GetSize())
      __builtin_trap();
    const uint32_t middle = memory->GetSize() / 2;
    if (memory->Seek(middle) != (middle < memory->GetSize()) || memory->Seek(memory->GetSize()))
      __builtin_trap();
  }
  int32_t start = 0;
  int32_t end = 0;
  kiwi::ReadLoopPoints(path, start, end);
  return 0;
}
