// Debug output: the one way to write a diagnostic line.  Each call hands the
// text at once to every destination: the console (as a UTF-8 line), the
// development environment when one is linked, and the log sink when one is
// set.  Text is Shift-JIS.
//
// Destinations, in the order DebugPrint serves them (the text is cut at its
// first NUL byte for each):
//   1. the process log: every listener added with AddDebugOutputListener;
//   2. the console: standard output when globals::DebugToStdout() is set
//      (console mode), else standard error unless globals::ConsoleMode() is
//      set without standard output; the text converted to UTF-8 as one line
//      (a line feed is added unless the text ends in one, so DebugPrint and
//      DebugPrintLine of a text print the same line), flushed at once;
//   3. DebugPrintToIDE: the development-environment hook, when set;
//   4. the log sink in globals::DebugOutputSink(), when one is held (while
//      none is held, the lookup set with SetDebugOutputSinkLookup is asked
//      first, on every call, so a sink found later is used from then on).
// There is no buffering and no level filter; any thread may call.  A
// DebugPrint made from inside a destination on the same thread (a listener,
// a hook or the sink writing a line of its own) goes to the console only, so
// that no destination is re-entered.
//
// This lives in the base library, not the main system, because the user
// notices of the base library write through it.
#pragma once

#include <functional>
#include <string>
#include <vector>

void DebugPrint(const std::string& text);
void DebugPrintLine(const std::string& text);
void DebugPrintToIDE(const std::string& text);

// ---------------------------------------------------------------------------
// The process log.  A listener sees each text exactly as DebugPrint received
// it (Shift-JIS, up to its first NUL).  Listeners are called one at a time
// under a lock, so a listener must not add or remove listeners itself.  After
// RemoveDebugOutputListener returns, the listener is never called again.
using DebugOutputListener = std::function<void(const std::string& text)>;

// Returns an id for RemoveDebugOutputListener (never 0).
int AddDebugOutputListener(DebugOutputListener listener);
void RemoveDebugOutputListener(int id);

// Collects every text DebugPrint sees while it exists (tests, tools).
class CDebugOutputCapture {
public:
  CDebugOutputCapture();
  ~CDebugOutputCapture();
  CDebugOutputCapture(const CDebugOutputCapture&) = delete;
  CDebugOutputCapture& operator=(const CDebugOutputCapture&) = delete;

  // The texts received so far, one entry per DebugPrint call.
  std::vector<std::string> Texts() const;
  // The received texts joined and split at line feeds; a trailing line feed
  // does not make an empty last line.
  std::vector<std::string> Lines() const;
  void Clear();

private:
  struct SState;
  SState* m_state;
  int m_id;
};

// ---------------------------------------------------------------------------
// Hooks the main system sets once it has the services behind them (null
// clears).  Both are called on the calling thread of DebugPrint.
//
// The hand-over to the development environment; DebugPrintToIDE does nothing
// while this is null.
using DebugPrintToIDEHook = void (*)(const std::string& text);
DebugPrintToIDEHook SetDebugPrintToIDEHook(DebugPrintToIDEHook hook);

// Asked while globals::DebugOutputSink() is empty: the log library sets its
// "ensure" step here, which looks the sink up and stores it in the holder.
// Returns whether the holder now has a sink.
using DebugOutputSinkLookup = bool (*)();
DebugOutputSinkLookup SetDebugOutputSinkLookup(DebugOutputSinkLookup lookup);
