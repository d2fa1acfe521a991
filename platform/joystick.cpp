// Pads over SDL's joystick and game-controller API.
#include "platform/joystick.h"

#include <SDL.h>

#include <vector>

namespace platform {

namespace {

constexpr Uint32 kPadSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

// Game-controller buttons in the order pads present them as numbered
// buttons: face buttons, shoulders, Back and Start, stick presses, Guide.
constexpr SDL_GameControllerButton kControllerButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
};
// The triggers follow as buttons 11 and 12, pressed past half way.
constexpr int kTriggerButtonFirst = 11;
constexpr int kTriggerThreshold = 16384;

// Returns true only when both subsystems started; every true answer must be paired with one
// SDL_QuitSubSystem(kPadSubsystems), as Close and CVirtualPad::Detach do. The hint is set before
// the subsystems start.
bool StartSubsystems() {
  // Pads keep being read while another window has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  return SDL_InitSubSystem(kPadSubsystems) == 0;
}

// One opened pad. A slot whose joystick is null is empty but stays in the list, so the pads after
// it keep their numbers.
struct SPadSlot {
  SDL_Joystick* joystick = nullptr;          // always set for an occupied slot
  SDL_GameController* controller = nullptr;  // set when SDL maps it
  SDL_JoystickID instance = -1;

  bool IsEmpty() const { return joystick == nullptr; }
  // Closes through the controller when there is one, so the joystick is never closed twice, then
  // resets the slot to empty with instance -1.
  void Close() {
    if (controller != nullptr)
      SDL_GameControllerClose(controller);  // also closes its joystick
    else if (joystick != nullptr)
      SDL_JoystickClose(joystick);
    *this = SPadSlot{};
  }
};

// Holds the slots that Refresh fills and Read reads by number; m_open records that this object
// started the pad subsystems and so owes one SDL_QuitSubSystem for them.
class CSDLPadSource final : public IPadSource {
public:
  ~CSDLPadSource() override { Close(); }

  // A second Open while open starts nothing more, so the single quit in Close still balances it.
  bool Open() override {
    if (m_open)
      return true;
    m_open = StartSubsystems();
    return m_open;
  }

  // Closes the pads before quitting the subsystems they belong to, and empties the list, so
  // numbering starts again from 0 after the next Open. The quit happens only when Open had
  // succeeded.
  void Close() override {
    for (SPadSlot& slot : m_slots)
      slot.Close();
    m_slots.clear();
    if (m_open)
      SDL_QuitSubSystem(kPadSubsystems);
    m_open = false;
  }

  // Does nothing before Open. Pads pulled out are closed but left in place as empty slots; only
  // then are new devices opened, so a new pad can take a freed slot in this same call.
  void Refresh() override {
    if (!m_open)
      return;
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    for (SPadSlot& slot : m_slots) {
      if (!slot.IsEmpty() && !SDL_JoystickGetAttached(slot.joystick))
        slot.Close();
    }
    // Device indices hold only for this call; the instance ID names a device across calls, so a
    // pad that already has a slot is recognised by it and not opened again.
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
      const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
      if (instance < 0 || FindSlot(instance) >= 0)
        continue;
      SPadSlot slot;
      // A pad SDL can map is opened as a game controller; if that open fails it is still opened as
      // a plain joystick.
      if (SDL_IsGameController(index)) {
        slot.controller = SDL_GameControllerOpen(index);
        if (slot.controller != nullptr)
          slot.joystick = SDL_GameControllerGetJoystick(slot.controller);
      }
      if (slot.joystick == nullptr)
        slot.joystick = SDL_JoystickOpen(index);
      // A device that cannot be opened gets no slot and is tried again on the next Refresh.
      if (slot.joystick == nullptr)
        continue;
      slot.instance = instance;
      Place(slot);
    }
  }

  // The count includes empty slots.
  int GetSlotCount() const override { return static_cast<int>(m_slots.size()); }

  // The state is reset first, so every false answer leaves centred axes and nothing pressed. The
  // attached check is repeated because a pad can go between Refresh and Read.
  bool Read(int index, SPadState& state) override {
    state = SPadState{};
    if (index < 0 || index >= GetSlotCount())
      return false;
    const SPadSlot& slot = m_slots[static_cast<size_t>(index)];
    if (slot.IsEmpty() || !SDL_JoystickGetAttached(slot.joystick))
      return false;
    if (slot.controller != nullptr)
      ReadController(slot.controller, state);
    else
      ReadJoystick(slot.joystick, state);
    return true;
  }

private:
  int FindSlot(SDL_JoystickID instance) const {
    for (size_t i = 0; i < m_slots.size(); ++i) {
      if (!m_slots[i].IsEmpty() && m_slots[i].instance == instance)
        return static_cast<int>(i);
    }
    return -1;
  }

  // Fills the first empty slot, else appends. Example: slots [A, empty, C] and a new pad D give
  // [A, D, C].
  void Place(const SPadSlot& slot) {
    for (SPadSlot& existing : m_slots) {
      if (existing.IsEmpty()) {
        existing = slot;
        return;
      }
    }
    m_slots.push_back(slot);
  }

  // Buttons 0 to 10 follow kControllerButtons, 11 and 12 are the triggers and the rest stay false.
  // SDL trigger values run 0 to 32767, so 16384 is half way.
  static void ReadController(SDL_GameController* pad, SPadState& state) {
    state.x = PadAxisFromSDL(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    state.y = PadAxisFromSDL(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    state.z = PadAxisFromSDL(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
    state.rz = PadAxisFromSDL(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    int button = 0;
    for (SDL_GameControllerButton which : kControllerButtons)
      state.buttons[button++] = SDL_GameControllerGetButton(pad, which) != 0;
    state.buttons[kTriggerButtonFirst] =
        SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerThreshold;
    state.buttons[kTriggerButtonFirst + 1] =
        SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerThreshold;
    state.padLeft = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
    state.padRight = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
    state.padUp = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
    state.padDown = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
  }

  // Reads only what the device has, at most four axes and kPadButtonCount buttons; the rest keep
  // their centred or released defaults. Only the first hat is read.
  static void ReadJoystick(SDL_Joystick* pad, SPadState& state) {
    const int axes = SDL_JoystickNumAxes(pad);
    int32_t* targets[] = {&state.x, &state.y, &state.z, &state.rz};
    for (int axis = 0; axis < 4 && axis < axes; ++axis)
      *targets[axis] = PadAxisFromSDL(SDL_JoystickGetAxis(pad, axis));
    const int buttons = SDL_JoystickNumButtons(pad);
    for (int button = 0; button < kPadButtonCount && button < buttons; ++button)
      state.buttons[button] = SDL_JoystickGetButton(pad, button) != 0;
    if (SDL_JoystickNumHats(pad) > 0) {
      const Uint8 hat = SDL_JoystickGetHat(pad, 0);
      state.padLeft = (hat & SDL_HAT_LEFT) != 0;
      state.padRight = (hat & SDL_HAT_RIGHT) != 0;
      state.padUp = (hat & SDL_HAT_UP) != 0;
      state.padDown = (hat & SDL_HAT_DOWN) != 0;
    }
  }

  bool m_open = false;
  std::vector<SPadSlot> m_slots;
};

}  // namespace

// The source comes back unopened; Refresh and Read find nothing until Open succeeds.
std::unique_ptr<IPadSource> CreatePadSource() { return std::make_unique<CSDLPadSource>(); }

// ---------------------------------------------------------------------------
// CVirtualPad

CVirtualPad::CVirtualPad(int axes, int buttons, int hats, bool gameController) {
  // On any failure m_joystick stays null and IsAttached is false. If the subsystems started but
  // the pad could not be attached or opened, they are quit again, so only an attached pad holds
  // them.
  if (!StartSubsystems())
    return;
  const int index = SDL_JoystickAttachVirtual(
      gameController ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats);
  SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  if (joystick == nullptr) {
    SDL_QuitSubSystem(kPadSubsystems);
    return;
  }
  m_joystick = joystick;
  m_instance = SDL_JoystickInstanceID(joystick);
}

CVirtualPad::~CVirtualPad() { Detach(); }

// False when no pad is attached or SDL refuses the value.
bool CVirtualPad::SetAxis(int axis, int value) {
  return m_joystick != nullptr &&
         SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(m_joystick), axis, static_cast<Sint16>(value)) == 0;
}

bool CVirtualPad::SetButton(int button, bool down) {
  return m_joystick != nullptr &&
         SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(m_joystick), button, down ? 1 : 0) == 0;
}

bool CVirtualPad::SetHat(int hat, int bits) {
  return m_joystick != nullptr &&
         SDL_JoystickSetVirtualHat(static_cast<SDL_Joystick*>(m_joystick), hat, static_cast<Uint8>(bits)) == 0;
}

// Safe to call twice, and the destructor calls it. The device index is looked up again by instance
// ID because indices shift as devices come and go; the pad's own handle is then closed and its
// hold on the subsystems released.
void CVirtualPad::Detach() {
  if (m_joystick == nullptr)
    return;
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    if (SDL_JoystickGetDeviceInstanceID(index) == m_instance) {
      SDL_JoystickDetachVirtual(index);
      break;
    }
  }
  SDL_JoystickClose(static_cast<SDL_Joystick*>(m_joystick));
  m_joystick = nullptr;
  SDL_QuitSubSystem(kPadSubsystems);
}

}  // namespace platform
