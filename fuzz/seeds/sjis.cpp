// Seeds for fuzz_sjis: Shift-JIS and UTF-8 texts, valid and broken.
#include <string>

#include "base/sjis.h"
#include "fuzz/seeds/registry.h"

namespace {

// Copies the characters byte for byte into a seed.
fuzzseeds::Bytes ToBytes(const std::string& s) { return fuzzseeds::Bytes(s.begin(), s.end()); }

}  // namespace

TAZRE_FUZZ_SEEDS(sjis) {
  const std::string utf8 = "『テスト』は、\n既に起動しています ｱｲｳ ΩЯ § ≒ ⅰ ～";
  std::string sjis;
  // UTF8ToSJIS fills sjis from the UTF-8 text, so the same text is seeded in both encodings.
  common::UTF8ToSJIS(sjis, utf8);
  Add("sjis_text", ToBytes(sjis));
  Add("utf8_text", ToBytes(utf8));
  Add("ascii", ToBytes("Hello, world\t~"));
  Add("lone_lead", ToBytes(std::string("abc\x82", 4)));
  Add("excluded_codes", ToBytes(std::string("\x87\x90\xFA\x4A\xED\x40\xF0\x40", 8)));
  Add("utf8_broken", ToBytes(std::string("\xC2\xA2\xF0\x9F\x98\x80\xE3\x81", 8)));
  // The explicit length keeps the bytes after the embedded zero, which the char-pointer
  // constructor would drop.
  Add("embedded_zero", ToBytes(std::string("\x82\xA0\0\x82\xA0", 5)));
}
