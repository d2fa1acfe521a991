/*
 * Supplies a main window for tests that does no windowing. Each overridden lifecycle call appends
 * "window <call>" to mainsystem::OrderLog, so a test can check its order against other components'
 * entries. CScopedRecordingMainWindow installs a factory that makes these windows for as long as
 * it lives, and its destructor sets the factory back to null. Draw, LeaveFullScreen and
 * IsResizable answer true without logging.
 */
#include "tests/support/recordingmainwindow.h"

#include <string>

#include "base/interface.h"
#include "interfaces/imainwindow.h"
#include "system/mainsystem/components.h"
#include "system/mainwindow/mainwindow.h"
#include "tests/support/fakemainwindow.h"

namespace testsupport {
namespace {

// Always answers true, so bool overrides can return its result directly.
bool Note(const std::string& call) {
  mainsystem::OrderLog().push_back("window " + call);
  return true;
}

class CRecordingMainWindow final : public CNullMainWindowOf<common::SuicideRefCounter<IMainWindow>> {
public:
  CRecordingMainWindow() {
    // Fixed so that code sizing from the window sees 1280 by 720.
    renderWidth = 1280;
    renderHeight = 720;
  }
  bool Create(IMainSystem*) override { return Note("create"); }
  bool ConnectMouseCursor() override { return Note("connect mouse cursor"); }
  void AddDebugMenuItems() override { Note("add debug menu"); }
  void LoadDebugPlugins(bool, bool) override { Note("load debug plug-ins"); }
  // The title is appended, as in "window title Demo". title must not be null.
  bool SetTitle(const char* title) override { return Note(std::string("title ") + title); }
  void ReleaseView() override { Note("release view"); }
  void ReleaseDeviceObjects() override { Note("release device objects"); }
  void CloseDebugPlugins() override { Note("close debug plug-ins"); }
  void PrepareRestart() override { Note("prepare restart"); }
  bool Draw() override { return true; }
  bool LeaveFullScreen() override { return true; }
  bool IsResizable() override { return true; }
};

}  // namespace

IMainWindow* NewRecordingMainWindow() { return new CRecordingMainWindow; }

CScopedRecordingMainWindow::CScopedRecordingMainWindow() {
  // The factory ignores its argument, so every window made while this object lives is a recording
  // one.
  mainwindow::SetMainWindowFactory([](uintptr_t) { return NewRecordingMainWindow(); });
}

CScopedRecordingMainWindow::~CScopedRecordingMainWindow() { mainwindow::SetMainWindowFactory(nullptr); }

}  // namespace testsupport
