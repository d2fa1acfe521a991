// Template definitions of common::FormatString and its steps.
//
// The formatter cuts the format into pieces, one conversion at a time: each
// step copies the literal text up to the next conversion ("%%" becomes "%"),
// formats that one conversion with the step's argument (or, for a "*" width or
// precision, its two arguments) and leaves the shared cursor after it.  When
// the arguments run out, the rest of the format is copied unchanged; surplus
// arguments produce nothing.
//
// Every conversion is checked against the argument it consumes before any C
// formatting function sees it:
//   "%d %i %u %o %x %X %c"  an integer argument
//   "%f %e %E %g %G"        a floating argument
//   "%s"                    a text argument
//   "*"                     an integer argument (width or precision)
// Length modifiers are validated and then replaced by the argument's own
// size ("h" and "hh" are kept for integers: they only narrow the value).
// A conversion that does not fit its argument, "%n", "%p", a conversion with an
// unknown character, a conversion cut off by the end of the format and any
// other run ending in "%" than "%%" (such as "%5%") consume their argument and
// are copied into the result as written.  A format from game data can
// therefore never make the formatter read a wrong or missing argument.
//
// Argument kinds:
//   int, unsigned int, short, char, bool, uint8_t and other integers of at
//     most 32 bits: a 32-bit value ("%u" of -1 gives 4294967295, "%d" of
//     4294967295u gives -1, as the C library does for 32-bit values);
//     unsigned types narrower than 32 bits are zero-extended, bool is 0 or 1;
//   int64_t, uint64_t, size_t, long: a 64-bit value, printed in full;
//   float, double, long double: a double;
//   const char*, char*, std::string, std::string_view: a text ("%s" stops at
//     the first NUL; a null pointer prints "(null)"); a string_view is copied
//     so it needs no terminator;
//   enumerations: their underlying integer.
//
// One conversion yields at most 12287 bytes (FormatPieceLimit - 1); a longer
// piece is cut there, never inside a two-byte Shift-JIS character.  Widths and
// precisions above the limit are clamped to it before formatting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace common {

// Size of the buffer one conversion is formatted into, terminator included.
inline constexpr size_t FormatPieceLimit = 12288;

using FormatConverter = std::function<std::string(const std::string& conversion)>;

// Copies literal text from the cursor up to and including the first real
// conversion ("%%" reduced to "%" on the way), hands that conversion's text to
// the converter and appends its answer; leaves the cursor after the
// conversion, or on the terminating NUL when the format ends first.
std::string FormatPrintfSpecs(const char*& cursor, const FormatConverter& converter);

// Whether the next conversion in the text (after any "%%") has a "*".
bool FormatSpecHasStar(const char* text);

// Formats one float (as a double) into the buffer with the checks above.
// Returns the number of characters written, or -1 (and an empty buffer when
// it has room for one byte) when the format is refused or the text does not
// fit.
int SprintfFloat(char* buffer, size_t size, const char* format, float value);

namespace formatdetail {

enum class EArgKind : uint8_t { Int32, Int64, Float, Text };

// One argument as the converters see it.  A text argument points to the
// caller's characters, alive for the whole formatting call, or is owned.
struct SFormatArg {
  EArgKind kind = EArgKind::Int32;
  bool isSigned = true;
  uint64_t bits = 0;           // Int32 / Int64: the value's bits
  double real = 0.0;           // Float
  const char* text = nullptr;  // Text (null pointer prints "(null)")
  bool useOwned = false;       // Text copied from a string_view into owned
  std::string owned;
};

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
SFormatArg MakeFormatArg(const T& value) {
  SFormatArg arg;
  if constexpr (std::is_same_v<T, bool>) {
    arg.kind = EArgKind::Int32;
    arg.bits = value ? 1 : 0;
  } else if constexpr (std::is_enum_v<T>) {
    return MakeFormatArg(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_integral_v<T>) {
    arg.kind = sizeof(T) <= 4 ? EArgKind::Int32 : EArgKind::Int64;
    arg.isSigned = std::is_signed_v<T>;
    // Sign-extends signed values, zero-extends unsigned ones.
    if constexpr (std::is_signed_v<T>) {
      arg.bits = static_cast<uint64_t>(static_cast<int64_t>(value));
    } else {
      arg.bits = static_cast<uint64_t>(value);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    arg.kind = EArgKind::Float;
    arg.real = static_cast<double>(value);
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*> ||
                       (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>)) {
    arg.kind = EArgKind::Text;
    arg.text = value;
  } else if constexpr (std::is_same_v<T, std::string>) {
    arg.kind = EArgKind::Text;
    arg.text = value.c_str();
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    arg.kind = EArgKind::Text;
    arg.owned.assign(value.data(), value.size());
    arg.useOwned = true;
  } else {
    static_assert(kAlwaysFalse<T>, "FormatString: unsupported argument type");
  }
  return arg;
}

// Formats one conversion with its value and, for a "*" conversion, the star
// argument.  Returns the conversion text unchanged when they do not fit.
std::string FormatConversion(const std::string& conversion, const SFormatArg* star, const SFormatArg& value);

}  // namespace formatdetail

template <class T>
std::string FormatNext(const char*& cursor, const T& a) {
  const formatdetail::SFormatArg arg = formatdetail::MakeFormatArg(a);
  return FormatPrintfSpecs(cursor, [&arg](const std::string& conversion) {
    return formatdetail::FormatConversion(conversion, nullptr, arg);
  });
}

template <class T1, class T2>
std::string FormatNextStar(const char*& cursor, const T1& a1, const T2& a2) {
  const formatdetail::SFormatArg star = formatdetail::MakeFormatArg(a1);
  const formatdetail::SFormatArg arg = formatdetail::MakeFormatArg(a2);
  return FormatPrintfSpecs(cursor, [&star, &arg](const std::string& conversion) {
    return formatdetail::FormatConversion(conversion, &star, arg);
  });
}

template <class T1, class... Rest>
std::string FormatArgs(const char*& cursor, const T1& a1, const Rest&... rest);

namespace formatdetail {

// The "*" branch of FormatArgs: a1 and a2 go to one conversion.
template <class T1, class T2, class... Rest>
std::string FormatArgsStar(const char*& cursor, const T1& a1, const T2& a2, const Rest&... rest) {
  std::string result = FormatNextStar(cursor, a1, a2);
  if constexpr (sizeof...(Rest) > 0) {
    result += FormatArgs(cursor, rest...);
  }
  return result;
}

}  // namespace formatdetail

template <class T1, class... Rest>
std::string FormatArgs(const char*& cursor, const T1& a1, const Rest&... rest) {
  if constexpr (sizeof...(Rest) == 0) {
    return FormatNext(cursor, a1);
  } else {
    if (FormatSpecHasStar(cursor)) {
      return formatdetail::FormatArgsStar(cursor, a1, rest...);
    }
    // Two statements: the pieces share the cursor and must run in order.
    std::string result = FormatNext(cursor, a1);
    result += FormatArgs(cursor, rest...);
    return result;
  }
}

template <class... Args>
std::string FormatString(const std::string& format, Args... args) {
  // The format is read up to its first NUL.
  const char* cursor = format.c_str();
  std::string body;
  if constexpr (sizeof...(Args) > 0) {
    body = FormatArgs(cursor, args...);
  }
  body += cursor;
  return body;
}

}  // namespace common
