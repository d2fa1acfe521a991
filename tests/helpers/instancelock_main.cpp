// Test helper: takes the single-instance lock of a name and reports.
//   tazre_helper_instancelock <name>        try once, exit
//   tazre_helper_instancelock <name> hold   when taken, hold until stdin closes
// Prints "acquired", "held" or "failed" on one line; exit code 0, 1 or 2.
#include <cstdio>
#include <cstring>
#include <string>

#include "system/hostapi/singleinstance.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <name> [hold]\n", argv[0]);
    return 2;
  }
  win32only::CDualBoot boot;
  if (!boot.Create(argv[1])) {
    const bool held = boot.IsHeldElsewhere();
    std::printf("%s\n", held ? "held" : "failed");
    return held ? 1 : 2;
  }
  std::printf("acquired\n");
  std::fflush(stdout);
  if (argc > 2 && std::strcmp(argv[2], "hold") == 0) {
    while (std::getchar() != EOF) {}
  }
  return 0;
}
