/*
 * Counts calls and measures nanosecond times for every script function and native library function
 * between Start and Stop, then prints a table sorted by total time. Init builds the record tables
 * once per program. The Begin and End calls look a record up by index, ignore any number outside
 * the tables, and push or pop start times on that record's own stack. Start clears every counter
 * before it takes the start time, and Stop takes the end time before it builds the report, so the
 * run length and each record's total cover the same interval. The hot key reads the keyboard
 * through a file-wide function pointer that SetProfilerKeyReader swaps.
 */
#include "vm/debug/profiler.h"

#include <algorithm>
#include <utility>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "platform/clock.h"
#include "platform/keymap.h"
#include "vm/program/ainfile.h"

namespace qeb43vm {

namespace {

// Signed ticks of one nanosecond each, matching kTicksPerSecond, so the difference of two readings
// is a duration.
int64_t Now() { return static_cast<int64_t>(platform::Clock().Nanoseconds()); }

// Ticks to whole milliseconds, truncated.
int64_t TicksToMs(int64_t ticks) { return ticks * 1000 / CProfiler::kTicksPerSecond; }

// Null makes IsProfilerHotKeyDown use the platform's key table.
ProfilerKeyReader g_keyReader = nullptr;

}  // namespace

bool IsProfilerHotKeyDown() {
  const ProfilerKeyReader reader = g_keyReader ? g_keyReader : platform::keymap::IsVirtualKeyDown;
  // Both keys must read down at once; the second key is not read when the first is up.
  return reader(kProfilerHotKey1) && reader(kProfilerHotKey2);
}

ProfilerKeyReader SetProfilerKeyReader(ProfilerKeyReader reader) {
  // Returning the old reader lets a caller restore it; passing null goes back to the default
  // because the reader choice above falls back on null.
  const ProfilerKeyReader previous = g_keyReader;
  g_keyReader = reader;
  return previous;
}

// Splits the value into groups of three and pads only the leading group, reserving 4 columns for
// each trailing ",ddd"; (15, 1234567890) gives the leading group width 3, so "  1,234,567,890"
// fills 15 columns.
std::string FormatGroupedNumber(int width, uint32_t value) {
  const unsigned v = value;
  if (v < 1000u)
    return common::FormatString("%*u", width, v);
  if (v < 1000000u)
    return common::FormatString("%*u,%03u", std::max(1, width - 4), v / 1000u, v % 1000u);
  if (v < 1000000000u)
    return common::FormatString("%*u,%03u,%03u", std::max(1, width - 8), v / 1000000u, v % 1000000u / 1000u, v % 1000u);
  return common::FormatString("%*u,%03u,%03u,%03u", std::max(1, width - 12), v / 1000000000u,
                              v % 1000000000u / 1000000u, v % 1000000u / 1000u, v % 1000u);
}

// ---------------------------------------------------------------------------
// Tables

void CProfiler::Init(const CAinFile& image) {
  std::vector<std::string> functions;
  const std::vector<SFunction>& programFunctions = image.GetFunctions();
  functions.reserve(programFunctions.size());
  for (size_t i = 0; i < programFunctions.size(); ++i) {
    const std::string& signature = programFunctions[i].signature;
    // An unnamed function gets a numbered placeholder, so position i always holds function i, the
    // number BeginFunction receives.
    functions.push_back(signature.empty() ? common::FormatString(SJIS("関数[%d]"), static_cast<int>(i)) : signature);
  }
  std::vector<std::vector<std::string>> libraries;
  const std::vector<SHLLLibrary>& programLibraries = image.GetLibraries();
  for (size_t l = 0; l < programLibraries.size(); ++l) {
    const SHLLLibrary& library = programLibraries[l];
    const std::string libraryName =
        library.name.empty() ? common::FormatString("HLL[%d]", static_cast<int>(l)) : library.name;
    std::vector<std::string>& names = libraries.emplace_back();
    for (size_t f = 0; f < library.functions.size(); ++f) {
      const std::string& name = library.functions[f].name;
      // Unnamed parts fall back to their indices: unnamed function 5 of unnamed library 2 becomes
      // "HLL[2].[5]".
      names.push_back(libraryName + "." + (name.empty() ? common::FormatString("[%d]", static_cast<int>(f)) : name));
    }
  }
  Init(std::move(functions), libraries);
}

// Old records are dropped, and the fresh ones start with zero counters and empty start stacks;
// function names are moved out of the by-value vector, library names are copied.
void CProfiler::Init(std::vector<std::string> functions, const std::vector<std::vector<std::string>>& libraries) {
  m_functions.clear();
  m_functions.resize(functions.size());
  for (size_t i = 0; i < functions.size(); ++i)
    m_functions[i].name = std::move(functions[i]);
  m_libraries.clear();
  m_libraries.resize(libraries.size());
  for (size_t l = 0; l < libraries.size(); ++l) {
    m_libraries[l].resize(libraries[l].size());
    for (size_t f = 0; f < libraries[l].size(); ++f)
      m_libraries[l][f].name = libraries[l][f];
  }
}

void CProfiler::Reset() {
  auto clear = [](SProfileRecord& record) {
    record.callCount = 0;
    record.totalTicks = 0;
    record.calledTicks = 0;
    // Starts still pending are forgotten, so invocations already running return without adding
    // time.
    record.runningStarts.clear();
  };
  for (SProfileRecord& record : m_functions)
    clear(record);
  for (std::vector<SProfileRecord>& library : m_libraries)
    for (SProfileRecord& record : library)
      clear(record);
}

SProfileRecord* CProfiler::FunctionRecord(int32_t function) {
  // A negative or too large number, including a caller of -1, gives null, and every user of the
  // result then does nothing.
  if (function < 0 || static_cast<size_t>(function) >= m_functions.size())
    return nullptr;
  return &m_functions[static_cast<size_t>(function)];
}

SProfileRecord* CProfiler::LibraryRecord(int32_t library, int32_t function) {
  if (library < 0 || static_cast<size_t>(library) >= m_libraries.size())
    return nullptr;
  std::vector<SProfileRecord>& records = m_libraries[static_cast<size_t>(library)];
  if (function < 0 || static_cast<size_t>(function) >= records.size())
    return nullptr;
  return &records[static_cast<size_t>(function)];
}

const SProfileRecord* CProfiler::GetFunctionRecord(int32_t function) const {
  // Reuses the bounds check of the mutable lookup; the pointer it hands back is const.
  return const_cast<CProfiler*>(this)->FunctionRecord(function);
}

const SProfileRecord* CProfiler::GetLibraryRecord(int32_t library, int32_t function) const {
  return const_cast<CProfiler*>(this)->LibraryRecord(library, function);
}

// ---------------------------------------------------------------------------
// Timing

void CProfiler::Begin(SProfileRecord& record) {
  // Counted at entry, so an invocation still running at Stop shows in the count but not in the
  // time.
  ++record.callCount;
  record.runningStarts.push_back(Now());
}

void CProfiler::End(SProfileRecord& record, int32_t caller) {
  // An invocation that was already running when profiling started has no
  // start time: its return adds nothing.
  if (record.runningStarts.empty())
    return;
  // The newest start belongs to the innermost invocation. If f recurses once with starts [0, 10],
  // the inner return at 30 adds 20 and, because f is its own caller, 20 of called time. The outer
  // return at 50 adds 50, so the total of 70 minus 20 called leaves 50 of own time.
  const int64_t elapsed = Now() - record.runningStarts.back();
  record.runningStarts.pop_back();
  record.totalTicks += elapsed;
  // The caller is always looked up among the script functions, even for a library call, and it
  // gains called time only if it has a running start of its own.
  SProfileRecord* callerRecord = FunctionRecord(caller);
  if (callerRecord && !callerRecord->runningStarts.empty())
    callerRecord->calledTicks += elapsed;
}

void CProfiler::BeginFunction(int32_t function) {
  if (SProfileRecord* record = FunctionRecord(function))
    Begin(*record);
}

void CProfiler::EndFunction(int32_t function, int32_t caller) {
  if (SProfileRecord* record = FunctionRecord(function))
    End(*record, caller);
}

void CProfiler::BeginLibraryFunction(int32_t library, int32_t function) {
  if (SProfileRecord* record = LibraryRecord(library, function))
    Begin(*record);
}

void CProfiler::EndLibraryFunction(int32_t library, int32_t function, int32_t caller) {
  if (SProfileRecord* record = LibraryRecord(library, function))
    End(*record, caller);
}

// ---------------------------------------------------------------------------
// Switches

bool CProfiler::Start(bool byHotKey) {
  // A second Start while running changes nothing, not even the hot-key flag.
  if (m_profiling)
    return false;
  m_profiling = true;
  m_startedByHotKey = byHotKey;
  // Reset comes before the start time so that no earlier invocation's start survives into the run.
  Reset();
  m_startTicks = Now();
  return true;
}

bool CProfiler::Stop() {
  if (!m_profiling)
    return false;
  // The end time must be set before Report, which derives the run length from it; the flags drop
  // only after printing.
  m_endTicks = Now();
  Report();
  m_profiling = false;
  m_startedByHotKey = false;
  return true;
}

bool CProfiler::OnHotKey(bool held) {
  // Releasing the key does not stop a run begun by Start(false), and holding the key during a run
  // starts nothing.
  if (!m_profiling && held)
    Start(true);
  else if (m_profiling && m_startedByHotKey && !held)
    Stop();
  return held;
}

// ---------------------------------------------------------------------------
// Report

std::vector<std::string> CProfiler::BuildReport() const {
  std::vector<std::string> texts;
  // Run length in whole milliseconds, the divisor of every share.
  const int64_t runMs = TicksToMs(m_endTicks - m_startTicks);
  texts.push_back(SJIS("総時間リスト\n"));
  texts.push_back(common::FormatString(SJIS("総時間 = %d ms\n\n"), static_cast<int32_t>(runMs)));

  std::vector<const SProfileRecord*> rows;
  // Script functions come first, then each library's functions in order; ties keep this order.
  for (const SProfileRecord& record : m_functions)
    rows.push_back(&record);
  for (const std::vector<SProfileRecord>& library : m_libraries)
    for (const SProfileRecord& record : library)
      rows.push_back(&record);
  // Equal times keep table order, so a report is reproducible.
  std::stable_sort(rows.begin(), rows.end(), [](const SProfileRecord* a, const SProfileRecord* b) {
    // Compares truncated milliseconds, so records less than 1 ms apart tie.
    return TicksToMs(a->totalTicks) > TicksToMs(b->totalTicks);
  });

  texts.push_back(
      SJIS("           時間 | 割合 |            回数 |          １回の時間 |        関数単体の時間 | 関数名\n"));
  texts.push_back(std::string(95, '=') + "\n");

  const std::string& rowFormat = SJIS("%s ms | %3d%% | %s 回 | %s μs/回 | %s ns/回 | %s\n");
  for (const SProfileRecord* record : rows) {
    // Records never called are left out, which also keeps callCount from being a zero divisor
    // below.
    if (record->callCount == 0)
      continue;
    // The widths of the arithmetic are part of the report: the total in ms
    // is taken as 32 bits, the share and the time per call wrap as 32-bit
    // products would.
    const uint32_t totalMs = static_cast<uint32_t>(TicksToMs(record->totalTicks));
    const int32_t shareProduct = static_cast<int32_t>(totalMs * 100u);
    // For a 2,000 ms run and a 500 ms total, the product 50,000 gives 25; a run under 1 ms shows 0
    // instead of dividing by zero.
    const int32_t share = runMs > 0 ? static_cast<int32_t>(shareProduct / runMs) : 0;
    // Microseconds per call come from the millisecond total: 500 ms over 250 calls gives 2,000.
    const uint32_t perCallUs = totalMs * 1000u / record->callCount;
    // Called time above the total clamps own time to 0 instead of letting it go negative.
    const int64_t ownTicks = record->calledTicks > record->totalTicks ? 0 : record->totalTicks - record->calledTicks;
    // Own time is truncated to milliseconds before it is scaled to nanoseconds: 1,500,000 ticks
    // over 4 calls gives 1 ms, then 250,000 ns per call.
    const uint32_t ownNsPerCall = static_cast<uint32_t>(TicksToMs(ownTicks) * 1000000 / record->callCount);
    texts.push_back(common::FormatString(rowFormat, FormatGroupedNumber(12, totalMs).c_str(), share,
                                         FormatGroupedNumber(12, record->callCount).c_str(),
                                         FormatGroupedNumber(12, perCallUs).c_str(),
                                         FormatGroupedNumber(15, ownNsPerCall).c_str(), record->name.c_str()));
  }
  return texts;
}

void CProfiler::Report() const {
  for (const std::string& text : BuildReport())
    DebugPrint(text);
}

}  // namespace qeb43vm
