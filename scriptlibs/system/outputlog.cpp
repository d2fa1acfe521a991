// The log sink and the "OutputLog" library.
#include "scriptlibs/system/outputlog.h"

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "interfaces/imainsystem.h"

namespace outputlog {

namespace {

// A function-local static, so the holder exists on its first use whatever the order of static
// initialisation.
common::CInterfacePtr<IOutputLog>& Holder() {
  static common::CInterfacePtr<IOutputLog> holder;
  return holder;
}

}  // namespace

void SetInstance(IOutputLog* sink) {
  Holder().Reset(sink);
  // The debug output gets the same sink, so a reset here clears both holders together.
  globals::DebugOutputSink().Reset(sink);
}

common::CInterfacePtr<IOutputLog> GetInstance() { return Holder(); }

bool EnsureInstance() {
  // Once a sink is held, the main system is not asked again until SetInstance(nullptr) drops it.
  if (Holder().IsNotNull())
    return true;
  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  if (mainSystem == nullptr)
    return false;
  // The answer is the log viewer's own object: held with a reference of ours.
  SetInstance(common::Query<IOutputLog>(mainSystem));
  // When the main system answers null, the holder stays empty and every later call asks again.
  return Holder().IsNotNull();
}

bool CreateComponent() {
  SetInstance(nullptr);
  // The debug output can now look up the sink on its own first write, without a script call coming
  // first.
  SetDebugOutputSinkLookup(&EnsureInstance);
  return true;
}

void DestroyComponent() { SetInstance(nullptr); }

}  // namespace outputlog

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

// The sink, looked up when none is held yet; empty without one.
common::CInterfacePtr<IOutputLog> Sink() {
  // The result is ignored: when the lookup fails, GetInstance yields an empty pointer, and each
  // caller tests that.
  outputlog::EnsureInstance();
  return outputlog::GetInstance();
}

CHLLValue CreateLog(HLLArgs args) {
  const common::CInterfacePtr<IOutputLog> sink = Sink();
  // -1 without a sink; otherwise whatever the sink's CreateLog returns.
  return CHLLValue::ConstructInt(sink ? sink->CreateLog(ArgAt(args, 0).GetString().c_str()) : -1);
}

CHLLValue AppendLog(HLLArgs args) {
  if (const common::CInterfacePtr<IOutputLog> sink = Sink())
    sink->Write(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetString().c_str());
  return CHLLValue::ConstructVoid();
}

CHLLValue ClearLog(HLLArgs args) {
  if (const common::CInterfacePtr<IOutputLog> sink = Sink())
    sink->Clear(ArgAt(args, 0).GetInt());
  return CHLLValue::ConstructVoid();
}

CHLLValue SaveLog(HLLArgs args) {
  const common::CInterfacePtr<IOutputLog> sink = Sink();
  // 1 only when a sink exists and SaveToFile succeeds; without a sink the arguments are not read.
  return CHLLValue::ConstructInt(
      sink && sink->SaveToFile(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetString().c_str()) ? 1 : 0);
}

CHLLValue AppendLogSecondText(HLLArgs args) {
  const common::CInterfacePtr<IOutputLog> sink = Sink();
  // Because of the short-circuit, SetAutoSaveFile runs only when a sink is held.
  return CHLLValue::ConstructBool(sink &&
                                  sink->SetAutoSaveFile(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetString().c_str()));
}

CHLLValue ClearLogSecondText(HLLArgs args) {
  const common::CInterfacePtr<IOutputLog> sink = Sink();
  return CHLLValue::ConstructBool(sink && sink->ClearAutoSaveFile(ArgAt(args, 0).GetInt()));
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"CreateLog", CreateLog},
    {"AppendLog", AppendLog},
    {"ClearLog", ClearLog},
    {"SaveLog", SaveLog},
    {"AppendLogSecondText", AppendLogSecondText},
    {"ClearLogSecondText", ClearLogSecondText},
};

}  // namespace

TAZRE_HLL_LIBRARY(OutputLog, kRows)
