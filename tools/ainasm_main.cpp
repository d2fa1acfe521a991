// ainasm: assembles a program text into a compiled program file.
//   ainasm <source.txt> [output, default code.ain]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: ainasm <source> [output (default code.ain)]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "ainasm: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream source;
  source << in.rdbuf();
  ainwriter::SProgram program;
  std::string error;
  if (!ainassembler::Assemble(source.str(), program, error)) {
    std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str() + 4);  // "line N: ..." -> "file: N: ..."
    return 1;
  }
  const ainwriter::Bytes file = ainwriter::WriteFile(program);
  const char* output = argc == 3 ? argv[2] : "code.ain";
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "ainasm: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
