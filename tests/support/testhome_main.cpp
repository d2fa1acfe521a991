// The main function of every test binary: the tests run under a private
// home (tests/support/testhome.h) that is gone when they end.
#include <gtest/gtest.h>

#include "tests/support/testhome.h"

int main(int argc, char** argv) {
  testsupport::CTestHome home;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
