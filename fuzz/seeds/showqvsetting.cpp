// Seeds for fuzz_showqvsetting: open lists as the host writes them, and the
// edges a reader meets.
#include "devtools/pluginhost/pluginsettings.h"
#include "fuzz/seeds/registry.h"

TAZRE_FUZZ_SEEDS(showqvsetting) {
  Add("empty list", debugplugin::WriteOpenStateFile({}));
  Add("four slots", debugplugin::WriteOpenStateFile({0, 1, 2, 3}));
  Add("odd indices", debugplugin::WriteOpenStateFile({-1, 10, 2, 2}));
  fuzzseeds::Bytes cut = debugplugin::WriteOpenStateFile({1, 2});
  cut.resize(cut.size() - 3);
  Add("cut", cut);
}
