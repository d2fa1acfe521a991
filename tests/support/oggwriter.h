// Encodes Ogg Vorbis files at test time with libvorbisenc, and decodes them
// with vorbisfile alone, for tests, fuzz seeds and the sound library's
// end-to-end game.
#pragma once

#include <cstdint>
#include <vector>

namespace oggwriter {

using Bytes = std::vector<uint8_t>;

// A whole Ogg Vorbis file of the interleaved 16-bit samples; `quality` is
// libvorbisenc's VBR quality (-0.1 to 1).
Bytes Encode(const std::vector<int16_t>& samples, int channels, int rate, float quality = 0.4f);
// The file with its last page's granule position (the length in frames it
// claims) replaced and the page's checksum made good again.
Bytes WithClaimedFrames(Bytes file, int64_t frames);
// What vorbisfile decodes of the file, interleaved 16-bit; empty when it
// cannot open it.
std::vector<int16_t> Decode(const Bytes& file);

}  // namespace oggwriter
