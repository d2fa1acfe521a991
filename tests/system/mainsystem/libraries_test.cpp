// The one list of built-in script libraries: each listed table against the
// library's published function numbers and names, the list against the
// machine's built-in names, and registration.
#include "system/mainsystem/libraries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/builtinlibsource.h"
#include "vm/program/hllbinder.h"

namespace {

// The position of a name in functions is that function's number. Duplicate names, such as Array's
// repeated "Sort" or "At", are separate numbered functions that share a name.
struct SExpectedLibrary {
  std::string name;
  std::vector<std::string> functions;  // in function-number order
};

// The function names a library source of the test programs declares.
std::vector<std::string> DeclaredNames(const std::string& source) {
  // The names are returned in the order the library source declares them, which becomes the
  // function-number order for PartsEngine, SealEngine and MarmotModelEngine.
  std::vector<std::string> names;
  for (const builtinlibsource::SDeclaredFunction& function : builtinlibsource::DeclaredFunctions(source))
    names.push_back(function.name);
  return names;
}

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
    {"SystemService",
     {"GetGameVersion",
      "GetGameNameSetting",
      "IsFullScreen",
      "ChangeToWindow",
      "ChangeToFullScreen",
      "RestoreWindow",
      "UpdateScreen",
      "GetWindowClientWidth",
      "GetWindowClientHeight",
      "GetViewWidth",
      "GetViewHeight",
      "SetDisplayScale",
      "GetDisplayScale",
      "SetViewSize",
      "SetWindowPosition",
      "GetWindowX",
      "GetWindowY",
      "CaptureScreen",
      "CaptureScreenReduced",
      "SetViewFollowsWindow",
      "IsViewFollowingWindow",
      "SaveScreenBitmap",
      "SetWindowResizable",
      "IsWindowResizable",
      "SetDXOption",
      "GetDXOption",
      "SetWindowSetting",
      "GetWindowSetting",
      "SetMouseCursorConfig",
      "GetMouseCursorConfig",
      "GetGameFolderPath",
      "GetDate",
      "GetTimeOfDay",
      "WasEngineRestarted",
      "ExistsVariable",
      "SetVariable",
      "GetVariable",
      "GetVariableCount",
      "GetVariableValueAt",
      "RemoveVariable",
      "ExistsVariable2",
      "SetVariable2",
      "GetVariable2",
      "GetVariableCount2",
      "GetVariableValueAt2",
      "RemoveVariable2",
      "Reserved46",
      "Reserved47",
      "Reserved48",
      "Reserved49",
      "OpenManual",
      "ExistsManual",
      "HasSystemMessage",
      "PopSystemMessageCode",
      "PopSystemMessageText",
      "GetStartupToken",
      "SetCloseRequestNotify",
      "IsCloseRequestNotify",
      "GetCPUInformation",
      "GetPhysicalMemory",
      "GetOSName",
      "GetScreenModeText",
      "GetCountryCode",
      "KeepScreenSaverOff",
      "GetWorkingSetMB",
      "GetGraphicsMemory",
      "SetMipLevelColouring",
      "IsMipLevelColouring"}},
    {"InputString",
     {"SetIMEFont", "SetIMEPosition", "BeginInput", "EndInput", "OpenIME", "CloseIME", "IsIMEOpen", "GetInputText",
      "ClearInputText", "IsComposing", "HasCandidates"}},
    {"OutputLog", {"CreateLog", "AppendLog", "ClearLog", "SaveLog", "AppendLogSecondText", "ClearLogSecondText"}},
    {"CrayfishLogViewer", {"Open", "Close", "IsOpen", "SetCaption", "AddText", "Clear", "SetFolder"}},
    {"String", {"ParseInt",         "ParseFloat", "GetCharCount",  "GetByteLength",     "IsEmpty",        "AppendChar",
                "RemoveLastChar",   "EraseChars", "InsertText",    "FindText",          "FindLastText",   "Contains",
                "StartsWith",       "EndsWith",   "RegexSearch",   "RegexSearchGroups", "RegexSearchAll", "RegexMatch",
                "RegexMatchGroups", "ReplaceAll", "RegexReplace",  "SubstringFrom",     "Substring",      "PadLeft",
                "PadLeftWith",      "PadRight",   "PadRightWith",  "ToLower",           "ToUpper",        "Trim",
                "TrimChars",        "TrimLeft",   "TrimLeftChars", "TrimRight",         "TrimRightChars", "Split"}},
    {"Math", {"Cos",          "Sin",
              "Tan",          "Asin",
              "Acos",         "Atan",
              "Atan2",        "AbsInt",
              "AbsFloat",     "Ceil",
              "Floor",        "Round",
              "Pow",          "Sqrt",
              "Log",          "Log10",
              "SeedRand521",  "SeedRand521FromTime",
              "Rand521",      "Rand521Float",
              "SeedMTRand",   "SeedMTRandFromTime",
              "MTRand",       "MTRandFloat",
              "MTRandFloat2", "MinInt",
              "MinFloat",     "MinInt3",
              "MinFloat3",    "MinInt4",
              "MinFloat4",    "MaxInt",
              "MaxFloat",     "MaxInt3",
              "MaxFloat3",    "MaxInt4",
              "MaxFloat4",    "ClampInt",
              "ClampFloat"}},
    {"Array",
     {"Alloc",
      "Realloc",
      "ReallocFill",
      "AllocCopy",
      "GetRefArray",
      "GetRefArray",
      "Free",
      "PushBack",
      "PopBack",
      "EmplaceBack",
      "Append",
      "Insert",
      "Erase",
      "EraseFirstIf",
      "EraseEach",
      "EraseAllIf",
      "Filter",
      "Numof",
      "CountIf",
      "Empty",
      "AllOf",
      "NotEmpty",
      "AnyOf",
      "Fill",
      "FillRange",
      "Copy",
      "CopyTo",
      "CopyFrom",
      "CopyRange",
      "SortBy",
      "Sort",
      "Sort",
      "SortDescending",
      "QuickSort",
      "QuickSortBy",
      "Equal",
      "EqualBy",
      "Find",
      "FindLast",
      "FindRange",
      "FindLastRange",
      "FindIf",
      "FindLastIf",
      "FindIfRange",
      "FindLastIfRange",
      "LowerBound",
      "LowerBoundBy",
      "UpperBound",
      "UpperBoundBy",
      "BinarySearch",
      "BinarySearchBy",
      "Exist",
      "AnyOf",
      "Select",
      "Reverse",
      "Shuffle",
      "Unique",
      "UniqueBy",
      "At",
      "At",
      "Front",
      "Front",
      "FrontIf",
      "FrontIf",
      "Back",
      "Back",
      "BackIf",
      "BackIf",
      "Min",
      "Min",
      "MinBy",
      "MinBy",
      "Max",
      "Max",
      "MaxBy",
      "MaxBy"}},
    {"HashMap",
     {"Create", "Delete", "Clear", "Set", "Erase", "Numof", "Empty", "NotEmpty", "Exist", "Get", "GetKeys", "GetValues",
      "Save", "Load"}},
    {"Delegate", {"Set", "Add", "Numof", "Empty", "Equal", "Exist", "Erase", "Clear", "GetNames"}},
    {"Int", {"ToDecimalString", "ToFullWidthString", "ToUpperHexString", "ToLowerHexString", "ToCharString"}},
    {"Float", {"ToFixedString", "ToFullWidthFixedString"}},
    {"AFAFactory",
     {"Exists", "Open", "GetEntryCount", "GetEntryName", "FindContaining", "FindContaining2", "FindContaining3",
      "GetResultCount", "GetResultName"}},
    {"InstallInfo", {"IsInstalled", "GetPackageKind"}},
    {"HTTPDownloader",
     {"StartGet", "StartPost", "IsBusy", "Stop", "GetSize", "ReadAll", "ReadByte", "ReadInt", "ReadFloat", "ReadString",
      "Utf8ToShiftJis", "ShiftJisToUtf8", "EncodeLetters", "DecodeLetters"}},
    {"Clipboard", {"SetText", "GetText"}},
    {"FileDialog", {"OpenFileDialog", "SaveFileDialog", "FolderDialog"}},
    {"FileOperation",
     {"ExistsFile", "DeleteFile", "CopyFile", "CopyFolder", "GetFileCreationTime", "GetFileLastAccessTime",
      "GetFileLastWriteTime", "GetFileSize", "ExistsFolder", "CreateFolder", "DeleteFolder", "OpenFolder",
      "GetFileList", "GetFileListWithSubFolder", "GetFolderList"}},
    {"TextSurfaceManager", {"GetCharWidth"}},
    {"ChipmunkSpriteEngine",
     {"FrameStep", "GetFPS", "StartTransition", "StepTransition", "EndTransition", "SetViewOrigin", "SetKeepSnapshot",
      "GetKeepSnapshot", "SetWait", "GetWait", "SetSleepWhenInactive", "GetSleepWhenInactive", "SetSkipRequest",
      "GetSkipRequest", "SetSkipPermission", "GetSkipPermission", "SetSkipBlock", "GetSkipBlock", "Reserved18"}},
    {"PartsEngine", DeclaredNames(builtinlibsource::PartsEngineLibrary())},
    {"SealEngine", DeclaredNames(builtinlibsource::SealEngineLibrary())},
    {"MainEXFile", {"Reload",          "LoadFile",           "ReleaseFile",      "AddMainFile",    "AddMainTextFile",
                    "SaveLoadedFiles", "RestoreLoadedFiles", "GetTableRowCount", "GetArrayCount",  "GetType",
                    "GetArrayType",    "GetTableType",       "Exists",           "ExistsInArray",  "ExistsInTable",
                    "GetInt",          "GetFloat",           "GetString",        "GetArrayInt",    "GetArrayFloat",
                    "GetArrayString",  "GetTableInt",        "GetTableFloat",    "GetTableString", "FindRowByInt",
                    "FindRowByString", "GetColumnIndex",     "GetNodeCount",     "GetValueCount",  "GetNodeName",
                    "GetValueName",    "ListNodeNames",      "ListValueNames"}},
    {"PassRegister",
     {"SetFileName", "AddInt", "AddString", "RemoveInt", "RemoveString", "Clear", "ExistsInt", "ExistsString"}},
    {"CommonSystemData",
     {"Load", "SetInt", "SetFloat", "SetString", "SetBool", "GetInt", "GetFloat", "GetString", "GetBool"}},
    {"MsgSkip", {"SetRead", "IsRead", "SetReadPosition", "IsReadPosition"}},
    {"AnteaterADVLogList",
     {"Reset", "AddText", "NewLine", "Commit", "AddPair", "SetEnabled", "IsEnabled", "GetCount", "GetLineCount",
      "GetLine", "GetPairCount", "GetPairKey", "GetPairValue", "SaveToArray", "LoadFromArray"}},
    {"TextFile",
     {"Close", "Write", "OpenToWrite", "WriteString", "WriteLine", "Read", "OpenToRead", "ReadAll", "ReadLine",
      "IsEOF"}},
    {"VSFile",
     {"Open", "OpenToRead", "Close", "WriteSmallInt", "WriteInt", "WriteFloat", "WriteString", "ReadSmallInt",
      "ReadInt", "ReadFloat", "ReadString"}},
    {"CGManager", {"ExistsCG", "GetCGSize", "GetCGWidth", "GetCGHeight"}},
    {"ADVEngine", {"ListFunctions", "LoadFunction", "LoadFunctionFromFile", "UnloadFunction", "HasLowercaseIf",
                   "GetLineCount",  "GetLineText",  "OpenLineInEditor",     "GetLineKind",    "GetMessage",
                   "AlwaysTrue",    "GetCallName",  "GetCallSignature",     "GetArgInt",      "GetArgFloat",
                   "GetArgBool",    "GetArgString", "GetIfFunctionName",    "GetIfArgument",  "GetIfValue",
                   "IsLowercaseIf", "GetDefine"}},
    {"EXWriter", {"Create",      "Release",       "LoadFile",       "SaveFile",     "LoadText",       "SaveText",
                  "Remove",      "Move",          "SetPartial",     "SetInt",       "SetFloat",       "SetString",
                  "AddArrayInt", "AddArrayFloat", "AddArrayString", "AddIntColumn", "AddFloatColumn", "AddStringColumn",
                  "AddTableInt", "AddTableFloat", "AddTableString"}},
    {"MarmotModelEngine", DeclaredNames(builtinlibsource::MarmotModelEngineLibrary())},
    {"KiwiSoundEngine",
     {"SetPlayInBackground", "FindFreeSetNumber",   "ExistsSet",          "SetSetOptions",         "PlaySetSound",
      "ReleaseSet",          "IsSetPlaying",        "FindFreeChannelNumber", "ExistsChannel",      "LoadChannel",
      "RemoveChannel",       "PlayChannel",         "StopChannel",        "IsChannelPlaying",      "SetChannelLoopCount",
      "GetChannelLoopCount", "PauseChannel",        "ResumeChannel",      "IsChannelPaused",       "FadeChannel",
      "StopChannelFade",     "IsChannelFading",     "SetChannelPosition", "GetChannelPosition",    "GetChannelLength",
      "GetChannelGroup",     "ExistsSound",         "GetSoundLength",     "GetSoundGroup",         "GetGroupVolumeFactor",
      "MulDiv1000",          "GetGroupCount",       "GetGroupName",       "GetGroupVolume",        "GetGroupDefaultVolume",
      "GetGroupMute",        "SetGroupName",        "SetGroupVolume",     "SetGroupMute"}},
};

// A linear search that answers the first row with the given name, or nullptr when no row has it.
const SExpectedLibrary* Expected(const std::string& name) {
  for (const SExpectedLibrary& library : kExpected)
    if (library.name == name)
      return &library;
  return nullptr;
}

// The first loop checks every listed table against its expected row. The second loop checks every
// expected row against the listed names. Together they make the list and kExpected the same set of
// names.
TEST(BuiltinLibraries, EveryTableHasThePublishedFunctionsInNumberOrder) {
  std::set<std::string> listed;
  for (mainsystem::HLLLibraryFunction function : mainsystem::BuiltinLibraries()) {
    // Each list entry is a function that returns its library's table by reference.
    const qeb43vm::SHLLTable& table = function();
    // The name must be non-null before it is put in the set or looked up.
    ASSERT_NE(table.name, nullptr);
    EXPECT_TRUE(listed.insert(table.name).second) << table.name << " is listed twice";
    EXPECT_TRUE(hllbinder::IsBuiltinLibraryName(table.name)) << table.name << " is no built-in name of the machine";
    EXPECT_NE(table.dispatcher, nullptr) << table.name;
    const SExpectedLibrary* expected = Expected(table.name);
    // This is an ASSERT because the next line dereferences expected.
    ASSERT_NE(expected, nullptr) << table.name << " is listed but has no expected row in this test";
    // The sizes must match before rows and functions are compared by the same index.
    ASSERT_EQ(table.rows.size(), expected->functions.size()) << table.name;
    for (size_t i = 0; i < table.rows.size(); ++i) {
      // Names are compared by index, so a function moved to another number fails here even when
      // every name is still present.
      EXPECT_EQ(table.rows[i].name, expected->functions[i]) << table.name << " function " << i;
      EXPECT_NE(table.rows[i].handler, nullptr) << table.name << "." << expected->functions[i];
    }
  }
  for (const SExpectedLibrary& library : kExpected)
    EXPECT_TRUE(listed.count(library.name)) << library.name << " is built but not listed";
}

TEST(BuiltinLibraries, RegistrationServesEveryListedLibraryAndCanBeRepeated) {
  // Registering twice must succeed both times.
  EXPECT_TRUE(mainsystem::RegisterBuiltinLibraries());
  EXPECT_TRUE(mainsystem::RegisterBuiltinLibraries()) << "a second registration changes nothing";
  for (mainsystem::HLLLibraryFunction function : mainsystem::BuiltinLibraries()) {
    const qeb43vm::SHLLTable& table = function();
    // After registration, a binder built from each listed name must resolve to the very dispatcher
    // that library's table holds.
    EXPECT_EQ(hllbinder::CHLLBinder(table.name).GetDispatcher(), table.dispatcher) << table.name;
  }
}

TEST(BuiltinLibraries, ATableOutsideTheBuiltInNamesIsRefused) {
  // The row array is static, so the table that points at it never outlives it.
  static constexpr qeb43vm::SHLLRow kRows[] = {{"F", nullptr}};
  // The dispatcher is borrowed from the first listed library, which needs that list to be
  // non-empty. Refusing the table must also leave the name unbound.
  const qeb43vm::SHLLTable stranger{"NotABuiltinLibrary", kRows, mainsystem::BuiltinLibraries()[0]().dispatcher};
  EXPECT_FALSE(qeb43vm::RegisterHLLLibrary(stranger));
  EXPECT_EQ(hllbinder::CHLLBinder("NotABuiltinLibrary").GetDispatcher(), nullptr);
}

}  // namespace
