// The String library's text helpers and regular expressions on a page of
// mixed Japanese and ASCII text, each beside a reference doing comparable
// work in the same run: byte-level std::string operations for the
// character-wise helpers, the standard library's wide ECMAScript regular
// expressions for the regular expressions.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "scriptlibs/system/sjisregex.h"
#include "scriptlibs/system/sjistext.h"

namespace {

// About 4 KB: lines of a scenario with names, numbers and settings.
const std::string& PageText() {
  static const std::string text = [] {
    std::string page;
    for (int line = 0; page.size() < 4000; ++line)
      page += SJIS("「今日は") + std::to_string(line) + SJIS("日目だね」と太郎は言った。 volume=") +
              std::to_string(line * 7 % 100) + "\n";
    return page;
  }();
  return text;
}

// The same text as the standard regular expressions read it.
const std::wstring& WidePageText() {
  static const std::wstring text = [] {
    std::wstring wide;
    for (uint32_t unit : sjistext::ToWide(PageText()))
      wide.push_back(wchar_t(unit));
    return wide;
  }();
  return text;
}

// ---------------------------------------------------------------------------
// Finding the last line's marker: a walk over character starts against a
// plain byte search.
void BM_FindText(benchmark::State& state) {
  const std::string& text = PageText();
  const std::string search = SJIS("と太郎は言った。 volume=69");
  for (auto _ : state)
    benchmark::DoNotOptimize(sjistext::FindText(text, search));
}
BENCHMARK(BM_FindText);

void BM_Reference_ByteFind(benchmark::State& state) {
  const std::string& text = PageText();
  const std::string search = SJIS("と太郎は言った。 volume=69");
  for (auto _ : state)
    benchmark::DoNotOptimize(text.find(search));
}
BENCHMARK(BM_Reference_ByteFind);

void BM_ReplaceAll(benchmark::State& state) {
  const std::string& text = PageText();
  const std::string search = SJIS("太郎");
  const std::string replacement = SJIS("花子");
  for (auto _ : state)
    benchmark::DoNotOptimize(sjistext::ReplaceAll(text, search, replacement));
}
BENCHMARK(BM_ReplaceAll);

void BM_Reference_ByteReplace(benchmark::State& state) {
  const std::string& text = PageText();
  const std::string search = SJIS("太郎");
  const std::string replacement = SJIS("花子");
  for (auto _ : state) {
    std::string out;
    size_t copied = 0;
    for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, copied)) {
      out.append(text, copied, at - copied);
      out += replacement;
      copied = at + search.size();
    }
    out.append(text, copied, std::string::npos);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Reference_ByteReplace);

void BM_SplitLines(benchmark::State& state) {
  const std::string& text = PageText();
  const sjistext::CCharSet separators = sjistext::MakeCharSet("\n");
  for (auto _ : state)
    benchmark::DoNotOptimize(sjistext::Split(text, separators, false));
}
BENCHMARK(BM_SplitLines);

// ---------------------------------------------------------------------------
// The wide form every regular expression starts from, against the engine's
// whole-text conversion to UTF-8.
void BM_ToWide(benchmark::State& state) {
  const std::string& text = PageText();
  for (auto _ : state)
    benchmark::DoNotOptimize(sjistext::ToWide(text));
}
BENCHMARK(BM_ToWide);

void BM_Reference_SJISToUTF8(benchmark::State& state) {
  const std::string& text = PageText();
  std::string out;
  for (auto _ : state) {
    common::SJISToUTF8(out, text);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Reference_SJISToUTF8);

// Every "volume=<number>" of the page, groups included.
constexpr const char kSettingPattern[] = "(\\w+)=(\\d+)";

void BM_RegexSearchAll(benchmark::State& state) {
  const std::string& text = PageText();
  std::vector<std::string> matches;
  for (auto _ : state) {
    sjistext::RegexSearchAll(text, kSettingPattern, matches);
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_RegexSearchAll);

void BM_Reference_WregexSearchAll(benchmark::State& state) {
  const std::wstring& text = WidePageText();
  const std::wregex pattern(L"(\\w+)=(\\d+)", std::regex::ECMAScript);
  for (auto _ : state) {
    std::vector<std::wstring> matches;
    for (std::wsregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
      matches.push_back(it->str());
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_Reference_WregexSearchAll);

// A search that fails: every start position is tried.
constexpr const char kMissingPattern[] = "[a-z]+=\\d+!";

void BM_RegexSearchMiss(benchmark::State& state) {
  const std::string& text = PageText();
  for (auto _ : state)
    benchmark::DoNotOptimize(sjistext::RegexSearch(text, kMissingPattern, false, nullptr));
}
BENCHMARK(BM_RegexSearchMiss);

void BM_Reference_WregexSearchMiss(benchmark::State& state) {
  const std::wstring& text = WidePageText();
  const std::wregex pattern(L"[a-z]+=\\d+!", std::regex::ECMAScript);
  for (auto _ : state)
    benchmark::DoNotOptimize(std::regex_search(text, pattern));
}
BENCHMARK(BM_Reference_WregexSearchMiss);

void BM_RegexReplace(benchmark::State& state) {
  const std::string& text = PageText();
  std::string out;
  for (auto _ : state) {
    sjistext::RegexReplace(text, kSettingPattern, "$1:[$2]", out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RegexReplace);

void BM_Reference_WregexReplace(benchmark::State& state) {
  const std::wstring& text = WidePageText();
  const std::wregex pattern(L"(\\w+)=(\\d+)", std::regex::ECMAScript);
  for (auto _ : state)
    benchmark::DoNotOptimize(std::regex_replace(text, pattern, L"$1:[$2]"));
}
BENCHMARK(BM_Reference_WregexReplace);

}  // namespace
