// Arbitrary bytes through the BMP decoder.
#include "fuzz/imagedecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzimage::Run<decodecg::CDecodeBMP>(data, size);
}
