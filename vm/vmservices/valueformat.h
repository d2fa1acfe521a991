// The script's own value formatting: the string operator "%" fills one value
// into a format text at a time, into the first conversion that fits the
// value's kind, and copies the rest of the format unchanged, so a format
// with two conversions is filled by applying the operator twice.
//
// Conversions: "%" [flag "+" or "-"] [width: "*", "0*" or digits]
// ["." precision: "*" or digits] letter.  Int: d x X D (full-width) b (true
// or false) c (character code); float: f F (full-width); string: s.  Texts
// are Shift-JIS: a two-byte character is copied whole and never starts a
// conversion.  Nothing is reported: a conversion that cannot be produced
// leaves its specification text in the result.
#pragma once

#include <cstdint>
#include <string>

namespace qeb43vm {

// One conversion's formatted text must fit this many bytes.
inline constexpr size_t kValueFormatBufferSize = 12288;

std::string FormatIntValue(const std::string& format, int32_t value);
std::string FormatFloatValue(const std::string& format, float value);
std::string FormatStringValue(const std::string& format, const std::string& value);

// Full-width form of a formatted number: blank, "-", "." and digits become
// their two-byte characters; other bytes stay.
std::string ToFullWidthNumber(const std::string& text);

}  // namespace qeb43vm
