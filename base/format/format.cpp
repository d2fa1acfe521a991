// The non-template steps of common::FormatString: cutting the format into
// conversions and formatting one checked conversion with the C library.
#include "base/format/format.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace common {

namespace {

// The characters that end a conversion.
bool IsConversionLetter(char ch) { return ch != '\0' && std::strchr("diouxXfeEgGcspn%", ch) != nullptr; }

bool IsSjisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// Length of the text when a cut at `length` bytes must not split a two-byte
// Shift-JIS character.
size_t SjisSafeLength(const char* text, size_t length) {
  size_t i = 0;
  while (i < length) {
    const size_t step = IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + step > length) {
      break;
    }
    i += step;
  }
  return i;
}

constexpr int kMaxField = static_cast<int>(FormatPieceLimit);

// A conversion taken apart: "%" flags width ["." precision] length letter.
struct SConversion {
  std::string flags;
  bool widthStar = false;
  int width = -1;  // -1: none
  bool hasPrecision = false;
  bool precisionStar = false;
  int precision = 0;
  std::string length;  // the validated length modifier as written
  char letter = 0;
};

// Reads digits, saturating at the piece limit (a wider field overflows the
// piece whatever its exact size).
int ReadNumber(const std::string& text, size_t& pos) {
  int value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    if (value < kMaxField) {
      value = value * 10 + (text[pos] - '0');
    }
    ++pos;
  }
  return value < kMaxField ? value : kMaxField;
}

bool ParseConversion(const std::string& text, SConversion& out) {
  if (text.size() < 2 || text[0] != '%' || !IsConversionLetter(text.back())) {
    return false;  // cut off by the end of the format
  }
  out.letter = text.back();
  const size_t end = text.size() - 1;
  size_t pos = 1;
  while (pos < end && std::strchr("-+ #0", text[pos]) != nullptr) {
    out.flags += text[pos++];
  }
  if (pos < end && text[pos] == '*') {
    out.widthStar = true;
    ++pos;
  } else if (pos < end && text[pos] >= '0' && text[pos] <= '9') {
    out.width = ReadNumber(text, pos);
  }
  if (pos < end && text[pos] == '.') {
    out.hasPrecision = true;
    ++pos;
    if (pos < end && text[pos] == '*') {
      out.precisionStar = true;
      ++pos;
    } else {
      out.precision = ReadNumber(text, pos);
    }
  }
  static const char* const kLengths[] = {"hh", "h", "ll", "l", "L", "q", "j", "z", "t", "w", "I64", "I32", "I"};
  for (const char* length : kLengths) {
    const size_t n = std::strlen(length);
    if (text.compare(pos, n, length) == 0 && pos + n <= end) {
      out.length = length;
      pos += n;
      break;
    }
  }
  return pos == end;
}

bool IsInteger(const formatdetail::SFormatArg& arg) {
  return arg.kind == formatdetail::EArgKind::Int32 || arg.kind == formatdetail::EArgKind::Int64;
}

// The value of an integer argument as the C library would read a "*" from
// it: 32-bit kinds as int, 64-bit kinds saturated to the int range.
int64_t StarValue(const formatdetail::SFormatArg& arg) {
  if (arg.kind == formatdetail::EArgKind::Int32) {
    return static_cast<int32_t>(static_cast<uint32_t>(arg.bits));
  }
  if (!arg.isSigned && arg.bits > static_cast<uint64_t>(INT64_MAX)) {
    return INT64_MAX;
  }
  return static_cast<int64_t>(arg.bits);
}

int ClampField(uint64_t value) {
  return value < static_cast<uint64_t>(kMaxField) ? static_cast<int>(value) : kMaxField;
}

template <class T>
std::string FormatPiece(const std::string& spec, T value) {
  // snprintf always terminates the text, so the buffer needs no clearing.
  std::array<char, FormatPieceLimit> buffer;
  const int written = std::snprintf(buffer.data(), buffer.size(), spec.c_str(), value);
  if (written < 0) {
    return std::string();
  }
  // The piece is the buffer's text up to its first NUL ("%c" of 0 ends it).
  size_t length = std::strlen(buffer.data());
  if (static_cast<size_t>(written) >= buffer.size()) {
    length = SjisSafeLength(buffer.data(), length);
  }
  return std::string(buffer.data(), length);
}

}  // namespace

namespace formatdetail {

// Formats one conversion; false when the conversion does not fit its
// arguments (out is then untouched).
bool TryFormatConversion(const std::string& conversion, const SFormatArg* star, const SFormatArg& value,
                         std::string& out) {
  SConversion c;
  if (!ParseConversion(conversion, c)) {
    return false;
  }
  const int stars = (c.widthStar ? 1 : 0) + (c.precisionStar ? 1 : 0);
  if (stars != (star != nullptr ? 1 : 0)) {
    return false;
  }
  if (star != nullptr) {
    if (!IsInteger(*star)) {
      return false;
    }
    const int64_t n = StarValue(*star);
    if (c.widthStar) {
      // A negative width means left-justified.
      if (n < 0) {
        c.flags += '-';
      }
      c.width = ClampField(n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n));
    } else if (n < 0) {
      c.hasPrecision = false;  // a negative precision counts as none
    } else {
      c.precision = ClampField(static_cast<uint64_t>(n));
    }
  }

  std::string spec = "%" + c.flags;
  if (c.width >= 0) {
    spec += std::to_string(c.width);
  }
  if (c.hasPrecision) {
    spec += "." + std::to_string(c.precision);
  }

  switch (c.letter) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
      if (!IsInteger(value)) {
        return false;
      }
      const bool isSigned = c.letter == 'd' || c.letter == 'i';
      if (c.length == "h" || c.length == "hh" || value.kind == EArgKind::Int32) {
        // The C library narrows an int itself for "h" and "hh".
        if (c.length == "h" || c.length == "hh") {
          spec += c.length;
        }
        spec += c.letter;
        const uint32_t bits = static_cast<uint32_t>(value.bits);
        out = isSigned ? FormatPiece(spec, static_cast<int>(static_cast<int32_t>(bits)))
                       : FormatPiece(spec, static_cast<unsigned int>(bits));
        return true;
      }
      spec += "ll";
      spec += c.letter;
      out = isSigned ? FormatPiece(spec, static_cast<long long>(value.bits))
                     : FormatPiece(spec, static_cast<unsigned long long>(value.bits));
      return true;
    }
    case 'c':
      if (!IsInteger(value)) {
        return false;
      }
      spec += 'c';
      out = FormatPiece(spec, static_cast<int>(static_cast<unsigned char>(value.bits)));
      return true;
    case 'f':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
      if (value.kind != EArgKind::Float) {
        return false;
      }
      spec += c.letter;
      out = FormatPiece(spec, value.real);
      return true;
    case 's': {
      if (value.kind != EArgKind::Text) {
        return false;
      }
      spec += 's';
      const char* text = value.useOwned ? value.owned.c_str() : value.text;
      out = FormatPiece(spec, text != nullptr ? text : "(null)");
      return true;
    }
    default:
      // "%n" writes through its argument, "%p" prints an address, and a run
      // ending in "%" other than "%%" has no meaning: none is passed on.
      return false;
  }
}

std::string FormatConversion(const std::string& conversion, const SFormatArg* star, const SFormatArg& value) {
  std::string piece;
  if (!TryFormatConversion(conversion, star, value, piece)) {
    return conversion;
  }
  return piece;
}

}  // namespace formatdetail

std::string FormatPrintfSpecs(const char*& cursor, const FormatConverter& converter) {
  std::string result;
  while (*cursor != '\0') {
    if (*cursor != '%') {
      result += *cursor++;
      continue;
    }
    // Collect "%" up to and including the conversion letter, or up to the
    // end of the format.
    std::string conversion = "%";
    while (cursor[1] != '\0') {
      ++cursor;
      conversion += *cursor;
      if (IsConversionLetter(*cursor)) {
        break;
      }
    }
    if (conversion == "%%") {
      result += '%';
      ++cursor;
      continue;
    }
    result += converter(conversion);
    if (*cursor != '\0') {
      ++cursor;
    }
    break;
  }
  return result;
}

bool FormatSpecHasStar(const char* text) {
  if (text == nullptr) {
    return false;
  }
  const char* p = text;
  for (;;) {
    p = std::strchr(p, '%');
    if (p == nullptr || p[1] == '\0') {
      return false;
    }
    ++p;
    // "%%" is literal text: the next conversion decides.
    if (*p == '%') {
      ++p;
      continue;
    }
    for (; *p != '\0'; ++p) {
      if (*p == '*') {
        return true;
      }
      if (IsConversionLetter(*p)) {
        return false;
      }
    }
    return false;
  }
}

int SprintfFloat(char* buffer, size_t size, const char* format, float value) {
  if (buffer == nullptr || size == 0) {
    return -1;
  }
  buffer[0] = '\0';
  if (format == nullptr) {
    return -1;
  }
  const formatdetail::SFormatArg arg = formatdetail::MakeFormatArg(value);
  bool refused = false;
  const char* cursor = format;
  std::string text = FormatPrintfSpecs(cursor, [&](const std::string& conversion) {
    std::string piece;
    if (!formatdetail::TryFormatConversion(conversion, nullptr, arg, piece)) {
      refused = true;
    }
    return piece;
  });
  text += cursor;
  if (refused || text.size() >= size) {
    return -1;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

}  // namespace common
