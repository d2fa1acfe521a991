// Analysing EX texts written in the tests (UTF-8 in the source, Shift-JIS
// when analysed) and reading the results.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/text/textanalyser.h"

namespace extest {

struct SAnalysed {
  bool ok = false;
  std::string log;
  std::unique_ptr<exfile::CDefineDataFactory> set = std::make_unique<exfile::CDefineDataFactory>();

  const exfile::CDefineData* Find(const std::string& path) const { return set->Find(path); }
  int32_t Int(const std::string& path) const {
    const exfile::CDefineData* record = Find(path);
    return record ? record->ReadInt(-999) : -999;
  }
  float Float(const std::string& path) const {
    const exfile::CDefineData* record = Find(path);
    return record ? record->ReadFloat(-999.0f) : -999.0f;
  }
  std::string Text(const std::string& path) const {
    const exfile::CDefineData* record = Find(path);
    return record ? record->GetString("<none>") : "<none>";
  }
  int Type(const std::string& path) const {
    const exfile::CDefineData* record = Find(path);
    return record ? record->GetType() : -1;
  }
};

inline std::string ToSJIS(const std::string& utf8) {
  std::string sjis;
  common::UTF8ToSJIS(sjis, utf8);
  return sjis;
}

// A text in memory (no includes), UTF-8 converted to Shift-JIS first.
inline SAnalysed AnalyseText(const std::string& utf8, IDebugFile* constants = nullptr) {
  SAnalysed out;
  const std::string text = ToSJIS(utf8);
  exfile::CEXTextAnalyser analyser(&out.log);
  out.ok = analyser.AnalyseImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), *out.set, constants);
  return out;
}

// The log line AppendTokenError writes for a token on `line` written `written`.
inline std::string TokenLine(int line, const std::string& written, const std::string& utf8Message) {
  std::string number = std::to_string(line);
  number.insert(0, number.size() < 4 ? 4 - number.size() : 0, ' ');
  return SJIS("　") + number + SJIS("行目: 【") + ToSJIS(written) + SJIS("】") + ToSJIS(utf8Message) + "\n";
}
inline std::string PlainLine(const std::string& utf8Message) { return ToSJIS(utf8Message) + "\n"; }

// Texts that must fail, each with its whole log.
struct SFailure {
  std::string text;
  std::string log;
};
inline void ExpectFailures(const std::vector<SFailure>& cases) {
  for (const SFailure& c : cases) {
    const SAnalysed analysed = AnalyseText(c.text);
    EXPECT_FALSE(analysed.ok) << c.text;
    EXPECT_EQ(analysed.log, c.log) << c.text;
  }
}

}  // namespace extest
