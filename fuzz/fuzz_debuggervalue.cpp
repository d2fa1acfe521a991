// The analysis tool's value payload (int32 0, page, element, value text) on
// arbitrary bytes, written into the sample paused machine
// (tests/support/debugmachine.h) through the debugger's page view: any page,
// element and text, of any type the machine holds.
#include <cstddef>
#include <cstdint>

#include "devtools/debugger/model.h"
#include "tests/support/debugmachine.h"

namespace {

struct SMachine {
  SMachine() {
    built = debugmachine::BuildSampleWorld(machine, world);
    const qvanalysis::SEvaluationContext context = machine.Context();
    built = built && model.Attach(context.debug, context.page, context.ainFile);
  }
  debugmachine::CDebugMachine machine;
  debugmachine::SSampleWorld world;
  qvanalysis::CModel model{nullptr};
  bool built = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SMachine* sample = new SMachine();
  if (!sample->built)
    __builtin_trap();
  (void)qvanalysis::ApplyValuePayload(sample->model, data, size);
  return 0;
}
