// The "system" and "Qeb43VM" script libraries.
//
// A library function never stops the script on its own: with no machine, no
// main system or no service, it does nothing and answers its neutral value.
// Only an index outside a library's table answers the none value, which the
// library-call instruction reports as a failed call.
#include "vm/hll/machinelibs.h"

#include <algorithm>
#include <climits>

#include "base/debugoutput.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/imainsystem.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "vm/hll/hlltable.h"
#include "vm/hll/nativemachine.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/vminterfaces.h"
#include "vm/program/ainfile.h"

namespace qeb43vm {

// Scans byte by byte; at a Shift-JIS lead byte it moves past the next byte too, so a trail byte of
// 0x40 is never compared with '@'. A lead byte that is the last byte just ends the loop.
bool NameHasAtSign(const std::string& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(name[i]);
    if (IsSJISLeadByte(c)) {
      ++i;  // the trail byte is part of the character
      continue;
    }
    if (c == '@')
      return true;
  }
  return false;
}

// Collects pointers to the kept names first, so the array is allocated once at its final size. The
// pointers point into the image, which stays unchanged for the whole call.
bool FillFunctionNames(const CAinFile& image, IVMArray* array) {
  if (!array)
    return false;
  std::vector<const std::string*> names;
  for (const SFunction& function : image.GetFunctions()) {
    if (function.name.empty() || NameHasAtSign(function.name))
      continue;
    names.push_back(&function.name);
  }
  // With no name kept, the array is emptied rather than allocated with zero elements, and Free's
  // result is the answer.
  if (names.empty())
    return array->Free();
  // More names than an int32_t index can reach cannot be stored, so the call fails before
  // allocating.
  if (names.size() > size_t(INT32_MAX) || !array->Alloc(int32_t(names.size())))
    return false;
  for (size_t i = 0; i < names.size(); ++i) {
    // A failed store returns at once and leaves the array allocated with only the earlier names
    // set.
    if (!array->SetString(int32_t(i), names[i]->c_str()))
      return false;
  }
  return true;
}

namespace {

std::string Text(HLLArgs args, size_t index) { return ArgAt(args, index).GetString(); }

// Stores into a ref int argument; nothing when it names no variable.
void StoreInt(HLLArgs args, size_t index, int32_t value) {
  if (int32_t* slot = ArgAt(args, index).GetRefIntPtr())
    *slot = value;
}

CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }
CHLLValue Void() { return CHLLValue::ConstructVoid(); }

// Only a save needs a group's name; a load with an empty name loads a file
// of any group.
bool GroupCall(HLLArgs args, bool save) {
  // Arguments are key, file, group and a ref int that receives the count.
  INativeMachine* machine = GetNativeMachine();
  const std::string group = Text(args, 2);
  int32_t count = 0;
  bool ok = false;
  // A save with an empty group name, or any call without a machine, makes no call and answers
  // false.
  if ((!save || !group.empty()) && machine) {
    ok = save ? machine->SaveGlobalGroup(Text(args, 0), Text(args, 1), group, count)
              : machine->LoadGlobalGroup(Text(args, 0), Text(args, 1), group, count);
  }
  // The count is written back in every case, so a refused call leaves 0 in the script's variable.
  StoreInt(args, 3, count);
  return ok;
}

// Text is printed only in debug mode; otherwise it is dropped, while the callers still return it
// as their value.
void DebugOutputText(const std::string& text) {
  INativeMachine* machine = GetNativeMachine();
  if (machine && machine->IsDebugMode())
    DebugPrint(text);
}

// ---- "system" ------------------------------------------------------------------
// ResumeSave and ResumeLoad are carried out by the machine itself when
// "system" is library 0; reached here they have no effect.
CHLLValue ResumeSave(HLLArgs) { return Bool(false); }
CHLLValue ResumeLoad(HLLArgs) { return Void(); }

// A termination request the window system did not take (platform/process.h)
// ends the game as ExitGame does: the window closes (its settings are
// saved), no further script instruction runs, and the machine stops at its
// next poll.  True when it did.
bool EndOnTerminationRequest(INativeMachine* machine) {
  if (!machine || !platform::TerminationOverdue())
    return false;
  machine->ExitGame();
  return true;
}

// A termination request that is overdue ends the game instead of pumping. The bool that
// PumpMessages answers is discarded, and the script always gets void.
CHLLValue PumpMessages(HLLArgs) {
  INativeMachine* machine = GetNativeMachine();
  if (machine && !EndOnTerminationRequest(machine))
    machine->PumpMessages();
  return Void();
}

CHLLValue ExitGame(HLLArgs args) {
  ArgAt(args, 0).GetInt();  // the exit code is not used
  if (INativeMachine* machine = GetNativeMachine())
    machine->ExitGame();
  return Void();
}

CHLLValue RestartEngine(HLLArgs) {
  if (INativeMachine* machine = GetNativeMachine())
    machine->RestartEngine();
  return Void();
}

CHLLValue IsDebugMode(HLLArgs) {
  INativeMachine* machine = GetNativeMachine();
  return Bool(machine && machine->IsDebugMode());
}

CHLLValue ResumeWriteComment(HLLArgs args) {
  INativeMachine* machine = GetNativeMachine();
  return Bool(machine && machine->ResumeWriteComment(Text(args, 0), Text(args, 1), ArgAt(args, 2).GetArrayPage()));
}

CHLLValue ResumeReadComment(HLLArgs args) {
  INativeMachine* machine = GetNativeMachine();
  return Bool(machine && machine->ResumeReadComment(Text(args, 0), Text(args, 1), ArgAt(args, 2).GetArrayPage()));
}

CHLLValue SaveGlobalGroup(HLLArgs args) { return Bool(GroupCall(args, true)); }
CHLLValue LoadGlobalGroup(HLLArgs args) { return Bool(GroupCall(args, false)); }

CHLLValue ExistSaveFile(HLLArgs args) {
  INativeMachine* machine = GetNativeMachine();
  return Bool(machine && machine->ExistSaveFile(Text(args, 0)));
}

CHLLValue RemoveSaveFile(HLLArgs args) {
  INativeMachine* machine = GetNativeMachine();
  return Bool(machine && machine->RemoveSaveFile(Text(args, 0)));
}

CHLLValue CopySaveFile(HLLArgs args) {
  INativeMachine* machine = GetNativeMachine();
  return Bool(machine && machine->CopySaveFile(Text(args, 0), Text(args, 1)));
}

// Sleeps in steps of at most this many milliseconds, so that a termination
// signal ends a long wait soon.
constexpr uint32_t kWaitStepMilliseconds = 50;

CHLLValue Wait(HLLArgs args) {
  const int32_t milliseconds = ArgAt(args, 0).GetInt();
  // A negative wait does not sleep, but the termination check below still runs. A wait of 0 makes
  // one Sleep(0) call.
  if (milliseconds >= 0) {
    uint32_t left = uint32_t(milliseconds);
    // A wait of 120 ms sleeps 50, 50 and then 20 ms. Any step after which termination is overdue
    // ends the loop early.
    do {
      const uint32_t step = std::min(left, kWaitStepMilliseconds);
      platform::Clock().Sleep(step);
      left -= step;
    } while (left > 0 && !platform::TerminationOverdue());
  }
  // After a wait cut short, or one that ended just as a request became overdue, this ends the
  // game.
  EndOnTerminationRequest(GetNativeMachine());
  return Void();
}

// The text is returned whether or not it was printed.
CHLLValue DebugOutput(HLLArgs args) {
  const std::string text = Text(args, 0);
  DebugOutputText(text);
  return CHLLValue::ConstructString(text);
}

CHLLValue DebugOutputLine(HLLArgs args) {
  // The newline is added before printing, so the returned value also ends with it.
  const std::string text = Text(args, 0) + "\n";
  DebugOutputText(text);
  return CHLLValue::ConstructString(text);
}

CHLLValue ErrorBox(HLLArgs args) {
  const std::string text = Text(args, 0);
  usernotice::Error(text);
  return CHLLValue::ConstructString(text);
}

CHLLValue OkCancelBox(HLLArgs args) {
  // Answers an int, 1 when ErrorOkCancel returns true and 0 otherwise, not a bool.
  return CHLLValue::ConstructInt(usernotice::ErrorOkCancel(Text(args, 0)) ? 1 : 0);
}

CHLLValue VMErrorBox(HLLArgs args) {
  const std::string text = Text(args, 0);
  if (INativeMachine* machine = GetNativeMachine())
    machine->ShowVMErrorBox(text);
  return CHLLValue::ConstructString(text);
}

CHLLValue OpenURL(HLLArgs args) {
  if (INativeMachine* machine = GetNativeMachine())
    machine->OpenURL(Text(args, 0));
  return Void();
}

CHLLValue GetSaveFolderPath(HLLArgs) {
  INativeMachine* machine = GetNativeMachine();
  return CHLLValue::ConstructString(machine ? machine->GetSaveFolderPath() : std::string());
}

CHLLValue GetGameName(HLLArgs) {
  INativeMachine* machine = GetNativeMachine();
  return CHLLValue::ConstructString(machine ? machine->GetGameTitle() : std::string());
}

CHLLValue GetTime(HLLArgs) {
  INativeMachine* machine = GetNativeMachine();
  // The timer is looked up on the main system on each call; without a timer the time is 0.
  ITimer* timer = common::Query<ITimer>(machine ? machine->GetMainSystem() : nullptr);
  return CHLLValue::ConstructInt(timer ? timer->GetTime() : 0);
}

CHLLValue GetFunctionNameInStack(HLLArgs args) {
  INativeMachine* machine = GetNativeMachine();
  const int32_t depth = ArgAt(args, 0).GetInt();
  std::string name;
  // A negative depth is not passed to the machine and yields "", as a depth beyond the stack does
  // inside the machine.
  if (machine && depth >= 0)
    name = machine->GetFrameFunctionName(depth);
  return CHLLValue::ConstructString(name);
}

CHLLValue ExistsFunction(HLLArgs args) {
  INativeMachine* machine = GetNativeMachine();
  const CAinFile* image = machine ? machine->GetImage() : nullptr;
  // False without a loaded program; otherwise true only when FindFunction finds the given name.
  return Bool(image && image->FindFunction(Text(args, 0)) != nullptr);
}

// ---- "Qeb43VM" -------------------------------------------------------------------
CHLLValue GetFunctionNames(HLLArgs args) {
  INativeMachine* machine = GetNativeMachine();
  const CAinFile* image = machine ? machine->GetImage() : nullptr;
  // Argument 0 is the string array to fill; false without a program or when filling fails.
  return Bool(image && FillFunctionNames(*image, ArgAt(args, 0).GetArrayPage()));
}

CHLLValue StartProfiler(HLLArgs) {
  INativeMachine* machine = GetNativeMachine();
  return Bool(machine && machine->StartProfiler());
}

CHLLValue StopProfiler(HLLArgs) {
  INativeMachine* machine = GetNativeMachine();
  return Bool(machine && machine->StopProfiler());
}

CHLLValue WriteSaveLog(HLLArgs args) {
  INativeMachine* machine = GetNativeMachine();
  return Bool(machine && machine->WriteSaveLog(Text(args, 0), Text(args, 1), Text(args, 2)));
}

CHLLValue ReadSaveLog(HLLArgs args) {
  INativeMachine* machine = GetNativeMachine();
  std::string log;
  // The log is written into argument 2 only on success. When that argument has no string page, the
  // answer is still true although nothing is stored.
  const bool ok = machine && machine->ReadSaveLog(Text(args, 0), Text(args, 1), log);
  if (ok) {
    if (IString* target = ArgAt(args, 2).GetStringPage())
      target->Set(log.c_str());
  }
  return Bool(ok);
}

// Null without a machine, so both page queries below answer 0.
CPageTable* MachinePages() {
  INativeMachine* machine = GetNativeMachine();
  return machine ? machine->GetPageTable() : nullptr;
}

CHLLValue GetPageCount(HLLArgs) {
  CPageTable* table = MachinePages();
  return CHLLValue::ConstructInt(table ? table->CountPages() : 0);
}

CHLLValue GetPageSizeTotal(HLLArgs) {
  CPageTable* table = MachinePages();
  const int64_t total = table ? table->TotalDataSize() : 0;
  // A total above INT32_MAX is clamped: 3,000,000,000 bytes reads as 2147483647.
  return CHLLValue::ConstructInt(total > INT32_MAX ? INT32_MAX : int32_t(total));
}

// Row order is the function numbering the compiled program uses, so inserting or reordering rows
// renumbers every later function. ResumeSave and ResumeLoad must stay rows 0 and 1, the numbers
// the library-call instruction intercepts.
constexpr SHLLRow kSystemRows[] = {
    {"ResumeSave", ResumeSave},
    {"ResumeLoad", ResumeLoad},
    {"PumpMessages", PumpMessages},
    {"ExitGame", ExitGame},
    {"RestartEngine", RestartEngine},
    {"IsDebugMode", IsDebugMode},
    {"ResumeWriteComment", ResumeWriteComment},
    {"ResumeReadComment", ResumeReadComment},
    {"SaveGlobalGroup", SaveGlobalGroup},
    {"LoadGlobalGroup", LoadGlobalGroup},
    {"ExistSaveFile", ExistSaveFile},
    {"RemoveSaveFile", RemoveSaveFile},
    {"CopySaveFile", CopySaveFile},
    {"Wait", Wait},
    {"DebugOutput", DebugOutput},
    {"DebugOutputLine", DebugOutputLine},
    {"ErrorBox", ErrorBox},
    {"OkCancelBox", OkCancelBox},
    {"VMErrorBox", VMErrorBox},
    {"OpenURL", OpenURL},
    {"GetSaveFolderPath", GetSaveFolderPath},
    {"GetGameName", GetGameName},
    {"GetTime", GetTime},
    {"GetFunctionNameInStack", GetFunctionNameInStack},
    {"ExistsFunction", ExistsFunction},
};

// As with "system", the row position is the function number the program calls.
constexpr SHLLRow kQeb43VMRows[] = {
    {"GetFunctionNames", GetFunctionNames}, {"StartProfiler", StartProfiler}, {"StopProfiler", StopProfiler},
    {"WriteSaveLog", WriteSaveLog},         {"ReadSaveLog", ReadSaveLog},     {"GetPageCount", GetPageCount},
    {"GetPageSizeTotal", GetPageSizeTotal},
};

}  // namespace

// The macro stringizes its first argument into the registered name, so these identifiers must stay
// spelled exactly as the scripts' library names.
TAZRE_HLL_LIBRARY(system, kSystemRows)
TAZRE_HLL_LIBRARY(Qeb43VM, kQeb43VMRows)

}  // namespace qeb43vm
