// tazrerun: runs one game from the folder that holds its "TazreStart.ini".
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::printf("tazrerun: game runtime (the main system is not built yet; nothing to run)\n");
  return 0;
}
