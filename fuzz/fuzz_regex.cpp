// Regular expressions with an arbitrary pattern, text and replacement
// format: every operation must end (the step budget stops runaway
// backtracking) and never read outside the text.
//
// Input: pattern, a zero byte, text, a zero byte, format (missing parts are
// empty).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/globals/globals.h"
#include "scriptlibs/system/sjisregex.h"

namespace {

std::string_view NextPart(std::string_view& rest) {
  const size_t zero = rest.find('\0');
  const std::string_view part = rest.substr(0, zero);
  rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  globals::ConsoleMode() = true;
  globals::DebugToStdout() = false;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view pattern = NextPart(rest);
  const std::string_view text = NextPart(rest);
  const std::string_view format = NextPart(rest);

  std::vector<std::string> groups;
  (void)sjistext::RegexSearch(text, pattern, false, &groups);
  (void)sjistext::RegexSearch(text, pattern, true, &groups);
  (void)sjistext::RegexSearchAll(text, pattern, groups);
  std::string replaced;
  (void)sjistext::RegexReplace(text, pattern, format, replaced);
  return 0;
}
