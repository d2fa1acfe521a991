// The "EXWriter" library.  Function 0 makes a set; every other function
// takes the set's handle first.  Loading replaces a set's whole content
// (what a failed analysis entered stays, and its log has gone to the debug
// output); paths follow the editing rules of definefactory.h.
#include "exdata/exwriter.h"

#include <string>

#include "base/interfaceid.h"
#include "exdata/definefactory.h"
#include "exdata/exanalyser.h"
#include "exdata/text/textwriter.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "vm/hll/nativemachine.h"

namespace exwriter {

// Function-local static, built on first use; a handle is an index into this vector.
std::vector<std::unique_ptr<exfile::CDefineDataFactory>>& GetWriterState() {
  static std::vector<std::unique_ptr<exfile::CDefineDataFactory>> sets;
  return sets;
}

void ClearFactories() {
  // Moved out first: a set's destruction never sees a half-emptied list.
  std::vector<std::unique_ptr<exfile::CDefineDataFactory>> sets = std::move(GetWriterState());
  // A moved-from vector has no guaranteed contents, so it is cleared to leave the list empty
  // before the local copy destroys the sets at scope end.
  GetWriterState().clear();
}

namespace {

using exfile::CDefineDataFactory;
using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

std::string Str(HLLArgs args, size_t index) { return ArgAt(args, index).GetString(); }
CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }

// The set of the handle in argument 0, or null.
CDefineDataFactory* SetOf(HLLArgs args) {
  // Negative, too large and released handles all give null, since a released slot holds a null
  // unique_ptr.
  const int32_t handle = ArgAt(args, 0).GetInt();
  auto& sets = GetWriterState();
  if (handle < 0 || static_cast<size_t>(handle) >= sets.size())
    return nullptr;
  return sets[static_cast<size_t>(handle)].get();
}

// The script's named constants for "::name" in texts, from the main system.
IDebugFile* ScriptConstants() {
  // Without a native machine, Query is given a null main system instead of the machine's.
  qeb43vm::INativeMachine* machine = qeb43vm::GetNativeMachine();
  return common::Query<IDebugFile>(machine ? machine->GetMainSystem() : nullptr);
}

// ---- sets ---------------------------------------------------------------------------

CHLLValue Create(HLLArgs) {
  auto& sets = GetWriterState();
  // Takes the lowest released slot: with slots {set, null, set} the new set gets handle 1. When no
  // slot is free, the vector grows by one.
  size_t slot = 0;
  while (slot < sets.size() && sets[slot])
    ++slot;
  if (slot == sets.size())
    sets.emplace_back();
  sets[slot] = std::make_unique<CDefineDataFactory>();
  return CHLLValue::ConstructInt(static_cast<int32_t>(slot));
}

CHLLValue Release(HLLArgs args) {
  // Checked through SetOf first, so an invalid handle changes nothing. The reset slot stays null
  // for Create to reuse.
  if (SetOf(args))
    GetWriterState()[static_cast<size_t>(ArgAt(args, 0).GetInt())].reset();
  return CHLLValue::ConstructVoid();
}

CHLLValue LoadFile(HLLArgs args) {
  CDefineDataFactory* set = SetOf(args);
  if (!set)
    return Bool(false);
  // Cleared before analysis, so after a failed load the set holds only what the analysis entered.
  set->Clear();
  return Bool(set->Analyser().LoadTextFile(*set, Str(args, 1), ScriptConstants()));
}

CHLLValue SaveFile(HLLArgs args) {
  const CDefineDataFactory* set = SetOf(args);
  // A null set short-circuits, so writing is never attempted for an invalid handle.
  return Bool(set && exfile::WriteEXTextFile(*set, Str(args, 1)));
}

CHLLValue LoadText(HLLArgs args) {
  CDefineDataFactory* set = SetOf(args);
  if (!set)
    return Bool(false);
  set->Clear();
  // Same clearing as LoadFile, with the text taken from argument 1 instead of a file.
  return Bool(set->Analyser().AnalyseTextString(*set, Str(args, 1), ScriptConstants()));
}

CHLLValue SaveText(HLLArgs args) {
  const CDefineDataFactory* set = SetOf(args);
  // The text is written into the script string page of argument 1; the result only reports whether
  // the handle was valid.
  if (set)
    exfile::WriteEXTextToString(*set, ArgAt(args, 1).GetStringPage());
  return Bool(set != nullptr);
}

// ---- editing ------------------------------------------------------------------------

// Runs `edit` on the set of the handle; false without a set.
template <class Edit>
CHLLValue OnSet(HLLArgs args, Edit edit) {
  // `edit` runs only when the handle names a set; its result becomes the script's bool.
  CDefineDataFactory* set = SetOf(args);
  return Bool(set && edit(*set));
}

int32_t Int(HLLArgs args, size_t index) { return ArgAt(args, index).GetInt(); }
float Float(HLLArgs args, size_t index) { return ArgAt(args, index).GetFloat(); }
bool Flag(HLLArgs args, size_t index) { return ArgAt(args, index).GetBool(); }

CHLLValue Remove(HLLArgs args) {
  // Each lambda captures `args` by value and reads its own arguments from index 1 on, since index
  // 0 is the handle.
  return OnSet(args, [args](CDefineDataFactory& set) { return set.RemovePath(Str(args, 1)); });
}

CHLLValue Move(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.Move(Str(args, 1), Str(args, 2)); });
}

// A top-level name only: a name with "." is refused.
CHLLValue SetPartial(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) {
    const std::string name = Str(args, 1);
    // A dotted name gives a null record and the call answers false. Otherwise the top-level value
    // is fetched or created before its partial flag is set.
    exfile::CDefineData* record = name.find('.') == std::string::npos ? set.GetOrCreateValue(name) : nullptr;
    if (record)
      record->SetPartial(Flag(args, 2));
    return record != nullptr;
  });
}

CHLLValue SetInt(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.SetIntValue(Str(args, 1), Int(args, 2)); });
}

CHLLValue SetFloat(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.SetFloatValue(Str(args, 1), Float(args, 2)); });
}

CHLLValue SetString(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.SetStringValue(Str(args, 1), Str(args, 2)); });
}

CHLLValue AddArrayInt(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.AppendArrayInt(Str(args, 1), Int(args, 2)); });
}

CHLLValue AddArrayFloat(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.AppendArrayFloat(Str(args, 1), Float(args, 2)); });
}

CHLLValue AddArrayString(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.AppendArrayString(Str(args, 1), Str(args, 2)); });
}

CHLLValue AddIntColumn(HLLArgs args) {
  // The flag in argument 3 is passed on with the column; AddFloatColumn takes no such flag.
  return OnSet(args,
               [args](CDefineDataFactory& set) { return set.AddIntColumn(Str(args, 1), Str(args, 2), Flag(args, 3)); });
}

CHLLValue AddFloatColumn(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.AddFloatColumn(Str(args, 1), Str(args, 2)); });
}

CHLLValue AddStringColumn(HLLArgs args) {
  return OnSet(
      args, [args](CDefineDataFactory& set) { return set.AddStringColumn(Str(args, 1), Str(args, 2), Flag(args, 3)); });
}

CHLLValue AddTableInt(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.AppendTableInt(Str(args, 1), Int(args, 2)); });
}

CHLLValue AddTableFloat(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.AppendTableFloat(Str(args, 1), Float(args, 2)); });
}

CHLLValue AddTableString(HLLArgs args) {
  return OnSet(args, [args](CDefineDataFactory& set) { return set.AppendTableString(Str(args, 1), Str(args, 2)); });
}

// Row order sets each function's number, so Create must stay first as function 0.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"Create", Create},
    {"Release", Release},
    {"LoadFile", LoadFile},
    {"SaveFile", SaveFile},
    {"LoadText", LoadText},
    {"SaveText", SaveText},
    {"Remove", Remove},
    {"Move", Move},
    {"SetPartial", SetPartial},
    {"SetInt", SetInt},
    {"SetFloat", SetFloat},
    {"SetString", SetString},
    {"AddArrayInt", AddArrayInt},
    {"AddArrayFloat", AddArrayFloat},
    {"AddArrayString", AddArrayString},
    {"AddIntColumn", AddIntColumn},
    {"AddFloatColumn", AddFloatColumn},
    {"AddStringColumn", AddStringColumn},
    {"AddTableInt", AddTableInt},
    {"AddTableFloat", AddTableFloat},
    {"AddTableString", AddTableString},
};
// Keeps the table in step with the 21 functions that exwriter.h announces.
static_assert(std::size(kRows) == 21);

}  // namespace

TAZRE_HLL_LIBRARY(EXWriter, kRows)

}  // namespace exwriter
