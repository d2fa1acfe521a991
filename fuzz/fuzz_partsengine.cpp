// Calls the "PartsEngine" dispatcher with an arbitrary function index and
// arbitrary argument records (fuzz/partsenginefuzz.h) on one parts engine
// made as the component manager makes it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/partsenginefuzz.h"
#include "parts/scriptlib/partslibrary.h"
#include "system/mainsystem/components.h"

namespace {

void MakeEngineOnce() {
  static const bool made = [] {
    for (const mainsystem::SComponentRow& row : mainsystem::ComponentTable()) {
      if (row.name && std::string(row.name) == "partsengine")
        return row.create(mainsystem::SComponentContext{});
    }
    return false;
  }();
  static_cast<void>(made);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096)
    return 0;
  MakeEngineOnce();
  partsenginefuzz::CReader in(data, size);
  const int32_t index = int32_t(in.Word());
  hllharness::CHLLHarness h;
  hllharness::CArgBuilder args = h.Args();
  for (size_t i = 0; i < partsenginefuzz::kMaxRecords && !in.AtEnd(); ++i)
    partsenginefuzz::AddRecord(h, args, in);
  std::vector<qeb43vm::CHLLArg> records = args.Build();
  const qeb43vm::CHLLValue result = h.Call(&partsengine::PartsEngineDispatcher, index, records);
  // Every answer is of the listed kind; outside the list, none.
  const auto rows = partsengine::PartsEngineSignatures();
  const bool listed = index >= 0 && size_t(index) < rows.size();
  const int32_t expected = listed ? partsengine::ResultTypeCode(rows[size_t(index)].result) : qeb43vm::kTypeNone;
  if (result.GetType() != expected)
    __builtin_trap();
  return 0;
}
