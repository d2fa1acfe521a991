// Probing for a GL context.
#include "tests/support/glcontext.h"

#include <cstdlib>

#include "platform/gfx/device.h"

namespace testsupport {

bool CanMakeGLContext(std::string& reason) {
  // The probe runs once per process. The static keeps its answer, so later calls neither reset the
  // variables nor make another device.
  static const bool made = [] {
    // Overwrite 1 replaces any value the environment already holds.
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    platform::gfx::CDevice* device = nullptr;
    platform::gfx::CContext* context = nullptr;
    if (!platform::gfx::CDevice::Create(nullptr, &device, &context))
      return false;
    context->Release();
    device->Release();
    return true;
  }();
  if (!made)
    reason = "neither EGL surfaceless nor any other GL 3.3 core context could be made";
  return made;
}

bool MayTestsSkipWithoutGL() {
  // Only exactly "1" allows a skip; "yes" or "0" do not.
  const char* allowed = std::getenv("TAZRE_ALLOW_GL_SKIP");
  return allowed != nullptr && std::string(allowed) == "1";
}

}  // namespace testsupport
