/*
 * Checks CWorkerQueue: jobs run one at a time in push order on a worker thread, and the queue
 * drops its reference to each right after its run. It also covers Cancel, Stop, Start, WaitIdle
 * and destruction for pending, running and finished jobs. CTestJob logs both its run and its
 * destruction to a shared CLog, so the order of entries shows both. A gated job can be held inside
 * Execute so calls made while it runs can be observed. PushKept adds a reference for the test so a
 * job can still be inspected after the queue lets go of it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "base/workerqueue.h"

namespace {

using namespace std::chrono_literals;

// What happened, in order, across the test thread and the worker.
class CLog {
public:
  // Locked because the worker thread and the test thread both add entries.
  void Add(const std::string& entry) {
    std::lock_guard lock(m_lock);
    m_entries.push_back(entry);
  }
  // Returns a copy taken under the lock, so the caller reads it without holding the mutex.
  std::vector<std::string> Entries() {
    std::lock_guard lock(m_lock);
    return m_entries;
  }

private:
  std::mutex m_lock;
  std::vector<std::string> m_entries;
};

// A job that logs its run and its destruction (with the thread it died on),
// and that can be held inside Execute until released.
class CTestJob final : public common::SuicideRefCounter<IWorkerThread> {
public:
  // A gated job stays inside Execute until Release_ is called from another thread.
  CTestJob(CLog& log, std::string name, bool gated = false) : m_log(log), m_name(std::move(name)), m_gated(gated) {}
  ~CTestJob() override {
    m_log.Add("~" + m_name);
    // Set only through ReportDeathTo; the destructor writes the id of the thread it runs on.
    if (m_diedOn)
      *m_diedOn = std::this_thread::get_id();
  }

  void Execute() override {
    m_started = true;
    // Polls every millisecond. The flag is atomic because Release_ is called from another thread.
    while (m_gated && !m_released.load())
      std::this_thread::sleep_for(1ms);
    m_log.Add(m_name);
    m_finished = true;
  }

  // Opens the gate; unlike Release, it does not drop a reference.
  void Release_() { m_released = true; }
  void WaitStarted() {
    while (!m_started.load())
      std::this_thread::sleep_for(1ms);
  }
  bool Started() const { return m_started.load(); }
  bool Finished() const { return m_finished.load(); }
  void ReportDeathTo(std::thread::id* where) { m_diedOn = where; }

private:
  CLog& m_log;
  std::string m_name;
  bool m_gated;
  std::atomic<bool> m_released{false};
  std::atomic<bool> m_started{false};
  std::atomic<bool> m_finished{false};
  std::thread::id* m_diedOn = nullptr;
};

// Pushes a job while the test keeps its own reference.
CTestJob* PushKept(thread::CWorkerQueue& queue, CTestJob* job) {
  // The extra reference keeps the job alive after the queue drops its own, so the caller must
  // Release it later.
  job->AddRef();
  queue.Push(job);
  return job;
}

using Entries = std::vector<std::string>;

TEST(WorkerQueue, RunsJobsInOrderAndWaitIdleCoversTheRelease) {
  CLog log;
  thread::CWorkerQueue queue;
  ASSERT_TRUE(queue.Start());
  EXPECT_TRUE(queue.Push(new CTestJob(log, "A")));
  EXPECT_TRUE(queue.Push(new CTestJob(log, "B")));
  EXPECT_TRUE(queue.Push(new CTestJob(log, "C")));
  queue.WaitIdle();
  // ~A before B shows each job is released right after its run, and WaitIdle returns only after
  // the last release.
  EXPECT_EQ(log.Entries(), (Entries{"A", "~A", "B", "~B", "C", "~C"}));
}

TEST(WorkerQueue, PushAllKeepsOrderAndSkipsNull) {
  CLog log;
  thread::CWorkerQueue queue;
  ASSERT_TRUE(queue.Start());
  // Null entries are skipped and PushAll still reports true, while Push(nullptr) reports false.
  EXPECT_TRUE(queue.PushAll({new CTestJob(log, "A"), nullptr, new CTestJob(log, "B")}));
  EXPECT_FALSE(queue.Push(nullptr));
  queue.WaitIdle();
  EXPECT_EQ(log.Entries(), (Entries{"A", "~A", "B", "~B"}));
}

TEST(WorkerQueue, LastReferenceIsDroppedOnTheWorkerThread) {
  CLog log;
  thread::CWorkerQueue queue;
  ASSERT_TRUE(queue.Start());
  std::thread::id diedOn;
  auto* job = new CTestJob(log, "A");
  job->ReportDeathTo(&diedOn);
  queue.Push(job);
  queue.WaitIdle();
  // A set, non-default id proves the destructor ran before WaitIdle returned, on a thread other
  // than the test's.
  EXPECT_NE(diedOn, std::thread::id());
  EXPECT_NE(diedOn, std::this_thread::get_id());
}

TEST(WorkerQueue, CancelPendingRunningFinishedAndUnknownJobs) {
  CLog log;
  thread::CWorkerQueue queue;
  ASSERT_TRUE(queue.Start());
  CTestJob* running = PushKept(queue, new CTestJob(log, "running", true));
  CTestJob* pending = PushKept(queue, new CTestJob(log, "pending"));
  // Waiting until the gated job is inside Execute guarantees the other job is still queued when
  // Cancel runs.
  running->WaitStarted();

  // Pending: removed and released by the queue, never run.
  queue.Cancel(pending);
  EXPECT_EQ(queue.PendingCount(), 0u);
  EXPECT_FALSE(pending->Started());
  // Drops the reference PushKept added, which logs ~pending.
  pending->Release();

  // Running: returns only once the job has finished.
  std::thread releaser([&] {
    // Opens the gate after a delay, so Cancel(running) has to block until Execute returns.
    std::this_thread::sleep_for(30ms);
    running->Release_();
  });
  queue.Cancel(running);
  EXPECT_TRUE(running->Finished());
  releaser.join();

  // Finished, and never pushed: return at once.
  queue.WaitIdle();
  // Canceling a finished job or a never-pushed one returns at once; stranger's only reference is
  // the test's.
  queue.Cancel(running);
  CTestJob* stranger = new CTestJob(log, "stranger");
  queue.Cancel(stranger);
  stranger->Release();
  running->Release();

  // running was never destroyed by the queue while the test held a reference, so ~running comes
  // last, after the test's Release.
  EXPECT_EQ(log.Entries(), (Entries{"~pending", "running", "~stranger", "~running"}));
}

TEST(WorkerQueue, StopLetsTheRunningJobFinishAndKeepsLaterOnes) {
  CLog log;
  thread::CWorkerQueue queue;
  ASSERT_TRUE(queue.Start());
  CTestJob* first = PushKept(queue, new CTestJob(log, "A", true));
  queue.Push(new CTestJob(log, "B"));
  queue.Push(new CTestJob(log, "C"));
  first->WaitStarted();

  std::thread releaser([&] {
    std::this_thread::sleep_for(30ms);
    first->Release_();
  });
  // Stop waits for the running job to finish, then leaves B and C queued.
  queue.Stop();
  releaser.join();
  EXPECT_TRUE(first->Finished());
  EXPECT_EQ(queue.PendingCount(), 2u);
  EXPECT_EQ(log.Entries(), (Entries{"A"}));

  // Stopped: pushing keeps the job but reports that nothing will run it yet.
  EXPECT_FALSE(queue.Push(new CTestJob(log, "D")));

  ASSERT_TRUE(queue.Start());
  queue.WaitIdle();
  first->Release();
  // After the restart B, C and D run in order; ~A comes last because the test held A's reference.
  EXPECT_EQ(log.Entries(), (Entries{"A", "B", "~B", "C", "~C", "D", "~D", "~A"}));
}

TEST(WorkerQueue, PushBeforeStartRunsAfterStart) {
  CLog log;
  thread::CWorkerQueue queue;
  EXPECT_FALSE(queue.Push(new CTestJob(log, "A")));
  queue.WaitIdle();  // nothing runs the job yet: must not wait for ever
  EXPECT_EQ(queue.PendingCount(), 1u);
  EXPECT_TRUE(log.Entries().empty());
  ASSERT_TRUE(queue.Start());
  queue.WaitIdle();
  EXPECT_EQ(log.Entries(), (Entries{"A", "~A"}));
}

TEST(WorkerQueue, DestructionDropsPendingJobsWithoutRunningThem) {
  CLog log;
  {
    thread::CWorkerQueue queue;
    queue.Push(new CTestJob(log, "A"));
    queue.Push(new CTestJob(log, "B"));
  }
  // Destroyed without Start, the queue releases both jobs in push order without running either.
  EXPECT_EQ(log.Entries(), (Entries{"~A", "~B"}));
}

TEST(WorkerQueue, ManyProducersLoseNoJob) {
  thread::CWorkerQueue queue;
  ASSERT_TRUE(queue.Start());
  std::atomic<int> runs{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p)
    producers.emplace_back([&] {
      for (int i = 0; i < 500; ++i)
        queue.Push(thread::MakeWorkerThread([&] { ++runs; }));
    });
  for (auto& p : producers)
    p.join();
  queue.WaitIdle();
  // 4 producers × 500 pushes = 2000 runs.
  EXPECT_EQ(runs.load(), 2000);
}

// A target of a locked job: counted, with a member returning bool.
class ITarget : public IInterface {
public:
  // Pure virtual returning bool, so CLockedWorkerThread<ITarget, bool> has a member to call.
  virtual bool Load() = 0;
};

class CTarget final : public common::SuicideRefCounter<ITarget> {
public:
  explicit CTarget(std::atomic<int>& loads, std::atomic<bool>& destroyed) : m_loads(loads), m_destroyed(destroyed) {}
  // Sets the flag so the test can see when the last reference was dropped.
  ~CTarget() override { m_destroyed = true; }
  bool Load() override {
    ++m_loads;
    return true;
  }

private:
  std::atomic<int>& m_loads;
  std::atomic<bool>& m_destroyed;
};

TEST(LockedWorkerThread, KeepsItsTargetAliveUntilTheJobIsDone) {
  std::atomic<int> loads{0};
  std::atomic<bool> destroyed{false};
  auto* target = new CTarget(loads, destroyed);
  thread::CWorkerQueue queue;
  queue.Push(new thread::CLockedWorkerThread<ITarget, bool>(target, &ITarget::Load));
  // destroyed stays false after this Release, which shows the job took its own reference when it
  // was built.
  target->Release();  // the job's reference is now the only one
  EXPECT_FALSE(destroyed.load());
  ASSERT_TRUE(queue.Start());
  queue.WaitIdle();
  EXPECT_EQ(loads.load(), 1);
  // The target is gone after WaitIdle, so the job dropped its reference once its call finished.
  EXPECT_TRUE(destroyed.load());
}

}  // namespace
