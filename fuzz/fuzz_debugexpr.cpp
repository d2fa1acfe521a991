// Debugger expressions on arbitrary text: compiled, then evaluated as text
// and as a condition against the sample paused machine
// (tests/support/debugmachine.h), whose every kind of variable the names
// can reach.  Evaluation only reads the machine, so one machine serves every
// input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "devtools/debugger/expression.h"
#include "tests/support/debugmachine.h"

namespace {

struct SMachine {
  SMachine() { built = debugmachine::BuildSampleWorld(machine, world); }
  debugmachine::CDebugMachine machine;
  debugmachine::SSampleWorld world;
  bool built = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SMachine* sample = new SMachine();
  if (!sample->built)
    __builtin_trap();
  const std::string text(reinterpret_cast<const char*>(data), size);
  qvanalysis::CompiledExpression expression;
  if (!qvanalysis::CompileExpression(expression, text))
    return 0;
  const qvanalysis::SEvaluationContext context = sample->machine.Context();
  std::string value;
  (void)qvanalysis::EvaluateExpressionToText(expression, value, context);
  (void)qvanalysis::EvaluateExpressionAsCondition(expression, context);
  // Every text of a name's value, as the variable pages show it.
  const qvanalysis::CTokenResult named = qvanalysis::CTokenResult::FromName(text, context);
  (void)named.GetDescription();
  return 0;
}
