// Seeds for fuzz_regex: pattern, zero byte, text, zero byte, format.
#include <string>

#include "base/sjis.h"
#include "fuzz/seeds/registry.h"

namespace {

fuzzseeds::Bytes Input(const std::string& pattern, const std::string& text, const std::string& format) {
  // Appending the char '\0' puts a real zero byte in the string, so both separators stay in the
  // seed.
  const std::string joined = pattern + '\0' + text + '\0' + format;
  return fuzzseeds::Bytes(joined.begin(), joined.end());
}

}  // namespace

TAZRE_FUZZ_SEEDS(regex) {
  Add("groups", Input("(\\w+)=(\\d+)?", "key=12 other=", "<$2:$1>"));
  Add("empty_matches", Input("a*|b", "baab", "[$&]"));
  Add("classes", Input("[^\\s\\d]+\\S*[\\]\\-]", "ab 12 c-d]", "$`|$'"));
  Add("lookaround", Input("(?<=x)y(?!z)|\\bq\\B", "xyz xy qq", "$$"));
  Add("escapes", Input("\\u3042\\x41\\v\\q[\\b]\\cJ",
                       "\xE3"
                       "A\x0B"
                       "q\b\n",
                       "$01$99"));
  Add("backreference", Input("(a)?(b)\\1\\2\\k<n>(?<n>c)", "abbc", "$10"));
  Add("japanese", Input(SJIS("(あ|い)+[ア-ン]{2,}．?"), SJIS("ああいアイウ．"), SJIS("「$1」")));
  Add("odd_bytes", Input("\x80.\xA0|\x85\x40+", "\x80x\xA0\x85\x40\x85\x40\xFD\x82", "\xFF$&"));
  // A nested alternation over 30 'a's that fails at the final '!', which makes a backtracking
  // matcher try a great many splits.
  Add("runaway", Input("^(a|aa)+$", std::string(30, 'a') + "!", "x"));
  // The first group is never closed, and the pattern holds a reversed range, a reversed repeat
  // count and a lookbehind of varying length.
  Add("errors", Input("((a)|[b-a]|x{3,1}|(?<=a+)", "a", ""));
}
