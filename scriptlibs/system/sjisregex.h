// Regular expressions on the script's Shift-JIS strings.
//
// The text and the pattern become wide text (one code point per character,
// see ToWide); the pattern follows the ECMAScript grammar (case-sensitive,
// "." stops at line ends, "$" only at the end of the text, \s including the
// Unicode spaces such as the full-width space; unknown letter escapes stand
// for the letter).  Results are the original bytes of the matched ranges, so
// nothing is ever converted back and every byte survives unchanged.
//
// Every operation has a fixed budget of matching steps and of memory:
// a pattern that would backtrack without end or nest too deep fails like a
// malformed pattern.  A failure (pattern error or exhausted budget) is shown
// to the user with the pattern ("不正な正規表現【 %s 】です" and the engine's
// description) and gives the failure result; nothing else is reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sjistext {

enum class ERegexResult { NoMatch, Match, Failed };

// Matching steps one operation may take (all matches of a search together).
inline constexpr uint64_t kRegexStepBudget = 10'000'000;

// The first match (or, with `whole`, a match of the whole text).  `groups`,
// when given, receives the whole match, then every capture group ("" for a
// group that took no part).
ERegexResult RegexSearch(std::string_view text, std::string_view pattern, bool whole, std::vector<std::string>* groups);
// Every match from left to right without overlap; after an empty match a
// non-empty one at the same place is tried, otherwise the search goes on one
// character later.
ERegexResult RegexSearchAll(std::string_view text, std::string_view pattern, std::vector<std::string>& matches);
// Every match (as RegexSearchAll finds them) replaced by `format`: "$&" the
// match, "$1".."$99" a group, "$`" and "$'" the text before and after the
// match, "$$" a dollar sign; anything else is copied.  The text unchanged
// when the pattern fails (false) or the result would pass kMaxBuiltText.
bool RegexReplace(std::string_view text, std::string_view pattern, std::string_view format, std::string& out);

// The wide form of a text: one code point per character (Shift-JIS through
// the engine's own tables, never the system locale); a character without a
// Unicode form becomes a private-use code point of its own (U+F0000 plus its
// code), so it still matches only itself.  `offsets`, when given, receives
// the byte offset of every character and, last, the text's length.
std::vector<uint32_t> ToWide(std::string_view text, std::vector<uint32_t>* offsets = nullptr);

}  // namespace sjistext
