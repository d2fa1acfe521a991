// Frame pacing against a manual clock and a recording sleeper: the wait and
// its carry, late frames, the inactive-window sleep, restarts, frame
// skipping and the frame rate.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/sprites/framepacing.h"
#include "platform/clock.h"
#include "tests/graphics/sprites/spritefixture.h"

namespace spritetest {
namespace {

class FramePacingTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_previous = chipmunk::SetSleeper([this](uint32_t milliseconds) {
      sleeps.push_back(milliseconds);
      m_clock.Advance(milliseconds);
    });
    m_skipper.Reset(&m_window, &m_timer);
  }
  void TearDown() override { chipmunk::SetSleeper(m_previous); }

  // The sleeps of one frame end after a frame of `milliseconds`.
  std::vector<uint32_t> Frame(uint64_t milliseconds, bool active = true) {
    sleeps.clear();
    m_clock.Advance(milliseconds);
    m_window.active = active;
    m_skipper.EndFrame();
    return sleeps;
  }

  std::vector<uint32_t> sleeps;
  platform::CManualClock m_clock{5000};
  platform::CScopedClock m_scoped{m_clock};
  CClockTimer m_timer;
  CFakeMainWindow m_window;
  chipmunk::CFrameSkipper m_skipper;
  chipmunk::FSleeper m_previous;
};

TEST_F(FramePacingTest, ShortFramesSleepTheRestAndCarryTheFraction) {
  EXPECT_EQ(Frame(10), std::vector<uint32_t>{6});
  EXPECT_NEAR(m_skipper.GetCarry(), 0.666666f, 1e-5f);
  // 10 ms plus the carry: 10.666666, so 6 ms again and nothing left over.
  EXPECT_EQ(Frame(10), std::vector<uint32_t>{6});
  EXPECT_NEAR(m_skipper.GetCarry(), 0.0f, 1e-6f);
  EXPECT_EQ(Frame(0), std::vector<uint32_t>{16});
}

TEST_F(FramePacingTest, LateFramesAreNotMadeUpAndYieldOneMillisecond) {
  const struct {
    uint64_t frame;
    std::vector<uint32_t> sleeps;
  } cases[] = {
      {17, {1}},
      {100, {1}},
      {5, {10}},  // 6 ms with the yield before it
      {16, {1}},  // with the carry exactly 16.666666 ms: no sleep
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Frame(c.frame), c.sleeps) << c.frame;
    EXPECT_LT(m_skipper.GetCarry(), 1.0f);
  }
  // The frame after a late one is measured from the end of the late one
  // (the yield included).
  Frame(40);
  EXPECT_EQ(Frame(9), std::vector<uint32_t>{6});
}

TEST_F(FramePacingTest, AnInactiveWindowSleepsFiftyWhenAskedTo) {
  EXPECT_EQ(Frame(5, false), std::vector<uint32_t>{11}) << "not asked to";
  m_skipper.SetSleepWhenInactive(true);
  EXPECT_EQ(Frame(5, true), std::vector<uint32_t>{11});
  EXPECT_EQ(Frame(5, false), (std::vector<uint32_t>{50, 1}));
}

TEST_F(FramePacingTest, TurningTheWaitBackOnRestartsTheClock) {
  m_clock.Advance(5);
  m_skipper.SetWait(true);  // already on: no restart
  EXPECT_EQ(Frame(5), std::vector<uint32_t>{6});

  m_skipper.SetWait(false);
  EXPECT_EQ(Frame(5), std::vector<uint32_t>{1}) << "no wait";
  m_clock.Advance(300);
  m_skipper.SetWait(true);
  EXPECT_EQ(Frame(10), std::vector<uint32_t>{6}) << "measured from the switch";
}

TEST_F(FramePacingTest, SkippingStepsNineInTenAndNeverWaits) {
  m_skipper.SetSkipRequest(true);
  m_skipper.SetSkipPermission(false);
  EXPECT_FALSE(m_skipper.SkipStep()) << "not permitted";
  EXPECT_EQ(Frame(5), std::vector<uint32_t>{11});

  m_skipper.SetSkipPermission(true);
  std::vector<bool> skipped;
  for (int step = 1; step <= 20; ++step) {
    skipped.push_back(m_skipper.SkipStep());
    EXPECT_EQ(Frame(1), std::vector<uint32_t>{1}) << "step " << step;
  }
  const std::vector<bool> expected = {true, true, true, true, true, true, true, true, true, false,
                                      true, true, true, true, true, true, true, true, true, false};
  EXPECT_EQ(skipped, expected);

  // Blocked, skipping stops; the counter resumes where it stood.
  m_skipper.SkipStep();
  m_skipper.SetSkipBlock(true);
  EXPECT_FALSE(m_skipper.SkipStep());
  EXPECT_EQ(m_skipper.GetSkipCounter(), 1);
  m_skipper.SetSkipBlock(false);
  EXPECT_TRUE(m_skipper.SkipStep());
  EXPECT_EQ(m_skipper.GetSkipCounter(), 2);
}

TEST(FrameCounterTest, TheRateIsFramesPerSecondOfTheLastFullSecond) {
  platform::CManualClock clock(1000);
  platform::CScopedClock scoped(clock);
  CClockTimer timer;
  chipmunk::CFPS fps;
  fps.Reset(&timer);
  for (int frame = 0; frame < 58; ++frame) {
    clock.Advance(17);
    fps.Count();
  }
  EXPECT_EQ(fps.GetRate(), 0.0f) << "986 ms: no full second yet";
  clock.Advance(14);
  fps.Count();
  EXPECT_FLOAT_EQ(fps.GetRate(), 59.0f);
  clock.Advance(500);
  fps.Count();
  EXPECT_FLOAT_EQ(fps.GetRate(), 59.0f) << "kept until the next full second";
  clock.Advance(1500);
  fps.Count();
  EXPECT_FLOAT_EQ(fps.GetRate(), 1.0f) << "two frames over 2000 ms";
}

// The engine's frame step under skipping builds the view at every tenth step.
TEST_F(SpriteEngineTest, SkippedFrameStepsLeaveTheViewUnbuilt) {
  chipmunk::CFrameSkipper& skipper = Sprites().Skipper();
  skipper.SetSkipRequest(true);
  for (int step = 1; step <= 10; ++step) {
    View()->built = false;
    EXPECT_TRUE(chipmunk::FrameStep()) << step;
    EXPECT_EQ(View()->built, step == 10) << step;
  }
}

}  // namespace
}  // namespace spritetest
