// ainasm: assembles a program text into a compiled program file.
//   ainasm <source.txt> [output, default code.ain]
//   ainasm <source.txt>... -o <output>
// Several sources are assembled as one text, in the order given (for
// example generated library declarations, then the program).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  const char* output = "code.ain";
  if (argc >= 4 && std::string(argv[argc - 2]) == "-o") {
    inputs.assign(argv + 1, argv + argc - 2);
    output = argv[argc - 1];
  } else if (argc == 2 || argc == 3) {
    inputs.push_back(argv[1]);
    if (argc == 3)
      output = argv[2];
  } else {
    std::fprintf(stderr, "usage: ainasm <source> [output (default code.ain)] | ainasm <source>... -o <output>\n");
    return 2;
  }
  // The sources joined, and where each one's lines begin, so that a message
  // names the file and its own line.
  std::string text;
  std::vector<std::pair<int, std::string>> starts;  // first joined line, file
  int lines = 0;
  for (const std::string& name : inputs) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "ainasm: cannot read %s\n", name.c_str());
      return 1;
    }
    std::stringstream source;
    source << in.rdbuf();
    std::string part = source.str();
    if (!part.empty() && part.back() != '\n')
      part += '\n';
    starts.emplace_back(lines + 1, name);
    lines += int(std::count(part.begin(), part.end(), '\n'));
    text += part;
  }
  ainwriter::SProgram program;
  std::string error;
  if (!ainassembler::Assemble(text, program, error)) {
    // "line N: ..." -> "file:M: ..." with M the line of that file.
    const int line = std::atoi(error.c_str() + 5);
    size_t which = 0;
    while (which + 1 < starts.size() && starts[which + 1].first <= line)
      ++which;
    const size_t colon = error.find(':');
    std::fprintf(stderr, "%s:%d:%s\n", starts[which].second.c_str(), line - starts[which].first + 1,
                 colon == std::string::npos ? error.c_str() : error.c_str() + colon + 1);
    return 1;
  }
  const ainwriter::Bytes file = ainwriter::WriteFile(program);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "ainasm: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
