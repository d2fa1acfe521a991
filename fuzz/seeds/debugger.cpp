// Seeds for fuzz_breakpointfile and fuzz_debuggervalue: breakpoint files as
// the debugger writes them, with the tolerant reader's odd lines, and value
// payloads for the sample machine's globals of each kind.
#include <string>

#include "devtools/debugger/breakpoint.h"
#include "fuzz/seeds/registry.h"
#include "tests/support/debugawriter.h"

namespace {

fuzzseeds::Bytes FromText(const std::string& text) { return fuzzseeds::Bytes(text.begin(), text.end()); }

}  // namespace

TAZRE_FUZZ_SEEDS(breakpointfile) {
  Add("written", FromText(qvanalysis::WriteBreakPointText(
                     {{"main.jaf", 11, true, "x > 2", 1}, {"sub\\other.jaf", 0, false, "", 2}})));
  Add("empty number lines", FromText("main.jaf\r\n\r\n12\r\n1\r\n\r\n0\r\n"));
  Add("letters in a number", FromText("main.jaf\r\nx\r\n3\r\n1\r\n\r\n0\r\n"));
  Add("lf only, cut", FromText("a.jaf\n5\n2\ncount == 3\n2\nb.jaf\n7"));
}

TAZRE_FUZZ_SEEDS(debuggervalue) {
  // The sample machine's global page is page 0; its globals score (0),
  // title (1), ratio (3), flag (4), mode (18).
  const struct {
    const char* label;
    int32_t element;
    const char* text;
  } values[] = {{"int", 0, "42"}, {"string", 1, "Hello"}, {"float", 3, "2.25"}, {"bool", 4, "2"}, {"enum", 18, "-1"}};
  for (const auto& value : values)
    Add(value.label, debugawriter::CBytes().Int32(0).Int32(0).Int32(value.element).CString(value.text).Data());
  Add("another tag", debugawriter::CBytes().Int32(1).Int32(0).Int32(0).CString("1").Data());
}
