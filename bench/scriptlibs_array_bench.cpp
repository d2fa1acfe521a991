// Sorting 100000 random ints with the Array library against std::sort of
// the same data, measured in the same run.  Each library benchmark reports
// "vs_std_sort", its time per sort divided by std::sort's (best of five);
// the copy of the unsorted data into the array is left out of both.
//   ArraySort          Sort, the built-in int rule
//   ArrayQuickSort     QuickSort, the built-in int rule
//   ArrayQuickSortBy   QuickSortBy with a script callback (one script call
//                      per comparison; SortBy, the insertion sort, makes
//                      about n*n/4 calls and is not run at this size)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "scriptlibs/builtin/arraylib.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/hllharness.h"
#include "vm/pages/arraypage.h"
#include "vm/program/hllbinder.h"

namespace {

// FillWords copies exactly this many words, so every sorted array must hold at least kCount ints.
constexpr int32_t kCount = 100000;

// The fixed seed and one-time static initialisation give every benchmark identical input; the
// casts spread values over negative ints too.
const std::vector<int32_t>& Unsorted() {
  static const std::vector<int32_t> values = [] {
    std::mt19937 random(20240501);
    std::vector<int32_t> v(kCount);
    for (int32_t& x : v)
      x = int32_t(random());
    return v;
  }();
  return values;
}

using Clock = std::chrono::steady_clock;

// Computed once on first use and cached; each of the five runs copies the data before starting the
// clock, and -1 marks "no run yet" so the first timing always wins.
double StdSortSeconds() {
  static const double best = [] {
    double seconds = -1.0;
    std::vector<int32_t> values;
    for (int run = 0; run < 5; ++run) {
      values = Unsorted();
      const auto start = Clock::now();
      std::sort(values.begin(), values.end());
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      benchmark::DoNotOptimize(values.data());
      if (seconds < 0 || s < seconds)
        seconds = s;
    }
    return seconds;
  }();
  return best;
}

// Mean seconds per library sort divided by std::sort's best; e.g. 12 ms against 6 ms reports 2.0.
// Nothing is reported when no iteration ran.
void Report(benchmark::State& state, double total, int64_t runs) {
  if (runs > 0) {
    state.counters["std_sort_ms"] = StdSortSeconds() * 1000.0;
    state.counters["vs_std_sort"] = (total / double(runs)) / StdSortSeconds();
  }
}

void FillWords(qeb43vm::CArrayPage& array) {
  std::memcpy(array.ElementWords(0), Unsorted().data(), Unsorted().size() * sizeof(int32_t));
}

// Checks all Numof elements in ascending order.
bool IsSorted(qeb43vm::CArrayPage& array) {
  return std::is_sorted(array.ElementWords(0), array.ElementWords(0) + array.Numof());
}

void BM_StdSort(benchmark::State& state) {
  std::vector<int32_t> values;
  for (auto _ : state) {
    // The copy is kept out of the timing, matching the library runs, which refill before starting
    // their clock.
    state.PauseTiming();
    values = Unsorted();
    state.ResumeTiming();
    std::sort(values.begin(), values.end());
    benchmark::DoNotOptimize(values.data());
  }
}

// The first table row whose name matches is kept; the argument type is a reference to an array of
// int, built to go with the page handle.
void RunBuiltIn(benchmark::State& state, const char* function) {
  hllharness::CHLLHarness h;
  const int32_t page = h.NewIntArray(Unsorted());
  qeb43vm::CArrayPage& array = *h.Pages().GetArrayPage(page);
  int index = -1;
  const auto rows = arraylib::ArrayLibrary().rows;
  for (size_t i = 0; i < rows.size(); ++i)
    if (index < 0 && std::strcmp(rows[i].name, function) == 0)
      index = int(i);
  qeb43vm::CObjType ref(qeb43vm::kTypeRefArray);
  ref.AddSubType(qeb43vm::CObjType(qeb43vm::kTypeInt));
  double total = 0.0;
  int64_t runs = 0;
  for (auto _ : state) {
    FillWords(array);
    // Arguments are rebuilt before the clock starts, so only the dispatched sort is timed.
    std::vector<qeb43vm::CHLLArg> args = h.Args().Page(ref, page).Build();
    const auto start = Clock::now();
    h.Call(arraylib::ArrayDispatcher, index, args);
    total += std::chrono::duration<double>(Clock::now() - start).count();
    ++runs;
  }
  // Checks sortedness only once, after the last iteration.
  if (!IsSorted(array)) {
    state.SkipWithError("not sorted");
    return;
  }
  Report(state, total, runs);
}

void BM_ArraySort(benchmark::State& state) { RunBuiltIn(state, "Sort"); }
void BM_ArrayQuickSort(benchmark::State& state) { RunBuiltIn(state, "QuickSort"); }

// The script sorts the global xs by calling QuickSortBy with function number 3; the guard below
// ensures that number is Less. Main only spins, since only SortAll is run.
void BM_ArrayQuickSortBy(benchmark::State& state) {
  hllbinder::CScopedProbeLibrary library("Array", arraylib::ArrayDispatcher);
  fakevmhost::CFakeVMHost host;
  const std::string source = builtinlibsource::ArrayLibrary() +
                             "global array<int> xs\n"
                             "func Less bool\n  arg int a\n  arg int b\n"
                             "  PushLocalPage\n  Push 0\n  Ref 1\n  PushLocalPage\n  Push 1\n  Ref 1\n  IntLess\n"
                             "  Return\nend\n"
                             "func SortAll void\n  PushGlobalPage\n  Push 0\n  Ref 1\n  Push -1\n  Push 3\n"
                             "  CallHll Array QuickSortBy 0\n  Pop\n  Return\nend\n"
                             "func Main void\nDone:\n  Jump Done\nend\nmain Main\n";
  std::string error;
  bool ok = false;
  auto vm = fakevmhost::MakeMachine(host, source, error, &ok);
  const qeb43vm::SFunction* sortAll = vm ? vm->Image().FindFunction("SortAll") : nullptr;
  if (!vm || !ok || !sortAll || vm->Image().GetFunction(3)->name != "Less") {
    state.SkipWithError(("machine not built: " + error).c_str());
    return;
  }
  int32_t page = -1;
  // Global slot 0 holds the page number of xs; Alloc sizes it to kCount, so FillWords fits.
  vm->Pages().GetPageSlot(vm->Pages().GetGlobalPageNumber(), 0, page);
  qeb43vm::CArrayPage& array = *vm->Pages().GetArrayPage(page);
  array.Alloc(kCount);
  double total = 0.0;
  int64_t runs = 0;
  for (auto _ : state) {
    FillWords(array);
    const auto start = Clock::now();
    const qeb43vm::SRunResult result = vm->RunSubroutine(sortAll, -1, {});
    total += std::chrono::duration<double>(Clock::now() - start).count();
    ++runs;
    // Any failed run or VM report ends the benchmark at once.
    if (!result.ok || vm->GetReportCount() != 0) {
      state.SkipWithError("run failed");
      return;
    }
  }
  if (!IsSorted(array)) {
    state.SkipWithError("not sorted");
    return;
  }
  Report(state, total, runs);
}

BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);
// The library benchmarks report wall time, while BM_StdSort keeps the default CPU time.
BENCHMARK(BM_ArraySort)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArrayQuickSort)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArrayQuickSortBy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
