// Seeds for fuzz_wav, fuzz_ogg and fuzz_volumesav, from the test writers
// and the Ogg Vorbis encoder.
#include "fuzz/seeds/registry.h"
#include "sound/soundvolume.h"
#include "tests/support/oggwriter.h"
#include "tests/support/wavwriter.h"

TAZRE_FUZZ_SEEDS(wav) {
  wavwriter::SWave plain;
  plain.pcm = wavwriter::Pcm16(wavwriter::Ramp(64, 2, -1000, 31));
  Add("stereo16", wavwriter::Write(plain));
  wavwriter::SWave looped = plain;
  // One loop from 4 to 60, plus a 7-byte LIST chunk, an odd size, placed before the data.
  looped.loop = {{4, 60}};
  looped.beforeData = {{"LIST", wavwriter::Bytes(7, 'i')}};
  Add("smpl_and_odd_chunk", wavwriter::Write(looped));
  wavwriter::SWave mono8;
  mono8.channels = 1;
  mono8.bits = 8;
  mono8.rate = 22050;
  mono8.pcm = wavwriter::Pcm8({0, 64, 128, 192, 255});
  // The data chunk is written ahead of the format chunk.
  mono8.dataBeforeFormat = true;
  Add("mono8_data_first", wavwriter::Write(mono8));
  wavwriter::SWave cut = plain;
  // The claimed data size is far larger than the bytes that follow it.
  cut.claimedDataSize = 0xFFFFFFF0u;
  Add("claims_more", wavwriter::Write(cut));
  wavwriter::SWave wide = plain;
  // A PCM format body is usually 16 bytes; 18 adds the extension size field of the WAV format.
  wide.formatBodySize = 18;
  Add("fmt18", wavwriter::Write(wide));
}

TAZRE_FUZZ_SEEDS(volumesav) {
  Add("four_groups", kiwi::WriteVolumeFile({{100, false}, {40, true}, {0, false}, {75, false}}));
  Add("none", kiwi::WriteVolumeFile({}));
  // This seed and the two after it are hand-written bytes, not output of WriteVolumeFile.
  Add("one_byte", {0});
  Add("cut_record", {0, 2, 50, 0, 0, 60});
  Add("loud", {0, 1, 250, 7, 0});
}

TAZRE_FUZZ_SEEDS(ogg) {
  Add("stereo44100", oggwriter::Encode(wavwriter::Sine(4410, 44100, 440.0, 9000.0, 2), 2, 44100));
  Add("mono22050", oggwriter::Encode(wavwriter::Sine(2205, 22050, 300.0, 9000.0, 1), 1, 22050, 0.0f));
  // A small file whose last page claims far more than its bytes can hold.
  Add("claimsmore", oggwriter::WithClaimedFrames(
                        oggwriter::Encode(wavwriter::Sine(2205, 44100, 440.0, 9000.0, 1), 1, 44100), 60000000));
  oggwriter::Bytes cut = oggwriter::Encode(wavwriter::Sine(8820, 44100, 500.0, 9000.0, 1), 1, 44100);
  // Keeps the first two thirds of the encoded file, so 3000 bytes would become 2000.
  cut.resize(cut.size() * 2 / 3);
  Add("cut", cut);
}
