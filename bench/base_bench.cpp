// Reference counting, the interface smart pointer and the worker queue, each
// beside a standard-library reference doing the same work in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/interface.h"
#include "base/interfaceptr.h"
#include "base/workerqueue.h"

namespace {

class IObject : public IInterface {
public:
  virtual int Value() = 0;
};

class CObject final : public common::SuicideRefCounter<IObject> {
public:
  int Value() override { return 1; }
};

// Objects shared by every thread of a multi-threaded run; created once.
IObject* SharedObject() {
  static IObject* object = new CObject;  // never released: lives for the run
  return object;
}
common::CInterfacePtr<IObject>& SharedInterfacePtr() {
  static common::CInterfacePtr<IObject> holder(SharedObject());
  return holder;
}
std::shared_ptr<int>& SharedStdPtr() {
  static std::shared_ptr<int> holder = std::make_shared<int>(1);
  return holder;
}

// ---------------------------------------------------------------------------
// AddRef / Release on one object (alone and contended) against copying and
// dropping a std::shared_ptr, which does the same two atomic operations.
void BM_AddRefRelease(benchmark::State& state) {
  IObject* object = SharedObject();
  for (auto _ : state) {
    object->AddRef();
    benchmark::DoNotOptimize(object->Release());
  }
}
BENCHMARK(BM_AddRefRelease)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

void BM_Reference_SharedPtrCopy(benchmark::State& state) {
  const std::shared_ptr<int>& shared = SharedStdPtr();
  for (auto _ : state) {
    std::shared_ptr<int> copy = shared;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_Reference_SharedPtrCopy)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

// ---------------------------------------------------------------------------
// Copying a shared CInterfacePtr (shared lock on the source, one AddRef, one
// Release) and reading it through Get (shared lock only).
void BM_InterfacePtrCopy(benchmark::State& state) {
  const common::CInterfacePtr<IObject>& shared = SharedInterfacePtr();
  for (auto _ : state) {
    common::CInterfacePtr<IObject> copy(shared);
    benchmark::DoNotOptimize(copy.Get());
  }
}
BENCHMARK(BM_InterfacePtrCopy)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

void BM_InterfacePtrGet(benchmark::State& state) {
  const common::CInterfacePtr<IObject>& shared = SharedInterfacePtr();
  for (auto _ : state)
    benchmark::DoNotOptimize(shared.Get());
}
BENCHMARK(BM_InterfacePtrGet)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

// The standard form of a pointer variable shared between threads.
void BM_Reference_AtomicSharedPtrLoad(benchmark::State& state) {
  static std::shared_ptr<int> shared = std::make_shared<int>(1);
  for (auto _ : state) {
    std::shared_ptr<int> copy = std::atomic_load(&shared);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_Reference_AtomicSharedPtrLoad)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

// ---------------------------------------------------------------------------
// Worker queue throughput: a batch of small jobs pushed and waited for.
constexpr int kBatch = 20000;

void BM_WorkerQueue(benchmark::State& state) {
  thread::CWorkerQueue queue;
  queue.Start();
  std::atomic<int> runs{0};
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      queue.Push(thread::MakeWorkerThread([&runs] { runs.fetch_add(1, std::memory_order_relaxed); }));
    queue.WaitIdle();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_WorkerQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain form: a mutex, a deque of std::function, a condition variable and
// one std::thread; completion is signalled by a second condition variable.
class CReferenceQueue {
public:
  CReferenceQueue() : m_worker([this] { Run(); }) {}
  ~CReferenceQueue() {
    {
      std::lock_guard lock(m_lock);
      m_stop = true;
    }
    m_wake.notify_one();
    m_worker.join();
  }
  void Push(std::function<void()> job) {
    {
      std::lock_guard lock(m_lock);
      m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
  }
  void WaitIdle() {
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
  }

private:
  void Run() {
    std::unique_lock lock(m_lock);
    for (;;) {
      m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
      if (m_stop)
        return;
      std::function<void()> job = std::move(m_jobs.front());
      m_jobs.pop_front();
      m_busy = true;
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
      m_busy = false;
      if (m_jobs.empty())
        m_idle.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<std::function<void()>> m_jobs;
  bool m_busy = false;
  bool m_stop = false;
  std::thread m_worker;
};

void BM_Reference_MutexDequeQueue(benchmark::State& state) {
  CReferenceQueue queue;
  std::atomic<int> runs{0};
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      queue.Push([&runs] { runs.fetch_add(1, std::memory_order_relaxed); });
    queue.WaitIdle();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Reference_MutexDequeQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
