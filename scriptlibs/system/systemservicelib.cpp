// The "SystemService" library's 68 functions.  Each takes the state's
// services first (CApp::Init); without them it answers its neutral value
// (false, 0, an empty text, or what its row says) and does nothing.
#include <cstring>
#include <ctime>

#include "base/fastmemory.h"
#include "base/file.h"
#include "base/globals/globals.h"
#include "base/istring.h"
#include "base/path.h"
#include "interfaces/igraphengine.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "interfaces/isurface.h"
#include "interfaces/iwindowservices.h"
#include "platform/files.h"
#include "scriptlibs/system/systemservice.h"
#include "vm/pages/vminterfaces.h"

namespace systemservice {

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue Void() { return CHLLValue::ConstructVoid(); }
CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }
CHLLValue Int(int value) { return CHLLValue::ConstructInt(value); }
CHLLValue Text(const char* text) { return CHLLValue::ConstructStringFromText(text != nullptr ? text : ""); }

CApp* App() { return GetInitialisedApp(); }

// The window of the state with its services; null without them.
IMainWindow* Window() {
  CApp* app = App();
  return app != nullptr ? app->Window() : nullptr;
}

// Writes only when the argument is a reference to an int; any other argument is left alone, so
// scripts may pass a plain value.
void WriteRefInt(HLLArgs args, size_t index, int32_t value) {
  if (int32_t* target = ArgAt(args, index).GetRefIntPtr())
    *target = value;
}

// ---- version, name, window ----------------------------------------------------

CHLLValue GetGameVersion(HLLArgs) {
  CApp* app = App();
  return Int(app != nullptr ? app->GameVersion()->GetVersion() : 0);
}

CHLLValue GetGameNameSetting(HLLArgs) {
  CApp* app = App();
  return Text(app != nullptr ? app->Settings()->GetGameName() : "");
}

CHLLValue IsFullScreen(HLLArgs) {
  IMainWindow* window = Window();
  return Bool(window != nullptr && window->IsFullScreen());
}

CHLLValue ChangeToWindow(HLLArgs) {
  IMainWindow* window = Window();
  return Bool(window != nullptr && window->LeaveFullScreen());
}

CHLLValue ChangeToFullScreen(HLLArgs) {
  IMainWindow* window = Window();
  return Bool(window != nullptr && window->EnterFullScreen());
}

CHLLValue RestoreWindow(HLLArgs) {
  IMainWindow* window = Window();
  return Bool(window != nullptr && window->ResetPlacement());
}

// The script's frame: apart from the window's repaint, nothing else draws.
CHLLValue UpdateScreen(HLLArgs) {
  IMainWindow* window = Window();
  return Bool(window != nullptr && window->Draw());
}

// The qualified names are needed: these wrappers, declared in this namespace, hide the
// systemservice functions of the same name from unqualified lookup.
CHLLValue GetWindowClientWidth(HLLArgs) { return Int(systemservice::GetWindowClientWidth()); }
CHLLValue GetWindowClientHeight(HLLArgs) { return Int(systemservice::GetWindowClientHeight()); }
CHLLValue GetViewWidth(HLLArgs) { return Int(systemservice::GetViewWidth()); }
CHLLValue GetViewHeight(HLLArgs) { return Int(systemservice::GetViewHeight()); }

// The scale is read as a float from argument 0. Without a window nothing happens, and the call
// always answers void.
CHLLValue SetDisplayScale(HLLArgs args) {
  if (IMainWindow* window = Window())
    window->SetScale(ArgAt(args, 0).GetFloat());
  return Void();
}

CHLLValue GetDisplayScale(HLLArgs) { return CHLLValue::ConstructFloat(systemservice::GetDisplayScale()); }

// The first two arguments go to SetRenderSize in order; without a window nothing changes.
CHLLValue SetViewSize(HLLArgs args) {
  if (IMainWindow* window = Window())
    window->SetRenderSize(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt());
  return Void();
}

CHLLValue SetWindowPosition(HLLArgs args) {
  if (IMainWindow* window = Window())
    window->Move(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt());
  return Void();
}

CHLLValue GetWindowX(HLLArgs) {
  IMainWindow* window = Window();
  return Int(window != nullptr ? window->GetLeft() : 0);
}

CHLLValue GetWindowY(HLLArgs) {
  IMainWindow* window = Window();
  return Int(window != nullptr ? window->GetTop() : 0);
}

// ---- captures -----------------------------------------------------------------------

// The capture into the script's int array; the array is left as it was
// when the capture fails before it is sized.  The rows go straight from
// the capture's surface into the array.
bool CaptureInto(qeb43vm::IVMArray* array, int divisor) {
  // A null array is checked before any capture is taken, so nothing is captured when there is
  // nowhere to put it. The divisor is passed through unchanged.
  ISurface* picture = array != nullptr ? systemservice::CaptureScreen(divisor) : nullptr;
  if (picture == nullptr)
    return false;
  const int32_t width = picture->GetWidth();
  const int32_t height = picture->GetHeight();
  // One element per pixel; for example, 640 by 480 gives 307200. The resize must succeed and give
  // exactly that count, or the capture fails.
  const int32_t count = width * height;
  if (!array->Resize(count) || array->Numof() != count)
    return false;
  // A zero-sized picture still counts as success, with the array emptied and no rows read.
  if (count == 0)
    return true;
  // The elements of an int array are one run of words; copied a row at a
  // time when they are, element by element otherwise.
  int32_t* first = array->GetIntPointer(0);
  // The array counts as one run when the last element's address is exactly count - 1 past the
  // first; for example, with 4 elements, element 3 must sit at first + 3.
  const bool run = first != nullptr && array->GetIntPointer(count - 1) == first + (count - 1);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = picture->GetPixelAddress(0, y);
    if (run) {
      // Row y starts at element y * width, computed in size_t so large pictures do not overflow
      // int. Only width * 4 bytes are taken from each row, so any padding at the row's end is
      // skipped.
      std::memcpy(first + static_cast<size_t>(y) * static_cast<size_t>(width), row, static_cast<size_t>(width) * 4);
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      int32_t value = 0;
      // Each pixel's four bytes are copied into an int rather than read through a cast, so
      // unaligned rows are read correctly. A failed SetInt stops the capture with the array partly
      // filled.
      std::memcpy(&value, row + static_cast<size_t>(x) * 4, 4);
      if (!array->SetInt(y * width + x, value))
        return false;
    }
  }
  return true;
}

// The full-size capture uses divisor 1; the reduced one takes its divisor from argument 1.
CHLLValue CaptureScreen(HLLArgs args) { return Bool(CaptureInto(ArgAt(args, 0).GetArrayPage(), 1)); }

CHLLValue CaptureScreenReduced(HLLArgs args) {
  return Bool(CaptureInto(ArgAt(args, 0).GetArrayPage(), ArgAt(args, 1).GetInt()));
}

CHLLValue SetViewFollowsWindow(HLLArgs args) {
  if (IMainWindow* window = Window())
    window->SetAutoFit(ArgAt(args, 0).GetBool());
  return Void();
}

CHLLValue IsViewFollowingWindow(HLLArgs) {
  IMainWindow* window = Window();
  return Bool(window != nullptr && window->GetAutoFit());
}

CHLLValue SaveScreenBitmap(HLLArgs args) {
  IMainWindow* window = Window();
  // The path is taken before the window check; arguments 1 to 4 go to SaveScreenshot in order.
  const std::string path = ArgAt(args, 0).GetString();
  return Bool(window != nullptr &&
              window->SaveScreenshot(path.c_str(), ArgAt(args, 1).GetInt(), ArgAt(args, 2).GetInt(),
                                     ArgAt(args, 3).GetInt(), ArgAt(args, 4).GetInt()));
}

CHLLValue SetWindowResizable(HLLArgs args) {
  if (IMainWindow* window = Window())
    window->SetResizable(ArgAt(args, 0).GetBool());
  return Void();
}

CHLLValue IsWindowResizable(HLLArgs) {
  IMainWindow* window = Window();
  // Unlike the other window queries, this one answers true when there is no window.
  return Bool(window == nullptr || window->IsResizable());
}

// ---- settings -------------------------------------------------------------------------

CHLLValue SetDXOption(HLLArgs args) {
  CApp* app = App();
  // Only option slot 0 is read or written from scripts.
  return Bool(app != nullptr && app->DXOption()->SetOption(0, ArgAt(args, 0).GetInt()));
}

CHLLValue GetDXOption(HLLArgs) {
  CApp* app = App();
  int value = 0;
  // Reset on failure, so a value the service may have partly written is never returned.
  if (app == nullptr || !app->DXOption()->GetOption(0, &value))
    value = 0;
  return Int(value);
}

// Settings of the window and of the cursor: true without the state's
// services (nothing to refuse), the service's answer otherwise.
CHLLValue SetWindowSetting(HLLArgs args) {
  CApp* app = App();
  return Bool(app == nullptr ||
              app->WindowSetting()->SetValue(static_cast<unsigned>(ArgAt(args, 0).GetInt()), ArgAt(args, 1).GetInt()));
}

CHLLValue GetWindowSetting(HLLArgs args) {
  CApp* app = App();
  if (app == nullptr)
    return Bool(true);
  int value = 0;
  // On failure the script's reference is left unchanged. Without the services the answer is true
  // and the reference is also left unchanged.
  if (!app->WindowSetting()->GetValue(static_cast<unsigned>(ArgAt(args, 0).GetInt()), &value))
    return Bool(false);
  WriteRefInt(args, 1, value);
  return Bool(true);
}

CHLLValue SetMouseCursorConfig(HLLArgs args) {
  CApp* app = App();
  return Bool(app == nullptr || app->CursorConfig()->SetConfig(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt()));
}

CHLLValue GetMouseCursorConfig(HLLArgs args) {
  CApp* app = App();
  if (app == nullptr)
    return Bool(true);
  int value = 0;
  // Same rules as GetWindowSetting, except that the index stays a signed int.
  if (!app->CursorConfig()->GetConfig(ArgAt(args, 0).GetInt(), &value))
    return Bool(false);
  WriteRefInt(args, 1, value);
  return Bool(true);
}

CHLLValue GetGameFolderPath(HLLArgs) {
  CApp* app = App();
  return Text(app != nullptr ? app->Paths()->GetGameFolder() : "");
}

// ---- date and time -------------------------------------------------------------------------

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is used rather than localtime, which shares one static result. If the conversion
  // fails, the zeroed struct is returned, so the year would read as 1900.
  localtime_r(&now, &local);
  return local;
}

CHLLValue GetDate(HLLArgs args) {
  const std::tm local = LocalTimeNow();
  // tm_year counts from 1900 and tm_mon from 0, so both are shifted; for example, tm_mon 11
  // becomes month 12. tm_wday is passed through as is, with 0 for Sunday.
  WriteRefInt(args, 0, local.tm_year + 1900);
  WriteRefInt(args, 1, local.tm_mon + 1);
  WriteRefInt(args, 2, local.tm_mday);
  WriteRefInt(args, 3, local.tm_wday);
  return Void();
}

CHLLValue GetTimeOfDay(HLLArgs args) {
  const std::tm local = LocalTimeNow();
  WriteRefInt(args, 0, local.tm_hour);
  WriteRefInt(args, 1, local.tm_min);
  WriteRefInt(args, 2, local.tm_sec);
  return Void();
}

CHLLValue WasEngineRestarted(HLLArgs) {
  CApp* app = App();
  // Answers true when the services are missing.
  return Bool(app == nullptr || app->MainSystem()->GetSecondFlag());
}

// ---- the two tables ------------------------------------------------------------------------

// Table 1 or 2 of the system variables; null without the state's services.
ISystemVariable* Variables() {
  CApp* app = App();
  return app != nullptr ? app->Variables() : nullptr;
}

// Second picks the table's "2" methods at compile time; kRows uses each template once with false
// and once with true.
template <bool Second>
CHLLValue ExistsVariable(HLLArgs args) {
  ISystemVariable* table = Variables();
  // The key is held in a local string, so its c_str pointer stays valid for the whole table call.
  const std::string key = ArgAt(args, 0).GetString();
  return Bool(table != nullptr && (Second ? table->Exists2(key.c_str()) : table->Exists(key.c_str())));
}

template <bool Second>
CHLLValue SetVariable(HLLArgs args) {
  if (ISystemVariable* table = Variables()) {
    const std::string key = ArgAt(args, 0).GetString();
    const std::string value = ArgAt(args, 1).GetString();
    Second ? table->Set2(key.c_str(), value.c_str()) : table->Set(key.c_str(), value.c_str());
  }
  return Void();
}

template <bool Second>
CHLLValue GetVariable(HLLArgs args) {
  ISystemVariable* table = Variables();
  const std::string key = ArgAt(args, 0).GetString();
  // A null text from the table reaches the script as empty text, through Text.
  return Text(table == nullptr ? "" : Second ? table->Get2(key.c_str()) : table->Get(key.c_str()));
}

template <bool Second>
CHLLValue GetVariableCount(HLLArgs) {
  ISystemVariable* table = Variables();
  return Int(table == nullptr ? 0 : Second ? table->Count2() : table->Count());
}

template <bool Second>
CHLLValue GetVariableValueAt(HLLArgs args) {
  ISystemVariable* table = Variables();
  // The index goes to the table unchecked; any range handling is the table's.
  const int index = ArgAt(args, 0).GetInt();
  return Text(table == nullptr ? "" : Second ? table->ValueAt2(index) : table->ValueAt(index));
}

template <bool Second>
CHLLValue RemoveVariable(HLLArgs args) {
  if (ISystemVariable* table = Variables()) {
    const std::string key = ArgAt(args, 0).GetString();
    Second ? table->Erase2(key.c_str()) : table->Erase(key.c_str());
  }
  return Void();
}

// ---- kept places -----------------------------------------------------------------------------

CHLLValue Reserved46(HLLArgs) {
  App();
  return Int(0);
}

CHLLValue ReservedWithArgument(HLLArgs args) {
  App();
  ArgAt(args, 0).GetInt();
  return Void();
}

// ---- the manual --------------------------------------------------------------------------------

// "Manual\index.html" in the game folder; empty without the services.
std::string ManualPath() {
  CApp* app = App();
  const char* folder = app != nullptr ? app->Paths()->GetGameFolder() : nullptr;
  // Without the services, or without a folder, the path is empty, and IsFile rejects empty paths.
  if (folder == nullptr)
    return {};
  // AddTrailingBackslash is used so that the folder and the fixed part join with one separator;
  // for example, "Game" gives "Game\Manual\index.html".
  return common::AddTrailingBackslash(folder) + "Manual\\index.html";
}

bool IsFile(const std::string& path) {
  std::string native, resolved;
  platform::SFileInfo info;
  // Each step runs only if the previous one succeeded. The path is converted to native form,
  // resolved to an existing entry and examined, and folders are refused.
  return !path.empty() && filesystem::ToNativePath(path, native) && platform::ResolveExisting(native, resolved) &&
         platform::GetFileInfo(resolved, info) && !info.isFolder;
}

CHLLValue OpenManual(HLLArgs) {
  const std::string path = ManualPath();
  // App() is not checked here: IsFile passes only when ManualPath got a folder from a non-null app
  // a moment earlier.
  if (IsFile(path))
    App()->OpenWeb()->OpenLocalPage(path.c_str());
  return Void();
}

CHLLValue ExistsManual(HLLArgs) { return Bool(IsFile(ManualPath())); }

// ---- the event queue ---------------------------------------------------------------------------

CHLLValue HasSystemMessage(HLLArgs) {
  CApp* app = App();
  return Bool(app != nullptr && !app->Messages().empty());
}

// Takes the oldest event, whichever part of it the script reads.
bool PopMessage(SSystemMessage& message) {
  CApp* app = App();
  if (app == nullptr || app->Messages().empty())
    return false;
  // The message is moved out rather than copied before its slot is popped, so its text is not
  // duplicated.
  message = std::move(app->Messages().front());
  app->Messages().pop_front();
  return true;
}

CHLLValue PopSystemMessageCode(HLLArgs args) {
  SSystemMessage message;
  if (!PopMessage(message))
    return Bool(false);
  // If argument 0 is not an int reference, the event is still consumed and the answer is still
  // true.
  WriteRefInt(args, 0, message.code);
  return Bool(true);
}

CHLLValue PopSystemMessageText(HLLArgs args) {
  SSystemMessage message;
  if (!PopMessage(message))
    return Bool(false);
  // Its code is discarded, and if argument 0 is not a string reference its text is lost as well.
  if (IString* text = ArgAt(args, 0).GetStringPage())
    text->Set(message.text.c_str());
  return Bool(true);
}

// Comes from globals and needs none of the state's services.
CHLLValue GetStartupToken(HLLArgs) { return Text(globals::StartupToken().c_str()); }

CHLLValue SetCloseRequestNotify(HLLArgs args) {
  // Only stores the flag on the app; nothing in this library reads it except IsCloseRequestNotify.
  if (CApp* app = App())
    app->closeRequestNotify = ArgAt(args, 0).GetBool();
  return Void();
}

CHLLValue IsCloseRequestNotify(HLLArgs) {
  CApp* app = App();
  return Bool(app != nullptr && app->closeRequestNotify);
}

// ---- the machine ---------------------------------------------------------------------------------

const SMachineInformation& Machine() {
  // Uses GetApp rather than App(). Without an app it returns a static default, so the reference is
  // always valid, and callers still check each callback for null.
  static const SMachineInformation none;
  CApp* app = GetApp();
  return app != nullptr ? app->Machine() : none;
}

// A missing callback gives empty text.
std::string MachineText(std::string (*text)()) { return text != nullptr ? text() : std::string(); }

CHLLValue GetCPUInformation(HLLArgs args) {
  IString* vendor = ArgAt(args, 0).GetStringPage();
  int32_t* signature = ArgAt(args, 1).GetRefIntPtr();
  int32_t* features = ArgAt(args, 2).GetRefIntPtr();
  IString* brand = ArgAt(args, 3).GetStringPage();
  // All four outputs must be references; if any is not, nothing is written.
  if (vendor == nullptr || signature == nullptr || features == nullptr || brand == nullptr)
    return Void();
  std::string vendorText, brandText;
  uint32_t signatureValue = 0, featureBits = 0;
  if (Machine().cpu != nullptr)
    Machine().cpu(vendorText, signatureValue, featureBits, brandText);
  vendor->Set(vendorText.c_str());
  brand->Set(brandText.c_str());
  *signature = static_cast<int32_t>(signatureValue);
  *features = static_cast<int32_t>(featureBits);
  return Void();
}

CHLLValue GetPhysicalMemory(HLLArgs args) {
  int32_t* total = ArgAt(args, 0).GetRefIntPtr();
  int32_t* used = ArgAt(args, 1).GetRefIntPtr();
  if (total == nullptr || used == nullptr)
    return Void();
  int totalMB = 0, usedMB = 0;
  if (Machine().memory != nullptr)
    Machine().memory(totalMB, usedMB);
  *total = totalMB;
  *used = usedMB;
  return Void();
}

// The temporary string lives until the end of the full expression, so the pointer given to Text
// stays valid.
CHLLValue GetOSName(HLLArgs) { return Text(MachineText(Machine().osText).c_str()); }
CHLLValue GetScreenModeText(HLLArgs) { return Text(MachineText(Machine().screenModeText).c_str()); }
CHLLValue GetCountryCode(HLLArgs) { return Text(MachineText(Machine().countryCode).c_str()); }

CHLLValue KeepScreenSaverOff(HLLArgs) {
  if (CApp* app = App())
    app->Screensaver()->SetDisabled(true);
  return Void();
}

CHLLValue GetWorkingSetMB(HLLArgs) { return Int(static_cast<int>(common::GetWorkingSetMB())); }

// ---- the graphics engine ---------------------------------------------------------------------------

// The engine's resource total and its mip-level colouring switch; the
// neutral answers without main system or engine.
common::CInterfacePtr<IGraphEngine> GraphEngine() {
  // The engine is looked up afresh on each call; nothing is cached between calls.
  return common::CInterfacePtr<IGraphEngine>(common::Query<IGraphEngine>(mainsystem::GetMainSystem()),
                                             common::AdoptRef);
}

CHLLValue GetGraphicsMemory(HLLArgs) {
  common::CInterfacePtr<IGraphEngine> engine = GraphEngine();
  return Int(engine.IsNull() ? 0 : engine->GetResourceBytes());
}

CHLLValue SetMipLevelColouring(HLLArgs args) {
  // The argument is read before the engine lookup, so it is consumed even when there is no engine.
  const bool on = ArgAt(args, 0).GetBool();
  common::CInterfacePtr<IGraphEngine> engine = GraphEngine();
  if (!engine.IsNull())
    engine->SetMipLevelColouring(on);
  return Void();
}

CHLLValue IsMipLevelColouring(HLLArgs) {
  common::CInterfacePtr<IGraphEngine> engine = GraphEngine();
  return Bool(!engine.IsNull() && engine->GetMipLevelColouring());
}

// Each row pairs the name scripts call with its function, in the order numbered by the Reserved
// rows: 68 rows, from 0 to 67.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"GetGameVersion", GetGameVersion},
    {"GetGameNameSetting", GetGameNameSetting},
    {"IsFullScreen", IsFullScreen},
    {"ChangeToWindow", ChangeToWindow},
    {"ChangeToFullScreen", ChangeToFullScreen},
    {"RestoreWindow", RestoreWindow},
    {"UpdateScreen", UpdateScreen},
    {"GetWindowClientWidth", GetWindowClientWidth},
    {"GetWindowClientHeight", GetWindowClientHeight},
    {"GetViewWidth", GetViewWidth},
    {"GetViewHeight", GetViewHeight},
    {"SetDisplayScale", SetDisplayScale},
    {"GetDisplayScale", GetDisplayScale},
    {"SetViewSize", SetViewSize},
    {"SetWindowPosition", SetWindowPosition},
    {"GetWindowX", GetWindowX},
    {"GetWindowY", GetWindowY},
    {"CaptureScreen", CaptureScreen},
    {"CaptureScreenReduced", CaptureScreenReduced},
    {"SetViewFollowsWindow", SetViewFollowsWindow},
    {"IsViewFollowingWindow", IsViewFollowingWindow},
    {"SaveScreenBitmap", SaveScreenBitmap},
    {"SetWindowResizable", SetWindowResizable},
    {"IsWindowResizable", IsWindowResizable},
    {"SetDXOption", SetDXOption},
    {"GetDXOption", GetDXOption},
    {"SetWindowSetting", SetWindowSetting},
    {"GetWindowSetting", GetWindowSetting},
    {"SetMouseCursorConfig", SetMouseCursorConfig},
    {"GetMouseCursorConfig", GetMouseCursorConfig},
    {"GetGameFolderPath", GetGameFolderPath},
    {"GetDate", GetDate},
    {"GetTimeOfDay", GetTimeOfDay},
    {"WasEngineRestarted", WasEngineRestarted},
    {"ExistsVariable", ExistsVariable<false>},
    {"SetVariable", SetVariable<false>},
    {"GetVariable", GetVariable<false>},
    {"GetVariableCount", GetVariableCount<false>},
    {"GetVariableValueAt", GetVariableValueAt<false>},
    {"RemoveVariable", RemoveVariable<false>},
    {"ExistsVariable2", ExistsVariable<true>},
    {"SetVariable2", SetVariable<true>},
    {"GetVariable2", GetVariable<true>},
    {"GetVariableCount2", GetVariableCount<true>},
    {"GetVariableValueAt2", GetVariableValueAt<true>},
    {"RemoveVariable2", RemoveVariable<true>},
    {"Reserved46", Reserved46},
    {"Reserved47", ReservedWithArgument},
    {"Reserved48", ReservedWithArgument},
    {"Reserved49", ReservedWithArgument},
    {"OpenManual", OpenManual},
    {"ExistsManual", ExistsManual},
    {"HasSystemMessage", HasSystemMessage},
    {"PopSystemMessageCode", PopSystemMessageCode},
    {"PopSystemMessageText", PopSystemMessageText},
    {"GetStartupToken", GetStartupToken},
    {"SetCloseRequestNotify", SetCloseRequestNotify},
    {"IsCloseRequestNotify", IsCloseRequestNotify},
    {"GetCPUInformation", GetCPUInformation},
    {"GetPhysicalMemory", GetPhysicalMemory},
    {"GetOSName", GetOSName},
    {"GetScreenModeText", GetScreenModeText},
    {"GetCountryCode", GetCountryCode},
    {"KeepScreenSaverOff", KeepScreenSaverOff},
    {"GetWorkingSetMB", GetWorkingSetMB},
    {"GetGraphicsMemory", GetGraphicsMemory},
    {"SetMipLevelColouring", SetMipLevelColouring},
    {"IsMipLevelColouring", IsMipLevelColouring},
};

}  // namespace

}  // namespace systemservice

// Binds kRows to the library name SystemService.
TAZRE_HLL_LIBRARY(SystemService, systemservice::kRows)
