/*
 * Each accessor returns a function-local static built on its first call, so every caller shares
 * one object per accessor regardless of the order in which translation units initialise. The
 * string and flag accessors hand out mutable references that owners assign. The atomics let
 * several threads read or set the two mode switches.
 */
#include "base/globals/globals.h"

#include "base/thread.h"

namespace globals {

std::string& StartupToken() {
  static std::string value;
  return value;
}

// Like the other string accessors this starts empty; it holds nothing until its owner assigns it.
std::string& GameFolder() {
  static std::string value;
  return value;
}

std::string& SaveFolder() {
  static std::string value;
  return value;
}

std::string& SaveRoot() {
  static std::string value;
  return value;
}

std::string& GameTitle() {
  static std::string value;
  return value;
}

std::atomic<bool>& ConsoleMode() {
  static std::atomic<bool> value{false};
  return value;
}

std::atomic<bool>& DebugToStdout() {
  static std::atomic<bool> value{false};
  return value;
}

thread::CCriticalSection& ClockLock() {
  static thread::CCriticalSection lock;
  return lock;
}

namespace {
// Constructs the clock lock during static initialisation, on the main thread,
// so that no two threads race to construct it later.
[[maybe_unused]] thread::CCriticalSection& g_clockLockAtStart = ClockLock();
}  // namespace

// The holder starts empty; DebugPrint's users must allow for no sink being installed yet.
common::CInterfacePtr<IOutputLogSink>& DebugOutputSink() {
  static common::CInterfacePtr<IOutputLogSink> holder;
  return holder;
}

// Constant texts are built once and returned by reference, so a caller may keep the reference
// until static destruction at process exit.
const std::string& ArchiveTag() {
  static const std::string value = "TazrArch";
  return value;
}

const std::string& SaveFolderPrefix() {
  static const std::string value = "<save>";
  return value;
}

const std::string& VolumeSettingsFileName() {
  static const std::string value = "Volume.sav";
  return value;
}

const std::string& ScreenshotSaveTypeFileName() {
  static const std::string value = "ScreenshotSaveType.sav";
  return value;
}

const std::string& EmptyName() {
  static const std::string value;
  return value;
}

const std::string* PartsEventName(int eventType) {
  // The array is indexed by event type, so its order is the event numbering: index 0 is
  // "MouseEnter", index 30 is "Closing".
  static const std::string names[kPartsEventCount] = {
      "MouseEnter",    "MouseMove", "MouseLeave", "MouseWheel", "MouseClick", "MouseDoubleClick",
      "MouseOnCursor", "DragBegin", "Draging",    "Dragged",    "DragEnd",    "DropEnter",
      "DropOn",        "Dropped",   "DropLeave",  "KeyTrigger", "KeyDown",    "KeyPress",
      "KeyUp",         "Focus",     "LostFocus",  "Scroll",     "Changed",    "ChangedFlg",
      "Created",       "Selected",  "Fixed",      "SwipeBegin", "Swiping",    "SwipeEnd",
      "Closing"};
  // Checked before indexing: eventType -1 or 31 returns null instead of reading outside the
  // 31-entry array.
  if (eventType < 0 || eventType >= kPartsEventCount)
    return nullptr;
  return &names[eventType];
}

}  // namespace globals
