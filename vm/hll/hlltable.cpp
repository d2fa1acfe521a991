#include "vm/hll/hlltable.h"

#include <new>

#include "vm/program/hllbinder.h"

namespace qeb43vm {

// The row's value is built in place in the result record: the record's old
// value is destroyed first, as an assignment would, but no temporary is
// moved from and destroyed (bench/vm_hllrow_bench.cpp).  The record the
// machine hands over is new (none), which holds no page, host or nested
// value: there is nothing to destroy then.
CHLLValue* DispatchHLLRow(std::span<const SHLLRow> rows, CHLLValue* result, int index, HLLArgs args) {
  const HLLHandler handler = index >= 0 && size_t(index) < rows.size() ? rows[size_t(index)].handler : nullptr;
  if (!handler)
    return SetResult(result, CHLLValue::ConstructNone());
  if (!result->IsNone())
    result->~CHLLValue();
  try {
    ::new (static_cast<void*>(result)) CHLLValue(handler(args));
  } catch (...) {
    // The record stays a live (none) value for its owner to destroy.
    ::new (static_cast<void*>(result)) CHLLValue();
    throw;
  }
  return result;
}

bool RegisterHLLLibrary(const SHLLTable& table) {
  if (!table.name || !table.dispatcher)
    return false;
  if (hllbinder::CHLLBinder(table.name).GetDispatcher() == table.dispatcher)
    return true;
  return hllbinder::RegisterBuiltinLibrary(table.name, table.dispatcher);
}

}  // namespace qeb43vm
