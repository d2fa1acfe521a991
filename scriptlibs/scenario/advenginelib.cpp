// The "ADVEngine" library: the script's view of the loaded scenario
// function.  Line numbers are 0-based indices into the function's lines; a
// line outside them (or of another kind) answers the neutral value.  Without
// an engine every function answers its neutral value.
#include "base/istring.h"
#include "scriptlibs/scenario/advengine.h"
#include "vm/pages/vminterfaces.h"

namespace advengine {

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

// Helpers reading the call's argument at `index` as an int or a text.
int32_t Int(HLLArgs args, size_t index) { return ArgAt(args, index).GetInt(); }
std::string Text(HLLArgs args, size_t index) { return ArgAt(args, index).GetString(); }

CHLLValue Void() { return CHLLValue::ConstructVoid(); }

CHLLValue False() { return CHLLValue::ConstructBool(false); }
CHLLValue Zero() { return CHLLValue::ConstructInt(0); }
CHLLValue Empty() { return CHLLValue::ConstructString(std::string()); }

// Runs `answer` on the engine, or makes the neutral value without one.
template <class Answer>
CHLLValue WithEngine(CHLLValue (*neutral)(), Answer answer) {
  CADVEngine* engine = GetADVEngine();
  return engine ? answer(*engine) : neutral();
}

CHLLValue ListFunctions(HLLArgs args) {
  // ListFunctions is static: the names are listed from argument 0's text even when there is no
  // engine.
  const std::vector<std::string> names = CFunctionSyntax::ListFunctions(Text(args, 0));
  qeb43vm::IVMArray* array = ArgAt(args, 1).GetVarListPage();
  // Without an array argument the listed names are dropped.
  if (!array)
    return Void();
  // No names, or an allocation that fails, frees the array, so the script never keeps old contents
  // under a new call.
  if (names.empty() || !array->Alloc(static_cast<int32_t>(names.size()))) {
    array->Free();
    return Void();
  }
  for (size_t i = 0; i < names.size(); ++i)
    array->SetString(static_cast<int32_t>(i), names[i].c_str());
  return Void();
}

CHLLValue LoadFunction(HLLArgs args) {
  // The load answer goes back as a bool; LoadFunction has already shown or printed any failure.
  return WithEngine(&False, [&](CADVEngine& e) { return CHLLValue::ConstructBool(e.LoadFunction(Text(args, 0))); });
}

CHLLValue LoadFunctionFromFile(HLLArgs args) {
  return WithEngine(&False, [&](CADVEngine& e) {
    return CHLLValue::ConstructBool(e.LoadFunctionFromFile(Text(args, 0), Text(args, 1)));
  });
}

CHLLValue UnloadFunction(HLLArgs) {
  return WithEngine(&Void, [](CADVEngine& e) {
    e.UnloadFunction();
    return Void();
  });
}

CHLLValue HasLowercaseIf(HLLArgs) {
  return WithEngine(&False, [](CADVEngine& e) { return CHLLValue::ConstructBool(e.Function().HasLowercaseIf()); });
}

CHLLValue GetLineCount(HLLArgs) {
  return WithEngine(&Zero, [](CADVEngine& e) { return CHLLValue::ConstructInt(e.Function().GetLineCount()); });
}

// A text query of one line.
template <std::string (CFunctionSyntax::*Query)(int32_t) const>
CHLLValue LineText(HLLArgs args) {
  // The line is read before the engine check; the member-function template argument lets
  // GetLineText, GetMessage, GetCallName, GetIfFunctionName and GetIfArgument share this body.
  const int32_t line = Int(args, 0);
  return WithEngine(&Empty, [&](CADVEngine& e) { return CHLLValue::ConstructString((e.Function().*Query)(line)); });
}

CHLLValue OpenLineInEditor(HLLArgs args) {
  return WithEngine(&Void, [&](CADVEngine& e) {
    e.OpenLineInEditor(Int(args, 0));
    return Void();
  });
}

CHLLValue GetLineKind(HLLArgs args) {
  return WithEngine(&Zero, [&](CADVEngine& e) { return CHLLValue::ConstructInt(e.Function().GetKind(Int(args, 0))); });
}

// Argument 0 is read and ignored; the answer is true even without an engine.
CHLLValue AlwaysTrue(HLLArgs args) {
  (void)Int(args, 0);
  return CHLLValue::ConstructBool(true);
}

CHLLValue GetCallSignature(HLLArgs args) {
  return WithEngine(&Zero, [&](CADVEngine& e) { return CHLLValue::ConstructInt(e.GetCallSignature(Int(args, 0))); });
}

// Reads the argument (line, argument) named by arguments 1 and 2 with `get`
// and, on success only, hands it to `store` with the out argument 0.
template <class T, class Store>
CHLLValue GetArgument(HLLArgs args, bool (CADVEngine::*get)(int32_t, int32_t, T&) const, Store store) {
  return WithEngine(&False, [&](CADVEngine& e) {
    // Arguments 1 and 2 name the line and the argument, argument 0 is the script's reference;
    // `value` starts value-initialised and `store` runs only on success, so a failure leaves the
    // script's variable unchanged.
    T value{};
    const bool ok = (e.*get)(Int(args, 1), Int(args, 2), value);
    if (ok)
      store(ArgAt(args, 0), value);
    return CHLLValue::ConstructBool(ok);
  });
}

CHLLValue GetArgInt(HLLArgs args) {
  // A missing int reference drops the value while the answer stays true.
  return GetArgument<int32_t>(args, &CADVEngine::GetArgInt, [](const qeb43vm::CHLLArg& out, int32_t value) {
    if (int32_t* slot = out.GetRefIntPtr())
      *slot = value;
  });
}

CHLLValue GetArgFloat(HLLArgs args) {
  return GetArgument<float>(args, &CADVEngine::GetArgFloat, [](const qeb43vm::CHLLArg& out, float value) {
    if (float* slot = out.GetRefFloatPtr())
      *slot = value;
  });
}

CHLLValue GetArgBool(HLLArgs args) {
  return GetArgument<bool>(args, &CADVEngine::GetArgBool, [](const qeb43vm::CHLLArg& out, bool value) {
    // The bool goes to an int reference as 1 or 0.
    if (int32_t* slot = out.GetRefIntPtr())
      *slot = value ? 1 : 0;
  });
}

CHLLValue GetArgString(HLLArgs args) {
  return GetArgument<std::string>(args, &CADVEngine::GetArgString,
                                  [](const qeb43vm::CHLLArg& out, const std::string& value) {
                                    // A missing string reference drops the text while the answer
                                    // stays true.
                                    if (IString* text = out.GetStringPage())
                                      text->Set(value.c_str());
                                  });
}

CHLLValue GetIfValue(HLLArgs args) {
  return WithEngine(&Zero,
                    [&](CADVEngine& e) { return CHLLValue::ConstructInt(e.Function().GetIfValue(Int(args, 0))); });
}

CHLLValue IsLowercaseIf(HLLArgs args) {
  return WithEngine(&False,
                    [&](CADVEngine& e) { return CHLLValue::ConstructBool(e.Function().IsLowercaseIf(Int(args, 0))); });
}

CHLLValue GetDefine(HLLArgs args) {
  return WithEngine(&Empty,
                    [&](CADVEngine& e) { return CHLLValue::ConstructString(e.Function().GetDefine(Text(args, 0))); });
}

// The 22 rows pair each script function name with its handler; the text queries are instances of
// LineText.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"ListFunctions", ListFunctions},
    {"LoadFunction", LoadFunction},
    {"LoadFunctionFromFile", LoadFunctionFromFile},
    {"UnloadFunction", UnloadFunction},
    {"HasLowercaseIf", HasLowercaseIf},
    {"GetLineCount", GetLineCount},
    {"GetLineText", LineText<&CFunctionSyntax::GetText>},
    {"OpenLineInEditor", OpenLineInEditor},
    {"GetLineKind", GetLineKind},
    {"GetMessage", LineText<&CFunctionSyntax::GetMessage>},
    {"AlwaysTrue", AlwaysTrue},
    {"GetCallName", LineText<&CFunctionSyntax::GetCallName>},
    {"GetCallSignature", GetCallSignature},
    {"GetArgInt", GetArgInt},
    {"GetArgFloat", GetArgFloat},
    {"GetArgBool", GetArgBool},
    {"GetArgString", GetArgString},
    {"GetIfFunctionName", LineText<&CFunctionSyntax::GetIfFunctionName>},
    {"GetIfArgument", LineText<&CFunctionSyntax::GetIfArgument>},
    {"GetIfValue", GetIfValue},
    {"IsLowercaseIf", IsLowercaseIf},
    {"GetDefine", GetDefine},
};

}  // namespace

// Registers the rows as the ADVEngine library.
TAZRE_HLL_LIBRARY(ADVEngine, kRows)

}  // namespace advengine
