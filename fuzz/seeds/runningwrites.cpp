// Seeds for fuzz_runningwrites: records as the engine writes them, and the
// edges a reader meets.
#include "base/file.h"
#include "fuzz/seeds/registry.h"

namespace {

fuzzseeds::Bytes Record(const std::vector<std::string>& targets) {
  const std::string text = filesystem::WriteRunningWrites(targets);
  return fuzzseeds::Bytes(text.begin(), text.end());
}

}  // namespace

TAZRE_FUZZ_SEEDS(runningwrites) {
  Add("none", Record({}));
  Add("one light file", Record({"/games/x/light/sun.litp"}));
  Add("two", Record({"/games/x/DebugData/01_First/3D/chara/hero.bone", "/games/x/thumb.qnt"}));
  fuzzseeds::Bytes cut = Record({"/games/x/a.litp", "/games/x/b.litp"});
  cut.resize(cut.size() - 4);
  Add("cut", cut);
  Add("relative and empty lines", Record({"relative/x", "", "/games/x/y"}));
}
