// Seeds of the per-game store readers, written by the tests' store writer:
// whole files and the damaged shapes the tests use.
#include "fuzz/seeds/registry.h"
#include "scriptlibs/stores/commonsystemdata.h"
#include "scriptlibs/stores/passregister.h"
#include "tests/support/storewriter.h"

namespace {

using storewriter::CRecord;

}  // namespace

TAZRE_FUZZ_SEEDS(passregister) {
  // Short ASCII texts with one text of Shift-JIS bytes, and a set of integers that includes a
  // negative one.
  Add("whole", storewriter::PassRegisterFile({-3, 5, 100}, {"a", "ab", "\x82\xa0"}));
  Add("empty sets", storewriter::PassRegisterFile({}, {}));
  // Built directly with Container: a record whose first integer is -1.
  Add("negative count", storewriter::Container({passregister::kFileTag, 0, CRecord().Int(-1).Int(1).Text("t").Get()}));
  Add("overclaimed body",
      storewriter::Container({passregister::kFileTag, 0, storewriter::PassRegisterBody({1}, {}), 0x7FFFFFF0}));
}

TAZRE_FUZZ_SEEDS(commonsystemdata) {
  // Integer, float and string properties, an integer with an extra argument of 4, and a second
  // property also named i.
  Add("every type",
      storewriter::CommonSystemDataFile({storewriter::IntProperty("i", -5), storewriter::FloatProperty("f", 0.25f),
                                         storewriter::StringProperty("s", "text"), storewriter::IntProperty("b", 1, 4),
                                         storewriter::IntProperty("i", 6)}));
  // The property with 9 as its extra argument sits between two ordinary ones.
  Add("damaged record",
      storewriter::CommonSystemDataFile({storewriter::IntProperty("good", 5), storewriter::IntProperty("bad", 0, 9),
                                         storewriter::IntProperty("after", 6)}));
  Add("overclaimed count",
      storewriter::Container({commonsystemdata::kFileTag, 0, CRecord().Int(1000).Text("a").Int(1).Int(1).Get()}));
}

TAZRE_FUZZ_SEEDS(msgskip) {
  // Two bytes of the program's message count, then the file.
  auto withCount = [](uint16_t messages, const storewriter::Bytes& file) {
    // Writes the message count as two little-endian bytes: 16 gives 10 00 and 7 gives 07 00.
    storewriter::Bytes input{uint8_t(messages), uint8_t(messages >> 8)};
    input.insert(input.end(), file.begin(), file.end());
    return input;
  };
  const storewriter::Bytes file = storewriter::MsgSkipFile({"text", 10, {0x80, 0x40}, -1, {{"k", 1, 2}, {"j", 3, 4}}});
  Add("fits", withCount(16, file));
  // The same file behind a count of 7 in place of 16.
  Add("too small a program", withCount(7, file));
  Add("overclaimed flags", withCount(16, storewriter::MsgSkipFile({"", 100, {0xFF}, -1, {}})));
}

TAZRE_FUZZ_SEEDS(vsfile) {
  Add("every kind",
      storewriter::ValueFile(
          CRecord().Byte(0).Byte(44).Byte(1).Int(-2).Byte(2).Float(2.5f).Byte(3).Text("text").Byte(3).Text("").Get()));
  // Tag 3 followed by raw bytes in place of a written text.
  Add("cut text", storewriter::ValueFile(CRecord().Byte(3).Raw("abc").Get()));
}

TAZRE_FUZZ_SEEDS(backlog) {
  Add("two entries", storewriter::LogListForm({{{"one", "two"}, {{"voice", "v1"}}}, {{""}, {}}}, true, "key"));
  // A hand-written record that starts with the text ADL followed by counts of 1, 2, -5 and -1.
  Add("odd counts",
      CRecord().Text("ADL").Int(1).Int(2).Int(-5).Int(-1).Int(1).Text("last").Int(0).Byte(1).Text("").Get());
}
