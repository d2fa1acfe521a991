// The script profiler: call counts and times of every script function and
// every native library function, between a start and a stop, and the report
// printed at the stop, sorted by total time.
//
// The machine owns one profiler and feeds it, only while IsProfiling():
//   - entering a script function (its local page pushed):
//       BeginFunction(function)
//   - returning from it (its local page popped):
//       EndFunction(function, number of the function now on top, or -1)
//   - around a native library call (CallHll):
//       BeginLibraryFunction(library, function) before the call,
//       EndLibraryFunction(library, function, current script function) after
//   - the switches: Start(byHotKey) / Stop(), and OnHotKey(held) once per
//     message operation in debug mode.
// Tables are built by Init from the program image when a program is loaded
// in debug mode.  Numbers outside the tables (profiling a machine that never
// built them) are ignored: nothing outside the tables is touched.
//
// Times come from the injectable clock (platform::Clock().Nanoseconds()), so
// one tick is one nanosecond.  Each invocation pushes its start time on its
// record's own stack, so recursive calls nest: every level adds its elapsed
// time to the record's total, and the inner levels' time is also counted as
// called time, which keeps the record's own time right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeb43vm {

class CAinFile;

// v as decimal text with a comma between groups of three digits, right-
// aligned to `width`: (12, 1234) -> "       1,234", (3, 1234567) ->
// "1,234,567" (the leading group keeps at least one column).
std::string FormatGroupedNumber(int width, uint32_t value);

// The profiler hot key: the keys with virtual-key codes 0xBA and 0xBB held
// together (the window being active is the caller's test).
inline constexpr int kProfilerHotKey1 = 0xBA;
inline constexpr int kProfilerHotKey2 = 0xBB;
bool IsProfilerHotKeyDown();
// The keyboard state the hot key reads (the window's, through the engine's
// key table, by default).  Returns the previous reader; null restores the
// default.
using ProfilerKeyReader = bool (*)(int virtualKey);
ProfilerKeyReader SetProfilerKeyReader(ProfilerKeyReader reader);

struct SProfileRecord {
  std::string name;
  uint32_t callCount = 0;
  int64_t totalTicks = 0;
  int64_t calledTicks = 0;             // time spent in calls made from it
  std::vector<int64_t> runningStarts;  // one start time per running invocation
};

class CProfiler {
public:
  static constexpr int64_t kTicksPerSecond = 1000000000;

  // Rebuilds both tables from the program: one record per script function
  // (named by its signature), then per library one record per function
  // ("Library.Function").  All counters 0.
  void Init(const CAinFile& image);
  // The same from names already made: functions[i] is function i's record
  // name, libraries[l][f] that of function f of library l.
  void Init(std::vector<std::string> functions, const std::vector<std::vector<std::string>>& libraries);

  // Every counter 0, every running invocation forgotten.
  void Reset();

  void BeginFunction(int32_t function);
  void EndFunction(int32_t function, int32_t caller);
  void BeginLibraryFunction(int32_t library, int32_t function);
  void EndLibraryFunction(int32_t library, int32_t function, int32_t caller);

  // --- the switches ------------------------------------------------------------
  // False when profiling is on.  Otherwise resets every counter, stores the
  // start time and turns profiling on.
  bool Start(bool byHotKey);
  // False when profiling is off.  Otherwise stores the end time, prints the
  // report and turns profiling off.
  bool Stop();
  // The hot key: held while off starts profiling (remembered as started by
  // the key); released while a run the key started is on stops it.  Returns
  // `held`.
  bool OnHotKey(bool held);
  bool IsProfiling() const { return m_profiling; }
  bool IsStartedByHotKey() const { return m_startedByHotKey; }

  // The report as the texts it prints, one entry per debug print.
  std::vector<std::string> BuildReport() const;
  // Prints BuildReport through DebugPrint.
  void Report() const;

  const SProfileRecord* GetFunctionRecord(int32_t function) const;
  const SProfileRecord* GetLibraryRecord(int32_t library, int32_t function) const;

private:
  SProfileRecord* FunctionRecord(int32_t function);
  SProfileRecord* LibraryRecord(int32_t library, int32_t function);
  static void Begin(SProfileRecord& record);
  void End(SProfileRecord& record, int32_t caller);

  std::vector<SProfileRecord> m_functions;
  std::vector<std::vector<SProfileRecord>> m_libraries;
  int64_t m_startTicks = 0;
  int64_t m_endTicks = 0;
  bool m_profiling = false;
  bool m_startedByHotKey = false;
};

}  // namespace qeb43vm
