// Arbitrary bytes through the JPEG decoder.
#include "fuzz/imagedecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzimage::Run<decodecg::CDecodeJPEG>(data, size);
}
