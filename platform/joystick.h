// Game pads and joysticks through SDL's joystick and game-controller API.
//
// Pads live in numbered slots that keep their number while the game runs: a
// pad pulled out leaves its slot empty (it reads as nothing pressed), and a
// pad plugged in takes the first empty slot or a new one at the end.
// Axes are handed over in the range 0 to 65535 with the rest position in the
// middle, the range the engine's pad code was written for.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

inline constexpr int kPadButtonCount = 32;
inline constexpr int32_t kPadAxisMax = 65535;
inline constexpr int32_t kPadAxisCentre = 32768;

struct SPadState {
  // X and Y: the left stick; Z and Rz: the right stick (on a pad SDL knows
  // as a game controller) or the third and fourth axis of a joystick.
  int32_t x = kPadAxisCentre;
  int32_t y = kPadAxisCentre;
  int32_t z = kPadAxisCentre;
  int32_t rz = kPadAxisCentre;
  bool buttons[kPadButtonCount] = {};
  // The direction pad (a game controller's pad or a joystick's first hat).
  bool padLeft = false;
  bool padRight = false;
  bool padUp = false;
  bool padDown = false;
};

// Turns an SDL axis value (-32768 to 32767) into the pad range.
constexpr int32_t PadAxisFromSDL(int value) { return value + kPadAxisCentre; }

class IPadSource {
public:
  virtual ~IPadSource() = default;
  // Starts the pad service; false when it cannot start.
  virtual bool Open() = 0;
  // Closes every pad and the service.
  virtual void Close() = 0;
  // Reads the devices and brings the slots up to date with pads plugged in
  // or pulled out since the last call.
  virtual void Refresh() = 0;
  virtual int GetSlotCount() const = 0;
  // The state of a slot's pad; false for an empty slot, a slot out of range
  // or a pad that cannot be read.
  virtual bool Read(int slot, SPadState& state) = 0;
};

// The SDL pad source.  Pads are read while the window is in the background
// too, as the engine always did.
std::unique_ptr<IPadSource> CreatePadSource();

// A pad that exists only in SDL (SDL_JoystickAttachVirtual), for tests and
// tools: it shows up in the pad source like a real one.
class CVirtualPad {
public:
  // A plain joystick, or one that SDL presents as a game controller.
  CVirtualPad(int axes, int buttons, int hats, bool gameController = false);
  ~CVirtualPad();
  CVirtualPad(const CVirtualPad&) = delete;
  CVirtualPad& operator=(const CVirtualPad&) = delete;

  bool IsAttached() const { return m_joystick != nullptr; }
  // SDL values: axes -32768 to 32767; hat bits 1 up, 2 right, 4 down, 8 left.
  bool SetAxis(int axis, int value);
  bool SetButton(int button, bool down);
  bool SetHat(int hat, int bits);
  // Pulls the pad out.
  void Detach();

private:
  void* m_joystick = nullptr;  // SDL_Joystick
  int32_t m_instance = -1;
};

}  // namespace platform
