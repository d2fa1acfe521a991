// Seeds for fuzz_extf: files with every record kind, in both of the
// target's forms (see fuzz/fuzz_extf.cpp).
#include "fuzz/seeds/registry.h"
#include "tests/support/extfwriter.h"

namespace {

using namespace extfwriter;

// Returns one record of each value kind. The array and the tree are each nested two levels deep.
std::vector<SRecord> EveryKind() {
  SColumn key(1, "id", 0, 1);
  SColumn text(3, "text", 1, 0);
  text.stringDefault = "none";
  return {
      {"Int", Int(-5)},
      {"Float", Float(0.25f)},
      {"String", String("text")},
      {"Array", Array({Int(1), String("s"), Array({Float(2.0f)})})},
      {"Table",
       Table({key, text, SColumn(2, "w")}, {{Int(1), String("a"), Float(1.0f)}, {Int(2), String("b"), Float(2.0f)}})},
      {"Tree", Tree(Branch({{"leaf", Leaf(Int(3))}, {"group", Branch({{"deep", Leaf(Array({Int(4)}))}})}}))},
  };
}

// Puts the target's selector byte in front of the body.
fuzzseeds::Bytes Prefixed(uint8_t first, const Bytes& rest) {
  fuzzseeds::Bytes out{first};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace

TAZRE_FUZZ_SEEDS(extf) {
  SFile file;
  file.records = EveryKind();
  Add("whole_file", Prefixed(1, WriteFile(file)));
  // The selector byte is the record count shifted left by one: six records give 6 << 1 = 12. Each
  // single-record seed below leads with 2, which is 1 << 1.
  Add("record_stream", Prefixed(static_cast<uint8_t>(file.records.size() << 1), WriteRecordStream(file.records)));
  for (size_t i = 0; i < file.records.size(); ++i)
    Add("record_" + file.records[i].name, Prefixed(2, WriteRecordStream({file.records[i]})));
  // A default SFile has no records, so this seed is a file with an empty record list.
  SFile empty;
  Add("empty_file", Prefixed(1, WriteFile(empty)));
}
