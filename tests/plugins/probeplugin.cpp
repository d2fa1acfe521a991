// A test plug-in library: records the component supplier it was handed and
// how often, so a test can compare them with the main system's.
#include <cstdint>

class IComponentSupplier;

namespace {
IComponentSupplier* g_supplier = nullptr;
int g_calls = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void SetComponentSupplier(IComponentSupplier* supplier) {
  g_supplier = supplier;
  ++g_calls;
}

__attribute__((visibility("default"))) IComponentSupplier* ProbeSupplier() { return g_supplier; }
__attribute__((visibility("default"))) int ProbeCalls() { return g_calls; }

}  // extern "C"
