#include "scene3d/common/errorqueue.h"

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "base/thread.h"
#include "base/usernotice/usernotice.h"

namespace sealengine {

namespace {

// Immediate reporting and the main thread are written on the main thread
// only; worker threads read them, hence the atomics.
std::atomic<bool> g_immediate{true};
std::atomic<std::thread::id> g_mainThread{std::thread::id()};

struct SPending {
  thread::CCriticalSection lock;
  std::vector<std::string> messages;
};

// Created on first use and never destroyed: a worker may still report while
// the process ends.
SPending& Pending() {
  static SPending* pending = new SPending;
  return *pending;
}

}  // namespace

bool ReportError(const std::string& message) {
  if (g_immediate.load(std::memory_order_relaxed) &&
      g_mainThread.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    usernotice::Error(message);
    return false;
  }
  SPending& pending = Pending();
  thread::CCriticalLock lock(pending.lock);
  pending.messages.push_back(message);
  return false;
}

void SetMainThread() { g_mainThread.store(std::this_thread::get_id(), std::memory_order_relaxed); }

CErrorDeferral::CErrorDeferral() : m_previous(g_immediate.exchange(false, std::memory_order_relaxed)) {}

CErrorDeferral::~CErrorDeferral() {
  g_immediate.store(m_previous, std::memory_order_relaxed);
  std::vector<std::string> messages;
  {
    SPending& pending = Pending();
    thread::CCriticalLock lock(pending.lock);
    messages = std::exchange(pending.messages, {});
  }
  if (messages.empty())
    return;
  std::string text;
  for (const std::string& message : messages)
    text += message + "\n";
  usernotice::Error(text);
}

}  // namespace sealengine
