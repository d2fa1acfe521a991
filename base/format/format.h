// printf-style formatting into std::string, one conversion at a time.
// Arguments: int, unsigned int, const char*, uint8_t, float (and the other
// integer and floating kinds, converted as documented in the implementation).
// Each conversion is checked against the kind of the argument it consumes, so
// a format that comes from game data can never read a wrong or missing
// argument.
#pragma once

#include <string>

namespace common {

template <class... Args>
std::string FormatString(const std::string& format, Args... args);

}  // namespace common

// The definition (templates) follows in the implementation header.
#include "base/format/format_impl.h"
