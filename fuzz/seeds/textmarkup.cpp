// Seeds of the markup fuzz target: a flags byte, an origin mode byte, then
// marked-up Shift-JIS text.
#include <string>

#include "fuzz/seeds/registry.h"

namespace {

fuzzseeds::Bytes Input(uint8_t flags, uint8_t originMode, const std::string& text) {
  fuzzseeds::Bytes input{flags, originMode};
  input.insert(input.end(), text.begin(), text.end());
  return input;
}

}  // namespace

TAZRE_FUZZ_SEEDS(textmarkup) {
  // 中上, 右下, マ (trail byte 0x7D), the dash.
  const std::string centreTop = "\x92\x86\x8F\xE3";
  const std::string bottomRight = "\x89\x45\x89\xBA";
  const std::string ma = "\x83\x7D";
  const std::string dash = "\x81\x5C";
  Add("plain", Input(0, 1, "ab\ncd\n\nef"));
  Add("tags", Input(1 | (10 << 3), 7,
                    "${pos " + centreTop + "}${font size=24 r=255 g=0 b=0}${ruby text=\"a b\" size=8}xy${/ruby}"
                    "${/font}${time 30}zz${/time}${/pos}\nq"));
  Add("dashes", Input(1, 5, "a" + dash + dash + dash + "b" + dash + "${font leading=3 tracking=2}" + dash + dash));
  Add("show newline", Input(3, 9, "a\n${pos " + bottomRight + "}b\r\nc"));
  Add("unclosed", Input(1, 1, "ab${font size=3" + ma + "\"}\" x"));
  Add("nesting", Input(1, 2, "${font size=9}${font size=10}${pos 5}${/font}a${/font}${/pos}${/pos}${/time}${/ruby}b"));
  Add("tags off", Input(4, 1, "${font size=30}A" + ma));
}
