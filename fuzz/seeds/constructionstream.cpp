// Seeds of the construction sprite's save stream: every kind in the layout
// of every version, programs of ordinary steps, and damaged counts.
#include <string>

#include "fuzz/seeds/registry.h"
#include "parts/construction/constructionstream.h"
#include "tests/support/constructionstreamwriter.h"

namespace {

// The version byte of fuzz_constructionstream (34 + byte % 12), then the stream.
fuzzseeds::Bytes Input(int32_t version, const fuzzseeds::Bytes& stream) {
  fuzzseeds::Bytes input{static_cast<uint8_t>(version - 34)};
  input.insert(input.end(), stream.begin(), stream.end());
  return input;
}

}  // namespace

TAZRE_FUZZ_SEEDS(constructionstream) {
  using namespace constructionstreamwriter;
  const int32_t area[4] = {1, 2, 30, 40};
  const partsengine::CConstructionProcessList every = EveryKind();
  for (int32_t version = 34; version <= 45; ++version)
    Add("every kind " + std::to_string(version), Input(version, WriteConstructionStream(every, area, version)));
  for (int32_t kind = 0; kind < 128; kind += 9) {
    partsengine::CConstructionProcessList one;
    one.Append(every.At(kind));
    Add("kind " + std::to_string(kind), Input(45, WriteConstructionStream(one, area, 45)));
  }
  partsengine::CConstructionProcessList empties;
  partsengine::CConstructionProcess empty;
  empties.Append(empty);
  empty.Command = 200;
  empties.Append(empty);
  Add("empty steps", Input(45, WriteConstructionStream(empties, area, 45)));
  Add("overclaimed", Input(45, WriteConstructionStream(empties, area, 45, 0x7FFFFFFF)));
  Add("nothing", Input(45, WriteConstructionStream(partsengine::CConstructionProcessList(), area, 45)));
  // Empty steps just past what their bytes pay for.
  partsengine::CConstructionProcessList many;
  for (size_t i = 0; i < partsengine::ConstructionStepBudget(0) * 4 / 3 + 2; ++i)
    many.Append(empty);
  Add("empty steps past the budget", Input(45, WriteConstructionStream(many, area, 45)));
}
