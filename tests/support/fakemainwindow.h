// Main windows for tests.  CNullMainWindowOf<Base> answers every operation
// without doing anything, reporting a render size and whether it is active;
// Base gives the reference counting, and tests that record calls override
// what they record.  CFakeMainWindow is the uncounted one, for components
// that only read the size and the activity.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "interfaces/imainwindow.h"

namespace testsupport {

template <class Base>
class CNullMainWindowOf : public Base {
public:
  int renderWidth = 0;
  int renderHeight = 0;
  bool active = true;
  uintptr_t handle = 0;

  bool Create(IMainSystem*) override { return true; }
  bool ConnectMouseCursor() override { return true; }
  void AddDebugMenuItems() override {}
  void LoadDebugPlugins(bool, bool) override {}
  bool SetTitle(const char*) override { return false; }
  void SaveOnExit() override {}
  void ReleaseView() override {}
  void ReleaseDeviceObjects() override {}
  void CloseDebugPlugins() override {}
  int GetExitCode() override { return 0; }
  void PrepareRestart() override {}
  bool PumpMessages() override { return false; }
  uintptr_t GetHandle() override { return handle; }
  bool ResetPlacement() override { return true; }
  bool IsActive() override { return active; }
  bool Draw() override { return false; }
  int GetWindowViewWidth() override { return renderWidth; }
  int GetWindowViewHeight() override { return renderHeight; }
  int GetRenderWidth() override { return renderWidth; }
  int GetRenderHeight() override { return renderHeight; }
  int SetRenderSize(int, int) override { return 3; }
  void SetScale(float) override {}
  float GetScale() override { return 1.0f; }
  void Move(int, int) override {}
  int GetLeft() override { return 0; }
  int GetTop() override { return 0; }
  bool GetSavedFullScreen() override { return false; }
  bool IsFullScreen() override { return false; }
  bool EnterFullScreen() override { return false; }
  bool LeaveFullScreen() override { return false; }
  void SetAutoFit(bool) override {}
  bool GetAutoFit() override { return false; }
  bool SaveScreenshot(const char*, int, int, int, int) override { return false; }
  void SetResizable(bool) override {}
  bool IsResizable() override { return false; }
  void* QueryService(const SInterfaceId*) override { return nullptr; }
  void DeleteWindowSettingFile() override {}
};

class CFakeMainWindow final : public CNullMainWindowOf<common::UncountedInterface<IMainWindow>> {};

}  // namespace testsupport
