// Child process for the interrupted-write test: writes a file through
// filesystem::CFile in many chunks.
//
//   tazre_helper_atomicwrite <path> <chunks> <chunk size> stall|complete
//                            [<game folder> <save folder> [own]]
//
// "stall" prints "half" on standard output after half of the chunks and then
// waits to be killed; "complete" writes every chunk and closes the file.
// With the two folders (host paths) the file is written as a script's file
// is, confined to them (and noted as running when it lies outside the save
// folder the start walks), or with "own" as the engine writes its own files
// (noted the same way).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/globals/globals.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7 && argc != 8)
    return 2;
  const std::string path = argv[1];
  const long chunks = std::strtol(argv[2], nullptr, 10);
  const long chunkSize = std::strtol(argv[3], nullptr, 10);
  const bool stall = std::string(argv[4]) == "stall";
  if (chunks <= 0 || chunkSize <= 0)
    return 2;

  filesystem::CFile file;
  if (argc >= 7) {
    std::string saveFolder;
    if (!filesystem::FromNativePath(argv[5], globals::GameFolder()) || !filesystem::FromNativePath(argv[6], saveFolder))
      return 2;
    globals::SaveFolder() = saveFolder + "\\";
    const bool own = argc == 8 && std::string(argv[7]) == "own";
    std::string enginePath;
    if (!filesystem::FromNativePath(path, enginePath) ||
        !(own ? file.OpenWrite(enginePath) : file.OpenConfinedWrite(enginePath)))
      return 3;
  } else if (!file.OpenWrite(path)) {
    return 3;
  }
  std::vector<char> chunk(static_cast<size_t>(chunkSize), 'N');
  for (long i = 0; i < chunks; ++i) {
    if (!file.Write(chunk.data(), static_cast<uint32_t>(chunk.size())))
      return 4;
    if (stall && i + 1 == chunks / 2) {
      std::printf("half\n");
      std::fflush(stdout);
      for (;;)
        pause();
    }
  }
  return file.Close() ? 0 : 5;
}
