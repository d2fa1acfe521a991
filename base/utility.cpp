/*
 * Implements the conversions between text and numbers. ParseInt accumulates digits in unsigned
 * 32-bit arithmetic, and ScanIntSaturated clamps the result of strtoll. ReplaceAll chains one
 * ReplaceOne scan per pair, and each scan steps over whole Shift-JIS characters. PointFromFloats
 * clamps each float through TruncateToInt32, and the SSE queries read platform::CpuInfo.
 */
#include "base/utility.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "base/format/format.h"
#include "platform/cpu.h"

namespace common {

namespace {

bool IsSJISLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

std::string ReplaceOne(const std::string& text, const std::string& key, const std::string& replacement) {
  if (key.empty())
    return text;
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    // Because at advances by whole characters, a key can match only where a character begins.
    // compare clamps its length at the end of the text.
    if (text.compare(at, key.size(), key) == 0) {
      out += replacement;
      at += key.size();
      continue;
    }
    // A lead byte in the last position has no trail byte, so it is copied on its own.
    const size_t width = IsSJISLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
    out.append(text, at, width);
    at += width;
  }
  return out;
}

// The range is checked before the cast because converting an out-of-range float to int is
// undefined behaviour. 2147483648.0f is exactly 2^31, so 3e9 gives INT32_MAX.
int32_t TruncateToInt32(float value) {
  if (std::isnan(value))
    return 0;
  if (value >= 2147483648.0f)
    return std::numeric_limits<int32_t>::max();
  if (value < -2147483648.0f)
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace

bool ParseInt(const char* text, int& out) {
  if (!text)
    return false;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p)))
    ++p;
  // The sign must be followed directly by a digit, so "- 5" fails.
  const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
  if (!std::isdigit(static_cast<unsigned char>(*digits)))
    return false;
  // Accumulate the low 32 bits, as the value is stored into an int.
  uint32_t value = 0;
  for (const char* d = digits; std::isdigit(static_cast<unsigned char>(*d)); ++d)
    value = value * 10 + static_cast<uint32_t>(*d - '0');
  if (*p == '-')
    value = 0u - value;
  out = static_cast<int>(value);
  return true;
}

int32_t ScanIntSaturated(const char* text) {
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // strtoll skips leading blanks and the sign itself. An end pointer still at the start means no
  // digits were read.
  if (end == text)
    return 0;
  if (value > INT32_MAX)
    return INT32_MAX;
  if (value < INT32_MIN)
    return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::string IntToString(int value) { return FormatString("%d", value); }

std::string FloatToString(float value) { return FormatString("%f", value); }

std::string ReplaceAll(const std::string& text, const ReplacePairs& pairs) {
  std::string result = text;
  for (const auto& [key, replacement] : pairs)
    result = ReplaceOne(result, key, replacement);
  return result;
}

bool IsSSESupported() { return platform::CpuInfo().sse; }

bool IsSSE2Supported() { return platform::CpuInfo().sse2; }

CPoint PointFromFloats(float x, float y) { return CPoint(TruncateToInt32(x), TruncateToInt32(y)); }

}  // namespace common
