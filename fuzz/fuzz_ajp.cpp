// Arbitrary bytes through the AJP decoder.
#include "fuzz/imagedecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzimage::Run<decodecg::CDecodeAJP>(data, size);
}
