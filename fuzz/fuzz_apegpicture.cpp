// Pictures of every kind, in any order, through the APEG picture decoder.
#include "fuzz/apegfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  apegfuzz::DecodePictures(data, size);
  return 0;
}
