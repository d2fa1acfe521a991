// Fuzzes the scenario text: the tokeniser to the end of the input (every
// read must move on), the function list, and for the first functions the
// load of their defines and bodies, the statement analysis and every query.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/scenariofuzz.h"
#include "scriptlibs/scenario/token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  advengine::CTokenAnalyser tokens(text.data(), text.data() + text.size());
  size_t reads = 0;
  while (tokens.Next().kind != advengine::kTokenEnd) {
    if (++reads > size)
      __builtin_trap();  // a read that did not advance
  }
  const std::vector<std::string> names = advengine::CFunctionSyntax::ListFunctionsInText(text);
  for (size_t i = 0; i < names.size() && i < 4; ++i) {
    advengine::CFunctionSyntax function;
    if (!function.LoadFromText(text, names[i]))
      continue;
    advengine::CToken stop;
    std::string error;
    (void)function.Analyse(stop, error);
    scenariofuzz::WalkFunction(function);
  }
  return 0;
}
