// Walks every query of a scenario function the way the "ADVEngine" library
// does, with a few named constants known (no machine: globals name nothing).
#pragma once

#include <string>

#include "scriptlibs/scenario/functionsyntax.h"
#include "tests/support/fakeconstants.h"

namespace scenariofuzz {

// Built once on first use and kept for the whole run, so every argument query gets the same
// object. Named arguments resolve "k" to 7, "f" to 2.5, "b" to true and "s" to "text"; any other
// name stays unknown.
inline testsupport::CFakeConstants& Constants() {
  static testsupport::CFakeConstants* constants = [] {
    auto* made = new testsupport::CFakeConstants;
    made->ints["k"] = 7;
    made->floats["f"] = 2.5f;
    made->bools["b"] = true;
    made->strings["s"] = "text";
    return made;
  }();
  return *constants;
}

// Every result is thrown away, since only a fault matters. The line loop runs from -1 to count
// inclusive, and the argument loop runs from -1 to 3. So each query also meets an index one before
// the first line and one past the last.
inline void WalkFunction(advengine::CFunctionSyntax& function) {
  (void)function.HasLowercaseIf();
  (void)function.GetDefine("k");
  const int32_t count = function.GetLineCount();
  for (int32_t line = -1; line <= count; ++line) {
    (void)function.GetKind(line);
    (void)function.GetText(line);
    (void)function.GetLine(line);
    (void)function.GetColumn(line);
    (void)function.GetCallName(line);
    (void)function.GetMessage(line);
    (void)function.GetIfFunctionName(line);
    (void)function.GetIfArgument(line);
    (void)function.GetIfValue(line);
    (void)function.IsLowercaseIf(line);
    for (int32_t argument = -1; argument < 4; ++argument) {
      (void)function.IsArgumentGiven(line, argument, &Constants());
      // The outputs are fresh for each argument, so a value left by one query never becomes the
      // starting value of the next.
      int32_t n = 0;
      float f = 0;
      bool b = false;
      std::string s;
      (void)function.GetArgInt(line, argument, &Constants(), n);
      (void)function.GetArgFloat(line, argument, &Constants(), f);
      (void)function.GetArgBool(line, argument, &Constants(), b);
      (void)function.GetArgString(line, argument, &Constants(), s);
    }
  }
}

}  // namespace scenariofuzz
