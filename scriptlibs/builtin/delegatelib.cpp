// A method argument is a method value (function number in its value word,
// object page in its page word); an argument of any other kind names no
// method, so it neither adds nor finds an entry.  An argument that names no
// delegate makes every function a no-op with a neutral answer.
#include "scriptlibs/builtin/delegatelib.h"

#include "base/istring.h"
#include "vm/pages/vminterfaces.h"

namespace delegatelib {

using qeb43vm::ArgAt;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;
using qeb43vm::IVMDelegate;

namespace {

IVMDelegate* DelegateOf(HLLArgs args) { return ArgAt(args, 0).GetDelegatePage(); }

struct SMethod {
  int32_t object = -1;
  int32_t function = 0;
};

bool MethodOf(const CHLLArg& arg, SMethod& method) {
  if (arg.GetTypeCode() != qeb43vm::kTypeMethod)
    return false;
  method = SMethod{arg.GetPage(), arg.GetValue()};
  return true;
}

CHLLValue Set(HLLArgs args) {
  IVMDelegate* delegate = DelegateOf(args);
  SMethod method;
  if (delegate && MethodOf(ArgAt(args, 1), method))
    delegate->Set(method.object, method.function);
  return CHLLValue::ConstructVoid();
}

CHLLValue Add(HLLArgs args) {
  IVMDelegate* delegate = DelegateOf(args);
  SMethod method;
  if (delegate && MethodOf(ArgAt(args, 1), method))
    delegate->Add(method.object, method.function);
  return CHLLValue::ConstructVoid();
}

CHLLValue Numof(HLLArgs args) {
  IVMDelegate* delegate = DelegateOf(args);
  return CHLLValue::ConstructInt(delegate ? delegate->Numof() : 0);
}

CHLLValue Empty(HLLArgs args) {
  IVMDelegate* delegate = DelegateOf(args);
  return CHLLValue::ConstructBool(!delegate || delegate->Numof() == 0);
}

// Both hold the same methods, in any order.
CHLLValue Equal(HLLArgs args) {
  IVMDelegate* delegate = DelegateOf(args);
  IVMDelegate* other = ArgAt(args, 1).GetDelegatePage();
  if (!delegate || !other || delegate->Numof() != other->Numof())
    return CHLLValue::ConstructBool(false);
  for (int32_t i = 0; i < other->Numof(); ++i) {
    if (!delegate->Exist(other->GetObject(i), other->GetFunction(i)))
      return CHLLValue::ConstructBool(false);
  }
  return CHLLValue::ConstructBool(true);
}

CHLLValue Exist(HLLArgs args) {
  IVMDelegate* delegate = DelegateOf(args);
  SMethod method;
  return CHLLValue::ConstructBool(delegate && MethodOf(ArgAt(args, 1), method) &&
                                  delegate->Exist(method.object, method.function));
}

CHLLValue Erase(HLLArgs args) {
  IVMDelegate* delegate = DelegateOf(args);
  SMethod method;
  if (delegate && MethodOf(ArgAt(args, 1), method))
    delegate->Erase(method.object, method.function);
  return CHLLValue::ConstructVoid();
}

CHLLValue Clear(HLLArgs args) {
  if (IVMDelegate* delegate = DelegateOf(args))
    delegate->Clear();
  return CHLLValue::ConstructVoid();
}

CHLLValue GetNames(HLLArgs args) {
  common::CStringWrapper names;
  if (IVMDelegate* delegate = DelegateOf(args))
    delegate->GetFunctionNames(&names);
  return CHLLValue::ConstructString(names.str());
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"Set", Set},     {"Add", Add},     {"Numof", Numof}, {"Empty", Empty},       {"Equal", Equal},
    {"Exist", Exist}, {"Erase", Erase}, {"Clear", Clear}, {"GetNames", GetNames},
};

}  // namespace

TAZRE_HLL_LIBRARY(Delegate, kRows)

}  // namespace delegatelib
