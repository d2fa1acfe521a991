// Interpreter speed against Lua 5.4 and LuaJIT's interpreter: the same four
// workloads written for our machine (assembled) and in Lua (run by lua5.4,
// and by `luajit -joff` where it is installed, as child processes that time
// themselves).  The sides run in turn within one run; each machine
// benchmark reports "vs_lua" and "vs_luajit", the medians of its time
// ratios (machine / reference): below 1.0 the machine is faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchturns.h"
#include "tests/support/fakevmhost.h"
#include "vm/program/ainfile.h"

namespace {

// The label of every row: the dispatch and the compiler the machine was
// built with.
#define TAZRE_STRINGIFY2(x) #x
#define TAZRE_STRINGIFY(x) TAZRE_STRINGIFY2(x)
#if defined(__clang__)
#define TAZRE_BENCH_COMPILER "clang " TAZRE_STRINGIFY(__clang_major__) "." TAZRE_STRINGIFY(__clang_minor__)
#elif defined(__GNUC__)
#define TAZRE_BENCH_COMPILER "gcc " TAZRE_STRINGIFY(__GNUC__) "." TAZRE_STRINGIFY(__GNUC_MINOR__)
#else
#define TAZRE_BENCH_COMPILER "another compiler"
#endif
#if (defined(__GNUC__) || defined(__clang__)) && !defined(TAZRE_VM_SWITCH_DISPATCH)
constexpr const char* kBuild = "computed goto, " TAZRE_BENCH_COMPILER;
#else
constexpr const char* kBuild = "switch dispatch, " TAZRE_BENCH_COMPILER;
#endif

// Workload sizes: the same for every side.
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

// The Lua side of each workload.  `wrap(x)` keeps a sum within 32 bits as
// the machine's ints do: Lua 5.4 masks its 64-bit integers.  LuaJIT has no
// bit operators (its library's are calls), and its numbers, doubles, hold
// these sums exactly: it adds alone.
std::string LuaSource(const std::string& function, bool luajit) {
  const auto wrap = [luajit](const std::string& x) { return luajit ? x : "(" + x + ") & 0xFFFFFFFF"; };
  if (function == "Fib")
    return "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
           "local r = fib(" +
           std::to_string(kFibN) + ")\n";
  if (function == "Loop")
    return "local n, i, s = " + std::to_string(kLoopN) + ", 0, 0\nwhile i < n do s = " + wrap("s + i") +
           "; i = i + 1 end\n";
  if (function == "Strings")
    return "local n, i, s = " + std::to_string(kStringN) + ", 0, ''\nwhile i < n do s = s .. 'x'; i = i + 1 end\n";
  return "local n, a, i, s = " + std::to_string(kArrayN) +
         ", {}, 0, 0\n"
         "while i < n do a[i] = i; i = i + 1 end\n"
         "i = 0\nwhile i < n do s = " +
         wrap("s + a[i]") + "; i = i + 1 end\n";
}

// A reference interpreter: the command that runs a script file, and the
// script it runs, which times the workload itself so that the start-up is
// left out.
struct SReference {
  const char* name;     // the counter prefix: "lua", "luajit"
  const char* command;  // the interpreter and its options
  bool luajit;
  std::filesystem::path script;
};

// Whether the interpreter runs at all (LuaJIT may be missing; Lua 5.4 is a
// dependency of the build).
bool Runs(const char* command) {
  const std::string line = std::string(command) + " -e 'io.write(1)' >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

// Seconds of one run of the script, timed inside the interpreter (its
// os.clock, the process's CPU time); negative when it fails.
double ReferenceSeconds(const SReference& reference) {
  const std::string command = std::string(reference.command) + " '" + reference.script.string() + "' 2>/dev/null";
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

// Each iteration runs the machine's workload and every reference's once,
// in an order that turns from one iteration to the next, so that whatever
// else loads the computer weighs on all of them alike.  The reported time
// is the machine's; "vs_lua" is the median of the iterations' ratios
// machine / Lua 5.4 (below 1.0 the machine is faster), and "vs_luajit" the
// same against LuaJIT's interpreter (its compiler off), where `luajit` is
// installed.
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
  std::vector<SReference> references = {{"lua", "lua5.4", false, {}}};
  static const bool haveLuaJIT = Runs("luajit -joff");
  if (haveLuaJIT)
    references.push_back({"luajit", "luajit -joff", true, {}});
  for (SReference& reference : references) {
    reference.script = std::filesystem::temp_directory_path() /
                       ("tazre_vm_bench_" + std::string(function) + "_" + reference.name + ".lua");
    std::ofstream out(reference.script);
    out << "local t0 = os.clock()\n"
        << LuaSource(function, reference.luajit) << "io.write(string.format('%.9f', os.clock() - t0))\n";
  }
  const auto runMachine = [&]() -> double {
    // Every side is timed as CPU time (os.clock is the process's), so time
    // the machine lends to other work counts on none of them.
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
  const size_t sides = references.size() + 1;  // side 0 is the machine
  std::vector<double> machine;
  std::vector<std::vector<double>> referenceTimes(references.size()), ratios(references.size());
  size_t round = 0;
  for (auto _ : state) {
    double machineTime = -1.0;
    std::vector<double> took(references.size(), -1.0);
    for (size_t k = 0; k < sides; ++k) {
      const size_t which = (k + round) % sides;
      if (which == 0)
        machineTime = runMachine();
      else
        took[which - 1] = ReferenceSeconds(references[which - 1]);
    }
    ++round;
    if (machineTime < 0) {
      state.SkipWithError(("run failed: " + vm->GetLastReport()).c_str());
      break;
    }
    state.SetIterationTime(machineTime);
    machine.push_back(machineTime);
    for (size_t r = 0; r < references.size(); ++r) {
      if (took[r] > 0) {
        referenceTimes[r].push_back(took[r]);
        ratios[r].push_back(machineTime / took[r]);
      }
    }
  }
  for (const SReference& reference : references)
    std::filesystem::remove(reference.script);
  state.counters["vm_ms"] = Median(machine) * 1000.0;
  for (size_t r = 0; r < references.size(); ++r) {
    if (ratios[r].empty())
      continue;
    const std::string name = references[r].name;
    state.counters["vs_" + name] = Median(ratios[r]);
    state.counters[name + "_ms"] = Median(referenceTimes[r]) * 1000.0;
  }
  state.counters["rounds"] = double(machine.size());
  state.SetLabel(kBuild);
}

void BM_VM_Fib(benchmark::State& state) { RunMachine(state, "Fib", kFibN); }
void BM_VM_Loop(benchmark::State& state) { RunMachine(state, "Loop", kLoopN); }
void BM_VM_Strings(benchmark::State& state) { RunMachine(state, "Strings", kStringN); }
void BM_VM_Arrays(benchmark::State& state) { RunMachine(state, "Arrays", kArrayN); }

// An odd number of rounds, so that each median is one round's ratio.
constexpr int kRounds = 11;
BENCHMARK(BM_VM_Fib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_VM_Loop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_VM_Strings)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_VM_Arrays)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

}  // namespace
