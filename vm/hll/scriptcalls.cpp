/*
 * Runs native-to-script calls. Each call builds CHLLValue argument records, flattens them into
 * stack words, runs the slot's function and turns its result words into a CHLLArg. The page table
 * stays published while the argument records are cleared, so bound references write back against
 * it. The overloads without a machine answer an empty record.
 */
#include "vm/hll/scriptcalls.h"

#include "vm/machine/jaffavm.h"
#include "vm/pages/pagetable.h"
#include "vm/vmservices/machineholder.h"
#include "vm/vmservices/vmservices.h"

namespace qeb43vm {

namespace {

enum ERequiredSlot : int32_t { kMessageSlot = 0, kSpeedRateSlot = 1, kTextColorSlot = 2 };

// When flattening fails, the function is not run and the default, empty record is returned.
CHLLArg RunRequired(CJaffaVM& vm, int32_t slot, const CObjType& returnType, std::vector<CHLLValue>& arguments) {
  CNativePageTableScope tableScope(&vm.Pages());
  CHLLArg result;
  std::vector<int32_t> words;
  if (FlattenScriptArguments(vm.Pages(), arguments, words))
    AdoptRunResult(returnType, vm.RunFunction(slot, words), result);
  // Bound references write back while the page table is still published.
  arguments.clear();
  return result;
}

}  // namespace

bool FlattenScriptArguments(CPageTable& table, const std::vector<CHLLValue>& arguments, std::vector<int32_t>& words) {
  words.reserve(arguments.size());
  for (const CHLLValue& argument : arguments) {
    // A none value is passed as the word -1, so the call is still made.
    if (argument.IsNone()) {
      words.push_back(-1);
      continue;
    }
    if (!argument.PushWords(words))
      return false;
    const int32_t code = argument.GetType();
    // Only owned pages get an extra reference for the callee to take over. Ref arguments and
    // negative page numbers get none.
    if (IsPageRefType(code) && !IsRefType(code) && argument.GetPage() >= 0)
      table.PageInc(argument.GetPage());
  }
  return true;
}

void AdoptRunResult(const CObjType& returnType, const SRunResult& run, CHLLArg& result) {
  result.Clear();
  // A failed run, or a function that returns no words, leaves the record empty.
  if (!run.ok || run.words.empty())
    return;
  const int32_t code = returnType.GetCode();
  const int32_t w0 = run.words[0];
  const int32_t w1 = run.words.size() > 1 ? run.words[1] : 0;
  if (IsValueType(code))
    result.Adopt(returnType, 0, w0, 0, 0);
  else if (IsSlotRefType(code))
    result.Adopt(returnType, 0, 0, w0, w1);
  else if (IsPageRefType(code))
    result.Adopt(returnType, 0, 0, w0, 0);
  else if (code == kTypeOption)  // value words, then the null level
    result.Adopt(returnType, 0, run.words.back(), w0, run.words.size() > 2 ? w1 : 0);
}

CHLLArg CallScriptMessage(CJaffaVM& vm, int32_t number, int32_t total, const std::string& text) {
  CNativePageTableScope tableScope(&vm.Pages());
  std::vector<CHLLValue> arguments;
  arguments.reserve(3);
  arguments.push_back(CHLLValue::ConstructInt(number));
  arguments.push_back(CHLLValue::ConstructInt(total));
  arguments.push_back(CHLLValue::ConstructString(text));
  return RunRequired(vm, kMessageSlot, CObjType(kTypeVoid), arguments);
}

CHLLArg CallScriptGetMessageSpeedRate(CJaffaVM& vm) {
  std::vector<CHLLValue> arguments;
  return RunRequired(vm, kSpeedRateSlot, CObjType(kTypeFloat), arguments);
}

CHLLArg CallScriptGetReadMessageTextColor(CJaffaVM& vm, int32_t& red, int32_t& green, int32_t& blue) {
  CNativePageTableScope tableScope(&vm.Pages());
  std::vector<CHLLValue> arguments;
  arguments.reserve(3);
  // The bound records point at the caller's three ints. Clearing the arguments in RunRequired
  // writes the script's stores into them.
  arguments.push_back(CHLLValue::ConstructRefIntBound(&red));
  arguments.push_back(CHLLValue::ConstructRefIntBound(&green));
  arguments.push_back(CHLLValue::ConstructRefIntBound(&blue));
  return RunRequired(vm, kTextColorSlot, CObjType(kTypeVoid), arguments);
}

CHLLArg CallScriptMessage(int32_t number, int32_t total, const std::string& text) {
  CJaffaVM* vm = GetJaffaVM();
  return vm ? CallScriptMessage(*vm, number, total, text) : CHLLArg();
}

CHLLArg CallScriptGetMessageSpeedRate() {
  CJaffaVM* vm = GetJaffaVM();
  return vm ? CallScriptGetMessageSpeedRate(*vm) : CHLLArg();
}

CHLLArg CallScriptGetReadMessageTextColor(int32_t& red, int32_t& green, int32_t& blue) {
  CJaffaVM* vm = GetJaffaVM();
  return vm ? CallScriptGetReadMessageTextColor(*vm, red, green, blue) : CHLLArg();
}

}  // namespace qeb43vm
