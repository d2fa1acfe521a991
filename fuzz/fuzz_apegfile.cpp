// Whole APEG files: opened from a file in the private home, every picture
// decoded (with a seek half-way, for everything from an index entry, for a
// play or for a reset, as the input's last byte says, which reads the chunk
// heads up to the picture first) and packed into a buffer of exactly the
// movie's size, as the player packs into a surface of that size; the
// picture a reset there would show is looked up as a pause does, from the
// heads read and reading them, and the place a seek would start from.  Movies larger than
// 256 x 256 are opened but not decoded, to keep runs fast.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "movie/apegdecoder.h"
#include "movie/framebuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/fuzz_apegfile.apg";
  }();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  apeg::CApegDecoder decoder;
  if (!decoder.Open(path))
    return 0;
  const apeg::CApegHeader& header = decoder.GetHeader();
  if (header.width > 256 || header.height > 256)
    return 0;
  std::vector<uint8_t> surface(size_t(header.width) * header.height * 4);
  apeg::CFrameBuffer frames[4];
  for (int n = 0; n < 64; ++n) {
    if (n == 8 && !header.index.empty()) {
      const uint8_t last = size > 0 ? data[size - 1] : 0;
      const uint32_t time = last * 4u;
      const uint32_t seek = header.GetSeekOffsetAtOrAfter(time);
      decoder.SetPendingSeek(seek, apeg::EReach(last % 3), time);
      uint32_t reset = 0;
      decoder.FindResetPicture(time + 40, reset);
      decoder.KnownResetPicture(time, reset);
      decoder.StartAtOrBefore(time);
    }
    apeg::CFrameBuffer* frame = nullptr;
    for (apeg::CFrameBuffer& candidate : frames)
      if (!candidate.IsReference())
        frame = &candidate;
    if (!frame)
      __builtin_trap();
    frame->Reset(header.width, header.height);
    uint32_t time = 0;
    if (!decoder.DecodeNextPicture(*frame, time))
      break;
    frame->PackToSurface(surface.data(), int32_t(header.width) * 4, int32_t(header.width), int32_t(header.height));
  }
  return 0;
}
