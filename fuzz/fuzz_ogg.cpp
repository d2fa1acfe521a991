// Fuzzes the Ogg Vorbis source: the input is a whole file image.  Whatever
// opens reads to its stated size without delivering more than asked, seeks
// anywhere and reads again; and it loads as a whole sound into a buffer of
// the null device, which is filled as it decodes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "sound/oggdata.h"
#include "sound/wholebuffer.h"

namespace {

constexpr uint32_t kMaxReadBytes = 4u << 20;  // enough of a stream: a lying length is not decoded for ever

// A whole-sound load of the file and its fill, waited for by Unload.
void LoadWhole(const uint8_t* data, size_t size) {
  auto ogg = common::AdoptInterface(new kiwi::CSoundDataOgg());
  if (!ogg->OpenMemory(data, static_cast<uint32_t>(size)) || ogg->GetSize() > kMaxReadBytes)
    return;
  auto format = kiwi::NewWaveFormat();
  ogg->GetFormat(format.Get());
  static platform::audio::CNullAudioOutput output;
  kiwi::SBufferContext context;
  context.mixer = output.Mixer();
  auto buffer = common::AdoptInterface(new kiwi::CDirectSoundBuffer(context));
  if (buffer->Load(ogg.Get(), format.Get()))
    output.Pull(64);
  buffer->Unload();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  auto ogg = common::AdoptInterface(new kiwi::CSoundDataOgg());
  if (!ogg->OpenMemory(data, static_cast<uint32_t>(size)))
    return 0;
  auto format = kiwi::NewWaveFormat();
  ogg->GetFormat(format.Get());
  std::vector<uint8_t> buffer(4096);
  uint32_t total = 0;
  while (total < kMaxReadBytes) {
    uint32_t delivered = 0xFFFFFFFF;
    const bool read = ogg->Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &delivered);
    if (delivered > buffer.size() || (!read && delivered != 0))
      __builtin_trap();
    if (!read)
      break;
    total += delivered;
  }
  if (total < kMaxReadBytes && total != ogg->GetSize())
    __builtin_trap();
  const uint32_t middle = ogg->GetSize() / 3;
  if (!ogg->Seek(middle) || static_cast<uint32_t>(ogg->GetPosition()) != middle)
    __builtin_trap();
  uint32_t delivered = 0;
  ogg->Read(buffer.data(), 1000, &delivered);
  if (delivered > 1000)
    __builtin_trap();
  LoadWhole(data, size);
  return 0;
}
