// A test patch library: "RunPatch" writes what it received into the file
// named by $TAZRE_PATCH_PROBE_OUT and returns 42.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int RunPatch(uintptr_t instance, uintptr_t previous,
                                                               const char* commandLine, intptr_t showMode,
                                                               const char* token) {
  if (const char* out = std::getenv("TAZRE_PATCH_PROBE_OUT")) {
    if (FILE* file = std::fopen(out, "w")) {
      std::fprintf(file, "%lu %lu [%s] %ld %s\n", static_cast<unsigned long>(instance),
                   static_cast<unsigned long>(previous), commandLine, static_cast<long>(showMode), token);
      std::fclose(file);
    }
  }
  return 42;
}
