// Benchmarks that check a bound (the memory runs) fail through here: the
// case reports the error, and the benchmark program exits with status 1
// once every case has run.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace benchfailures {

void Fail(benchmark::State& state, const std::string& message);
// The cases that failed so far.
int Count();

}  // namespace benchfailures
