// The EX text analysis on arbitrary input: lexing, the preprocessor (a few
// script constants are known), the grammar and the value expressions.  It
// must end without a crash or a hang, and within memory proportional to the
// input.  A set that was read is then walked by name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/text/textanalyser.h"
#include "tests/support/fakeconstants.h"

namespace {

testsupport::CFakeConstants& Constants() {
  static testsupport::CFakeConstants* constants = [] {
    auto* made = new testsupport::CFakeConstants;
    made->ints["Width"] = 640;
    made->floats["Rate"] = 0.5f;
    made->bools["Flag"] = true;
    made->strings["Title"] = "title";
    return made;
  }();
  return *constants;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  exfile::CDefineDataFactory set;
  std::string log;
  exfile::CEXTextAnalyser analyser(&log);
  (void)analyser.AnalyseImage(data, size, set, &Constants());
  common::CStringWrapper text;
  for (const auto& record : set.Records()) {
    (void)record->ReadInt(0);
    (void)record->GetString("");
    if (exfile::CDefineDataTable* table = record->AsTable())
      for (int r = 0; r < table->GetRowCount(); ++r)
        for (int c = 0; c < table->GetColumnCount(); ++c)
          table->GetString(&text, r, c, "");
    if (record->GetType() == exfile::kTypeTree && record->GetTreeObject())
      (void)record->GetTreeObject()->GetNodeCount();
  }
  return 0;
}
