// The primary display's modes: what the driver lists, the desktop's own mode,
// and a switch to another mode for a window's exclusive full screen.
//
// The real display works through SDL's display-mode queries; a mode switch
// needs the SDL window it applies to (SDL changes the mode for a window in
// exclusive full screen and restores the desktop mode when it leaves).  The
// null display keeps a list given to it and records the switches, for runs
// without a display and for tests.
#pragma once

#include <memory>
#include <vector>

namespace platform {

struct SDisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;

  bool operator==(const SDisplayMode&) const = default;
};

// Where a display lies on the desktop (the space window positions are in).
struct SDisplayBounds {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class IDisplay {
public:
  virtual ~IDisplay() = default;

  // The modes of the primary display in the driver's order; false when the
  // display cannot be asked.
  virtual bool ListModes(std::vector<SDisplayMode>& modes) = 0;
  // The mode the desktop runs in; false when it cannot be read.
  virtual bool GetDesktopMode(SDisplayMode& mode) = 0;
  // Switches the display to the mode (the window goes to exclusive full
  // screen in it).  False when the mode cannot be set; the mode in force is
  // then unchanged.
  virtual bool SetMode(const SDisplayMode& mode) = 0;
  // Back to the desktop mode.  True when no switched mode is in force.
  virtual bool RestoreMode() = 0;
  virtual bool IsSwitched() const = 0;
  // Every display's place on the desktop; false when they cannot be read.
  virtual bool GetDisplayBounds(std::vector<SDisplayBounds>& displays) = 0;
};

// The SDL display for an SDL window (IWindow::GetNativeWindow()).  With no
// window the queries still answer but SetMode fails; when SDL's video cannot
// start, everything fails.  Destroying the display restores a switched mode,
// so it must go before its window does.
std::unique_ptr<IDisplay> CreateDisplay(void* nativeWindow);

class CNullDisplay final : public IDisplay {
public:
  CNullDisplay() = default;
  CNullDisplay(std::vector<SDisplayMode> modes, SDisplayMode desktop) : modes(std::move(modes)), desktop(desktop) {}

  bool ListModes(std::vector<SDisplayMode>& out) override;
  bool GetDesktopMode(SDisplayMode& out) override;
  bool SetMode(const SDisplayMode& mode) override;
  bool RestoreMode() override;
  bool IsSwitched() const override { return switched; }
  // `bounds` when set, else one display at (0, 0) of the desktop's size.
  bool GetDisplayBounds(std::vector<SDisplayBounds>& out) override;

  // What the display reports and how it behaves.
  std::vector<SDisplayMode> modes;
  SDisplayMode desktop;
  std::vector<SDisplayBounds> bounds;
  bool available = true;     // false: every query fails
  bool failSet = false;      // SetMode fails
  bool failRestore = false;  // RestoreMode fails
  // What happened.
  bool switched = false;
  SDisplayMode current;  // the mode in force (the desktop's when not switched)
  int setCalls = 0;
  int restoreCalls = 0;
};

}  // namespace platform
