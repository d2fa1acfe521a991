// The "InputString" component and library.
#include "scriptlibs/system/inputstring.h"

#include <memory>

#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"

namespace inputstring {

namespace {

// The component instance; null between DestroyComponent and CreateComponent.
std::unique_ptr<CApp> g_app;

}  // namespace

IInputString* CApp::Service() {
  // The query runs again on each call until it yields a service, and the result is kept from then
  // on, so a main system that appears later is still found.
  if (m_service == nullptr)
    m_service = common::Query<IInputString>(mainsystem::GetMainSystem());
  return m_service;
}

bool CreateComponent() {
  // Any earlier instance is destroyed, so the new one looks the service up afresh.
  g_app = std::make_unique<CApp>();
  return true;
}

void DestroyComponent() { g_app.reset(); }

CApp* GetApp() { return g_app.get(); }

namespace {

// Null without a component or while the main system offers no service; each caller then does
// nothing or answers false.
IInputString* Service() { return g_app ? g_app->Service() : nullptr; }

}  // namespace

void OpenIME() {
  if (IInputString* input = Service())
    input->OpenIME();
}

std::string GetInputText() {
  IInputString* input = Service();
  const char* text = input != nullptr ? input->GetText() : nullptr;
  // A null text from the service and a missing service both give an empty string.
  return text != nullptr ? text : "";
}

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue Void() { return CHLLValue::ConstructVoid(); }

CHLLValue SetIMEFont(HLLArgs args) {
  if (IInputString* input = Service())
    input->SetFont(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetString().c_str(), ArgAt(args, 2).GetInt());
  return Void();
}

CHLLValue SetIMEPosition(HLLArgs args) {
  if (IInputString* input = Service())
    input->SetCompositionPos(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt());
  return Void();
}

CHLLValue BeginInput(HLLArgs) {
  if (IInputString* input = Service())
    input->Enable();
  return Void();
}

CHLLValue EndInput(HLLArgs) {
  if (IInputString* input = Service())
    input->Disable();
  return Void();
}

// Named with a suffix so it does not clash with the public OpenIME, which it calls.
CHLLValue OpenIMEFunction(HLLArgs) {
  OpenIME();
  return Void();
}

CHLLValue CloseIME(HLLArgs) {
  if (IInputString* input = Service())
    input->CloseIME();
  return Void();
}

CHLLValue IsIMEOpen(HLLArgs) {
  IInputString* input = Service();
  return CHLLValue::ConstructBool(input != nullptr && input->IsIMEOpen());
}

CHLLValue GetInputTextFunction(HLLArgs) { return CHLLValue::ConstructString(GetInputText()); }

CHLLValue ClearInputText(HLLArgs) {
  if (IInputString* input = Service())
    input->ClearText();
  return Void();
}

CHLLValue IsComposing(HLLArgs) {
  IInputString* input = Service();
  return CHLLValue::ConstructBool(input != nullptr && input->IsComposing());
}

CHLLValue HasCandidates(HLLArgs) {
  IInputString* input = Service();
  // The answer of UpdateCandidates is taken as whether candidates exist.
  return CHLLValue::ConstructBool(input != nullptr && input->UpdateCandidates());
}

// The script-visible names; "OpenIME" and "GetInputText" map to the suffixed wrappers.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"SetIMEFont", SetIMEFont},   {"SetIMEPosition", SetIMEPosition},     {"BeginInput", BeginInput},
    {"EndInput", EndInput},       {"OpenIME", OpenIMEFunction},           {"CloseIME", CloseIME},
    {"IsIMEOpen", IsIMEOpen},     {"GetInputText", GetInputTextFunction}, {"ClearInputText", ClearInputText},
    {"IsComposing", IsComposing}, {"HasCandidates", HasCandidates},
};

}  // namespace

}  // namespace inputstring

// Outside the namespace, so the rows are named with their namespace.
TAZRE_HLL_LIBRARY(InputString, inputstring::kRows)
