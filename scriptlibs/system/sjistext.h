// Character-wise helpers on the script's Shift-JIS byte strings.
//
// Character rule (the only one used here): a byte in 0x81..0x9F or
// 0xE0..0xEF is a lead byte and takes the next byte with it; every other byte
// (ASCII, half-width katakana 0xA1..0xDF, and 0x80, 0xA0, 0xF0..0xFF) is a
// character of its own.  A lead byte at the very end of a text is one
// character by itself, so every walk stops at the end.
//
// A character's code is its byte, or lead * 256 + trail.  A character index
// counts characters from the start of the text.  Searches compare bytes only
// at character starts: a match that would begin on a trail byte is never
// seen.
//
// Texts are byte strings without zero bytes (the script's strings end at
// their first zero).  Functions that build a text never let it grow beyond
// kMaxBuiltText bytes: a script's width or replacement cannot exhaust
// memory; such a request leaves the text as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sjistext {

inline constexpr size_t kMaxBuiltText = size_t(64) << 20;

inline bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

// Bytes of the character starting at byte `at` (1 or 2; 0 at the end).
inline size_t CharBytes(std::string_view text, size_t at) {
  if (at >= text.size())
    return 0;
  return IsLeadByte(uint8_t(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// Code of the character starting at byte `at` (which must lie in the text).
inline uint32_t CharCode(std::string_view text, size_t at) {
  return CharBytes(text, at) == 2 ? uint32_t(uint8_t(text[at])) << 8 | uint8_t(text[at + 1]) : uint8_t(text[at]);
}

int32_t CharCount(std::string_view text);
// Byte offset of character `index` counted from byte `start`; -1 when the
// text ends before that character (an index equal to the count included) or
// the index is negative.
int64_t ByteOffsetOfChar(std::string_view text, int64_t index, size_t start = 0);

// Characters [start, start + length): a start below 0 counts as 0, a length
// below 1 gives "", the part beyond the end is cut off.
std::string Substring(std::string_view text, int64_t start, int64_t length);
std::string SubstringFrom(std::string_view text, int64_t start);

// Character index of the first / last occurrence of `search` (compared at
// character starts); -1 when none.  An empty search is found at every
// character start.
int32_t FindText(std::string_view text, std::string_view search);
int32_t FindLastText(std::string_view text, std::string_view search);
// Every occurrence replaced, left to right without overlap.  An empty search
// or a result beyond kMaxBuiltText gives the text unchanged.
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement);

// ---- character sets ------------------------------------------------------------
using CCharSet = std::unordered_set<uint32_t>;

CCharSet MakeCharSet(std::string_view setText);
// Space, form feed, line feed, carriage return, tab, vertical tab and the
// full-width space.
const CCharSet& DefaultTrimSet();

// Byte positions within [begin, end) of `text`:
// the first character whose code is in the set (end when none or the set is
// empty);
size_t FindFirstOf(std::string_view text, size_t begin, size_t end, const CCharSet& set);
// the first character whose code is not in the set (begin when the set is
// empty);
size_t SkipSet(std::string_view text, size_t begin, size_t end, const CCharSet& set);
// just after the last character whose code is not in the set (begin when all
// are in it, end when the set is empty).
size_t EndOfLastNonSet(std::string_view text, size_t begin, size_t end, const CCharSet& set);

enum class ETrim { Both, Left, Right };
std::string Trim(std::string_view text, const CCharSet& set, ETrim side);

// Pieces between separators; with `keepSeparators` each separator character
// is an element of its own.  No empty pieces.
std::vector<std::string> Split(std::string_view text, const CCharSet& separators, bool keepSeparators);

// ---- conversions ------------------------------------------------------------------
// Full-width digits and the full-width full stop become ASCII.
std::string NormaliseNumber(std::string_view text);
// "%d" / "%f" reading of the normalised text; 0 when no number is there.
// Out-of-range integers saturate.
int32_t ParseInt(std::string_view text);
float ParseFloat(std::string_view text);

// ASCII and full-width Latin letters.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

// Padding to `width` bytes with the fill character: a two-byte fill code
// (high byte set) is repeated (missing / 2) times, a one-byte code `missing`
// times.  The text unchanged when nothing is missing or the result would
// pass kMaxBuiltText; a zero fill byte ends the text there.
enum class EPadSide { Left, Right };
std::string Pad(std::string_view text, int32_t width, int32_t fillCode, EPadSide side);

}  // namespace sjistext
