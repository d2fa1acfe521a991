// Linked into every fuzz target: the run works under a private home
// (tests/support/testhome.h), made before the first input and removed when
// the run ends, so nothing a target writes lands in the real home.  The
// parts engine's kind folders hand their rows to core first, as the
// engine's start does.
#include "parts/scriptlib/partskinds.h"
#include "tests/support/testhome.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static testsupport::CTestHome home;
  partsengine::StartPartsKinds();
  return 0;
}
