// Interpreter speed against Lua 5.4: the same four workloads written for
// our machine (assembled) and in Lua (run by the lua5.4 interpreter as a
// child process, which times itself).  The two sides run alternately in
// pairs within one run; each machine benchmark reports "vs_lua", the median
// of its pairs' time ratios (machine / Lua): below 1.0 the machine is faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/benchturns.h"
#include "tests/support/fakevmhost.h"
#include "vm/program/ainfile.h"

namespace {

// Workload sizes: the same for both sides.
constexpr int kFibN = 30;
constexpr int kLoopN = 10000000;
constexpr int kStringN = 20000;
constexpr int kArrayN = 1000000;

const char* kProgram =
    "func Fib int\n  arg int n\n"
    "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 2\n  IntLess\n  JumpIfZero FibRecurse\n"
    "  PushLocalPage\n  Push 0\n  Ref 1\n  Return\n"
    "FibRecurse:\n"
    "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 1\n  IntMinus\n  CallFunc Fib\n"
    "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 2\n  IntMinus\n  CallFunc Fib\n"
    "  IntPlus\n  Return\nend\n"
    "func Loop int\n  arg int n\n  local int i\n  local int s\n"
    "LoopTop:\n"
    "  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  IntLess\n  JumpIfZero LoopEnd\n"
    "  PushLocalPage\n  Push 2\n  PushLocalPage\n  Push 1\n  Ref 1\n  IntPlusAssign\n  Pop\n"
    "  PushLocalPage\n  Push 1\n  VariableInc\n  Jump LoopTop\n"
    "LoopEnd:\n  PushLocalPage\n  Push 2\n  Ref 1\n  Return\nend\n"
    "func Strings int\n  arg int n\n  local int i\n  local string s\n"
    "  PushLocalPage\n  Push 2\n  NewString \"\"\n  Assign 1\n  Pop\n"
    "StrTop:\n"
    "  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  IntLess\n  JumpIfZero StrEnd\n"
    "  PushLocalPage\n  Push 2\n  NewString \"x\"\n  StringPlusAssign\n  PageDec\n"
    "  PushLocalPage\n  Push 1\n  VariableInc\n  Jump StrTop\n"
    "StrEnd:\n  PushLocalPage\n  Push 1\n  Ref 1\n  Return\nend\n"
    "func Arrays int\n  arg int n\n  local array<int> a\n  local int i\n  local int s\n"
    "  PushLocalPage\n  Push 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  ArrayAlloc 1\n  Pop\n"
    "FillTop:\n"
    "  PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  IntLess\n  JumpIfZero FillEnd\n"
    "  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 2\n  Ref 1\n"
    "  Assign 1\n  Pop\n"
    "  PushLocalPage\n  Push 2\n  VariableInc\n  Jump FillTop\n"
    "FillEnd:\n  PushLocalPage\n  Push 2\n  Push 0\n  Assign 1\n  Pop\n"
    "SumTop:\n"
    "  PushLocalPage\n  Push 2\n  Ref 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  IntLess\n  JumpIfZero SumEnd\n"
    "  PushLocalPage\n  Push 3\n  PushLocalPage\n  Push 1\n  Ref 1\n  PushLocalPage\n  Push 2\n  Ref 1\n  Ref 1\n"
    "  IntPlusAssign\n  Pop\n"
    "  PushLocalPage\n  Push 2\n  VariableInc\n  Jump SumTop\n"
    "SumEnd:\n  PushLocalPage\n  Push 3\n  Ref 1\n  Return\nend\n"
    "func Main void\nDone:\n  Jump Done\nend\nmain Main\n";

const std::map<std::string, std::string>& LuaSources() {
  static const std::map<std::string, std::string> sources = {
      {"Fib",
       "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
       "local r = fib(" +
           std::to_string(kFibN) + ")\n"},
      {"Loop", "local n, i, s = " + std::to_string(kLoopN) +
                   ", 0, 0\n"
                   "while i < n do s = (s + i) & 0xFFFFFFFF; i = i + 1 end\n"},
      {"Strings", "local n, i, s = " + std::to_string(kStringN) +
                      ", 0, ''\n"
                      "while i < n do s = s .. 'x'; i = i + 1 end\n"},
      {"Arrays", "local n, a, i, s = " + std::to_string(kArrayN) +
                     ", {}, 0, 0\n"
                     "while i < n do a[i] = i; i = i + 1 end\n"
                     "i = 0\nwhile i < n do s = (s + a[i]) & 0xFFFFFFFF; i = i + 1 end\n"},
  };
  return sources;
}

// Seconds of one run of the Lua workload, timed inside the interpreter so
// its start-up is left out; negative when lua5.4 is missing or fails.
double LuaSeconds(const std::filesystem::path& script) {
  const std::string command = "lua5.4 '" + script.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return -1.0;
  char buffer[64] = {};
  const size_t n = fread(buffer, 1, sizeof(buffer) - 1, pipe);
  const int status = pclose(pipe);
  if (status != 0 || n == 0)
    return -1.0;
  return std::atof(buffer);
}

double Median(std::vector<double> values) {
  if (values.empty())
    return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Each iteration is one pair: the Lua workload and the machine's, run one
// right after the other (which goes first alternates), so that whatever
// else loads the computer weighs on both halves of a pair alike.  The
// reported time is the machine's; "vs_lua" is the median of the pairs'
// ratios (machine / Lua, below 1.0 the machine is faster).
void RunMachine(benchmark::State& state, const char* function, int32_t n) {
  fakevmhost::CFakeVMHost host;
  std::string error;
  bool ok = false;
  auto vm = fakevmhost::MakeMachine(host, kProgram, error, &ok);
  if (!vm || !ok) {
    state.SkipWithError(("machine not built: " + error).c_str());
    return;
  }
  const qeb43vm::SFunction* f = vm->Image().FindFunction(function);
  if (!f) {
    state.SkipWithError("function missing");
    return;
  }
  const std::filesystem::path script =
      std::filesystem::temp_directory_path() / ("tazre_vm_bench_" + std::string(function) + ".lua");
  {
    std::ofstream out(script);
    out << "local t0 = os.clock()\n"
        << LuaSources().at(function) << "io.write(string.format('%.9f', os.clock() - t0))\n";
  }
  const auto runMachine = [&]() -> double {
    // Both sides are timed as CPU time (Lua's os.clock is its process's), so
    // time the machine lends to other work counts on neither side.
    const double start = benchturns::ThreadSeconds();
    qeb43vm::SRunResult result = vm->RunSubroutine(f, -1, {n});
    const double seconds = benchturns::ThreadSeconds() - start;
    benchmark::DoNotOptimize(result.words);
    return result.ok && vm->GetReportCount() == 0 ? seconds : -1.0;
  };
  // One run first, so that the machine's pools hold what the runs reuse.
  if (runMachine() < 0) {
    state.SkipWithError(("run failed: " + vm->GetLastReport()).c_str());
    return;
  }
  std::vector<double> ratios, machine, lua;
  bool luaFirst = true;
  for (auto _ : state) {
    double luaTime = luaFirst ? LuaSeconds(script) : -1.0;
    const double machineTime = runMachine();
    if (!luaFirst)
      luaTime = LuaSeconds(script);
    luaFirst = !luaFirst;
    if (machineTime < 0) {
      state.SkipWithError(("run failed: " + vm->GetLastReport()).c_str());
      break;
    }
    state.SetIterationTime(machineTime);
    machine.push_back(machineTime);
    if (luaTime > 0) {
      lua.push_back(luaTime);
      ratios.push_back(machineTime / luaTime);
    }
  }
  std::filesystem::remove(script);
  if (!ratios.empty()) {
    state.counters["vs_lua"] = Median(ratios);
    state.counters["lua_ms"] = Median(lua) * 1000.0;
    state.counters["vm_ms"] = Median(machine) * 1000.0;
    state.counters["pairs"] = double(ratios.size());
  }
#if (defined(__GNUC__) || defined(__clang__)) && !defined(TAZRE_VM_SWITCH_DISPATCH)
  state.SetLabel("computed goto");
#else
  state.SetLabel("switch dispatch");
#endif
}

void BM_VM_Fib(benchmark::State& state) { RunMachine(state, "Fib", kFibN); }
void BM_VM_Loop(benchmark::State& state) { RunMachine(state, "Loop", kLoopN); }
void BM_VM_Strings(benchmark::State& state) { RunMachine(state, "Strings", kStringN); }
void BM_VM_Arrays(benchmark::State& state) { RunMachine(state, "Arrays", kArrayN); }

// An odd number of pairs, so that the median is one pair's ratio.
constexpr int kPairs = 11;
BENCHMARK(BM_VM_Fib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);
BENCHMARK(BM_VM_Loop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);
BENCHMARK(BM_VM_Strings)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);
BENCHMARK(BM_VM_Arrays)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);

}  // namespace
