// A stand-in external program for tests: writes its arguments (after the
// program name), one per line, to the file named by TAZRE_RECORD_ARGS_OUT.
// The file appears whole: it is written beside its place and renamed.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("TAZRE_RECORD_ARGS_OUT");
  if (!out || !*out)
    return 2;
  const std::string temporary = std::string(out) + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file)
    return 1;
  for (int i = 1; i < argc; ++i)
    std::fprintf(file, "%s\n", argv[i]);
  if (std::fclose(file) != 0)
    return 1;
  return std::rename(temporary.c_str(), out) == 0 ? 0 : 1;
}
