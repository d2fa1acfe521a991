// The "system" and "Qeb43VM" script libraries.
//
// A library function never stops the script on its own: with no machine, no
// main system or no service, it does nothing and answers its neutral value.
// Only an index outside a library's table answers the none value, which the
// library-call instruction reports as a failed call.
#include "vm/hll/machinelibs.h"

#include <climits>

#include "base/debugoutput.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/imainsystem.h"
#include "platform/clock.h"
#include "vm/hll/dispatcher.h"
#include "vm/hll/nativemachine.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/vminterfaces.h"
#include "vm/program/ainfile.h"
#include "vm/program/hllbinder.h"

namespace qeb43vm {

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

bool FillFunctionNames(const CAinFile& image, IVMArray* array) {
  if (!array)
    return false;
  std::vector<const std::string*> names;
  for (const SFunction& function : image.GetFunctions()) {
    if (function.name.empty() || NameHasAtSign(function.name))
      continue;
    names.push_back(&function.name);
  }
  if (names.empty())
    return array->Free();
  if (names.size() > size_t(INT32_MAX) || !array->Alloc(int32_t(names.size())))
    return false;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!array->SetString(int32_t(i), names[i]->c_str()))
      return false;
  }
  return true;
}

namespace {

enum ESystemFunction {
  kResumeSave = 0,
  kResumeLoad,
  kPumpMessages,
  kExitGame,
  kRestartEngine,
  kIsDebugMode,
  kResumeWriteComment,
  kResumeReadComment,
  kSaveGlobalGroup,
  kLoadGlobalGroup,
  kExistSaveFile,
  kRemoveSaveFile,
  kCopySaveFile,
  kWait,
  kDebugOutput,
  kDebugOutputLine,
  kErrorBox,
  kOkCancelBox,
  kVMErrorBox,
  kOpenURL,
  kGetSaveFolderPath,
  kGetGameName,
  kGetTime,
  kGetFunctionNameInStack,
  kExistsFunction,
};

enum EQeb43VMFunction {
  kGetFunctionNames = 0,
  kStartProfiler,
  kStopProfiler,
  kWriteSaveLog,
  kReadSaveLog,
  kGetPageCount,
  kGetPageSizeTotal,
};

std::string Text(const std::vector<CHLLArg>* args, size_t index) { return ArgAt(args, index).GetString(); }

// Stores into a ref int argument; nothing when it names no variable.
void StoreInt(const std::vector<CHLLArg>* args, size_t index, int32_t value) {
  if (int32_t* slot = ArgAt(args, index).GetRefIntPtr())
    *slot = value;
}

bool GroupCall(INativeMachine* machine, const std::vector<CHLLArg>* args, bool save) {
  const std::string group = Text(args, 2);
  int32_t count = 0;
  bool ok = false;
  if (!group.empty() && machine) {
    ok = save ? machine->SaveGlobalGroup(Text(args, 0), Text(args, 1), group, count)
              : machine->LoadGlobalGroup(Text(args, 0), Text(args, 1), group, count);
  }
  StoreInt(args, 3, count);
  return ok;
}

int32_t GetTime(INativeMachine* machine) {
  ITimer* timer = common::Query<ITimer>(machine ? machine->GetMainSystem() : nullptr);
  return timer ? timer->GetTime() : 0;
}

void DebugOutputText(INativeMachine* machine, const std::string& text) {
  if (machine && machine->IsDebugMode())
    DebugPrint(text);
}

bool GetFunctionNames(INativeMachine* machine, const std::vector<CHLLArg>* args) {
  const CAinFile* image = machine ? machine->GetImage() : nullptr;
  return image && FillFunctionNames(*image, ArgAt(args, 0).GetArrayPage());
}

}  // namespace

CHLLValue* systemDispatcher(CHLLValue* result, int index, std::vector<CHLLArg>* args) {
  INativeMachine* machine = GetNativeMachine();
  switch (index) {
    case kResumeSave:
      // Carried out by the machine itself when "system" is library 0; any
      // other way it has no effect.
      return SetResult(result, CHLLValue::ConstructBool(false));
    case kResumeLoad:
      return SetResult(result, CHLLValue::ConstructVoid());
    case kPumpMessages:
      if (machine)
        machine->PumpMessages();
      return SetResult(result, CHLLValue::ConstructVoid());
    case kExitGame:
      ArgAt(args, 0).GetInt();  // the exit code is not used
      if (machine)
        machine->ExitGame();
      return SetResult(result, CHLLValue::ConstructVoid());
    case kRestartEngine:
      if (machine)
        machine->RestartEngine();
      return SetResult(result, CHLLValue::ConstructVoid());
    case kIsDebugMode:
      return SetResult(result, CHLLValue::ConstructBool(machine && machine->IsDebugMode()));
    case kResumeWriteComment:
      return SetResult(result,
                       CHLLValue::ConstructBool(machine && machine->ResumeWriteComment(Text(args, 0), Text(args, 1),
                                                                                       ArgAt(args, 2).GetArrayPage())));
    case kResumeReadComment:
      return SetResult(result,
                       CHLLValue::ConstructBool(machine && machine->ResumeReadComment(Text(args, 0), Text(args, 1),
                                                                                      ArgAt(args, 2).GetArrayPage())));
    case kSaveGlobalGroup:
      return SetResult(result, CHLLValue::ConstructBool(GroupCall(machine, args, true)));
    case kLoadGlobalGroup:
      return SetResult(result, CHLLValue::ConstructBool(GroupCall(machine, args, false)));
    case kExistSaveFile:
      return SetResult(result, CHLLValue::ConstructBool(machine && machine->ExistSaveFile(Text(args, 0))));
    case kRemoveSaveFile:
      return SetResult(result, CHLLValue::ConstructBool(machine && machine->RemoveSaveFile(Text(args, 0))));
    case kCopySaveFile:
      return SetResult(result,
                       CHLLValue::ConstructBool(machine && machine->CopySaveFile(Text(args, 0), Text(args, 1))));
    case kWait: {
      const int32_t milliseconds = ArgAt(args, 0).GetInt();
      if (milliseconds >= 0)
        platform::Clock().Sleep(uint32_t(milliseconds));
      return SetResult(result, CHLLValue::ConstructVoid());
    }
    case kDebugOutput: {
      const std::string text = Text(args, 0);
      DebugOutputText(machine, text);
      return SetResult(result, CHLLValue::ConstructString(text));
    }
    case kDebugOutputLine: {
      const std::string text = Text(args, 0) + "\n";
      DebugOutputText(machine, text);
      return SetResult(result, CHLLValue::ConstructString(text));
    }
    case kErrorBox: {
      const std::string text = Text(args, 0);
      usernotice::Error(text);
      return SetResult(result, CHLLValue::ConstructString(text));
    }
    case kOkCancelBox:
      return SetResult(result, CHLLValue::ConstructInt(usernotice::ErrorOkCancel(Text(args, 0)) ? 1 : 0));
    case kVMErrorBox: {
      const std::string text = Text(args, 0);
      if (machine)
        machine->ShowVMErrorBox(text);
      return SetResult(result, CHLLValue::ConstructString(text));
    }
    case kOpenURL:
      if (machine)
        machine->OpenURL(Text(args, 0));
      return SetResult(result, CHLLValue::ConstructVoid());
    case kGetSaveFolderPath:
      return SetResult(result, CHLLValue::ConstructString(machine ? machine->GetSaveFolderPath() : std::string()));
    case kGetGameName:
      return SetResult(result, CHLLValue::ConstructString(machine ? machine->GetGameTitle() : std::string()));
    case kGetTime:
      return SetResult(result, CHLLValue::ConstructInt(GetTime(machine)));
    case kGetFunctionNameInStack: {
      const int32_t depth = ArgAt(args, 0).GetInt();
      std::string name;
      if (machine && depth >= 0)
        name = machine->GetFrameFunctionName(depth);
      return SetResult(result, CHLLValue::ConstructString(name));
    }
    case kExistsFunction: {
      const CAinFile* image = machine ? machine->GetImage() : nullptr;
      return SetResult(result, CHLLValue::ConstructBool(image && image->FindFunction(Text(args, 0)) != nullptr));
    }
    default:
      return SetResult(result, CHLLValue::ConstructNone());
  }
}

CHLLValue* Qeb43VMDispatcher(CHLLValue* result, int index, std::vector<CHLLArg>* args) {
  INativeMachine* machine = GetNativeMachine();
  CPageTable* table = machine ? machine->GetPageTable() : nullptr;
  switch (index) {
    case kGetFunctionNames:
      return SetResult(result, CHLLValue::ConstructBool(GetFunctionNames(machine, args)));
    case kStartProfiler:
      return SetResult(result, CHLLValue::ConstructBool(machine && machine->StartProfiler()));
    case kStopProfiler:
      return SetResult(result, CHLLValue::ConstructBool(machine && machine->StopProfiler()));
    case kWriteSaveLog:
      return SetResult(result, CHLLValue::ConstructBool(
                                   machine && machine->WriteSaveLog(Text(args, 0), Text(args, 1), Text(args, 2))));
    case kReadSaveLog: {
      std::string log;
      const bool ok = machine && machine->ReadSaveLog(Text(args, 0), Text(args, 1), log);
      if (ok) {
        if (IString* target = ArgAt(args, 2).GetStringPage())
          target->Set(log.c_str());
      }
      return SetResult(result, CHLLValue::ConstructBool(ok));
    }
    case kGetPageCount:
      return SetResult(result, CHLLValue::ConstructInt(table ? table->CountPages() : 0));
    case kGetPageSizeTotal: {
      const int64_t total = table ? table->TotalDataSize() : 0;
      return SetResult(result, CHLLValue::ConstructInt(total > INT32_MAX ? INT32_MAX : int32_t(total)));
    }
    default:
      return SetResult(result, CHLLValue::ConstructNone());
  }
}

void RegisterMachineLibraries() {
  hllbinder::RegisterBuiltinLibrary("system", systemDispatcher);
  hllbinder::RegisterBuiltinLibrary("Qeb43VM", Qeb43VMDispatcher);
}

}  // namespace qeb43vm
