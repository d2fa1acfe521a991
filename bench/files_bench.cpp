// Whole-file writes a script names, into the game folder against the same
// writes into the save folder.  A write outside the save folder is noted as
// running in the save folder while it lasts (so that the start after a kill
// finds its leftovers); the note must cost little beside the write itself.
// Both sides run in the same iteration, and the counter "ratio" is the game
// folder's median time a write over the save folder's (the goal: at most
// 1.2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/globals/globals.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr int kFilesPerBatch = 100;
constexpr size_t kFileBytes = 512;

struct SPlaces {
  testsupport::CTempFolder top{"tazre-bench-writes"};
  std::string savedGame = globals::GameFolder();
  std::string savedRoot = globals::SaveRoot();
  std::string savedSave = globals::SaveFolder();

  SPlaces() {
    top.MakeFolder("game/Data");
    top.MakeFolder("root/SaveData");
    globals::GameFolder() = top.EngineAt("game");
    globals::SaveRoot() = top.EngineAt("root") + "\\";
    globals::SaveFolder() = top.EngineAt("root/SaveData") + "\\";
  }
  ~SPlaces() {
    globals::GameFolder() = savedGame;
    globals::SaveRoot() = savedRoot;
    globals::SaveFolder() = savedSave;
  }
};

// Seconds for one file written whole into the folder; below 0 when the
// write failed.
double WriteOne(const std::string& folder, int index, const std::vector<char>& bytes) {
  const std::string path = folder + "\\file" + std::to_string(index) + ".dat";
  const auto start = std::chrono::steady_clock::now();
  if (!filesystem::WriteConfinedFile(path, bytes.data(), static_cast<int64_t>(bytes.size())))
    return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty())
    return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The two sides take turns write by write (each first in turn), so a burst
// of other work on the machine falls on both alike; the medians leave the
// remaining bursts out.
void BM_WholeFileWritesGameFolderAgainstSaveFolder(benchmark::State& st) {
  SPlaces places;
  const std::vector<char> bytes(kFileBytes, 'x');
  const std::string game = globals::GameFolder() + "\\Data";
  const std::string save = places.top.EngineAt("root/SaveData");
  std::vector<double> inGame;
  std::vector<double> inSave;
  for (auto _ : st) {
    for (int i = 0; i < kFilesPerBatch; ++i) {
      const bool saveFirst = i % 2 == 0;
      const double first = WriteOne(saveFirst ? save : game, i, bytes);
      const double second = WriteOne(saveFirst ? game : save, i, bytes);
      if (first < 0.0 || second < 0.0) {
        st.SkipWithError("a write failed");
        return;
      }
      inSave.push_back(saveFirst ? first : second);
      inGame.push_back(saveFirst ? second : first);
    }
  }
  const double saveMedian = Median(inSave);
  const double gameMedian = Median(inGame);
  st.counters["save_us"] = saveMedian * 1e6;
  st.counters["game_us"] = gameMedian * 1e6;
  st.counters["ratio"] = saveMedian > 0.0 ? gameMedian / saveMedian : 0.0;
  st.SetItemsProcessed(static_cast<int64_t>(inSave.size() + inGame.size()));
}
BENCHMARK(BM_WholeFileWritesGameFolderAgainstSaveFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
