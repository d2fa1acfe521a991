/*
 * Tests the threading helpers: the recursive critical section and its scoped lock, the
 * lock-guarded value wrapper, the auto-reset event and its two-event wait, the thread wrapper's
 * start, join and self-delete rules, the monotonic clock and the minimum timer period switch. Many
 * checks probe from a second std::thread, because a recursive section always lets its own thread
 * back in, so only another thread can see whether it is held. The monotonic time tests put a
 * manual clock in place through CScopedClock and call ResetMonotonicTime first, so values held
 * from earlier tests do not carry over.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/thread.h"
#include "platform/clock.h"

namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// Critical section and scoped lock

bool OtherThreadCanEnter(thread::CCriticalSection& section) {
  // The probe uses TryEnter so it never blocks. A successful entry is left again at once, so
  // probing does not change the section's state. Joining before the return makes entered safe to
  // read without an atomic.
  bool entered = false;
  std::thread other([&] {
    entered = section.TryEnter();
    if (entered)
      section.Leave();
  });
  other.join();
  return entered;
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  thread::CCriticalSection section;
  {
    thread::CCriticalLock outer(section);
    thread::CCriticalLock inner(section);
    EXPECT_FALSE(OtherThreadCanEnter(section));
    // After this the section is still entered once by outer, which leaves at the closing brace.
    inner.Unlock();
    EXPECT_FALSE(OtherThreadCanEnter(section)) << "the outer hold must still exclude";
  }
  EXPECT_TRUE(OtherThreadCanEnter(section));
}

TEST(CriticalSection, EarlyUnlockLeavesOnceOnly) {
  thread::CCriticalSection section;
  section.Enter();  // an outer hold the scoped lock must not take away
  {
    thread::CCriticalLock lock(section);
    lock.Unlock();
    // The second Unlock must do nothing; leaving again would undo the manual Enter above and let
    // the probe after the block succeed.
    lock.Unlock();
  }
  // Still held by the Enter above, so the lock's destructor must not leave again after its
  // explicit Unlock.
  EXPECT_FALSE(OtherThreadCanEnter(section));
  section.Leave();
  EXPECT_TRUE(OtherThreadCanEnter(section));
}

TEST(CriticalObject, IncrementsFromManyThreadsAreNotLost) {
  thread::CCriticalObject<int> counter(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        // The test expects the returned handle to hold the lock for the rest of the iteration,
        // making the read and the write of *value one step; 4 threads times 5000 gives 20000.
        auto value = counter.Lock();
        *value = *value + 1;
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(counter.Get(), 20000);
  // With runs the lambda on the guarded value and returns its result: 20000 * 2 = 40000.
  EXPECT_EQ(counter.With([](int& v) { return v * 2; }), 40000);
}

// ---------------------------------------------------------------------------
// Event

// Runs a sequence of operations on one event and returns the results as a
// string of 0 and 1: c create, x close, s set, r reset, w wait without
// blocking.
std::string RunEventScript(const std::string& ops) {
  // A default-constructed event does nothing until Create, which the "srw" case relies on.
  thread::CEvent event;
  std::string results;
  for (char op : ops) {
    bool result = false;
    switch (op) {
      case 'c':
        result = event.Create();
        break;
      case 'x':
        event.Close();
        // Close reports nothing, so it is recorded as 1 to keep one result character per
        // operation.
        result = true;
        break;
      case 's':
        result = event.Set();
        break;
      case 'r':
        result = event.Reset();
        break;
      case 'w':
        // TryWait takes the signal if one is there, so a second w after one s gives 0.
        result = event.TryWait();
        break;
    }
    results += result ? '1' : '0';
  }
  return results;
}

TEST(Event, AutoResetSemantics) {
  struct Case {
    const char* ops;
    const char* expected;
    const char* what;
  } cases[] = {
      {"cw", "10", "a new event is unsignalled"},
      {"csww", "1110", "one wait consumes the signal"},
      {"csssww", "111110", "several sets before a wait count as one"},
      {"csrw", "1110", "reset drops the signal"},
      {"cscw", "1110", "create again replaces a signalled event"},
      {"csxw", "1110", "close drops the event"},
      {"srw", "000", "nothing works before create"},
      {"cxsw", "1100", "nothing works after close"},
  };
  // Result characters line up with the operations, so "cxsw" giving 1100 means create and close
  // succeed while set and wait fail once the event is closed.
  for (const Case& c : cases)
    EXPECT_EQ(RunEventScript(c.ops), c.expected) << c.what << " (" << c.ops << ")";
}

TEST(Event, ReleasesOneBlockedWaiterPerSet) {
  thread::CEvent event;
  ASSERT_TRUE(event.Create());
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&] {
      if (event.Wait())
        ++woken;
    });
  // Lets both waiters block before the first Set; the poll then allows up to about 5 seconds for
  // one wake, and the 20 ms after it gives a second, wrongly woken waiter time to show up.
  std::this_thread::sleep_for(20ms);
  event.Set();
  for (int i = 0; i < 5000 && woken.load() < 1; ++i)
    std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(woken.load(), 1);
  // Releases the remaining waiter, so both joins return.
  event.Set();
  for (auto& w : waiters)
    w.join();
  EXPECT_EQ(woken.load(), 2);
}

TEST(Event, TimedWaitTimesOutUnlessSet) {
  thread::CEvent event;
  ASSERT_TRUE(event.Create());
  // Wait with a number gives false when that time passes with no Set; Wait(10000) below only needs
  // to outlast the setter's 10 ms sleep.
  EXPECT_FALSE(event.Wait(10));
  std::thread setter([&] {
    std::this_thread::sleep_for(10ms);
    event.Set();
  });
  EXPECT_TRUE(event.Wait(10000));
  setter.join();
}

TEST(Event, EndingTheEventReleasesBlockedWaitsWithFailure) {
  for (bool recreate : {false, true}) {
    thread::CEvent event, other;
    ASSERT_TRUE(event.Create());
    ASSERT_TRUE(other.Create());
    std::atomic<int> single{2}, any{2};
    // 2 means not finished yet; the plain waiter stores 1 or 0, the WaitAny waiter its index or
    // -1.
    std::thread waiter([&] { single = event.Wait() ? 1 : 0; });
    std::thread anyWaiter([&] { any = thread::CEvent::WaitAny(other, event); });
    // Repeated, in case a waiter had not begun waiting yet: a wait begun on
    // the new event would otherwise block.
    while (single.load() == 2 || any.load() == 2) {
      std::this_thread::sleep_for(5ms);
      // Both ways of ending the event, replacing it with a new Create or closing it, must release
      // blocked waits with failure.
      if (recreate)
        event.Create();
      else
        event.Close();
    }
    waiter.join();
    anyWaiter.join();
    EXPECT_EQ(single.load(), 0) << "recreate " << recreate;
    EXPECT_EQ(any.load(), -1) << "recreate " << recreate;
    EXPECT_FALSE(event.TryWait()) << "a new event starts unsignalled";
  }
}

TEST(Event, WaitAnyReportsAndConsumesTheSignalledEvent) {
  thread::CEvent first, second;
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  second.Set();
  // WaitAny returns the index of the signalled event and takes its signal, as the TryWait below
  // shows.
  EXPECT_EQ(thread::CEvent::WaitAny(first, second), 1);
  EXPECT_FALSE(second.TryWait());

  first.Set();
  second.Set();
  // With both set, index 0 is reported first and the second event stays set for the next call.
  EXPECT_EQ(thread::CEvent::WaitAny(first, second), 0);
  EXPECT_EQ(thread::CEvent::WaitAny(first, second), 1);

  std::thread setter([&] {
    std::this_thread::sleep_for(10ms);
    first.Set();
  });
  // Nothing is set yet, so this blocks until the setter's 10 ms sleep ends.
  EXPECT_EQ(thread::CEvent::WaitAny(first, second), 0);
  setter.join();

  thread::CEvent never;
  // never was not created, so WaitAny returns -1 at once instead of blocking; first is unsignalled
  // here.
  EXPECT_EQ(thread::CEvent::WaitAny(first, never), -1);
}

TEST(Event, WaitAnyNeverLosesASignalUnderRace) {
  thread::CEvent first, second;
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  constexpr int kRounds = 2000;
  std::atomic<int> received{0};
  std::thread waiter([&] {
    for (int i = 0; i < kRounds; ++i)
      if (thread::CEvent::WaitAny(first, second) == 1)
        ++received;
  });
  // Each set waits for the previous one to be consumed, so no two merge.
  for (int i = 0; i < kRounds; ++i) {
    // received passes i only after the waiter has taken this round's signal from second, since
    // only index 1 is counted.
    second.Set();
    while (received.load() <= i)
      std::this_thread::yield();
  }
  waiter.join();
  EXPECT_EQ(received.load(), kRounds);
}

// ---------------------------------------------------------------------------
// Thread

TEST(Thread, DestructionJoinsARunningThread) {
  std::atomic<bool> finished{false};
  {
    thread::CThread worker;
    ASSERT_TRUE(worker.Start([&] {
      std::this_thread::sleep_for(50ms);
      finished = true;
    }));
    EXPECT_TRUE(worker.IsStarted());
  }
  // finished is true only if the destructor waited for the lambda's 50 ms sleep to end.
  EXPECT_TRUE(finished.load());
}

TEST(Thread, StartWaitsForThePreviousThread) {
  std::atomic<int> order{0};
  int firstSaw = -1, secondSaw = -1;
  thread::CThread worker;
  ASSERT_TRUE(worker.Start([&] {
    std::this_thread::sleep_for(50ms);
    firstSaw = order++;
  }));
  // Called while the first routine is still in its 50 ms sleep.
  ASSERT_TRUE(worker.Start([&] { secondSaw = order++; }));
  // The first thread ended before Start returned, so it took turn 0.
  EXPECT_EQ(firstSaw, 0);
  worker.Join();
  EXPECT_EQ(secondSaw, 1);
  EXPECT_FALSE(worker.IsRunning());
}

// The raw routine form Start also takes: a function of void* returning unsigned; it writes 42
// through the pointer.
unsigned StoreArgument(void* argument) {
  *static_cast<int*>(argument) = 42;
  return 0;
}

TEST(Thread, RoutineWithArgumentAndRefusedStarts) {
  int value = 0;
  thread::CThread worker;
  ASSERT_TRUE(worker.Start(&StoreArgument, &value));
  worker.Join();
  EXPECT_EQ(value, 42);
  // A null routine or an empty std::function is refused and leaves the object not started.
  EXPECT_FALSE(worker.Start(nullptr, &value));
  EXPECT_FALSE(worker.Start(std::function<void()>()));
  EXPECT_FALSE(worker.IsStarted());
}

TEST(Thread, AThreadMayDestroyItsOwnObject) {
  // Allocated with new so the worker thread itself can delete the object that runs it.
  auto* owner = new thread::CThread;
  std::atomic<bool> done{false};
  ASSERT_TRUE(owner->Start([&] {
    std::this_thread::sleep_for(10ms);
    delete owner;  // must not wait for itself
    done = true;
  }));
  // Polls for up to about 5 seconds, since nothing else tells this thread when the worker is done.
  for (int i = 0; i < 5000 && !done.load(); ++i)
    std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(done.load());
}

// A sound buffer's thread stops its own owner when its sound ends, while the
// game thread asks whether it plays or stops it too: the questions and both
// joins may meet.
TEST(Thread, QuestionsAndJoinsFromOtherThreadsMeetASelfJoin) {
  for (int round = 0; round < 200; ++round) {
    thread::CThread worker;
    std::atomic<bool> polling{true};
    std::thread poller([&] {
      while (polling.load()) {
        (void)worker.IsRunning();
        (void)worker.IsStarted();
      }
    });
    // Odd rounds yield first, so across 200 rounds the worker's Join and this thread's Join meet
    // in either order.
    ASSERT_TRUE(worker.Start([&worker, round] {
      if (round % 2)
        std::this_thread::yield();
      worker.Join();  // lets itself go
    }));
    worker.Join();  // may meet the thread's own Join
    // The worker may still be finishing its own Join, so IsRunning is polled for up to about half
    // a second (5000 x 100 us).
    for (int i = 0; i < 5000 && worker.IsRunning(); ++i)
      std::this_thread::sleep_for(100us);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_FALSE(worker.IsStarted());
    polling = false;
    poller.join();
  }
}

// Two threads join one thread at once: neither returns before it has ended,
// and both see it joined.  (A second joiner used to return at once.)
TEST(Thread, EveryJoinerWaitsForTheThreadToEnd) {
  for (int round = 0; round < 20; ++round) {
    thread::CThread worker;
    thread::CEvent release;
    ASSERT_TRUE(release.Create());
    std::atomic<bool> finished{false};
    ASSERT_TRUE(worker.Start([&] {
      release.Wait();
      finished = true;
    }));
    std::atomic<int> entering{0};
    std::atomic<int> returned{0};
    std::atomic<int> early{0};
    // Each joiner counts itself before Join, and counts an early return if Join came back while
    // finished was still false.
    auto join = [&] {
      ++entering;
      worker.Join();
      if (!finished.load())
        ++early;
      EXPECT_FALSE(worker.IsStarted());
      ++returned;
    };
    std::thread first(join);
    std::thread second(join);
    // Both joiners on their way; a joiner that wrongly returns gets time to
    // show it before the thread is let go.
    while (entering.load() < 2)
      std::this_thread::yield();
    // Waits up to about 20 ms for an early return; both joiners should stay blocked because the
    // worker is held in release.Wait.
    for (int i = 0; i < 20 && returned.load() == 0; ++i)
      std::this_thread::sleep_for(1ms);
    EXPECT_EQ(returned.load(), 0) << "round " << round;
    // Only now may the worker finish, after which both joiners must return.
    release.Set();
    first.join();
    second.join();
    EXPECT_EQ(early.load(), 0) << "round " << round;
    EXPECT_TRUE(finished.load());
  }
}

// ---------------------------------------------------------------------------
// Monotonic time

TEST(MonotonicTime, FollowsTheClockAndNeverGoesBack) {
  constexpr uint64_t k32 = 1ull << 32;
  // expected32 is always the low 32 bits of expected64, e.g. 3 * 2^32 + 7 gives 7.
  struct Step {
    uint64_t reading;
    uint64_t expected64;
    uint32_t expected32;
  } steps[] = {
      {1000, 1000, 1000},
      {1500, 1500, 1500},
      {1200, 1500, 1500},  // the clock went back: the last value again
      {1500, 1500, 1500},
      {k32 - 2, k32 - 2, 0xFFFFFFFEu},
      {k32 - 1, k32 - 1, 0xFFFFFFFFu},
      {k32, k32, 0},  // the 32-bit value wraps, the 64-bit one goes on
      {k32 + 5, k32 + 5, 5},
      {k32 - 10, k32 + 5, 5},  // going back across the wrap is still held
      {3 * k32 + 7, 3 * k32 + 7, 7},
  };
  platform::CManualClock clock;
  platform::CScopedClock scope(clock);
  // Clears the held last value, so a larger value from an earlier test cannot pin the results.
  thread::ResetMonotonicTime();
  for (const Step& step : steps) {
    clock.Set(step.reading);
    EXPECT_EQ(thread::GetMonotonicTime64(), step.expected64) << "reading " << step.reading;
    EXPECT_EQ(thread::GetMonotonicTime(), step.expected32) << "reading " << step.reading;
  }
}

TEST(MonotonicTime, NoThreadSeesItGoBack) {
  // The clock starts at 10000 and the jitter thread moves it anywhere in 10000-10999, often
  // backwards, while three readers each check that 20000 successive values never decrease.
  platform::CManualClock clock(10000);
  platform::CScopedClock scope(clock);
  thread::ResetMonotonicTime();
  std::atomic<bool> stop{false};
  std::thread jitter([&] {
    // A fixed seed makes the sequence of clock readings the same on every run.
    std::mt19937 random(7);
    while (!stop.load())
      clock.Set(10000 + random() % 1000);
  });
  std::atomic<int> backwards{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&] {
      uint64_t last = 0;
      for (int i = 0; i < 20000; ++i) {
        const uint64_t now = thread::GetMonotonicTime64();
        if (now < last)
          ++backwards;
        last = now;
      }
    });
  for (auto& r : readers)
    r.join();
  stop = true;
  jitter.join();
  EXPECT_EQ(backwards.load(), 0);
}

TEST(MonotonicTime, SystemClockAdvances) {
  // No scoped clock is in place here, so the system clock is read; before + 4 leaves a margin of
  // one below the 5 ms slept.
  thread::ResetMonotonicTime();
  const uint64_t before = thread::GetMonotonicTime64();
  std::this_thread::sleep_for(5ms);
  EXPECT_GE(thread::GetMonotonicTime64(), before + 4);
}

TEST(TimerPeriod, BeginTwiceDoesNotStackAndEndClears) {
  // Begun twice and ended once: the test expects one End to turn the period off, so Begin calls
  // are not counted.
  common::BeginMinimumTimerPeriod();
  common::BeginMinimumTimerPeriod();
  EXPECT_TRUE(common::IsMinimumTimerPeriodBegun());
  common::EndMinimumTimerPeriod();
  EXPECT_FALSE(common::IsMinimumTimerPeriodBegun());
}

}  // namespace
