// STAND-INS for subsystems that are not built yet (see standins.h).  Every
// component has landed; what is left is the tests' failing-start hook.
#include "system/standins/standins.h"

namespace mainsystem::standins {
namespace {

std::string& FailingStep() {
  static std::string name;
  return name;
}

}  // namespace

void SetFailingStep(const std::string& name) { FailingStep() = name; }

bool StepFailsForTest(const std::string& name) { return !name.empty() && FailingStep() == name; }

}  // namespace mainsystem::standins
