// Linked into every fuzz target: the run works under a private home
// (tests/support/testhome.h), made before the first input and removed when
// the run ends, so nothing a target writes lands in the real home.
#include "tests/support/testhome.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static testsupport::CTestHome home;
  return 0;
}
