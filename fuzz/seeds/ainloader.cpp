// Seeds of the compiled program loader: sound programs from the writer and
// the assembler, as bodies (mode 0) and as whole files (mode 1).
#include "fuzz/seeds/registry.h"
#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"

namespace {

// Puts the mode byte the loader target reads first in front of the bytes: 0 for a body, 1 for a
// whole file. For example, mode 1 with bytes {A, B} gives {1, A, B}.
fuzzseeds::Bytes WithMode(uint8_t mode, const ainwriter::Bytes& bytes) {
  fuzzseeds::Bytes out{mode};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// Each pair is a label and its assembler source: a bare program and one that uses every kind of
// table.
const char* const kPrograms[][2] = {
    {"minimal", "main Main\nfunc Main void\n Return\nend\n"},
    {"tables", R"(
gameversion 3
main Main
enum Mode
group UI
global int counter group UI
global ref Mode selected
struct Point
  member int x 3
  member float y 1.5
  member string name "p"
  member array<int> values
  constructor Main
end
delegate Handler bool
  arg int code
  arg ref float scale
end
library system
  function Exit void int
  function Name string ref int array<string>
end
switch Numbers int default Done
  case 1 Done
end
switch Words string
  case "yes" Done
end
func Main void
  arg ref int out
  arg int? maybe
  arg float& wrapped
  local Point p
  Push 1
  JumpIfZero Done
  Message "hello"
  NewString "yes"
  CallHll system Exit 0
  NewStruct Point -1
  Switch Numbers
  StringSwitch Words
Done:
  Return
end
)"},
};

}  // namespace

// "empty_body" is added in any case. A source that fails to assemble is skipped and its error
// dropped. Each source that assembles gives two seeds, label plus "_body" and label plus "_file".
TAZRE_FUZZ_SEEDS(ainloader) {
  Add("empty_body", WithMode(0, {}));
  for (const auto& [label, source] : kPrograms) {
    ainwriter::SProgram program;
    std::string error;
    if (!ainassembler::Assemble(source, program, error))
      continue;
    Add(std::string(label) + "_body", WithMode(0, ainwriter::WriteBody(program).Data()));
    Add(std::string(label) + "_file", WithMode(1, ainwriter::WriteFile(program)));
  }
}
