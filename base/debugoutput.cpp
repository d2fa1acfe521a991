// Debug output: the process log listeners, standard output or error,
// and the development-environment and log-sink hooks.
#include "base/debugoutput.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

#include "base/globals/globals.h"
#include "base/sjis.h"

namespace {

struct SListeners {
  std::mutex lock;
  std::vector<std::pair<int, DebugOutputListener>> list;
  int nextId = 1;
};

SListeners& Listeners() {
  static SListeners* listeners = new SListeners;  // outlives every static user
  return *listeners;
}

std::mutex& StdoutLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::atomic<DebugPrintToIDEHook> g_ideHook{nullptr};
std::atomic<DebugOutputSinkLookup> g_sinkLookup{nullptr};

// Set while this thread hands a text to the destinations: a DebugPrint made
// from inside one of them goes to standard output only.
thread_local bool t_delivering = false;

void NotifyListeners(const std::string& text) {
  SListeners& listeners = Listeners();
  std::lock_guard<std::mutex> guard(listeners.lock);
  for (const auto& entry : listeners.list) {
    entry.second(text);
  }
}

void WriteSink(const std::string& text) {
  if (globals::DebugOutputSink().IsNull()) {
    DebugOutputSinkLookup lookup = g_sinkLookup.load();
    if (lookup == nullptr || !lookup()) {
      return;
    }
  }
  // A counted copy keeps the sink alive while it writes, even if its owner
  // clears the holder meanwhile.
  const common::CInterfacePtr<IOutputLogSink> sink(globals::DebugOutputSink());
  if (sink.IsNotNull()) {
    sink->Write(text.c_str());
  }
}

// Standard output in console mode; standard error otherwise, where a
// system debugger would read it (a run in console mode without standard
// output, such as a fuzz target, writes to neither).  One line per text: a
// line feed is added unless the text ends in one.
void WriteConsole(const std::string& text) {
  FILE* stream = globals::DebugToStdout().load() ? stdout : !globals::ConsoleMode().load() ? stderr : nullptr;
  if (stream == nullptr) {
    return;
  }
  std::string utf8;
  common::SJISToUTF8(utf8, text);  // unconvertible units become "*"
  if (utf8.empty() || utf8.back() != '\n') {
    utf8 += '\n';
  }
  std::lock_guard<std::mutex> guard(StdoutLock());
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

}  // namespace

void DebugPrint(const std::string& text) {
  // Every destination sees the text up to its first NUL.
  const std::string cut(text.c_str());
  if (t_delivering) {
    WriteConsole(cut);
    return;
  }
  t_delivering = true;
  NotifyListeners(cut);
  WriteConsole(cut);
  DebugPrintToIDE(cut);
  WriteSink(cut);
  t_delivering = false;
}

void DebugPrintLine(const std::string& text) { DebugPrint(text + "\n"); }

void DebugPrintToIDE(const std::string& text) {
  if (DebugPrintToIDEHook hook = g_ideHook.load()) {
    hook(text);
  }
}

int AddDebugOutputListener(DebugOutputListener listener) {
  SListeners& listeners = Listeners();
  std::lock_guard<std::mutex> guard(listeners.lock);
  const int id = listeners.nextId++;
  listeners.list.emplace_back(id, std::move(listener));
  return id;
}

void RemoveDebugOutputListener(int id) {
  SListeners& listeners = Listeners();
  std::lock_guard<std::mutex> guard(listeners.lock);
  for (auto it = listeners.list.begin(); it != listeners.list.end(); ++it) {
    if (it->first == id) {
      listeners.list.erase(it);
      return;
    }
  }
}

DebugPrintToIDEHook SetDebugPrintToIDEHook(DebugPrintToIDEHook hook) { return g_ideHook.exchange(hook); }

DebugOutputSinkLookup SetDebugOutputSinkLookup(DebugOutputSinkLookup lookup) { return g_sinkLookup.exchange(lookup); }

// ---------------------------------------------------------------------------
// CDebugOutputCapture

struct CDebugOutputCapture::SState {
  mutable std::mutex lock;
  std::vector<std::string> texts;
};

CDebugOutputCapture::CDebugOutputCapture() : m_state(new SState), m_id(0) {
  SState* state = m_state;
  m_id = AddDebugOutputListener([state](const std::string& text) {
    std::lock_guard<std::mutex> guard(state->lock);
    state->texts.push_back(text);
  });
}

CDebugOutputCapture::~CDebugOutputCapture() {
  RemoveDebugOutputListener(m_id);
  delete m_state;
}

std::vector<std::string> CDebugOutputCapture::Texts() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->texts;
}

std::vector<std::string> CDebugOutputCapture::Lines() const {
  std::string all;
  for (const std::string& text : Texts()) {
    all += text;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < all.size()) {
    const size_t end = all.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(all.substr(start));
      break;
    }
    lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void CDebugOutputCapture::Clear() {
  std::lock_guard<std::mutex> guard(m_state->lock);
  m_state->texts.clear();
}
