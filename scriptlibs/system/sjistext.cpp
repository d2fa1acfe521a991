/*
 * Character-aware operations on Shift-JIS byte strings. Every scan steps by CharBytes and compares
 * codes from CharCode, so a search, trim or split only ever tests character starts. Positions
 * given to scripts are character indexes, which ByteOffsetOfChar turns into byte offsets.
 * ReplaceAll and Pad check kMaxBuiltText and return the input unchanged rather than build a longer
 * result. The trim and split helpers take code sets built by MakeCharSet.
 */
#include "scriptlibs/system/sjistext.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/utility.h"

namespace sjistext {

namespace {

// Whether `search` follows at byte `at` (the first byte decides most tests).
bool BytesAt(std::string_view text, size_t at, std::string_view search) {
  // An empty search matches anywhere. Otherwise `at` must be below text.size(), since the first
  // byte is read before the length is checked.
  if (search.empty())
    return true;
  return text[at] == search[0] && text.size() - at >= search.size() &&
         std::memcmp(text.data() + at, search.data(), search.size()) == 0;
}

bool InSet(const CCharSet& set, uint32_t code) { return set.find(code) != set.end(); }

// The text up to its first zero byte, as a script string holding it reads.
std::string UpToZero(std::string text) {
  const size_t zero = text.find('\0');
  if (zero != std::string::npos)
    text.resize(zero);
  return text;
}

}  // namespace

int32_t CharCount(std::string_view text) {
  int32_t count = 0;
  // A last character whose width runs past the end still counts as one.
  for (size_t at = 0; at < text.size(); at += CharBytes(text, at))
    ++count;
  return count;
}

// `start` is a byte offset, and `index` counts characters from it. The result is -1 for a negative
// index or one at or past the end: with a one-byte then a two-byte character, index 1 gives 1, and
// index 2 gives -1 because offset 3 is the end.
int64_t ByteOffsetOfChar(std::string_view text, int64_t index, size_t start) {
  if (index < 0)
    return -1;
  size_t at = start;
  for (int64_t n = 0; n < index; ++n) {
    if (at >= text.size())
      return -1;
    at += CharBytes(text, at);
  }
  return at < text.size() ? int64_t(at) : -1;
}

std::string Substring(std::string_view text, int64_t start, int64_t length) {
  // A negative start counts from the first character, and a length that runs past the end stops
  // there: Substring of a three-character text from 1 with length 10 gives characters 1 and 2.
  if (start < 0)
    start = 0;
  if (length < 1)
    return {};
  const int64_t first = ByteOffsetOfChar(text, start);
  if (first < 0)
    return {};
  size_t end = size_t(first);
  for (int64_t n = 0; n < length && end < text.size(); ++n)
    end += CharBytes(text, end);
  return std::string(text.substr(size_t(first), end - size_t(first)));
}

std::string SubstringFrom(std::string_view text, int64_t start) {
  // A start at or past the end gives an empty string, since ByteOffsetOfChar then answers -1.
  const int64_t first = ByteOffsetOfChar(text, start < 0 ? 0 : start);
  return first < 0 ? std::string() : std::string(text.substr(size_t(first)));
}

int32_t FindText(std::string_view text, std::string_view search) {
  int32_t index = 0;
  // An empty search gives 0 for a non-empty text and -1 for an empty one.
  for (size_t at = 0; at < text.size(); at += CharBytes(text, at), ++index) {
    if (BytesAt(text, at, search))
      return index;
  }
  return -1;
}

int32_t FindLastText(std::string_view text, std::string_view search) {
  int32_t found = -1;
  int32_t index = 0;
  // Scans the whole text and keeps the last hit; with an empty search, that is the last
  // character's index.
  for (size_t at = 0; at < text.size(); at += CharBytes(text, at), ++index) {
    if (BytesAt(text, at, search))
      found = index;
  }
  return found;
}

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
  // An empty search would be found at every character start without moving
  // the scan: leave the text alone.
  if (search.empty())
    return std::string(text);
  std::string out;
  size_t copied = 0;
  size_t at = 0;
  while (at < text.size()) {
    if (!BytesAt(text, at, search)) {
      at += CharBytes(text, at);
      continue;
    }
    // The limit is checked before each append, so an oversized result is never built; the input
    // comes back whole instead.
    if (out.size() + (at - copied) + replacement.size() > kMaxBuiltText)
      return std::string(text);
    out.append(text, copied, at - copied);
    out.append(replacement);
    // Skipping the whole search keeps matches from overlapping: "aa" in "aaa" is replaced once.
    at += search.size();
    copied = at;
  }
  if (out.size() + (text.size() - copied) > kMaxBuiltText)
    return std::string(text);
  out.append(text, copied, std::string_view::npos);
  return out;
}

// ---------------------------------------------------------------------------
CCharSet MakeCharSet(std::string_view setText) {
  CCharSet set;
  for (size_t at = 0; at < setText.size(); at += CharBytes(setText, at))
    set.insert(CharCode(setText, at));
  return set;
}

const CCharSet& DefaultTrimSet() {
  // Built once, on the first call, and shared by every later caller.
  static const CCharSet set = MakeCharSet(std::string_view(" \f\n\r\t\v\x81\x40", 8));
  return set;
}

size_t FindFirstOf(std::string_view text, size_t begin, size_t end, const CCharSet& set) {
  // An empty set never matches, so the scan answers `end` at once.
  if (set.empty())
    return end;
  for (size_t at = begin; at < end; at += CharBytes(text, at)) {
    if (InSet(set, CharCode(text, at)))
      return at;
  }
  return end;
}

size_t SkipSet(std::string_view text, size_t begin, size_t end, const CCharSet& set) {
  if (set.empty())
    return begin;
  size_t at = begin;
  while (at < end && InSet(set, CharCode(text, at)))
    at += CharBytes(text, at);
  // Clamped because a character's width can step past `end`.
  return at < end ? at : end;
}

size_t EndOfLastNonSet(std::string_view text, size_t begin, size_t end, const CCharSet& set) {
  if (set.empty())
    return end;
  // `last` moves to just after each character outside the set. If every character is in the set,
  // it stays at `begin` and the range is empty.
  size_t last = begin;
  for (size_t at = begin; at < end;) {
    const size_t next = at + CharBytes(text, at);
    if (!InSet(set, CharCode(text, at)))
      last = next;
    at = next;
  }
  return last < end ? last : end;
}

std::string Trim(std::string_view text, const CCharSet& set, ETrim side) {
  size_t begin = 0;
  size_t end = text.size();
  if (side != ETrim::Right)
    begin = SkipSet(text, begin, end, set);
  // The right end is searched from the new begin, so a text made only of set characters trims to
  // empty.
  if (side != ETrim::Left)
    end = EndOfLastNonSet(text, begin, end, set);
  return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> Split(std::string_view text, const CCharSet& separators, bool keepSeparators) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (true) {
    const size_t separator = FindFirstOf(text, at, text.size(), separators);
    // Separators in a row, or at either end, give no empty pieces; an empty text gives no pieces
    // at all.
    if (separator > at)
      pieces.emplace_back(text.substr(at, separator - at));
    if (separator >= text.size())
      break;
    const size_t width = CharBytes(text, separator);
    // Each kept separator is its own piece, placed between the pieces it divides.
    if (keepSeparators)
      pieces.emplace_back(text.substr(separator, width));
    at = separator + width;
  }
  return pieces;
}

// ---------------------------------------------------------------------------
std::string NormaliseNumber(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t width = CharBytes(text, at);
    const uint32_t code = CharCode(text, at);
    // Codes 0x824F..0x8258 become ASCII digits: 0x824F & 0xFF is 0x4F, and 0x4F - 31 is 0x30,
    // which is '0'. 0x8144 becomes '.'.
    if (code >= 0x824F && code <= 0x8258)
      out.push_back(char((code & 0xFF) - 31));
    else if (code == 0x8144)
      out.push_back('.');
    else
      out.append(text, at, width);
    at += width;
  }
  return out;
}

int32_t ParseInt(std::string_view text) { return common::ScanIntSaturated(NormaliseNumber(text).c_str()); }

float ParseFloat(std::string_view text) {
  const std::string normal = NormaliseNumber(text);
  const char* begin = normal.c_str();
  char* end = nullptr;
  const float value = std::strtof(begin, &end);
  // Text that strtof cannot read at all gives 0, while a readable prefix such as "1.5x" gives 1.5.
  return end == begin ? 0.0f : value;
}

namespace {

// Shifts ASCII letters in [first, last] by `asciiShift` and full-width
// letters with trail bytes in [wideFirst, wideLast] by `wideShift`.
std::string MapCase(std::string_view text, char first, char last, int asciiShift, uint8_t wideFirst, uint8_t wideLast,
                    int wideShift) {
  std::string out(text);
  for (size_t at = 0; at < out.size();) {
    const size_t width = CharBytes(out, at);
    // Only one-byte characters, and two-byte characters led by 0x82, are changed; a trail byte
    // outside the range stays as it is.
    if (width == 1 && out[at] >= first && out[at] <= last) {
      out[at] = char(out[at] + asciiShift);
    } else if (width == 2 && uint8_t(out[at]) == 0x82) {
      const uint8_t trail = uint8_t(out[at + 1]);
      if (trail >= wideFirst && trail <= wideLast)
        out[at + 1] = char(trail + wideShift);
    }
    at += width;
  }
  return out;
}

}  // namespace

// ToLower moves trail bytes 0x60..0x79 up by 33 to 0x81..0x9A, and ToUpper moves that range back
// down.
std::string ToLower(std::string_view text) { return MapCase(text, 'A', 'Z', 32, 0x60, 0x79, 33); }
std::string ToUpper(std::string_view text) { return MapCase(text, 'a', 'z', -32, 0x81, 0x9A, -33); }

std::string Pad(std::string_view text, int32_t width, int32_t fillCode, EPadSide side) {
  // `width` is in bytes. 64-bit arithmetic keeps a negative width or a long text from wrapping
  // around.
  const int64_t missing = int64_t(width) - int64_t(text.size());
  if (missing <= 0 || uint64_t(width) > kMaxBuiltText)
    return std::string(text);
  std::string fill;
  // A fill code with a high byte adds missing / 2 byte pairs, so an odd gap ends one byte short:
  // width 5 over two bytes of text adds one pair, giving four bytes.
  if ((fillCode & 0xFF00) != 0) {
    const char pair[2] = {char((fillCode / 256) & 0xFF), char(fillCode & 0xFF)};
    fill.reserve(size_t(missing));
    for (int64_t n = 0; n < missing / 2; ++n)
      fill.append(pair, 2);
  } else {
    fill.assign(size_t(missing), char(fillCode & 0xFF));
  }
  // UpToZero cuts at the first zero byte, so a fill byte of 0 placed on the left leaves an empty
  // string.
  return UpToZero(side == EPadSide::Left ? fill.append(text) : std::string(text).append(fill));
}

}  // namespace sjistext
