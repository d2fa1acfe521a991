// Seeds for fuzz_debugexpr: expressions over every grammar form and every
// kind of variable of the sample machine.
#include <string>

#include "fuzz/seeds/registry.h"

TAZRE_FUZZ_SEEDS(debugexpr) {
  // The first nine texts use only literals, casts and operators. The rest refer to names, members,
  // array indexes and pointer comparisons.
  const char* const texts[] = {
      "0x1F + 0b101 * 12 - 1.25",
      "'A' + '\\n' + '\\''",
      "\"a\\tb\" + \"c\" == \"a\\tbc\"",
      "\"%d items\" % 3 + string 1.5",
      "!!-1 && ~0 || bool 2",
      "int 2.9 + float 2 - int -2.9",
      "1 << 33 >> 1 & 7 | 8 ^ 3",
      "0 ? 1 : 0 ? 2 : 3",
      "(1 + (2 * (3 - -4)))",
      "level > 10 ? title : player.name",
      "origin.x * origin.y",
      "values[values[2]] + points[1].x",
      "root.c.c.c.c",
      "pointer === NULL || dangling !== NULL",
      "handler",
      "maybe",
      "alias + mode",
      "score % 7 / 2",
  };
  // The labels run from expression0 to expression17, one per text in order. Each seed is the
  // text's bytes with no terminating NUL.
  int index = 0;
  for (const char* text : texts) {
    const std::string seed(text);
    Add("expression" + std::to_string(index++), fuzzseeds::Bytes(seed.begin(), seed.end()));
  }
}
