#include <gtest/gtest.h>

#include <thread>

#include "platform/cpu.h"

TEST(CpuInfo, IsConsistent) {
  const platform::SCpuInfo& info = platform::CpuInfo();
  EXPECT_EQ(&info, &platform::CpuInfo());
  EXPECT_GE(info.logicalCores, 1);
#if defined(__x86_64__)
  // Every x86-64 processor has SSE and SSE2.
  EXPECT_EQ(info.vendor.size(), 12u);
  EXPECT_TRUE(info.sse);
  EXPECT_TRUE(info.sse2);
  EXPECT_EQ(info.brand.find_first_of('\0'), std::string::npos);
  if (!info.brand.empty()) {
    EXPECT_NE(info.brand.front(), ' ');
    EXPECT_NE(info.brand.back(), ' ');
  }
  // AVX2 is only reported together with AVX (both need the OS's support).
  if (info.avx2) {
    EXPECT_TRUE(info.avx);
  }
#endif
}
