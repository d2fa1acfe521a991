// The EX text writer against the analyser: any text the analyser reads is
// written back as EX text, which must read again into the same set.  Sets
// holding what the text has no form for are skipped (see
// exdata/text/textwriter.h): non-finite floats, a last lone lead byte, and
// a short row before the last (a partial table continued after a table
// that ended inside a row).  So are names with a double quote, which the
// analyser's duplicate check compares without their quotes.  A mismatch
// aborts with the text and both sets.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/path.h"
#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/text/textanalyser.h"
#include "exdata/text/textwriter.h"
#include "tests/exdata/setdump.h"

namespace {

bool EndsWithLoneLeadByte(const std::string& text) {
  size_t i = 0;
  while (i < text.size())
    i += common::IsSJISLeadByte(static_cast<uint8_t>(text[i])) ? 2 : 1;
  return i > text.size();
}

bool NameCarried(const std::string& name) { return name.find('"') == std::string::npos && !EndsWithLoneLeadByte(name); }

bool Carried(const exfile::CDefineData& record);

bool ListCarried(const exfile::CDefineDataArray& array) {
  for (size_t i = 0; i < array.Size(); ++i)
    if (!Carried(*array.GetElement(static_cast<int>(i))))
      return false;
  return true;
}

bool NodeCarried(const exfile::CDefineDataTree& node) {
  for (const auto& child : node.Children()) {
    if (!NameCarried(child->GetName()) || (child->GetDefinition() && !Carried(*child->GetDefinition())) ||
        !NodeCarried(*child))
      return false;
  }
  return true;
}

bool Carried(const exfile::CDefineData& record) {
  switch (record.GetType()) {
    case exfile::kTypeFloat:
      return std::isfinite(record.GetFloatField());
    case exfile::kTypeString:
      return !EndsWithLoneLeadByte(record.GetStringField());
    case exfile::kTypeArray:
      return !record.GetArrayObject() || ListCarried(*record.GetArrayObject());
    case exfile::kTypeTable:
      if (const exfile::CDefineDataTable* table = record.GetTableObject()) {
        for (size_t c = 0; c < table->Columns().Size(); ++c)
          if (!NameCarried(table->Columns().At(static_cast<int>(c))->GetName()))
            return false;
        for (size_t r = 0; r < table->RowCount(); ++r) {
          const exfile::CDefineDataArray& row = *table->GetRow(static_cast<int>(r));
          const bool shortBeforeLast = r + 1 < table->RowCount() && row.Size() < table->Columns().Size();
          if (shortBeforeLast || !ListCarried(row))
            return false;
        }
      }
      return true;
    case exfile::kTypeTree:
      return !record.GetTreeObject() || NodeCarried(*record.GetTreeObject());
    default:
      return true;
  }
}

bool Analyse(const uint8_t* data, size_t size, exfile::CDefineDataFactory& set) {
  std::string log;
  exfile::CEXTextAnalyser analyser(&log);
  return analyser.AnalyseImage(data, size, set, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  exfile::CDefineDataFactory first;
  if (!Analyse(data, size, first))
    return 0;
  for (const auto& record : first.Records())
    if (!NameCarried(record->GetName()) || !Carried(*record))
      return 0;
  const std::string text = exfile::WriteEXText(first);
  exfile::CDefineDataFactory second;
  const bool read = Analyse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), second);
  if (!read || extest::DumpSet(first) != extest::DumpSet(second)) {
    std::fprintf(stderr, "written text %s\n%s\nfirst:\n%s\nsecond:\n%s\n", read ? "differs" : "does not read",
                 text.c_str(), extest::DumpSet(first).c_str(), extest::DumpSet(second).c_str());
    std::abort();
  }
  return 0;
}
