#include "vm/hll/hlltable.h"

#include "vm/program/hllbinder.h"

namespace qeb43vm {

CHLLValue* DispatchHLLRow(std::span<const SHLLRow> rows, CHLLValue* result, int index, HLLArgs args) {
  if (index < 0 || size_t(index) >= rows.size() || !rows[size_t(index)].handler)
    return SetResult(result, CHLLValue::ConstructNone());
  return SetResult(result, rows[size_t(index)].handler(args));
}

bool RegisterHLLLibrary(const SHLLTable& table) {
  if (!table.name || !table.dispatcher)
    return false;
  if (hllbinder::CHLLBinder(table.name).GetDispatcher() == table.dispatcher)
    return true;
  return hllbinder::RegisterBuiltinLibrary(table.name, table.dispatcher);
}

}  // namespace qeb43vm
