/*
 * Checks the process-wide error queue. ReportError from any thread other than the recorded main
 * thread always queues its message. The main thread shows its message at once, unless a
 * CErrorDeferral scope is open, in which case it queues as well. Ending a scope shows everything
 * pending as one error box, with each message followed by a line break, and every report here
 * answers false. CNoticeCapture collects the boxes shown while it lives.
 */
#include "scene3d/common/errorqueue.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/sjis.h"
#include "tests/support/notices.h"

namespace {

using sealengine::CErrorDeferral;
using sealengine::ReportError;

// A deferred box holds each message followed by a line break (the capture
// drops only the notice's own final one).
//
// The queue is process-wide: each test makes this thread the main thread and
// starts from an empty pending list.
class ErrorQueue : public ::testing::Test {
protected:
  // The flush scope runs inside a discarding capture, so any messages left pending by an earlier
  // test are shown and dropped here.
  void SetUp() override {
    sealengine::SetMainThread();
    testsupport::CNoticeCapture discard;
    CErrorDeferral flush;
  }

  static void ReportFromWorker(const std::string& message) {
    // Joining before returning keeps the referenced message alive for the worker, and it puts the
    // report in the queue before the caller goes on.
    std::thread worker([&] { EXPECT_FALSE(ReportError(message)); });
    worker.join();
  }
};

TEST_F(ErrorQueue, WorkerReportsOfOneFrameStepComeAsOneBoxOfLines) {
  testsupport::CNoticeCapture capture;
  {
    CErrorDeferral step;
    ReportFromWorker(SJIS("ポリゴンデータ【 a 】\nの読み込みに失敗しました"));
    ReportFromWorker("second");
    EXPECT_TRUE(capture.Errors().empty());
  }
  const std::vector<std::string> errors = capture.Errors();
  ASSERT_EQ(errors.size(), 1u);
  // The line break inside the first message is kept as it is; only the separator after each
  // message is added.
  EXPECT_EQ(errors[0], "ポリゴンデータ【 a 】\nの読み込みに失敗しました\nsecond\n");
}

TEST_F(ErrorQueue, WorkerReportOutsideAScopeWaitsForTheNextScope) {
  testsupport::CNoticeCapture capture;
  ReportFromWorker("late");
  EXPECT_TRUE(capture.Errors().empty());
  { CErrorDeferral step; }
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"late\n"});
}

TEST_F(ErrorQueue, MainThreadReportShowsAtOnceOutsideAScopeAndStillAnswersFalse) {
  testsupport::CNoticeCapture capture;
  EXPECT_FALSE(ReportError("now"));
  // A box shown at once gets no added line break.
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"now"});
  // Nothing stays pending.
  { CErrorDeferral step; }
  EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST_F(ErrorQueue, MainThreadReportInsideAStepJoinsTheQueuedWorkerMessagesInOrder) {
  testsupport::CNoticeCapture capture;
  ReportFromWorker("worker");
  {
    CErrorDeferral step;
    EXPECT_FALSE(ReportError("main"));
    EXPECT_TRUE(capture.Errors().empty());
  }
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"worker\nmain\n"});
}

TEST_F(ErrorQueue, TwoStepsInOneFrameGiveTwoBoxes) {
  testsupport::CNoticeCapture capture;
  {
    CErrorDeferral build;
    ReportError("build");
  }
  {
    CErrorDeferral draw;
    ReportError("draw");
  }
  EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"build\n", "draw\n"}));
}

TEST_F(ErrorQueue, NestedScopesRestoreTheValueTheyFound) {
  testsupport::CNoticeCapture capture;
  {
    CErrorDeferral outer;
    {
      CErrorDeferral inner;
      ReportError("inner");
    }
    // The inner end showed what was pending, and reporting stays deferred.
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"inner\n"});
    ReportError("outer");
    EXPECT_EQ(capture.Errors().size(), 1u);
  }
  EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"inner\n", "outer\n"}));
  ReportError("after");
  // Once the outermost scope has ended, main-thread reports are shown at once again, without a
  // trailing break.
  EXPECT_EQ(capture.Errors().back(), "after");
}

TEST_F(ErrorQueue, AnotherThreadAsMainThreadMakesThisOneQueue) {
  testsupport::CNoticeCapture capture;
  std::thread other([] { sealengine::SetMainThread(); });
  other.join();
  // Another thread was named the main thread last, so this thread's report queues until it is made
  // the main thread again and a scope ends.
  ReportError("queued");
  EXPECT_TRUE(capture.Errors().empty());
  sealengine::SetMainThread();
  { CErrorDeferral step; }
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"queued\n"});
}

}  // namespace
