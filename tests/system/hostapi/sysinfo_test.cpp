// The system information texts.
#include "system/hostapi/sysinfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "base/sjis.h"
#include "platform/sysinfo.h"

namespace {

// Expected texts are written as UTF-8 literals and passed through common::SJISFromUTF8Literal so
// they compare with the composed texts.
std::string U(const char* utf8) { return common::SJISFromUTF8Literal(utf8); }

// Each case gives major, minor, server flag, service pack and architecture code; a service pack of
// 0 leaves its field empty, as in the first two cases.
TEST(WinsetSysInfo, OperatingSystemTexts) {
  struct SCase {
    int major, minor;
    bool server;
    int servicePack, architecture;
    const char* expected;
  } cases[] = {
      {10, 0, false, 0, 9, "Windows10：：64："},
      {10, 0, true, 0, 9, "WindowsServer2016：64："},  // no colon after the server product
      {6, 1, false, 1, 0, "Windows7：SP1：32："},
      {6, 3, true, 2, 6, "WindowsServer2012R2：SP2：IA64："},
      {5, 1, false, 3, 5, "WindowsXP：SP3：ARM："},
      {5, 1, true, 0, 0, "：32："},  // servers of that age are not told apart
      {11, 0, false, 7, 12, "不明：SP6以上：etc："},
      {11, 0, true, 5, 9, "SP5：64："},  // unknown servers start with the service pack
  };
  for (const SCase& c : cases)
    EXPECT_EQ(win32only::ComposeOSText(c.major, c.minor, c.server, c.servicePack, c.architecture), U(c.expected))
        << c.expected;
  // This system's text names no Windows product.
  EXPECT_EQ(win32only::GetOSText().rfind(U("不明：："), 0), 0u);
}

// Each CPUID bit set in the leaves becomes one packed bit, in the order of the comments: all nine
// give 0x1FF, and losing only the leaf 7 bit gives 0xFF, so AVX2 is bit 8.
TEST(WinsetSysInfo, FeatureBitsPackInOrderAndAVX2NeedsLeaf7) {
  platform::SCpuIdLeaves leaves;
  leaves.available = true;
  leaves.maxLeaf = 7;
  leaves.leaf1[3] = 1u << 23 | 1u << 25 | 1u << 26;                      // MMX SSE SSE2
  leaves.leaf1[2] = 1u << 0 | 1u << 9 | 1u << 19 | 1u << 20 | 1u << 28;  // SSE3 … AVX
  leaves.leaf7Ebx = 1u << 5;                                             // AVX2
  EXPECT_EQ(win32only::PackCPUFeatures(leaves), 0x1FFu);
  leaves.maxLeaf = 6;  // leaf 7 missing: whatever was read there does not count
  EXPECT_EQ(win32only::PackCPUFeatures(leaves), 0x0FFu);
  // Traced: leaf 1 EDX bit 26 lands on packed bit 2, and ECX bit 19 lands on packed bit 5.
  leaves.leaf1[3] = 1u << 26;
  leaves.leaf1[2] = 1u << 19;
  EXPECT_EQ(win32only::PackCPUFeatures(leaves), (1u << 2) | (1u << 5));
  // Without CPUID nothing is packed, whatever the leaves hold.
  leaves.available = false;
  EXPECT_EQ(win32only::PackCPUFeatures(leaves), 0u);
}

TEST(WinsetSysInfo, ThisMachine) {
  std::string vendor, brand;
  uint32_t signature = 0, features = 0;
  win32only::GetCPUInfo(vendor, signature, features, brand);
  if (platform::CpuIdLeaves().available) {
    // The vendor text is 12 characters, and the features fit in the nine packed bits.
    EXPECT_EQ(vendor.size(), 12u);
    EXPECT_NE(signature, 0u);
    EXPECT_LT(features, 1u << 9);
  }
  EXPECT_EQ(brand.find('\0'), std::string::npos);

  int total = 0, used = -1;
  win32only::GetMemoryInfo(total, used);
  EXPECT_GT(total, 0);
  EXPECT_GE(used, 0);
  EXPECT_LE(used, total);

  const std::string mode = win32only::GetScreenModeText();
  int width = -1, height = -1, bits = -1;
  char end = 0;
  // %c must read a ')' right after bpp; rebuilding the text and comparing it then rules out extra
  // spaces, leading zeros or trailing text.
  ASSERT_EQ(std::sscanf(mode.c_str(), "%d x %d (%dbpp%c", &width, &height, &bits, &end), 4) << mode;
  EXPECT_EQ(end, ')');
  EXPECT_EQ(mode, std::to_string(width) + " x " + std::to_string(height) + " (" + std::to_string(bits) + "bpp)");
}

TEST(WinsetSysInfo, CountryCodeFollowsTheLocale) {
  // The three variables are saved and unset so that only the cases below decide the locale; values
  // keeps copies because getenv's pointers may not survive later setenv and unsetenv calls.
  const char* saved[3];
  std::string values[3];
  const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (int i = 0; i < 3; ++i) {
    saved[i] = std::getenv(names[i]);
    if (saved[i] != nullptr)
      values[i] = saved[i];
    unsetenv(names[i]);
  }
  // LC_ALL wins over LANG (a Korean code despite a Japanese LANG), a modifier after @ is ignored,
  // and C, an unknown territory or no locale at all give an empty code; LC_CTYPE stays unset
  // throughout.
  struct SCase {
    const char* all;
    const char* lang;
    const char* code;
  } cases[] = {
      {nullptr, "ja_JP.UTF-8", "81"},
      {nullptr, "en_US", "1"},
      {"ko_KR.eucKR", "ja_JP.UTF-8", "82"},
      {nullptr, "C", ""},
      {nullptr, "pt_BR@x", "55"},
      {nullptr, "xx_ZZ", ""},
      {nullptr, nullptr, ""},
  };
  for (const SCase& c : cases) {
    c.all ? setenv("LC_ALL", c.all, 1) : unsetenv("LC_ALL");
    c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
    EXPECT_EQ(win32only::GetCountryCode(), c.code) << (c.lang ? c.lang : "(none)");
  }
  // Each variable gets back its saved value, or stays unset if it had none.
  for (int i = 0; i < 3; ++i)
    saved[i] ? setenv(names[i], values[i].c_str(), 1) : unsetenv(names[i]);
}

}  // namespace
