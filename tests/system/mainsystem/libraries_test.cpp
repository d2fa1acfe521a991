// The one list of built-in script libraries: each listed table against the
// library's published function numbers and names, the list against the
// machine's built-in names, and registration.
#include "system/mainsystem/libraries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vm/program/hllbinder.h"

namespace {

struct SExpectedLibrary {
  std::string name;
  std::vector<std::string> functions;  // in function-number order
};

// One row per built library; a library that lands adds its row here.
const std::vector<SExpectedLibrary> kExpected = {
    {"system",
     {"ResumeSave",
      "ResumeLoad",
      "PumpMessages",
      "ExitGame",
      "RestartEngine",
      "IsDebugMode",
      "ResumeWriteComment",
      "ResumeReadComment",
      "SaveGlobalGroup",
      "LoadGlobalGroup",
      "ExistSaveFile",
      "RemoveSaveFile",
      "CopySaveFile",
      "Wait",
      "DebugOutput",
      "DebugOutputLine",
      "ErrorBox",
      "OkCancelBox",
      "VMErrorBox",
      "OpenURL",
      "GetSaveFolderPath",
      "GetGameName",
      "GetTime",
      "GetFunctionNameInStack",
      "ExistsFunction"}},
    {"Qeb43VM",
     {"GetFunctionNames", "StartProfiler", "StopProfiler", "WriteSaveLog", "ReadSaveLog", "GetPageCount",
      "GetPageSizeTotal"}},
    {"IbisInputEngine",
     {"GetCursorPos", "SetCursorPos", "SetCursorHidden", "IsCursorHidden", "NotifyPadUse", "ResetWheel",
      "GetWheelCount", "IsKeyDown", "MarkJoystickStale", "GetJoystickCount", "IsJoystickButtonDown",
      "GetJoystickAxis"}},
};

const SExpectedLibrary* Expected(const std::string& name) {
  for (const SExpectedLibrary& library : kExpected)
    if (library.name == name)
      return &library;
  return nullptr;
}

TEST(BuiltinLibraries, EveryTableHasThePublishedFunctionsInNumberOrder) {
  std::set<std::string> listed;
  for (mainsystem::HLLLibraryFunction function : mainsystem::BuiltinLibraries()) {
    const qeb43vm::SHLLTable& table = function();
    ASSERT_NE(table.name, nullptr);
    EXPECT_TRUE(listed.insert(table.name).second) << table.name << " is listed twice";
    EXPECT_TRUE(hllbinder::IsBuiltinLibraryName(table.name)) << table.name << " is no built-in name of the machine";
    EXPECT_NE(table.dispatcher, nullptr) << table.name;
    const SExpectedLibrary* expected = Expected(table.name);
    ASSERT_NE(expected, nullptr) << table.name << " is listed but has no expected row in this test";
    ASSERT_EQ(table.rows.size(), expected->functions.size()) << table.name;
    for (size_t i = 0; i < table.rows.size(); ++i) {
      EXPECT_EQ(table.rows[i].name, expected->functions[i]) << table.name << " function " << i;
      EXPECT_NE(table.rows[i].handler, nullptr) << table.name << "." << expected->functions[i];
    }
  }
  for (const SExpectedLibrary& library : kExpected)
    EXPECT_TRUE(listed.count(library.name)) << library.name << " is built but not listed";
}

TEST(BuiltinLibraries, RegistrationServesEveryListedLibraryAndCanBeRepeated) {
  EXPECT_TRUE(mainsystem::RegisterBuiltinLibraries());
  EXPECT_TRUE(mainsystem::RegisterBuiltinLibraries()) << "a second registration changes nothing";
  for (mainsystem::HLLLibraryFunction function : mainsystem::BuiltinLibraries()) {
    const qeb43vm::SHLLTable& table = function();
    EXPECT_EQ(hllbinder::CHLLBinder(table.name).GetDispatcher(), table.dispatcher) << table.name;
  }
}

TEST(BuiltinLibraries, ATableOutsideTheBuiltInNamesIsRefused) {
  static constexpr qeb43vm::SHLLRow kRows[] = {{"F", nullptr}};
  const qeb43vm::SHLLTable stranger{"NotABuiltinLibrary", kRows, mainsystem::BuiltinLibraries()[0]().dispatcher};
  EXPECT_FALSE(qeb43vm::RegisterHLLLibrary(stranger));
  EXPECT_EQ(hllbinder::CHLLBinder("NotABuiltinLibrary").GetDispatcher(), nullptr);
}

}  // namespace
