#include "vm/hll/hlltable.h"

namespace qeb43vm {

CHLLValue* DispatchHLLRow(std::span<const SHLLRow> rows, CHLLValue* result, int index, HLLArgs args) {
  if (index < 0 || size_t(index) >= rows.size() || !rows[size_t(index)].handler)
    return SetResult(result, CHLLValue::ConstructNone());
  return SetResult(result, rows[size_t(index)].handler(args));
}

}  // namespace qeb43vm
