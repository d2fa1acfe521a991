// Script value formatting: one scan of the format, one conversion filled.
#include "vm/vmservices/valueformat.h"

#include <cstdio>
#include <vector>

namespace qeb43vm {
namespace {

// Chooses which conversion letters AcceptsLetter takes and which SValue field a conversion reads.
enum class EKind { Int, Float, String };

// Shift-JIS lead-byte ranges; the byte after a lead byte is the second half of the same character.
bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses the conversion starting at the "%" at `at`; returns the index of
// the conversion letter (which may be the end of the format) and whether a
// "*" occurred.
size_t ParseSpecification(const std::string& format, size_t at, bool& star) {
  // Reads flag, then width, then precision: for "%-05.2f" the "-" is skipped, the digit loop takes
  // "05", then ".2", and the returned index points at "f".
  size_t i = at + 1;
  star = false;
  if (i < format.size() && (format[i] == '+' || format[i] == '-'))
    ++i;
  if (i < format.size() && format[i] == '*') {
    star = true;
    ++i;
  } else if (i + 1 < format.size() && format[i] == '0' && format[i + 1] == '*') {
    star = true;
    i += 2;
  } else {
    while (i < format.size() && IsDigit(format[i]))
      ++i;
  }
  if (i < format.size() && format[i] == '.') {
    ++i;
    if (i < format.size() && format[i] == '*') {
      star = true;
      ++i;
    } else {
      while (i < format.size() && IsDigit(format[i]))
        ++i;
    }
  }
  return i;
}

bool AcceptsLetter(EKind kind, char letter) {
  switch (kind) {
    case EKind::Int:
      return letter == 'd' || letter == 'x' || letter == 'X' || letter == 'D' || letter == 'b' || letter == 'c';
    case EKind::Float:
      return letter == 'f' || letter == 'F';
    case EKind::String:
      return letter == 's';
  }
  return false;
}

// The C library's bounded formatting; false when it fails or would not fit.
template <class T>
bool BoundedFormat(const std::string& specification, T value, std::string& out) {
  // Heap buffer, so a 12288-byte conversion does not sit on the stack.
  std::vector<char> buffer(kValueFormatBufferSize);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  const int n = std::snprintf(buffer.data(), buffer.size(), specification.c_str(), value);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  // snprintf returns the length it needed, so n equal to or above the buffer size means the text
  // was cut off, and that counts as failure.
  if (n < 0 || size_t(n) >= buffer.size())
    return false;
  out.assign(buffer.data(), size_t(n));
  return true;
}

// Only the field matching the kind is read; s must be set for String, which FormatStringValue
// does.
struct SValue {
  int32_t i = 0;
  double f = 0.0;
  const std::string* s = nullptr;
};

std::string Format(const std::string& format, EKind kind, const SValue& value) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t i = 0;
  while (i < format.size()) {
    const uint8_t c = uint8_t(format[i]);
    if (IsLead(c)) {
      // A lead byte in the last position copies just that one byte; a "%" as second byte is never
      // taken as a conversion.
      out.append(format, i, std::min<size_t>(2, format.size() - i));
      i += 2;
      continue;
    }
    if (c != '%') {
      out.push_back(char(c));
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out.push_back('%');
      i += 2;
      continue;
    }
    bool star = false;
    const size_t letterAt = ParseSpecification(format, i, star);
    const std::string specification = format.substr(i, letterAt - i);
    // A "*" fills no conversion. For Int, the value replaces the first "*" and the rest of the
    // format is copied: "%*d px" with 7 gives "%7d px". Other kinds leave the specification as it
    // stands.
    if (star) {
      if (kind == EKind::Int) {
        const size_t starAt = specification.find('*');
        out += specification.substr(0, starAt);
        out += std::to_string(value.i);
        out += specification.substr(starAt + 1);
      } else {
        out += specification;
      }
      out.append(format, letterAt, std::string::npos);
      return out;
    }
    // A format that ends inside a specification gives the letter "\0", which no kind accepts.
    const char letter = letterAt < format.size() ? format[letterAt] : '\0';
    // A letter of another kind keeps its "%" as text and the scan goes on, so a later conversion
    // can be filled: FormatIntValue("%s=%d", 5) gives "%s=5".
    if (!AcceptsLetter(kind, letter)) {
      out.push_back('%');
      ++i;
      continue;
    }
    std::string piece;
    switch (letter) {
      case 'b':
        // Width and precision are ignored for "b".
        piece = value.i != 0 ? "true" : "false";
        break;
      case 'c':
        // Above 255 the high byte comes first: 0x8140 gives bytes 0x81 then 0x40. A zero high byte
        // gives nothing, and a zero low byte gives only the high byte.
        if (value.i > 255) {
          const char first = char((value.i / 256) % 256);
          const char second = char(value.i % 256);
          if (first != '\0') {
            piece.push_back(first);
            if (second != '\0')
              piece.push_back(second);
          }
        } else if ((value.i & 0xFF) != 0) {
          piece.push_back(char(value.i & 0xFF));
        }
        break;
      case 'd':
      case 'x':
      case 'X':
      case 'D': {
        // "D" is formatted as "d" with the same width and precision, then widened.
        const std::string spec = specification + (letter == 'D' ? 'd' : letter);
        if (!BoundedFormat(spec, value.i, piece))
          piece = specification + letter;
        else if (letter == 'D')
          piece = ToFullWidthNumber(piece);
        break;
      }
      case 'f':
      case 'F': {
        if (!BoundedFormat(specification + 'f', value.f, piece))
          piece = specification + letter;
        else if (letter == 'F')
          piece = ToFullWidthNumber(piece);
        break;
      }
      case 's':
        // A string at or above the buffer size is refused before formatting, leaving "%s" with its
        // flags in the result.
        if (value.s->size() >= kValueFormatBufferSize || !BoundedFormat(specification + 's', value.s->c_str(), piece))
          piece = specification + letter;
        break;
      default:
        break;
    }
    out += piece;
    // Exactly one conversion is filled per call; everything after it is copied unchanged.
    out.append(format, letterAt + 1, std::string::npos);
    return out;
  }
  return out;
}

}  // namespace

std::string ToFullWidthNumber(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (c == ' ')
      out += "\x81\x40";
    else if (c == '-')
      out += "\x81\x7C";
    else if (c == '.')
      out += "\x81\x44";
    else if (IsDigit(c)) {
      out.push_back('\x82');
      // Digits become 0x82 followed by the digit plus 0x1F: "12" gives 82 50 82 51.
      out.push_back(char(c + 0x1F));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string FormatIntValue(const std::string& format, int32_t value) {
  SValue v;
  v.i = value;
  return Format(format, EKind::Int, v);
}

std::string FormatFloatValue(const std::string& format, float value) {
  SValue v;
  // Widened to double, the type snprintf's "%f" reads from the variadic arguments.
  v.f = double(value);
  return Format(format, EKind::Float, v);
}

std::string FormatStringValue(const std::string& format, const std::string& value) {
  SValue v;
  // Points at the caller's string, which outlives the Format call.
  v.s = &value;
  return Format(format, EKind::String, v);
}

}  // namespace qeb43vm
