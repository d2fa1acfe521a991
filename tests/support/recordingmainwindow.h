// A main window that creates nothing and records each call the main system
// makes as "window <call>" in the order log, so tests can check the
// order of a run.  PumpMessages answers false at once.
#pragma once

#include <cstdint>

class IMainWindow;

namespace testsupport {

// One reference.
IMainWindow* NewRecordingMainWindow();

// Installs the recording window as the main system's window for one scope.
class CScopedRecordingMainWindow {
public:
  CScopedRecordingMainWindow();
  ~CScopedRecordingMainWindow();
  CScopedRecordingMainWindow(const CScopedRecordingMainWindow&) = delete;
  CScopedRecordingMainWindow& operator=(const CScopedRecordingMainWindow&) = delete;
};

}  // namespace testsupport
