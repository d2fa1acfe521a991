// Child process for the interrupted-save test: writes save files in the
// save-file container, one generation after another, under one name.
//
//   tazre_helper_saves_crash <save folder (host path)> <name>
//
// Each generation's body is 2 MiB of bytes from a generator seeded with the
// generation number, which is also the body's first word, so a reader can
// check that a body is whole.  "saved N" goes to standard output after each
// completed write; the process runs until it is killed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/globals/globals.h"
#include "tests/support/savewriter.h"
#include "vm/save/savefileaccess.h"

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  std::string folder;
  if (!filesystem::FromNativePath(argv[1], folder))
    return 3;
  globals::SaveFolder() = folder + "\\";
  qeb43vm::CSaveFileAccess access;
  for (int32_t generation = 1;; ++generation) {
    const std::vector<uint8_t> body = savewriter::CrashTestBody(generation);
    if (!access.WriteBody(argv[2], body.data(), int32_t(body.size())))
      return 4;
    std::printf("saved %d\n", generation);
    std::fflush(stdout);
  }
}
