// The benchmark program: Google Benchmark's own main, and status 1 when a
// case failed its check (benchfailures.h).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

#include "bench/benchfailures.h"

namespace benchfailures {

namespace {
std::atomic<int> failures{0};
}  // namespace

void Fail(benchmark::State& state, const std::string& message) {
  failures.fetch_add(1);
  state.SkipWithError(message.c_str());
}

int Count() { return failures.load(); }

}  // namespace benchfailures

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (benchfailures::Count() > 0) {
    std::fprintf(stderr, "%d benchmark check(s) failed\n", benchfailures::Count());
    return 1;
  }
  return 0;
}
