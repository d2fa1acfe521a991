// The compiled EX reader on arbitrary input.  The first byte picks the form:
// odd, the rest is a whole image; even, the rest is a record stream that is
// compressed, scrambled and given a sound header (record count from the
// byte), so mutations reach the record readers instead of dying in zlib.
// A set that was read is then walked through every reader interface.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/exbinary.h"
#include "tests/support/extfwriter.h"

namespace {

void WalkArray(IEXArrayReader& array) {
  common::CStringWrapper text;
  for (int i = -1; i <= array.GetCount(); ++i) {
    (void)array.GetType(i);
    (void)array.GetInt(i, 0);
    (void)array.GetFloat(i, 0.0f);
    array.GetString(&text, i, "");
  }
}

void WalkTable(exfile::CDefineDataTable& table) {
  common::CStringWrapper text;
  for (int r = -1; r <= table.GetRowCount(); ++r) {
    for (int c = -1; c <= table.GetColumnCount(); ++c) {
      (void)table.GetType(r, c);
      (void)table.GetInt(r, c, 0);
      table.GetString(&text, r, c, "");
    }
  }
  (void)table.FindRowByInt(0);
  (void)table.FindRowByString("");
}

void WalkRecord(const exfile::CDefineData& record);

void WalkNode(exfile::CDefineDataTree& node) {
  common::CStringWrapper text;
  for (int i = 0; i < node.GetNodeCount(); ++i)
    node.GetNodeName(&text, i);
  for (int i = 0; i < node.GetValueCount(); ++i)
    node.GetValueName(&text, i);
  if (const exfile::CDefineData* definition = node.GetDefinition())
    WalkRecord(*definition);
  for (const auto& child : node.Children()) {
    (void)node.GetType(child->GetName().c_str());
    WalkNode(*child);
  }
}

void WalkRecord(const exfile::CDefineData& record) {
  (void)record.ReadInt(0);
  (void)record.ReadFloat(0.0f);
  (void)record.GetString("");
  if (exfile::CDefineDataArray* array = record.AsArray()) {
    WalkArray(*array);
    for (size_t i = 0; i < array->Size(); ++i)
      WalkRecord(*array->GetElement(static_cast<int>(i)));
  }
  if (exfile::CDefineDataTable* table = record.AsTable())
    WalkTable(*table);
  if (record.GetType() == exfile::kTypeTree && record.GetTreeObject())
    WalkNode(*record.GetTreeObject());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  std::vector<uint8_t> image;
  if (data[0] & 1) {
    image.assign(data + 1, data + size);
  } else {
    extfwriter::SFile file;
    file.recordCount = data[0] >> 1;
    image = extfwriter::WrapRecordStream(extfwriter::Bytes(data + 1, data + size), file);
  }
  exfile::CDefineDataFactory set;
  std::string log;
  exfile::CEXBinaryAnalyser analyser(&log);
  (void)analyser.Analyse(image.data(), image.size(), set);
  for (const auto& record : set.Records()) {
    const std::string name = record->GetName();
    (void)set.Find(name);
    (void)set.FindNode(name + ".a");
    WalkRecord(*record);
  }
  return 0;
}
