// Process-wide values that exist before the entry point runs and that several
// components read.  Owners set them; see each accessor.
//
// Every accessor returns an object that is constructed on first use and
// destroyed at process exit in the reverse order of construction.  The locks
// are constructed before any second thread can exist: the clock lock is
// touched by a static initialiser of this library.  Holders of component
// objects are cleared by their owners on restart and shutdown; one still set
// at exit releases its object then.
#pragma once

#include <atomic>
#include <string>

#include "base/globals/outputlogsink.h"
#include "base/interfaceptr.h"

class IVM;

namespace thread {
class CCriticalSection;
}

namespace globals {

// The start-up token given to the entry point.
std::string& StartupToken();
// The game folder (Shift-JIS, backslashes); every game-relative path joins it.
std::string& GameFolder();
// The game's save folder, set by the main system.
std::string& SaveFolder();
// The save root the save folder lies in (Shift-JIS, trailing backslash), set
// by the main system; empty while no game runs.
std::string& SaveRoot();
// The game name from the start-up settings: caption of every user notice.
std::string& GameTitle();
// Console mode (command-line switch "C"): notices become debug-output lines.
std::atomic<bool>& ConsoleMode();
// Whether DebugPrint also writes to standard output (set with console mode).
std::atomic<bool>& DebugToStdout();

// Guards the monotonic millisecond clock's last value.
thread::CCriticalSection& ClockLock();

// The debug-output sink: set by the log component, written by DebugPrint.
common::CInterfacePtr<IOutputLogSink>& DebugOutputSink();

// The one virtual machine of the process: set by the main system when it
// makes the machine at each start and restart, released before a restart
// and at the end.  The machine's own libraries reach the machine through
// the machine, not through this holder.  A template only so that the holder
// is instantiated where IVM is complete; call it as globals::Machine().
template <class VM = IVM>
common::CInterfacePtr<VM>& Machine() {
  static common::CInterfacePtr<VM> holder;
  return holder;
}

// ---------------------------------------------------------------------------
// Text constants.
const std::string& ArchiveTag();                  // "TazrArch": tag of ".afa" archives
const std::string& SaveFolderPrefix();            // "<save>": CG paths under the save folder
const std::string& VolumeSettingsFileName();      // "Volume.sav"
const std::string& ScreenshotSaveTypeFileName();  // "ScreenshotSaveType.sav"
// The empty name that parts objects start with and compare names against.
const std::string& EmptyName();
// Shift-JIS: the root part of every parts tree, and the EX data holding parts
// motions.
const std::string& RootPartsName();
const std::string& PartsMotionDataName();

// ---------------------------------------------------------------------------
// Parts-engine event names, by event type 0 to 30 ("MouseEnter" to
// "Closing").
inline constexpr int kPartsEventCount = 31;
// The name of an event type; null for a type outside 0 to 30.
const std::string* PartsEventName(int eventType);

}  // namespace globals
