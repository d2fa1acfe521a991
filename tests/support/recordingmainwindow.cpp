#include "tests/support/recordingmainwindow.h"

#include <string>

#include "base/interface.h"
#include "interfaces/imainwindow.h"
#include "system/mainsystem/components.h"
#include "system/mainwindow/mainwindow.h"

namespace testsupport {
namespace {

bool Note(const std::string& call) {
  mainsystem::OrderLog().push_back("window " + call);
  return true;
}

class CRecordingMainWindow final : public common::SuicideRefCounter<IMainWindow> {
public:
  bool Create(IMainSystem*) override { return Note("create"); }
  bool ConnectMouseCursor() override { return Note("connect mouse cursor"); }
  void AddDebugMenuItems() override { Note("add debug menu"); }
  void LoadDebugPlugins(bool, bool) override { Note("load debug plug-ins"); }
  bool SetTitle(const char* title) override { return Note(std::string("title ") + title); }
  void SaveOnExit() override {}
  void ReleaseView() override { Note("release view"); }
  void ReleaseDeviceObjects() override { Note("release device objects"); }
  void CloseDebugPlugins() override { Note("close debug plug-ins"); }
  int GetExitCode() override { return 0; }
  void PrepareRestart() override { Note("prepare restart"); }
  bool PumpMessages() override { return false; }
  uintptr_t GetHandle() override { return 0; }
  bool ResetPlacement() override { return true; }
  bool IsActive() override { return true; }
  bool Draw() override { return true; }
  int GetWindowViewWidth() override { return 1280; }
  int GetWindowViewHeight() override { return 720; }
  int GetRenderWidth() override { return 1280; }
  int GetRenderHeight() override { return 720; }
  int SetRenderSize(int, int) override { return 3; }
  void SetScale(float) override {}
  float GetScale() override { return 1.0f; }
  void Move(int, int) override {}
  int GetLeft() override { return 0; }
  int GetTop() override { return 0; }
  bool GetSavedFullScreen() override { return false; }
  bool IsFullScreen() override { return false; }
  bool EnterFullScreen() override { return false; }
  bool LeaveFullScreen() override { return true; }
  void SetAutoFit(bool) override {}
  bool GetAutoFit() override { return false; }
  bool SaveScreenshot(const char*, int, int, int, int) override { return false; }
  void SetResizable(bool) override {}
  bool IsResizable() override { return true; }
  void* QueryService(const SInterfaceId*) override { return nullptr; }
  void DeleteWindowSettingFile() override {}
};

}  // namespace

IMainWindow* NewRecordingMainWindow() { return new CRecordingMainWindow; }

CScopedRecordingMainWindow::CScopedRecordingMainWindow() {
  mainwindow::SetMainWindowFactory([](uintptr_t) { return NewRecordingMainWindow(); });
}

CScopedRecordingMainWindow::~CScopedRecordingMainWindow() { mainwindow::SetMainWindowFactory(nullptr); }

}  // namespace testsupport
