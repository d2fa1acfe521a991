/*
 * Checks that a manual clock put in by a scoped guard answers platform::Clock() only inside that
 * scope, and that the default clock's nanoseconds never go back.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"

TEST(Clock, ManualClockIsInstalledForAScope) {
  platform::CManualClock manual(5000);
  {
    platform::CScopedClock scope(manual);
    EXPECT_EQ(platform::Clock().Milliseconds(), 5000u);
    platform::Clock().Sleep(250);
    EXPECT_EQ(platform::Clock().Milliseconds(), 5250u);
  }
  EXPECT_NE(&platform::Clock(), &manual);
  const uint64_t a = platform::Clock().Nanoseconds();
  const uint64_t b = platform::Clock().Nanoseconds();
  EXPECT_LE(a, b);
}
