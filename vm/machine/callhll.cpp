// The native library call instruction.  This file is the one seam between
// the interpreter and the native libraries: it receives the instruction's
// three operands with the machine's state current (m_ip behind the
// operands, the argument words on the value stack, first parameter deepest)
// and must leave the result words in their place.
//
// Until the native library layer is connected, every call is reported as
// not served, with the library's and the function's names, and the machine
// stops there as after any script error.
#include "base/format/format.h"
#include "base/sjis.h"
#include "vm/machine/jaffavm.h"
#include "vm/program/ainfile.h"

namespace qeb43vm {

void CJaffaVM::OpCallHll(int32_t lib, int32_t fn, int32_t /*kind*/) {
  const SHLLLibrary* library = m_image->GetLibrary(lib);
  if (!library) {
    InstructionError("CallHll", common::FormatString(SJIS("HLL情報の取得に失敗しました\nHLL番号 = %d"), lib));
    return;
  }
  const SHLLFunction* function = m_image->GetHLLFunction(lib, fn);
  if (!function) {
    InstructionError("CallHll", common::FormatString(SJIS("HLL関数情報の取得に失敗しました\nHLL名 = %s\nHLL関数番号 = %d"),
                                                     library->name.c_str(), fn));
    return;
  }
  InstructionError("CallHll", common::FormatString(SJIS("HLL関数の呼び出しに失敗しました\nHLL名 = %s\n\nHLL関数名 = %s"),
                                                   library->name.c_str(), function->name.c_str()));
}

}  // namespace qeb43vm
