// Regular expressions over PCRE2's 32-bit library.
//
// PCRE2 backtracks on its own heap (no recursion on the machine's stack), and
// an automatic callout before every pattern item counts the steps of a whole
// operation against kRegexStepBudget; PCRE2's own match limit only counts per
// start position, which would let a search over a long text take the budget
// once per character.  The heap a match may use is capped too.
//
// Patterns pass through a small translation first, so that the escapes mean
// what they mean in ECMAScript (see TranslatePattern).
#include "scriptlibs/system/sjisregex.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <memory>

#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "scriptlibs/system/sjistext.h"

namespace sjistext {

namespace {

constexpr uint32_t kPrivateBase = 0xF0000;
constexpr uint32_t kHeapLimitKiB = 256 * 1024;
constexpr size_t kCompiledCacheSize = 16;

// ---- wide text --------------------------------------------------------------------
// The code point of one UTF-8 sequence of at most three bytes (the tables'
// widest); 0 when it is not one whole sequence.
uint32_t DecodeUTF8(const std::string& bytes) {
  const size_t n = bytes.size();
  const uint8_t b0 = n > 0 ? uint8_t(bytes[0]) : 0;
  if (n == 1 && b0 < 0x80)
    return b0;
  if (n == 2 && (b0 & 0xE0) == 0xC0)
    return uint32_t(b0 & 0x1F) << 6 | (uint8_t(bytes[1]) & 0x3F);
  if (n == 3 && (b0 & 0xF0) == 0xE0)
    return uint32_t(b0 & 0x0F) << 12 | uint32_t(uint8_t(bytes[1]) & 0x3F) << 6 | (uint8_t(bytes[2]) & 0x3F);
  return 0;
}

uint32_t WideOfChar(std::string_view text, size_t at, size_t width, std::string& scratch) {
  const uint8_t first = uint8_t(text[at]);
  if (first < 0x80)
    return first;
  uint32_t wide = 0;
  if (common::SJISToUTF8(scratch, text.substr(at, width)))
    wide = DecodeUTF8(scratch);
  // Surrogates never come out of the tables; the check keeps the wide text
  // valid UTF-32 whatever they hold.
  if (wide == 0 || (wide >= 0xD800 && wide <= 0xDFFF))
    wide = kPrivateBase + CharCode(text, at);
  return wide;
}

// ---- pattern translation ------------------------------------------------------------
void Append(std::vector<uint32_t>& out, std::u32string_view units) {
  for (char32_t unit : units)
    out.push_back(uint32_t(unit));
}

bool IsAsciiLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether a group name in angle brackets ("<name>") starts at `at`.
bool FollowedByGroupName(const std::vector<uint32_t>& pattern, size_t at) {
  if (at >= pattern.size() || pattern[at] != '<')
    return false;
  size_t end = at + 1;
  while (end < pattern.size() && (IsAsciiLetter(pattern[end]) || pattern[end] == '_' || pattern[end] == '$' ||
                                  (end > at + 1 && pattern[end] >= '0' && pattern[end] <= '9')))
    ++end;
  return end > at + 1 && end < pattern.size() && pattern[end] == '>';
}

// ECMAScript escapes in PCRE2's terms: \s and \S take in the Unicode spaces,
// \v is the vertical tab, and a letter escape ECMAScript does not know stands
// for the letter itself (PCRE2 would read \a, \e, \h, \Q, \p ... as its own
// escapes), as \k does when no group name in angle brackets follows.  '[' inside a class is a plain character, never a POSIX class.
// Inside a class \S keeps PCRE2's ASCII meaning (a class cannot hold a
// negated class).
std::vector<uint32_t> TranslatePattern(const std::vector<uint32_t>& pattern) {
  static constexpr std::u32string_view kKnownEscapes = U"dDwWbBfnrtcxuk0123456789";
  std::vector<uint32_t> out;
  out.reserve(pattern.size() + 16);
  bool inClass = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const uint32_t c = pattern[i];
    if (c == '\\') {
      if (i + 1 == pattern.size()) {
        out.push_back(c);  // PCRE2 reports the trailing backslash
        break;
      }
      const uint32_t escaped = pattern[++i];
      if (escaped == 's')
        Append(out, inClass ? U"\\h\\v\\uFEFF" : U"[\\h\\v\\uFEFF]");
      else if (escaped == 'S')
        Append(out, inClass ? U"\\S" : U"[^\\h\\v\\uFEFF]");
      else if (escaped == 'v')
        Append(out, U"\\x0B");
      else if (escaped == 'k' && (inClass || !FollowedByGroupName(pattern, i + 1)))
        out.push_back('k');  // \k names a group only as \k<name>
      else if (IsAsciiLetter(escaped) && kKnownEscapes.find(char32_t(escaped)) == std::u32string_view::npos)
        out.push_back(escaped);
      else {
        out.push_back('\\');
        out.push_back(escaped);
      }
      continue;
    }
    if (inClass) {
      if (c == ']')
        inClass = false;
      if (c == '[')
        out.push_back('\\');
      out.push_back(c);
      continue;
    }
    if (c == '[')
      inClass = true;
    out.push_back(c);
  }
  return out;
}

// ---- compiled patterns ------------------------------------------------------------
struct SCodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct SMatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct SMatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
using CCodePtr = std::unique_ptr<pcre2_code, SCodeDeleter>;
using CMatchDataPtr = std::unique_ptr<pcre2_match_data, SMatchDataDeleter>;

struct SCompiled {
  std::string pattern;  // the Shift-JIS pattern, the cache key
  std::shared_ptr<pcre2_code> code;
  uint32_t groupCount = 0;  // capture groups, without the whole match
  uint64_t lastUse = 0;
};

std::string ErrorDescription(int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, sizeof(buffer) / sizeof(buffer[0]));
  std::string text;
  for (int i = 0; i < length; ++i)
    text.push_back(buffer[i] < 0x80 ? char(buffer[i]) : '?');
  return text;
}

bool ReportError(std::string_view pattern, int code) {
  return usernotice::Error(SJIS("不正な正規表現【 ") + std::string(pattern) + SJIS(" 】です") + "\n" +
                           ErrorDescription(code));
}

// The compiled form of a pattern, from a small per-thread cache; null after
// reporting a pattern error.
std::shared_ptr<const SCompiled> Compile(std::string_view pattern) {
  thread_local std::vector<std::shared_ptr<SCompiled>> cache;
  thread_local uint64_t uses = 0;
  ++uses;
  for (const std::shared_ptr<SCompiled>& entry : cache) {
    if (entry->pattern == pattern) {
      entry->lastUse = uses;
      return entry;
    }
  }

  const std::vector<uint32_t> wide = TranslatePattern(ToWide(pattern));
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  if (!context) {
    ReportError(pattern, PCRE2_ERROR_NOMEMORY);
    return nullptr;
  }
  pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
  pcre2_set_compile_extra_options(context, PCRE2_EXTRA_ALT_BSUX);
  const uint32_t options = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_DOLLAR_ENDONLY |
                           PCRE2_MATCH_UNSET_BACKREF | PCRE2_AUTO_CALLOUT;
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  static const uint32_t kEmpty = 0;
  pcre2_code* code =
      pcre2_compile(wide.empty() ? &kEmpty : wide.data(), wide.size(), options, &error, &errorOffset, context);
  pcre2_compile_context_free(context);
  if (!code) {
    ReportError(pattern, error);
    return nullptr;
  }

  auto entry = std::make_shared<SCompiled>();
  entry->pattern = std::string(pattern);
  entry->code = std::shared_ptr<pcre2_code>(code, SCodeDeleter());
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &entry->groupCount);
  entry->lastUse = uses;
  if (cache.size() >= kCompiledCacheSize) {
    size_t oldest = 0;
    for (size_t i = 1; i < cache.size(); ++i) {
      if (cache[i]->lastUse < cache[oldest]->lastUse)
        oldest = i;
    }
    cache.erase(cache.begin() + ptrdiff_t(oldest));
  }
  cache.push_back(entry);
  return entry;
}

// ---- one operation ----------------------------------------------------------------
int CountStep(pcre2_callout_block*, void* data) {
  uint64_t& steps = *static_cast<uint64_t*>(data);
  return ++steps > kRegexStepBudget ? PCRE2_ERROR_MATCHLIMIT : 0;
}

// A text being searched with one pattern under one budget.
class CSearch {
public:
  CSearch(std::string_view text, std::shared_ptr<const SCompiled> compiled)
      : m_text(text), m_compiled(std::move(compiled)) {
    m_wide = ToWide(text, &m_offsets);
    m_data.reset(pcre2_match_data_create(m_compiled->groupCount + 1, nullptr));
    m_context.reset(pcre2_match_context_create(nullptr));
    if (m_context) {
      pcre2_set_heap_limit(m_context.get(), kHeapLimitKiB);
      pcre2_set_callout(m_context.get(), CountStep, &m_steps);
    }
  }

  // PCRE2's answer: above 0 for a match, PCRE2_ERROR_NOMATCH, or an error.
  int Match(size_t start, uint32_t options) {
    if (!m_data || !m_context)
      return PCRE2_ERROR_NOMEMORY;
    static const uint32_t kEmpty = 0;
    return pcre2_match(m_compiled->code.get(), m_wide.empty() ? &kEmpty : m_wide.data(), m_wide.size(), start,
                       options | PCRE2_NO_UTF_CHECK, m_data.get(), m_context.get());
  }

  // The last match's range of group `group` in characters; false when the
  // group took no part.
  bool Range(uint32_t group, size_t& begin, size_t& end) const {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_data.get());
    if (group >= pcre2_get_ovector_count(m_data.get()) || ovector[2 * group] == PCRE2_UNSET)
      return false;
    begin = ovector[2 * group];
    end = ovector[2 * group + 1];
    if (end < begin)  // never for the patterns TranslatePattern lets through
      end = begin;
    return true;
  }
  std::string_view Bytes(size_t begin, size_t end) const {
    return m_text.substr(m_offsets[begin], m_offsets[end] - m_offsets[begin]);
  }
  std::string_view Group(uint32_t group) const {
    size_t begin = 0, end = 0;
    return Range(group, begin, end) ? Bytes(begin, end) : std::string_view();
  }
  uint32_t GroupCount() const { return m_compiled->groupCount; }
  size_t Length() const { return m_wide.size(); }

  // Runs `onMatch(begin, end)` for every match in iteration order; the
  // PCRE2 error that stopped it, or 0.
  template <class F>
  int ForEachMatch(F onMatch) {
    size_t start = 0;
    uint32_t options = 0;
    while (start <= m_wide.size()) {
      const int rc = Match(start, options);
      if (rc == PCRE2_ERROR_NOMATCH) {
        if (options == 0 || start >= m_wide.size())
          return 0;
        // No non-empty match where the empty one was: go on one character on.
        ++start;
        options = 0;
        continue;
      }
      if (rc < 0)
        return rc;
      size_t begin = 0, end = 0;
      Range(0, begin, end);
      if (!onMatch(begin, end))
        return 0;
      start = end;
      options = begin == end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    return 0;
  }

private:
  std::string_view m_text;
  std::shared_ptr<const SCompiled> m_compiled;
  std::vector<uint32_t> m_wide;
  std::vector<uint32_t> m_offsets;
  CMatchDataPtr m_data;
  std::unique_ptr<pcre2_match_context, SMatchContextDeleter> m_context;
  uint64_t m_steps = 0;
};

// Appends the format with the match's references filled in.
void ExpandFormat(const CSearch& search, std::string_view format, size_t begin, size_t end, std::string& out) {
  const auto digit = [&](size_t at) { return at < format.size() && format[at] >= '0' && format[at] <= '9'; };
  for (size_t at = 0; at < format.size();) {
    if (format[at] != '$' || at + 1 >= format.size()) {
      const size_t width = CharBytes(format, at);
      out.append(format, at, width);
      at += width;
      continue;
    }
    const char next = format[at + 1];
    if (next == '$' || next == '&' || next == '`' || next == '\'') {
      if (next == '$')
        out.push_back('$');
      else if (next == '&')
        out.append(search.Bytes(begin, end));
      else if (next == '`')
        out.append(search.Bytes(0, begin));
      else
        out.append(search.Bytes(end, search.Length()));
      at += 2;
      continue;
    }
    if (digit(at + 1)) {
      const uint32_t one = uint32_t(next - '0');
      const uint32_t two = digit(at + 2) ? one * 10 + uint32_t(format[at + 2] - '0') : 0;
      if (two >= 1 && two <= search.GroupCount()) {
        out.append(search.Group(two));
        at += 3;
        continue;
      }
      if (one >= 1 && one <= search.GroupCount()) {
        out.append(search.Group(one));
        at += 2;
        continue;
      }
    }
    out.push_back('$');
    ++at;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
std::vector<uint32_t> ToWide(std::string_view text, std::vector<uint32_t>* offsets) {
  std::vector<uint32_t> wide;
  wide.reserve(text.size());
  if (offsets) {
    offsets->clear();
    offsets->reserve(text.size() + 1);
  }
  std::string scratch;
  for (size_t at = 0; at < text.size();) {
    const size_t width = CharBytes(text, at);
    if (offsets)
      offsets->push_back(uint32_t(at));
    wide.push_back(WideOfChar(text, at, width, scratch));
    at += width;
  }
  if (offsets)
    offsets->push_back(uint32_t(text.size()));
  return wide;
}

ERegexResult RegexSearch(std::string_view text, std::string_view pattern, bool whole,
                         std::vector<std::string>* groups) {
  std::shared_ptr<const SCompiled> compiled = Compile(pattern);
  if (!compiled)
    return ERegexResult::Failed;
  CSearch search(text, compiled);
  const int rc = search.Match(0, whole ? PCRE2_ANCHORED | PCRE2_ENDANCHORED : 0);
  if (rc == PCRE2_ERROR_NOMATCH)
    return ERegexResult::NoMatch;
  if (rc < 0) {
    ReportError(pattern, rc);
    return ERegexResult::Failed;
  }
  if (groups) {
    groups->clear();
    for (uint32_t group = 0; group <= search.GroupCount(); ++group)
      groups->emplace_back(search.Group(group));
  }
  return ERegexResult::Match;
}

ERegexResult RegexSearchAll(std::string_view text, std::string_view pattern, std::vector<std::string>& matches) {
  matches.clear();
  std::shared_ptr<const SCompiled> compiled = Compile(pattern);
  if (!compiled)
    return ERegexResult::Failed;
  CSearch search(text, compiled);
  const int rc = search.ForEachMatch([&](size_t begin, size_t end) {
    matches.emplace_back(search.Bytes(begin, end));
    return true;
  });
  if (rc < 0) {
    matches.clear();
    ReportError(pattern, rc);
    return ERegexResult::Failed;
  }
  return matches.empty() ? ERegexResult::NoMatch : ERegexResult::Match;
}

bool RegexReplace(std::string_view text, std::string_view pattern, std::string_view format, std::string& out) {
  out.assign(text);
  std::shared_ptr<const SCompiled> compiled = Compile(pattern);
  if (!compiled)
    return false;
  CSearch search(text, compiled);
  std::string built;
  size_t copiedChars = 0;
  bool tooLong = false;
  const int rc = search.ForEachMatch([&](size_t begin, size_t end) {
    if (begin > copiedChars)
      built.append(search.Bytes(copiedChars, begin));
    ExpandFormat(search, format, begin, end, built);
    copiedChars = end;
    tooLong = built.size() > kMaxBuiltText;
    return !tooLong;
  });
  if (rc < 0) {
    ReportError(pattern, rc);
    return false;
  }
  built.append(search.Bytes(copiedChars, search.Length()));
  if (!tooLong && built.size() <= kMaxBuiltText)
    out = std::move(built);
  return true;
}

}  // namespace sjistext
